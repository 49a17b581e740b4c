/*
 * Shows one sent order read-only: supplier, number, totals and message on top, its book lines in a
 * grid below. The constructor builds the widgets and obtains the two datasets, but loads no order.
 * The opener then fills the public fields such as OrderId and SupplierName, and FormShow copies
 * them into the labels, fetches the order into FHeader and FLines and binds the lines to the grid.
 * The fields must therefore be set before the form is shown. Unpublished titles are marked twice
 * from the same UnPublished flag, by a red colour from the cell delegate and by a picture from
 * LayNotPubPictures.
 */
#include "fmSendOrderDetail.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ordering/OrderAccessUtils.h"
#include "settings/uAppPaths.h"
#include "text/DisplayText.h"
#include "ui/uFormUIUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer turns null by itself when the form is destroyed, so it never dangles.
QPointer<TfrmSendOrderDetail> frmSendOrderDetail;

TfrmSendOrderDetail::TfrmSendOrderDetail(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmSendOrderDetail"));
    setWindowTitle(QStringLiteral("查看报订单"));
    pnlPage->hide();
    resize(860, 540);

    // FormShow dereferences both datasets without a check, so this call has to leave FHeader and
    // FLines set.
    OrderAccess->GetEmptyOrderData(FHeader, FLines);

    auto* layout = new QVBoxLayout(pnlContent);
    // The title label is placed by hand, outside the layout. It ends at y = 4 + 22 = 26, and the
    // top margin of 30 keeps the laid-out widgets below it.
    layout->setContentsMargins(10, 30, 10, 8);
    lblFormTitle->setGeometry(10, 4, 300, 22);
    auto* top = new QWidget(pnlContent);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* grid = new QGridLayout(top);
    // Adds a caption and an empty value label side by side and returns the value label. Each pair
    // takes two grid columns, so pair(1, 2, ...) puts its caption in column 4 and its value in
    // column 5.
    const auto pair = [this, top, grid](int ARow, int AColumn, const QString& ACaption, const char* AName) {
        grid->addWidget(new QLabel(ACaption, top), ARow, AColumn * 2);
        auto* value = new QLabel(top);
        value->setObjectName(QString::fromLatin1(AName));
        grid->addWidget(value, ARow, AColumn * 2 + 1);
        return value;
    };
    lblSupplier = pair(0, 0, QStringLiteral("供应商："), "lblSupplier");
    lblOrderNo = pair(0, 1, QStringLiteral("订单号："), "lblOrderNo");
    lblTotalAmount = pair(1, 0, QStringLiteral("总册数："), "lblTotalAmount");
    lblTotalMY = pair(1, 1, QStringLiteral("总码洋："), "lblTotalMY");
    lblTotalSY = pair(1, 2, QStringLiteral("总实洋："), "lblTotalSY");
    grid->addWidget(new QLabel(QStringLiteral("留言："), top), 2, 0);
    mmoPostscript = new QPlainTextEdit(top);
    mmoPostscript->setObjectName(QStringLiteral("mmoPostscript"));
    mmoPostscript->setReadOnly(true);
    mmoPostscript->setFixedHeight(44);
    // Spans columns 1 to 5, which is the full width of the three caption and value pairs above.
    grid->addWidget(mmoPostscript, 2, 1, 1, 5);
    layout->addWidget(top);
    cxgrdDetail = new TQVGrid(pnlContent);
    cxgrdDetail->setObjectName(QStringLiteral("cxgrdDetail"));
    layout->addWidget(cxgrdDetail, 1);
    btnReturn = new QPushButton(QStringLiteral("返回"), pnlContent);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    layout->addWidget(btnReturn, 0, Qt::AlignRight);
    connect(btnReturn, &QPushButton::clicked, this, [this] { done(7); });
}

// FLines is a member and is freed before the QWidget base deletes the child widgets. The grid is
// detached here so that it does not outlive the dataset it points to.
TfrmSendOrderDetail::~TfrmSendOrderDetail() {
    cxgrdDetail->SetDataset(nullptr);
}

void TfrmSendOrderDetail::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FormUI().LoadSkinButton(btnReturn, itReturnListZD, itReturnListFocuseZD);
}

// The palette colour alone is not enough when the form is embedded as a child widget; auto fill
// makes Qt paint the background with it.
void TfrmSendOrderDetail::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(0xFEEED1));
    setPalette(palette);
    setAutoFillBackground(true);
}

