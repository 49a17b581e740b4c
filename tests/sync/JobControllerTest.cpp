/*
 * Checks which worker thread each TMainFormFunc launcher starts, and under which conditions it
 * starts none. The fixture puts a launch hook on ActiveThreadList that turns every thread it is
 * given into a TStarted record; a test clears the records, calls a launcher and compares what was
 * added. Whether a launcher starts anything depends on shared state: the company type, the
 * stop-all flag, the stored UpSaleData row and the captions of live threads. Tests therefore set
 * that state first and let earlier threads end before the next launch.
 */
#include "PruViewThread.h"
#include "SyncComposition.h"
#include "database/OtherSetTable.h"
#include "fmUpOrLoadFunction.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "platform/uPurviewUtils.h"

#include <QDate>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <typeinfo>

namespace tessaro::test {
namespace {

/// What the active-thread list accepted.
struct TStarted {
    std::string Class;
    QString Caption;
    QString Name;
    QString Switches; // the job thread's switches that are set
    int Mode = -1;    // the maintenance mode
};

// Joins the names of the set switches in table order, so the comparison with one expected name
// also fails when a second switch is on. No switch set gives an empty string.
QString JobSwitches(const TAutoUpOrLoadThread& AThread) {
    QStringList set;
    const std::pair<const char*, bool> switches[] = {{"IsUpStockInfo", AThread.Options.IsUpStockInfo},
                                                     {"IsUpBookType", AThread.Options.IsUpBookType},
                                                     {"IsLoadBookData", AThread.Options.IsLoadBookData},
                                                     {"IsLoadOrderData", AThread.Options.IsLoadOrderData},
                                                     {"IsLoadRationData", AThread.Options.IsLoadRationData},
                                                     {"IsLoadTHData", AThread.Options.IsLoadTHData},
                                                     {"IsShowNoOrderData", AThread.Options.IsShowNoOrderData},
                                                     {"IsGetDealInfo", AThread.Options.IsGetDealInfo}};
    for (const auto& [name, on] : switches)
        if (on)
            set << name;
    return set.join(u',');
}

/// Holds its caption live until released.
class THeldThread : public TBaseThread {
public:
    explicit THeldThread(std::shared_future<void> ARelease) : FRelease(std::move(ARelease)) {}

protected:
    // Blocks until the promise behind the future is fulfilled, which keeps the thread, and with it
    // the caption, alive for as long as a test needs.
    void Run() override { FRelease.wait(); }

private:
    std::shared_future<void> FRelease;
};

class JobControllerTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here.
        // The controller then stays null, and TearDown still runs.
        if (IsSkipped())
            return;
        ActiveThreadList.SetLaunchHook([this](TBaseThread& AThread) {
            // typeid on a reference to a polymorphic object gives the class of the actual object,
            // not TBaseThread. Switches and mode start as empty and -1 and keep those values for
            // threads of other classes.
            TStarted started{typeid(AThread).name(), AThread.Caption(), AThread.Name(), {}, -1};
            if (const auto* job = dynamic_cast<const TAutoUpOrLoadThread*>(&AThread))
                started.Switches = JobSwitches(*job);
            if (const auto* maintenance = dynamic_cast<const TUpDataThread*>(&AThread))
                started.Mode = maintenance->DealType;
            // Launches can come from several threads at once, as in the two-launch test, so the
            // list is changed under the lock.
            const std::lock_guard lock(FMutex);
            FStarted.push_back(started);
        });
        controller = std::make_unique<TMainFormFunc>();
    }
    void TearDown() override {
        // The release comes before the wait, because a held thread cannot end until its promise is
        // fulfilled.
        Release();
        WaitForWorkers();
        // The hook captures this fixture, so it is removed before the fixture goes away.
        ActiveThreadList.SetLaunchHook({});
        // The flag is global; left set, it would stop the guarded launchers in the tests that
        // follow.
        IsStopAllThread = false;
        controller.reset();
        SyncRoadFixture::TearDown();
    }
    // Returns a copy taken under the lock, so a caller can go through it while further launches
    // are being recorded.
    std::vector<TStarted> Started() {
        const std::lock_guard lock(FMutex);
        return FStarted;
    }
    /// The one thread started since the last Forget, of the case's class; empty when none or several.
    TStarted TheOneStarted(const std::string& AClass) {
        const auto started = Started();
        // The ASSERT macros need a function returning void, so the count is reported with EXPECT
        // and then tested again before the first element is read.
        EXPECT_EQ(started.size(), 1u);
        if (started.size() != 1u)
            return {};
        EXPECT_EQ(started[0].Class, AClass);
        return started[0];
    }
    // Waits first, so that a thread from the previous launch is no longer live when the next
    // launcher looks for its guard caption.
    void Forget() {
        WaitForWorkers();
        const std::lock_guard lock(FMutex);
        FStarted.clear();
    }
    /// A live thread that carries the caption until Release.
    void Hold(const QString& ACaption) {
        Release();
        // A promise can be fulfilled only once, so each hold gets a fresh one, and FReleased tells
        // whether the current one is still open.
        FRelease = std::promise<void>();
        FReleased = false;
        auto thread = std::make_unique<THeldThread>(FRelease.get_future().share());
        thread->SetCaption(ACaption);
        ActiveThreadList.LaunchUnguarded(std::move(thread));
        // Drops any record of the held thread itself, so that Started shows later launches only.
        // Forget cannot be used here: it waits for the workers, and this one is meant to stay
        // blocked.
        const std::lock_guard lock(FMutex);
        FStarted.clear();
    }
    // May be called repeatedly or without a hold: the flag starts as true, and a second set_value
    // on the same promise would throw.
    void Release() {
        if (!FReleased) {
            FRelease.set_value();
            FReleased = true;
        }
    }
    // Deletes before inserting, so at most one row is left. No value means no row at all, which
    // differs from an empty string, where the row exists with an empty value.
    static void SetSaleDataMark(const std::optional<QString>& AValue) {
        Exec("delete from " + DataTable->GetKX_OtherSet() + " where SetName = 'UpSaleData'");
        if (AValue)
            Exec("insert into " + DataTable->GetKX_OtherSet() +
                     " (SetName, SetValue, Flag) values ('UpSaleData', :v, 2)",
                 {*AValue});
    }

