/*
 * Checks the database access layer in two ways. SQL text made by the dialects is compared as
 * strings, without a server, while saving, deleting, querying and binding run against a live
 * PostgreSQL database. For the live part a fixture creates the table t_x, then a connection pool,
 * then a log writer that collects failures in m_log; the tests write through DBAccess and read the
 * table back. A derived fixture runs the write-back tests twice, over native and over ODBC
 * sessions, by changing the session opener before a new pool is built. The prepared-statement
 * tests hold one pooled connection throughout, because a prepared statement belongs to its
 * session.
 */
#include "GoldenFile.h"
#include "LocalDBFixture.h"
#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"

#include <QRegularExpression>

namespace tessaro::test {
namespace {

// Stands in for the column list of the target table. PRICE and NOTE occur in none of the datasets
// below, so the golden text also covers table columns that the rows do not supply.
const QStringList kColumns = {"BOOK_ID", "AMOUNT",  "AMOUNT_ID", "PRICE",         "NOTE",
                              "MADE",    "CHECKED", "IsSelect",  "UpdateDateTime"};

// Gives each caller its own dataset without rows. IsSelect is there on purpose: it is a field that
// a save has to leave out, as the live test further down confirms.
std::unique_ptr<Dataset> BookRows() {
    return std::make_unique<Dataset>(std::vector<FieldDef>{
        {"BOOK_ID", FieldType::String}, {"AMOUNT", FieldType::Integer}, {"IsSelect", FieldType::Boolean}});
}

// The set-based write-back on SQL Server is checked as text, since no SQL Server runs here.
// To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/CorvellTests
// --gtest_filter='SaveDataSetCommandsTest.*'
TEST(SaveDataSetCommandsTest, SqlServerWriteBackMatchesTheGoldenFile) {
    auto rows = BookRows();
    rows->AppendRecord({"978", 5, true});
    // No row is added to this dataset or to keysOnly, so whatever their cases print comes from the
    // field names and types and not from values.
    Dataset typed({{"BOOK_ID", FieldType::String},
                   {"AMOUNT_ID", FieldType::String},
                   {"AMOUNT", FieldType::Integer},
                   {"MADE", FieldType::DateTime},
                   {"CHECKED", FieldType::Boolean},
                   {"UpdateDateTime", FieldType::DateTime}});
    Dataset keysOnly({{"BOOK_ID", FieldType::String}});
    const MsSqlDialect dialect;
    const struct {
        const char* title;
        // Held by reference, so the datasets must be declared before this table and outlive the
        // loop over it.
        const Dataset& rows;
        const char* table;
        QStringList keys;
        bool insert;
    } cases[] = {
        {"insert or update", *rows, "T_X", {"BOOK_ID"}, true},
        {"update only", *rows, "T_X", {"BOOK_ID"}, false},
        {"two keys, every kind", typed, "ZCD34..T_X", {"BOOK_ID", "AMOUNT_ID"}, true},
        {"keys only: insert the missing", keysOnly, "T_X", {"BOOK_ID"}, true},
        {"keys only, update only: nothing", keysOnly, "T_X", {"BOOK_ID"}, false},
    };
    QString script;
    // All cases go into one script, each under its title. A case that yields no commands leaves
    // just the title and a blank line, which is how "nothing" becomes visible in the golden file.
    for (const auto& c : cases) {
        script += QString("-- %1\n").arg(c.title);
        for (const QString& command :
             TDBAccess::SaveDataSetCommands(dialect, c.rows, c.table, c.keys, kColumns, c.insert))
            script += command + "\nGO\n";
        script += "\n";
    }
    ExpectGoldenFile("SaveDataSet.mssql.sql", script, "the SQL Server write-back");
}

// Feeds pairs of SQLSTATE and native error number to the classifier. State 42000 shows why both
// are needed: with 229 it means Permission, with 50000 Raised, with 9002 Resources and with 102
// Syntax. The PostgreSQL rows pass 0 as the number, so there the state has to be enough.
TEST(DBFailureKindTest, ServerErrorsAreNamedByWhatTheServerSaid) {
    const struct {
        const char* state;
        int native;
        TDBFailureKind kind;
    } cases[] = {
        // SQL Server: the number decides, its SQLSTATE 42000 covers syntax and permission alike.
        {"22003", 8115, TDBFailureKind::Data},
        {"22001", 8152, TDBFailureKind::Data},
        {"23000", 2627, TDBFailureKind::Integrity},
        {"23000", 547, TDBFailureKind::Integrity},
        {"23000", 515, TDBFailureKind::Integrity},
        {"42000", 229, TDBFailureKind::Permission},
        {"28000", 18456, TDBFailureKind::Permission},
        {"42000", 50000, TDBFailureKind::Raised},
        {"25000", 3609, TDBFailureKind::Raised},
        {"08S01", 10054, TDBFailureKind::Connection},
        {"HYT00", 0, TDBFailureKind::Connection},
        {"40001", 1205, TDBFailureKind::Resources},
        {"42000", 9002, TDBFailureKind::Resources},
        {"42000", 102, TDBFailureKind::Syntax},
        {"42S02", 208, TDBFailureKind::Syntax},
        // PostgreSQL: the SQLSTATE alone.
        {"22P02", 0, TDBFailureKind::Data},
        {"23505", 0, TDBFailureKind::Integrity},
        {"23503", 0, TDBFailureKind::Integrity},
        {"42501", 0, TDBFailureKind::Permission},
        {"P0001", 0, TDBFailureKind::Raised},
        {"57P01", 0, TDBFailureKind::Connection},
        {"53200", 0, TDBFailureKind::Resources},
        {"40P01", 0, TDBFailureKind::Resources},
        {"42601", 0, TDBFailureKind::Syntax},
        {"42703", 0, TDBFailureKind::Syntax},
        {"XX000", 0, TDBFailureKind::Other},
    };
    // The state and number are added to the failure text because all rows share this one
    // assertion; without them a failing row could not be told from the others.
    for (const auto& c : cases)
        EXPECT_EQ(DBFailureKindOf(c.state, c.native), c.kind) << c.state << " " << c.native;
    // An exception that is no database error gets the general title, and its own text does not
    // show up in it.
    EXPECT_EQ(DBFailureTitle(std::runtime_error("no server")), "数据库执行错误") << "not the server's word";
}

// Compares the texts to the letter, including leading and double blanks, so a mere change of
// spacing in the dialect fails here too.
TEST(SqlDialectAccessTest, SqlServerTexts) {
    const MsSqlDialect ms;
    EXPECT_EQ(ms.serverTimeQuery(), "Select CONVERT(VARCHAR(30),GETDATE(),121) as NowDate");
    EXPECT_EQ(ms.databaseExistsQuery("ZCD34"), " Select 1 From master.dbo.sysdatabases Where name='ZCD34'");
    EXPECT_EQ(ms.ownTableExistsQuery("ZCD34_KX_UpdateInfo"),
              "select 1 from  sysobjects where  id = object_id('ZCD34_KX_UpdateInfo') and type = 'U'");
    EXPECT_EQ(ms.createDatabase("ZCD34"), "CREATE DATABASE [ZCD34]");
    EXPECT_EQ(ms.tablePrefix("ERPDB", "ERPDB"), "ERPDB..");
    // The caller passes the query without its SELECT, since TOP has to stand between that word and
    // the column list. selectPage below takes its text in the same form.
    EXPECT_EQ(ms.selectTop(10, "BOOK_ID FROM T_BOOK ORDER BY BOOK_ID"),
              "SELECT TOP 10 BOOK_ID FROM T_BOOK ORDER BY BOOK_ID");
    // The third argument is the number of rows to skip and the fourth the page size: 40 and 20
    // give rows 41 to 60. The order is an argument of its own because SQL Server accepts OFFSET
    // only after an ORDER BY.
    EXPECT_EQ(ms.selectPage("* FROM T_BOOK", "BOOK_ID DESC", 40, 20),
              "SELECT * FROM T_BOOK ORDER BY BOOK_ID DESC OFFSET 40 ROWS FETCH NEXT 20 ROWS ONLY");
    EXPECT_EQ(ms.batch({"A", "B"}), "A\r\nB");
    EXPECT_EQ(ms.deleteStatement("ZCD34..T_X", "A = '1' and B = '2'"),
              "Delete ZCD34..T_X Where A = '1' and B = '2'");
    // The 2 is the count of input values and becomes :p1 and :p2. An output is declared as a
    // variable, filled by EXEC and then selected, so the caller reads it as a column of an
    // ordinary result.
    EXPECT_EQ(
        ms.procedureCall("up_GetBillNo", 2, {"BillNo"}),
        "DECLARE @BillNo nvarchar(4000)\r\nEXEC up_GetBillNo :p1, :p2, @BillNo OUTPUT\r\nSELECT @BillNo AS "
        "[BillNo]");
    // Names cannot be bound as parameters and are written into the text, so a name with other
    // characters has to be refused before any SQL is made from it.
    EXPECT_THROW(ms.ownTableExistsQuery("x') or 1=1 --"), EInvalidSqlName);
    EXPECT_THROW(ms.procedureCall("p]; drop", 0, {}), EInvalidSqlName);
}

TEST(SqlDialectAccessTest, NamedProcedureCallsTokenTablesAndNoLockHints) {
    const MsSqlDialect ms;
    const PgSqlDialect pg;
    // The flag after a name marks an output: code gets OUTPUT on SQL Server and becomes a result
    // column on PostgreSQL. The last argument of procedureCall asks for the return value as well.
    const QList<TProcArgument> arguments{{"receipts_class"}, {"code", true}, {"token"}};
    // Values bind by position: the placeholders stand in the arguments' order.
    EXPECT_EQ(
        ms.procedureCall("up_Number", arguments, true),
        "DECLARE @RETURN_VALUE int, @receipts_class nvarchar(4000) = :p1, @code nvarchar(4000) = :p2\r\n"
        "EXEC @RETURN_VALUE = up_Number @receipts_class = @receipts_class, @code = @code OUTPUT, @token "
        "= :p3\r\n"
        "SELECT @RETURN_VALUE AS [RETURN_VALUE], @code AS [code]");
    EXPECT_EQ(ms.procedureCall("up_Log", {{"c_id"}}, false), "EXEC up_Log @c_id = :p1");
    // PostgreSQL has no variables here: return value and outputs are selected as columns of the
    // function, and the arguments are named with =>.
    EXPECT_EQ(
        pg.procedureCall("up_Number", arguments, true),
        "SELECT return_value, \"code\" FROM up_Number(receipts_class => :p1, code => :p2, token => :p3)");
    // The argument name is turned to lower case, C_ID to c_id, matching the way PostgreSQL folds
    // names written without quotes. Without outputs or a return value the call selects every
    // column.
    EXPECT_EQ(pg.procedureCall("up_Log", {{"C_ID"}}, false), "SELECT * FROM up_Log(c_id => :p1)");
    EXPECT_THROW(ms.procedureCall("up_Number", {{"code = 1; drop"}}, false), EInvalidSqlName);

    const QString token = "0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E";
    EXPECT_EQ(ms.tokenTable(token), "tempdb..[" + token + "]");
    EXPECT_EQ(pg.tokenTable(token), "tempdb.\"" + token + "\"");
    // The token becomes part of a table name, so just one spelling is accepted: upper case, with
    // dashes, without braces and with nothing after it. The same GUID in lower case or without
    // dashes is refused by both dialects.
    for (const QString& bad : {token.toLower(), "{" + token + "}", token + "]; drop table x --", QString(),
                               QString("0F8FDFA45B4B4C7B9E6A3D2C1B0A9F8E")}) {
        EXPECT_THROW(ms.tokenTable(bad), EInvalidSqlName) << bad.toStdString();
        EXPECT_THROW(pg.tokenTable(bad), EInvalidSqlName) << bad.toStdString();
    }

    // The hint brings its own leading blank, so it can be appended directly to a table name.
    EXPECT_EQ(ms.noLockHint(), " WITH (NOLOCK)");
    EXPECT_EQ(pg.noLockHint(), "");
}

// The arguments are the parameter count of each statement, the most parameters a batch may bind
// and the most statements it may hold. The result lists statement indexes, in order, one list per
// batch.
TEST(SqlDialectAccessTest, BatchesSplitByStatementsAndBoundParameters) {
    using Groups = QList<QList<int>>;
    // 1000 + 1000 = 2000 stays within 2100, but a third thousand would make 3000, so statement 2
    // starts a new batch.
    EXPECT_EQ(SqlDialect::splitBatches({1000, 1000, 1000}, 2100, 100), (Groups{{0, 1}, {2}}));
    // Without parameters just the statement limit counts: five statements at two per batch make
    // groups of 2, 2 and 1.
    EXPECT_EQ(SqlDialect::splitBatches({0, 0, 0, 0, 0}, 2100, 2), (Groups{{0, 1}, {2, 3}, {4}}));
    // The limit itself is allowed: 2100 parameters fill a batch exactly, and the one parameter
    // after it opens the next.
    EXPECT_EQ(SqlDialect::splitBatches({2100, 1}, 2100, 100), (Groups{{0}, {1}}));
    // A single statement over the limit cannot be divided, so it is reported instead of being
    // given a batch of its own.
    EXPECT_THROW(SqlDialect::splitBatches({2101}, 2100, 100), std::invalid_argument);
}

// Gives a test the table t_x, a fresh pool and a record of logged failures. The tests depend on
// the column types: citext compares without regard to case, and isselect and checked are integers
// although the datasets hold booleans.
class DBAccessTest : public DBSessionFixture {
protected:
    void SetUp() override {
        DBSessionFixture::SetUp();
        // A skip in the base class ends just that SetUp and not this one, so it has to be asked
        // for here; otherwise the setup would go on without a database.
        if (IsSkipped())
            return;
        Direct("create table t_x (book_id citext primary key, amount integer, amount_id citext, price "
               "numeric(20,7),"
               " note citext, made timestamp(3), checked integer, isselect integer, updatedatetime "
               "timestamp(3))");
        // Has to exist before the first call to DBAccess, which borrows its connections from it.
        DBConnManager = std::make_unique<TDBConnManager>();
        // The writer keeps a pointer to this fixture, so it may be called only while the fixture
        // lives. The order of the pushed values is relied on by the tests, which read them by
        // index 0 to 4.
        SetDBErrorLogWriter([this](const QString& id, const QString& routine, const QString& title,
                                   const QString& message, bool upload) {
            m_log.push_back({id, routine, title, message, upload ? "1" : "0"});
        });
    }
    // Reads the stored state anew on each call. The order by book_id matters, since tests step
    // through the rows by position.
    std::unique_ptr<Dataset> Table() const {
        return DBAccess->OpenDataSet("select * from t_x order by book_id");
    }

