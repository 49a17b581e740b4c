/*
 * Exercises the main window's tray behaviour, its desktop messages, the close question and the
 * exit with background tasks still running. Most tests send window messages or call the handlers
 * directly, then read the tray picture, timers, popups or the count of terminations. TTestTask
 * stands for a running job: tests launch it through ActiveThreadList and end it by a stop request
 * or its Release flag. Dialogs opened inside a blocking call are handled by a TModalAction that
 * must be created before that call.
 */
#include "MainFormFixture.h"
#include "fmCheckThread.h"
#include "fmCloseMsg.h"
#include "logs/uFunctionUitls_Log.h"
#include "notices/fmShowInfo.h"
#include "notices/fmShowMsgForm.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTreeWidget>

namespace tessaro::test {
namespace {

/// A background task that runs until it is asked to end (or, when told to, until it is released).
class TTestTask : public TBaseThread {
public:
    explicit TTestTask(const QString& ACaption, bool AIgnoreStop = false) : FIgnoreStop(AIgnoreStop) {
        SetCaption(ACaption);
    }
    std::atomic<bool> Release{false};
    /// When set, the task sends to the main window once and keeps the answer.
    std::atomic<bool> SendToMain{false};
    std::atomic<bool> Sent{false};
    std::atomic<qintptr> Answer{-1};

protected:
    void Run() override {
        // A normal task ends on Release or on Terminated(); with FIgnoreStop set only Release ends
        // it, which imitates a job that does not react to a stop request.
        while (!Release.load() && (FIgnoreStop || !Terminated())) {
            // exchange takes the request and clears it in one step, so each time the flag is set
            // exactly one message is sent.
            if (SendToMain.exchange(false)) {
                Answer =
                    SendWindowMessage(MainFormHandle.load(),
                                      TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, {}, QStringLiteral("x")});
                // Set after Answer, so a thread that sees Sent as true also sees the answer that
                // was returned.
                Sent = true;
            }
            QThread::msleep(10);
        }
    }

private:
    const bool FIgnoreStop;
};

class TrayAndExitTest : public MainFormFixture {
protected:
    void TearDown() override {
        // Tasks that ignore a stop request would run on for good, so all test tasks are released
        // before the base fixture tears down. Other threads in the list fail the cast and are left
        // alone.
        for (const auto& thread : ActiveThreadList.Snapshot())
            if (auto* task = dynamic_cast<TTestTask*>(thread.get()))
                task->Release = true;
        MainFormFixture::TearDown();
    }
    // The list takes ownership of the task; the returned pointer only borrows it and must not be
    // deleted by the test.
    TTestTask* Task(const QString& ACaption, bool AIgnoreStop = false) {
        return static_cast<TTestTask*>(
            ActiveThreadList.Launch(std::make_unique<TTestTask>(ACaption, AIgnoreStop)));
    }
    // Joins the text of all trace files named after the key, in any subfolder, and gives an empty
    // string when there are none. Files that cannot be opened are skipped. The order of the files
    // is not defined, so callers should search or count rather than rely on positions.
    static QString TraceText(const QString& AKey) {
        QString text;
        QDirIterator it(AppDataPath("XmlNode"), {AKey + "_*.xml"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // The decoder keeps state between calls, so each file gets its own and a character cut
            // off at the end of one cannot spoil the next.
            QStringDecoder gbk("GBK");
            if (file.open(QIODevice::ReadOnly))
                text += gbk.decode(file.readAll());
        }
        return text;
    }
};

TEST_F(TrayAndExitTest, WithoutATrayTheWindowMinimisesToTheTaskbar) {
    ASSERT_FALSE(Main().TrayAvailable()) << "offscreen has no tray";
    EXPECT_EQ(TraceText("MainForm").count("系统没有托盘区"), 1);
    Main().MinimizeToTray();
    QApplication::processEvents();
    // With no tray icon to bring it back, a hidden window would be out of the user's reach.
    EXPECT_FALSE(Main().isHidden());
}

TEST_F(TrayAndExitTest, OfflineIconKeepsThePendingTimerOffUntilOnline) {
    // Two pending orders give the timer a reason to run, so its being off afterwards is due to the
    // offline state alone.
    Send(TWindowMessage{WM_ORDER_COUNT, 2, 0, {}, {}});
    Send(TWindowMessage{WM_TRAY_ICON_STATE, 2, 0, {}, {}});
    EXPECT_EQ(Main().TrayPicture(), TfrmMainForm::TTrayPicture::Offline);
    EXPECT_FALSE(Main().tmrTrayPic.isActive());
    Send(TWindowMessage{WM_TRAY_ICON_STATE, 3, 0, {}, {}});
    EXPECT_EQ(Main().TrayPicture(), TfrmMainForm::TTrayPicture::Normal);
    EXPECT_TRUE(Main().tmrTrayPic.isActive());
}

TEST_F(TrayAndExitTest, PendingWorkShowsSteadyWhileVisibleAndFlashesWithSoundWhenMinimised) {
    IsSound = QStringLiteral("1");
    Main().tmrTrayPicTimer();
    EXPECT_EQ(Main().TrayPicture(), TfrmMainForm::TTrayPicture::Normal);
    Send(TWindowMessage{WM_UPORDER_COUNT, 1, 0, {}, {}});
    // The tick is called directly, so the timer is started by hand to let the checks below show
    // whether the tick stops it.
    Main().tmrTrayPic.start();
    Main().tmrTrayPicTimer();
    EXPECT_EQ(Main().TrayPicture(), TfrmMainForm::TTrayPicture::HasData);
    EXPECT_EQ(Main().SoundPlays(), 0);
    EXPECT_FALSE(Main().FlashRunning());
    EXPECT_TRUE(Main().tmrTrayPic.isActive());

    Main().showMinimized();
    QApplication::processEvents();
    Send(TWindowMessage{WM_NOTE_ICONIC, 0, 0, {}, {}});
    EXPECT_TRUE(Main().MinimisedFlag());
    QElapsedTimer clock;
    clock.start();
    Main().tmrTrayPicTimer();
    // The tick blocks: at least half a second passes inside the call, and the sound has played
    // twice by the time it returns.
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_EQ(Main().SoundPlays(), 2);
    EXPECT_TRUE(Main().FlashRunning());
    EXPECT_FALSE(Main().tmrTrayPic.isActive());
    // Restoring from the tray ends the flashing at the next picture.
    Send(TWindowMessage{WM_TRAY_NOTIFY, 0, 0x201, {}, {}});
    EXPECT_FALSE(Main().MinimisedFlag());
    // The flashing does not stop within this call, hence the wait of up to five seconds; the timer
    // it had replaced must be running again afterwards.
    Send(TWindowMessage{WM_TRAY_ICON_STATE, 0, 0, {}, {}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().FlashRunning(); }, 5000));
    EXPECT_TRUE(Main().tmrTrayPic.isActive());
    IsSound = QString();
}

TEST_F(TrayAndExitTest, HoverShowsThePanelOnlyWithPendingWork) {
    Send(TWindowMessage{WM_TRAY_NOTIFY, 0, 0x200, {}, {}});
    EXPECT_FALSE(frmShowInfo);
    Send(TWindowMessage{WM_ORDER_COUNT, 3, 0, {}, {}});
    Send(TWindowMessage{WM_TH_COUNT, 1, 0, {}, {}});
    Send(TWindowMessage{WM_TRAY_NOTIFY, 0, 0x200, {}, {}});
    ASSERT_TRUE(frmShowInfo);
    // Only kinds with a count above zero get a label: three orders and one return make two labels.
    ASSERT_EQ(frmShowInfo->Labels().size(), 2);
    EXPECT_EQ(frmShowInfo->Labels()[0]->text().trimmed(), "我收到的报订单(3)");
    EXPECT_EQ(frmShowInfo->Labels()[1]->text().trimmed(), "我收到的退货单(1)");
    Send(TWindowMessage{WM_CLOSE_INFO_PANEL, 0, 0, {}, {}});
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmShowInfo; }, 5000));
}

