/*
 * Searches packages by the filter fields and lists them, with actions to change their state,
 * delete them, or open a package or its purchase return. btnSearchClick is the centre: it turns
 * the filters into a condition, replaces FData with a fresh captioned copy and rebinds the grid.
 * Saving in the detail dialog, a state change, a deletion and a refresh message all lead back to
 * it. The ticks live in FData, and the actions on several packages read them from there. The grid
 * must be detached whenever FData is about to be replaced or destroyed.
 */
#include "packages/fmPDAPackageManage.h"

#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/ActionBar.h"
#include "grid/CellColorDelegate.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "packages/fmPDAPackageDetail.h"
#include "plans/RejectPlanRules.h"
#include "plans/fmPDASelectJhRejectSupplier.h"
#include "purchase/fmPDAPurchaseTHDetail.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer becomes null by itself when the form is deleted, so testing it for null is enough to
// learn whether the form still exists.
QPointer<TfrmPDAPackageManage> frmPDAPackageManage;

namespace {

// Stands for "no date" in both date filters. DateText, NewDateEdit and btnResetClick have to agree
// on it.
const QDate kNoDate(1900, 1, 1);
// Names of the two caption columns added to FData in btnSearchClick; SetCaptions fills them and
// the grid shows them in place of the raw state fields.
const QString kRejectText = QStringLiteral("RejectStateText");
const QString kShipText = QStringLiteral("ShipStateText");

// An unset date becomes an empty string in the condition; any other is written like "2024-03-05".
QString DateText(const QDateEdit& AEdit) {
    return AEdit.date() == kNoDate ? QString() : AEdit.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QDateEdit* NewDateEdit(QWidget* AParent, const QString& AName) {
    auto* edit = new QDateEdit(AParent);
    edit->setObjectName(AName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setMinimumDate(kNoDate);
    // A date edit shows this text instead of the date while it holds its minimum, so kNoDate looks
    // blank. It has to be a space, because an empty string switches the feature off.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(kNoDate);
    return edit;
}

} // namespace

TfrmPDAPackageManage::TfrmPDAPackageManage(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAPackageManage"));
    setWindowTitle(QStringLiteral("包管理"));
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* filters = new QGridLayout();
    int column = 0;
    int row = 0;
    // Fills the grid from left to right with four caption and widget pairs to a row. Pair n takes
    // the columns 2n and 2n+1, so the fifth field starts row 1 in columns 0 and 1. The order of
    // the calls below is therefore the order on screen.
    const auto place = [&](const QString& ACaption, QWidget* AWidget) {
        filters->addWidget(new QLabel(ACaption, pnlContent), row, column * 2);
        filters->addWidget(AWidget, row, column * 2 + 1);
        if (++column == 4) {
            column = 0;
            ++row;
        }
    };
    const auto edit = [&](const QString& AName) {
        auto* e = new QLineEdit(pnlContent);
        e->setObjectName(AName);
        // Enter in a text filter starts the search just as the button does.
        connect(e, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
        return e;
    };
    const auto combo = [&](const QString& AName, bool AEditable) {
        auto* c = new QComboBox(pnlContent);
        c->setObjectName(AName);
        c->setEditable(AEditable);
        return c;
    };
    edtPkgNo = edit(QStringLiteral("edtPkgNo"));
    edtISBN = edit(QStringLiteral("edtISBN"));
    edtBookName = edit(QStringLiteral("edtBookName"));
    // The three people filters are editable, so a name that is not in the list can be searched
    // too.
    cbbChecker = combo(QStringLiteral("cbbChecker"), true);
    cbbPacker = combo(QStringLiteral("cbbPacker"), true);
    cbbShiper = combo(QStringLiteral("cbbShiper"), true);
    dtpPackDate = NewDateEdit(pnlContent, QStringLiteral("dtpPackDate"));
    dtpShipDate = NewDateEdit(pnlContent, QStringLiteral("dtpShipDate"));
    edtSupplier = edit(QStringLiteral("edtSupplier"));
    btnSelectSupplier = new QPushButton(QStringLiteral("选择..."), pnlContent);
    btnSelectSupplier->setObjectName(QStringLiteral("btnSelectSupplier"));
    auto* supplier = new QWidget(pnlContent);
    auto* supplierRow = new QHBoxLayout(supplier);
    supplierRow->setContentsMargins(0, 0, 0, 0);
    supplierRow->addWidget(edtSupplier, 1);
    supplierRow->addWidget(btnSelectSupplier);
    cbbShipStatus = combo(QStringLiteral("cbbShipStatus"), false);
    // The blank first entry means "no filter". Condition derives its values from the positions, so
    // the order of the entries must not change.
    cbbShipStatus->addItems({QString(), QStringLiteral("未发货"), QStringLiteral("已发货")});
    cbbRejectState = combo(QStringLiteral("cbbRejectState"), false);
    cbbRejectState->addItems({QString(), QStringLiteral("未成单"), QStringLiteral("已成单")});
    place(QStringLiteral("包编号"), edtPkgNo);
    place(QStringLiteral("ISBN"), edtISBN);
    place(QStringLiteral("图书名称"), edtBookName);
    place(QStringLiteral("供应商名称"), supplier);
    place(QStringLiteral("清点人"), cbbChecker);
    place(QStringLiteral("打包人"), cbbPacker);
    place(QStringLiteral("发货人"), cbbShiper);
    place(QStringLiteral("打包时间"), dtpPackDate);
    place(QStringLiteral("发货时间"), dtpShipDate);
    place(QStringLiteral("发货状态"), cbbShipStatus);
    place(QStringLiteral("成单状态"), cbbRejectState);
    layout->addLayout(filters);
    auto* actions = new QHBoxLayout();
    const TActionBar bar(pnlContent, actions);
    chkAll = bar.CheckAll(QStringLiteral("chkAll"));
    bar.Stretch();
    btnSearch = bar.Button(QStringLiteral("btnSearch"), QStringLiteral("查询"));
    btnReset = bar.Button(QStringLiteral("btnReset"), QStringLiteral("重置"));
    btnChangeState = bar.Button(QStringLiteral("btnChangeState"), QStringLiteral("更改状态"));
    btnDelete = bar.Button(QStringLiteral("btnDelete"), QStringLiteral("删除"));
    btnClose = bar.Button(QStringLiteral("btnClose"), QStringLiteral("关闭"));
    layout->addLayout(actions);
    cxgrdPackage = new TQVGrid(pnlContent);
    cxgrdPackage->setObjectName(QStringLiteral("cxgrdPackage"));
    layout->addWidget(cxgrdPackage, 1);
    // A package not yet in a document or not yet shipped is what still needs work: its state is red.
    FOpenStateDelegate = new TCellColorDelegate(
        [](const QModelIndex& AIndex) {
            // The test is on the displayed text, which lets one delegate serve both state columns.
            // The two strings must stay equal to those SetCaptions writes. An invalid QColor means
            // no colour of its own.
            const QString state = AIndex.data(Qt::DisplayRole).toString();
            return state == QStringLiteral("未成单") || state == QStringLiteral("未发货") ? QColor(Qt::red)
                                                                                          : QColor();
        },
        cxgrdPackage->View());
    pnlPage->hide();
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnSelectSupplier, &QPushButton::clicked, this, [this] { btnSelectSupplierClick(); });
    // clicked fires on user action only, so setting the box from code would not change the ticks.
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
    connect(btnChangeState, &QPushButton::clicked, this, [this] { btnChangeStateClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    // A double click on any cell opens the package, while a single click acts only in the two link
    // columns handled below.
    connect(cxgrdPackage->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid())
            OpenDetail(AIndex.row());
    });
    connect(cxgrdPackage->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid() &&
            AIndex.column() == cxgrdPackage->Model().ColumnOfField(QStringLiteral("UpState")))
            OpenDetail(AIndex.row());
        else if (AIndex.isValid() &&
                 AIndex.column() == cxgrdPackage->Model().ColumnOfField(QStringLiteral("SelfMatch")))
            OpenPurchaseReturn(AIndex.row());
    });
}

