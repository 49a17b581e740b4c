/*
 * Two supplier pickers built on the search form TfrmSearchPickForm. Showing the form starts a
 * search, LoadList fetches the rows through Search, and TakeRow stores the picked id and name. The
 * first picker then opens that supplier's plan detail, while TfrmPDASelectSupplier sets IsAll,
 * uses another query and only hands the choice back.
 */
#include "plans/fmPDASelectJhRejectSupplier.h"

#include "business/TFactoryCorvell.h"
#include "plans/fmPDAJhRejectPlanDetail.h"

#include <QLabel>

namespace tessaro {

namespace {
const QString kId = QStringLiteral("f_id");
const QString kName = QStringLiteral("f_department");

TSearchPickLayout Layout() {
    TSearchPickLayout layout;
    layout.FormName = QStringLiteral("frmPDASelectJhRejectSupplier");
    layout.Title = QStringLiteral("选择供应商");
    layout.Size = {600, 420};
    layout.SearchCaption = QStringLiteral("供应商名称");
    layout.EditName = QStringLiteral("edtSupplierName");
    layout.GridName = QStringLiteral("cxgrdSupplier");
    layout.OkName = QStringLiteral("btnOK");
    layout.CancelName = QStringLiteral("btnCancel");
    layout.EnterPicks = true;
    return layout;
}
} // namespace

// Layout supplies the captions and object names; the members here give the base form's controls
// the names used by this form.
TfrmPDASelectJhRejectSupplier::TfrmPDASelectJhRejectSupplier(QWidget* AOwner)
    : TfrmSearchPickForm(AOwner, Layout()), edtSupplierName(FSearchEdit), btnSearch(FSearchButton),
      cxgrdSupplier(FGrid), btnOK(FOk), btnCancel(FCancel) {}

void TfrmPDASelectJhRejectSupplier::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    btnSearchClick();
}

void TfrmPDASelectJhRejectSupplier::Search(std::unique_ptr<Dataset>& AData, const QString& AName) {
    if (FactoryBussiness)
        FactoryBussiness->PDAGetFactoryData(AData, AName, IsAll);
}

// Without FactoryBussiness, Search leaves the pointer untouched and the result is null.
std::unique_ptr<Dataset> TfrmPDASelectJhRejectSupplier::LoadList(const QString& AText) {
    std::unique_ptr<Dataset> data;
    Search(data, AText);
    return data;
}

std::vector<TGridColumn> TfrmPDASelectJhRejectSupplier::ListColumns(const Dataset& AList) const {
    return PresentColumns(AList,
                          {TGridColumn::Text(kName, QStringLiteral("供应商"), 200),
                           TGridColumn::Text(QStringLiteral("f_address"), QStringLiteral("所在地址"), 220),
                           TGridColumn::Text(QStringLiteral("f_contact_man"), QStringLiteral("联系人"), 90)});
}

// Stores id and name before Chosen, which reads both. The detail runs modally inside that call, so
// this returns only once it has been closed.
bool TfrmPDASelectJhRejectSupplier::TakeRow(Dataset& AList) {
    SupplierId = AList.FieldByName(kId).AsString().trimmed();
    SupplierName = AList.FieldByName(kName).AsString().trimmed();
    Chosen();
    return true;
}

void TfrmPDASelectJhRejectSupplier::Chosen() {
    // With IsAll set the caller only wants the id and name; a blank id has no plan to open.
    if (SupplierId.isEmpty() || IsAll)
        return;
    auto detail = NewForm<TfrmPDAJhRejectPlanDetail>(this);
    detail->SupplierId = SupplierId;
    detail->SupplierName = SupplierName;
    detail->exec();
}

// Runs after the base constructor, so it replaces the object name from Layout. IsAll is first read
// when the form searches or a row is taken, which comes later.
TfrmPDASelectSupplier::TfrmPDASelectSupplier(QWidget* AOwner) : TfrmPDASelectJhRejectSupplier(AOwner) {
    setObjectName(QStringLiteral("frmPDASelectSupplier"));
    IsAll = true;
}

void TfrmPDASelectSupplier::Search(std::unique_ptr<Dataset>& AData, const QString& AName) {
    if (FactoryBussiness)
        FactoryBussiness->GetLocalSupplier(AData, AName);
}

} // namespace tessaro
