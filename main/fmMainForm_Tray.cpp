// The main window's tray icon, notifications, close action and exit.
#include "AppTermination.h"
#include "QVXmlDocument.h"
#include "fmCheckThread.h"
#include "fmCloseMsg.h"
#include "fmMainForm.h"
#include "logs/uFunctionUitls_Log.h"
#include "notices/fmPopuForm.h"
#include "notices/fmShowInfo.h"
#include "notices/fmShowMsgForm.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"
#include "uThreadUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QScreen>
#include <QSoundEffect>
#include <QSystemTrayIcon>
#include <algorithm>

namespace tessaro {

namespace {

// Mouse messages of the tray callback.
constexpr qintptr kLeftButtonDown = 0x201;
constexpr qintptr kRightButtonUp = 0x205;
// Also used for a middle click, since QSystemTrayIcon has no activation reason for mere movement.
constexpr qintptr kMouseMove = 0x200;

// One line of the hover panel: the counter it reads, its text with %s where the number goes, and
// the form key that goes with it.
struct TPanelLine {
    unsigned Msg;
    const char16_t* Format;
    const char16_t* Key;
};

// Table order is the order of the lines in the panel and the tooltip. Texts and keys must not
// contain a semicolon, because PanelLines joins them with it.
constexpr TPanelLine kPanelLines[] = {
    {WM_ORDER_COUNT, u" 我收到的报订单(%s)", u"frmLoadOrder"},
    {WM_RATION_COUNT, u" 我收到的进货单(%s)", u"frmLoadRation"},
    {WM_TH_COUNT, u" 我收到的退货单(%s)", u"frmLoadTH"},
    {WM_UPPX_COUNT, u" 本地批销单(%s)", u"frmUpPX"},
    {WM_UPTH_COUNT, u" 本地进货退货单(%s)", u"frmUpTH"},
    {WM_UPORDER_COUNT, u" 本地报订单(%s)", u"frmUpOrder"},
};

// Normal leaves the switch and shares the final return, so a value outside the enumeration would
// also get the ordinary icon.
QIcon TrayIcon(TfrmMainForm::TTrayPicture APicture) {
    switch (APicture) {
    case TfrmMainForm::TTrayPicture::HasData:
        return QIcon(AppResourcePath(QStringLiteral("Skin/HasData.ico")));
    case TfrmMainForm::TTrayPicture::Offline:
        return QIcon(AppResourcePath(QStringLiteral("Skin/GrayIcon.ico")));
    case TfrmMainForm::TTrayPicture::Normal:
        break;
    }
    return QIcon(AppResourcePath(QStringLiteral("Skin/Icon.ico")));
}

/// Serves events for a while, as a wait on the GUI thread must.
void ServeEventsFor(int AMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMs) {
        // Each round handles events for at most about 20 ms, then answers pending sends, so
        // neither waits for the whole period. Handlers can run in here, so callers must not assume
        // that state is unchanged afterwards.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        ServePendingSends();
    }
}

} // namespace

void TfrmMainForm::CreateTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray the window could not come back from hiding, so it minimises to the taskbar.
        CreateLogInfoNoSql(QStringLiteral("MainForm"), QStringLiteral("CreateTray"),
                           QStringLiteral("托盘图标"), QStringLiteral("系统没有托盘区，窗口最小化到任务栏"));
        // FTray stays null, which is why the methods below test it before use.
        return;
    }
    // The window is the parent and therefore deletes the icon.
    FTray = new QSystemTrayIcon(TrayIcon(TTrayPicture::Normal), this);
    FTray->setToolTip(QStringLiteral("Tessaro"));
    // Translates Qt's activation reasons into the mouse codes TrayNotify understands: a click or
    // double click restores the window, the context request opens the popup, and a middle click
    // shows the hover panel. Other reasons leave the code at 0 and are ignored.
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason AReason) {
        qintptr mouse = 0;
        if (AReason == QSystemTrayIcon::Trigger || AReason == QSystemTrayIcon::DoubleClick)
            mouse = kLeftButtonDown;
        else if (AReason == QSystemTrayIcon::Context)
            mouse = kRightButtonUp;
        else if (AReason == QSystemTrayIcon::MiddleClick)
            mouse = kMouseMove;
        if (mouse)
            RunGuarded(QStringLiteral("TrayNotify"), [&] { TrayNotify(mouse); });
    });
    FTray->show();
}