    std::unique_ptr<TMainFormFunc> controller;

private:
    // Guards FStarted only. The promise and its flag are used from the test's own thread.
    std::mutex FMutex;
    std::vector<TStarted> FStarted;
    std::promise<void> FRelease;
    bool FReleased = true;
};

// The text of typeid names depends on the compiler, so expected classes are computed the same way
// as the recorded ones and never written out.
template <class T> std::string ClassOf() {
    return typeid(T).name();
}

// One row of a launcher table. The defaults for switches and mode equal those of TStarted, so a
// row names them only where the started thread has some.
struct TLaunchCase {
    const char* launcher;
    std::function<void(TMainFormFunc&)> launch;
    std::string cls;
    const char* caption; // the guard caption; "" for an unguarded launcher
    const char* name;    // "" where the thread keeps its own
    const char* switches = "";
    int mode = -1;
};

// The launchers that both the stop-all flag and a live thread with the same caption hold back.
// Several tests run this one table, so a new row is checked for its start, for the flag and for
// the caption guard. Kinds 2 and 5 of AutoLoadFactoryORClient expect the same caption, so a live
// thread of one also holds back the other.
std::vector<TLaunchCase> LaunchCases() {
    using F = TMainFormFunc;
    return {
        {"AutoUpStock", &F::AutoUpStock, ClassOf<TAutoUpOrLoadThread>(), "正在同步图书库存信息",
         "AutoUpStockThread", "IsUpStockInfo"},
        {"AutoUpBook", &F::AutoUpBook, ClassOf<TAutoUpBookThread>(), "正在上传图书", "AutoUpBookThread"},
        {"AutoUpBookByJH", &F::AutoUpBookByJH, ClassOf<TUpUpdateBookThread>(), "上传最近到货图书信息",
         "AutoUpBookByJHThread"},
        {"AutoStandBookISBN", &F::AutoStandBookISBN, ClassOf<TUpDataThread>(), "正在检查图书ISBN", "", "", 3},
        {"AutoUpSaleData", &F::AutoUpSaleData, ClassOf<TUpSaleDataThread>(), "正在同步商业数据信息",
         "AutoUpSaleDataThread"},
        {"AutoUpLimitBook", &F::AutoUpLimitBook, ClassOf<TUpLimitBookThread>(), "上传限购书目",
         "AutoUpLimitBookThread"},
        {"AutoLoadDownBook", &F::AutoLoadDownBook, ClassOf<TAutoUpOrLoadThread>(), "正在下载图书服务",
         "AutoLoadDownBookThread", "IsLoadBookData"},
        {"AutoLoadOrder", &F::AutoLoadOrder, ClassOf<TAutoUpOrLoadThread>(), "正在下载我收到的报订单", "",
         "IsLoadOrderData"},
        {"AutoLoadJH", &F::AutoLoadJH, ClassOf<TAutoUpOrLoadThread>(), "正在下载我收到的进货单", "",
         "IsLoadRationData"},
        {"AutoLoadTH", &F::AutoLoadTH, ClassOf<TAutoUpOrLoadThread>(), "正在下载我收到的退货单", "",
         "IsLoadTHData"},
        {"AutoLoadPruView", [](F& f) { f.AutoLoadPruView(true); }, ClassOf<TPruViewThread>(),
         "正在下载权限管理", ""},
        {"AutoLoadFactoryORClient(1)", [](F& f) { f.AutoLoadFactoryORClient(1); },
         ClassOf<TLoadFactoryORClientThread>(), "正在下载供应商信息", ""},
        {"AutoLoadFactoryORClient(2)", [](F& f) { f.AutoLoadFactoryORClient(2); },
         ClassOf<TLoadFactoryORClientThread>(), "正在下载客户信息", ""},
        {"AutoLoadFactoryORClient(5)", [](F& f) { f.AutoLoadFactoryORClient(5); },
         ClassOf<TLoadFactoryORClientThread>(), "正在下载客户信息", ""},
        {"LoadPuttJointInfo", &F::LoadPuttJointInfo, ClassOf<TLoadPuttJointInfo>(), "正在同步对接信息",
         "LoadPuttJointInfoThread"},
        {"AutoCheckUpdate", [](F& f) { f.AutoCheckUpdate(77, false, true); }, ClassOf<TUpdateThread>(),
         "正在检测新版本", "TUpdateThread"},
        {"AutoLoadCompanyMessage", &F::AutoLoadCompanyMessage, ClassOf<TAutoUpOrLoadThread>(),
         "AutoLoadCompanyMessage", "AutoLoadCompanyMessage"},
    };
}

