/*
 * Shows one supplier's part of the user's cart and turns it into an order. SetDataSet copies the
 * rows with the page's OrderId out of the viewer's datasets into FPageHeader and FPageLines; from
 * then on the grid, the totals and the send work on these copies. An amount or a deletion goes
 * through OrderAccess first and then into the copy, and Changed records that the cart was touched.
 * When the page has nothing left to show, HidePage hides it and reports to ViewerHandle with the
 * close choice. The public fields must therefore be filled before SetDataSet is called.
 */
#include "fmOrderBookGrid.h"

#include "AmountEditDelegate.h"
#include "CommonFunction.h"
#include "OrderingRules.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmShowModalEx.h"
#include "forms/FormGuard.h"
#include "forms/fmBaseForm.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "ordering/OrderAccessUtils.h"
#include "settings/uAppPaths.h"
#include "text/DisplayText.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// A field of the page's own lines, not of the cart: it gives the grid a column in which the delete
// buttons can sit.
const QString kOperateField = QStringLiteral("Operate");

/// Appends the rows of ASource whose ORDER_ID is AOrderId, the named columns only.
void CopyPageRows(Dataset& ASource, Dataset& ATarget, const QString& AOrderId, const QString& AColumns) {
    // A column that either dataset lacks is skipped, so the list may name more than a source
    // delivers. Rows are appended without clearing ATarget, so a second SetDataSet on the same
    // page would add them again.
    if (ASource.IsEmpty())
        return;
    const QStringList columns = AColumns.split(u';');
    for (ASource.First(); !ASource.Eof(); ASource.Next()) {
        if (ASource.FieldByName(QStringLiteral("ORDER_ID")).AsString() != AOrderId)
            continue;
        ATarget.Append();
        for (const QString& column : columns)
            if (const Field* from = ASource.FindField(column))
                if (Field* to = ATarget.FindField(column))
                    to->SetValue(from->Value());
        ATarget.Post();
    }
    // Both cursors go back to the start; the source is shared by the viewer's pages and would
    // otherwise stay past its last row.
    ASource.First();
    ATarget.First();
}

} // namespace

TFrameQV::TFrameQV(QWidget* AParent) : QWidget(AParent) {
    setObjectName(QStringLiteral("FrameQV"));
    // Both datasets get their layout here, before any rows exist, because CopyPageRows only fills
    // fields the target already has.
    OrderAccess->GetEmptyOrderData(FPageHeader, FPageLines);
    FPageLines->AddField(kOperateField, FieldType::String);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setFixedHeight(30);
    lblSupplierCaption = new QLabel(QStringLiteral("供应商："), top);
    lblSupplierCaption->move(10, 7);
    lblSupplierName = new QLabel(top);
    lblSupplierName->setObjectName(QStringLiteral("lblSupplierName"));
    lblSupplierName->setStyleSheet(QStringLiteral("color: blue;"));
    lblSupplierName->move(lblSupplierCaption->x() + lblSupplierCaption->sizeHint().width(), 7);
    layout->addWidget(top);

    cxgrdOrder = new TQVGrid(this);
    cxgrdOrder->setObjectName(QStringLiteral("cxgrdOrder"));
    layout->addWidget(cxgrdOrder, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(10, 4, 10, 4);
    lblMemo = new QLabel(QStringLiteral("留言："), bottom);
    mmoPostscript = new QPlainTextEdit(bottom);
    mmoPostscript->setObjectName(QStringLiteral("mmoPostscript"));
    mmoPostscript->setFixedHeight(44);
    lblTotalCountCaption = new QLabel(QStringLiteral("总册数:"), bottom);
    lblTotalCount = new QLabel(QStringLiteral("0"), bottom);
    lblTotalCount->setObjectName(QStringLiteral("lblTotalCount"));
    lblTotalMYCaption = new QLabel(QStringLiteral("总码洋:"), bottom);
    lblTotalMY = new QLabel(bottom);
    lblTotalMY->setObjectName(QStringLiteral("lblTotalMY"));
    btnOrderNow = new QPushButton(QStringLiteral("立即报订"), bottom);
    btnOrderNow->hide();
    row->addWidget(lblMemo);
    row->addWidget(mmoPostscript, 1);
    row->addSpacing(20);
    row->addWidget(lblTotalCountCaption);
    row->addWidget(lblTotalCount);
    row->addSpacing(50);
    row->addWidget(lblTotalMYCaption);
    row->addSpacing(4);
    row->addWidget(lblTotalMY);
    layout->addWidget(bottom);
    connect(btnOrderNow, &QPushButton::clicked, this, [this] { btnOrderNowClick(); });

    // Messages to the page's handle run inside RunGuarded; result starts at 0, which is what the
    // sender gets if WndProc doesn't finish.
    FHandle = WindowRegistry().Register(this, [this](const TWindowMessage& AMessage) {
        qintptr result = 0;
        RunGuarded(QStringLiteral("WndProc"), [&] { result = WndProc(AMessage); });
        return result;
    });
    hide();
}

// The members die before the QWidget base deletes the child widgets. Without the detach, the grid
// would outlive FPageLines while still pointing to it. The handle goes first, so no message
// reaches a half-destroyed page.
TFrameQV::~TFrameQV() {
    WindowRegistry().Unregister(FHandle);
    cxgrdOrder->SetDataset(nullptr);
}

qintptr TFrameQV::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_BOOK_ORDER_NOW)
        btnOrderNowClick();
    return 0;
}

