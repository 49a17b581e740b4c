/*
 * Looks up local clients by a part of their name and hands the id and name of the chosen row to
 * the opener. LoadList notes which fields carry the id, name, address and contact; ListColumns and
 * TakeRow go by those notes, so neither is of use before a list has been loaded. The first search
 * starts from a timer and later ones from btnSearchClick, which both end in the same SearchList.
 */
#include "returns/fmPDASelectClient.h"

#include "PartnerSearchSql.h"
#include "business/TClientCorvell.h"
#include "database/uDBUtils.h"

#include <QLabel>

namespace tessaro {

namespace {
TSearchPickLayout Layout() {
    TSearchPickLayout layout;
    layout.FormName = QStringLiteral("frmPDASelectClient");
    layout.Title = QStringLiteral("选择客户");
    layout.Size = {560, 400};
    layout.SearchCaption = QStringLiteral("客户名称");
    layout.EditName = QStringLiteral("edtClientName");
    layout.GridName = QStringLiteral("cxgrdClient");
    layout.OkName = QStringLiteral("btnOK");
    layout.CancelName = QStringLiteral("btnCancel");
    layout.OkNeedsRows = false;
    return layout;
}
} // namespace

TfrmPDASelectClient::TfrmPDASelectClient(QWidget* AOwner)
    : TfrmSearchPickForm(AOwner, Layout()), edtClientName(FSearchEdit), btnSearch(FSearchButton),
      cxgrdClient(FGrid), btnOK(FOk), btnCancel(FCancel) {
    // One shot for each FormShow; a repeating timer would reload the list under the user.
    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(500);
    connect(&tmrLoad, &QTimer::timeout, this, [this] { btnSearchClick(); });
}

void TfrmPDASelectClient::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    tmrLoad.start();
}

void TfrmPDASelectClient::btnSearchClick() {
    // A search made within the first 500 ms cancels the pending load, which would otherwise run a
    // second time.
    tmrLoad.stop();
    // LoadList uses ClientBussiness unchecked, so this test has to stay ahead of SearchList.
    if (ClientBussiness)
        SearchList();
}

std::unique_ptr<Dataset> TfrmPDASelectClient::LoadList(const QString& AText) {
    const TNoMatchClient& fields = ClientBussiness->NoMatchClientFields;
    // The positions are fixed: 0 is the id, 2 the name, 3 the contact and 8 the address.
    FIdField = fields[0];
    FNameField = fields[2];
    FAddressField = fields[8];
    FContactField = fields[3];
    // The typed name is a quoted literal, so a name like O'Neil searches as it stands.
    const QString condition = ContainsCondition(FNameField, AText, CurrentSqlDialect());
    std::unique_ptr<Dataset> data;
    ClientBussiness->GetClientDataByLocal(data, condition);
    return data;
}

std::vector<TGridColumn> TfrmPDASelectClient::ListColumns(const Dataset& AList) const {
    return PresentColumns(AList, {TGridColumn::Text(FNameField, QStringLiteral("客户名称"), 180),
                                  TGridColumn::Text(FAddressField, QStringLiteral("所在地址"), 200),
                                  TGridColumn::Text(FContactField, QStringLiteral("联系人"), 90)});
}

bool TfrmPDASelectClient::TakeRow(Dataset& AList) {
    ClientId = AList.FieldByName(FIdField).AsString().trimmed();
    ClientName = AList.FieldByName(FNameField).AsString().trimmed();
    return true;
}

} // namespace tessaro