TfrmPDAPackageManage::~TfrmPDAPackageManage() {
    // The grid is a child widget and is destroyed later than this body runs, so it must not keep
    // pointing at FData.
    cxgrdPackage->SetDataset(nullptr);
}

void TfrmPDAPackageManage::FormShow() {
    TfrmTableForm::FormShow();
    // The names are loaded once per showing; later searches leave these lists alone.
    LoadPeople();
    btnSearchClick();
}

void TfrmPDAPackageManage::LoadPeople() {
    if (!PDAPackageManageAccess)
        return;
    // Takes over the dataset and frees it on return. A null dataset leaves just the blank entry,
    // which stands for "anyone".
    const auto fill = [](QComboBox* ABox, std::unique_ptr<Dataset> AData) {
        // clear() would also wipe the text in the box, so it is kept and put back at the end. An
        // editable box accepts it even if the new list lacks that name.
        const QString typed = ABox->currentText();
        ABox->clear();
        ABox->addItem(QString());
        for (int row = 0; AData && row < AData->RecordCount(); ++row)
            ABox->addItem(
                AData->ValueAt(row, AData->FieldIndex(QStringLiteral("real_user_name"))).toString());
        ABox->setCurrentText(typed);
    };
    std::unique_ptr<Dataset> people;
    PDAPackageManageAccess->GetCoutingManInfo(people);
    // Moving the pointer out leaves people null, so the next query starts without the previous
    // result.
    fill(cbbChecker, std::move(people));
    PDAPackageManageAccess->GetPackManInfo(people);
    fill(cbbPacker, std::move(people));
    PDAPackageManageAccess->GetConsignorInfo(people);
    fill(cbbShiper, std::move(people));
}