// These launchers start their thread even with the stop-all flag set. Only the class is compared
// for them; the caption and name columns stay empty and are not read.
std::vector<TLaunchCase> UnguardedCases() {
    using F = TMainFormFunc;
    return {
        {"BookMatchByGreen", [](F& f) { f.BookMatchByGreen("F001"); }, ClassOf<TBookMatchByGreenThread>(), "",
         ""},
        {"LoadTableStatus", [](F& f) { f.LoadTableStatus("", lttOrderStatus, 77); },
         ClassOf<TLoadTableStatus>(), "", ""},
        {"B2CLoadBookType", [](F& f) { f.B2CLoadBookType("", "", 77); }, ClassOf<TB2CLoadBookType>(), "", ""},
    };
}

TEST_F(JobControllerTest, EachLauncherStartsItsThreadWithItsCaptionNameAndSwitches) {
    // Type 3 would keep the catalogue launchers from starting, and a mark of today would hold back
    // AutoUpSaleData, so both are set before the loop.
    LogInInfo.companyType = "2";
    SetSaleDataMark(std::nullopt);
    for (const auto& c : LaunchCases()) {
        SCOPED_TRACE(c.launcher);
        // Needed between rows as well: the two customer rows share a caption, and the second would
        // start nothing while the first thread is live.
        Forget();
        c.launch(*controller);
        const TStarted started = TheOneStarted(c.cls);
        EXPECT_EQ(started.Caption, QString(c.caption));
        if (*c.name) {
            EXPECT_EQ(started.Name, QString(c.name));
        }
        EXPECT_EQ(started.Switches, QString(c.switches));
        EXPECT_EQ(started.Mode, c.mode);
    }
    // The unguarded category and publisher launchers: a job thread with the category switch or none.
    Forget();
    controller->AutoUpBookType();
    controller->AutoUpPublish();
    const auto started = Started();
    // Fatal, because the lines below index both records. They stand in launch order: the category
    // job first, then the publisher job.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].Switches, "IsUpBookType");
    EXPECT_EQ(started[1].Switches, "");
}