    // One entry per logged failure: id, routine, title, message and the upload flag as "1" or "0".
    std::vector<QStringList> m_log;
};

TEST_F(DBAccessTest, SaveDataSetReallyInsertsAndUpdatesRows) {
    // The field names differ in case from the columns of t_x, and Extra has no column there at
    // all. The save has to match names without regard to case and pass over the field that has no
    // counterpart.
    Dataset rows({{"BOOK_ID", FieldType::String},
                  {"AMOUNT", FieldType::Integer},
                  {"AMOUNT_ID", FieldType::String},
                  {"NOTE", FieldType::String},
                  {"MADE", FieldType::DateTime},
                  {"IsSelect", FieldType::Boolean},
                  {"UpdateDateTime", FieldType::DateTime},
                  {"Extra", FieldType::String}});
    rows.AppendRecord({"978", 5, "A", "O'Neil", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), true,
                       QDateTime(QDate(2020, 1, 1), QTime()), "x"});
    // Row 979 shows how nulls are stored: the integer becomes 0 and the text an empty string that
    // is not null, while the date stays null.
    rows.AppendRecord({"979", QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant(), "y"});
    EXPECT_TRUE(DBAccess->SaveDataSet(rows, "public.T_X", "BOOK_ID", true));
    // The save walks through the rows, and afterwards the dataset stands on the first one, which
    // callers showing it on screen would notice.
    EXPECT_EQ(rows.RecNo(), 1);
    auto saved = Table();
    ASSERT_EQ(saved->RecordCount(), 2);
    EXPECT_EQ(saved->FieldByName("amount").AsInteger(), 5);
    EXPECT_EQ(saved->FieldByName("note").AsString(), "O'Neil");
    EXPECT_EQ(saved->FieldByName("made").AsString(), "2024-01-02 03:04:05");
    EXPECT_TRUE(saved->FieldByName("isselect").IsNull()) << "IsSelect is never written";
    // The row carried 1 January 2020 here, and yet the column is null: the save does not take
    // UpdateDateTime from the dataset.
    EXPECT_TRUE(saved->FieldByName("updatedatetime").IsNull());
    saved->Next();
    EXPECT_EQ(saved->FieldByName("amount").AsString(), "0");
    EXPECT_EQ(saved->FieldByName("note").AsString(), "");
    EXPECT_FALSE(saved->FieldByName("note").IsNull());
    EXPECT_TRUE(saved->FieldByName("made").IsNull());

