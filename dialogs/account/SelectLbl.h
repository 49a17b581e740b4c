#pragma once

#include "Definition.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace tessaro {

/// A chip: a partner's name and a close picture behind it. A click on the picture posts WM_CLOSE_SELECT
/// with the chip's number to the form.
class TSelectLbl : public QWidget {
public:
    /// Named "SelectLbl_" + id + "_" + number.
    TSelectLbl(QWidget* AParent, const QString& AID, const QString& AName, int ANumber, THandle AForm);

    QString ID() const { return FID; }
    QString PartnerName() const { return FName; }
    int Number() const { return FNumber; }
    /// The chip's number as its name carries it (its last "_" part); -1 for another name.
    static int NumberOfName(const QString& AObjectName);

    QLabel* lblName = nullptr;
    QLabel* imgClose = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString FID;
    QString FName;
    int FNumber;
    THandle FForm;
};

/// The chips on a scroll box, in the order they were made, each placed after the one before it.
class TMangerSelectLbl {
public:
    /// The chips live on the box's content; clicks on their close pictures go to the form.
    TMangerSelectLbl(QScrollArea* ABox, THandle AForm);
    ~TMangerSelectLbl();
    TMangerSelectLbl(const TMangerSelectLbl&) = delete;
    TMangerSelectLbl& operator=(const TMangerSelectLbl&) = delete;

    /// With AAdd a new chip for the partner (nullptr when the box already holds one for the id);
    /// without it removes the partner's chip (nullptr).
    TSelectLbl* CreateSelectLbl(const QString& AID, const QString& AName, bool AAdd);
    /// Removes the chip of that number, laying out the chips behind it again.
    void DoCloseSelect(int ANumber);
    void Clear();

    TSelectLbl* FindByID(const QString& AID) const;
    TSelectLbl* FindByNumber(int ANumber) const;
    int Count() const { return static_cast<int>(FChips.size()); }
    /// The chips in their order.
    std::vector<TSelectLbl*> Chips() const;

    /// Where a chip of the width goes after the chip at APrevious (none: the first place), on
    /// a box of that width: on the same row 5 pixels right when it fits within the width less 20, else
    /// at the left of a new row 5 pixels below.
    static QPoint SetPosition(const std::optional<QRect>& APrevious, int ABoxWidth, int AWidth);

private:
    void DeleteSelectLbl(int ANumber);
    void FitContent();

    QScrollArea* FBox;
    QWidget* FContent;
    THandle FForm;
    int FCounter = 0;
    // The chips are children of the content; the map only orders them.
    std::map<int, TSelectLbl*> FChips;
};

} // namespace tessaro
