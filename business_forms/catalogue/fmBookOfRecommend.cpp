/*
 * Shows the books of one recommend type and lets the user reorder them or take them out. LoadTypes
 * fetches codes and titles as parallel lists, and BuildLabels turns them into a wrapping row of
 * clickable labels. A click passes through eventFilter to TypeLabelClick, which stores the label's
 * code in FCommendType and searches from page 1. That field is the shared state: Condition filters
 * by it, and the move and cancel commands send it along with the selected ids.
 */
#include "catalogue/fmBookOfRecommend.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "forms/FormGuard.h"
#include "ordering/FlowLabelRow.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmBookOfRecommend> frmBookOfRecommend;

namespace {

constexpr int kLabelGap = 20;

// BuildLabels measures the titles with this font and also draws them with it. Two different fonts
// would make the fixed label widths too small or too large.
QFont TypeFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(10);
    return font;
}

} // namespace

TfrmBookOfRecommend::TfrmBookOfRecommend(QWidget* AOwner, const QVariant& AParam)
    : TfrmComBookPage(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookOfRecommend"));
    setWindowTitle(QStringLiteral("推荐的图书"));
    edtKeyWord->hide();
    lblMore->hide();
    // Condition does not read these boxes either, so a hidden one cannot narrow the search
    // unnoticed.
    for (QLineEdit* edit : {edtISBN, edtErpBookCode, edtPublisher, edtAuthor, edtPublishBegin, edtPublishEnd,
                            edtPriceBegin, edtPriceEnd})
        HideCondition(edit);
    HideCategories();
    SetConditionCaption(edtCreateBegin, QStringLiteral("创建日期"));
    FCreatePairText = QStringLiteral("\n\r创建日期项起始日期不能超过结束日期！");

    grpCommendType = new QWidget(pnlTop);
    grpCommendType->setObjectName(QStringLiteral("grpCommendType"));
    lblCommendCaption = new QLabel(QStringLiteral("推荐类别："), grpCommendType);
    lblCommendCaption->setObjectName(QStringLiteral("lblCommendCaption"));
    lblCommendCaption->setFont(TypeFont());
    lblCommendCaption->adjustSize();
    lblCommendCaption->move(10, 8);
    // Height of a single row: the caption starts at 8, and 16 leaves the same 8 below it. A
    // caption 15 high gives 31. BuildLabels adds further rows to this base.
    FGroupHeight = lblCommendCaption->height() + 16;
    grpCommendType->setFixedHeight(FGroupHeight);
    // The cast relies on pnlTop having a QVBoxLayout; index 0 puts the type row above the search
    // conditions.
    static_cast<QVBoxLayout*>(pnlTop->layout())->insertWidget(0, grpCommendType);

    // The strings passed to MoveClick must match the keys of its failure table exactly.
    btnMoveTop =
        AddCommand(QStringLiteral("置顶"), QStringLiteral("btnMoveTop"), [this] { MoveClick("moveTop"); });
    btnMoveUp =
        AddCommand(QStringLiteral("上移"), QStringLiteral("btnMoveUp"), [this] { MoveClick("moveUp"); });
    btnMoveDown =
        AddCommand(QStringLiteral("下移"), QStringLiteral("btnMoveDown"), [this] { MoveClick("moveDown"); });
    btnMoveBottom = AddCommand(QStringLiteral("置底"), QStringLiteral("btnMoveBottom"),
                               [this] { MoveClick("moveBottom"); });
    btnCancelCommend = AddCommand(QStringLiteral("取消推荐"), QStringLiteral("btnCancelCommend"),
                                  [this] { btnCancelCommendClick(); });
    for (QLineEdit* edit : {edtBookName, edtCreateBegin, edtCreateEnd})
        SearchOnEnter(edit, false);
    WatchFutureDate(edtCreateBegin, QStringLiteral("\n\r创建日期不能超过当前日期"));
    WatchFutureDate(edtCreateEnd, QStringLiteral("\n\r创建日期不能超过当前日期"));
    SetSearchPicture(itPubSearchMutilFocuse);
    tmrData.setInterval(100);
}