TEST_F(JobControllerTest, TheStopAllFlagStopsEveryGuardedLauncherButNotTheThreeUnguardedOnes) {
    LogInInfo.companyType = "2";
    SetSaleDataMark(std::nullopt);
    IsStopAllThread = true;
    for (const auto& c : LaunchCases()) {
        SCOPED_TRACE(c.launcher);
        c.launch(*controller);
    }
    // These two have no row in the table, yet the flag must stop them too.
    controller->AutoUpBookType();
    controller->AutoUpPublish();
    // Nothing clears the records in between, so this single check covers the whole table and the
    // two calls above.
    EXPECT_TRUE(Started().empty());
    for (const auto& c : UnguardedCases()) {
        SCOPED_TRACE(c.launcher);
        Forget();
        c.launch(*controller);
        TheOneStarted(c.cls);
    }
}

TEST_F(JobControllerTest, ARetailStoreStartsNoneOfTheFiveCatalogueJobs) {
    LogInInfo.companyType = "3";
    using F = TMainFormFunc;
    for (const auto& launch :
         std::vector<std::function<void(F&)>>{&F::AutoUpBook, &F::AutoUpBookByJH, &F::AutoUpBookType,
                                              &F::AutoUpLimitBook, &F::AutoLoadDownBook})
        launch(*controller);
    // One check for all five launches, as the records add up.
    EXPECT_TRUE(Started().empty());
    // The stock and sale-data jobs leave the type to their callers.
    SetSaleDataMark(std::nullopt);
    controller->AutoUpStock();
    controller->AutoUpSaleData();
    EXPECT_EQ(Started().size(), 2u);
}

TEST_F(JobControllerTest, ALiveThreadOfTheGuardCaptionStopsItsKind) {
    LogInInfo.companyType = "2";
    SetSaleDataMark(std::nullopt);
    for (const auto& c : LaunchCases()) {
        SCOPED_TRACE(c.launcher);
        // Ends the thread held for the previous row; Forget would otherwise wait for a thread that
        // cannot finish.
        Release();
        Forget();
        // Takes the caption from the row, so a launcher that guards with another caption would
        // start its thread and fail here.
        Hold(c.caption);
        c.launch(*controller);
        EXPECT_TRUE(Started().empty());
    }
}

TEST_F(JobControllerTest, TwoLaunchesFromTwoThreadsAtOnceStartOneThread) {
    LogInInfo.companyType = "2";
    // Two calls need not overlap in a single attempt, so the race is run five times.
    for (int round = 0; round < 5; ++round) {
        // The fetch is held until both launches have returned, so the first thread is still live.
        std::promise<void> answer;
        const std::shared_future<void> answered = answer.get_future().share();
        // The responder keeps its own copy of the shared future, so it does not depend on the
        // local variables of this round.
        sim().setRouterResponder("mq.get", [answered](const TRecordedRequest&) {
            answered.wait();
            return QString();
        });
        std::promise<void> go;
        const std::shared_future<void> ready = go.get_future().share();
        // Both threads wait at the same gate and are let go together, which brings their guard
        // checks as close as possible.
        auto launch = [&] {
            ready.wait();
            controller->LoadPuttJointInfo();
        };
        std::thread first(launch), second(launch);
        go.set_value();
        first.join();
        second.join();
        EXPECT_EQ(Started().size(), 1u) << round;
        // Only after the count is taken may the fetch finish. Forget then waits for the worker, so
        // the next round does not meet a live caption.
        answer.set_value();
        Forget();
    }
}

// No caption guard applies here: the second call follows at once, without waiting for the first
// upload, and must still start a thread.
TEST_F(JobControllerTest, TwoCategoryUploadsStartTwoThreads) {
    LogInInfo.companyType = "2";
    controller->AutoUpBookType();
    controller->AutoUpBookType();
    EXPECT_EQ(Started().size(), 2u);
}

