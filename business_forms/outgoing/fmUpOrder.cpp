/*
 * Plugs one kind of outgoing document, the orders, into the shared upload form TfrmUpForm. The
 * base class drives the screen and calls the overrides here, which pass its datasets on to
 * OrderBunessiness for reading, uploading and status changes, and to OrderAccess for cancelling.
 * The global frmUpOrder tracks the open form and is cleared when that form is destroyed.
 */
#include "outgoing/fmUpOrder.h"

#include "ParamXMLInfo.h"
#include "base/AccessManagerGlobals.h"
#include "business/uOrderBussinessUtils.h"
#include "database/uDBUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"

#include <QCheckBox>
#include <QLayout>
#include <QTableView>

namespace tessaro {

QPointer<TfrmUpOrder> frmUpOrder;

TfrmUpOrder::TfrmUpOrder(QWidget* AOwner, const QVariant& AParam) : TfrmUpForm(AOwner, AParam, 1) {
    // The third base argument tells the sibling forms apart: 1 here, 0 in TfrmUpPX, 2 in TfrmUpTH.
    setObjectName(QStringLiteral("frmUpOrder"));
    FClearTicks = true;
    FRecountBefore = false;
}

void TfrmUpOrder::FormShow() {
    SetPageSize(QString());
    TfrmUpForm::FormShow();
}

void TfrmUpOrder::FormDestroy() {
    // Cleared only while the global still points to this form, so closing an older instance does
    // not lose a newer one.
    if (frmUpOrder == this)
        frmUpOrder = nullptr;
    TfrmUpForm::FormDestroy();
}

void TfrmUpOrder::InitGridField() {
    TfrmUpForm::InitGridField();
    const auto& m = *OrderBunessiness->UpMainFields;
    // The lines carry the document number under the same name: it links both levels.
    // This ERP keeps no totals on its purchase orders.
    BindColumns({m[TUpOrderMain::InputDate], m[TUpOrderMain::PartnerName], m[TUpOrderMain::TotalAmount],
                 m[TUpOrderMain::RealMoney], m[TUpOrderMain::TotalMoney]},
                m[TUpOrderMain::DocumentId], m[TUpOrderMain::DocumentId],
                UserEnvir.ERPTypeCode != QLatin1String("3"), false);
}

void TfrmUpOrder::GetUpData(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                            const TQryUPFields& AFields) {
    OrderBunessiness->GetUpOrderData(AMain, ADetail, AThird, AFourth, AFields, false);
}

bool TfrmUpOrder::Upload(Dataset& AMain, Dataset& ADetail, int& AOthers) {

    return OrderBunessiness->UpOrderData(AMain, ADetail, AOthers, QStringLiteral("1"), true, nullptr);
}

void TfrmUpOrder::CancelUp(Dataset& AMain, Dataset& ADetail) {
    OrderAccess->CancelUpData(AMain, ADetail);
}

TUPTableBase& TfrmUpOrder::Business() const {
    return *OrderBunessiness;
}

void TfrmUpOrder::UpdateStatus(const QString& AReply) {
    OrderBunessiness->UpdateStatus(AReply, MasterKey, *MainData);
}

// AKind is filled although the result is false, so a false result does not mean that the kind was
// left unset.
bool TfrmUpOrder::StatusKind(TLoadTableStatusType& AKind) const {
    AKind = lttUpOrderStatus;
    return false;
}

int TfrmUpOrder::MainCounter() const {
    return MainFormInfo.UpOrderCount.load();
}

// MarkTable and MarkKey belong together: change the table and the key column name must follow.
QString TfrmUpOrder::MarkTable() const {
    return DataTable->GetKX_Order();
}

QString TfrmUpOrder::MarkKey() const {
    return QStringLiteral("Order_ID");
}

} // namespace tessaro
