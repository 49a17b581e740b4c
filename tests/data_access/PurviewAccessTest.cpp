/*
 * Checks how the client rights stored for a user limit what queries return, and how job run times
 * are recorded. GetPruview reads the rows of the user in LogInInfo and publishes them as the
 * current purview, so the user id has to be set and GetPruview called before the purview or a
 * condition built from it is examined. From there the rights become condition text, a bound filter
 * that may be split over several statements, or a filter that has to fit into one. The later tests
 * cover the message about missing rights, the run time rows and the passing on of database errors.
 */
#include "company/PurviewAccess.h"

#include "LocalDBFixture.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "base/AccessBaseUtils.h"
#include "base/PurviewFilter.h"
#include "database/MsSqlDialect.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "uMsgUtils.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace tessaro::test {
namespace {

class PurviewConditionTest : public LocalDBFixture {
protected:
    // The user id and the published purview are process-wide, so without this reset the next test
    // would start with the rights of the last user.
    void TearDown() override {
        LogInInfo.userId.clear();
        PublishPurview(std::nullopt);
        LocalDBFixture::TearDown();
    }
    void AddRight(const QString& user, const QString& grant, const QString& company) {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_PurViewInfo() +
                             " (UserID, COMPANY_ID, GrantAll) VALUES (:u, :c, :g)",
                         {user, company, grant});
    }
};

TEST_F(PurviewConditionTest, RightsOfTheUserBecomeTheCondition) {
    // Blank companies are dropped, values are trimmed and quotes are doubled. Grant 1 gives
    // everything and leaves the id list empty, while an unknown grant such as 7 gives nothing. A
    // user without usable rows gets 1=0, which matches no row, instead of an empty IN list, which
    // would be invalid SQL.
    const struct {
        const char* user;
        QList<std::pair<const char*, const char*>> rows; // grant, company
        TPurview rights;
        const char* condition;
    } cases[] = {
        {"listed", {{"0", "A"}, {"0", "B"}, {"0", "  "}}, {false, {"A", "B"}}, "X in ('A','B')"},
        {"trimmed", {{" 0 ", " A "}}, {false, {"A"}}, "X in ('A')"},
        {"quoted", {{"0", "O'Brien"}}, {false, {"O'Brien"}}, "X in ('O''Brien')"},
        {"all", {{"1", "A"}}, {true, {}}, " 1=1 "},
        {"none", {}, {false, {}}, " 1=0 "},
        {"emptyList", {{"0", ""}}, {false, {}}, " 1=0 "},
        {"unknown", {{"7", "A"}}, {false, {}}, " 1=0 "},
        {"firstRowDecides", {{"1", "A"}, {"0", "B"}}, {true, {}}, " 1=1 "},
    };
    // The rows of all users are stored before the first check, so a read that ignored the user id
    // would mix them up.
    for (const auto& c : cases)
        for (const auto& [grant, company] : c.rows)
            AddRight(c.user, grant, company);
    AddRight("someoneElse", "0", "Z");
    for (const auto& c : cases) {
        LogInInfo.userId = c.user;
        EXPECT_TRUE(GetPruview());
        EXPECT_EQ(CurrentPurview(), std::optional<TPurview>(c.rights)) << c.user;
        EXPECT_EQ(GetPruviewCondition("X"), c.condition) << c.user;
    }
}

TEST_F(PurviewConditionTest, ANewLoginWorksFromItsOwnRows) {
    AddRight("first", "1", "A");
    AddRight("second", "0", "B");
    LogInInfo.userId = "first";
    GetPruview();
    ASSERT_EQ(CurrentPurview(), std::optional<TPurview>(TPurview{true, {}}));
    // The first login had every right. Its published purview must be replaced as a whole, or the
    // second user would keep that access.
    LogInInfo.userId = "second";
    GetPruview();
    EXPECT_EQ(CurrentPurview(), std::optional<TPurview>(TPurview{false, {"B"}}));
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), "c.COMPANY_ID in ('B')");
}

TEST_F(PurviewConditionTest, TheConditionLimitsARealQuery) {
    AddRight("limited", "0", "A");
    AddRight("limited", "0", "C");
    LogInInfo.userId = "limited";
    GetPruview();
    // No rights are passed here, so the filter works from those GetPruview has just published. The
    // values travel in Params beside the text, and the markers are numbered only once the whole
    // statement is put together.
    const TSqlFragment condition = PurviewFilterOfOneStatement("x", CurrentSqlDialect()).Render();
    const auto rows = DBAccess->OpenDataSet(
        NumberSqlMarkers("SELECT x FROM (VALUES ('A'), ('B'), ('C')) AS t(x) WHERE 1=1 and " + condition.Sql +
                         " ORDER BY x"),
        condition.Params);
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->Fields(0).AsString(), "A");
}

