/*
 * Tests how TMaxID hands out document numbers and book ids against a PostgreSQL copy of the ERP
 * procedures. The edition set by UseEdition decides the road, that is, which procedure is called
 * and whether the number comes back directly or through a token's table. The fixture replaces the
 * clock and the sleeper, so pauses are recorded and take no real time. Tests that expect a certain
 * number empty erp_code_counter first, because counters go on from one call to the next. Locking,
 * rollback and concurrency are tested with real sessions and threads.
 */
#include "MaxID.h"

#include "Clock.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"
#include "database/uDBUtils.h"

#include <QFile>
#include <QSet>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <soci/postgresql/soci-postgresql.h>
#include <thread>
#include <vector>

namespace tessaro::erp {
namespace {

using test::ErpEdition;
namespace ErpEditions = test::ErpEditions;

// Gives the tests a clock that stands still. The clock hook reads m_now, the sleeper and Pass move
// it, and m_sleepLock guards both it and m_sleeps because the concurrency tests call in from
// several threads.
class MaxIDTest : public test::ErpDBFixture {
protected:
    void SetUp() override {
        test::ErpDBFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        // Time moves only when the numbering waits, or when a test lets it pass.
        Clock::SetSteady([this] {
            std::lock_guard lock(m_sleepLock);
            return m_now;
        });
        // A wait is noted and added to the clock at once, so the numbering sees the time as gone
        // by when the sleeper returns.
        m_maxID.SetSleeper([this](std::chrono::milliseconds AWait) {
            std::lock_guard lock(m_sleepLock);
            m_sleeps.push_back(AWait);
            m_now += AWait;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and has to be gone before the fixture is
        // destroyed.
        Clock::SetSteady({});
        test::ErpDBFixture::TearDown();
    }
    // Lets time go by without an entry in m_sleeps, so that only waits asked for by the numbering
    // are counted.
    void Pass(std::chrono::milliseconds ATime) {
        std::lock_guard lock(m_sleepLock);
        m_now += ATime;
    }

    // A connection of the test's own, for transactions that it begins and ends itself.
    std::unique_ptr<soci::session> Session() const {
        return std::make_unique<soci::session>(soci::postgresql, m_db->connectionString());
    }
    // The procedure and token of the newest logged call, as "name|token". A null token turns into
    // a blank, as it would otherwise make the whole text null.
    std::string LastCall() const {
        return Scalar("select procedure_name || '|' || coalesce(token, '') from erp_procedure_call "
                      "order by call_no desc limit 1");
    }

    TMaxID m_maxID;
    std::mutex m_sleepLock;
    std::vector<std::chrono::milliseconds> m_sleeps;
    // Begins an hour after the clock's epoch and so differs from a default time point.
    std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};
};

struct RoadCase {
    const char* name;
    ErpEdition edition;
    TNumberRoad road;
};

// Several tests pick entries 0, 1 and 5 to get one edition for each of the three roads. Reordering
// or inserting rows changes what those tests cover.
const RoadCase kRoads[] = {
    {"U", ErpEditions::U, TNumberRoad::Serial},     {"X", ErpEditions::X, TNumberRoad::SerialToken},
    {"A", ErpEditions::A, TNumberRoad::Custom},     {"E", ErpEditions::E, TNumberRoad::Custom},
    {"F", ErpEditions::F, TNumberRoad::Custom},     {"general", ErpEditions::General, TNumberRoad::Custom},
    {"low", ErpEditions::Low, TNumberRoad::Custom},
};

TEST_F(MaxIDTest, EachEditionTakesItsNumberFromItsOwnRoad) {
    for (const RoadCase& c : kRoads) {
        SCOPED_TRACE(c.name);
        // Each edition counts from 000001 again; without this the second one would begin at 000003
        // for XS.
        Direct("delete from erp_code_counter");
        VersionSerial = "U"; // the low version keeps the letter of an earlier login
        UseEdition(c.edition);
        ASSERT_EQ(TMaxID::CurrentRoad(), c.road);
        // Longer than the 200 ms pause, so the last number of the previous edition causes no wait
        // in this round.
        Pass(std::chrono::seconds(1));
        m_sleeps.clear();

        // Class and station together choose the counter: the two XS numbers follow each other,
        // while GR at 01 and XT at 02 each begin at 000001.
        EXPECT_EQ(m_maxID.GetMaxID("XS", "01", 0, ""), "XS01000001");
        EXPECT_EQ(m_maxID.GetMaxID("XS", "01", 0, ""), "XS01000002");
        EXPECT_EQ(m_maxID.GetMaxID("GR", "01", 1, ""), "GR01000001");
        EXPECT_EQ(m_maxID.GetMaxID("XT", "02", 2, "9.90"), "XT02000001");

        // Read after the XT call, so the token found here belongs to XT02000001.
        const std::string call = LastCall();
        switch (c.road) {
        case TNumberRoad::Serial:
            // Nothing after the bar means that the call was logged without a token.
            EXPECT_EQ(call, "Up_CREATECustomCodeSerial|");
            break;
        case TNumberRoad::SerialToken: {
            const std::string token = call.substr(call.find('|') + 1);
            ASSERT_EQ(call.substr(0, call.find('|')), "Up_CREATECustomCodeSerial");
            // The number went into the token's table only: the in/out code came back blank.
            EXPECT_EQ(Scalar("select value_1 from tempdb.\"" + token + "\""), "XT02000001");
            break;
        }
        case TNumberRoad::Custom:
            EXPECT_EQ(call, "Up_CREATECustomCode|");
            break;
        }
        // The general road keeps its pause between two numbers: the first of the four waits for nothing.
        const auto expectedSleeps = c.road == TNumberRoad::Custom ? 3u : 0u;
        // Four numbers have three gaps between them, hence three waits on the general road and
        // none on the others.
        EXPECT_EQ(m_sleeps.size(), expectedSleeps);
        for (const auto wait : m_sleeps)
            EXPECT_EQ(wait, std::chrono::milliseconds(200));
    }
}

TEST_F(MaxIDTest, ThePauseComesBeforeTheNextNumberAndNeverWhileTheCallerHoldsOne) {
    using std::chrono::milliseconds;
    struct PauseCase {
        const char* name;
        milliseconds pause;
        milliseconds between; ///< time passed between the two numbers
        std::vector<milliseconds> waits;
    };
    // The wait is the pause less the time already passed: 200 - 50 leaves 150, and 250 leaves
    // nothing to wait for. An empty list means that the sleeper was not called at all.
    const PauseCase cases[] = {
        {"back to back", milliseconds(200), milliseconds(0), {milliseconds(200)}},
        {"the rest of the pause", milliseconds(200), milliseconds(50), {milliseconds(150)}},
        {"the pause already passed", milliseconds(200), milliseconds(250), {}},
        {"pause switched off", milliseconds(0), milliseconds(0), {}},
    };
    UseEdition(ErpEditions::General);
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses up any pause left over from the case before, so the first number below never waits.
        Pass(std::chrono::seconds(1));
        m_maxID.SetPause(c.pause);
        m_sleeps.clear();
        auto session = Session();
        soci::transaction transaction(*session);
        // Inside the caller's transaction the counter row stays locked until it ends: no wait after the call.
        EXPECT_FALSE(m_maxID.GetMaxID("XS", "01", 0, "", session.get()).isEmpty());
        EXPECT_TRUE(m_sleeps.empty());
        // Has to come before the next number, which is drawn without this session and would block
        // on the locked counter row.
        transaction.commit();
        Pass(c.between);
        EXPECT_FALSE(m_maxID.GetMaxID("XS", "01", 0, "").isEmpty());
        // Compares the whole list, so an additional wait fails as well as one of the wrong length.
        EXPECT_EQ(m_sleeps, c.waits);
    }
}

TEST_F(MaxIDTest, ANumberDrawnWithTheWritesIsTheNextOneAndKeepsTheRoadsPause) {
    Direct("create table t_drawn (no varchar(40), memo varchar(40))");
    for (const RoadCase& c : kRoads) {
        if (c.road == TNumberRoad::SerialToken)
            continue; // its number comes from the token's table, after the call
        SCOPED_TRACE(c.name);
        Direct("delete from erp_code_counter");
        Direct("delete from t_drawn");
        VersionSerial = "U";
        UseEdition(c.edition);
        ASSERT_TRUE(TMaxID::DrawsInCommand());
        m_maxID.SetPause(std::chrono::milliseconds(200));
        Pass(std::chrono::seconds(1));
        // Takes 000001 the usual way, so the command must draw 000002, and starts the pause that
        // it has to respect.
        EXPECT_EQ(m_maxID.GetMaxID("XS", "01", 0, ""), "XS01000001");
        m_sleeps.clear();

        const PgSqlDialect dialect;
        // An SQL expression that stands for the number. It goes into the insert texts unquoted,
        // because the number is not known until the command runs.
        const QString number = TMaxID::NumberRef(dialect);
        // Puts the drawing and both inserts into one command. Both use the name :m, yet each keeps
        // its own value, "a" and "b".
        const TSqlBatchItem command = TMaxID::DrawingCommand(
            dialect, "XS", "01",
            {{"INSERT INTO t_drawn (no, memo) VALUES (" + number + ", :m)", {QStringLiteral("a")}},
             {"INSERT INTO t_drawn (no, memo) VALUES (" + number + ", :m)", {QStringLiteral("b")}}});
        auto session = Session();
        // The command is run through DBAccess and not by TMaxID, so the pause has to be waited out
        // before it.
        m_maxID.AwaitDrawing();
        const auto answer = DBAccess->OpenDataSet(*session, command.Sql, command.Params);
        EXPECT_EQ(TMaxID::TakeNumber(*answer, "XS", "01"), "XS01000002");
        // Both rows carry the one number that TakeNumber read from the answer, so the number was
        // drawn once and not once per insert.
        EXPECT_EQ(Scalar("select string_agg(no || '|' || memo, ',' order by memo) from t_drawn"),
                  "XS01000002|a,XS01000002|b");
        // Only the general road waits between two numbers, drawn either way.
        EXPECT_EQ(m_sleeps.size(), c.road == TNumberRoad::Custom ? 1u : 0u);
    }
}

TEST_F(MaxIDTest, UnknownStationRaisesOnEveryRoadAndNamesTheCall) {
    for (const RoadCase& c : kRoads) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
        try {
            m_maxID.GetMaxID("XS", "99", 0, "");
            // Reached only if the unknown station 99 raised nothing, which would otherwise let the
            // test pass.
            ADD_FAILURE() << "no exception";
        } catch (const EDBError& e) {
            const QString procedure =
                c.road == TNumberRoad::Custom ? "Up_CREATECustomCode" : "Up_CREATECustomCodeSerial";
            // The space matters: "Up_CREATECustomCode" is also the beginning of the longer name,
            // and without it the check could not tell the two apart.
            EXPECT_TRUE(e.Message().startsWith(procedure + " ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("XS")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("99")) << e.Message().toStdString();
        }
    }
}

TEST_F(MaxIDTest, ProcedureFailureRaises) {
    UseEdition(ErpEditions::U);
    // With the procedure gone the database itself reports the error, and it must reach the caller
    // as EDBError.
    Direct("drop function up_createcustomcodeserial");
    EXPECT_THROW(m_maxID.GetMaxID("XS", "01", 0, ""), EDBError);
}

TEST_F(MaxIDTest, SqlServerTextOfEachCallMatchesTheGoldenFile) {
    // The dialect only builds text, so no SQL Server is needed. The token is fixed to keep the
    // text the same on each run.
    const MsSqlDialect dialect;
    QString text;
    for (const auto& [name, road] :
         {std::pair{"U", TNumberRoad::Serial}, std::pair{"X", TNumberRoad::SerialToken},
          std::pair{"other", TNumberRoad::Custom}})
        text += QString("-- %1\n%2\n\n")
                    .arg(name,
                         TMaxID::CallText(dialect, road, "0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E").join("\n"));
    // To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/QuillonTests --gtest_filter='*Golden*'
    QFile file(QStringLiteral(TESSARO_GOLDEN_DIR) + "/NumberCalls.mssql.sql");
    // With the variable set the file is rewritten and nothing is compared, so a pass in that mode
    // proves nothing about the text.
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
}

TEST_F(MaxIDTest, ConcurrentCallersGetDifferentNumbersOnEveryRoad) {
    // One edition for each road: U, X and general.
    for (const RoadCase& c : {kRoads[0], kRoads[1], kRoads[5]}) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
        std::mutex lock;
        QSet<QString> numbers;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 25; ++i) {
                    try {
                        // The number is drawn outside the lock, so the eight callers really
                        // overlap. Only the insert into the QSet, which is not safe to change from
                        // several threads, is guarded.
                        const QString number = m_maxID.GetMaxID("SD", "01", 0, "");
                        std::lock_guard guard(lock);
                        numbers.insert(number);
                    } catch (const std::exception&) {
                        // An exception that left the thread's function would end the whole
                        // program, so failures are counted here and checked after the join.
                        ++failures;
                    }
                }
            });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
        // 8 threads times 25 numbers. The set keeps a repeated number once, so a duplicate brings
        // the size below 200.
        EXPECT_EQ(numbers.size(), 200);
        Direct("delete from erp_code_counter");
    }
}

