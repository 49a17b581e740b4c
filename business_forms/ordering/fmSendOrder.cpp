/*
 * Lists the orders already sent to suppliers and lets the user filter, view and delete them. The
 * form supplies the query, the columns and the cell pictures, while FPage holds the filter values,
 * the paging and the loaded rows. A search or a quick filter writes Begin, End or State into FPage
 * and asks for the first page; the LoadPage callback then passes those values to SOSearchData,
 * which queries through OrderAccess and binds the grid by BindGrid. Deletion goes to the platform
 * first and only then removes the ticked rows from the loaded page.
 */
#include "fmSendOrder.h"

#include "CommonFunction.h"
#include "OrderingRules.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "fmSendOrderDetail.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ordering/OrderAccessUtils.h"
#include "settings/uAppPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer turns null by itself when the form is destroyed, so a test for null is enough before
// use.
QPointer<TfrmSendOrder> frmSendOrder;

namespace {

const QString kOperateField = QStringLiteral("Operate");

QDate FieldDate(const QLineEdit* ABox) {
    return DateOfText(ABox->text());
}

// Reads one cell as text; a field the answer lacks gives an empty string, so a missing "QQ", for
// example, just means no picture for that row.
QString Text(const Dataset& ARows, int ARow, const char* AField) {
    const int index = ARows.FieldIndex(QString::fromLatin1(AField));
    return index < 0 ? QString() : ARows.ValueAt(ARow, index).toString();
}

} // namespace

TfrmSendOrder::TfrmSendOrder(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmSendOrder"));
    setWindowTitle(QStringLiteral("我发出的报订单"));
    lblFormTitle->setText(QStringLiteral("发出的报订单"));
    pnlPage->hide();

    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    TOrderListOptions options;
    options.Suffix = QStringLiteral("SO");
    options.GridName = QStringLiteral("FPage->Grid");
    options.DateCaption = QStringLiteral("报订日期：");
    options.Filters = {QStringLiteral("-快速过滤-"), QStringLiteral("未处理"), QStringLiteral("处理中"),
                       QStringLiteral("已配货")};
    options.EmptyText = QStringLiteral("对不起，没有查到您要的我发出的报订单数据！\r\n\r\n");
    // The filter values are read when a page is loaded, not here, so turning pages keeps the
    // filters of the last search.
    options.LoadPage = [this](const QString& APageNo) {
        return SOSearchData(FPage->Begin, FPage->End, FPage->State, APageNo, FPage->PageSize);
    };
    // Only the address is passed, so the opener can still assign SelectFactoryByNet after
    // construction.
    options.Picker = &SelectFactoryByNet;
    FPage = std::make_unique<TOrderListPage>(*this, pnlContent, layout, std::move(options));

    // Wraps a handler so that it runs inside RunGuarded under the given name; the buttons, the
    // filter box and the timer all use it.
    const auto guard = [this](const char* AName, void (TfrmSendOrder::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(FPage->SearchButton, &QPushButton::clicked, this,
            guard("btnSearchSOClick", &TfrmSendOrder::btnSearchSOClick));
    connect(FPage->DeleteButton, &QPushButton::clicked, this,
            guard("btnDeleteSOClick", &TfrmSendOrder::btnDeleteSOClick));
    // activated fires only when the user picks an entry, so setting the index from code starts no
    // query.
    connect(FPage->FilterBox, &QComboBox::activated, this,
            guard("cbbQuickFilterSOChange", &TfrmSendOrder::cbbQuickFilterSOChange));
    // One shot, 50 ms after FormShow: the show can finish before the first query starts.
    tmrGetData.setInterval(50);
    tmrGetData.setSingleShot(true);
    connect(&tmrGetData, &QTimer::timeout, this, guard("tmrGetData", &TfrmSendOrder::btnSearchSOClick));
}

TfrmSendOrder::~TfrmSendOrder() = default;

void TfrmSendOrder::FormShow() {
    TfrmTableForm::FormShow();
    FPage->Reset();
    if (!AsTab)
        tmrGetData.start();
}

void TfrmSendOrder::InitGrid() {
    FormUI().IniGridUI(FPage->Grid->View());
}

void TfrmSendOrder::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FPage->LoadPictures(FormUI());
}

// Loads one page for the given filters; the supplier is no parameter but comes from FPage. Load
// gets the query, the binding step and the text for a failure, and its result is returned.
bool TfrmSendOrder::SOSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                                 const QString& APageNo, const QString& APageSize) {
    // The ticks belong to the rows about to be replaced, so outside the tab form the box starts
    // unticked for the new page.
    if (!AsTab)
        FPage->CheckAllBox->setChecked(false);
    return FPage->Load(
        [&](Dataset& ARows) {
            return OrderAccess->QuerySendOrderList(FPage->SupplierId, ABeginDate, AEndDate, AState, APageNo,
                                                   APageSize, ARows);
        },
        [this] { BindGrid(); },
        AsTab ? QStringLiteral("\r\n查询我发出的报订单服务失败")
              : QStringLiteral("\r\n查询发出的报订单失败！"));
}

