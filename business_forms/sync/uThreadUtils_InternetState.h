#pragma once

#include "desktop/uFunctionUitls_Desktop.h"

#include <QPoint>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace tessaro {

/// A plain thread (never in the active-thread list) whose sleeps end early when it is asked to stop.
/// It deletes itself once it has finished; holders keep a QPointer.
class TInterruptibleThread : public QThread {
public:
    TInterruptibleThread();
    /// Asks the thread to end and wakes its sleep.
    void Terminate();

protected:
    /// Sleeps at most AMs; false when the thread was asked to end.
    bool Pause(int AMs);

private:
    std::mutex FMutex;
    std::condition_variable FWake;
};

/// Probes the platform's reachability for the life of the main window, keeps FInternetState, and tells
/// the main window when the state changes (WM_TRAY_ICON_STATE 2 offline, 3 online). A failure of its own
/// is logged and ends it; the flag keeps its last value.
class TCheckInternetStateThread : public TInterruptibleThread {
public:
    int OnlineSleepMs = 2000;
    int OfflineSleepMs = 1000;

    /// The address probed: the parameter file's "Service/ProbeUrl", else the platform address.
    static QString ProbeAddress();
    /// One probe: true when the address answered with any HTTP status.
    static bool Probe(const QString& AUrl);

protected:
    void run() override;
};

/// The notification panel's bounds in screen pixels.
struct TPopupBounds {
    int Left = 0;
    int Top = 0;
    int Height = 0;
    int Width = 0;
};

/// Whether the cursor has left the panel and the strip between it and the tray button.
bool ShouldCloseInfoPanel(QPoint ACursor, const TRect& ATray, const TPopupBounds& APanel);

/// Blinks the tray icon (IsFlash: WM_TRAY_ICON_STATE 0, then 1) until asked to end, or watches the
/// cursor while the notification panel is open (IsWatchPopup) and sends WM_CLOSE_INFO_PANEL once it
/// leaves. Cursor and tray rectangle come from sources the main window supplies.
class TTrayPicThread : public TInterruptibleThread {
public:
    bool IsFlash = false;
    bool IsWatchPopup = false;
    int PopupLeft = 0;
    int PopupTop = 0;
    int PopupHeight = 0;
    int PopupWidth = 0;

    int FirstPictureMs = 600;
    int SecondPictureMs = 300;
    int WatchMs = 200;

    /// Called on this thread; the main window's sources read on the GUI thread.
    std::function<QPoint()> CursorSource;
    std::function<TRect()> TrayRectSource;

protected:
    void run() override;

private:
    void Flash();
    void WatchPopup();
};

} // namespace tessaro