void TfrmBookOfRecommend::FormShow() {
    // Set before the base runs, so that a search begun there already filters by "0" and not by the
    // type of an earlier showing.
    FCommendType = QStringLiteral("0");
    TfrmComBookPage::FormShow();
}

void TfrmBookOfRecommend::FormDestroy() {
    TfrmComBookPage::FormDestroy();
    if (frmBookOfRecommend == this)
        frmBookOfRecommend = nullptr;
}

void TfrmBookOfRecommend::LoadTypes() {
    // Stopping the timer first keeps it from fetching the types again while or after this load
    // runs.
    tmrData.stop();
    FCodes.clear();
    FTitles.clear();
    BookEditAccess->GetCommendType(FCodes, FTitles);
    BuildLabels();
}

// Replaces all type labels. The widths are measured first, FlowItems then places the whole row at
// once, and the labels and separators are created at those positions. Without titles the old
// labels go and no new ones appear.
void TfrmBookOfRecommend::BuildLabels() {
    qDeleteAll(FLabels);
    qDeleteAll(FSeparators);
    // qDeleteAll frees the labels but leaves the pointers in the lists, and eventFilter searches
    // FLabels, so the lists are emptied at once.
    FLabels.clear();
    FSeparators.clear();
    const QFont font = TypeFont();
    const QFontMetrics metrics(font);
    std::vector<int> widths;
    for (const QString& title : FTitles)
        // Two pixels more for the border of the selected look.
        widths.push_back(metrics.horizontalAdvance(u' ' + title + u' ') + 2);
    // The first label starts one gap after the caption: with x 10 and width 70 that is 10 + 70 +
    // 20 = 100.
    const int startX = lblCommendCaption->x() + lblCommendCaption->width() + kLabelGap;
    const int step = lblCommendCaption->height() + 6;
    const TFlowPlacement placement =
        FlowItems(widths, startX, lblCommendCaption->y(), step, kLabelGap, grpCommendType->width());
    for (int i = 0; i < FTitles.size(); ++i) {
        auto* label = new QLabel(u' ' + FTitles[i] + u' ', grpCommendType);
        // Codes may be fewer than titles; a title without a code gets an empty one instead of an
        // index past the end.
        label->setObjectName(QStringLiteral("Label") + (i < FCodes.size() ? FCodes[i].trimmed() : QString()));
        label->setProperty("Code", i < FCodes.size() ? FCodes[i] : QString());
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
        label->setFixedSize(widths[static_cast<std::size_t>(i)], lblCommendCaption->height());
        label->move(placement.Positions[static_cast<std::size_t>(i)]);
        label->installEventFilter(this);
        // This sets the look only; FCommendType is set by FormShow and by clicks.
        SetLabelLook(label, i == 0);
        label->show();
        FLabels << label;
        auto* separator = new QLabel(QStringLiteral("|"), grpCommendType);
        separator->setFont(font);
        separator->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
        separator->adjustSize();
        // Centres the bar in the gap after its label: a bar 6 wide starts (20 - 6) / 2 = 7 pixels
        // behind it.
        separator->move(label->x() + label->width() + (kLabelGap - separator->width()) / 2, label->y());
        separator->show();
        FSeparators << separator;
    }
    // No row and one row both add nothing. Three rows with a caption 15 high give 31 + 2 * 21 =
    // 73. The 6 must stay equal to the one in step, or the lower rows no longer fit the group.
    const int added = std::max(0, placement.Rows - 1);
    grpCommendType->setFixedHeight(FGroupHeight + added * (lblCommendCaption->height() + 6));
}

// Tag records the lasting choice, 2 for selected and 1 for not, and eventFilter reads it to tell a
// selected label from one that is merely hovered.
void TfrmBookOfRecommend::SetLabelLook(QLabel* ALabel, bool ASelected) {
    ALabel->setProperty("Tag", ASelected ? 2 : 1);
    ALabel->setProperty("normal", QStringLiteral("black"));
    HighlightFlowLabel(ALabel, ASelected);
}

