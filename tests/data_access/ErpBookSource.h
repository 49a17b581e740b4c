#pragma once

#include "database/uDBUtils.h"
#include "uTableFuncUtils.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace tessaro::test {

/// The ERP side of the matcher over the ERP test tables, with counters. It stands in for the ERP book
/// reader, which the adapter supplies in production.
class ErpBookSource : public TBookMatchSource {
public:
    struct Counters {
        int mappingReads = 0;
        int standardReads = 0;
        int refreshes = 0;
        int adds = 0;
        int multiSourceCalls = 0;
    };

    std::unique_ptr<Dataset> GetHasMatchBookData(const QStringList& ARBookIDs) override;
    std::unique_ptr<Dataset> GetStandISBNBook(const QStringList& AISBNs) override;
    /// Copies ERP books missing from the standard-ISBN table into it; a time when it copied any.
    QString StandBookISBN() override;
    bool AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) override;
    bool CheckBookMuliSource(const QStringList& ABookIDs) override;
    QString GetYYType() override { return QStringLiteral("01"); }

    /// Shared with the test after the source moved into a matcher.
    std::shared_ptr<Counters> counters = std::make_shared<Counters>();
    /// Raises from inside the refresh when set.
    std::shared_ptr<bool> failRefresh = std::make_shared<bool>(false);
};

/// An ERP book with its standard ISBN row.
void AddErpBook(const QString& AId, const QString& AName, const QString& AISBN13, double APrice,
                bool AWithStandard = true);
/// A mapping row of the local book-mapping table.
void AddBookMappingRow(const QString& ALBookID, const QString& ARBookID, const QString& ACompanyID = {},
                       const QString& AFlag = QStringLiteral("1"));
/// A purchase receipt of the book from the supplier.
void AddPurchase(const QString& AReceipt, const QString& ASupplier, const QString& ABookID);

} // namespace tessaro::test
