#include "DatabaseOutage.h"
#include "SyncComposition.h"
#include "business/BaseInfoUtils.h"
#include "database/OtherSetTable.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

const QList<TTestDocument> kOrders = {{"O1", "PC1", {"R1", "R2"}}};
const QList<TTestDocument> kAllots = {{"A1", "PF1", {"R1"}}};
const QList<TTestDocument> kRejects = {{"T1", "PC1", {"R1"}}};

/// The link settings of the login user stored in the local database, the globals empty as before their
/// first read: what the program has when the database was down at the settings check.
class OutageRecoveryTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        if (IsSkipped())
            return;
        MapRoadPartnersAndBooks();
        LogInUserName = QStringLiteral("trader");
        SaveStationInfo(LogInUserName, {QStringLiteral("01"), QStringLiteral("总店")});
        SaveOtherSetValue(OtherSetKeys::Oprator, QStringLiteral("0002;张三"));
        SaveOtherSetValue(OtherSetKeys::Stock, QStringLiteral("0101;主库"));
        for (TSharedText* value :
             {&Station, &StationName, &OpID, &OpName, &StockCode, &StockName, &OrderType, &JHType})
            value->set(QString());
        Deliver("order", "TOK-O", kOrders);
        Deliver("allot", "TOK-A", kAllots);
        Deliver("reject", "TOK-R", kRejects);
        RunJob(DownloadSwitches);
    }
    void TearDown() override {
        LogInUserName.clear();
        SyncRoadFixture::TearDown();
    }
    /// The classes of the ERP documents made from downloads, in the tables given (a union is fine).
    std::string Classes(const std::string& ATables) {
        return Scalar("select string_agg(receipts_class, ',' order by receipts_class) from (" + ATables +
                      ") d where memo like 'Tessaro数据%'");
    }
};

/// The stored order and purchase types, and the classes the documents made after the outage get.
struct TTypeCase {
    const char* orderType;
    const char* jhType;
    const char* sales;
    const char* purchase;
};

class OutageRecoveryByTypeTest : public OutageRecoveryTest,
                                 public ::testing::WithParamInterface<TTypeCase> {};

TEST_P(OutageRecoveryByTypeTest, TheFirstCreationRunAfterTheDatabaseReturnsReadsTheSettingsAndCreates) {
    const TTypeCase& c = GetParam();
    SaveOtherSetValue(OtherSetKeys::OrderType, QString::fromLatin1(c.orderType));
    SaveOtherSetValue(OtherSetKeys::JHType, QString::fromLatin1(c.jhType));
    {
        const DatabaseOutage outage(*m_db);
        // The check shortly after the main window opens meets the outage, and so does a creation run.
        EXPECT_ANY_THROW(OtherSetinfo->CheckOtherSet());
        RunJob(CreationSwitches);
    }
    EXPECT_TRUE(Station.get().isEmpty());
    EXPECT_EQ(Count("select count(*) from yw_px where memo like 'Tessaro数据%'"), 0);

    RunJob(CreationSwitches);
    EXPECT_EQ(Station.get(), "01");
    EXPECT_EQ(OpID.get(), "0002");
    EXPECT_EQ(StockCode.get(), "0101");
    EXPECT_EQ(Classes("select receipts_class, memo from yw_px union all select receipts_class, memo from "
                      "pre_sd"),
              c.sales);
    EXPECT_EQ(Classes("select receipts_class, memo from yw_jh"), c.purchase);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_allot where state = 2"), 1);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_reject where state = 2"), 1);
    // The invariant looks for the sales documents of orders among the XS ones.
    if (c.sales[0] == 'X')
        ExpectRoadInvariant();
}

INSTANTIATE_TEST_SUITE_P(StoredTypes, OutageRecoveryByTypeTest,
                         ::testing::Values(TTypeCase{"0", "0", "XS,XT", "GR"},
                                           TTypeCase{"1", "1", "SD,XT", "YD"}));

TEST_F(OutageRecoveryTest, WithoutAStationNoDocumentIsMade) {
    Direct("delete from zcd34.KX_StationInfo");
    RunJob(CreationSwitches);
    EXPECT_EQ(Count("select count(*) from yw_px where memo like 'Tessaro数据%'"), 0);
    EXPECT_EQ(Count("select count(*) from yw_jh where memo like 'Tessaro数据%'"), 0);
    EXPECT_EQ(
        Count("select count(*) from erp_procedure_call where procedure_name like 'Up_CREATECustomCode%'"), 0)
        << "no number was drawn";
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 0);
    EXPECT_EQ(
        Count("select count(*) from zcd34.T_Error_LOG where MESSAGE like '%未设置物流单据站点或操作员%'"), 3);
    ExpectRoadInvariant(TStage::Midway);
}

} // namespace
} // namespace tessaro::test
