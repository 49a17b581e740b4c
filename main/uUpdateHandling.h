#pragma once

#include "WindowMessageDispatcher.h"

#include <QString>
#include <functional>

class QTimer;
class QWidget;

namespace tessaro {

class TApplicationConsole;

/// The updater beside the executable: "Update.exe" on Windows, "Update" elsewhere.
QString UpdaterPath();
/// Starts the updater on its own, without a shell or arguments. When it is missing or does not start,
/// shows "未找到升级程序：" and its path, and answers false.
bool StartUpdater(QWidget* AOwner);

/// What the main window does about updates and expired sessions: it starts the checks, answers the
/// update thread, hands over to the updater and opens the re-login.
class TUpdateHandling {
public:
    struct TCallbacks {
        /// Logout request, then the end of the program.
        std::function<void()> LogoutAndTerminate;
        /// The exit of the main window (W 1).
        std::function<void()> Exit;
    };

    TUpdateHandling(QWidget* AMainForm, TApplicationConsole& AConsole, TCallbacks ACallbacks);
    TUpdateHandling(const TUpdateHandling&) = delete;
    TUpdateHandling& operator=(const TUpdateHandling&) = delete;

    /// Switched off by every start of a check; may stay unset.
    QTimer* ScheduledCheckTimer = nullptr;

    /// Starts a check unless the stop-all flag is set; the answers come to the main window.
    void StartUpdateCheck(bool AShowNoUpdate, bool AQuiet);
    /// The check when the main window is shown: once per process, and again after a change of user.
    void CheckAtShow();
    /// Handles WM_APP_EXIT_OR_UPDATE, WM_CHECK_UPDATE_NOW and WM_SESSION_RELOGIN; false for others.
    bool HandleMessage(const TWindowMessage& AMessage);

    void AppExitOrUpdate(qintptr AKind);
    void CheckUpdateNow(qintptr AKind);
    /// Opens the re-login unless one is open; anything but 6 logs out and ends the program.
    void SessionReLogIn();
    bool ReLogInOpen() const { return FReLogInOpen; }

private:
    QWidget* FMainForm;
    TApplicationConsole& FConsole;
    TCallbacks FCallbacks;
    bool FReLogInOpen = false;
};

} // namespace tessaro
