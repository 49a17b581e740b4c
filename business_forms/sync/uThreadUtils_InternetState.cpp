/*
 * Holds two kinds of background threads for the main window: one probes the connection, the other
 * blinks the tray icon or watches the cursor. Both report through window messages and rest in
 * Pause, which Terminate can cut short.
 */
#include "uThreadUtils_InternetState.h"

#include "HttpClient.h"
#include "WindowMessageDispatcher.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <chrono>
#include <exception>

namespace tessaro {

namespace {

// Connecting may take 3 seconds of the 5 allowed for the whole probe.
constexpr int kProbeConnectMs = 3000;
constexpr int kProbeWholeMs = 5000;

void SendToMainForm(unsigned AMsg, qintptr AWParam) {
    TWindowMessage message;
    message.Msg = AMsg;
    message.WParam = AWParam;
    SendWindowMessage(MainFormInfo.Handle.load(), message);
}

} // namespace

TInterruptibleThread::TInterruptibleThread() {
    // Because the object deletes itself, it must be created with new.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TInterruptibleThread::Terminate() {
    {
        // Setting the flag under the mutex keeps it from slipping in between the test and the wait
        // in Pause. Otherwise the wake-up could be missed and the sleep would run to its end.
        const std::lock_guard lock(FMutex);
        requestInterruption();
    }
    FWake.notify_all();
}

bool TInterruptibleThread::Pause(int AMs) {
    std::unique_lock lock(FMutex);
    // The condition is tested before waiting, so a request made earlier returns at once.
    FWake.wait_for(lock, std::chrono::milliseconds(AMs), [this] { return isInterruptionRequested(); });
    return !isInterruptionRequested();
}

QString TCheckInternetStateThread::ProbeAddress() {
    const QString configured = ReadParamValue(u"Service", u"ProbeUrl").trimmed();
    return configured.isEmpty() ? www.trimmed() : configured;
}

bool TCheckInternetStateThread::Probe(const QString& AUrl) {
    if (AUrl.isEmpty())
        return false;
    TTransferTimeouts timeouts;
    timeouts.ConnectTimeoutMs = kProbeConnectMs;
    THttpClient client(timeouts, {});
    return client.Probe(AUrl.toUtf8(), QByteArrayLiteral("InetStatus"), kProbeWholeMs);
}

void TCheckInternetStateThread::run() {
    try {
        while (!isInterruptionRequested()) {
            const bool previous = FInternetState.load();
            const bool online = Probe(ProbeAddress());
            // Stored before the message goes out, so a window that reads the flag while handling
            // it finds the new state.
            FInternetState.store(online);
            if (isInterruptionRequested())
                break;
            if (online != previous)
                SendToMainForm(WM_TRAY_ICON_STATE, online ? 3 : 2);
            Pause(online ? OnlineSleepMs : OfflineSleepMs);
        }
    } catch (const std::exception& error) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("TCheckInternetStateThread")),
                           QStringLiteral("TCheckInternetStateThread.Run"),
                           QStringLiteral("检查网络连接状态"), FailureText(error), true);
    }
}

// Example: panel left 1000, top 600, width 200, height 100, tray button from 1050 to 1080. The
// bottom is 700, so a cursor at (1060, 710) keeps the panel open, while (1040, 710) and (1150,
// 710) close it.
bool ShouldCloseInfoPanel(QPoint ACursor, const TRect& ATray, const TPopupBounds& APanel) {
    const int x = ACursor.x();
    const int y = ACursor.y();
    const int bottom = APanel.Top + APanel.Height;
    if (x < ATray.Left && y > bottom)
        return true;
    if (x < APanel.Left || y < APanel.Top)
        return true;
    if (x > ATray.Right && y > bottom)
        return true;
    return x > APanel.Left + APanel.Width;
}

void TTrayPicThread::run() {
    // Flashing wins if both switches are set; with neither, the thread ends at once.
    if (IsFlash)
        Flash();
    else if (IsWatchPopup)
        WatchPopup();
}

void TTrayPicThread::Flash() {
    while (!isInterruptionRequested()) {
        // A cycle under way still sends its second picture, so the icon ends on picture 1.
        SendToMainForm(WM_TRAY_ICON_STATE, 0);
        Pause(FirstPictureMs);
        SendToMainForm(WM_TRAY_ICON_STATE, 1);
        Pause(SecondPictureMs);
    }
}

void TTrayPicThread::WatchPopup() {
    // Taken once at the start, so a panel moved later is not followed, whereas cursor and tray are
    // read each round.
    const TPopupBounds panel{PopupLeft, PopupTop, PopupHeight, PopupWidth};
    while (!isInterruptionRequested()) {
        const TRect tray = TrayRectSource ? TrayRectSource() : TRect{};
        const QPoint cursor = CursorSource ? CursorSource() : QPoint{};
        if (ShouldCloseInfoPanel(cursor, tray, panel)) {
            SendToMainForm(WM_CLOSE_INFO_PANEL, 0);
            return;
        }
        if (!Pause(WatchMs))
            return;
    }
}

} // namespace tessaro
