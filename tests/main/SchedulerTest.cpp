/*
 * Drives the main form's timer slots and message handler by hand and looks at which threads they
 * start. Time is simulated: the tests set the fixture's clock and call the slot directly, so no
 * test waits for a real interval. The job settings are written to the parameter nodes first, then
 * a tick reads them, and the started threads are inspected through JobThreads(), through started
 * or through a launch hook. Several switches and user names are globals shared by the tests, so
 * those who change them put them back before they end.
 */
#include "DatabaseOutage.h"
#include "MainFormFixture.h"
#include "business/BaseInfoUtils.h"
#include "database/OtherSetTable.h"
#include "settings/uFunctionUitls_Param.h"

#include <stdexcept>

namespace tessaro::test {
namespace {

// The interval text is trimmed and read as minutes. Zero and empty text mean the job is not due,
// even after an hour, while a negative value makes it due at once, here after 0 minutes. The last
// run moves to now only when the job is found due, so 4 of 5 minutes leave it alone and the
// waiting time goes on adding up.
TEST(IsTaskDue, FlagAndMinutesDecide) {
    const QDateTime last(QDate(2026, 3, 2), QTime(9, 0));
    const struct {
        bool flag;
        const char* minutes;
        int afterMinutes;
        bool due;
        bool moved;
    } cases[] = {
        {true, "5", 4, false, false},  {true, "5", 5, true, true},   {true, " 5 ", 6, true, true},
        {true, "0", 60, false, false}, {true, "", 60, false, false}, {true, "-3", 0, true, true},
        {false, "5", 60, true, false}, // a job switched off keeps what it had
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minutes) + (c.flag ? " on" : " off"));
        bool due = !c.flag; // an off job keeps its earlier value
        QDateTime lastRun = last;
        const QDateTime now = last.addSecs(c.afterMinutes * 60);
        IsTaskDue(c.flag, QString::fromUtf8(c.minutes), due, lastRun, now);
        EXPECT_EQ(due, c.due);
        EXPECT_EQ(lastRun, c.moved ? now : last);
    }
    // Text that is no number throws instead of counting as zero, so a caller that checks several
    // jobs has to expect the exception midway.
    bool due = true;
    QDateTime lastRun = last;
    EXPECT_THROW(IsTaskDue(true, "abc", due, lastRun, last), std::invalid_argument);
}

// Five early ticks add up to 299965 ms, 35 ms short of five minutes, and must still count as five.
// A strict comparison would wait for the sixth tick and give 5 runs in 30 ticks instead of 6; a
// two-minute job would drop from 15 runs to 10.
TEST(IsTaskDue, AnNMinuteJobRunsEveryNMinutesOnATimerThatFiresEarly) {
    const QDateTime start(QDate(2026, 3, 2), QTime(21, 33, 13));
    for (const int minutes : {1, 2, 3, 5}) {
        SCOPED_TRACE(minutes);
        QDateTime lastRun = start;
        int runs = 0;
        // Thirty ticks of a 60-second timer, each a few milliseconds early.
        QDateTime now = start;
        for (int tick = 1; tick <= 30; ++tick) {
            now = now.addMSecs(60000 - 7);
            bool due = false;
            // lastRun is carried from tick to tick and moves to the early time itself, so the
            // shortfall starts afresh with each run instead of growing over the 30 ticks.
            IsTaskDue(true, QString::number(minutes), due, lastRun, now);
            runs += due ? 1 : 0;
        }
        EXPECT_EQ(runs, 30 / minutes);
    }
}

// Adds a clock to the main form fixture that counts in minutes from the moment the form was shown.
class SchedulerTest : public MainFormFixture {
protected:
    // Keys left out of a later call keep their earlier values, so a test can switch single jobs
    // off and leave the others running.
    void Jobs(const TParamValues& AValues) { WriteParamValues(u"LoadOrUp", AValues); }
    // The minutes count from shownAt, not from the previous tick: Tick(4) after Tick(1) moves the
    // clock on by three minutes.
    void Tick(int AMinutesAfterShowing) {
        now = shownAt.addSecs(AMinutesAfterShowing * 60);
        Main().tmrScanTimer();
    }
    void SetUp() override {
        MainFormFixture::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be tested here
        // before the form is used.
        if (IsSkipped())
            return;
        // The form has to exist before the time is noted, because the first intervals are measured
        // from its showing.
        Main();
        shownAt = now;
    }
    QDateTime shownAt;
};

