/*
 * Runs the background job against a simulated platform and a real database, and checks which
 * downloads and counters its option switches start. Each test sets the switches, runs the job, and
 * then reads the recorded requests, the recorded window messages and the database tables. Company
 * type, connection state and the navigation gate hMutex are globals shared with the job, so a test
 * that changes one within a sequence must restore it before the next step relies on it.
 */
#include "SyncComposition.h"
#include "uMsgUtils.h"

#include <gtest/gtest.h>
#include <set>

namespace tessaro::test {
namespace {

using TSwitches = std::function<void(TAutoUpOrLoadThread&)>;

class AutoUpOrLoadThreadTest : public SyncRoadFixture {
protected:
    // Collected as a set, so repeated calls of one method count once and their order does not
    // matter.
    std::set<QString> IncrementCalls() {
        std::set<QString> calls;
        for (const auto& r : sim().requests())
            if (r.RouterMethod.endsWith(".increment.get"))
                calls.insert(r.RouterMethod);
        return calls;
    }
    std::set<unsigned> PostedCounters() {
        std::set<unsigned> posted;
        for (const auto& e : messages().Entries())
            if (e.kind == RecordingDispatcher::Kind::Post)
                posted.insert(e.message.Msg);
        return posted;
    }
    static TSwitches AllDownloads() {
        return [](TAutoUpOrLoadThread& t) {
            t.Options.IsLoadOrderData = t.Options.IsLoadRationData = t.Options.IsLoadTHData = true;
            t.Options.IsLoadOrderTable = t.Options.IsLoadRationTable = t.Options.IsLoadTHTable = true;
        };
    }
};

// Type 2 expects exactly the union of types 1 and 3, for the calls as for the counters: six
// counters of type 1 and four of type 3 make its ten. The sets are compared for equality, so an
// extra counter fails the test as a missing one does.
TEST_F(AutoUpOrLoadThreadTest, TheCompanyTypeDecidesWhichDownloadsAndCountersRun) {
    const struct {
        const char* type;
        std::set<QString> calls;
        std::set<unsigned> counters;
    } cases[] = {
        {"1",
         {"receiveorder.increment.get", "receivereject.increment.get"},
         {WM_ORDER_COUNT, WM_UPPX_COUNT, WM_PENDING_BOOK_COUNT, WM_CONFLICT_BOOK_COUNT, WM_TH_COUNT,
          WM_CLIENT_NOMATCH_COUNT}},
        {"2",
         {"receiveorder.increment.get", "receiveallot.increment.get", "receivereject.increment.get"},
         {WM_ORDER_COUNT, WM_UPPX_COUNT, WM_PENDING_BOOK_COUNT, WM_CONFLICT_BOOK_COUNT, WM_RATION_COUNT,
          WM_UPTH_COUNT, WM_UPORDER_COUNT, WM_TH_COUNT, WM_SUPPLIER_NOMATCH_COUNT, WM_CLIENT_NOMATCH_COUNT}},
        {"3",
         {"receiveallot.increment.get"},
         {WM_RATION_COUNT, WM_UPTH_COUNT, WM_UPORDER_COUNT, WM_SUPPLIER_NOMATCH_COUNT}},
    };
    // Every case turns on the same switches, so a difference in the result comes from the company
    // type alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        sim().clearRequests();
        messages().Clear();
        LogInInfo.companyType = c.type;
        RunJob([](TAutoUpOrLoadThread& t) {
            AllDownloads()(t);
            t.Options.IsGetDealInfo = true;
        });
        EXPECT_EQ(IncrementCalls(), c.calls);
        EXPECT_EQ(PostedCounters(), c.counters);
    }
}

TEST_F(AutoUpOrLoadThreadTest, CountersPostWhatIsStillToProcess) {
    // State 0 and null both count as still to process, 1 and 2 do not: O1 and O2 make the expected
    // 2.
    Direct("insert into zcd34.kx_receive_order (order_id, state) values ('O1', 0), ('O2', null), ('O3', 1), "
           "('O4', 2)");
    Direct("insert into zcd34.kx_receive_allot (allot_id, state) values ('A1', 0)");
    RunJob([](TAutoUpOrLoadThread& t) {
        t.Options.IsGetOrderCount = t.Options.IsGetRationCount = t.Options.IsGetTHCount = true;
        t.Options.IsGetNoMatchClientCount = t.Options.IsGetNoMatchFactoryCount = true;
    });
    EXPECT_EQ(LastCount(WM_ORDER_COUNT), 2);
    EXPECT_EQ(LastCount(WM_RATION_COUNT), 1);
    EXPECT_EQ(LastCount(WM_TH_COUNT), 0);
    EXPECT_TRUE(Posted(WM_CLIENT_NOMATCH_COUNT));
    EXPECT_TRUE(Posted(WM_SUPPLIER_NOMATCH_COUNT));
    for (const auto& e : messages().Entries())
        EXPECT_EQ(e.target, SyncComposition::kMainWindow);

    messages().Clear();
    // Called directly on a job that is never started, so nothing else can post a message here.
    auto job = std::make_unique<TAutoUpOrLoadThread>();
    job->GetNoMatchClientOrFactoryCount(5);
    EXPECT_TRUE(messages().Entries().empty()) << "other kinds post nothing";
}

// The job is stopped before it starts in both rounds. With the forced switch the pending and
// conflict counts still arrive; with the ordinary switch nothing does, and the order count is
// missing in both.
TEST_F(AutoUpOrLoadThreadTest, AForcedBookCountRunsEvenWhenTheJobWasStoppedFirst) {
    for (const bool forced : {true, false}) {
        SCOPED_TRACE(forced);
        messages().Clear();
        TAutoUpOrLoadThread job;
        job.Options.IsForceGetPendingBookCount = forced;
        job.Options.IsGetPendingBookCount = !forced;
        job.Options.IsGetOrderCount = true;
        job.Terminate();
        job.Start();
        ASSERT_TRUE(job.wait(30000));
        EXPECT_EQ(Posted(WM_PENDING_BOOK_COUNT), forced);
        EXPECT_EQ(Posted(WM_CONFLICT_BOOK_COUNT), forced);
        EXPECT_FALSE(Posted(WM_ORDER_COUNT));
    }
}

TEST_F(AutoUpOrLoadThreadTest, AStoppedJobDoesNotWaitForTheNavigationPage) {
    hMutex.Close();
    TAutoUpOrLoadThread job;
    job.Options.IsGetOrderCount = true;
    // The page wait is far longer than the 20 seconds allowed below, so a job that sat out the
    // wait would fail the check.
    job.NavigateWaitMs = 60000;
    job.Terminate();
    job.Start();
    EXPECT_TRUE(job.wait(20000)) << "the stopped job waited for the page";
    // The check above does not end the test when it fails. Opening the gate and waiting again lets
    // the job finish before it goes out of scope.
    hMutex.Open();
    job.wait();
    EXPECT_FALSE(Posted(WM_ORDER_COUNT));
    // Giving up because of a stop is not logged as an error, unlike the timed-out wait in the next
    // test.
    EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message_type = 'GetDealInfo'"), 0);
}

TEST_F(AutoUpOrLoadThreadTest, TheCountingPassWaitsForTheNavigationPageAndAlwaysGivesTheGateBack) {
    hMutex.Close();
    // The gate stays closed longer than the 100 ms wait, so the pass gives up: no counter is
    // posted and one error is logged.
    RunJob([](TAutoUpOrLoadThread& t) {
        t.Options.IsGetOrderCount = true;
        t.NavigateWaitMs = 100;
    });
    EXPECT_FALSE(Posted(WM_ORDER_COUNT));
    EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message_type = 'GetDealInfo'"), 1);

    hMutex.Open();
    // A counter that raises ends the pass; the next pass still gets the gate.
    Direct("alter table zcd34.kx_receive_order rename to kx_receive_order_gone");
    // The order count now reads a table that is gone, so the pass fails after it has got through
    // the gate.
    RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsGetOrderCount = true; });
    // The table gets its name back before the checks, because the next pass has to count in it.
    Direct("alter table zcd34.kx_receive_order_gone rename to kx_receive_order");
    EXPECT_FALSE(Posted(WM_ORDER_COUNT));
    // Had the failed pass kept the gate, this one would run out its 2000 ms and post nothing. The
    // table is empty, hence a count of 0.
    RunJob([](TAutoUpOrLoadThread& t) {
        t.Options.IsGetOrderCount = true;
        t.NavigateWaitMs = 2000;
    });
    EXPECT_EQ(LastCount(WM_ORDER_COUNT), 0);
}

