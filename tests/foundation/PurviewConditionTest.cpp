/*
 * Writes rights and settings rows into the test schema, runs the lookup for the user in LogInInfo
 * and checks the SQL condition, the notices and the run records that result. GetPruview reads the
 * rows into the globals GrantAll and PruViewStr, and GetPruviewCondition turns these into a
 * condition for a given column, so the lookup has to run first and again after a change of user.
 * The second fixture reuses the setup for the job times and the setup date.
 */
#include "LocalDBFixture.h"
#include "RecordingDispatcher.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uFunctionUitls_Purview.h"
#include "uMsgUtils.h"

#include <QDateTime>
#include <functional>

namespace tessaro::test {
namespace {

class PurviewConditionTest : public LocalDBFixture {
protected:
    // These globals outlive the fixture object, so without clearing them the next test would start
    // with the rights of this one.
    void TearDown() override {
        LogInInfo.userId.clear();
        GrantAll.clear();
        PruViewStr.clear();
        LocalDBFixture::TearDown();
    }
    void AddRight(const QString& user, const QString& grant, const QString& company) {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_PurViewInfo() +
                             " (UserID, COMPANY_ID, GrantAll) VALUES (:u, :c, :g)",
                         {user, company, grant});
    }
};

TEST_F(PurviewConditionTest, RightsOfTheUserBecomeTheCondition) {
    // Grant 0 lists companies, skipping blank ones and doubling quotes, so O'Brien becomes
    // 'O''Brien'. Grant 1 allows everything with 1=1. No rows, or a list with nothing but blanks,
    // give 3 and the condition 1=0, and an unknown grant also closes the query.
    const struct {
        const char* user;
        QList<std::pair<const char*, const char*>> rows; // grant, company
        const char* grantAll;
        const char* condition;
    } cases[] = {
        {"listed", {{"0", "A"}, {"0", "B"}, {"0", "  "}}, "0", "X in ('A','B')"},
        {"trimmed", {{" 0 ", " A "}}, "0", "X in ('A')"},
        {"quoted", {{"0", "O'Brien"}}, "0", "X in ('O''Brien')"},
        {"all", {{"1", "A"}}, "1", " 1=1 "},
        {"none", {}, "3", " 1=0 "},
        {"emptyList", {{"0", ""}}, "3", " 1=0 "},
        {"unknown", {{"7", "A"}}, "7", " 1=0 "},
        {"firstRowDecides", {{"1", "A"}, {"0", "B"}}, "1", " 1=1 "},
    };
    // The rows of all users are stored before the first lookup, so a lookup that ignored the user
    // id would pick up foreign companies.
    for (const auto& c : cases)
        for (const auto& [grant, company] : c.rows)
            AddRight(c.user, grant, company);
    AddRight("someoneElse", "0", "Z");
    for (const auto& c : cases) {
        LogInInfo.userId = c.user;
        EXPECT_TRUE(GetPruview());
        EXPECT_EQ(GrantAll, c.grantAll) << c.user;
        EXPECT_EQ(GetPruviewCondition("X"), c.condition) << c.user;
    }
}

// Goes from a user with full rights to one with a list. A leftover of the first login would leave
// the second with 1=1 and open every company.
TEST_F(PurviewConditionTest, ANewLoginWorksFromItsOwnRows) {
    AddRight("first", "1", "A");
    AddRight("second", "0", "B");
    LogInInfo.userId = "first";
    GetPruview();
    ASSERT_EQ(PruViewStr, " 1=1 ");
    LogInInfo.userId = "second";
    GetPruview();
    // The stored text is just the bracketed list; the column name and the word in are added when
    // the condition is requested.
    EXPECT_EQ(PruViewStr, "('B')");
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), "c.COMPANY_ID in ('B')");
}

// Proves that the text is valid SQL after an and, not just the expected string: of A, B and C the
// two granted values remain.
TEST_F(PurviewConditionTest, TheConditionLimitsARealQuery) {
    AddRight("limited", "0", "A");
    AddRight("limited", "0", "C");
    LogInInfo.userId = "limited";
    GetPruview();
    const auto rows =
        DBAccess->OpenDataSet("SELECT x FROM (VALUES ('A'), ('B'), ('C')) AS t(x) WHERE 1=1 and " +
                              GetPruviewCondition("x") + " ORDER BY x");
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->Fields(0).AsString(), "A");
}

