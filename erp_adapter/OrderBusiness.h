#pragma once

#include "business/uOrderBussinessUtils.h"

namespace tessaro::erp {

/// The trader's purchase orders ("BD" in pre_bd) as orders to platform suppliers.
class TOrderBusiness : public TOrderCorvell {
public:
    TOrderBusiness();

    QString DoSearchOrderData(const TQryUPFields& AFields) override;
    int CheckUpOrderData(Dataset& AMainData) override;
    bool DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                       QString& AReply, TADOConnection* AConn) override;
    void DoGetUpOrderData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                          const TQryUPFields& AFields, bool AFlag) override;
    int GetOrderCount() override;
};

} // namespace tessaro::erp