    rows.First();
    rows.Edit();
    rows.FieldByName("AMOUNT").SetValue(9);
    rows.Post();
    // Several key columns are given as one list with semicolons. Row 978 is found by its pair 978
    // and A and gets the amount 9; with the last argument false, a row that is not found would not
    // be added.
    EXPECT_TRUE(DBAccess->SaveDataSet(rows, "public.T_X", "BOOK_ID;AMOUNT_ID", false));
    saved = Table();
    EXPECT_EQ(saved->FieldByName("amount").AsInteger(), 9);
    EXPECT_EQ(saved->RecordCount(), 2);
}

// Separates the outcomes of a save that writes nothing: a blank table name or key list returns
// false, a dataset without rows returns true, and a table name that is more than a name throws.
TEST_F(DBAccessTest, SaveDataSetEdgeCases) {
    auto rows = BookRows();
    EXPECT_FALSE(DBAccess->SaveDataSet(*rows, " ", "BOOK_ID", true));
    EXPECT_FALSE(DBAccess->SaveDataSet(*rows, "public.t_x", "", true));
    EXPECT_TRUE(DBAccess->SaveDataSet(*rows, "public.t_x", "BOOK_ID", true)) << "no rows, nothing to run";
    rows->AppendRecord({"978", 1, false});
    EXPECT_THROW(DBAccess->SaveDataSet(*rows, "public.t_x; drop table t_x", "BOOK_ID", true), std::exception);
    // That the table can still be read shows the drop was not run, and the count of 0 shows that
    // the insert was not either.
    EXPECT_EQ(Table()->RecordCount(), 0);
}

// Runs three failing calls and compares their log entries in call order. SaveDataSet logs and
// throws, while SaveDataSetByCurrent and DeleteDataSet log and return false, so callers of those
// two must look at the result.
TEST_F(DBAccessTest, FailuresAreLoggedWithTheirRoutineKeysAndTitles) {
    auto rows = BookRows();
    rows->AppendRecord({"978", 1, false});
    EXPECT_THROW(DBAccess->SaveDataSet(*rows, "public.t_x", "NO_SUCH_KEY", true), std::exception);
    EXPECT_FALSE(DBAccess->SaveDataSetByCurrent(*rows, "public.t_x", "NO_SUCH_KEY", true));
    EXPECT_FALSE(DBAccess->DeleteDataSet("public.t_x", "no_such_column = 1"));
    // Has to stop the test when it fails, because the loop below uses the log index for the three
    // expected entries.
    ASSERT_EQ(m_log.size(), 3u);
    const struct {
        const char* routine;
        const char* title;
        const char* subject;
    } expected[] = {
        {"SaveDataSet", "保存数据", "<public.t_x>"},
        {"SaveDataSetByCurrent", "保存当前笔数据", "<public.t_x>"},
        {"DeleteDataSet", "删除满足条件数据", "<DELETE FROM public.t_x WHERE no_such_column = 1>"}};
    for (std::size_t i = 0; i < m_log.size(); ++i) {
        // The id is the routine name followed by digits. The name is letters only, so the pattern
        // of letters and then digits fits it whole.
        EXPECT_TRUE(m_log[i][0].startsWith(expected[i].routine));
        EXPECT_TRUE(QRegularExpression("^[A-Za-z]+\\d+$").match(m_log[i][0]).hasMatch())
            << m_log[i][0].toStdString();
        EXPECT_EQ(m_log[i][1], expected[i].routine);
        EXPECT_EQ(m_log[i][2], expected[i].title);
        // Just the start is compared, as the rest of the message comes after the subject and may
        // carry the server's words. For a delete the subject is the statement itself, for a save
        // the table.
        EXPECT_TRUE(m_log[i][3].startsWith(expected[i].subject)) << m_log[i][3].toStdString();
        EXPECT_EQ(m_log[i][4], "1");
    }
}

// Names and values come as two lists with semicolons and are paired by position. Both rows
// inserted first have note 1 and differ in amount_id, so a delete that used only the first pair
// would remove both.
TEST_F(DBAccessTest, DeleteDataSetByKeysBuildsTheConditionFromBothLists) {
    Direct("insert into t_x (book_id, note, amount_id) values ('a', '1', '2'), ('b', '1', '3')");
    EXPECT_FALSE(DBAccess->DeleteDataSet("", "A;B", "1;2"));
    EXPECT_FALSE(DBAccess->DeleteDataSet("public.t_x", " ", "1;2"));
    // The blanks around " 1 " are cut off before comparing; taken literally the value would match
    // no row and b would not be the only one left.
    EXPECT_TRUE(DBAccess->DeleteDataSet("public.t_x", "note;amount_id", " 1 ;2"));
    const auto rest = Table();
    ASSERT_EQ(rest->RecordCount(), 1);
    EXPECT_EQ(rest->FieldByName("amount_id").AsString(), "3");
    // Two names and one value cannot be paired. The call returns false, deletes nothing and logs
    // the key list as its subject.
    EXPECT_FALSE(DBAccess->DeleteDataSet("public.t_x", "note;amount_id", "1"));
    EXPECT_TRUE(m_log.back()[3].startsWith("<note;amount_id>"));
    // A key value is data: a quote in it neither breaks the statement nor widens it.
    Direct("insert into t_x (book_id, note) values ('O''Neil', 'q'), ('x', 'q')");
    EXPECT_TRUE(DBAccess->DeleteDataSet("public.t_x", "book_id", "O'Neil"));
    EXPECT_TRUE(DBAccess->DeleteDataSet("public.t_x", "book_id", "x' or '1'='1"));
    // The table held b, O'Neil and x. The first delete removes O'Neil, and the second looks for a
    // key spelled exactly like the whole text, finds none and still returns true, so b and x
    // remain.
    EXPECT_EQ(Table()->RecordCount(), 2);
}

// Sends two statements as one text, the first valid and the second naming an unknown column, with
// the transaction flag set. A count of 0 afterwards shows that the first insert was undone with
// the second.
TEST_F(DBAccessTest, ExcSqlInTransactionLeavesNoTraceOfAFailingBatch) {
    try {
        DBAccess->ExcSql("insert into t_x (book_id) values ('1');\r\ninsert into t_x (no_such) values ('2')",
                         true);
        FAIL();
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().startsWith("执行语法错误:")) << e.what();
    }
    EXPECT_EQ(Table()->RecordCount(), 0);
    // The key of the undone insert is used again; had that row survived, the primary key would
    // refuse this one.
    DBAccess->ExcSql("insert into t_x (book_id) values ('1')", true);
    EXPECT_EQ(Table()->RecordCount(), 1);
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0) << "the connection went back after the failure";
}

