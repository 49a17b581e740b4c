#include "outgoing/fmUpTH.h"

#include "AccessManagerGlobals.h"
#include "OrderAccessUtils.h"
#include "PXAccessUtils.h"
#include "ParamXMLInfo.h"
#include "THAccessUtils.h"
#include "business/THBussinessUtils.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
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
    if (frmUpTH == this)
        frmUpTH = nullptr;
    TfrmUpForm::FormDestroy();
}

void TfrmUpTH::InitGridField() {
    TfrmUpForm::InitGridField();
    const auto& m = *THBusiness->UpMainFields;
    const auto& d = *THBusiness->UpDetailFields;
    const TOutgoingKind& kind = KindInfo();
    MasterKey = m[0];
    DetailKey = d[0].isEmpty() ? MasterKey : d[0];

    const bool totals = true;
    MasterColumns = {
        {QStringLiteral("IsSelect"), QString(), 28, Qt::AlignCenter, false, false, false, true},
        {m[2], kind.DateCaption, 100, Qt::AlignLeft | Qt::AlignVCenter, true, false, false, false, true},
        {m[3], kind.PartnerCaption, 180}};
    if (totals) {
        MasterColumns.push_back({m[4], QStringLiteral("总数量"), 70, Qt::AlignRight | Qt::AlignVCenter});
        MasterColumns.push_back(
            {m[5], QStringLiteral("总实洋"), 90, Qt::AlignRight | Qt::AlignVCenter, true, true});
        MasterColumns.push_back(
            {m[6], QStringLiteral("总码洋"), 90, Qt::AlignRight | Qt::AlignVCenter, true, true});
    }
    MasterColumns.push_back({MasterKey, QStringLiteral("单据号"), 120});
    MasterColumns.push_back({QStringLiteral("MarkFlag"), QStringLiteral("发送状态"), 70});
    MasterColumns.push_back({QStringLiteral("Status"), QStringLiteral("单据状态"), 70});
    MasterColumns.push_back({QStringLiteral("Memo"), QString(), 50});
    DetailColumns = {
        {QStringLiteral("h_isbn"), QStringLiteral("ISBN"), 110},
        {QStringLiteral("h_name"), QStringLiteral("图书名称"), 200},
        {QStringLiteral("h_price"), QStringLiteral("定价"), 70, Qt::AlignRight | Qt::AlignVCenter, true,
         true},
        {QStringLiteral("h_discount"), QStringLiteral("折扣"), 60},
        {QStringLiteral("h_amount"), QStringLiteral("数量"), 60, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("h_writer"), QStringLiteral("作者"), 100},
        {QStringLiteral("pub_name"), QStringLiteral("出版社"), 120},
        {QStringLiteral("h_publish_date"), QStringLiteral("出版日期"), 90}};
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

QString TfrmUpTH::MarkTable() const {
    return DataTable->GetKX_JH();
}

QString TfrmUpTH::MarkKey() const {
    return QStringLiteral("jh_id");
}

} // namespace tessaro