void TfrmSendOrder::BindGrid() {
    InitGridField();
    std::vector<TGridColumn> columns = {
        TGridColumn::Select(QStringLiteral("IsSelect")),
        TGridColumn::Text(QStringLiteral("ORDER_NO"), QStringLiteral("订单号"), 150),
        TGridColumn::Text(QStringLiteral("NetClient_Name"), QStringLiteral("供应商"), 200),
        TGridColumn::Date(QStringLiteral("CREATE_TIME"), QStringLiteral("报订日期"), 100),
        TGridColumn::Money(QStringLiteral("TOTAL_MY"), QStringLiteral("总码洋"), 100),
        TGridColumn::Number(QStringLiteral("DetailMemo"), QStringLiteral("总册数"), 70),
        TGridColumn::Text(QStringLiteral("TOTAL_STATUS"), QStringLiteral("订单状态")),
        TGridColumn::Link(kOperateField, QStringLiteral("操作"), 70),
    };
    FPage->Grid->SetDataset(FPage->Rows(), columns);
    InitGrid();
    QTableView* view = FPage->Grid->View();
    const int stateColumn = FPage->Grid->Model().ColumnOfField(QStringLiteral("TOTAL_STATUS"));
    // The colour and the text both start from the raw TOTAL_STATUS: "0" is drawn in red, any other
    // value gets an invalid QColor, which sets no colour of its own, and SendOrderStateText
    // supplies the words.
    auto* state = new TCellColorDelegate(
        [this](const QModelIndex& AIndex) {
            return Text(*FPage->Rows(), AIndex.row(), "TOTAL_STATUS") == u"0" ? QColor(Qt::red) : QColor();
        },
        view);
    state->SetTextRule([this](const QModelIndex& AIndex) {
        return SendOrderStateText(Text(*FPage->Rows(), AIndex.row(), "TOTAL_STATUS"));
    });
    view->setItemDelegateForColumn(stateColumn, state);
    const int dateColumn = FPage->Grid->Model().ColumnOfField(QStringLiteral("CREATE_TIME"));
    // This delegate is used for its text rule alone: "2024-03-05 14:20:00" is shown as
    // "2024-03-05", while the row keeps the full time.
    auto* date = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
    date->SetTextRule([this](const QModelIndex& AIndex) {
        return Text(*FPage->Rows(), AIndex.row(), "CREATE_TIME").left(10);
    });
    view->setItemDelegateForColumn(dateColumn, date);
    const int operate = FPage->Grid->Model().ColumnOfField(kOperateField);
    for (int row = 0; row < FPage->Rows()->RecordCount(); ++row) {
        auto* look = new QPushButton(QStringLiteral("  查看  "));
        look->setObjectName(QStringLiteral("btnView"));
        look->setFlat(true);
        look->setCursor(Qt::PointingHandCursor);
        look->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        connect(look, &QPushButton::clicked, this,
                [this, row] { RunGuarded(QStringLiteral("ViewClick"), [&] { ViewOrder(row); }); });
        // The view takes ownership of the button. The index must come from the bound model, so
        // this has to follow SetDataset.
        view->setIndexWidget(FPage->Grid->Model().index(row, operate), look);
    }
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        DestroyAllGridImg();
        LayCellPictures();
    });
    LayCellPictures();
}

// Only adds pictures and removes none, so the scroll handler and the deletion call
// DestroyAllGridImg first; otherwise old pictures would remain at their former places. Each
// picture is tied to its row's ORDER_ID.
void TfrmSendOrder::LayCellPictures() {
    if (!FPage->Rows())
        return;
    QTableView* view = FPage->Grid->View();
    const int noColumn = FPage->Grid->Model().ColumnOfField(QStringLiteral("ORDER_NO"));
    const int nameColumn = FPage->Grid->Model().ColumnOfField(QStringLiteral("NetClient_Name"));
    for (int row = 0; row < FPage->Rows()->RecordCount(); ++row) {
        const QString id = Text(*FPage->Rows(), row, "ORDER_ID");
        // State is a different field from the TOTAL_STATUS that drives the state column; "3" marks
        // the order number with a picture.
        if (Text(*FPage->Rows(), row, "State").trimmed() == u"3")
            CreateGridImg(view, row, noColumn, QStringLiteral("ORDER_ID"), id,
                          AppResourcePath(QStringLiteral("Skin\\Icon\\DaiOrder.png")), view->viewport(), {});
        const QString qq = Text(*FPage->Rows(), row, "QQ").trimmed();
        if (!qq.isEmpty())
            CreateGridImg(view, row, nameColumn, QStringLiteral("ORDER_ID"), id,
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(),
                          RetQQClickEvent(qq));
    }
}