// With an interval of 5 the ticks at 1 and 4 are too early and the one at 5 starts a job. That run
// becomes the new base, so 6 and 9 are only 1 and 4 minutes later, and 10 is due again.
TEST_F(SchedulerTest, AJobRunsFirstAFullIntervalAfterShowing) {
    Jobs({{"AutoLoadOrderNoCreate", "1"}, {"AutoLoadOrderNoCreateTime", "5"}});
    Tick(1);
    Tick(4);
    EXPECT_TRUE(JobThreads().empty());
    Tick(5);
    ASSERT_EQ(JobThreads().size(), 1u);
    EXPECT_TRUE(JobThreads()[0]->Options.IsLoadOrderData);
    Tick(6);
    Tick(9);
    EXPECT_EQ(JobThreads().size(), 1u);
    Tick(10);
    EXPECT_EQ(JobThreads().size(), 2u);
}

// All jobs found due in one tick share a single thread, each setting its own switch. The interval
// of -1 is due at once, AutoUpTH is switched off, and the interval 0 keeps AutoUpOrder out
// although its flag is on.
TEST_F(SchedulerTest, SeveralDuesStartOneThreadWithEverySwitch) {
    AutoLoadTableRemind = QStringLiteral("1");
    Jobs({{"AutoLoadOrder", "1"},
          {"AutoLoadOrderTime", "1"},
          {"AutoLoadRationNoCreate", "1"},
          {"AutoLoadRationNoCreateTime", "1"},
          {"AutoUpPX", "1"},
          {"AutoUpPXTime", "-1"},
          {"AutoUpTH", "0"},
          {"AutoUpTHTime", "1"},
          {"AutoUpOrder", "1"},
          {"AutoUpOrderTime", "0"}});
    Tick(1);
    ASSERT_EQ(JobThreads().size(), 1u);
    const TAutoUpOrLoadThread& job = *JobThreads()[0];
    EXPECT_TRUE(job.Options.IsLoadOrderTable);
    EXPECT_TRUE(job.Options.IsLoadRationData);
    EXPECT_TRUE(job.Options.IsUpPXTable);
    EXPECT_FALSE(job.Options.IsUpTHTable);
    EXPECT_FALSE(job.Options.IsUpOrderTable);
    EXPECT_FALSE(job.Options.IsLoadOrderData);
    EXPECT_FALSE(job.Options.IsShowNoOrderData);
    // The three notify switches follow the global AutoLoadTableRemind, not the job settings; with
    // "0" the next thread comes without them.
    EXPECT_TRUE(job.Options.IsNotifyOrderData && job.Options.IsNotifyRationData &&
                job.Options.IsNotifyTHData);
    AutoLoadTableRemind = QStringLiteral("0");
    Tick(2);
    ASSERT_EQ(JobThreads().size(), 2u);
    EXPECT_FALSE(JobThreads()[1]->Options.IsNotifyOrderData);
    AutoLoadTableRemind = QString();
}

// The jobs are checked in a fixed order, and "abc" throws at AutoUpPX. The order download found
// before it still starts, while AutoUpOrder, which comes after it, is not reached in this tick
// although its interval has passed.
TEST_F(SchedulerTest, ABadIntervalKeepsTheDuesFoundBeforeIt) {
    Jobs({{"AutoLoadOrderNoCreate", "1"},
          {"AutoLoadOrderNoCreateTime", "1"},
          {"AutoUpPX", "1"},
          {"AutoUpPXTime", "abc"},
          {"AutoUpOrder", "1"},
          {"AutoUpOrderTime", "1"}});
    Tick(1);
    ASSERT_EQ(JobThreads().size(), 1u);
    EXPECT_TRUE(JobThreads()[0]->Options.IsLoadOrderData);
    EXPECT_FALSE(JobThreads()[0]->Options.IsUpOrderTable);
}