// The messages of the two open methods differ in a single character that is easy to overlook:
// OpenDataSet uses the full-width colon and OpenDataSetEx the ASCII one. Both end with a blank and
// the failing statement.
TEST_F(DBAccessTest, QueryFailuresUseTheirOwnColons) {
    try {
        DBAccess->OpenDataSet("select no_such from t_x");
        FAIL();
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().startsWith("执行语法错误：")) << e.what();
        EXPECT_TRUE(e.Message().endsWith(" select no_such from t_x"));
    }
    try {
        DBAccess->OpenDataSetEx("select no_such from t_x");
        FAIL();
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().startsWith("执行语法错误:")) << e.what();
        EXPECT_TRUE(e.Message().endsWith(" select no_such from t_x"));
    }
}

// Binds a text that would end the statement and empty the table if it were pasted into the SQL.
// Finding exactly one row by the same text shows that it was stored unchanged and that nothing was
// deleted.
TEST_F(DBAccessTest, BoundValuesNeverChangeTheStatement) {
    const QString hostile = "x'); delete from t_x; --";
    DBAccess->ExcSql("insert into t_x (book_id, note, amount, made) values (:id, :note, :amount, :made)",
                     {QString("1"), hostile, 4, QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6))});
    const auto rows =
        DBAccess->OpenDataSet("select note, amount, made from t_x where note = :note", {hostile});
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("amount").AsInteger(), 4);
    EXPECT_EQ(rows->FieldByName("made").AsString(), "2024-02-03 04:05:06");
}

