#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QSize>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaro {

/// What tells one search-and-pick dialog from another: its names, caption and size, and two habits.
struct TSearchPickLayout {
    QString FormName;
    QString Title;
    QSize Size;
    QString SearchCaption;
    QString EditName;
    QString GridName;
    QString OkName;
    QString CancelName;
    /// OK is enabled only while the list has rows.
    bool OkNeedsRows = true;
    /// Enter in the grid picks the current row.
    bool EnterPicks = false;
};

/// A search box over a list in a grid, with OK and Cancel. A search loads the list for the typed text;
/// OK or a double-click takes the grid's current row (else the list's current one) and closes with 6 when
/// the subclass accepts it; Cancel closes with 7.
class TfrmSearchPickForm : public TfrmBaseForm {
public:
    ~TfrmSearchPickForm() override;

    Dataset* List() const { return FList.get(); }

    /// The wanted columns that the list has, in order.
    static std::vector<TGridColumn> PresentColumns(const Dataset& AList, std::vector<TGridColumn> AWanted);

protected:
    TfrmSearchPickForm(QWidget* AOwner, const TSearchPickLayout& ALayout);

    /// The list for the typed text (trimmed); nullptr leaves the grid empty.
    virtual std::unique_ptr<Dataset> LoadList(const QString& AText) = 0;
    /// The columns of the loaded list.
    virtual std::vector<TGridColumn> ListColumns(const Dataset& AList) const = 0;
    /// Takes the row the list stands on; false keeps the dialog open.
    virtual bool TakeRow(Dataset& AList) = 0;

    void SearchList();
    void PickRow();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    QVBoxLayout* FBody = nullptr;
    QLabel* FSearchLabel = nullptr;
    QLineEdit* FSearchEdit = nullptr;
    QPushButton* FSearchButton = nullptr;
    TQVGrid* FGrid = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;

private:
    std::unique_ptr<Dataset> FList;
    bool FOkNeedsRows = true;
};

} // namespace tessaro