// Hovering calls HighlightFlowLabel directly and leaves Tag at 1, so the Leave event still sees an
// unselected label and restores its look. The selected label ignores both. The base gets the event
// in each case.
bool TfrmBookOfRecommend::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* label = qobject_cast<QLabel*>(AWatched);
    if (label && FLabels.contains(label)) {
        const bool selected = label->property("Tag").toInt() == 2;
        if (AEvent->type() == QEvent::Enter && !selected)
            HighlightFlowLabel(label, true);
        else if (AEvent->type() == QEvent::Leave && !selected)
            SetLabelLook(label, false);
        else if (AEvent->type() == QEvent::MouseButtonRelease)
            RunGuarded(QStringLiteral("TypeLabelClick"), [&] { TypeLabelClick(label); });
    }
    return TfrmComBookPage::eventFilter(AWatched, AEvent);
}

void TfrmBookOfRecommend::TypeLabelClick(QLabel* ALabel) {
    // All labels are set again, which leaves just the clicked one selected.
    for (QLabel* label : FLabels)
        SetLabelLook(label, label == ALabel);
    FCommendType = ALabel->property("Code").toString();
    // A type is a new filter: its first page.
    FPager.SetPage(1);
    // The page number is refreshed only when the search reports success.
    if (Search())
        ShowPageNo();
}

std::vector<TGridColumn> TfrmBookOfRecommend::Columns() const {
    std::vector<TGridColumn> columns = LeadingColumns();
    columns.push_back(TGridColumn::Date(QStringLiteral("PUBLISH_DATE"), QStringLiteral("创建日期"), 100));
    return columns;
}

QList<QPushButton*> TfrmBookOfRecommend::CommandButtons() const {
    return {btnMoveTop, btnMoveUp, btnMoveDown, btnMoveBottom, btnCancelCommend};
}

TBookQueryCondRecord TfrmBookOfRecommend::Condition() {
    // Starts from empty inputs and copies only the three boxes this page shows.
    TBookQueryInputs inputs;
    inputs.BookName = edtBookName->text();
    inputs.BeginCreateDate = edtCreateBegin->text();
    inputs.EndCreateDate = edtCreateEnd->text();
    TBookQueryCondRecord record = TBookQueryRules::Fill(inputs, QStringLiteral("3"), FPager.PageText());
    record.CommendType = FCommendType;
    return record;
}

void TfrmBookOfRecommend::AfterQuery(bool, bool AHasRows) {
    btnNextPage->setEnabled(AHasRows);
    if (!AHasRows)
        SetEmptyText(QStringLiteral("对不起，没有查到商家推荐的图书."));
    SetCommandsEnabled(AHasRows);
}

// Moves the selected books within the current type. A refused move shows its message and keeps the
// list; a successful one searches again so the grid shows the new order.
void TfrmBookOfRecommend::MoveClick(const QString& ADealType) {
    // A new move type needs an entry here, because at() throws for an unknown key, and it would do
    // so only once a move fails.
    static const std::map<QString, QString> failures{
        {QStringLiteral("moveTop"), QStringLiteral("\r\n所选图书置顶失败！")},
        {QStringLiteral("moveUp"), QStringLiteral("\r\n所选图书上移失败!")},
        {QStringLiteral("moveDown"), QStringLiteral("\r\n所选图书下移失败!")},
        {QStringLiteral("moveBottom"), QStringLiteral("\r\n所选图书置底失败")},
    };
    const QString ids = SelectedIds();
    if (ids.isEmpty())
        return;
    if (!BookEditAccess->SetCommentOrder(FCommendType, ids, ADealType)) {
        ShowMsgEx(failures.at(ADealType), itIcoExcl, this);
        return;
    }
    Search();
}

void TfrmBookOfRecommend::btnCancelCommendClick() {
    // The action reads FCommendType when it runs, so the books leave the type that is current at
    // that moment.
    RunConfirmedCommand(
        QStringLiteral("\r\n  确认取消所选图书推荐类型？"),
        [this](const QString& AIds) { return BookEditAccess->DoDeleteCommendType(AIds, FCommendType); },
        QString(), QStringLiteral("\r\n所选图书取消推荐失败！"));
}

} // namespace tessaro