TEST_F(SchedulerTest, TheLaunchersFollowTheCompanyTypeAndIgnoreTheStopFlag) {
    Jobs({{"AutoLoadOrUpStock", "1"},
          {"AutoLoadOrUpStockTime", "1"},
          {"AutoUpBook", "1"},
          {"AutoUpBookTime", "1"},
          {"AutoUpSaleData", "1"},
          {"AutoUpSaleDataTime", "1"},
          {"AutoLoadTH", "1"},
          {"AutoLoadTHTime", "1"}});
    // AutoLoadTH is due as well, but it needs a job thread, which the stop flag holds back. The
    // three launchers are called without regard to the flag.
    IsStopAllThread = true;
    Tick(1);
    EXPECT_TRUE(JobThreads().empty());
    EXPECT_EQ(func_->Calls.count("AutoUpBook"), 1);
    EXPECT_EQ(func_->Calls.count("AutoUpStock"), 1);
    EXPECT_EQ(func_->Calls.count("AutoUpSaleData"), 1);
    IsStopAllThread = false;

    // A publisher sends no sales data; with nothing else due nothing starts.
    Jobs({{"AutoLoadOrUpStock", "0"}, {"AutoUpBook", "0"}, {"AutoLoadTH", "0"}});
    // The account type is changed between ticks, so each tick has to judge the type anew. The
    // sales interval has passed here too, yet its count stays at 1.
    SetAccount("1", "1");
    Tick(2);
    EXPECT_TRUE(JobThreads().empty());
    EXPECT_EQ(func_->Calls.count("AutoUpSaleData"), 1);
    // A retail store uploads neither stock nor books.
    Jobs({{"AutoLoadOrUpStock", "1"}, {"AutoUpBook", "1"}});
    SetAccount("3", "1");
    Tick(3);
    EXPECT_EQ(func_->Calls.count("AutoUpBook"), 1);
    EXPECT_EQ(func_->Calls.count("AutoUpStock"), 1);
    // The sales job was left switched on by the earlier settings, so it runs again as soon as the
    // account type allows it.
    EXPECT_EQ(func_->Calls.count("AutoUpSaleData"), 2);
}

// The flag must be exactly "1": "01" and "yes" do not count, although the interval beside it may
// have blanks around it. LastUpdateCheck() staying at shownAt shows that no check was made.
TEST_F(SchedulerTest, TheScheduledUpdateCheckNeedsExactlyOne) {
    std::vector<QString> launched;
    // The hook notes the caption at launch and terminates the thread, so the test sees what was
    // started without depending on the job's result.
    ActiveThreadList.SetLaunchHook([&](TBaseThread& AThread) {
        launched.push_back(AThread.Caption());
        AThread.Terminate();
    });
    // The job itself is off; the write is there to create the LoadOrUp node, without which the
    // timer does not get as far as the update check.
    Jobs({{"AutoUpPX", "0"}});
    for (const char* flag : {"01", "yes", "0"}) {
        WriteParamValues(u"OtherSet", {{"AutoScanUpdate", flag}, {"AutoAutoScanUpdateTime", "1"}});
        Tick(2);
    }
    EXPECT_EQ(Main().LastUpdateCheck(), shownAt);
    WriteParamValues(u"OtherSet", {{"AutoScanUpdate", "1"}, {"AutoAutoScanUpdateTime", " 1 "}});
    Tick(3);
    EXPECT_EQ(Main().LastUpdateCheck(), now);
    // The hook holds a reference to the local vector, so it must be removed before the test
    // returns.
    ActiveThreadList.SetLaunchHook({});
    WaitForThreads();
    EXPECT_EQ(launched.size(), 1u);
}