// Collects the filters. Fields left blank stay empty strings, and the two state values are set
// only when something other than the blank entry is selected.
TPackageManageCondition TfrmPDAPackageManage::Condition() const {
    TPackageManageCondition condition;
    condition.PkgNo = edtPkgNo->text().trimmed();
    condition.Isbn = edtISBN->text().trimmed();
    condition.BookName = edtBookName->text().trimmed();
    condition.CheckerName = cbbChecker->currentText().trimmed();
    condition.PackerName = cbbPacker->currentText().trimmed();
    condition.ShiperName = cbbShiper->currentText().trimmed();
    condition.CreateDate = DateText(*dtpPackDate);
    condition.ShipDate = DateText(*dtpShipDate);
    condition.SupplierName = edtSupplier->text().trimmed();
    // Index 1 (not shipped) becomes "0" and index 2 (shipped) becomes "1", the form ship_status
    // has in SetCaptions.
    if (cbbShipStatus->currentIndex() > 0)
        condition.ShipStatus = QString::number(cbbShipStatus->currentIndex() - 1);
    if (cbbRejectState->currentIndex() > 0)
        condition.RejectState =
            cbbRejectState->currentIndex() == 1 ? QStringLiteral("0") : QStringLiteral("1");
    return condition;
}

void TfrmPDAPackageManage::btnSearchClick() {
    if (!PDAPackageManageAccess)
        return;
    std::unique_ptr<Dataset> packages;
    PDAPackageManageAccess->GetPackageManageInfo(packages, Condition());
    // Has to come before FData is assigned below, which frees the dataset the grid was showing.
    cxgrdPackage->SetDataset(nullptr);
    if (!packages)
        return;
    // Two caption columns for the states; they are never saved.
    FData = plan::CopyWithCaptions(*packages, {kRejectText, kShipText});
    plan::ClearNullSelection(*FData);
    SetCaptions();
    // SetCaptions leaves the cursor behind the last row, so it goes back to the start before the
    // grid is bound.
    FData->First();
    cxgrdPackage->SetDataset(
        FData.get(), {TGridColumn::Select(QStringLiteral("IsSelect")),
                      TGridColumn::Text(QStringLiteral("pkg_no"), QStringLiteral("包编号"), 90),
                      TGridColumn::Text(QStringLiteral("supplier_name"), QStringLiteral("供应商"), 180),
                      TGridColumn::Text(QStringLiteral("checker_name"), QStringLiteral("清点人")),
                      TGridColumn::Text(QStringLiteral("package_user_name"), QStringLiteral("打包人")),
                      TGridColumn::Text(QStringLiteral("shiper_name"), QStringLiteral("发货人")),
                      TGridColumn::Date(QStringLiteral("create_time"), QStringLiteral("打包时间"), 100),
                      TGridColumn::Text(kRejectText, QStringLiteral("成单状态")),
                      TGridColumn::Text(kShipText, QStringLiteral("发货状态")),
                      TGridColumn::Link(QStringLiteral("SelfMatch"), QString(), 60),
                      TGridColumn::Link(QStringLiteral("UpState"), QString(), 60)});
    // Columns are found by field name in the layout just set, so the delegate is assigned anew
    // after each SetDataset. The delegate itself is created once, in the constructor.
    for (const QString& state : {kRejectText, kShipText})
        cxgrdPackage->View()->setItemDelegateForColumn(cxgrdPackage->Model().ColumnOfField(state),
                                                       FOpenStateDelegate);
}