void TFrameQV::SetDataSet() {
    if (CartHeaders)
        CartHeaders->Sort(QStringLiteral("ORDER_ID"));
    if (CartLines)
        CartLines->Sort(QStringLiteral("ORDER_ID"));
    if (CartHeaders)
        CopyPageRows(*CartHeaders, *FPageHeader, OrderId,
                     QStringLiteral("ORDER_ID;state;POSTSCRIPT;Operator;NetClient_ID;NetClient_Name"));
    if (CartLines)
        CopyPageRows(
            *CartLines, *FPageLines, OrderId,
            QStringLiteral("ORDER_ID;ITEM_ID;Book_ID;RBookID;ISBN;PRICE;RBookName;Author;PublishDate;"
                           "PublishComName;LOGISTICS_NO;PackageSize;Memo;BooKStock;ORDER_AMOUNT;"
                           "Detailstate;UnPublished"));
    // The order matters: adjustSize gives the label its width for the new name, and SetQQ places
    // the picture by that width.
    lblSupplierName->setText(SupplierName);
    lblSupplierName->setToolTip(SupplierId);
    lblSupplierName->adjustSize();
    SetQQ();
    CalTotalMY();

    std::vector<TGridColumn> columns = {
        TGridColumn::Text(QStringLiteral("RBookName"), QStringLiteral("图书名称"), 220),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
        TGridColumn::Text(QStringLiteral("PublishComName"), QStringLiteral("出版社"), 130),
        TGridColumn::Date(QStringLiteral("PublishDate"), QStringLiteral("出版日期")),
        TGridColumn::Text(QStringLiteral("Author"), QStringLiteral("作者"), 90),
        TGridColumn::Number(QStringLiteral("BooKStock"), QStringLiteral("库存"), 50),
        TGridColumn::Number(QStringLiteral("PackageSize"), QStringLiteral("包册数"), 50),
        TGridColumn::Number(QStringLiteral("ORDER_AMOUNT"), QStringLiteral("报订数")).Editable(),
        TGridColumn::Link(kOperateField, QStringLiteral("操作"), 60),
    };
    // The model's rows and columns exist only from this call on; the delegate, the delete buttons
    // and the pictures below all look up their column or rows in it.
    cxgrdOrder->SetDataset(FPageLines.get(), columns);
    if (OwnerForm)
        OwnerForm->FormUI().IniGridUI(cxgrdOrder->View());
    const int amountColumn = cxgrdOrder->Model().ColumnOfField(QStringLiteral("ORDER_AMOUNT"));
    // The delegate hands over the typed text instead of writing the cell, so OnOrderCountSetText
    // decides what reaches the cart and the page.
    auto* amounts = new TAmountEditDelegate(cxgrdOrder->View(), [this](const QModelIndex& AIndex,
                                                                       const QString& AText) {
        RunGuarded(QStringLiteral("OnOrderCountSetText"), [&] { OnOrderCountSetText(AIndex.row(), AText); });
    });
    cxgrdOrder->View()->setItemDelegateForColumn(amountColumn, amounts);
    LayDeleteButtons();
    LayNotPubPictures();
}

// Runs at each show, so the widths return to those declared in SetDataSet, and the pictures are
// laid again for the page now visible.
void TFrameQV::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    const auto& columns = cxgrdOrder->Model().Columns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        cxgrdOrder->View()->setColumnWidth(i, columns[i].Width);
    LayNotPubPictures();
}