// Each due tick comes 119986 ms after its base, 14 ms short of two minutes, and must still run the
// check. If the shortfall counted, the checks would slip to the third tick.
TEST_F(SchedulerTest, TheUpdateCheckRunsOnATickThatFiresEarly) {
    std::vector<QString> launched;
    ActiveThreadList.SetLaunchHook([&](TBaseThread& AThread) {
        launched.push_back(AThread.Caption());
        AThread.Terminate();
    });
    Jobs({{"AutoUpPX", "0"}});
    WriteParamValues(u"OtherSet", {{"AutoScanUpdate", "1"}, {"AutoAutoScanUpdateTime", "2"}});
    const struct {
        qint64 msecsAfterShowing;
        bool runs;
    } ticks[] = {{60000 - 7, false}, {120000 - 14, true}, {180000 - 21, false}, {240000 - 28, true}};
    QDateTime lastCheck = shownAt;
    for (const auto& tick : ticks) {
        SCOPED_TRACE(tick.msecsAfterShowing);
        now = shownAt.addMSecs(tick.msecsAfterShowing);
        Main().tmrScanTimer();
        WaitForThreads(); // a check still running would keep the next one out
        if (tick.runs)
            lastCheck = now;
        EXPECT_EQ(Main().LastUpdateCheck(), lastCheck);
    }
    ActiveThreadList.SetLaunchHook({});
    WaitForThreads();
    EXPECT_EQ(launched.size(), 2u);
}

// Only the OtherSet node is written. The update check is switched on and its interval has passed,
// but the missing LoadOrUp node ends the tick before it.
TEST_F(SchedulerTest, AMissingParameterNodeStartsNothing) {
    WriteParamValues(u"OtherSet", {{"AutoScanUpdate", "1"}, {"AutoAutoScanUpdateTime", "1"}});
    Tick(2);
    EXPECT_TRUE(JobThreads().empty());
    EXPECT_EQ(Main().LastUpdateCheck(), shownAt);
}

TEST_F(SchedulerTest, PlatformMessageCountersStartTheirJobs) {
    std::vector<QString> launched;
    ActiveThreadList.SetLaunchHook([&](TBaseThread& AThread) {
        launched.push_back(AThread.Caption());
        AThread.Terminate();
    });
    // The text holds 13 counters divided by semicolons. MessageCounts() counts from 0, so item 10,
    // here 2, is found at index 9.
    Send(TWindowMessage{WM_USER_MESSAGE_COUNTS, 0, 0, QStringLiteral("0;0;1;2;3;0;1;1;0;2;0;4;0"), {}});
    ActiveThreadList.SetLaunchHook({});
    WaitForThreads();
    const std::vector<QString> expected{"正在下载我收到的报订单",
                                        "正在下载我收到的进货单",
                                        "正在下载我收到的退货单",
                                        "正在下载权限管理",
                                        TLoadFactoryORClientThread::KindCaption(1),
                                        TLoadFactoryORClientThread::KindCaption(2),
                                        "正在同步对接信息"};
    // The hook records at launch, so this compares the order of the starts as well as the set of
    // jobs.
    EXPECT_EQ(launched, expected);
    EXPECT_FALSE(Main().tmrShowMsg.isActive()) << "items 11 and 13 did not change";
    EXPECT_EQ(Main().MessageCounts()[9], 2);
    // Short and broken texts read the missing items as 0.
    Send(TWindowMessage{WM_USER_MESSAGE_COUNTS, 0, 0, QStringLiteral("x;;;;;;;;;;5"), {}});
    EXPECT_EQ(Main().MessageCounts()[0], 0);
    EXPECT_EQ(Main().MessageCounts()[10], 5);
    EXPECT_EQ(Main().MessageCounts()[12], 0);
    EXPECT_TRUE(Main().tmrShowMsg.isActive());
}

