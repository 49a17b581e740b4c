#pragma once

#include "StockBussiness.h"
#include "business/AutoUpLocalBookBase.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro::erp {

/// The books whose catalogue data or stock changed since the last automatic catalogue upload.
class TAutoUpLocalBook : public TAutoUpLocalBookBase {
public:
    TAutoUpLocalBook();

    void GetBookDataByStockDYZero(std::unique_ptr<Dataset>& ADataSet,
                                  std::unique_ptr<Dataset>& ASecond) override;
    void DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                         std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime,
                                         const QString& AMark) override;
    void DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                         std::unique_ptr<Dataset>& ASecond) override;
    void DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                             std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime,
                                             const QString& AMark) override;
    void DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                             std::unique_ptr<Dataset>& ASecond) override;
    /// The rows of the quoted ids; the first call opens the list and its empty twin, later calls append.
    void DoGetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                               std::unique_ptr<Dataset>& ASecond) override;

    /// The stock sum ("Amount") per listed book within the DB region.
    std::unique_ptr<Dataset> GetStockByBookID(const QStringList& AIDs) const;

private:
    /// Rows of the quoted ids of ABookIDs with their region stock in h_amount.
    void GetBookData(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                     std::unique_ptr<Dataset>& ASecond);

    TStockBussiness FStock;
};

} // namespace tessaro::erp
