/*
 * Plugs the TH documents into the shared upload form TfrmUpForm. The base class calls the
 * overrides, which hand its datasets to THBusiness for reading, uploading and status changes, and
 * to THAccess for cancelling. InitGridField ties the grids to the field names that THBusiness
 * supplies, and frmUpTH points to the open form until FormDestroy.
 */
#include "outgoing/fmUpTH.h"

#include "ParamXMLInfo.h"
#include "base/AccessManagerGlobals.h"
#include "business/THBussinessUtils.h"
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

QPointer<TfrmUpTH> frmUpTH;

TfrmUpTH::TfrmUpTH(QWidget* AOwner, const QVariant& AParam) : TfrmUpForm(AOwner, AParam, 2) {
    setObjectName(QStringLiteral("frmUpTH"));
    FClearTicks = true;
    FRecountBefore = true;
}

void TfrmUpTH::FormShow() {
    SetPageSize(QString());
    TfrmUpForm::FormShow();
}

void TfrmUpTH::FormDestroy() {
    // Another instance may have taken over the global by now; the comparison keeps that one
    // registered.
    if (frmUpTH == this)
        frmUpTH = nullptr;
    TfrmUpForm::FormDestroy();
}

// The base prepares the grids first, then BindColumns assigns the date, partner and amount fields
// and the linking key.
void TfrmUpTH::InitGridField() {
    TfrmUpForm::InitGridField();
    const auto& m = *THBusiness->UpMainFields;
    // The lines carry the document number under the same name: it links both levels.
    BindColumns({m[TUpTHMain::InputDate], m[TUpTHMain::PartnerName], m[TUpTHMain::TotalAmount],
                 m[TUpTHMain::RealMoney], m[TUpTHMain::TotalMoney]},
                m[TUpTHMain::DocumentId], m[TUpTHMain::DocumentId], true, false);
}

void TfrmUpTH::GetUpData(Dataset& AMain, Dataset& ADetail, Dataset& AThird, Dataset& AFourth,
                         const TQryUPFields& AFields) {
    THBusiness->GetUpTHData(AMain, ADetail, AThird, AFourth, AFields, false);
}

bool TfrmUpTH::Upload(Dataset& AMain, Dataset& ADetail, int& AOthers) {

    return THBusiness->UpTHData(AMain, ADetail, AOthers, QStringLiteral("1"), true, nullptr);
}

void TfrmUpTH::CancelUp(Dataset& AMain, Dataset& ADetail) {
    THAccess->CancelUpData(AMain, ADetail);
}

// Returns a reference to the shared object, so THBusiness must exist before the base asks for it.
TUPTableBase& TfrmUpTH::Business() const {
    return *THBusiness;
}

void TfrmUpTH::UpdateStatus(const QString& AReply) {
    THBusiness->UpdateStatus(AReply, MasterKey, *MainData);
}

bool TfrmUpTH::StatusKind(TLoadTableStatusType& AKind) const {
    AKind = lttUpTHStatus;
    return true;
}

int TfrmUpTH::MainCounter() const {
    return MainFormInfo.UpTHCount.load();
}

// The table and the key column from MarkKey are a pair and have to change together.
QString TfrmUpTH::MarkTable() const {
    return DataTable->GetKX_JH();
}

QString TfrmUpTH::MarkKey() const {
    return QStringLiteral("jh_id");
}

} // namespace tessaro
