/*
 * Checks the name/value settings table: how a key becomes a row name and flag, and how values are
 * written, read and replaced. A per-user key appends the current login name, so the same key
 * object leads to different rows as LogInUserName changes. Reading a missing row gives the
 * caller's default. Green channel entries and station data have their own functions and are tested
 * for staying apart from other rows.
 */
#include "database/OtherSetTable.h"

#include "LocalDBFixture.h"

namespace tessaro::test {
namespace {

// The flag does not tell whether a key is per user: Stock and ERPType both have 3, but only Stock
// takes the user name.
TEST(OtherSetKeysTest, KeysCarryTheirFlagsAndPerUserKeysTheUserName) {
    LogInUserName = "alice";
    const struct {
        const TOtherSetKey& key;
        const char* setName;
        int flag;
    } cases[] = {
        {OtherSetKeys::QVSetUp, "QVSetUp", 1},
        {OtherSetKeys::UpdateVersion, "UpdateVersion", 2},
        {OtherSetKeys::UpSaleData, "UpSaleData", 2},
        {OtherSetKeys::DBIDName, "DBIDName", 3},
        {OtherSetKeys::ErpCompanyID, "ErpCompanyID", 3},
        {OtherSetKeys::ERPDataBaseName, "ERPDataBaseName", 3},
        {OtherSetKeys::ERPType, "ERPType", 3},
        {OtherSetKeys::Stock, "Stockalice", 3},
        {OtherSetKeys::JHType, "JHTypealice", 4},
        {OtherSetKeys::AutoAddBook, "AutoAddBookalice", 6},
        {OtherSetKeys::Oprator, "Opratoralice", 7},
        {OtherSetKeys::OrderType, "OrderTypealice", 7},
        {OtherSetKeys::DBRegion, "DBRegion", 8},
        {OtherSetKeys::CheckAccount, "CheckAccountalice", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.SetName(), c.setName);
        EXPECT_EQ(static_cast<int>(c.key.Flag), c.flag) << c.setName;
    }
    // This test has no fixture to clean up after it, so it clears the global itself.
    LogInUserName.clear();
}

class OtherSetTableTest : public LocalDBFixture {
protected:
    void TearDown() override {
        LogInUserName.clear();
        LocalDBFixture::TearDown();
    }
    // Returns -1 when no row has the name, which differs from the flags expected here.
    int FlagOf(const QString& setName) {
        const auto rows = DBAccess->OpenDataSet(
            "select Flag from " + DataTable->GetKX_OtherSet() + " where SetName = :n", {setName});
        return rows->IsEmpty() ? -1 : rows->Fields(0).AsInteger();
    }
};

TEST_F(OtherSetTableTest, WritingAKeyInsertsOnceAndUpdatesNeverChangeTheFlag) {
    SaveOtherSetValue("DBRegion", "01,02", TOtherSetFlag::Region);
    EXPECT_EQ(GetOtherSetValue("DBRegion"), "01,02");
    EXPECT_EQ(FlagOf("DBRegion"), 8);
    // A write by plain name finds the existing row whatever flag is passed. The value becomes 03,
    // the flag stays 8 and no second row appears.
    SaveOtherSetValue("DBRegion", "03", TOtherSetFlag::Identity);
    EXPECT_EQ(GetOtherSetValue(OtherSetKeys::DBRegion), "03");
    EXPECT_EQ(FlagOf("DBRegion"), 8);
    const auto rows = DBAccess->OpenDataSet("select count(*) from " + DataTable->GetKX_OtherSet() +
                                            " where SetName = 'DBRegion'");
    EXPECT_EQ(rows->Fields(0).AsInteger(), 1);
}

TEST_F(OtherSetTableTest, PerUserKeysOfOneUserAreInvisibleToAnother) {
    LogInUserName = "alice";
    SaveOtherSetValue(OtherSetKeys::Stock, "S1;Main store");
    EXPECT_EQ(GetOtherSetValue(OtherSetKeys::Stock), "S1;Main store");
    // The row is named Stockalice. For bob the key asks for Stockbob, which does not exist, so the
    // default comes back.
    LogInUserName = "bob";
    EXPECT_EQ(GetOtherSetValue(OtherSetKeys::Stock, "none"), "none");
}

TEST_F(OtherSetTableTest, SeededRowsAndDefaultsOfMissingRows) {
    EXPECT_EQ(GetOtherSetValue(OtherSetKeys::UpdateVersion), "1.0.1");
    DBAccess->ExcSql("delete from " + DataTable->GetKX_OtherSet(), false);
    EXPECT_EQ(GetOtherSetValue(OtherSetKeys::QVSetUp, "2010-05-13 00:00:00"), "2010-05-13 00:00:00");
}

// Two rows share the name C100 and differ only in their flag, so each lookup must use both. A
// stored 0 turns the channel off but keeps the row; deleting removes only the row with the green
// channel flag.
TEST_F(OtherSetTableTest, GreenChannelRowsAreFoundBySetNameAndFlagTwenty) {
    SaveOtherSetValue("C100", "other", TOtherSetFlag::Identity); // same SetName, another class
    EXPECT_FALSE(IsGreenChannel("C100"));
    SaveGreenChannel("C100");
    EXPECT_TRUE(IsGreenChannel("C100"));
    EXPECT_EQ(GetOtherSetValue(TOtherSetKey{"C100", TOtherSetFlag::Identity}), "other");
    SaveGreenChannel("C100", "0");
    EXPECT_FALSE(IsGreenChannel("C100"));
    DeleteGreenChannel("C100");
    EXPECT_EQ(GetOtherSetValue(TOtherSetKey{"C100", TOtherSetFlag::GreenChannel}, "gone"), "gone");
    EXPECT_EQ(GetOtherSetValue(TOtherSetKey{"C100", TOtherSetFlag::Identity}), "other");
}

// The second save for alice replaces the first, and the later save for bob leaves hers alone. The
// user is passed in, so the login name plays no part.
TEST_F(OtherSetTableTest, StationIsOneRowPerUser) {
    TStationInfo station;
    EXPECT_FALSE(GetStationInfo("alice", station));
    SaveStationInfo("alice", {"01", "前台"});
    SaveStationInfo("alice", {"02", "仓库"});
    SaveStationInfo("bob", {"03", "门店"});
    ASSERT_TRUE(GetStationInfo("alice", station));
    EXPECT_EQ(station.StationCode, "02");
    EXPECT_EQ(station.StationName, "仓库");
}

} // namespace
} // namespace tessaro::test