TEST_F(JobControllerTest, TheHandheldRightDecidesThePartnerSynchronisation) {
    // No right has been loaded yet, so the call must start nothing although the stop-all flag is
    // clear.
    controller->AutoSynCompanyInfo();
    EXPECT_TRUE(Started().empty());

    // The handler is a global, replaced just long enough for LoadMenu to read a privilege set with
    // the one function code, then put back.
    const auto saved = OnGetStrRemoteEventEx;
    OnGetStrRemoteEventEx = [](const QString&, const TRouterParams&, QString& AResult, bool& AIsSuccess) {
        AResult =
            QStringLiteral("<privilegeSetGetResponse><menus/><functions><function code=\"FUN:QVN_PDA_ON\"/>"
                           "</functions></privilegeSetGetResponse>");
        AIsSuccess = true;
    };
    UserEnvir.ERPTypeCode = QStringLiteral("1");
    PurviewManager->LoadMenu();
    OnGetStrRemoteEventEx = saved;
    // The right is tested before the stop-all flag; the flag still stops the launch.
    IsStopAllThread = true;
    controller->AutoSynCompanyInfo();
    EXPECT_TRUE(Started().empty());
    IsStopAllThread = false;
    controller->AutoSynCompanyInfo();
    const auto started = Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Mode, 4);
    EXPECT_EQ(started[0].Caption, "正在同步商家信息");
}

TEST_F(JobControllerTest, TheSaleDataUploadRunsOnceADayByTheServersDate) {
    LogInInfo.companyType = "2";
    const QString today = QDate::currentDate().toString(Qt::ISODate) + " 08:00:00";
    // Less than a day may lie between this mark and now: at 09:00 it is ten hours old. It must
    // still allow the upload, since the calendar day counts and not the hours passed.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate) + " 23:00:00";
    const struct {
        const char* label;
        std::optional<QString> mark;
        bool starts;
    } cases[] = {
        {"today", today, false},       {"yesterday", yesterday, true}, {"empty", QString(""), true},
        {"abc", QString("abc"), true}, {"no row", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Forget();
        SetSaleDataMark(c.mark);
        // CheckIsDo answers whether the day's work is done, so the expected value is the opposite
        // of starts. Values that are no date count as not done.
        EXPECT_EQ(TMainFormFunc::CheckIsDo(nullptr, "UpSaleData"), !c.starts);
        controller->AutoUpSaleData();
        EXPECT_EQ(Started().size(), c.starts ? 1u : 0u);
    }
    // A finished upload records the day as the upload thread does: a second launch the same day starts
    // nothing.
    Forget();
    SetSaleDataMark(std::nullopt);
    controller->AutoUpSaleData();
    // The mark is written after the upload thread has ended, and the records are cleared again, so
    // the final check speaks of the second launch alone.
    WaitForWorkers();
    UpdateDoDateTime(nullptr, "UpSaleData");
    Forget();
    controller->AutoUpSaleData();
    EXPECT_TRUE(Started().empty());
}

TEST_F(JobControllerTest, AFailingDayQueryGivesFalseAndOneErrorLogRow) {
    Exec("delete from " + DataTable->GetT_Error_LOG());
    // With the table renamed the query has to fail. The name is restored before the checks, as
    // other tests read and write this table.
    Direct("alter table zcd34.kx_otherset rename to kx_otherset_away");
    const bool done = TMainFormFunc::CheckIsDo(nullptr, "UpSaleData");
    Direct("alter table zcd34.kx_otherset_away rename to kx_otherset");
    // The same answer as for a missing mark, so a failed query reads as not done.
    EXPECT_FALSE(done);
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_Error_LOG() +
                    " where MessageTitle = '检查当是否已处理' and MESSAGE_Type = 'UpSaleData'"
                    " and LOG_ID like 'UpSaleData%'"),
              "1");
}

TEST_F(JobControllerTest, TheHomePageMessagesNeedTheirCreationHook) {
    Exec("delete from " + DataTable->GetT_Error_LOG());
    controller->AutoLoadMsgCaution();
    controller->AutoLoadMsgCaution();
    EXPECT_TRUE(Started().empty());
    // Two calls without a factory leave one row, so the missing hook is logged the first time
    // only.
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_Error_LOG() +
                    " where MESSAGE_Type = 'TMainFormFunc.AutoLoadMsgCaution'"),
              "1");
    // The factory returns a plain thread without setting a caption, so the caption expected below
    // must come from the controller.
    controller->SetMsgCautionThreadFactory([] { return std::make_unique<TBaseThread>(); });
    controller->AutoLoadMsgCaution();
    const auto started = Started();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Caption, "正在下载首页消息");
}

} // namespace
} // namespace tessaro::test