// A message type is the position in the 13 item result. Type 3 comes twice and keeps the later 5,
// type 14 lies past the end and is dropped, and the empty content of type 1 becomes 0.
TEST(UserMessageReply, TheLaterMessageOfATypeWins) {
    bool positive = false;
    EXPECT_EQ(UserMessageCounts("<message><head successful=\"1\"/><body><userMessages>"
                                "<message messageType=\"3\" messageContent=\"2\"/><message messageType=\"3\" "
                                "messageContent=\"5\"/>"
                                "<message messageType=\"14\" messageContent=\"9\"/><message "
                                "messageType=\"1\" messageContent=\"\"/>"
                                "</userMessages></body></message>",
                                positive),
              "0;0;5;0;0;0;0;0;0;0;0;0;0");
    EXPECT_TRUE(positive);
    // A reply without messages gives an empty text, not 13 zeros. The flag still holds true from
    // the call before, so this also shows that the function resets it.
    EXPECT_EQ(UserMessageCounts("<message><head successful=\"1\"/><body/></message>", positive), "");
    EXPECT_FALSE(positive);
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// Blanks and case are ignored on comparing, and an empty previous name means nobody was logged in
// before, which is no change.
TEST(UserChanged, ComparesNamesWithoutCaseAndTreatsAFirstUseAsNoChange) {
    const struct {
        const char* previous;
        const char* current;
        bool changed;
    } cases[] = {{"", "admin", false},
                 {"Admin", "admin", false},
                 {" admin ", "admin", false},
                 {"clerk", "admin", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        OldLogInUserName = QString::fromUtf8(c.previous);
        LogInUserName = QString::fromUtf8(c.current);
        EXPECT_EQ(UserChanged(), c.changed);
    }
    // Both names are globals, so they are emptied again for the tests that follow.
    OldLogInUserName.clear();
    LogInUserName.clear();
}

using MessageCounterTest = MainFormFixture;

// The tenth item is tested for equality with 1, not for being above zero: 2 brings no message box,
// 1 does.
TEST_F(MessageCounterTest, OnlyTypeTenEqualToOneAsksForTheUpdate) {
    Send(TWindowMessage{WM_USER_MESSAGE_COUNTS, 0, 0, QStringLiteral("0;0;0;0;0;0;0;0;0;2;0;0;0"), {}});
    EXPECT_TRUE(boxes.Records().empty());
    Send(TWindowMessage{WM_USER_MESSAGE_COUNTS, 0, 0, QStringLiteral("0;0;0;0;0;0;0;0;0;1;0;0;0"), {}});
    EXPECT_FALSE(boxes.Records().empty());
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

class OneTimeCheckTest : public MainFormFixture {
protected:
    // Counts over all threads started so far in the test, so an unchanged number after a second
    // timer call means that nothing new was started.
    int MaintenanceThreads() const {
        return static_cast<int>(std::count_if(started.begin(), started.end(), [](const auto& AThread) {
            auto* maintenance = dynamic_cast<TUpDataThread*>(AThread.get());
            return maintenance && maintenance->DealType == 2;
        }));
    }
};

// Two of the three marks and an unrelated row are not enough, so the first call starts the
// maintenance thread. Once the third mark is in the table, the second call starts none.
TEST_F(OneTimeCheckTest, TheMarkFillsRunUntilAllThreeAreRecorded) {
    Direct("INSERT INTO zcd34.KX_UpdateInfo (UpdateName, UpdateValue) VALUES ('UpdatePxDataBeforeSetUp', 1), "
           "('UpdateTHDataBeforeSetUp', 1), ('SomethingElse', 1)");
    Main().tmrUpdatePXAndTHTimer();
    EXPECT_EQ(MaintenanceThreads(), 1);
    Direct(
        "INSERT INTO zcd34.KX_UpdateInfo (UpdateName, UpdateValue) VALUES ('UpdateOrderDataBeforeSetUp', 1)");
    Main().tmrUpdatePXAndTHTimer();
    EXPECT_EQ(MaintenanceThreads(), 1);
}

TEST_F(OneTimeCheckTest, MissingStationSettingsOpenTheOptions) {
    // The closing action has to be in place before the timer slot runs, because the options dialog
    // is modal and the slot would wait in it.
    TModalAction<QDialog> close([](QDialog& ADialog) { ADialog.done(7); });
    Main().tmrCheckStationTimer();
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records()[0].Text, "为提高贵司与商业伙伴间工作效率，请准确设置物流单据站点和操作员信息.");
    EXPECT_GE(close.Seen(), 1);
    // The slot goes on after the dialog is closed and starts the job that reads the counts, even
    // though the options were not filled in.
    EXPECT_EQ(JobThreads().size(), 1u);
    EXPECT_TRUE(JobThreads()[0]->Options.IsGetDealInfo);
}

// The settings are stored while the database works, and the globals are emptied so that a later
// value can only come from a new read. The failed check must neither open the options nor mark the
// settings as loaded, or the read afterwards would be left out.
TEST_F(OneTimeCheckTest, AnOutageAtTheStationCheckLeavesTheReadToTheFirstJobAfterIt) {
    const QString station = Station, op = OpID;
    SaveStationInfo(LogInUserName, {QStringLiteral("01"), QStringLiteral("总店")});
    SaveOtherSetValue(OtherSetKeys::Oprator, QStringLiteral("0002;张三"));
    Station = QString();
    OpID = QString();
    TModalAction<QDialog> close([](QDialog& ADialog) { ADialog.done(7); });
    // The form is built before the outage, so the exception below comes from the station check
    // alone.
    Main();
    {
        // The outage lasts as long as this object, so the read after the block finds the database
        // working again.
        const DatabaseOutage outage(*m_db);
        EXPECT_THROW(Main().tmrCheckStationTimer(), EDBError);
    }
    // Gives a dialog request that was only queued the chance to show up before the count is
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(close.Seen(), 0) << "no request to set a station the check could not read";
    EXPECT_TRUE(Station.get().isEmpty());
    // What a creation run calls before it needs the settings.
    EXPECT_TRUE(OtherSetinfo->EnsureOtherSetLoaded());
    EXPECT_EQ(Station.get(), "01");
    // The stored operator is "0002;张三"; only the part before the semicolon becomes the id.
    EXPECT_EQ(OpID.get(), "0002");
    Station = station;
    OpID = op;
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

using RecountTest = MainFormFixture;

// The table pairs each message with the option it must set, as a pointer to member, so one loop
// can test the wanted switch and also the absence of the others. A new recount message needs a row
// here.
TEST_F(RecountTest, EachRequestStartsACountWithItsOwnSwitch) {
    using TSwitch = bool TAutoUpOrLoadOptions::*;
    const std::pair<unsigned, TSwitch> cases[] = {
        {WM_RECOUNT_CLIENT_NOMATCH, &TAutoUpOrLoadOptions::IsGetNoMatchClientCount},
        {WM_RECOUNT_SUPPLIER_NOMATCH, &TAutoUpOrLoadOptions::IsGetNoMatchFactoryCount},
        {WM_RECOUNT_ORDER, &TAutoUpOrLoadOptions::IsGetOrderCount},
        {WM_RECOUNT_RATION, &TAutoUpOrLoadOptions::IsGetRationCount},
        {WM_RECOUNT_TH, &TAutoUpOrLoadOptions::IsGetTHCount},
        {WM_RECOUNT_UPTH, &TAutoUpOrLoadOptions::IsGetUpTHCount},
        {WM_RECOUNT_UPPX, &TAutoUpOrLoadOptions::IsGetPxCount},
        {WM_RECOUNT_UPORDER, &TAutoUpOrLoadOptions::IsGetUpOrderCount},
        {WM_RECOUNT_PENDING_BOOKS, &TAutoUpOrLoadOptions::IsForceGetPendingBookCount},
        {WM_LOCAL_BOOK_UPLOADED, &TAutoUpOrLoadOptions::IsGetPendingBookCount},
        {WM_RECOUNT_ALL, &TAutoUpOrLoadOptions::IsGetDealInfo},
    };
    // The recounts start also while no new job may start.
    IsStopAllThread = true;
    for (const auto& [msg, on] : cases) {
        SCOPED_TRACE(msg);
        // Forgets the thread of the previous request, so that index 0 is the one started by this
        // message.
        started.clear();
        Send(TWindowMessage{msg, 0, 0, {}, {}});
        ASSERT_EQ(JobThreads().size(), 1u);
        const TAutoUpOrLoadThread& job = *JobThreads()[0];
        // Adds up the switches of the whole table: a sum of 1 together with the wanted switch
        // being on proves that no other recount came along.
        int switchesOn = 0;
        for (const auto& [other, any] : cases)
            switchesOn += job.Options.*any ? 1 : 0;
        EXPECT_TRUE(job.Options.*on);
        EXPECT_EQ(switchesOn, 1);
        EXPECT_FALSE(job.Options.IsLoadOrderData || job.Options.IsUpPXTable);
    }
    // The flag is global and would hold back the jobs of later tests.
    IsStopAllThread = false;
}

} // namespace
} // namespace tessaro::test