// A flash thread that has ended counts as not running, so the next tick may start a new one.
bool TfrmMainForm::FlashRunning() const {
    return FFlashThread && FFlashThread->isRunning();
}

void TfrmMainForm::SetTrayPicture(TTrayPicture APicture) {
    // Remembered even when there is no tray icon to change.
    FTrayPicture = APicture;
    if (FTray)
        FTray->setIcon(TrayIcon(APicture));
}

// Fire and forget: each call makes its own effect object, which deletes itself once playing stops.
// FSoundPlays counts the requests, whether or not anything is heard.
void TfrmMainForm::PlaySound(const QString& ARelative) {
    ++FSoundPlays;
    // Without an audio device the effect stays silent; nothing fails.
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(AppResourcePath(ARelative)));
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    // Covers an effect that never starts playing and so never reports a stop. It also cuts off a
    // sound longer than five seconds. If the effect is already gone, the call is dropped with it.
    QTimer::singleShot(5000, effect, &QObject::deleteLater);
    effect->play();
}

// Counts the kinds that have something waiting, not the items: 7 orders and 2 returns give 2. The
// highest result is 9, from two unmatched counters, the unmatched books and six panel lines.
int TfrmMainForm::PendingCount() const {
    int count = 0;
    for (unsigned msg : {WM_CLIENT_NOMATCH_COUNT, WM_SUPPLIER_NOMATCH_COUNT})
        count += Counter(msg) > 0 ? 1 : 0;
    count += FNoMatchBookCount > 0 ? 1 : 0;
    for (const TPanelLine& line : kPanelLines)
        count += Counter(line.Msg) > 0 ? 1 : 0;
    return count;
}

// Builds texts and keys in step, so that the key at a position belongs to the text at the same
// position. With 3 orders and 2 local UPPX entries, AKeys becomes "frmLoadOrder;frmUpPX" and
// ACount 2; with nothing waiting both strings are empty and ACount is 0.
QString TfrmMainForm::PanelLines(QString& AKeys, int& ACount) const {
    QStringList lines;
    QStringList keys;
    for (const TPanelLine& line : kPanelLines) {
        const int value = Counter(line.Msg);
        if (value <= 0)
            continue;
        lines << QString::fromUtf16(line.Format).replace(QStringLiteral("%s"), QString::number(value));
        keys << QString::fromUtf16(line.Key);
    }
    AKeys = keys.join(u';');
    ACount = static_cast<int>(lines.size());
    return lines.join(u';');
}

void TfrmMainForm::tmrTrayPicTimer() {
    if (PendingCount() <= 0) {
        SetTrayPicture(TTrayPicture::Normal);
        return;
    }
    SetTrayPicture(TTrayPicture::HasData);
    if (FTray) {
        QString keys;
        int lines = 0;
        const QString text = PanelLines(keys, lines);
        // The text can be empty although something is pending, because PendingCount also includes
        // three counts that have no panel line.
        FTray->setToolTip(text.isEmpty() ? QStringLiteral("Tessaro")
                                         : QStringLiteral("Tessaro\n") + QString(text).replace(u';', u'\n'));
    }
    // Flashing and sound are only for a window that is out of sight.
    if (!FIsIconic)
        return;
    // Stopping the timer here makes the sound play once per alert and not every second;
    // TrayIconState starts it again.
    tmrTrayPic.stop();
    if (!FlashRunning()) {
        auto* flash = new TTrayPicThread();
        flash->IsFlash = true;
        FFlashThread = flash;
        flash->start();
    }
    if (IsSound.get().trimmed() == u"1") {
        PlaySound(QStringLiteral("Sound/Nodity.wav"));
        // Spaces the two sounds half a second apart while the window keeps responding. The setting
        // is read again afterwards because it may have been changed while events were served.
        ServeEventsFor(500);
        if (IsSound.get().trimmed() == u"1")
            PlaySound(QStringLiteral("Sound/Nodity.wav"));
    }
}

