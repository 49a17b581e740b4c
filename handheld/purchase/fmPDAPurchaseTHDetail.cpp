/*
 * Shows one purchase return with its lines, and lets the user edit the remark, take out packages,
 * export, or ask for creation. It works in two modes: normally HeaderData points at the opener's
 * current row, so changes appear in that list at once; with ViewOnly it loads its own header by
 * RejectId and blocks edits. FormShow fills the header fields and a short timer then loads the
 * lines, which decide what buttons are enabled. Creation itself is not done here: the box saves
 * the remark, sets CreateRequested and closes.
 */
#include "purchase/fmPDAPurchaseTHDetail.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "export/ExcelExport.h"
#include "export/fmExcelForm.h"
#include "forms/FormGuard.h"
#include "handheld/PDAPurchaseReturns.h"
#include "purchase/fmDeletePkg.h"
#include "received/THAccessUtils.h"
#include "text/DisplayText.h"
#include "ui/LayoutBuilder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// Anything but 1 and 2 reads as not created, an empty state included. LoadLines is stricter and
// allows removing packages only for exactly 0.
QString StateText(const QString& AState) {
    if (AState == QLatin1String("2"))
        return QStringLiteral(" 已生成本地进货单");
    if (AState == QLatin1String("1"))
        return QStringLiteral(" 已删除");
    return QStringLiteral(" 未生成本地进货单");
}

} // namespace

