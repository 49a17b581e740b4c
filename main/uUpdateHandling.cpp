/*
 * Runs the update checks and reacts to their outcome and to expired sessions. StartUpdateCheck
 * launches a TUpdateThread; the answers come back as window messages, which HandleMessage passes
 * to the matching method. Logging out and exiting go through the callbacks given at construction,
 * and an empty callback simply skips that step.
 */
#include "uUpdateHandling.h"

#include "boxes/MsgBoxUtils.h"
#include "business/BaseInfoUtils.h"
#include "fmReLogIn.h"
#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"
#include "uThreadUtils_Update.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace tessaro {

QString UpdaterPath() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("Update.exe");
#else
    const QString name = QStringLiteral("Update");
#endif
    return AppFolder() + u'/' + name;
}

bool StartUpdater(QWidget* AOwner) {
    const QString path = UpdaterPath();
    const QFileInfo file(path);
    // A missing file, one that is not executable and a failed start all end in the same message
    // below.
    if (file.isFile() && file.isExecutable() && QProcess::startDetached(path, {}))
        return true;
    ShowMsgEx(QStringLiteral("未找到升级程序：") + path, itIcoExcl, AOwner, QStringLiteral("提示"));
    return false;
}

TUpdateHandling::TUpdateHandling(QWidget* AMainForm, TApplicationConsole& AConsole, TCallbacks ACallbacks)
    : FMainForm(AMainForm), FConsole(AConsole), FCallbacks(std::move(ACallbacks)) {}

// The timer is stopped before the stop-all flag is read, so a call during shutdown still cancels
// the scheduled check.
void TUpdateHandling::StartUpdateCheck(bool AShowNoUpdate, bool AQuiet) {
    if (ScheduledCheckTimer)
        ScheduledCheckTimer->stop();
    if (IsStopAllThread.load())
        return;
    auto thread = std::make_unique<TUpdateThread>();
    thread->ShowNoUpdate = AShowNoUpdate;
    thread->IsQuiet = AQuiet;
    ActiveThreadList.Launch(std::move(thread));
}

// The first showing checks and sets IsCheckUpdate; later ones return early unless IsChangeUser is
// set. That flag is not cleared here, so while it stays set each showing checks again.
void TUpdateHandling::CheckAtShow() {
    if (IsCheckUpdate && !IsChangeUser)
        return;
    StartUpdateCheck(false, false);
    IsCheckUpdate = true;
}

bool TUpdateHandling::HandleMessage(const TWindowMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_APP_EXIT_OR_UPDATE:
        AppExitOrUpdate(AMessage.WParam);
        return true;
    case WM_CHECK_UPDATE_NOW:
        CheckUpdateNow(AMessage.WParam);
        return true;
    case WM_SESSION_RELOGIN:
        SessionReLogIn();
        return true;
    default:
        return false;
    }
}

void TUpdateHandling::AppExitOrUpdate(qintptr AKind) {
    const auto logout = [this] {
        if (FCallbacks.LogoutAndTerminate)
            FCallbacks.LogoutAndTerminate();
    };
    switch (AKind) {
    case 1:
        if (FCallbacks.Exit)
            FCallbacks.Exit();
        return;
    case TUpdateThread::kNoNewVersion:
        ShowMsgEx(QStringLiteral("当前没有可升级版本，您已经是最新版本。"), itIcoOk, FMainForm,
                  QStringLiteral("提示"));
        return;
    // Declining returns before the version is recorded or the updater started, so the program just
    // goes on.
    case TUpdateThread::kOptionalNewVersion:
        if (!ShowMsgBox(QStringLiteral("提示"),
                        QStringLiteral("\r\n  检查到有新的版本需要更新，更新完后将自动启动！"), QString(),
                        FMainForm, itIcoExcl, {QStringLiteral("30")}))
            return;
        // Records the announced version for the updater.
        UpdateVersion->CheckUpdateApplication();
        // Without the updater the user keeps working with this version.
        if (StartUpdater(FMainForm))
            logout();
        return;
    // Every other kind lands here, without a choice for the user. Unlike the optional case, the
    // result of StartUpdater is ignored: the logout follows even when the updater did not start.
    default:
        ShowMsgEx(QStringLiteral("检查到有新的版本需要更新, 更新完后将自动启动。"), itIcoExcl, FMainForm,
                  QStringLiteral("提示"));
        StartUpdater(FMainForm);
        logout();
        return;
    }
}

void TUpdateHandling::CheckUpdateNow(qintptr AKind) {
    if (AKind == 1)
        StartUpdateCheck(true, false);
}

// exec runs a nested event loop in which further WM_SESSION_RELOGIN messages can arrive;
// FReLogInOpen makes them return at once instead of stacking dialogs.
void TUpdateHandling::SessionReLogIn() {
    if (FReLogInOpen)
        return;
    int result = 0;
    {
        FReLogInOpen = true;
        // Clears the flag on leaving the block, also when an exception does so. It is declared
        // before the form and therefore destroyed after it, so the flag holds until the dialog is
        // gone.
        struct TClosed {
            bool& Open;
            ~TClosed() { Open = false; }
        } closed{FReLogInOpen};
        const auto form = NewForm<TfrmReLogIn>(FConsole, FMainForm);
        result = form->exec();
    }
    if (result != 6 && FCallbacks.LogoutAndTerminate)
        FCallbacks.LogoutAndTerminate();
}

} // namespace tessaro
