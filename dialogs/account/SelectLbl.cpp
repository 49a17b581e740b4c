/*
 * Shows partners as small removable chips that flow in rows inside a scroll box. A click on a
 * chip's picture removes nothing by itself: it posts the chip's number to the form, and the chip
 * goes when DoCloseSelect is called with that number. The map keyed by number gives the order of
 * the chips, and each position is computed from the chip before it, so a removal moves only those
 * behind.
 */
#include "account/SelectLbl.h"

#include "WindowMessageDispatcher.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace tessaro {

namespace {

constexpr int kMargin = 5;
constexpr int kPicture = 16;

} // namespace

TSelectLbl::TSelectLbl(QWidget* AParent, const QString& AID, const QString& AName, int ANumber, THandle AForm)
    : QWidget(AParent), FID(AID), FName(AName), FNumber(ANumber), FForm(AForm) {
    setObjectName(QStringLiteral("SelectLbl_%1_%2").arg(AID).arg(ANumber));
    lblName = new QLabel(AName, this);
    lblName->setObjectName(QStringLiteral("lblName"));
    // Keeps a name containing markup literal, which also matches the width measured from the raw
    // text below.
    lblName->setTextFormat(Qt::PlainText);
    const QFontMetrics metrics(lblName->font());
    const int textWidth = metrics.horizontalAdvance(AName) + 4;
    const int textHeight = metrics.height();
    lblName->setGeometry(0, 0, textWidth, textHeight + 5);
    imgClose = new QLabel(this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setAttribute(Qt::WA_TranslucentBackground);
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->setGeometry(textWidth, (textHeight + 5 - kPicture) / 2, kPicture, kPicture);
    LoadPictureFile(imgClose, AppResourcePath(QStringLiteral("Skin/Main/TabCloseNormal.PNG")),
                    QStringLiteral("TSelectLbl"));
    imgClose->installEventFilter(this);
    // With a text 60 wide and 14 high, the label is 64 by 19, the picture sits at (64, 1) and the
    // chip measures 83 by 19.
    resize(textWidth + kPicture + 3, textHeight + 5);
}

// Taking the last part keeps ids with underscores working: "SelectLbl_A_1_3" gives 3.
int TSelectLbl::NumberOfName(const QString& AObjectName) {
    if (!AObjectName.startsWith(QStringLiteral("SelectLbl_")))
        return -1;
    bool ok = false;
    const int number = AObjectName.section(u'_', -1).toInt(&ok);
    return ok ? number : -1;
}

bool TSelectLbl::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == imgClose && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        // Posted, so that the chip is not freed inside its own click.
        PostWindowMessage(FForm, WM_CLOSE_SELECT, NumberOfName(objectName()));
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

TMangerSelectLbl::TMangerSelectLbl(QScrollArea* ABox, THandle AForm) : FBox(ABox), FForm(AForm) {
    // Chips wrap at the box width, so that only rows scroll.
    FBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContent = FBox->widget();
    if (!FContent) {
        FContent = new QWidget();
        FContent->setObjectName(QStringLiteral("SelectLblContent"));
        // The scroll area owns the content from here on, so the destructor does not delete it.
        FBox->setWidget(FContent);
    }
}

// Has to run while the box's content still exists. The content deletes its children, and the map
// would then hold pointers to freed chips.
TMangerSelectLbl::~TMangerSelectLbl() {
    Clear();
}

// On a box 200 wide, a chip 83 by 19 at (5, 5) ends at 88 and leaves 92, so another of 83 goes to
// (93, 5). That one ends at 176 and leaves 4, so the next goes to (5, 29). A chip wider than the
// box still gets a row of its own.
QPoint TMangerSelectLbl::SetPosition(const std::optional<QRect>& APrevious, int ABoxWidth, int AWidth) {
    if (!APrevious)
        return {kMargin, kMargin};
    const int right = APrevious->x() + APrevious->width();
    if (ABoxWidth - 20 - right >= AWidth)
        return {right + kMargin, APrevious->y()};
    return {kMargin, APrevious->y() + APrevious->height() + kMargin};
}

TSelectLbl* TMangerSelectLbl::CreateSelectLbl(const QString& AID, const QString& AName, bool AAdd) {
    if (!AAdd) {
        if (TSelectLbl* chip = FindByID(AID))
            DoCloseSelect(chip->Number());
        return nullptr;
    }
    if (FindByID(AID))
        return nullptr;
    // The counter only rises, so a close message still queued for a removed chip cannot hit a
    // newer one. It also makes the newest chip the last in the map.
    auto* chip = new TSelectLbl(FContent, AID, AName, ++FCounter, FForm);
    std::optional<QRect> last;
    if (!FChips.empty())
        last = FChips.rbegin()->second->geometry();
    chip->move(SetPosition(last, FBox->width(), chip->width()));
    // A child added to a parent already on screen stays hidden until it is shown.
    chip->show();
    FChips.emplace(chip->Number(), chip);
    FitContent();
    return chip;
}

// Only moves the chips behind the removed one. The chip itself must still be in the map, as its
// neighbours are found from its entry.
void TMangerSelectLbl::DeleteSelectLbl(int ANumber) {
    const auto removed = FChips.find(ANumber);
    if (removed == FChips.end())
        return;
    // The first chip's successor goes where a chip would go after a zero-size chip at (5, 5).
    QRect previous =
        removed == FChips.begin() ? QRect(kMargin, kMargin, 0, 0) : std::prev(removed)->second->geometry();
    for (auto it = std::next(removed); it != FChips.end(); ++it) {
        TSelectLbl* chip = it->second;
        chip->move(SetPosition(previous, FBox->width(), chip->width()));
        // Takes the new place, not the old one, so the shift carries through all later rows.
        previous = chip->geometry();
    }
}

// The layout comes first because it needs the entry; then the chip is deleted and its entry
// erased. An unknown number does nothing, so a repeated close message is harmless.
void TMangerSelectLbl::DoCloseSelect(int ANumber) {
    auto found = FChips.find(ANumber);
    if (found == FChips.end())
        return;
    DeleteSelectLbl(ANumber);
    delete found->second;
    FChips.erase(found);
    FitContent();
}

// The counter is not reset, so messages pending for cleared chips match no later chip.
void TMangerSelectLbl::Clear() {
    for (auto& [number, chip] : FChips)
        delete chip;
    FChips.clear();
}

TSelectLbl* TMangerSelectLbl::FindByID(const QString& AID) const {
    for (const auto& [number, chip] : FChips)
        if (chip->ID() == AID)
            return chip;
    return nullptr;
}

TSelectLbl* TMangerSelectLbl::FindByNumber(int ANumber) const {
    const auto found = FChips.find(ANumber);
    return found == FChips.end() ? nullptr : found->second;
}

std::vector<TSelectLbl*> TMangerSelectLbl::Chips() const {
    std::vector<TSelectLbl*> chips;
    for (const auto& [number, chip] : FChips)
        chips.push_back(chip);
    return chips;
}

// QRect::bottom() is one less than y plus height, hence the 1: a chip at y 29, 19 high, gives 47 +
// 1 + 5 = 53. Without chips the height is 1.
void TMangerSelectLbl::FitContent() {
    int bottom = 0;
    for (const auto& [number, chip] : FChips)
        bottom = std::max(bottom, chip->geometry().bottom() + 1 + kMargin);
    FContent->resize(std::max(FBox->viewport()->width(), 1), std::max(bottom, 1));
}

} // namespace tessaro
