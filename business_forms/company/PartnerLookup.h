#pragma once

#include "Dataset.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QTreeWidget;

namespace tessaro {

/// The business-partner look-up under a name box: the local partners (T_COMPANY) whose name contains
/// the typed text, whatever its case and whatever characters it holds. Only a taken item (or an exact
/// single match on Enter or on leaving the box) sets the partner id; typing alone leaves it.
class TPartnerLookup : public QObject {
public:
    /// The list is made as a hidden child of AHost, which places it under the box.
    TPartnerLookup(QLineEdit* ABox, QWidget* AHost);
    ~TPartnerLookup() override;

    /// Reads the partner list from the local database.
    void LoadPartners();
    /// The list for the box's text: one item per match, "无" when none, hidden for a blank text.
    void TextChanged();
    /// Takes the list's item (0-based): "无" clears the id and the box.
    void Take(int AIndex);
    /// Sets the id when the list holds exactly one item named as the trimmed box text.
    void TakeExactMatch();
    void Hide();

    QString PartnerId;
    QTreeWidget* List() const { return FList; }
    /// Enter in the box, after the exact match was taken.
    std::function<void()> OnEnter;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QLineEdit* FBox;
    QWidget* FHost;
    QTreeWidget* FList;
    std::unique_ptr<Dataset> FPartners;
};

} // namespace tessaro
