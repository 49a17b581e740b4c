#include "outgoing/fmUpOrder.h"

#include "AccessManagerGlobals.h"
#include "OrderAccessUtils.h"
#include "PXAccessUtils.h"
#include "ParamXMLInfo.h"
#include "THAccessUtils.h"
#include "business/uOrderBussinessUtils.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"

#include <QCheckBox>
#include <QLayout>
#include <QTableView>

namespace tessaro {

QPointer<TfrmUpOrder> frmUpOrder;

TfrmUpOrder::TfrmUpOrder(QWidget* AOwner, const QVariant& AParam) : TfrmUpForm(AOwner, AParam, 1) {
    setObjectName(QStringLiteral("frmUpOrder"));
    FClearTicks = true;
    FRecountBefore = false;
}

void TfrmUpOrder::FormShow() {
    SetPageSize(QString());
    TfrmUpForm::FormShow();
}

void TfrmUpOrder::FormDestroy() {
    if (frmUpOrder == this)
        frmUpOrder = nullptr;
    TfrmUpForm::FormDestroy();
}

void TfrmUpOrder::InitGridField() {
    TfrmUpForm::InitGridField();
    const auto& m = *OrderBunessiness->UpMainFields;
    const auto& d = *OrderBunessiness->UpDetailFields;
    const TOutgoingKind& kind = KindInfo();
    MasterKey = m[0];
    DetailKey = d[0].isEmpty() ? MasterKey : d[0];

    // This ERP keeps no totals on its purchase orders.
    const bool totals = UserEnvir.ERPTypeCode != QLatin1String("3");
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

bool TfrmUpOrder::StatusKind(TLoadTableStatusType& AKind) const {
    AKind = lttUpOrderStatus;
    return false;
}

int TfrmUpOrder::MainCounter() const {
    return MainFormInfo.UpOrderCount.load();
}

QString TfrmUpOrder::MarkTable() const {
    return DataTable->GetKX_Order();
}

QString TfrmUpOrder::MarkKey() const {
    return QStringLiteral("Order_ID");
}

} // namespace tessaro
