#pragma once

#include "business/StockBussinessUtils.h"

namespace tessaro::test {

/// The stock hooks over the ERP test schema: db_stocks_amount joined with the mappings, within the store
/// filter. Stands where the ERP adapter's class will.
class TestStockBussiness : public TStockCorvell {
public:
    TestStockBussiness();

    QString DoUpStockData(Dataset& ADataSet, const QString& ACallType) override;
    QString DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) override;
    void DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                        std::unique_ptr<Dataset>& ARows, const QString& ABookIDs, bool AIsB2C) override;

    /// The batches of ids DoGetStockData was called with, as given.
    QStringList StockDataCalls;
};

/// The ids of a comma text of quoted ids.
QStringList UnquotedIds(const QString& AQuotedIds);

} // namespace tessaro::test
