#pragma once

#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <memory>

namespace tessaro {

/// The platform side of the trader's purchase orders: one "/sendOrder.html" request per document,
/// marks in KX_Order.
class TOrderCorvell : public TUPTableBase {
public:
    TOrderCorvell();

    std::unique_ptr<TUpOrderMain> UpMainFields;
    std::unique_ptr<TUpOrderDetail> UpDetailFields;

    /// Sends one order; the reply, or "0" when there is nothing to send or the request failed. A blank
    /// call type becomes "1" in the record.
    QString UpData(TUpArguRecord& AUpArguRecord) override;
    virtual QString DoSearchOrderData(const TQryUPFields& AFields);
    /// Hook: removes the orders already marked 2 or 3 and returns how many. 0 here.
    virtual int CheckUpOrderData(Dataset& AMainData);
    /// Keeps the books of an accepted order, as the return upload does, with marks in KX_Order.
    virtual bool DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                               bool AShowError, QString& AReply, TADOConnection* AConn);
    virtual void DoGetUpOrderData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                                  const TQryUPFields& AFields, bool AFlag);
    /// Uploads the orders of the datasets one by one; true when at least one was uploaded.
    virtual bool UpOrderData(Dataset& AMainData, Dataset& ADetailData, int& ACount, const QString& ACallType,
                             bool AShowError, TADOConnection* AConn);
    /// Hook: the number of orders waiting to be sent. 0 here.
    virtual int GetOrderCount();

    void GetUpOrderData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                        const TQryUPFields& AFields, bool AFlag);
    QString SearchOrderData(const TQryUPFields& AFields);
    bool CurrentUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                            bool AShowError, TADOConnection* AConn);
    void UpdateStatus(const QString& AReply, const QString& AIdField, Dataset& ADataSet);
};

/// The order business object of the process, assigned by the composition root.
extern std::unique_ptr<TOrderCorvell> OrderBunessiness;

} // namespace tessaro