// Puts a button into each row's Operate cell. setIndexWidget takes ownership of the button and
// replaces an earlier one in the same cell, so the method can be called again after a deletion.
void TFrameQV::LayDeleteButtons() {
    const int column = cxgrdOrder->Model().ColumnOfField(kOperateField);
    QTableView* view = cxgrdOrder->View();
    const int key = FPageLines->FieldIndex(QStringLiteral("ITEM_ID"));
    for (int row = 0; row < cxgrdOrder->Model().rowCount(); ++row) {
        const QString item = FPageLines->ValueAt(row, key).toString();
        auto* button = new QPushButton(QStringLiteral("删除"));
        button->setObjectName(QStringLiteral("btnDelete"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        // The button remembers the line's ITEM_ID, not its row, since deletions shift the rows:
        // after row 0 is deleted, the line from row 2 is found at row 1. The loop stops after the
        // call because DeleteLine has changed the dataset it walks.
        connect(button, &QPushButton::clicked, this, [this, item, key] {
            for (int r = 0; r < FPageLines->RecordCount(); ++r)
                if (FPageLines->ValueAt(r, key).toString() == item) {
                    RunGuarded(QStringLiteral("DeleteClick"), [&] { DeleteLine(r); });
                    return;
                }
        });
        view->setIndexWidget(cxgrdOrder->Model().index(row, column), button);
    }
}

void TFrameQV::LayNotPubPictures() {
    if (!OwnerForm)
        return;
    // The pictures are kept by OwnerForm, not by the page, so the old ones are removed before new
    // ones are laid at the current rows.
    OwnerForm->DestroyAllGridImg();
    const int column = cxgrdOrder->Model().ColumnOfField(QStringLiteral("RBookName"));
    const int flag = FPageLines->FieldIndex(QStringLiteral("UnPublished"));
    const int key = FPageLines->FieldIndex(QStringLiteral("ITEM_ID"));
    for (int row = 0; row < FPageLines->RecordCount(); ++row)
        if (FPageLines->ValueAt(row, flag).toString().trimmed() == u"1")
            OwnerForm->CreateGridImg(cxgrdOrder->View(), row, column, QStringLiteral("ITEM_ID"),
                                     FPageLines->ValueAt(row, key), AppResourcePath("Skin\\Icon\\NotPub.png"),
                                     cxgrdOrder->View()->viewport(), {});
}

// Needs a number and OwnerForm; without either the page simply has no picture. With the label at x
// 60 and 100 wide, the picture lands at x 162, and at y 5, two above the label's 7.
void TFrameQV::SetQQ() {
    if (QQ.trimmed().isEmpty() || !OwnerForm)
        return;
    try {
        delete imgQQ;
        imgQQ = OwnerForm->GetQQPic(
            lblSupplierName->parentWidget(), QQ,
            QPoint(lblSupplierName->x() + lblSupplierName->width() + 2, lblSupplierName->y() - 2));
    } catch (const std::exception&) {
        imgQQ = nullptr; // the page works without the picture
    }
}

// Adds up the page's own lines, so it has to run after a change was posted to them.
void TFrameQV::CalTotalMY() {
    const TCartTotals totals = CartTotals(*FPageLines);
    lblTotalCount->setText(QString::number(totals.Copies));
    lblTotalMY->setText(DisplayMoney(totals.Value));
}

void TFrameQV::OnOrderCountSetText(int ARow, const QString& AText) {
    if (ARow < 0 || ARow >= FPageLines->RecordCount())
        return;
    // Rows count from 0 and records from 1, so row 0 is record 1.
    FPageLines->SetRecNo(ARow + 1);
    const TAmountAction action = CheckOrderAmount(AText);
    if (action == TAmountAction::Reject) {
        // The cell keeps the cart's amount.
        cxgrdOrder->View()->viewport()->update();
        return;
    }
    // An amount that is neither rejected nor stored goes to the cart as "0", while the page's cell
    // is cleared below and shows blank. A stored text is trimmed, so " 12 " would be kept as "12".
    const QString amount = action == TAmountAction::Store ? AText.trimmed() : QStringLiteral("0");
    OrderAccess->SetOrderNum(SupplierId, SupplierName, amount, *FPageLines, false);
    // The record is selected again because SetOrderNum was given the same dataset, and the edit
    // must hit the line that was typed in.
    FPageLines->SetRecNo(ARow + 1);
    FPageLines->Edit();
    Field& cell = FPageLines->FieldByName(QStringLiteral("ORDER_AMOUNT"));
    if (action == TAmountAction::Store)
        cell.SetAsString(amount);
    else
        cell.Clear();
    FPageLines->Post();
    Changed = true;
    CalTotalMY();
}

void TFrameQV::DeleteLine(int ARow) {
    if (ARow < 0 || ARow >= FPageLines->RecordCount())
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确定需要删除?"), QString(), this,
                    itIcoQues))
        return;
    // Fields() reads the current record, so the line must be selected before it is copied.
    FPageLines->SetRecNo(ARow + 1);
    // The pair deletion under the cart's lock: another station's recreated header loses the line too.
    const std::unique_ptr<Dataset> line = FPageLines->CloneLayout();
    line->Append();
    for (int i = 0; i < FPageLines->FieldCount(); ++i)
        line->Fields(i).SetValue(FPageLines->Fields(i).Value());
    line->Post();
    // The cart comes first: if this call throws, the line also stays on the page and the two still
    // agree.
    OrderAccess->DeleteBookOrder(SupplierId, *line);
    FPageLines->Delete();
    if (OwnerForm)
        OwnerForm->DestroyAllGridImg();
    Changed = true;
    CalTotalMY();
    // With the last line gone the page closes with choice 0, and nothing is laid out again.
    if (FPageLines->IsEmpty()) {
        HidePage(0, false);
        return;
    }
    FPageLines->First();
    LayDeleteButtons();
    LayNotPubPictures();
}

