/*
 * Checks and stores one user's ERP link settings. CheckErpLinkSettings comes first, because
 * StoreErpLinkSettings does not test the record again. The store writes per-user rows and the
 * display rules in the parameter file, and sets the matching globals along the way. It is no
 * single transaction: an exception outside the statement switch ends it with the earlier steps
 * already done.
 */
#include "ErpLinkSettings.h"

#include "QVXmlDocument.h"
#include "QuillonParam.h"
#include "database/OtherSetTable.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <algorithm>
#include <stdexcept>

namespace tessaro {

namespace {

// The login name is part of the key: "JHType" for user "u1" is stored as "JHTypeu1". LogInUserName
// must therefore be set before anything is saved.
void SaveUserValue(const QString& AKey, const QString& AValue, TOtherSetFlag AFlag) {
    SaveOtherSetValue(AKey + LogInUserName, AValue, AFlag);
}

} // namespace

QString CheckErpLinkSettings(const TErpLinkSettings& ASettings) {
    if (ASettings.StationCode.trimmed().isEmpty())
        return QStringLiteral("站点信息不能为空!");
    if (ASettings.OpID.trimmed().isEmpty())
        return QStringLiteral("操作员不能为空!");
    return {};
}

bool StoreErpLinkSettings(const TErpLinkSettings& ASettings) {
    const QString station = ASettings.StationCode.trimmed();
    const QString stationName = ASettings.StationName.trimmed();
    SaveStationInfo(LogInUserName, TStationInfo{station, stationName});
    Station = station;
    StationName = stationName;
    SaveUserValue(QStringLiteral("Stock"), ASettings.StockCode + u';' + ASettings.StockName,
                  TOtherSetFlag::Identity);
    StockCode = ASettings.StockCode.trimmed();
    StockName = ASettings.StockName.trimmed();
    // A negative choice is stored as 0, so -1 becomes "0" in both the row and the global.
    const QString jhType = QString::number(std::max(0, ASettings.JHType));
    SaveUserValue(QStringLiteral("JHType"), jhType, TOtherSetFlag::PurchaseType);
    JHType = jhType;
    // The globals are set before the save because the stored text is put together from their
    // trimmed values.
    OpID = ASettings.OpID.trimmed();
    OpName = ASettings.OpName.trimmed();
    SaveUserValue(QStringLiteral("Oprator"), OpID.get() + u';' + OpName.get(), TOtherSetFlag::Operator);
    // Without a value, both the stored row and the global keep what they had.
    if (ASettings.OrderType) {
        const QString orderType = QString::number(std::max(0, *ASettings.OrderType));
        SaveUserValue(QStringLiteral("OrderType"), orderType, TOtherSetFlag::Operator);
        OrderType = orderType;
    }
    if (ASettings.PXArrear)
        erp::FYHPXArrear = std::max(0, *ASettings.PXArrear);
    bool checkAccountChanged = false;
    try {
        // The old value must be taken before the assignment. The comparison follows the save, so a
        // failed save reports no change.
        const QString before = CheckAccount.get();
        CheckAccount = ASettings.CheckAccount ? QStringLiteral("1") : QStringLiteral("0");
        SaveUserValue(QStringLiteral("CheckAccount"), CheckAccount, TOtherSetFlag::CheckAccount);
        checkAccountChanged = before != CheckAccount.get();
    } catch (const std::exception&) {
        // The statement switch is a convenience; its failure does not stop the save.
    }
    if (ASettings.THArrear)
        erp::FYHTHArrear = *ASettings.THArrear != 0 ? 1 : 0;
    // The same limits as for the globals above: a negative PXArrear becomes 0, and a THArrear
    // other than 0 becomes 1.
    ModifyParam([&](QVXmlDocument& AXml) {
        if (ASettings.PXArrear)
            SetParamValue(AXml, u"LoadOrUp", u"AutoLoadPXArrear",
                          QString::number(std::max(0, *ASettings.PXArrear)));
        if (ASettings.THArrear)
            SetParamValue(AXml, u"LoadOrUp", u"AutoLoadTHArrear",
                          *ASettings.THArrear != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    });
    return checkAccountChanged;
}

} // namespace tessaro