// Binds each value twice, to a timestamp column and to a text column, so that its text form is
// checked along with its time. A plain date counts as midnight, and a default TDateTime or an
// invalid QDateTime becomes null in both columns.
TEST_F(DBAccessTest, DateValuesBindAsTimesAndValuesWithoutADateAsNull) {
    const QDateTime at(QDate(2024, 2, 3), QTime(4, 5, 6));
    const struct {
        const char* id;
        QVariant value;
        const char* stored; // nullptr: NULL
    } cases[] = {
        {"qdatetime", at, "2024-02-03 04:05:06"},
        {"qdate", QDate(2024, 2, 3), "2024-02-03 00:00:00"},
        {"tdatetime", QVariant::fromValue(TDateTime(at)), "2024-02-03 04:05:06"},
        {"zero", QVariant::fromValue(TDateTime()), nullptr},
        {"invalid", QDateTime(), nullptr},
    };
    for (const auto& c : cases) {
        DBAccess->ExcSql("insert into t_x (book_id, made, note) values (:id, :made, :note)",
                         {QString(c.id), c.value, c.value});
        const auto row =
            DBAccess->OpenDataSet("select made, note from t_x where book_id = :id", {QString(c.id)});
        ASSERT_EQ(row->RecordCount(), 1) << c.id;
        if (c.stored) {
            EXPECT_EQ(row->FieldByName("made").AsString(), c.stored) << c.id;
            // Compares just the beginning, so that fractions of a second after the text form do
            // not matter.
            EXPECT_TRUE(row->FieldByName("note").AsString().startsWith(c.stored)) << c.id;
        } else {
            EXPECT_TRUE(row->FieldByName("made").IsNull()) << c.id;
            EXPECT_TRUE(row->FieldByName("note").IsNull()) << c.id;
        }
    }
}

TEST_F(DBAccessTest, BatchesWithBoundValuesRunEveryStatement) {
    QList<TSqlBatchItem> items;
    // Five items are no multiple of the 2 passed below, so the items left over at the end have to
    // run as well for the count to reach 5.
    for (int i = 0; i < 5; ++i)
        items.append({"insert into t_x (book_id, amount) values (:id, :amount)", {QString::number(i), i}});
    DBAccess->ExcSqlBatch(items, true, 2);
    EXPECT_EQ(Table()->RecordCount(), 5);
}