TEST_F(AutoUpOrLoadThreadTest, ADownloadStepTellsTheUserWhatCame) {
    struct Expected {
        QStringList desktop;
        QStringList actions;
        bool refresh;
        bool iconic;
    };
    // An empty but valid reply stays quiet even with showNoData on; that switch matters when no
    // reply came at all. An error reply is reported with the switch off.
    const struct {
        const char* name;
        std::function<void(SyncRoadFixture&)> arrange;
        bool showNoData;
        Expected expected;
    } cases[] = {
        {"documents",
         [](SyncRoadFixture&) {},
         false,
         {{"已成功下载 2 笔 我收到的报订单, 请查收!"}, {"1;frmLoadOrder"}, true, true}},
        {"a valid reply without documents", [](SyncRoadFixture&) {}, true, {{}, {}, false, false}},
        {"an error reply", [](SyncRoadFixture&) {}, false, {{"下载报订单异常"}, {""}, false, false}},
        {"offline, shown",
         [](SyncRoadFixture&) { FInternetState = false; },
         true,
         {{"没有报订单可下载"}, {""}, false, false}},
        {"offline, quiet", [](SyncRoadFixture&) { FInternetState = false; }, false, {{}, {}, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().Clear();
        Direct("delete from zcd34.kx_receive_order_item");
        Direct("delete from zcd34.kx_receive_order");
        const QString name = c.name;
        // The case name chooses the reply: any name other than "documents" or one starting with
        // "an error" gets an empty batch, the offline cases included.
        if (name == "documents")
            Deliver("order", "T", {{"O1", "P1", {"R1"}}, {"O2", "P1", {"R2"}}});
        else if (name.startsWith("an error"))
            sim().setRouterReply("receiveorder.increment.get", PlatformSimulator::errorDocument("40", "错"));
        else
            Deliver("order", "T", {});
        c.arrange(*this);
        RunJob([&c](TAutoUpOrLoadThread& t) {
            t.Options.IsLoadOrderData = true;
            t.Options.IsShowNoOrderData = c.showNoData;
            t.Options.IsNotifyOrderData = true;
        });
        // Put back before the checks so that the next case starts online.
        FInternetState = true;
        EXPECT_EQ(DesktopTexts(), c.expected.desktop);
        QStringList actions;
        bool refresh = false, iconic = false;
        for (const auto& e : messages().Entries()) {
            // A desktop message without text adds an empty entry, so {""} means one message with
            // no action and {} means no message.
            if (e.message.Msg == WM_DESKTOP_MESSAGE)
                actions << e.message.LText.value_or(QString());
            refresh |= e.kind == RecordingDispatcher::Kind::SendToForm && e.formName == "frmLoadOrder" &&
                       e.message.Msg == WM_REFRESH_DATA && e.message.LText == QString("0");
            iconic |= e.message.Msg == WM_NOTE_ICONIC;
        }
        EXPECT_EQ(actions, c.expected.actions);
        EXPECT_EQ(refresh, c.expected.refresh);
        EXPECT_EQ(iconic, c.expected.iconic);
        // The order count switch is never set here; the count is posted by the download step
        // itself, and only when documents came.
        EXPECT_EQ(Posted(WM_ORDER_COUNT), c.expected.refresh) << "the step's counter follows new documents";
    }
}

} // namespace
} // namespace tessaro::test
