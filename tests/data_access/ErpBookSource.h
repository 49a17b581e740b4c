#pragma once

#include "database/uDBUtils.h"
#include "matching/uTableFuncUtils.h"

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
    QString GetYYType() override {
        if (*onYYType)
            (*onYYType)();
        return QStringLiteral("01");
    }

    /// Shared with the test after the source moved into a matcher.
    std::shared_ptr<Counters> counters = std::make_shared<Counters>();
    /// Raises from inside the refresh when set.
    std::shared_ptr<bool> failRefresh = std::make_shared<bool>(false);
    /// Runs when the engine asks for the sales category, between loading and writing.
    std::shared_ptr<std::function<void()>> onYYType = std::make_shared<std::function<void()>>();
};

/// The adapter's partner readers, counting the reads.
class ErpPartnerSource : public TPartnerBussinessSource {
public:
    std::unique_ptr<Dataset> GetMatchClientData(const QStringList& ARComIDs) override {
        ++*reads;
        return TPartnerBussinessSource::GetMatchClientData(ARComIDs);
    }
    std::unique_ptr<Dataset> GetMatchFactoryData(const QStringList& ARComIDs) override {
        ++*reads;
        return TPartnerBussinessSource::GetMatchFactoryData(ARComIDs);
    }
    std::shared_ptr<int> reads = std::make_shared<int>(0);
};

/// A partner mapping row (type 1 supplier, 2 client).
void AddPartnerMapping(const QString& ARComID, const QString& ALComID, int AType);

/// An ERP book with its standard ISBN row.
void AddErpBook(const QString& AId, const QString& AName, const QString& AISBN13, double APrice,
                bool AWithStandard = true);
/// A mapping row of the local book-mapping table.
void AddBookMappingRow(const QString& ALBookID, const QString& ARBookID, const QString& ACompanyID = {},
                       const QString& AFlag = QStringLiteral("1"));
/// A purchase receipt of the book from the supplier.
void AddPurchase(const QString& AReceipt, const QString& ASupplier, const QString& ABookID);

} // namespace tessaro::test