// Fills the form from the public fields, then loads and shows the lines. A failed load does not
// stop the set-up: the grid is still bound to whatever FLines holds, and the message comes at the
// very end.
void TfrmSendOrderDetail::FormShow() {
    TfrmTableForm::FormShow();
    lblFormTitle->setText(QStringLiteral("查看报订单"));
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->show();
    lblSupplier->setText(SupplierName);
    lblOrderNo->setText(OrderNo);
    lblTotalAmount->setText(TotalAmount);
    lblTotalMY->setText(DisplayMoney(TotalMY));
    lblTotalSY->setText(DisplayMoney(TotalSY));
    mmoPostscript->setPlainText(Postscript);
    if (!QQ.trimmed().isEmpty()) {
        // The supplier text was only just set, so the label is resized to it before its width is
        // used to place the picture. A label at (60, 5) that is 80 wide puts the picture at (142,
        // 3) in the parent's coordinates.
        lblSupplier->adjustSize();
        const QPoint at =
            lblSupplier->mapTo(lblSupplier->parentWidget(), QPoint(lblSupplier->width() + 2, -2));
        imgQQ = GetQQPic(lblSupplier->parentWidget(), QQ, at);
    }

    const bool ok = OrderAccess->GetSendOrder(OrderId, *FHeader, *FLines);
    FLines->First();
    std::vector<TGridColumn> columns = {
        TGridColumn::Text(QStringLiteral("RBookName"), QStringLiteral("图书名称"), 220).Wrapped(),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
        TGridColumn::Text(QStringLiteral("PublishComName"), QStringLiteral("出版社"), 140),
        TGridColumn::Percent(QStringLiteral("DISCOUNT"), QStringLiteral("折扣")),
        TGridColumn::Number(QStringLiteral("ORDER_AMOUNT"), QStringLiteral("报订数量"), 70),
        TGridColumn::Text(QStringLiteral("Memo"), QStringLiteral("备注"), 120),
    };
    // Binding comes before the column lookups below, because the model is asked for the position
    // of RBookName among these columns.
    cxgrdDetail->SetDataset(FLines.get(), columns);
    FormUI().IniGridUI(cxgrdDetail->View());
    const int nameColumn = cxgrdDetail->Model().ColumnOfField(QStringLiteral("RBookName"));
    const int flag = FLines->FieldIndex(QStringLiteral("UnPublished"));
    // Only the book name column gets the delegate. The flag's field index is looked up once and
    // captured, since the lambda runs for each cell it colours; a flag other than "1" yields an
    // invalid QColor, meaning no colour of its own.
    cxgrdDetail->View()->setItemDelegateForColumn(
        nameColumn, new TCellColorDelegate(
                        [this, flag](const QModelIndex& AIndex) {
                            return FLines->ValueAt(AIndex.row(), flag).toString().trimmed() == u"1"
                                       ? QColor(Qt::red)
                                       : QColor();
                        },
                        cxgrdDetail->View()));
    cxtvGetCellHeight(cxgrdDetail->View(), nameColumn);
    LayNotPubPictures();
    if (!ok)
        ShowMsgEx(QStringLiteral("\r\n获取发出的报订单详情失败！"), itIcoExcl, this);
}

// Puts the picture on the name cell of each line whose UnPublished flag is "1", tied to the line's
// ITEM_ID. Existing pictures are removed first, so calling it again does not stack them. The grid
// must already be bound to FLines, as row numbers are used for both.
void TfrmSendOrderDetail::LayNotPubPictures() {
    DestroyAllGridImg();
    const int column = cxgrdDetail->Model().ColumnOfField(QStringLiteral("RBookName"));
    const int flag = FLines->FieldIndex(QStringLiteral("UnPublished"));
    const int key = FLines->FieldIndex(QStringLiteral("ITEM_ID"));
    for (int row = 0; row < FLines->RecordCount(); ++row)
        if (FLines->ValueAt(row, flag).toString().trimmed() == u"1")
            CreateGridImg(cxgrdDetail->View(), row, column, QStringLiteral("ITEM_ID"),
                          FLines->ValueAt(row, key),
                          AppResourcePath(QStringLiteral("Skin\\Icon\\NotPub.png")),
                          cxgrdDetail->View()->viewport(), {});
}

} // namespace tessaro
