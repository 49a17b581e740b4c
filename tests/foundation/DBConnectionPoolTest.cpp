/*
 * Tests the pool that lends out database connections, and the connection text that its settings
 * are turned into. The pool tests borrow with GetEffConn, give back with ReturnConn and judge the
 * result by the counts of idle and used connections. Some end a session on the server to see how
 * the loss is noticed, and others change the session opener to work over ODBC. An opener must be
 * set before the manager is built, because the manager opens its first connections while it is
 * being constructed.
 */
#include "LocalDBFixture.h"

#include <set>
#include <thread>
#include <vector>

namespace tessaro::test {
namespace {

TEST(DataSourceTest, FollowsThePortAndServerRules) {
    struct Case {
        const char* server;
        const char* port;
        const char* source;
    } const cases[] = {
        {"SRV", "1433", "SRV"},          {"SRV", "", "SRV"},          {"SRV", "  ", "SRV"},
        {".", "2433", "127.0.0.1,2433"}, {"SRV", "2433", "SRV,2433"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDBConBase::DataSource(c.server, c.port), c.source) << c.server << " " << c.port;
        // The password contains a semicolon and an equals sign and is written without quoting.
        // Reading the text back must therefore not cut at every semicolon, or it would end the
        // password after "p".
        const QString text = TDBConBase::GetConnstring(c.server, c.port, "p;w=d", "sa", "ERPDB");
        EXPECT_EQ(text, QString("Provider=SQLOLEDB.1;Password=p;w=d;Persist Security Info=True;User ID=sa;"
                                "Initial Catalog=ERPDB;Data Source=") +
                            c.source);
        const TConnectionValues back = TDBConBase::ParseConnstring(text);
        EXPECT_EQ(back.Password, "p;w=d");
        EXPECT_EQ(back.User, "sa");
        EXPECT_EQ(back.Database, "ERPDB");
    }
}

// Adds nothing to the base fixture: there is no pool at the start, so a test can first change the
// settings or the opener and then build one.
class DBConnectionPoolTest : public DBSessionFixture {};

// The idle connections work like a stack. Of the two opened at the start the second comes out
// first, and after both are returned the one given back last is on top.
TEST_F(DBConnectionPoolTest, NewPoolHoldsTwoNamedIdleConnectionsAndHandsOutTheNewestFirst) {
    DBConnManager = std::make_unique<TDBConnManager>();
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 2);
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
    TCustomerConn* first = DBConnManager->GetEffConn();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "CustomerConn2");
    EXPECT_EQ(first->UseCount(), 1);
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 1);
    TCustomerConn* other = DBConnManager->GetEffConn();
    EXPECT_EQ(other->Name(), "CustomerConn1");
    EXPECT_TRUE(DBConnManager->ReturnConn(other));
    EXPECT_TRUE(DBConnManager->ReturnConn(first));
    EXPECT_EQ(DBConnManager->GetEffConn(), first) << "the connection returned last comes out first";
    EXPECT_TRUE(DBConnManager->ReturnConn(first));
    EXPECT_FALSE(DBConnManager->ReturnConn(nullptr));
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 2);
}

// The pool grows on demand up to 15 lasting connections. The 16th to 25th are marked temporary,
// and the request after those gets null at once, so every borrower has to check for null.
TEST_F(DBConnectionPoolTest, TemporaryConnectionsBeyondFifteenAndNoneAtTwentyFive) {
    DBConnManager = std::make_unique<TDBConnManager>();
    std::vector<TCustomerConn*> out;
    for (int i = 0; i < 15; ++i) {
        out.push_back(DBConnManager->GetEffConn());
        ASSERT_NE(out.back(), nullptr);
        EXPECT_FALSE(out.back()->Temporary());
    }
    for (int i = 0; i < 10; ++i) {
        out.push_back(DBConnManager->GetEffConn());
        ASSERT_NE(out.back(), nullptr);
        EXPECT_TRUE(out.back()->Temporary()) << i;
    }
    EXPECT_EQ(DBConnManager->GetEffConn(), nullptr) << "25 live connections: the pool never waits";
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 25);
    for (TCustomerConn* conn : out)
        DBConnManager->ReturnConn(conn);
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 15) << "temporary connections are freed on return";
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
}

// As the connection returned last is lent first, a single borrower gets the same one each time,
// which is how one connection reaches 51 uses while the other stays at none.
TEST_F(DBConnectionPoolTest, ConnectionIsRetiredAfterItsFiftyFirstHandOut) {
    DBConnManager = std::make_unique<TDBConnManager>();
    TCustomerConn* conn = nullptr;
    for (int i = 1; i <= 51; ++i) {
        conn = DBConnManager->GetEffConn();
        ASSERT_EQ(conn->Name(), "CustomerConn2") << i;
        ASSERT_EQ(conn->UseCount(), i);
        DBConnManager->ReturnConn(conn);
    }
    // The return after use 51 took the connection out of the pool. From here on conn must not be
    // used, and the remaining CustomerConn1 serves the next request.
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 1);
    TCustomerConn* next = DBConnManager->GetEffConn();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name(), "CustomerConn1");
    DBConnManager->ReturnConn(next);
}