TfrmPDAPurchaseTHDetail::TfrmPDAPurchaseTHDetail(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDAPurchaseTHDetail"));
    setWindowTitle(QStringLiteral("退货明细"));
    resize(900, 560);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    TLabelGrid head(*body, frame.Body);
    const auto value = [&](const QString& AName) { return AddValueLabel(frame.Body, AName); };
    lblRejectNo = value(QStringLiteral("lblRejectNo"));
    lblCreateDate = value(QStringLiteral("lblCreateDate"));
    lblState = value(QStringLiteral("lblState"));
    lblSupplier = value(QStringLiteral("lblSupplier"));
    lblUser = value(QStringLiteral("lblUser"));
    edtMemo = new QLineEdit(frame.Body);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaxLength(200);
    head.Field(0, 0, QStringLiteral("退货单号:"), lblRejectNo);
    head.Field(0, 2, QStringLiteral("建单日期:"), lblCreateDate);
    head.Field(0, 4, QStringLiteral("单据状态："), lblState);
    head.Field(1, 0, QStringLiteral("供应商："), lblSupplier);
    head.Field(1, 2, QStringLiteral("创建人："), lblUser);
    head.Field(2, 0, QStringLiteral("备注："), edtMemo, 5);
    head.Grid().setColumnStretch(1, 1);
    head.Grid().setColumnStretch(3, 1);
    head.Grid().setColumnStretch(5, 1);
    cxgrdLines = new TQVGrid(frame.Body);
    cxgrdLines->setObjectName(QStringLiteral("cxgrdLines"));
    body->addWidget(cxgrdLines, 1);
    auto* foot = new QHBoxLayout();
    foot->addWidget(new QLabel(QStringLiteral("合计包数："), frame.Body));
    lblPkgCount = value(QStringLiteral("lblPkgCount"));
    foot->addWidget(lblPkgCount);
    foot->addStretch(1);
    body->addLayout(foot);
    btnCreate = AddBoxAction(*this, frame, QStringLiteral("生成本地进货退货单"), QStringLiteral("btnCreate"),
                             [this] { btnCreateClick(); });
    btnRemovePkg =
        AddBoxAction(*this, frame, QStringLiteral("移除包"), QStringLiteral("btnRemovePkg"), [this] {
            RunGuarded(QStringLiteral("btnRemovePkgClick"), [this] { btnRemovePkgClick(); });
        });
    btnExport = AddBoxAction(*this, frame, QStringLiteral("导出(EXCEl)"), QStringLiteral("btnExport"),
                             [this] { btnExportClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // Qt emits editingFinished on Enter and again when focus leaves, so SaveMemo may run twice for
    // one edit; its comparison with FSavedMemo makes the second run do nothing.
    connect(edtMemo, &QLineEdit::editingFinished, this,
            [this] { RunGuarded(QStringLiteral("cxmmoMemoExit"), [this] { SaveMemo(); }); });
    OnGetSaveFileName = GetExcelSaveFileName;
}

TfrmPDAPurchaseTHDetail::~TfrmPDAPurchaseTHDetail() {
    // FLines is destroyed before the child grid, so the grid must drop its pointer here.
    cxgrdLines->SetDataset(nullptr);
}

// HeaderData is borrowed from the opener, which must keep it alive while the box is open;
// FOwnHeader belongs to this form. Either may be null, so callers check.
Dataset* TfrmPDAPurchaseTHDetail::Header() const {
    return ViewOnly ? FOwnHeader.get() : HeaderData;
}

// Gives an empty string for a missing header, an empty one or an unknown field, so the labels can
// be filled without checks.
QString TfrmPDAPurchaseTHDetail::Text(const char* AField) const {
    const Dataset* header = Header();
    const Field* field = header && !header->IsEmpty() ? header->FindField(QLatin1String(AField)) : nullptr;
    return field ? field->AsString().trimmed() : QString();
}

void TfrmPDAPurchaseTHDetail::FormShow() {
    TfrmBaseForm::FormShow();
    if (ViewOnly) {
        btnCreate->hide();
        TDataSetPtr header;
        if (THAccess && !RejectId.trimmed().isEmpty())
            THAccess->GetTotalPDAPurchaseTH(header, QStringList{RejectId.trimmed()});
        // Has to happen before the labels below are set, since in this mode Text reads from
        // FOwnHeader.
        FOwnHeader = std::move(header);
    }
    lblRejectNo->setText(Text("erp_reject_no"));
    lblCreateDate->setText(DisplayDate(Text("create_time")));
    lblState->setText(StateText(Text("total_status")));
    lblSupplier->setText(Text("erp_supplier_name"));
    lblUser->setText(Text("erp_user_name"));
    FSavedMemo = Text("memo");
    edtMemo->setText(FSavedMemo);
    // Changing the return's packages is for returns not yet created or deleted.
    edtMemo->setReadOnly(ViewOnly);
    // The buttons wait for LoadLines, as removal and export need FLines. If no lines arrive on
    // this first load, they stay disabled.
    for (QPushButton* button : {btnCreate, btnRemovePkg, btnExport})
        button->setEnabled(false);
    // The delay lets the window appear with its header before the line query runs.
    QTimer::singleShot(100, this, [this] { RunGuarded(QStringLiteral("tmrLoad"), [this] { LoadLines(); }); });
}

void TfrmPDAPurchaseTHDetail::LoadLines() {
    const QString id = ViewOnly ? RejectId.trimmed() : Text("reject_id");
    TDataSetPtr lines;
    if (THAccess && !id.isEmpty())
        THAccess->GetDetailPDAPurchaseTH(lines, id, true);
    // The old FLines is freed by the move, so the grid is detached first.
    cxgrdLines->SetDataset(nullptr);
    FLines = std::move(lines);
    if (!FLines) {
        lblPkgCount->setText(QStringLiteral("0"));
        return;
    }
    cxgrdLines->SetDataset(
        FLines.get(), {TGridColumn::Text(QStringLiteral("pkg_no"), QStringLiteral("包号"), 70),
                       TGridColumn::Text(QStringLiteral("book_name"), QStringLiteral("图书名称"), 220),
                       TGridColumn::Text(QStringLiteral("isbn"), QStringLiteral("ISBN"), 120),
                       TGridColumn::Money(QStringLiteral("price"), QStringLiteral("定价"), 70),
                       TGridColumn::Text(QStringLiteral("publisher"), QStringLiteral("出版社"), 150),
                       TGridColumn::Date(QStringLiteral("publish_date"), QStringLiteral("出版日期")),
                       TGridColumn::Number(QStringLiteral("reject_amount"), QStringLiteral("退货数"), 70)});
    const bool open = Text("total_status") == QLatin1String("0");
    btnCreate->setEnabled(true);
    btnRemovePkg->setEnabled(open && !ViewOnly);
    btnExport->setEnabled(true);
    ShowPackageCount();
}

void TfrmPDAPurchaseTHDetail::ShowPackageCount() {
    // Counts distinct package numbers as PackageNumbers returns them, not the grid's rows; without
    // lines it shows 0.
    lblPkgCount->setText(QString::number(FLines ? TPDAPurchaseReturns::PackageNumbers(*FLines).size() : 0));
}

void TfrmPDAPurchaseTHDetail::SaveMemo() {
    Dataset* header = Header();
    const QString memo = edtMemo->text().trimmed();
    // An unchanged remark is not written again. FSavedMemo holds the trimmed text, so adding only
    // blanks at either end counts as no change.
    if (ViewOnly || !header || header->IsEmpty() || memo == FSavedMemo)
        return;
    TPDAPurchaseReturns::SaveMemo(Text("reject_id"), memo);
    // Updated after the store succeeded: if SaveMemo throws, the text still differs from
    // FSavedMemo and the next attempt writes it.
    FSavedMemo = memo;
    header->Edit();
    header->FieldByName(QStringLiteral("memo")).SetAsString(memo);
    header->Post();
}

void TfrmPDAPurchaseTHDetail::btnCreateClick() {
    // Saves text still in the edit before closing, as the opener goes on to create from this
    // return.
    SaveMemo();
    CreateRequested = true;
    done(6);
}

void TfrmPDAPurchaseTHDetail::btnRemovePkgClick() {
    Dataset* header = Header();
    if (!FLines || !header || header->IsEmpty())
        return;
    auto choose = NewForm<TfrmDeletePkg>(this);
    choose->SetPackages(TPDAPurchaseReturns::PackageNumbers(*FLines).join(u','));
    if (choose->exec() != 6)
        return;
    const QStringList removed = choose->Result.split(u',', Qt::SkipEmptyParts);
    if (removed.isEmpty())
        return;
    // RemovePackages is handed the dataset the grid is showing, so the grid is detached for the
    // call. Both ways out reach LoadLines, which attaches a fresh one.
    cxgrdLines->SetDataset(nullptr);
    TPDAPurchaseReturns::TTotals totals;
    try {
        totals = TPDAPurchaseReturns::RemovePackages(Text("reject_id"), removed, *FLines);
    } catch (const std::exception& e) {
        // Reloading before the message puts the stored lines back on screen behind it. The header
        // row is not touched on this path.
        LoadLines();
        ShowMsgEx(QString::fromUtf8(e.what()), itIcoExcl, this);
        return;
    }
    header->Edit();
    header->FieldByName(QStringLiteral("book_amount")).SetAsFloat(totals.Amount);
    header->FieldByName(QStringLiteral("total_sy")).SetAsFloat(totals.Money);
    header->FieldByName(QStringLiteral("total_my")).SetAsFloat(totals.Money);
    // The package count is lowered by the number of packages removed and never below zero: 5 less
    // 2 gives 3, 1 less 2 gives 0. The field is looked up with FindField because a header may lack
    // it, in which case the step is skipped.
    if (Field* count = header->FindField(QStringLiteral("TempNum")))
        count->SetAsInteger(std::max(0, count->AsInteger() - static_cast<int>(removed.size())));
    header->Post();
    // Brings back the remaining lines and, through ShowPackageCount, the total under the grid.
    LoadLines();
}

void TfrmPDAPurchaseTHDetail::btnExportClick() {
    Dataset* header = Header();
    if (!FLines || !header || header->IsEmpty())
        return;
    // Set only after Export has returned, so the success message does not appear when the file
    // step never ran.
    bool written = false;
    ExportToChosenFile(this, OnGetSaveFileName, QStringLiteral("(退货单)"), [&](const QString& AFile) {
        TExeclRejectBase::Export(AFile, *header, *FLines);
        written = true;
    });
    if (written)
        ShowMsgEx(QStringLiteral("导出EXCEL成功！"), itIcoOk, this);
}

} // namespace tessaro
