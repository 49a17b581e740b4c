#include "partners/CompanyMapping.h"

#include "ErpDBFixture.h"
#include "database/uDBUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class CompanyMappingTest : public ErpDBFixture {
protected:
    static QString Rows(const QString& ANetId, int AKind) {
        const auto set = DBAccess->OpenDataSet(
            QStringLiteral("select LCOM_ID, RCompany_Name, IsUpSaleData from %1 where RCOM_ID = :r and "
                           "COM_TYPE = :t order by LCOM_ID")
                .arg(DataTable->GetT_COMPANY_MAPPING()),
            {ANetId, AKind});
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + "|" + set->Fields(1).AsString() + "|" +
                        set->Fields(2).AsString();
        return rows.join(u';');
    }
};

TEST_F(CompanyMappingTest, ADownloadPartnerKeepsOneRowPerKindAndAFailedInsertKeepsTheOldOne) {
    TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L1", 2);
    TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L2", 2);
    TCompanyMapping::MatchDownloadPartner("C9", "九号书社", "F1", 1);
    EXPECT_EQ(Rows("C9", 2), "L2|九号书店|0");
    EXPECT_EQ(Rows("C9", 1), "F1|九号书社|1");

    // A quote in a name is a value, not SQL.
    TCompanyMapping::MatchDownloadPartner("C8", "O'Neil", "L8", 2);
    EXPECT_EQ(Rows("C8", 2), "L8|O'Neil|0");

    Exec(QStringLiteral("create function refuse_mapping() returns trigger language plpgsql as $$ begin raise "
                        "exception 'refused'; end $$"));
    Exec(QStringLiteral("create trigger refuse before insert on %1 for each row execute function "
                        "refuse_mapping()")
             .arg(DataTable->GetT_COMPANY_MAPPING()));
    EXPECT_ANY_THROW(TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L3", 2));
    EXPECT_EQ(Rows("C9", 2), "L2|九号书店|0");
}

} // namespace
} // namespace tessaro::test