TEST_F(DBConnectionPoolTest, IdleConnectionWhoseSessionWasKilledIsDroppedAndAnotherServes) {
    DBConnManager = std::make_unique<TDBConnManager>();
    TCustomerConn* newest = DBConnManager->GetEffConn();
    int pid = 0;
    *newest->ADOConnection() << "select pg_backend_pid()", soci::into(pid);
    DBConnManager->ReturnConn(newest);
    // Waits until the server process is gone, so that its end can be seen on the idle session.
    Direct("select pg_terminate_backend(" + std::to_string(pid) + ", 10000)");

    TCustomerConn* served = DBConnManager->GetEffConn();
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(served->Name(), "CustomerConn1");
    // Of the two connections at the start one was dropped as dead and the other is lent out now,
    // so none is idle. The borrower sees nothing of the loss.
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 0) << "the killed connection left the pool";
    int answer = 0;
    *served->ADOConnection() << "select 1", soci::into(answer);
    EXPECT_EQ(answer, 1);
    DBConnManager->ReturnConn(served);
}

// Without a server, building the pool throws, whereas the connection tests return false; callers
// must be ready for both ways of reporting.
TEST_F(DBConnectionPoolTest, UnreachableServerGivesTheConnectionFailure) {
    ServerPort = "1"; // nothing listens there
    try {
        TDBConnManager pool;
        FAIL() << "the pool came into being without a server";
    } catch (const EDBError& e) {
        EXPECT_EQ(e.Message(), "数据库连接失败");
    }
    EXPECT_FALSE(TempCheckADOConn());
    EXPECT_FALSE(TempCheckADOConn(QString()));
    EXPECT_FALSE(TempCheckADOConn(TDBConBase::GetConnstring(ServerName, "1", "", UserName, DataBaseName)));
    EXPECT_THROW(DBAccess->ExcSql("select 1", false), EDBError) << "no pool at all";
}

// The test without arguments uses the current settings, the others those they are given.
// CheckDBConn throws with a message of its own when the settings are wrong, where TempCheckADOConn
// answers false.
TEST_F(DBConnectionPoolTest, ConnectionTestsSucceedWithGoodSettings) {
    EXPECT_TRUE(TempCheckADOConn());
    EXPECT_TRUE(
        TempCheckADOConn(TDBConBase::GetConnstring(ServerName, ServerPort, "", UserName, DataBaseName)));
    DBConnManager = std::make_unique<TDBConnManager>();
    EXPECT_TRUE(DBConnManager->CheckDBConn());
    EXPECT_TRUE(DBConnManager->CheckDBConn(ServerName, DataBaseName, UserName, "", ServerPort));
    try {
        DBConnManager->CheckDBConn(ServerName, DataBaseName, UserName, "", "1");
        FAIL();
    } catch (const EDBError& e) {
        EXPECT_EQ(e.Message(), "数据库连接失败,请确认数据库设置是否正确?");
    }
}

TEST_F(DBConnectionPoolTest, ConcurrentBorrowersNeverShareAConnection) {
    DBConnManager = std::make_unique<TDBConnManager>();
    constexpr int kThreads = 8;
    constexpr int kRounds = 30;
    std::atomic<int> shared{0}, failures{0};
    std::mutex lock;
    // Holds the connections that are in use at the moment. If inserting one fails, two threads
    // hold it at the same time.
    std::set<TCustomerConn*> busy;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                TCustomerConn* conn = DBConnManager->GetEffConn();
                if (!conn) {
                    ++failures;
                    continue;
                }
                {
                    std::lock_guard guard(lock);
                    if (!busy.insert(conn).second)
                        ++shared;
                }
                // Runs outside the lock, so that the queries of several threads really overlap;
                // inside it they would wait for each other and sharing could not show.
                int value = 0;
                *conn->ADOConnection() << "select 1", soci::into(value);
                {
                    std::lock_guard guard(lock);
                    // Has to come before the return: once given back, the connection may go to
                    // another thread immediately, which would find it still listed and count a
                    // false case of sharing.
                    busy.erase(conn);
                }
                DBConnManager->ReturnConn(conn);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
    // At most 8 connections are lent at a time, below the 15 from which temporary ones begin. Just
    // an upper limit is checked, because the number opened depends on timing, and 240 loans can
    // also bring a connection to its retirement.
    EXPECT_LE(DBConnManager->GetIdleConnNum(), kThreads);
}

// DelAllConn removes the idle connections at once but leaves a lent one to its borrower. That one
// is discarded when it is returned, so a later borrower does not get a connection from before the
// call.
TEST_F(DBConnectionPoolTest, DelAllConnRetiresBorrowedConnectionsOnlyWhenTheyComeBack) {
    DBConnManager = std::make_unique<TDBConnManager>();
    TCustomerConn* borrowed = DBConnManager->GetEffConn();
    DBConnManager->DelAllConn();
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 0);
    int value = 0;
    *borrowed->ADOConnection() << "select 2", soci::into(value); // still usable by its borrower
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(DBConnManager->ReturnConn(borrowed));
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 0) << "a stale connection is not kept";
    // The pool object itself stays usable after being emptied; this call opens the initial two
    // connections again.
    DBConnManager->IniMinConn();
    EXPECT_EQ(DBConnManager->GetIdleConnNum(), 2);
}