TEST_F(DBAccessTest, ServerTimeAndProcedureCallsOfTheDialect) {
    const auto now = DBAccess->OpenDataSet(CurrentSqlDialect().serverTimeQuery());
    // Demands exactly three digits of milliseconds, the shape that conversion style 121 gives on
    // SQL Server, so both dialects deliver the time in one format.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")
                    .match(now->FieldByName("NowDate").AsString())
                    .hasMatch())
        << now->Fields(0).AsString().toStdString();
    Direct("create function up_next_no(prefix citext, step integer, out billno citext) language sql as "
           "$$ select prefix || (step + 1)::text $$");
    // The function adds 1 to the step and joins it to the prefix: XS and 41 give XS42. Its output
    // parameter is read as a column, without regard to the case of its name.
    const auto result = DBAccess->OpenDataSet(CurrentSqlDialect().procedureCall("up_next_no", 2, {"BillNo"}),
                                              {QString("XS"), 41});
    EXPECT_EQ(result->FieldByName("BillNo").AsString(), "XS42");
    const auto top = DBAccess->OpenDataSet(
        CurrentSqlDialect().selectTop(1, "n FROM generate_series(1, 5) n ORDER BY n DESC"));
    ASSERT_EQ(top->RecordCount(), 1);
    EXPECT_EQ(top->Fields(0).AsInteger(), 5);
    // Of 5, 4, 3, 2, 1 the first three are skipped. Two rows are left although five were asked
    // for, and the first of them is 2.
    const auto page = DBAccess->OpenDataSet(
        CurrentSqlDialect().selectPage("n FROM generate_series(1, 5) n", "n DESC", 3, 5));
    ASSERT_EQ(page->RecordCount(), 2);
    EXPECT_EQ(page->Fields(0).AsInteger(), 2);
}

// The call names two of the four inputs, and in another order than the function declares them,
// which works only because arguments go by name. The result is prefix XS, code "-" and the default
// step 1, so "XS-1".
TEST_F(DBAccessTest, NamedCallOnAGivenSessionBindsValuesAndLeavesDefaults) {
    Direct("create function up_named(prefix citext default 'A', inout code citext default '', "
           "step integer default 1, extra citext default '', out return_value integer) language plpgsql as "
           "$$ begin code := prefix || code || step::text; return_value := 7; end $$");
    // This session is opened by the test and does not come from the pool, so it covers the form of
    // OpenDataSet that runs on the caller's session.
    soci::session session(soci::postgresql, m_db->connectionString());
    const auto rows = DBAccess->OpenDataSet(
        session, CurrentSqlDialect().procedureCall("up_named", {{"code", true}, {"prefix"}}, true),
        {"-", "XS"});
    EXPECT_EQ(rows->FieldByName("code").AsString(), "XS-1");
    EXPECT_EQ(rows->FieldByName("RETURN_VALUE").AsInteger(), 7);
}

// The edits are posted to the dataset alone and no save is called, so the values to return to are
// those that were read. First the current row is restored, then the whole dataset.
TEST_F(DBAccessTest, CancleDataSetRestoresTheValuesAsRead) {
    Direct("insert into t_x (book_id, amount, note) values ('1', 2, 'a'), ('2', 3, 'b')");
    auto rows = DBAccess->OpenDataSetEx("select book_id, amount, note from t_x order by book_id");
    rows->Edit();
    rows->FieldByName("amount").SetValue(9);
    rows->Post();
    rows->Next();
    rows->Edit();
    rows->FieldByName("note").SetValue("changed");
    rows->Post();
    // Touches only the row the dataset stands on: note goes back to b in row 2, while row 1 keeps
    // its 9 until the call for the whole dataset.
    EXPECT_TRUE(DBAccess->CancleDataSetByCurrent(*rows, "t_x"));
    EXPECT_EQ(rows->FieldByName("note").AsString(), "b");
    rows->Edit();
    rows->FieldByName("note").SetValue("B"); // differs only in case: not a change
    rows->Post();
    EXPECT_TRUE(DBAccess->CancleDataSet(*rows, "t_x"));
    EXPECT_EQ(rows->RecNo(), 1);
    EXPECT_EQ(rows->FieldByName("amount").AsInteger(), 2);
    rows->Next();
    // Because b and B count as equal, the row was not seen as changed and keeps the B. The
    // comparison thus follows the citext column and not the exact letters.
    EXPECT_EQ(rows->FieldByName("note").AsString(), "B");
}

// Texts that literals could spoil: Chinese, quotes, backslashes, characters beyond the BMP, control
// characters of the bulk format.
const QStringList kHardTexts = {"新华书店 O'Neil", "C:\\书\\n\\N", "𠀀𠀁 😀 é", "tab\there\nline\rend",
                                "'; --"};

// Runs each test on both clients; the parameter is true for ODBC. The expected results are the
// same, so a difference between the clients shows up as a failure of one variant.
class WriteBackTest : public DBAccessTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DBAccessTest::SetUp();
        if (IsSkipped() || !GetParam())
            return;
        // A new pool opens connections at once, and those of the base fixture are native. It is
        // therefore discarded, the opener is changed, and only then is the next pool built; in
        // another order native connections would remain in use.
        DBConnManager.reset();
        SetSessionOpener(
            [](const TConnectionValues& values) { return OpenOdbcSession("PostgreSQL Unicode", values); });
        DBConnManager = std::make_unique<TDBConnManager>();
    }
    static Dataset NoteRows() {
        return Dataset(
            {{"BOOK_ID", FieldType::String}, {"AMOUNT", FieldType::Integer}, {"NOTE", FieldType::String}});
    }
    // Gives the whole table as "key=note" in key order, so a single comparison finds wrong texts
    // as well as missing and surplus rows.
    QStringList Notes() const {
        QStringList notes;
        const auto saved = Table();
        for (saved->First(); !saved->Eof(); saved->Next())
            notes << saved->FieldByName("book_id").AsString() + "=" + saved->FieldByName("note").AsString();
        return notes;
    }
};

