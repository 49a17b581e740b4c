/*
 * Converts the current row of a book dataset into the text values of one catalogue upload. The
 * constructor names some of the columns in UpBookFields, and GetUpBookRecord reads each value
 * through that table, so the other slots it uses must hold their column names before the first
 * call. The B2c and B2B entry points are separate virtual hooks that both end in this one
 * conversion.
 */
#include "business/CustomerBookBussiness.h"

#include "CommonFunction.h"
#include "Definition.h"
#include "QVXMLBaseUtils.h"
#include "platform/uBookCodeUtils.h"

namespace tessaro {

TCustomerBookBussiness::TCustomerBookBussiness() {
    TUpBook& f = *UpBookFields;
    f[2] = QStringLiteral("LBook_ID");
    f[3] = QStringLiteral("RBook_ID");
    f[4] = QStringLiteral("Company_ID");
    f[5] = QStringLiteral("Ext_ISBN");
    f[31] = QStringLiteral("TempNum");
    f[32] = QStringLiteral("DepAmount");
    f[34] = QStringLiteral("TempUniqueID");
}

TCustomerBookBussiness::~TCustomerBookBussiness() = default;

// Reads the row the dataset stands on and does not move it. ErpBookId, CodeErpCatalog, CatalogId,
// ErpBookCode and ErpCreateTime are not written here, so a record reused for another row keeps its
// earlier values in them.
void TCustomerBookBussiness::GetUpBookRecord(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                             const QString& ASource) {
    const TUpBook& f = *UpBookFields;
    const auto text = [&ADataSet](const QString& AName) { return ADataSet.FieldByName(AName).AsString(); };
    ARecord.UpSource = ASource;
    ARecord.ForceInsert = AForce ? QStringLiteral("1") : QStringLiteral("0");
    ARecord.QmlBookId = text(f[3]);
    ARecord.BookName = text(f[10]);
    ARecord.Author = text(f[17]);
    ARecord.PublishCompany = text(f[16]);
    ARecord.PackageSize = text(f[28]);
    ARecord.InvenAmount = text(f[30]);
    ARecord.Isbn = Set10To13(text(f[8]));
    ARecord.PageNum = text(f[27]);
    // Only an empty page count becomes "0"; other text goes on as it was read.
    if (ARecord.PageNum.isEmpty())
        ARecord.PageNum = QStringLiteral("0");
    ARecord.Price = TQVXMLBase::FormatUpLoadPrice(text(f[13]).trimmed());
    const QString published = text(f[14]);
    // An empty date stays empty and never reaches the date conversion.
    ARecord.PublishDate = published.isEmpty() ? QString() : GetDateTimeStr(QVStrToDateTime(published), true);
    ARecord.Format = text(f[24]);
    ARecord.Binding = text(f[25]);
    ARecord.Edition = text(f[26]);
    // Must follow the assignments above, because the calls take the texts just read. The three
    // datasets are declared outside the calls so that all of them share the same holders.
    if (ErpAppType.trimmed().compare(QStringLiteral("1"), Qt::CaseInsensitive) == 0) {
        std::unique_ptr<Dataset> binding, edition, format;
        GetBookZKBCode(binding, edition, format, ARecord.Format, CodeKindFormat);
        GetBookZKBCode(binding, edition, format, ARecord.Binding, CodeKindBinding);
        GetBookZKBCode(binding, edition, format, ARecord.Edition, CodeKindEdition);
    }
}

void TCustomerBookBussiness::GetUpBookRecordByB2c(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                                  const QString& ASource) {
    GetUpBookRecord(ADataSet, ARecord, AForce, ASource);
}

void TCustomerBookBussiness::GetUpBookRecordByB2B(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                                  const QString& ASource) {
    GetUpBookRecord(ADataSet, ARecord, AForce, ASource);
}

} // namespace tessaro
