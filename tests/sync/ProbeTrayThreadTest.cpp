/*
 * Exercises the thread that probes the internet connection, the thread that blinks the tray icon
 * or watches the info panel, and the rule that decides when the panel closes. The threads free
 * themselves, so tests hold them through a QPointer and use Eventually, which also delivers
 * deferred deletes, to wait until it turns null. Stopping and starting the simulator plays the
 * outage. Results are read from the messages recorded for the main window, the requests the
 * simulator received and the global FInternetState.
 */
#include "SyncComposition.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "uMsgUtils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaro::test {
namespace {

/// Waits (bounded) until the condition holds, serving deferred deletes meanwhile.
bool Eventually(const std::function<bool()>& ACondition, int ATimeoutMs = 20000) {
    QDeadlineTimer deadline(ATimeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds at once.
    // After that it is tried about every 5 ms.
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        // processEvents leaves deferred deletes alone when no event loop runs. Without this call a
        // finished thread object would never be deleted and its QPointer would never turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

/// Starts a thread that frees itself; the holder keeps a QPointer, as the main window does.
template <class T> QPointer<T> StartFreeing(std::unique_ptr<T> AThread) {
    // The QPointer is taken before the start, because the running thread may delete itself at any
    // moment and a raw pointer could then dangle.
    QPointer<T> held(AThread.get());
    AThread.release()->start();
    return held;
}

// Accepts a thread that has already gone. ASSERT_TRUE leaves only this helper, so after a timeout
// the calling test records the failure and goes on.
template <class T> void StopAndForget(QPointer<T>& AThread) {
    if (AThread)
        AThread->Terminate();
    ASSERT_TRUE(Eventually([&] { return AThread.isNull(); }));
}

class ProbeTrayThreadTest : public SyncRoadFixture {
protected:
    void TearDown() override {
        // Probes started offline leave this global false, which would keep router calls in later
        // tests from being sent.
        FInternetState = true;
        SyncRoadFixture::TearDown();
    }
    /// The WM_TRAY_ICON_STATE values sent to the main window, in order.
    QList<qintptr> TrayStates() {
        // In these tests 2 reports the loss of the connection and 3 its return, while 0 and 1 are
        // the two pictures of the blinking icon.
        QList<qintptr> states;
        for (const auto& e : messages().Entries())
            if (e.message.Msg == WM_TRAY_ICON_STATE && e.target == SyncComposition::kMainWindow)
                states << e.message.WParam;
        return states;
    }
    int Probes() {
        int count = 0;
        // Adds 1 for a HEAD request and 0 for others. A stopped simulator receives nothing, so the
        // count grows only while it runs.
        for (const auto& r : sim().requests())
            count += r.HttpMethod == u"HEAD";
        return count;
    }
    QPointer<TCheckInternetStateThread> StartProbe(int ASleepMs = 10) {
        auto thread = std::make_unique<TCheckInternetStateThread>();
        // Both sleeps get the same value, so the pace of probing stays equal in either state.
        thread->OnlineSleepMs = ASleepMs;
        thread->OfflineSleepMs = ASleepMs;
        return StartFreeing(std::move(thread));
    }
    void WaitProbes(int AMore) {
        // Counts from the present total: with 3 probes seen, asking for 3 more waits for 6.
        const int target = Probes() + AMore;
        ASSERT_TRUE(Eventually([&] { return Probes() >= target; }));
    }
};

TEST_F(ProbeTrayThreadTest, TheProbeSwitchesPlatformTrafficOffAndOnWithOneMessageEachWay) {
    auto probe = StartProbe();
    WaitProbes(3);
    // Three successful probes send nothing, since the state was already online and only a change
    // is reported.
    EXPECT_TRUE(TrayStates().isEmpty());
    EXPECT_TRUE(FInternetState.load());

    sim().stop();
    ASSERT_TRUE(Eventually([&] { return !TrayStates().isEmpty(); }));
    // The flag is expected to be switched already by the time the message is visible.
    EXPECT_FALSE(FInternetState.load());
    // At 10 ms per sleep there is room for repeated failures, and the list must still hold the
    // single 2.
    QThread::msleep(100); // several offline probes
    EXPECT_EQ(TrayStates(), QList<qintptr>{2});
    // While offline a router call returns at once and leaves what the caller set.
    QString reply = "kept";
    bool success = true;
    OnPostStrRemoteEventEx("mq.get", TRouterParams{}, reply, success, false);
    EXPECT_EQ(reply, "kept");
    EXPECT_TRUE(success);

    sim().start();
    ASSERT_TRUE(Eventually([&] { return TrayStates().size() == 2; }));
    EXPECT_TRUE(FInternetState.load());
    WaitProbes(3);
    EXPECT_EQ(TrayStates(), (QList<qintptr>{2, 3}));
    sim().setRouterReply("mq.get", "<mqGetResponse/>");
    // Preset to false, so that true can only come from the call. The offline call above used the
    // opposite preset for the same reason.
    success = false;
    OnPostStrRemoteEventEx("mq.get", TRouterParams{}, reply, success, false);
    EXPECT_TRUE(success);
    // Only the online call arrived; the one made while offline was not sent later.
    EXPECT_EQ(RequestsTo("mq.get").size(), 1u);
    StopAndForget(probe);

    const auto head = sim().requests().front();
    EXPECT_EQ(head.HttpMethod, "HEAD");
    EXPECT_EQ(head.UserAgent, "InetStatus");
}

TEST_F(ProbeTrayThreadTest, AProbeStartedOfflineReportsAfterItsFirstProbe) {
    // FInternetState is still true here, so the first failed probe is a change and is reported.
    sim().stop();
    auto probe = StartProbe();
    ASSERT_TRUE(Eventually([&] { return !TrayStates().isEmpty(); }));
    EXPECT_EQ(TrayStates(), QList<qintptr>{2});
    StopAndForget(probe);
    sim().start();
}

TEST_F(ProbeTrayThreadTest, AnyHttpStatusCountsAsReachable) {
    WriteParamValues(u"Service", {{"ProbeUrl", sim().baseUrl() + "/nowhere.html"}});
    // The fault covers two requests, so the first two probes get status 500 and the third gets the
    // 404 of a missing page. All three count as reachable.
    sim().injectFault(TFault::Http500, 2, "/nowhere.html");
    EXPECT_TRUE(TCheckInternetStateThread::Probe(TCheckInternetStateThread::ProbeAddress()));
    EXPECT_TRUE(TCheckInternetStateThread::Probe(TCheckInternetStateThread::ProbeAddress()));
    EXPECT_TRUE(TCheckInternetStateThread::Probe(TCheckInternetStateThread::ProbeAddress())); // 404
    EXPECT_EQ(RequestsTo("/nowhere.html").size(), 3u);
    EXPECT_FALSE(TCheckInternetStateThread::Probe(""));
    sim().stop();
    EXPECT_FALSE(TCheckInternetStateThread::Probe(TCheckInternetStateThread::ProbeAddress()));
    sim().start();
}

TEST_F(ProbeTrayThreadTest, AFailingSendIsLoggedOnceAndEndsTheProbe) {
    Exec("delete from " + DataTable->GetT_Error_LOG());
    // Makes the dispatcher throw on each message. The probe sends one when it finds the simulator
    // stopped, and that exception must end the thread without a Terminate.
    messages().SetResult(
        [](const RecordingDispatcher::Entry&) -> qintptr { throw std::runtime_error("gone"); });
    sim().stop();
    auto probe = StartProbe();
    ASSERT_TRUE(Eventually([&] { return probe.isNull(); }));
    messages().SetResult({});
    sim().start();
    EXPECT_EQ(
        Value("select count(*) from " + DataTable->GetT_Error_LOG() +
              " where MESSAGE_Type = 'TCheckInternetStateThread.Run' and MessageTitle = '检查网络连接状态'"
              " and LOG_ID similar to 'TCheckInternetStateThread[0-9]+'"),
        "1");
}

TEST_F(ProbeTrayThreadTest, TerminationEndsTheProbeWithoutWaitingOutItsSleep) {
    // The sleep is ten minutes and the wait below at most 20 seconds, so a thread that slept to
    // the end would fail the test.
    auto probe = StartProbe(600000);
    WaitProbes(1);
    probe->Terminate();
    EXPECT_TRUE(Eventually([&] { return probe.isNull(); }, 20000));
}

// All edges belong to the panel: x 1200 keeps it open and 1201 closes it. Below y 800 only the
// tray button's width counts, so at y 801 both x 1099 and x 1121 close it. TPopupBounds takes
// left, top, height, width, so 300 is the height.
TEST(TrayPanelRules, TheCursorMayRestOverThePanelAndTheStripDownToTheTrayButton) {
    // The panel spans x 1000..1200, y 500..800; the tray button x 1100..1120, y 1000..1020.
    const TPopupBounds panel{1000, 500, 300, 200};
    const TRect tray{1100, 1000, 1120, 1020};
    const struct {
        const char* label;
        QPoint cursor;
        bool closes;
    } cases[] = {
        {"inside the panel", {1100, 600}, false},
        {"straight down to the tray button", {1110, 900}, false},
        {"on the tray button", {1110, 1010}, false},
        {"left of the panel", {999, 600}, true},
        {"above the panel", {1100, 499}, true},
        {"right of the panel", {1201, 600}, true},
        {"below, left of the tray button", {1099, 801}, true},
        {"below, right of the tray button", {1121, 801}, true},
        {"left edge", {1000, 600}, false},
        {"top edge", {1100, 500}, false},
        {"right edge", {1200, 600}, false},
        {"bottom edge, left of the button", {1050, 800}, false},
        {"tray left edge below", {1100, 900}, false},
        {"tray right edge below", {1120, 900}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldCloseInfoPanel(c.cursor, tray, panel), c.closes) << c.label;
    // Without a tray the same rules: leaving the panel downward closes it.
    EXPECT_TRUE(ShouldCloseInfoPanel({1100, 801}, TRect{}, panel));
    // Bottom edge against the row beneath it: y 800 is still on the panel, while 801 has left it
    // and finds no tray strip.
    EXPECT_FALSE(ShouldCloseInfoPanel({1100, 800}, TRect{}, panel));
}

TEST_F(ProbeTrayThreadTest, TheWatcherClosesThePanelOnceTheCursorLeaves) {
    auto thread = std::make_unique<TTrayPicThread>();
    thread->IsWatchPopup = true;
    thread->PopupLeft = 1000;
    thread->PopupTop = 500;
    thread->PopupHeight = 300;
    thread->PopupWidth = 200;
    thread->WatchMs = 1;
    auto path =
        std::make_shared<std::vector<QPoint>>(std::vector<QPoint>{{1100, 600}, {1110, 900}, {990, 600}});
    auto step = std::make_shared<std::size_t>(0);
    // The index is capped at the last point, so further reads keep returning the position outside
    // the panel.
    thread->CursorSource = [path, step] { return (*path)[std::min(*step, path->size() - 1)]; };
    // Each request for the tray rectangle moves the cursor one point on: inside the panel, then on
    // the strip to the tray, then at x 990, left of the panel.
    thread->TrayRectSource = [step] {
        ++*step;
        return TRect{1100, 1000, 1120, 1020};
    };
    auto held = StartFreeing(std::move(thread));
    // Nobody terminates the thread here; it must end by itself after closing the panel.
    ASSERT_TRUE(Eventually([&] { return held.isNull(); }));
    int closes = 0;
    for (const auto& e : messages().Entries())
        closes += e.message.Msg == WM_CLOSE_INFO_PANEL && e.target == SyncComposition::kMainWindow;
    EXPECT_EQ(closes, 1);
}

TEST_F(ProbeTrayThreadTest, ABlinkTerminatedAfterItsFirstPictureEndsOnTheSecond) {
    auto thread = std::make_unique<TTrayPicThread>();
    thread->IsFlash = true;
    thread->FirstPictureMs = 1;
    thread->SecondPictureMs = 1;
    QPointer<TTrayPicThread> held(thread.get());
    // The raw pointer is for the callback, which uses it while the thread is still sending. The
    // callback is installed before the start, so the first message is counted too.
    TTrayPicThread* blinking = thread.get();
    int sent = 0;
    messages().SetResult([&sent, blinking](const RecordingDispatcher::Entry& AEntry) -> qintptr {
        if (AEntry.message.Msg == WM_TRAY_ICON_STATE && ++sent == 3)
            blinking->Terminate(); // after the second cycle's first picture
        return 1;
    });
    thread.release()->start();
    ASSERT_TRUE(Eventually([&] { return held.isNull(); }));
    // The callback refers to the local counter, so it is removed before the test returns.
    messages().SetResult({});
    // Termination came at the third message, a 0, and the closing 1 shows that the cycle is still
    // completed.
    EXPECT_EQ(TrayStates(), (QList<qintptr>{0, 1, 0, 1}));
}

} // namespace
} // namespace tessaro::test
