#pragma once

#include "business/THBussinessUtils.h"

namespace tessaro::erp {

/// The trader's purchase returns ("JT" in yw_jh) as returns to platform suppliers.
class TTHBusiness : public TTHBusinessBase {
public:
    TTHBusiness();

    QString DoSearchTHData(const TQryUPFields& AFields) override;
    int CheckUpTHData(Dataset& AMainData) override;
    bool DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                    QString& AReply, TADOConnection* AConn) override;
    void DoGetUpTHData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                       const TQryUPFields& AFields, bool AFlag) override;
    int GetTHCount() override;
    /// Per listed quoted book that the listed clients bought: H_ID and ActionTHAmount, sold less
    /// returned less accepted downloaded returns.
    void GetTHAmount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds) override;
};

} // namespace tessaro::erp