void TfrmSendOrder::btnSearchSOClick() {
    // A search clicked within the first 50 ms replaces the timed one, so the list isn't queried
    // twice.
    tmrGetData.stop();
    const QDate begin = FieldDate(FPage->BeginBox);
    const QDate end = FieldDate(FPage->EndBox);
    // An empty box and a text that gives no valid date both leave this side of the range open, and
    // the other side still applies.
    FPage->Begin = FPage->BeginBox->text().trimmed().isEmpty() || !begin.isValid()
                       ? QString()
                       : GetDateTimeStr(TDateTime(begin), false);
    FPage->End = FPage->EndBox->text().trimmed().isEmpty() || !end.isValid()
                     ? QString()
                     : GetDateTimeStr(TDateTime(end), true);
    // Starts at page one, since the page shown before may not exist in the new result.
    FPage->Paging().First();
}

void TfrmSendOrder::cbbQuickFilterSOChange() {
    // The order must match the Filters captions in the constructor: index 1, "未处理", gives "undo",
    // and index 0 gives an empty state, so no filter. The clamp turns -1, a box without a
    // selection, into 0.
    static const QString states[] = {QString(), QStringLiteral("undo"), QStringLiteral("doing"),
                                     QStringLiteral("done")};
    FPage->State = states[std::clamp(FPage->FilterBox->currentIndex(), 0, 3)];
    FPage->Paging().First();
}

void TfrmSendOrder::btnDeleteSOClick() {
    const QString ids = GetSendOrderIDString();
    if (ids.isEmpty()) {
        if (AsTab)
            ShowMsgEx(QStringLiteral("\r\n您没有选择任何可操作资源！"), itIcoQues, this);
        else
            ShowMsgEx(QStringLiteral("\r\n请选择要删除的报订单！"), itIcoExcl, this);
        return;
    }
    if (!AsTab && !ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确认删除所选报订单？"), QString(),
                              this, itIcoQues))
        return;
    // The platform decides: if it refuses, the method ends here and the ticked rows stay in the
    // list.
    if (!OrderAccess->PostDeleteSO(ids)) {
        ShowMsgEx(AsTab ? QStringLiteral("\r\n删除所选我发出的报订单记录失败")
                        : QStringLiteral("\r\n删除所选发出的报订单失败！"),
                  itIcoExcl, this);
        return;
    }
    // Painting is held back while pictures and rows change, so the user sees only the final list.
    // No new query is made; the page just becomes shorter, and the pictures are laid again because
    // the rows have moved up.
    FPage->Grid->View()->setUpdatesEnabled(false);
    DestroyAllGridImg();
    DeleteTickedRows(*FPage->Rows());
    LayCellPictures();
    FPage->Grid->View()->setUpdatesEnabled(true);
}

void TfrmSendOrder::ViewOrder(int ARow) {
    if (!FPage->Rows() || ARow < 0 || ARow >= FPage->Rows()->RecordCount())
        return;
    // The detail form gets its values as copied strings before exec, so it doesn't read the list's
    // rows while open. It is modal and is released when this method returns.
    auto detail = NewForm<TfrmSendOrderDetail>(this, QVariant(0));
    frmSendOrderDetail = detail.get();
    detail->OrderId = Text(*FPage->Rows(), ARow, "ORDER_ID");
    detail->OrderNo = Text(*FPage->Rows(), ARow, "ORDER_NO");
    detail->SupplierName = Text(*FPage->Rows(), ARow, "NetClient_Name");
    detail->SupplierId = Text(*FPage->Rows(), ARow, "NetClient_ID");
    // DetailMemo is the field the grid shows as the number of copies.
    detail->TotalAmount = Text(*FPage->Rows(), ARow, "DetailMemo");
    detail->TotalMY = Text(*FPage->Rows(), ARow, "TOTAL_MY");
    detail->TotalSY = Text(*FPage->Rows(), ARow, "Total_SY");
    detail->Postscript = Text(*FPage->Rows(), ARow, "POSTSCRIPT");
    detail->QQ = Text(*FPage->Rows(), ARow, "QQ");
    detail->exec();
}

} // namespace tessaro