// Derives the visible texts from the raw fields of each row. With reject_id "15", ship_status "0"
// and no erp_reject_no, a row reads 已成单 and 未发货 and has no return link. It walks the whole
// dataset, so a caller that needs a certain record has to position again afterwards.
void TfrmPDAPackageManage::SetCaptions() {
    if (!FData)
        return;
    for (FData->First(); !FData->Eof(); FData->Next()) {
        const bool inReturn = !FData->FieldByName(QStringLiteral("reject_id")).AsString().trimmed().isEmpty();
        const bool shipped = FData->FieldByName(QStringLiteral("ship_status")).AsString().trimmed() == "1";
        // The return link depends on the ERP number and not on reject_id: a package may be in a
        // return that has no number yet.
        const bool numbered =
            !FData->FieldByName(QStringLiteral("erp_reject_no")).AsString().trimmed().isEmpty();
        FData->Edit();
        FData->FieldByName(kRejectText)
            .SetAsString(inReturn ? QStringLiteral("已成单") : QStringLiteral("未成单"));
        FData->FieldByName(kShipText).SetAsString(shipped ? QStringLiteral("已发货")
                                                          : QStringLiteral("未发货"));
        FData->FieldByName(QStringLiteral("UpState")).SetAsString(QStringLiteral("详细"));
        FData->FieldByName(QStringLiteral("SelfMatch"))
            .SetAsString(numbered ? QStringLiteral("退货单") : QString());
        FData->Post();
    }
}

// Empties the filters only; the list stays as it is until the next search.
void TfrmPDAPackageManage::btnResetClick() {
    for (QLineEdit* e : {edtPkgNo, edtISBN, edtBookName, edtSupplier})
        e->clear();
    for (QComboBox* c : {cbbChecker, cbbPacker, cbbShiper})
        c->setCurrentText(QString());
    cbbShipStatus->setCurrentIndex(0);
    cbbRejectState->setCurrentIndex(0);
    dtpPackDate->setDate(kNoDate);
    dtpShipDate->setDate(kNoDate);
}

void TfrmPDAPackageManage::btnSelectSupplierClick() {
    auto picker = NewForm<TfrmPDASelectSupplier>(this);
    // Only the name is taken, since the search goes by supplier name. Cancelling keeps what was
    // typed.
    if (picker->exec() == 6)
        edtSupplier->setText(picker->SupplierName);
}

