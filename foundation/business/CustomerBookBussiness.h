#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <QString>
#include <memory>

namespace tessaro {

/// The values of one book's catalogue upload, as sent.
struct TUpBookParamRecord {
    QString UpSource; ///< "1" by hand, "2" by the automatic job; not sent
    QString ForceInsert;
    QString QmlBookId;
    QString ErpBookId;
    QString Isbn;
    QString BookName;
    QString Price;
    QString Author;
    QString PublishCompany;
    QString PublishDate;
    QString CodeErpCatalog;
    QString CatalogId;
    QString Format;
    QString Edition;
    QString Binding;
    QString PageNum;
    QString PackageSize;
    QString ErpBookCode;
    QString ErpCreateTime;
    QString InvenAmount;
};

/// Builds the upload record of a book row from the columns that UpBookFields names.
class TCustomerBookBussiness : public TBusinessBase {
public:
    TCustomerBookBussiness();
    ~TCustomerBookBussiness() override;

    // Slots 2 and 3.
    virtual void GetUpBookRecordByB2c(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                      const QString& ASource);
    virtual void GetUpBookRecordByB2B(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                      const QString& ASource);

    /// The values both uploads share, from the current row.
    void GetUpBookRecord(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce, const QString& ASource);

    /// The column names of book rows (members 2, 3, 4, 5, 31, 32 and 34 set here).
    const std::unique_ptr<TUpBook> UpBookFields = std::make_unique<TUpBook>();
    /// Column names of category rows.
    const std::unique_ptr<TBookType> BookTypeFields = std::make_unique<TBookType>();
    /// Column names of sales-category rows; nothing fills them.
    const std::unique_ptr<TBookSellType> BookSellTypeFields = std::make_unique<TBookSellType>();
};

} // namespace tessaro