TEST_F(MaxIDTest, TransactionHoldsTheNumberUntilItEnds) {
    for (const RoadCase& c : {kRoads[0], kRoads[1], kRoads[5]}) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
        Direct("delete from erp_code_counter");
        // The counter runs on between the two passes: the first takes 1 and commits, so the next
        // is 2; the second takes 3 and rolls back, so the next is 3 again.
        for (const bool commit : {true, false}) {
            auto first = Session();
            auto second = Session();
            soci::transaction firstTx(*first);
            const QString taken = m_maxID.GetMaxID("XS", "01", 0, "", first.get());

            soci::transaction secondTx(*second);
            // Needs a thread of its own because the call blocks. A deferred launch would not start
            // before get() and no lock wait would show.
            auto waiting = std::async(std::launch::async,
                                      [&] { return m_maxID.GetMaxID("XS", "01", 0, "", second.get()); });
            // The second caller blocks on the counter row that the first transaction holds.
            bool blocked = false;
            // Asks up to 500 times at 10 ms, about five seconds, since the other thread needs a
            // moment to reach the lock.
            for (int i = 0; i < 500 && !blocked; ++i) {
                blocked = Scalar("select count(*) from pg_stat_activity where wait_event_type = 'Lock' and "
                                 "datname = current_database()") == "1";
                if (!blocked)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_TRUE(blocked);
            // Asks without waiting; timeout means that the call is still running.
            EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
            if (commit)
                firstTx.commit();
            else
                firstTx.rollback();
            // Safe only after the first transaction has ended, because until then the call holds
            // out for its row lock. An error in the other thread is rethrown here.
            const QString next = waiting.get();
            secondTx.commit();
            // A rolled-back document gives its number back to the next caller.
            const int step = commit ? 1 : 0;
            // The last six digits are the counter: one higher after a commit, the same after a
            // rollback.
            EXPECT_EQ(next.right(6).toInt(), taken.right(6).toInt() + step) << taken.toStdString();
        }
    }
}