// Does not wait for the thread. With the pointer cleared, FlashRunning answers false at once and a
// new flash can be started.
void TfrmMainForm::StopFlash() {
    if (FFlashThread)
        FFlashThread->Terminate();
    FFlashThread = nullptr;
}

void TfrmMainForm::StopPanelWatcher() {
    if (FPanelWatcher)
        FPanelWatcher->Terminate();
    FPanelWatcher = nullptr;
}

// State 2 shows the offline icon and stops the pending check; state 3 brings back the normal icon
// and the check. Other states are flash steps, where 0 draws the data icon and the rest the normal
// one, so alternating them makes the icon blink.
void TfrmMainForm::TrayIconState(qintptr AState) {
    if (AState == 2) {
        SetTrayPicture(TTrayPicture::Offline);
        tmrTrayPic.stop();
    } else if (AState == 3) {
        SetTrayPicture(TTrayPicture::Normal);
        tmrTrayPic.start();
    } else if (!FIsIconic) {
        // A flash step that arrives after the window has been restored ends the flash instead of
        // drawing it, and restarts the timer that tmrTrayPicTimer had stopped.
        StopFlash();
        tmrTrayPic.start();
        SetTrayPicture(TTrayPicture::Normal);
    } else {
        SetTrayPicture(AState == 0 ? TTrayPicture::HasData : TTrayPicture::Normal);
    }
}

// Only ever sets the flag; a left click in TrayNotify clears it.
void TfrmMainForm::NoteIconic() {
    if (isMinimized() || isHidden())
        FIsIconic = true;
}

QRect TfrmMainForm::TrayRect() const {
    if (FTray && FTray->geometry().isValid())
        return FTray->geometry();
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Without a usable icon position, a 24-pixel square near the bottom right corner stands in for
    // it. For the 1024 by 768 fallback, right() is 1023 and bottom() is 767, so the square starts
    // at 999, 743.
    return QRect(area.right() - 24, area.bottom() - 24, 24, 24);
}

void TfrmMainForm::TrayNotify(qintptr AMouse) {
    if (AMouse == kLeftButtonDown) {
        // Must be tested before showNormal, after which the window is neither minimised nor hidden
        // and the flag would stay set.
        if (isMinimized() || isHidden())
            FIsIconic = false;
        showNormal();
        raise();
        activateWindow();
    } else if (AMouse == kRightButtonUp) {
        if (frmPopuForm)
            frmPopuForm->close();
        raise();
        const QPoint cursor = QCursor::pos();
        // The vertical position is passed first.
        ShowPopuForm(cursor.y(), cursor.x());
        if (frmShowInfo)
            frmShowInfo->close();
        tmrPopuFormClose.start();
    } else if (AMouse == kMouseMove) {
        // With a popup or panel already open no second one is shown; an open popup just has its
        // closing timer restarted.
        if (frmShowInfo || frmPopuForm) {
            if (frmPopuForm)
                tmrPopuFormClose.start();
            return;
        }
        QString keys;
        int lines = 0;
        const QString text = PanelLines(keys, lines);
        if (lines <= 0)
            return;
        // Every line sends the same message, so it is the key at the same position that tells
        // which form to open.
        const QList<unsigned> messages(lines, WM_RESTORE_AND_OPEN_FORM);
        const QRect tray = TrayRect();
        ShowInfoByMsg(text, keys, messages, QCursor::pos().x(), tray.top());
        if (frmShowInfo) {
            // Runs beside the panel and is given its rectangle, the cursor position and the tray
            // rectangle. These fields must be filled in before start, because the thread may read
            // them straight away.
            auto* watcher = new TTrayPicThread();
            watcher->IsWatchPopup = true;
            const QRect panel = frmShowInfo->geometry();
            watcher->PopupLeft = panel.left();
            watcher->PopupTop = panel.top();
            watcher->PopupHeight = panel.height();
            watcher->PopupWidth = panel.width();
            watcher->CursorSource = [] { return QCursor::pos(); };
            // Captures the rectangle by value, so the watcher does not reach back into the window
            // or its tray icon.
            watcher->TrayRectSource = [tray] {
                return TRect{tray.left(), tray.top(), tray.right(), tray.bottom()};
            };
            // The previous watcher has to be told to stop before its pointer is overwritten, since
            // afterwards nothing here could reach it.
            StopPanelWatcher();
            FPanelWatcher = watcher;
            watcher->start();
        }
    }
}