// Hides the page, then reports AChoice to the viewer. A finished order posts the message so that
// btnOrderNowClick can return before the viewer reacts; the other closings send it directly.
void TFrameQV::HidePage(qintptr AChoice, bool APost) {
    hide();
    if (APost)
        PostWindowMessage(ViewerHandle, WM_CART_REFRESH_CLOSE, 0, AChoice);
    else
        SendWindowMessage(ViewerHandle, TWindowMessage{WM_CART_REFRESH_CLOSE, 0, AChoice, {}, {}});
}

// Stamps the header with the supplier message and the time, then sends header and lines together.
// The outcome decides whether the page closes: Sent and Empty hide it, Refused leaves it open with
// its lines so the user can try again.
void TFrameQV::btnOrderNowClick() {
    // An edit still open is posted first, so the order carries the last amount.
    if (FPageLines->State() != DatasetState::Browse)
        FPageLines->Post();
    // Read once before the loop, so all header rows carry the same time, taken from GetServerDate
    // and not from this station's clock.
    const QString now = QVDateTimeToStr(GetServerDate(), false);
    for (FPageHeader->First(); !FPageHeader->Eof(); FPageHeader->Next()) {
        FPageHeader->Edit();
        FPageHeader->FieldByName(QStringLiteral("POSTSCRIPT")).SetAsString(mmoPostscript->toPlainText());
        FPageHeader->FieldByName(QStringLiteral("CREATE_TIME")).SetAsString(now);
        FPageHeader->Post();
    }
    // The loop left the header past its last row; the send gets it on the first one.
    FPageHeader->First();
    switch (OrderAccess->SendCartOrder(SupplierId, *FPageHeader, *FPageLines)) {
    case TCartSendResult::Sent:
        SentSupplier = SupplierId;
        Changed = true;
        // Must come before HidePage, because the box's buttons set the CloseChoice that is passed
        // on there.
        UpOrderRetMsg();
        HidePage(CloseChoice, true);
        break;
    case TCartSendResult::Empty:
        // Every line left the cart meanwhile (sent or deleted at another station).
        SentSupplier.clear();
        Changed = true;
        HidePage(0, false);
        break;
    case TCartSendResult::Refused:
        SentSupplier.clear();
        ShowMsgEx(QStringLiteral("\r\n报订失败！"), itIcoExcl, this);
        break;
    }
}

// The two captions, split at ";", belong to the two handlers in the same order. If neither handler
// runs, CloseChoice keeps its value, ccNone on a fresh page.
void TFrameQV::UpOrderRetMsg() {
    try {
        ShowModalEx(
            QStringLiteral("\r\n你已经成功向 ") + lblSupplierName->text() +
                QStringLiteral(" 发送了一笔报订单."),
            QStringLiteral("查看发出的报订单;继续新增报订单"),
            {[this](QObject*) { CloseChoice = ccSentOrders; }, [this](QObject*) { CloseChoice = ccGoOn; }},
            this);
    } catch (const std::exception&) {
        // The order is sent; the box is only news.
    }
}

} // namespace tessaro