// The rights bound into the statements the engine sends: the filter is cut by what one statement may
// bind, run for real on PostgreSQL and as text for SQL Server.
TEST_F(PurviewConditionTest, TheRightsBecomeABoundFilterCutByWhatOneStatementMayBind) {
    const std::unique_ptr<SqlDialect> pg = makeSqlDialect("postgresql");
    const MsSqlDialect mssql;
    // More rows than the longest id list below (65545), so even that list has to leave rows out,
    // and every C id in it finds a row.
    constexpr int kRows = 70000;
    Direct("CREATE TABLE zcd34.PurviewProbe (x varchar(10))");
    Direct("INSERT INTO zcd34.PurviewProbe SELECT 'C' || g FROM generate_series(1, " + std::to_string(kRows) +
           ") g");
    const auto idsUpTo = [](int ACount) {
        QStringList ids;
        for (int i = 1; i <= ACount; ++i)
            ids << QStringLiteral("C%1").arg(i);
        return ids;
    };
    // Rights not read yet set no limit, and All outweighs any ids listed with it. O'Brien has no
    // row, so three ids return two rows. PostgreSQL binds at most 65535 values per statement, so
    // 65545 ids need two. SQL Server allows 2100, and 31 statements would have to carry up to 2115
    // ids, so 32 are needed.
    const struct {
        const char* name;
        std::optional<TPurview> rights;
        int rows;       // rows PostgreSQL returns
        int pgParts;    // statements on PostgreSQL
        int mssqlParts; // statements on SQL Server
    } cases[] = {
        {"not read yet", std::nullopt, kRows, 1, 1},
        {"all", TPurview{true, {"C1"}}, kRows, 1, 1},
        {"none", TPurview{false, {}}, 0, 1, 1},
        {"a few ids", TPurview{false, {"C1", "C7", "O'Brien"}}, 2, 1, 1},
        {"more than SQL Server binds", TPurview{false, idsUpTo(2500)}, 2500, 1, 2},
        {"more than PostgreSQL binds", TPurview{false, idsUpTo(65535 + 10)}, 65535 + 10, 2, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSqlFilter filter = PurviewFilter("x", c.rights);
        const auto pgStatements = TAccessBase::SelectStatements(*pg, "zcd34.PurviewProbe", "x", filter);
        ASSERT_EQ(pgStatements.size(), c.pgParts);
        int rows = 0;
        // An id that went into two statements would raise the row count but not the size of this
        // set, so comparing both with the expected number finds overlapping parts.
        QSet<QString> seen;
        for (const TSqlBatchItem& statement : pgStatements) {
            const auto part = DBAccess->OpenDataSet(statement.Sql, statement.Params);
            for (part->First(); !part->Eof(); part->Next())
                seen.insert(part->Fields(0).AsString());
            rows += part->RecordCount();
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(seen.size(), c.rows) << "no row comes twice";

        // These statements are only examined as text; none of them is sent to a server.
        const auto msStatements = TAccessBase::SelectStatements(mssql, "ZCD34..PurviewProbe", "x", filter);
        ASSERT_EQ(msStatements.size(), c.mssqlParts);
        qsizetype bound = 0;
        for (const TSqlBatchItem& statement : msStatements) {
            EXPECT_LE(statement.Params.size(), mssql.maxBoundParameters());
            // Each marker needs exactly one value. A mismatch would mean that the text and the
            // parameters were cut at different places.
            EXPECT_EQ(statement.Sql.count(QRegularExpression(":p\\d+")), statement.Params.size());
            EXPECT_FALSE(statement.Sql.contains(u'\'')) << "no id is written into the text";
            bound += statement.Params.size();
        }
        // Summed over the parts, the bound values must equal the id list, so no id is lost or sent
        // twice at a cut. Unlimited rights bind nothing.
        EXPECT_EQ(bound, c.rights && !c.rights->All ? c.rights->Ids.size() : 0);
    }
    const auto text = [&](const std::optional<TPurview>& ARights) {
        return TAccessBase::SelectStatements(mssql, "T", "x", PurviewFilter("x", ARights)).first().Sql;
    };
    EXPECT_EQ(text(std::nullopt), "SELECT x FROM T");
    EXPECT_EQ(text(TPurview{true, {}}), "SELECT x FROM T");
    EXPECT_EQ(text(TPurview{false, {}}), "SELECT x FROM T WHERE 1 = 0");
    EXPECT_EQ(text(TPurview{false, {"A", "B"}}), "SELECT x FROM T WHERE x IN (:p1, :p2)");
}

// A page or a count stays one statement: a list longer than it may bind is read from the stored rows.
TEST_F(PurviewConditionTest, OneStatementMatchesALongListAgainstTheStoredRights) {
    const std::unique_ptr<SqlDialect> pg = makeSqlDialect("postgresql");
    const MsSqlDialect mssql;
    AddRight("many", "0", "A");
    AddRight("many", "0", "C");
    AddRight("someoneElse", "0", "B");
    LogInInfo.userId = "many";
    const auto idsUpTo = [](int ACount) {
        QStringList ids;
        for (int i = 1; i <= ACount; ++i)
            ids << QStringLiteral("C%1").arg(i);
        return ids;
    };
    // Returns the finished text and its values instead of running them, because the SQL Server
    // form can only be looked at.
    const auto run = [&](const SqlDialect& ADialect, const TPurview& ARights) {
        const TSqlFragment condition = PurviewFilterOfOneStatement("x", ADialect, ARights).Render();
        const QString sql =
            NumberSqlMarkers("SELECT x FROM (VALUES ('A'), ('B'), ('C'), ('C1')) AS t(x) WHERE " +
                             condition.Sql + " ORDER BY x");
        return std::make_pair(sql, condition.Params);
    };
    // The switch to the stored rows comes before the hard limit: 2001 is 99 below SQL Server's
    // 2100 and 65436 is 99 below PostgreSQL's 65535. That leaves markers free for other conditions
    // of the same statement.
    const struct {
        const char* name;
        const SqlDialect& dialect;
        TPurview rights;
        bool stored;
    } cases[] = {
        {"a list PostgreSQL binds", *pg, TPurview{false, idsUpTo(2000)}, false},
        {"a list SQL Server binds", mssql, TPurview{false, idsUpTo(2000)}, false},
        {"a list SQL Server does not bind", mssql, TPurview{false, idsUpTo(2001)}, true},
        {"a list PostgreSQL does not bind", *pg, TPurview{false, idsUpTo(65436)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [sql, params] = run(c.dialect, c.rights);
        EXPECT_LE(params.size(), c.dialect.maxBoundParameters());
        EXPECT_EQ(sql.contains("IN (SELECT COMPANY_ID FROM " + DataTable->GetKX_PurViewInfo() +
                               " WHERE UserID = :p1)"),
                  c.stored);
        if (c.stored) {
            // The subquery needs the user id alone, however long the list was.
            EXPECT_EQ(params, TSqlParams{"many"});
        }
    }
    // The passed list holds C1 but neither A nor C, while the stored rows of this user hold A and
    // C. The result A, C therefore proves that the stored rows were read, and the missing B that
    // they were read for this user only.
    const auto [sql, params] = run(*pg, TPurview{false, idsUpTo(65436)});
    const auto rows = DBAccess->OpenDataSet(sql, params);
    EXPECT_EQ(ColumnValues(*rows, "x"), QStringList({"A", "C"}));
}

TEST_F(PurviewConditionTest, DownloadedRightsOfNoClientAreToldOnceInTheLogAndToTheMainWindow) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormHandle = 7;
    LogInInfo.userId = "nobody";
    // Counts only messages sent to the handle set above, so other traffic through the dispatcher
    // does not matter.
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
    // The steps build on each other in one database, and the numbers are running totals. Having no
    // rights is reported once a download time is recorded, then not again until a grant has come
    // and gone, which gives the second message. A row with an empty company grants nothing, so the
    // last step continues the same state and stays at 2.
    const struct {
        const char* step;
        std::function<void()> change;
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
    // The handle is global and would otherwise stay at 7 for later tests.
    MainFormHandle = 0;
}

class RunRecordsTest : public PurviewConditionTest {
protected:
    // Gives each row as "value/flag" in flag order, so one job name can be checked for rows of
    // several flags.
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
    // In this format the order of the text is the order of time, so the stored value can be
    // compared as a string.
    const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(UpdateDoDateTime(nullptr, "UpSaleData"));
    QStringList rows = RowsOf("UpSaleData");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GE(rows[0].section('/', 0, 0), before);
    EXPECT_EQ(rows[0].section('/', 1), "2");

    // Setting the row back to 2001 makes the next check meaningful: a run that left the old value
    // in place would fail it.
    DBAccess->ExcSql("UPDATE " + DataTable->GetKX_OtherSet() +
                         " SET SetValue = '2001-01-01 00:00:00' WHERE SetName = 'UpSaleData'",
                     false);
    // The same name stored under another flag must be left alone. The run adds its own row with
    // flag 2 beside the one with flag 3, and the quote in the name must not break the statement.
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
    DBAccess->ExcSql("UPDATE " + DataTable->GetKX_OtherSet() +
                         " SET SetValue = ' 2015-03-02 10:11:12 ' WHERE SetName = 'QVSetUp'",
                     false);
    EXPECT_EQ(GetSetUpDateTime(), "2015-03-02 10:11:12");
    // With no row left to read, the fixed date is returned instead of an empty text.
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet(), false);
    EXPECT_EQ(GetSetUpDateTime(), "2010-05-13 00:00:00");
}

TEST_F(RunRecordsTest, DatabaseFailuresReachTheCaller) {
    // Each function is called right after the table it works on is dropped, so the error has to
    // come out of that call and not be swallowed.
    DBAccess->ExcSql("DROP TABLE " + DataTable->GetKX_PurViewInfo(), false);
    EXPECT_ANY_THROW(GetPruview());
    DBAccess->ExcSql("DROP TABLE " + DataTable->GetKX_OtherSet(), false);
    EXPECT_ANY_THROW(UpdateDoDateTime(nullptr, "UpSaleData"));
}

} // namespace
} // namespace tessaro::test
