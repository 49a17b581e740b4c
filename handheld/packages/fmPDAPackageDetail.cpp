/*
 * Shows one package with its items and writes back the corrected supplier, ship state, remark and
 * quantities. The caller sets PackageData, positioned on the package, before exec(); FormShow
 * fills the header from that row and loads the items into FItems. Supplier and quantity changes
 * are collected in FSupplierId, FSupplierName and FAmounts until btnSaveClick hands them to the
 * access object, whereas DeleteItem calls it right after the confirmation. Saving also updates the
 * caller's row and closes with 6, which tells the caller to reload.
 */
#include "packages/fmPDAPackageDetail.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "plans/fmPDASelectJhRejectSupplier.h"
#include "text/DisplayText.h"
#include "ui/LayoutBuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kAmount = QStringLiteral("book_amount");
// This column carries the delete link: FormShow writes its text into each row, and a click in the
// column leads to DeleteItem.
const QString kLink = QStringLiteral("SelfMatch");

// Quantities are typed as text so that a refused entry leaves the stored one.
class TAmountDelegate : public QStyledItemDelegate {
public:
    // A view does not own its delegates, so the form is the parent. That also keeps FForm valid
    // for as long as the delegate lives.
    explicit TAmountDelegate(TfrmPDAPackageDetail& AForm) : QStyledItemDelegate(&AForm), FForm(AForm) {}
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The other two methods cast the editor to QLineEdit, so this has to stay the type created
        // here.
        return new QLineEdit(AParent);
    }
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
        static_cast<QLineEdit*>(AEditor)->setText(AIndex.data(Qt::DisplayRole).toString());
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const override {
        // The model is bypassed on purpose of the check: EnterAmount validates the text and also
        // records the change for saving. A refused text writes nothing, and the cell shows the
        // stored number again.
        FForm.EnterAmount(AIndex.row(), static_cast<QLineEdit*>(AEditor)->text());
    }

private:
    TfrmPDAPackageDetail& FForm;
};

// Dates in 1900 stand for "not set" and are shown blank: "1900-01-01 00:00:00" gives an empty
// label.
QString DateOf(const QString& AText) {
    return AText.startsWith(QStringLiteral("1900")) ? QString() : DisplayDate(AText);
}

} // namespace

TfrmPDAPackageDetail::TfrmPDAPackageDetail(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDAPackageDetail"));
    setWindowTitle(QStringLiteral("包明细"));
    resize(900, 560);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    TLabelGrid head(*body, frame.Body);
    const auto value = [&](const QString& AName) { return AddValueLabel(frame.Body, AName); };
    lblPkgNo = value(QStringLiteral("lblPkgNo"));
    edtSupplier = new QLineEdit(frame.Body);
    edtSupplier->setObjectName(QStringLiteral("edtSupplier"));
    edtSupplier->setReadOnly(true);
    btnSelectSupplier = new QPushButton(QStringLiteral("选择"), frame.Body);
    btnSelectSupplier->setObjectName(QStringLiteral("btnSelectSupplier"));
    lblChecker = value(QStringLiteral("lblChecker"));
    lblCheckTime = value(QStringLiteral("lblCheckTime"));
    lblPacker = value(QStringLiteral("lblPacker"));
    lblPackTime = value(QStringLiteral("lblPackTime"));
    lblShiper = value(QStringLiteral("lblShiper"));
    lblShipTime = value(QStringLiteral("lblShipTime"));
    cbbShipStatus = new QComboBox(frame.Body);
    cbbShipStatus->setObjectName(QStringLiteral("cbbShipStatus"));
    edtMemo = new QLineEdit(frame.Body);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    // The limit holds for text set by code as well as for typed text.
    edtMemo->setMaxLength(200);
    lblRejectNo = value(QStringLiteral("lblRejectNo"));
    head.Field(0, 0, QStringLiteral("包号"), lblPkgNo);
    head.Field(0, 2, QStringLiteral("供货商"), edtSupplier);
    head.Value(0, 4, btnSelectSupplier);
    head.Field(1, 0, QStringLiteral("清点人"), lblChecker);
    head.Field(1, 2, QStringLiteral("清点时间"), lblCheckTime);
    head.Field(2, 0, QStringLiteral("打包人"), lblPacker);
    head.Field(2, 2, QStringLiteral("打包时间"), lblPackTime);
    head.Field(3, 0, QStringLiteral("发货人"), lblShiper);
    head.Field(3, 2, QStringLiteral("发货时间"), lblShipTime);
    head.Field(4, 0, QStringLiteral("发货状态"), cbbShipStatus);
    head.Field(4, 2, QStringLiteral("备注"), edtMemo, 2);
    head.Field(5, 0, QStringLiteral("进货退货单"), lblRejectNo);
    cxgrdItems = new TQVGrid(frame.Body);
    cxgrdItems->setObjectName(QStringLiteral("cxgrdItems"));
    body->addWidget(cxgrdItems, 1);
    btnSave = AddBoxAction(*this, frame, QStringLiteral("保存"), QStringLiteral("btnSave"),
                           [this] { btnSaveClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(btnSelectSupplier, &QPushButton::clicked, this, [this] { btnSelectSupplierClick(); });
    // The column is looked up at each click, because the grid gets its columns only in FormShow.
    connect(cxgrdItems->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid() && AIndex.column() == cxgrdItems->Model().ColumnOfField(kLink))
            DeleteItem(AIndex.row());
    });
}