TEST_F(MaxIDTest, NamedCallLeavesUnnamedParametersAtTheirDefaults) {
    // Only three of the seven parameters are named: serial, as_update, token and the trailing one
    // the adapter never knows keep their defaults.
    const QString sql = CurrentSqlDialect().procedureCall(
        "Up_CREATECustomCodeSerial", {{"receipts_class"}, {"as_station_id"}, {"code", true}}, true);
    auto session = Session();
    // The values follow the order of the names above: class JT, station 01 and a blank for code,
    // which comes back filled.
    const auto rows = DBAccess->OpenDataSet(*session, sql, {"JT", "01", ""});
    EXPECT_EQ(rows->FieldByName("code").AsString(), "JT01000001");
    EXPECT_EQ(rows->FieldByName("RETURN_VALUE").AsInteger(), 0);
}

TEST_F(MaxIDTest, BookIdsCountUpTheHighestCounterOfTheIsbnAndPrice) {
    struct Case {
        const char* name;
        std::vector<std::string> existing; // ids of ISBN 9787111111113 at 25.00
        const char* expected;
    };
    // An id is the ISBN, the price without its point and a counter padded to three digits, so 007
    // leads to 008 and 999 to 1000. Compared as text, 999 would beat 1000 and the next id would be
    // 1000 again, which is already taken.
    const Case cases[] = {
        {"none", {}, "97871111111132500001"},
        {"after seven", {"97871111111132500007", "97871111111132500003"}, "97871111111132500008"},
        {"past the padding", {"97871111111132500999"}, "978711111111325001000"},
        {"by value, not as text", {"97871111111132500999", "978711111111325001000"}, "978711111111325001001"},
        {"not a number counts 0", {"9787111111113", "97871111111132500abc"}, "97871111111132500001"},
    };
    for (const Case& c : cases) {
        // Clears by ISBN alone, so the row at 25.10 from the round before goes too and its id can
        // be inserted again.
        Direct("delete from db_product where h_isbn = '9787111111113'");
        for (const auto& id : c.existing)
            Direct("insert into db_product (h_id, h_isbn, h_output_price) values ('" + id +
                   "', '9787111111113', 25.00)");
        // Same ISBN, another price: never counted.
        Direct("insert into db_product (h_id, h_isbn, h_output_price) values ('97871111111132500500', "
               "'9787111111113', 25.10)");
        // "2500" goes into the id, while "25.00" finds the rows by their price. The row at 25.10
        // has the same id prefix, so searching by prefix would give 501.
        const QString id = m_maxID.GetMaxID("9787111111113", "2500", 3, "25.00");
        EXPECT_EQ(id, c.expected) << c.name;
    }
    // The rows of the last case are still there and none has a numeric counter, so the highest is
    // "0". With kind 0 the answer is blank.
    EXPECT_EQ(m_maxID.GetMaxTableNo("9787111111113", "2500", 3, "", "25.00"), "0");
    EXPECT_EQ(m_maxID.GetMaxTableNo("9787111111113", "2500", 0, "", "25.00"), "");
}

TEST_F(MaxIDTest, OdbcSessionsTakeNumbersOnEveryRoad) {
    // Production reaches the ERP through ODBC: the calls must bind there too.
    DBConnManager.reset();
    // Set after the old manager is gone and before the new one is made, so that the new manager
    // opens its sessions through ODBC.
    SetSessionOpener(
        [](const TConnectionValues& values) { return OpenOdbcSession("PostgreSQL Unicode", values); });
    DBConnManager = std::make_unique<TDBConnManager>();
    for (const RoadCase& c : {kRoads[0], kRoads[1], kRoads[5]}) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
        Direct("delete from erp_code_counter");
        EXPECT_EQ(m_maxID.GetMaxID("XS", "01", 0, ""), "XS01000001");
    }
    // ISBN, then 5970 for the price 59.70, then the first counter 001.
    EXPECT_EQ(m_maxID.GetMaxID("9787020002207", "5970", 3, "59.70"), "97870200022075970001");
}

} // namespace
} // namespace tessaro::erp