TEST_F(TrayAndExitTest, DesktopMessageKinds) {
    // The control text is a kind and a parameter split by a semicolon: "1;frmUpPX" gives
    // SendMessage with frmUpPX. "1;" lacks the parameter and falls back to a plain popup, as does
    // an empty text, while "2" without a semicolon and the unknown kind 7 show nothing.
    const struct {
        const char* control;
        bool shown;
        TShowMsgMode mode;
        const char* param;
    } cases[] = {
        {"0;", true, TShowMsgMode::None, ""},
        {"1;frmUpPX", true, TShowMsgMode::SendMessage, "frmUpPX"},
        {"2;/page.html", true, TShowMsgMode::OpenPage, "/page.html"},
        {"2", false, TShowMsgMode::None, ""},
        {"", true, TShowMsgMode::None, ""},
        {"1;", true, TShowMsgMode::None, ""},
        {"7;x", false, TShowMsgMode::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // A popup left by the previous row would make a row that expects none fail, so it is
        // deleted first and the global pointer turns null with it.
        if (frmShowMsgForm)
            delete frmShowMsgForm.data();
        Main().DesktopMessage(QStringLiteral("收到新的报订单"), QString::fromUtf8(c.control));
        ASSERT_EQ(static_cast<bool>(frmShowMsgForm), c.shown);
        if (c.shown) {
            EXPECT_EQ(frmShowMsgForm->Mode, c.mode);
            EXPECT_EQ(frmShowMsgForm->Param, c.param);
        }
    }
    if (frmShowMsgForm)
        delete frmShowMsgForm.data();
    // The control "0;" shows a popup in the first row, so here it is the empty message text that
    // prevents it.
    Main().DesktopMessage(QString(), QStringLiteral("0;"));
    EXPECT_FALSE(frmShowMsgForm);
}

TEST_F(TrayAndExitTest, TheCloseChoiceIsAskedSavedAndFollowed) {
    // With IsNoShow at "1" the stored choice is followed without a question: "1" exits, while "5"
    // and an empty value do not.
    const struct {
        const char* noShow;
        const char* closeType;
        int terminations;
    } stored[] = {{"1", "1", 1}, {"1", "5", 0}, {"1", "", 0}};
    for (const auto& c : stored) {
        SCOPED_TRACE(std::string(c.noShow) + "/" + c.closeType);
        terminations = 0;
        WriteParamValues(u"OtherSet", {{"IsNoShow", c.noShow}, {"CloseType", c.closeType}});
        Main().CloseAction();
        EXPECT_EQ(terminations, c.terminations);
        // A row that exits leaves its mark on the stop flag, so the flag and the handler are set
        // again before the next row.
        IsStopAllThread = false;
        SetTerminateHandler([this] { ++terminations; });
    }
    // Asked: a cancel changes nothing; "退出程序" with "下次不再提醒" is saved and exits.
    terminations = 0;
    WriteParamValues(u"OtherSet", {{"IsNoShow", "0"}, {"CloseType", "0"}});
    {
        TModalAction<TfrmCloseMsg> cancel([](TfrmCloseMsg& AForm) { AForm.done(7); });
        Main().CloseAction();
        EXPECT_EQ(cancel.Seen(), 1);
    }
    EXPECT_EQ(ReadParamValue(u"OtherSet", u"IsNoShow"), "0");
    EXPECT_EQ(terminations, 0);
    {
        TModalAction<TfrmCloseMsg> choose([](TfrmCloseMsg& AForm) {
            // Button 0 is preselected, matching the stored CloseType "0"; picking button 1 is what
            // stores "1" below.
            EXPECT_TRUE(AForm.cxrgControlItems->button(0)->isChecked());
            AForm.cxrgControlItems->button(1)->setChecked(true);
            AForm.cxchkIsShow->setChecked(true);
            AForm.btnOk->click();
        });
        Main().CloseAction();
    }
    EXPECT_EQ(ReadParamValue(u"OtherSet", u"IsNoShow"), "1");
    EXPECT_EQ(ReadParamValue(u"OtherSet", u"CloseType"), "1");
    EXPECT_EQ(terminations, 1);
}

TEST_F(TrayAndExitTest, ExitWithoutTasksGoesStraightOn) {
    Send(TWindowMessage{WM_APP_EXIT_OR_UPDATE, 1, 0, {}, {}});
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(Requests("/logout.html").size() <= 1u);
}

TEST_F(TrayAndExitTest, NotExitingNowAllowsNewJobsAgain) {
    Task(QStringLiteral("正在下载我收到的报订单"));
    TModalAction<TfrmCheckThread> stay([](TfrmCheckThread& AForm) {
        EXPECT_EQ(AForm.cxListView->topLevelItemCount(), 1);
        EXPECT_EQ(AForm.cxlblCount->text(), "1");
        EXPECT_TRUE(IsStopAllThread.load());
        AForm.btnCancel->click();
    });
    // True means the user stays in the program. The stop flag, raised while the dialog was open,
    // has to drop again or no new job could start.
    EXPECT_TRUE(Main().CheckThreadsBeforeExit(true));
    EXPECT_EQ(stay.Seen(), 1);
    EXPECT_FALSE(IsStopAllThread.load());
    EXPECT_EQ(terminations, 0);
}

TEST_F(TrayAndExitTest, TheDialogClosesWhenTheLastTaskEnds) {
    TTestTask* task = Task(QStringLiteral("正在上传图书"));
    int result = -1;
    // The dialog notices the end of the task on a tick of its timer, shortened to 100 ms here.
    // Ticks run only in the event loop, after this handler has returned, so connecting to finished
    // after setting Release misses nothing.
    TModalAction<TfrmCheckThread> watch([&](TfrmCheckThread& AForm) {
        AForm.tmrCheckThread.setInterval(100);
        AForm.tmrCheckThread.start();
        task->Release = true;
        QObject::connect(&AForm, &QDialog::finished, [&](int AResult) { result = AResult; });
    });
    EXPECT_FALSE(Main().CheckThreadsBeforeExit(true));
    EXPECT_EQ(result, 6);
}

TEST_F(TrayAndExitTest, ForceExitStopsTasksOnlyWhenConfirmed) {
    Task(QStringLiteral("任务甲"));
    Task(QStringLiteral("任务乙"));
    bool refused = false;
    int asked = 0;
    TMsgBoxAnswers answers([&](const TMsgBoxRecord& ABox) {
        EXPECT_EQ(ABox.Text, "\r\n  强制退出会终断当前任务，可能会导致数据异常。");
        // The first question is answered with 7 and the second with 6, so the first click must
        // leave the dialog open with both tasks alive and the second must end it.
        return ++asked == 1 ? 7 : 6;
    });
    TModalAction<TfrmCheckThread> force([&](TfrmCheckThread& AForm) {
        AForm.btnMustClose->click();
        refused = AForm.isVisible() && ActiveThreadList.Count() == 2;
        AForm.btnMustClose->click();
    });
    EXPECT_FALSE(Main().CheckThreadsBeforeExit(true));
    EXPECT_TRUE(refused);
    WaitForThreads();
}

TEST_F(TrayAndExitTest, ABlockedWorkerIsReleasedAndTheExitEndsWithinItsBound) {
    TTestTask* sender = Task(QStringLiteral("发送中"));
    TTestTask* stubborn = Task(QStringLiteral("不肯停止"), true);
    Main().ExitWaitMs = 1500;
    // The worker's send waits for the main thread, which is busy in the exit.
    TModalAction<TfrmCheckThread> force([&](TfrmCheckThread& AForm) { AForm.done(6); });
    sender->SendToMain = true;
    // The worker polls every 10 ms, so 100 ms is ample for it to be waiting in its send before
    // Exit occupies the main thread.
    QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    Main().Exit();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(sender->isFinished());
    EXPECT_TRUE(sender->Sent.load());
    // The answer starts at -1, so 0 shows that the blocked send really returned.
    EXPECT_EQ(sender->Answer.load(), 0);
    // Exit gave up on this task after its bound instead of waiting for it. It must be released by
    // hand, or WaitForThreads would have nothing to wait for but a task that never ends.
    EXPECT_FALSE(stubborn->isFinished());
    stubborn->Release = true;
    WaitForThreads();
}

} // namespace
} // namespace tessaro::test
