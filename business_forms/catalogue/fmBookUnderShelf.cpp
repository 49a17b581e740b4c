/*
 * Sets up the page of off-sale books on top of the shared catalogue page: it hides the conditions
 * it does not use, adds two commands and supplies the hooks the shared search calls. Each search
 * asks Condition for the record to send and reports the outcome to AfterQuery, while Columns lays
 * out the grid. Both commands go through RunConfirmedCommand, which reloads the page once the call
 * succeeds.
 */
#include "catalogue/fmBookUnderShelf.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tessaro {

QPointer<TfrmBookUnderShelf> frmBookUnderShelf;

TfrmBookUnderShelf::TfrmBookUnderShelf(QWidget* AOwner, const QVariant& AParam)
    : TfrmComBookPage(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookUnderShelf"));
    setWindowTitle(QStringLiteral("下架的图书"));
    edtKeyWord->hide();
    HideCondition(edtErpBookCode);
    SetConditionCaption(edtCreateBegin, QStringLiteral("创建日期"));
    FCreatePairText = QStringLiteral("\n\r创建日期项起始日期不能超过结束日期！");
    // Digits alone replace the base pattern, which also lets a hyphen through: 20240501 can be
    // typed here, 2024-05-01 cannot.
    for (QLineEdit* edit : {edtPublishBegin, edtPublishEnd, edtCreateBegin, edtCreateEnd})
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    btnUpShelf =
        AddCommand(QStringLiteral("上架"), QStringLiteral("btnUpShelf"), [this] { btnUpShelfClick(); });
    btnDelete = AddCommand(QStringLiteral("删除"), QStringLiteral("btnDelete"), [this] { btnDeleteClick(); });
    FormUI().LoadSkinButton(btnUpShelf, itBaseAllowUpSale, itBaseAllowUpSaleFocuse);
    FormUI().LoadSkinButton(btnDelete, itPubDelete, itPubDeleteFocuse);
    SearchOnEnter(edtBookName, true);
    SearchOnEnter(edtISBN, true);
    for (QLineEdit* edit : {edtPublisher, edtAuthor, edtPublishBegin, edtPublishEnd, edtCreateBegin,
                            edtCreateEnd, edtPriceBegin, edtPriceEnd})
        SearchOnEnter(edit, false);
    WatchFutureDate(edtPublishBegin, QStringLiteral("\n\r出版日期不能超过当前日期！"));
    WatchFutureDate(edtPublishEnd, QStringLiteral("\n\r出版日期不能超过当前日期！"));
    WatchFutureDate(edtCreateBegin, QStringLiteral("\n\r创建日期不能超过当前日期！"));
    WatchFutureDate(edtCreateEnd, QStringLiteral("\n\r创建日期不能超过当前日期！"));
    SetSearchPicture(itPubSearchMutilFocuse);
    tmrData.setInterval(100);
}

void TfrmBookUnderShelf::FormShow() {
    TfrmComBookPage::FormShow();
    // Folding hides the boxes but keeps their texts, so conditions typed earlier still go into the
    // next search.
    SetDetailCollapsed(true);
}

void TfrmBookUnderShelf::FormDestroy() {
    TfrmComBookPage::FormDestroy();
    // Another page may have taken over the global pointer by now; it is cleared only while it
    // still points here.
    if (frmBookUnderShelf == this)
        frmBookUnderShelf = nullptr;
}

std::vector<TGridColumn> TfrmBookUnderShelf::Columns() const {
    std::vector<TGridColumn> columns = LeadingColumns();
    columns.push_back(TGridColumn::Number(QStringLiteral("PACKAGESIZE"), QStringLiteral("包册数"), 70));
    return columns;
}

QList<QPushButton*> TfrmBookUnderShelf::CommandButtons() const {
    return {btnUpShelf, btnDelete};
}

TBookQueryCondRecord TfrmBookUnderShelf::Condition() {
    TBookQueryInputs inputs = Inputs();
    // Both boxes are hidden on this page, yet Inputs reads them all the same, so their fields are
    // emptied before the record is filled.
    inputs.KeyWord.clear();
    inputs.ErpBookCode.clear();
    bool cleared[2] = {false, false};
    TBookQueryCondRecord record =
        TBookQueryRules::Fill(inputs, QStringLiteral("2"), FPager.PageText(), cleared);
    // A flag set by Fill empties the matching price box: the first flag belongs to the lower
    // price, the second to the upper.
    if (cleared[0])
        edtPriceBegin->clear();
    if (cleared[1])
        edtPriceEnd->clear();
    record.ComCodeCatalog = FCascade.Code();
    return record;
}

// A failed query reports itself and then runs the same steps as an empty one. Search has already
// shown or hidden the empty label; only its text is set here.
void TfrmBookUnderShelf::AfterQuery(bool ARan, bool AHasRows) {
    if (!ARan)
        ShowMsgEx(QStringLiteral("\r\n查询商家的下架图书失败！"), itIcoExcl, this);
    btnNextPage->setEnabled(AHasRows);
    if (!AHasRows)
        SetEmptyText(QStringLiteral("对不起，没有查到商家下架的图书."));
    SetCommandsEnabled(AHasRows);
}

void TfrmBookUnderShelf::btnUpShelfClick() {
    RunConfirmedCommand(
        QStringLiteral("\r\n  确认上架所选图书？"),
        [](const QString& AIds) { return BookEditAccess->DoUpShelfComBook(AIds); },
        QStringLiteral("\r\n所选图书上架成功。"), QStringLiteral("\r\n所选图书上架失败！"));
}

void TfrmBookUnderShelf::btnDeleteClick() {
    // The empty success text means no message after a deletion; the reloaded page is the only
    // sign.
    RunConfirmedCommand(
        QStringLiteral("\r\n  确认删除所选图书？"),
        [](const QString& AIds) { return BookEditAccess->DoDeleteComBook(AIds); }, QString(),
        QStringLiteral("\r\n所选图书删除失败！"));
}

} // namespace tessaro