TEST_F(DBConnectionPoolTest, SessionThatDiesInsideATransactionFailsEveryLaterQueryAndIsNotReopened) {
    Direct("create table t_lost (id int)");
    DBConnManager = std::make_unique<TDBConnManager>();
    {
        TPooledConn conn;
        soci::session& session = conn.Session();
        // Declared after conn and therefore destroyed before it, so the transaction is ended while
        // the connection is still held and not after it has gone back to the pool.
        TSessionTransaction transaction(session);
        DBAccess->ExcSqlBatch(session, conn.Dialect(), {{"insert into t_lost (id) values (:id)", {1}}});
        // Asked on the same session, as the process to end is the one in which the transaction is
        // open.
        const auto pid = DBAccess->OpenDataSet(session, "select pg_backend_pid()");
        Direct("select pg_terminate_backend(" + pid->Fields(0).AsString().toStdString() + ", 10000)");

        // A session reopened here would run the rest of the transaction on its own and commit it.
        EXPECT_THROW(DBAccess->OpenDataSet(session, "select 1"), std::exception);
        EXPECT_TRUE(SessionLost(session));
        EXPECT_THROW(
            DBAccess->ExcSqlBatch(session, conn.Dialect(), {{"insert into t_lost (id) values (:id)", {2}}}),
            std::exception);
        // Commit has to throw as well; if it returned quietly, the caller would take the lost
        // insert for written.
        EXPECT_THROW(transaction.Commit(), std::exception);
    }
    // Runs after the block, so it borrows from the pool again and gets a working connection
    // although the lost one was just returned.
    const auto rows = DBAccess->OpenDataSet("select count(*) from t_lost", TSqlParams{});
    EXPECT_EQ(rows->Fields(0).AsInteger(), 0) << "nothing of the lost transaction was written";
    EXPECT_EQ(DBConnManager->GetUseConnNum(), 0);
}

TEST_F(DBConnectionPoolTest, OdbcSessionsRunTheAccessObject) {
    SetSessionOpener(
        [](const TConnectionValues& values) { return OpenOdbcSession("PostgreSQL Unicode", values); });
    DBConnManager = std::make_unique<TDBConnManager>();
    TCustomerConn* conn = DBConnManager->GetEffConn();
    ASSERT_NE(conn, nullptr);
    // Shows that the opener was really used; with a native session the rest of the test would pass
    // just as well and prove nothing about ODBC.
    EXPECT_EQ(conn->ADOConnection()->get_backend_name(), "odbc");
    DBConnManager->ReturnConn(conn);
    DBAccess->ExcSql("create table odbc_probe (id integer, name citext)", false);
    DBAccess->ExcSql("insert into odbc_probe values (:id, :name)", {7, QString("图书")});
    const auto rows =
        DBAccess->OpenDataSet("select id, name from odbc_probe where name = :name", {QString("图书")});
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("id").AsInteger(), 7);
    EXPECT_EQ(rows->FieldByName("name").AsString(), "图书");
}

// Repeats the same three failures on both clients, as each reports errors in its own way and the
// answer has to be the same. The empty opener stands for the native client.
TEST_F(DBConnectionPoolTest, UniqueViolationsAreToldApartOnBothClients) {
    const TSessionOpener openers[] = {
        {}, [](const TConnectionValues& values) { return OpenOdbcSession("PostgreSQL Unicode", values); }};
    for (const TSessionOpener& opener : openers) {
        SCOPED_TRACE(opener ? "odbc" : "native");
        SetSessionOpener(opener);
        DBConnManager = std::make_unique<TDBConnManager>();
        // Both rounds use the same database, so the table of the first one has to go before it is
        // created again.
        DBAccess->ExcSql("drop table if exists unique_probe", false);
        DBAccess->ExcSql("create table unique_probe (id integer primary key)", false);
        DBAccess->ExcSql("insert into unique_probe values (1)", false);
        // Has three outcomes: no value when the statement succeeds, otherwise whether the failure
        // was a unique violation. A statement that wrongly succeeds is thus not mistaken for
        // false.
        const auto failure = [](const QString& sql) {
            try {
                DBAccess->ExcSql(sql, TSqlParams{}, false);
            } catch (const EDBError& e) {
                return std::optional<bool>(e.UniqueViolation());
            }
            return std::optional<bool>();
        };
        EXPECT_EQ(failure("insert into unique_probe values (1)"), true);
        // A null in the key breaks a constraint too but is no duplicate, so the flag has to be
        // narrower than integrity failures in general.
        EXPECT_EQ(failure("insert into unique_probe values (null)"), false);
        EXPECT_EQ(failure("insert into no_such_table values (1)"), false);
    }
}

} // namespace
} // namespace tessaro::test