TfrmPDAPackageDetail::~TfrmPDAPackageDetail() {
    // The grid is a child widget and is destroyed after the members, so it has to let go of FItems
    // before that dataset is freed.
    cxgrdItems->SetDataset(nullptr);
}

// Reads the current row of PackageData, trimmed. A missing dataset or field gives an empty string,
// so callers treat "absent" and "blank" alike.
QString TfrmPDAPackageDetail::Text(const char* AField) const {
    const Field* field = PackageData ? PackageData->FindField(QLatin1String(AField)) : nullptr;
    return field ? field->AsString().trimmed() : QString();
}

void TfrmPDAPackageDetail::FormShow() {
    TfrmBaseForm::FormShow();
    cbbShipStatus->clear();
    // The order matters: the index equals the ship_status value, 0 for not shipped and 1 for
    // shipped, and btnSaveClick stores the index as it is.
    cbbShipStatus->addItems({QStringLiteral("未发货"), QStringLiteral("已发货")});
    // Record numbers start at 1, so a value below 1 means there is no current package to show.
    if (!PackageData || PackageData->RecNo() < 1)
        return;
    lblPkgNo->setText(Text("pkg_no"));
    FSupplierId = Text("supplier_id");
    FSupplierName = Text("supplier_name");
    edtSupplier->setText(FSupplierName);
    lblChecker->setText(Text("checker_name"));
    lblCheckTime->setText(DateOf(Text("check_time")));
    lblPacker->setText(Text("package_user_name"));
    lblPackTime->setText(DateOf(Text("create_time")));
    lblShiper->setText(Text("shiper_name"));
    lblShipTime->setText(DateOf(Text("ship_datetime")));
    cbbShipStatus->setCurrentIndex(Text("ship_status") == "1" ? 1 : 0);
    edtMemo->setText(Text("memo"));
    lblRejectNo->setText(Text("erp_reject_no"));
    // A package in a return not yet created keeps its supplier: the return was addressed by it.
    const QString reject = Text("reject_id");
    // Without a reject_id the package belongs to no return, the query is skipped and the supplier
    // stays editable.
    if (!reject.isEmpty() && PDAPackageManageAccess)
        FInOpenReturn = PDAPackageManageAccess->IsOpenReturn(reject);
    btnSelectSupplier->setEnabled(!FInOpenReturn);
    if (PDAPackageManageAccess)
        PDAPackageManageAccess->GetPackageitems(FItems, Text("pkg_id"));
    if (!FItems)
        return;
    // The link text is stored in the rows themselves, so it is written before the grid is given
    // the dataset.
    for (FItems->First(); !FItems->Eof(); FItems->Next()) {
        FItems->Edit();
        FItems->FieldByName(kLink).SetAsString(QStringLiteral("删除"));
        FItems->Post();
    }
    cxgrdItems->SetDataset(FItems.get(),
                           {TGridColumn::Text(QStringLiteral("isbn"), QStringLiteral("ISBN"), 120),
                            TGridColumn::Text(QStringLiteral("book_name"), QStringLiteral("图书名称"), 220),
                            TGridColumn::Money(QStringLiteral("price"), QStringLiteral("定价"), 70),
                            TGridColumn::Text(QStringLiteral("publisher"), QStringLiteral("出版社"), 140),
                            TGridColumn::Date(QStringLiteral("publish_date"), QStringLiteral("出版日期")),
                            TGridColumn::Number(kAmount, QStringLiteral("数量"), 70).Editable(),
                            TGridColumn::Link(kLink, QString(), 50)});
    // The position depends on the columns just set, so the delegate can be attached only after
    // SetDataset; a negative value means the column is not there.
    const int column = cxgrdItems->Model().ColumnOfField(kAmount);
    if (column >= 0)
        cxgrdItems->View()->setItemDelegateForColumn(column, new TAmountDelegate(*this));
}