TEST_F(PurviewConditionTest, DownloadedRightsOfNoClientAreToldOnceInTheLogAndToTheMainWindow) {
    // Installed before the first lookup, so that no message to the main window is missed.
    auto dispatcher = RecordingDispatcher::Install();
    MainFormHandle = 7;
    LogInInfo.userId = "nobody";
    // Counts by target, message and text, so other traffic through the dispatcher does not disturb
    // the number.
    const auto told = [&] {
        int n = 0;
        for (const auto& e : dispatcher->Entries())
            if (e.message.Msg == WM_PLATFORM_ERROR_TEXT && e.target == 7 &&
                e.message.LText.value_or("").contains("没有任何客户的权限"))
                ++n;
        return n;
    };
    const auto logged = [&] {
        return DBAccess
            ->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() +
                          " WHERE MESSAGE_Type = 'GetPruview'")
            ->RecordCount();
    };
    const struct {
        const char* step;
        std::function<void()> change;
        // The total since the start of the test, not the number for this step. It stays at 1 while
        // rights are still missing or a client is granted, and rises to 2 when the grant is taken
        // back, because that is a new loss.
        int told;
    } steps[] = {
        {"not downloaded yet", [] {}, 0},
        {"downloaded: none", [] { UpdateParamValue("RECEIVE_PurView_HW", "2024-05-01 10:00:00"); }, 1},
        {"the next refresh", [] {}, 1},
        {"a client granted", [&] { AddRight("nobody", "0", "A"); }, 1},
        {"the grant taken back",
         [] { DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_PurViewInfo(), false); }, 2},
        {"an empty list", [&] { AddRight("nobody", "0", ""); }, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.change();
        GetPruview();
        EXPECT_EQ(told(), step.told);
        EXPECT_EQ(logged(), step.told);
    }
    MainFormHandle = 0;
}

class RunRecordsTest : public PurviewConditionTest {
protected:
    // Returns the rows as value/flag, ordered by flag so that the position is fixed. The
    // timestamps contain no slash, which lets the tests split the parts again.
    QStringList RowsOf(const QString& name) {
        const auto rows = DBAccess->OpenDataSet("SELECT SetValue, Flag FROM " + DataTable->GetKX_OtherSet() +
                                                    " WHERE SetName = :n ORDER BY Flag",
                                                {name});
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString().trimmed() + "/" + rows->Fields(1).AsString();
        return out;
    }
};

TEST_F(RunRecordsTest, LastRunTimeIsOneRowPerJobHoldingTheLatestRun) {
    // In this format text order equals time order, so the stored value can be compared as a
    // string. It is taken before the call and is therefore a lower bound.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(UpdateDoDateTime(nullptr, "UpSaleData"));
    QStringList rows = RowsOf("UpSaleData");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GE(rows[0].section('/', 0, 0), before);
    EXPECT_EQ(rows[0].section('/', 1), "2");

    // The row is set far back because a second run within the same second would otherwise be
    // indistinguishable from no update.
    DBAccess->ExcSql("UPDATE " + DataTable->GetKX_OtherSet() +
                         " SET SetValue = '2001-01-01 00:00:00' WHERE SetName = 'UpSaleData'",
                     false);
    // A row with the same name but another flag must survive the update. The quote in the name
    // also checks that it reaches the SQL intact.
    SaveOtherSetValue("Job'1", "other flag", TOtherSetFlag::Identity);
    UpdateDoDateTime(nullptr, "UpSaleData");
    UpdateDoDateTime(nullptr, "Job'1");
    rows = RowsOf("UpSaleData");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GE(rows[0].section('/', 0, 0), before);
    const QStringList other = RowsOf("Job'1");
    ASSERT_EQ(other.size(), 2);
    EXPECT_EQ(other[0].section('/', 1), "2");
    EXPECT_EQ(other[1], "other flag/3");
}

TEST_F(RunRecordsTest, SetUpDateIsTheRecordedOneOrTheFixedDefault) {
    // This is an update, so the schema must already contain a QVSetUp row. The blanks around the
    // value have to be trimmed by the reader.
    DBAccess->ExcSql("UPDATE " + DataTable->GetKX_OtherSet() +
                         " SET SetValue = ' 2015-03-02 10:11:12 ' WHERE SetName = 'QVSetUp'",
                     false);
    EXPECT_EQ(GetSetUpDateTime(), "2015-03-02 10:11:12");
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet(), false);
    EXPECT_EQ(GetSetUpDateTime(), "2010-05-13 00:00:00");
}

// With the table gone the error must come out as an exception; returning quietly would look like a
// user without rights or a job recorded as run.
TEST_F(RunRecordsTest, DatabaseFailuresReachTheCaller) {
    DBAccess->ExcSql("DROP TABLE " + DataTable->GetKX_PurViewInfo(), false);
    EXPECT_ANY_THROW(GetPruview());
    DBAccess->ExcSql("DROP TABLE " + DataTable->GetKX_OtherSet(), false);
    EXPECT_ANY_THROW(UpdateDoDateTime(nullptr, "UpSaleData"));
}

} // namespace
} // namespace tessaro::test