// Ticks every 500 ms while the popup is open and closes it once it is no longer the active window.
void TfrmMainForm::tmrPopuFormCloseTimer() {
    if (frmPopuForm && !frmPopuForm->isActiveWindow()) {
        tmrPopuFormClose.stop();
        frmPopuForm->close();
    }
}

void TfrmMainForm::CloseInfoPanel() {
    if (!frmShowInfo)
        return;
    // The watcher goes first, so that it is not left watching a panel that has closed.
    StopPanelWatcher();
    frmShowInfo->close();
}

void TfrmMainForm::DesktopMessage(const QString& AText, const QString& AControl) {
    if (AText.isEmpty())
        return;
    if (MsgSound.get().trimmed() == u"1")
        PlaySound(QStringLiteral("Sound/ShowMsgForm.wav"));
    // AControl has the form "kind;argument": "1;frmLoadOrder" makes a click send the open-form
    // message with that key, and "2;" followed by a page opens the page. value() gives an empty
    // string for a missing part, so a short text needs no length check.
    const QStringList parts = AControl.split(u';');
    QString kind = parts.value(0).trimmed();
    const QString argument = parts.value(1);
    // Without a control text, or a form key for kind "1", the message is shown and not clickable.
    if (AControl.isEmpty() || (kind == u"1" && argument.trimmed().isEmpty()))
        kind = QStringLiteral("0");
    QList<unsigned> messages;
    QString key;
    TShowMsgMode mode = TShowMsgMode::None;
    if (kind == u"0") {
        messages = {0};
    } else if (kind == u"1") {
        messages = {WM_RESTORE_AND_OPEN_FORM};
        key = argument;
        mode = TShowMsgMode::SendMessage;
    } else if (kind == u"2" && !argument.isEmpty()) {
        messages = {0};
        key = argument;
        mode = TShowMsgMode::OpenPage;
    } else {
        // An unknown kind, or kind "2" without a page, shows no message.
        return;
    }
    const QRect tray = TrayRect();
    ShowMsgFormByMsg(AText, FHandle, messages, mode, key, tray.top(), tray.right(), true, 5);
}