TEST_P(WriteBackTest, TextsComeBackVerbatimFromBothWriteBacks) {
    // The keys 0 to 4, and 9 later on, have one digit each, so their order as text is the order of
    // insertion and the expected list can be built in the same sequence. Among the texts is a
    // backslash with N, which PostgreSQL's COPY text format reads as null.
    Dataset rows = NoteRows();
    for (qsizetype i = 0; i < kHardTexts.size(); ++i)
        rows.AppendRecord({QString::number(i), int(i), kHardTexts[i]});
    ASSERT_TRUE(DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", true));
    Dataset one = NoteRows();
    one.AppendRecord({"9", 9, kHardTexts[2] + kHardTexts[0]});
    ASSERT_TRUE(DBAccess->SaveDataSetByCurrent(one, "public.t_x", "BOOK_ID", true));
    QStringList expected;
    // The expectation is trimmed. None of the present texts begins or ends with a blank, so they
    // stay as they are; one added with outer blanks would be expected back without them.
    for (qsizetype i = 0; i < kHardTexts.size(); ++i)
        expected << QString::number(i) + "=" + kHardTexts[i].trimmed();
    expected << "9=" + kHardTexts[2] + kHardTexts[0];
    EXPECT_EQ(Notes(), expected);
    EXPECT_TRUE(m_log.empty());
}

TEST_P(WriteBackTest, AFailingRowFailsTheWholeSaveAndLeavesTheTableAsItWas) {
    Direct("insert into t_x (book_id, amount, note) values ('1', 1, 'old'), ('2', 2, 'old')");
    // AMOUNT is declared as text so that the dataset can hold a value which the integer column
    // refuses.
    Dataset rows(
        {{"BOOK_ID", FieldType::String}, {"AMOUNT", FieldType::String}, {"NOTE", FieldType::String}});
    rows.AppendRecord({"1", "10", "new"});
    rows.AppendRecord({"3", "30", "new"});
    // The bad row comes after one that updates and one that inserts, so the failure has to undo
    // both kinds of change.
    rows.AppendRecord({"2", "not a number", "new"});
    EXPECT_THROW(DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", true), std::exception);
    EXPECT_EQ(Notes(), QStringList({"1=old", "2=old"}));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0][1], "SaveDataSet");
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
    // The session is fit for the next save.
    rows.Last();
    rows.Edit();
    rows.FieldByName("AMOUNT").SetValue("20");
    rows.Post();
    EXPECT_TRUE(DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", true));
    EXPECT_EQ(Notes(), QStringList({"1=new", "2=new", "3=new"}));
}

// Covers a repeated key that exists already, one that is new and one that occurs once. For b and B
// one row is stored: the key keeps its first spelling and the note is the one from the last row.
// For a, the existing row is updated.
TEST_P(WriteBackTest, RowsRepeatingAKeyAreWrittenInOrderAndTheLastWins) {
    Direct("insert into t_x (book_id, amount, note) values ('a', 1, 'old')");
    Dataset rows = NoteRows();
    rows.AppendRecord({"A", 2, "first"}); // the key column compares without regard to case
    rows.AppendRecord({"b", 3, "first"});
    rows.AppendRecord({"a", 4, "second"});
    rows.AppendRecord({"B", 5, "second"});
    rows.AppendRecord({"c", 6, "only"});
    EXPECT_TRUE(DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", true));
    EXPECT_EQ(Notes(), QStringList({"a=second", "b=second", "c=only"}));
    EXPECT_TRUE(DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", false));
    Dataset missing = NoteRows();
    missing.AppendRecord({"z", 1, "update only"});
    // Finding no row to update is not a failure: the save returns true and the table stays as it
    // was.
    EXPECT_TRUE(DBAccess->SaveDataSet(missing, "public.t_x", "BOOK_ID", false));
    EXPECT_EQ(Notes(), QStringList({"a=second", "b=second", "c=only"})) << "update-only inserts nothing";
}

// Guards against a save that sends commands row by row: 2000 rows have to cost as many commands as
// 3.
TEST_P(WriteBackTest, CommandsPerSaveDoNotGrowWithTheRows) {
    auto commandsToSave = [&](int count, bool insert) {
        Dataset rows = NoteRows();
        for (int i = 0; i < count; ++i)
            rows.AppendRecord({QString::number(i), i, "n"});
        // Reset directly before the save, so that commands sent by the setup or by an earlier save
        // are not counted.
        ResetDBCommandCount();
        DBAccess->SaveDataSet(rows, "public.t_x", "BOOK_ID", insert);
        return GetDBCommandCount();
    };
    const long long few = commandsToSave(3, true);
    EXPECT_EQ(commandsToSave(2000, true), few);
    EXPECT_EQ(commandsToSave(2000, false), few);
    // Column list, begin, stage, load, apply, commit; a connection returned just now is not validated.
    EXPECT_EQ(few, 6);
    ResetDBCommandCount();
    // Serves as the measure for a plain statement: without a transaction it is one command, with
    // nothing added around it.
    DBAccess->ExcSql("delete from t_x where book_id = 'none'", false);
    EXPECT_EQ(GetDBCommandCount(), 1);
}

// Bool supplies false and true, which become the suffixes Native and Odbc, so one client can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(NativeAndOdbc, WriteBackTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Odbc" : "Native"; });

// Each occurrence of a placeholder gets its own number, even when the name repeats: ":a, :b_2, :a"
// becomes $1, $2, $3, so the caller has to supply three values. Double colons of casts, text
// inside quotes, also after a doubled quote, and the := of an assignment are left alone.
TEST(PreparedStatementsTest, PlaceholdersAreNumberedAsTheSessionsUnnamedRunsNumberThem) {
    const struct {
        const char* sql;
        const char* numbered;
        int placeholders;
    } cases[] = {
        {"select :a, :b_2, :a", "select $1, $2, $3", 3},
        {"select x::int, :v::text", "select x::int, $1::text", 1},
        {"select ':a', 'it''s :b', :c", "select ':a', 'it''s :b', $1", 1},
        {"x := :y", "x := $1", 1},
        {"select 1", "select 1", 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no statement can have, so the case with 0 placeholders also
        // notices when the count is not set.
        int placeholders = -1;
        EXPECT_EQ(TPreparedStatements::Numbered(c.sql, &placeholders), QByteArray(c.numbered)) << c.sql;
        EXPECT_EQ(placeholders, c.placeholders) << c.sql;
    }
}

// Takes the result of the unnamed run as the expectation and compares the prepared runs with it
// field by field, so both paths have to agree on names, types, nulls and texts.
TEST_F(DBAccessTest, APreparedQueryReadsAndBindsWhatAnUnnamedOneDoes) {
    // The columns are chosen for their edge cases: two are called t, one is null, 1 shifted by 40
    // needs more than 32 bits, and a boolean is bound to an integer.
    const QString sql = "select :t as t, :n::integer as n, :big::bigint as big, 12.50::numeric(18,2) as num, "
                        ":r::float8 as r, true as yes, :at::timestamp as at, date '2024-02-03' as day, "
                        ":none::text as none, :b::integer as b, 1 as t";
    const TSqlParams values{QString("O'Neil \u4e66"),
                            7,
                            QVariant(static_cast<qlonglong>(1) << 40),
                            0.1,
                            QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)),
                            QVariant(),
                            true};
    const auto expected = DBAccess->OpenDataSet(sql, values);
    TPooledConn conn;
    // The first round prepares the statement and the next two reuse it, so a difference that
    // appears only on reuse is found as well.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const auto rows = DBAccess->OpenPrepared(conn.Conn(), sql, values);
        ASSERT_EQ(rows->FieldCount(), expected->FieldCount());
        ASSERT_EQ(rows->RecordCount(), 1);
        for (int i = 0; i < rows->FieldCount(); ++i) {
            SCOPED_TRACE(expected->Fields(i).FieldName().toStdString());
            EXPECT_EQ(rows->Fields(i).FieldName(), expected->Fields(i).FieldName());
            EXPECT_EQ(rows->Fields(i).DataType(), expected->Fields(i).DataType());
            EXPECT_EQ(rows->Fields(i).IsNull(), expected->Fields(i).IsNull());
            EXPECT_EQ(rows->Fields(i).AsString(), expected->Fields(i).AsString());
        }
    }
    EXPECT_EQ(conn.Conn().Prepared().Count(), 1);
}

// Counts commands to show when a statement is prepared, then checks that a rollback does not cost
// the session its prepared statement.
TEST_F(DBAccessTest, APreparedStatementIsPreparedOncePerSessionAndSurvivesAFailedTransaction) {
    TPooledConn conn;
    const QString insert = "insert into t_x (book_id, amount) values (:id, :amount)";
    ResetDBCommandCount();
    DBAccess->OpenPrepared(conn.Conn(), insert, {QString("1"), 1});
    EXPECT_EQ(GetDBCommandCount(), 2) << "the prepare and the run";
    ResetDBCommandCount();
    DBAccess->OpenPrepared(conn.Conn(), insert, {QString("2"), 2});
    EXPECT_EQ(GetDBCommandCount(), 1) << "the run alone";
    {
        // Without a Commit the end of this block rolls back. Row 3 is lost although its own insert
        // succeeded, and row 4 fails because "four" is no integer, which leaves 1, 2 and 5.
        TSessionTransaction transaction(conn.Session());
        DBAccess->OpenPrepared(conn.Conn(), insert, {QString("3"), 3});
        EXPECT_ANY_THROW(DBAccess->OpenPrepared(conn.Conn(), insert, {QString("4"), QString("four")}));
    } // rolled back
    DBAccess->OpenPrepared(conn.Conn(), insert, {QString("5"), 5});
    const auto rows = Table();
    QStringList ids;
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName("book_id").AsString();
    EXPECT_EQ(ids, (QStringList{"1", "2", "5"}));
    // The view pg_prepared_statements shows just the statements of the session that asks, so the
    // query has to run on the held session and not on another one from the pool.
    const auto named = DBAccess->OpenDataSet(
        conn.Session(), "select count(*) as n from pg_prepared_statements where name like 'tessaro%'", {});
    EXPECT_EQ(named->FieldByName("n").AsInteger(), 1);
}

// PostgreSQL refuses to run a prepared statement whose result columns have changed, and "select *"
// changes with the table. The first run after the change therefore throws, and the caller has to
// repeat it: the next one prepares anew and sees the added column.
TEST_F(DBAccessTest, APreparedQueryOverATableThatChangedItsColumnsIsPreparedAnew) {
    TPooledConn conn;
    const QString sql = "select * from t_x where book_id = :id";
    DBAccess->OpenPrepared(conn.Conn(), sql, {QString("1")});
    DBAccess->ExcSql("alter table t_x add column extra integer", false);
    EXPECT_ANY_THROW(DBAccess->OpenPrepared(conn.Conn(), sql, {QString("1")}));
    const auto rows = DBAccess->OpenPrepared(conn.Conn(), sql, {QString("1")});
    EXPECT_NE(rows->FindField("extra"), nullptr);
}

} // namespace
} // namespace tessaro::test