void TfrmPDAPackageManage::chkAllClick() {
    // FData is null until a search has delivered a dataset.
    if (FData)
        plan::SetAllSelected(*FData, chkAll->isChecked());
}

void TfrmPDAPackageManage::btnChangeStateClick() {
    // The null test comes first, so a missing list gives the same message as a list without ticks.
    if (!FData || TickedIds(*FData, QStringLiteral("pkg_id")).isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要更改的包的状态!"), itIcoExcl, this);
        return;
    }
    if (PDAPackageManageAccess)
        PDAPackageManageAccess->UpdatePackageManageStatus(*FData);
    // The states were changed through the access object, so the rows and their captions are read
    // anew.
    btnSearchClick();
}

void TfrmPDAPackageManage::btnDeleteClick() {
    const QStringList ids = FData ? TickedIds(*FData, QStringLiteral("pkg_id")) : QStringList();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的包!"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除所选包？"), QString(), this))
        return;
    // Packages of a return not yet created stay: its stored totals and supplier come from them.
    const QStringList heldIds =
        PDAPackageManageAccess ? PDAPackageManageAccess->HeldPackages(ids) : QStringList();
    // Splits the ticked packages: with 3, 5 and 8 ticked and 5 held, the user is told about the
    // held one, and 3 and 8 are still deleted.
    QStringList free;
    for (const QString& id : ids)
        if (!heldIds.contains(id))
            free << id;
    if (!heldIds.isEmpty())
        ShowMsgEx(QStringLiteral("所选包已加入未生成的进货退货单，请先在退货单中移除包。"), itIcoExcl, this);
    // With all ticked packages held, nothing is left to delete, and an empty id list must not
    // reach the access object.
    if (free.isEmpty())
        return;
    // A missing access object is reported like a failed deletion. The list is not searched again
    // in that case, so the ticks remain for another try.
    if (!PDAPackageManageAccess || !PDAPackageManageAccess->DeletePackageManage(QuotedIdList(free))) {
        ShowMsgEx(QStringLiteral("删除失败。"), itIcoExcl, this);
        return;
    }
    btnSearchClick();
}

void TfrmPDAPackageManage::OpenDetail(int ARow) {
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return;
    // The dialog works on the current record, so the cursor has to be on the clicked row before
    // exec(); row 0 is record 1.
    FData->SetRecNo(ARow + 1);
    auto detail = NewForm<TfrmPDAPackageDetail>(this);
    // The dataset is only lent. After a save btnSearchClick replaces FData while the dialog object
    // still holds this pointer, so the dialog's destructor must not use it; it only detaches its
    // own item grid.
    detail->PackageData = FData.get();
    if (detail->exec() == 6)
        btnSearchClick();
    else
        SetCaptions();
}

void TfrmPDAPackageManage::OpenPurchaseReturn(int ARow) {
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return;
    FData->SetRecNo(ARow + 1);
    // Matches SetCaptions: the link is blank for such rows, and a click on the blank cell does
    // nothing.
    if (FData->FieldByName(QStringLiteral("erp_reject_no")).AsString().trimmed().isEmpty())
        return;
    auto detail = NewForm<TfrmPDAPurchaseTHDetail>(this);
    detail->ViewOnly = true;
    // The return is opened by its own id; the ERP number only decides whether it can be opened.
    detail->RejectId = FData->FieldByName(QStringLiteral("reject_id")).AsString().trimmed();
    // The result is ignored and the list is not searched again, as the dialog is opened for
    // viewing only.
    detail->exec();
}

qintptr TfrmPDAPackageManage::WndProc(const TWindowMessage& AMessage) {
    // The list searches again: documents were created from its packages.
    if (AMessage.Msg == WM_REFRESH_DATA) {
        btnSearchClick();
        // A result of 1 reports the message as handled, and the base class does not see it.
        return 1;
    }
    return TfrmTableForm::WndProc(AMessage);
}

} // namespace tessaro