void TfrmMainForm::changeEvent(QEvent* AEvent) {
    QMainWindow::changeEvent(AEvent);
    // Hiding waits for the next turn of the event loop, so that the state change is finished
    // first, and checks again because the window may have been restored meanwhile.
    if (AEvent->type() == QEvent::WindowStateChange && isMinimized() && FTray)
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TfrmMainForm::MinimizeToTray() {
    if (FTray)
        hide();
    else
        showMinimized();
}

// ---- close and exit

void TfrmMainForm::closeEvent(QCloseEvent* AEvent) {
    // Set at the end of LogoutAndTerminate; until then a close request only leads to CloseAction.
    if (FClosingAllowed) {
        AEvent->accept();
        return;
    }
    // The event is refused first, since CloseAction may ask the user and, if the answer is to
    // exit, ends the application itself.
    AEvent->ignore();
    RunGuarded(QStringLiteral("FormCloseQuery"), [this] { CloseAction(); });
}

// Uses the stored choice when the user asked not to be prompted again, and otherwise asks. "1"
// exits, "0" minimises, and other values leave the window as it is.
void TfrmMainForm::CloseAction() {
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    bool noShow = GetParamValue(xml, u"OtherSet", u"IsNoShow").trimmed() == u"1";
    QString closeType = GetParamValue(xml, u"OtherSet", u"CloseType").trimmed();
    if (!noShow) {
        const auto prompt = NewForm<TfrmCloseMsg>(this);
        prompt->SetTitleAndText(QStringLiteral("关闭提示"), QStringLiteral("您点击了关闭按钮，是想："));
        prompt->CloseTypeText = closeType;
        prompt->DoNotAskAgain = false;
        // Any result but 6 counts as a cancel: the window stays open and nothing is saved.
        if (prompt->Execute() != 6)
            return;
        closeType = QString::number(prompt->CloseType);
        noShow = prompt->DoNotAskAgain;
        // Saved even when the user still wants to be asked, so the next prompt starts from the
        // last choice.
        WriteParamValues(u"OtherSet",
                         {{QStringLiteral("CloseType"), closeType},
                          {QStringLiteral("IsNoShow"), noShow ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    if (closeType == u"1")
        Exit();
    else if (closeType == u"0")
        MinimizeToTray();
}

void TfrmMainForm::Exit() {
    if (!CheckThreadsBeforeExit(true))
        LogoutAndTerminate();
}

// Returns true when the exit must not go on. The stop flag is raised before the threads are
// counted, so that no new work joins while the dialog is open. In view mode the flag is left alone
// and the dialog appears even with no threads.
bool TfrmMainForm::CheckThreadsBeforeExit(bool AForExit) {
    if (AForExit)
        IsStopAllThread = true;
    ActiveThreadList.Purge();
    const int count = ActiveThreadList.Count();
    if (count == 0 && AForExit)
        return false;
    const auto dialog = NewForm<TfrmCheckThread>(this);
    dialog->WaitForTasks = AForExit;
    dialog->ShowForceExit = AForExit;
    dialog->ShowCancel = true;
    if (!AForExit)
        dialog->CancelCaption = QStringLiteral("关闭");
    if (dialog->Execute() == 6)
        return false;
    // The user chose to stay, so background work is allowed to start again.
    if (AForExit)
        IsStopAllThread = false;
    return true;
}

void TfrmMainForm::LogoutAndTerminate() {
    // No new work, no worker left waiting on this window, then a bounded wait for the rest.
    IsStopAllThread = true;
    if (const auto dispatcher = GetWindowMessageDispatcher())
        dispatcher->BeginShutdown();
    // A copy of the list, so threads that leave it during the wait do not disturb the loops.
    const auto threads = ActiveThreadList.Snapshot();
    // All are told to stop before the first wait, so they wind down side by side and share the
    // time.
    for (const auto& thread : threads)
        thread->Terminate();
    StartStopWait();
    // One deadline for all threads together, not one each: if the limit were 5000 ms and the first
    // thread took 3000, the rest would share 2000. Once it has passed, each remaining thread gets
    // a zero-length check.
    const QDeadlineTimer deadline(std::min(ExitWaitMs, StopWaitLeftMs()));
    QStringList stillRunning;
    for (const auto& thread : threads) {
        if (!WaitForThread(*thread, static_cast<int>(std::max<qint64>(0, deadline.remainingTime()))))
            stillRunning << thread->Caption();
    }
    if (!stillRunning.isEmpty())
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("LogoutAndTerminate")),
                           QStringLiteral("LogoutAndTerminate"), QStringLiteral("退出"),
                           QStringLiteral("退出时仍在运行的任务：") + stillRunning.join(u','), false);
    try {
        // Comes after the wait for the workers. A failure is logged and does not stop the exit.
        if (URLManager && OnGetStrRemoteEvent) {
            QString reply;
            bool ok = false;
            OnGetStrRemoteEvent(URLManager->GetLogoutUrl(), reply, ok);
        }
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("LogoutAndTerminate")),
                           QStringLiteral("LogoutAndTerminate"), QStringLiteral("退出"), FailureText(e),
                           false);
    }
    // Has to be set before the application is ended, or a close event caused by that would be
    // refused and prompt the user again.
    FClosingAllowed = true;
    TerminateApplication();
}

} // namespace tessaro