void TfrmPDAPackageDetail::btnSelectSupplierClick() {
    // Repeats the rule behind the disabled button, so a direct call cannot change the supplier
    // either.
    if (FInOpenReturn)
        return;
    auto picker = NewForm<TfrmPDASelectJhRejectSupplier>(this);
    picker->IsAll = true;
    if (picker->exec() != 6)
        return;
    // Id and name are replaced together, since both are saved. Until then the package row is
    // untouched, and cancelling the form drops the pick.
    FSupplierId = picker->SupplierId;
    FSupplierName = picker->SupplierName;
    edtSupplier->setText(FSupplierName);
}

bool TfrmPDAPackageDetail::EnterAmount(int ARow, const QString& AText) {
    // Nine digits at most keep the value below the int limit of 2147483647, so toInt() cannot
    // overflow. "0" and "007" pass, the latter as 7; an empty text, "-1" and "1.5" are refused.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,9}$"));
    if (!FItems || ARow < 0 || ARow >= FItems->RecordCount() || !whole.match(AText.trimmed()).hasMatch())
        return false;
    const int amount = AText.trimmed().toInt();
    // Grid rows count from 0 and records from 1, so row 0 is record 1.
    FItems->SetRecNo(ARow + 1);
    FItems->Edit();
    FItems->FieldByName(kAmount).SetAsInteger(amount);
    FItems->Post();
    // Keyed by item, so a later entry replaces the earlier one: 5 and then 8 saves only 8. Items
    // that were never edited are not in the map and are not sent.
    FAmounts.insert(FItems->FieldByName(QStringLiteral("item_id")).AsString().trimmed(), amount);
    return true;
}

void TfrmPDAPackageDetail::DeleteItem(int ARow) {
    if (!FItems || ARow < 0 || ARow >= FItems->RecordCount())
        return;
    // Declining leaves everything as it was. After a confirmation, cancelling the form does not
    // bring the item back, because the access object is called here and not in btnSaveClick.
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确认删除该图书。"), QString(), this))
        return;
    FItems->SetRecNo(ARow + 1);
    // The id has to be read before Delete() below removes the record.
    const QString item = FItems->FieldByName(QStringLiteral("item_id")).AsString().trimmed();
    if (PDAPackageManageAccess)
        PDAPackageManageAccess->DeletePackageItem(item);
    // Without this, saving would still send a quantity for the deleted item.
    FAmounts.remove(item);
    FItems->Delete();
}

void TfrmPDAPackageDetail::btnSaveClick() {
    if (!PackageData || PackageData->RecNo() < 1)
        return;
    const int ship = cbbShipStatus->currentIndex();
    // The package id comes from the current row, so PackageData must still stand on the same
    // package as in FormShow.
    if (PDAPackageManageAccess)
        PDAPackageManageAccess->SavePackageEdit(
            {Text("pkg_id"), FSupplierId, FSupplierName, ship, edtMemo->text().trimmed(), FAmounts});
    // The same values go into the caller's row, so the list in memory agrees with what was handed
    // over for saving.
    PackageData->Edit();
    PackageData->FieldByName(QStringLiteral("supplier_id")).SetAsString(FSupplierId);
    PackageData->FieldByName(QStringLiteral("supplier_name")).SetAsString(FSupplierName);
    PackageData->FieldByName(QStringLiteral("ship_status")).SetAsInteger(ship);
    PackageData->FieldByName(QStringLiteral("memo")).SetAsString(edtMemo->text().trimmed());
    PackageData->Post();
    // Comes after Post() because it is given the row itself, which by now carries the new
    // ship_status.
    if (PDAPackageManageAccess)
        PDAPackageManageAccess->UpdateShipTime(*PackageData);
    done(6);
}

} // namespace tessaro
