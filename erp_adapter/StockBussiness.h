#pragma once

#include "business/StockBussinessUtils.h"

#include <QString>
#include <memory>

namespace tessaro::erp {

/// The ERP side of the stock upload: which books' stock changed in db_stocks_amount, their stock rows
/// per location with the platform book ids, the per-book totals and the title search of the stock
/// screen.
class TStockBussiness : public TStockCorvell {
public:
    TStockBussiness();

    /// "B.h_name contains the text" for a text that is not blank, else empty.
    QString DoSearchStockData(const TQryUpStockFields& AQryFields) override;
    /// Sends the rows' platform ids and amounts; the reply, empty on failure.
    QString DoUpStockData(Dataset& ADataSet, const QString& ACallType) override;
    /// The quoted ids of the books whose stock changed from AHWTime up to ACurrTime, or, when the clocks
    /// drifted apart, whose stock differs from the last upload. Records this scan's times.
    QString DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) override;
    /// The stock rows of the ids (only books with a platform id) with their change time, and one totals
    /// row per book. Failures are logged and leave what was opened so far.
    void DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                        std::unique_ptr<Dataset>& ARows, const QString& ABookIDs, bool AIsB2C) override;
    /// The stock sum ("StockSum") per listed book within the DB region.
    void GetStcokDataInOrder(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIDs) override;

    /// The ids of the books whose stock rows changed in [start, end), within the DB region.
    QString GetBookIDStrByRightTime(const QString& AEnd, const QString& AStart) const;
    /// The ids of the books whose stock differs in time from the last upload, or that were never sent.
    QString GetBookIDStrByErrorTime() const;

    /// The ids of the first column as a comma text of quoted ids, in row order.
    static QString GetBookIDStr(Dataset& ADataSet);
};

} // namespace tessaro::erp
