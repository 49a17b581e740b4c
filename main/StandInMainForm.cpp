/*
 * Provides a plain main window that receives window messages through a registered handle. The
 * constructor registers the handle, the first show makes it the program's main-form handle and
 * starts the update check, and the destructor takes both back. Messages go to FUpdateHandling
 * first, and WndProc deals only with what that leaves over. Both ways out that FUpdateHandling is
 * given end in LogoutAndTerminate.
 */
#include "StandInMainForm.h"

#include "AppTermination.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/FormGuard.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uURLUtils.h"
#include "threads/MainFormBase.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QLabel>

namespace tessaro {

TStandInMainForm::TStandInMainForm(TApplicationConsole& AConsole, QWidget* AParent)
    : QMainWindow(AParent),
      FUpdateHandling(this, AConsole, {[this] { LogoutAndTerminate(); }, [this] { Exit(); }}) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Tessaro"));
    auto* label = new QLabel(QStringLiteral("Tessaro"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(800, 560);
    FHandle = WindowRegistry().Register(this, [this](const TWindowMessage& AMessage) {
        // The result stays 0 unless WndProc returns a value of its own.
        qintptr result = 0;
        RunGuarded(QStringLiteral("WndProc"), [&] { result = WndProc(AMessage); });
        return result;
    });
}

TStandInMainForm::~TStandInMainForm() {
    // The global handle is cleared only while it is still this window's, so a window that took
    // over the role keeps it. Clearing comes before Unregister, so that the global never names a
    // handle already taken out of the registry.
    if (MainFormHandle.load() == FHandle) {
        SetMainFormHandle(0);
        MainFormInfo.MainForm = nullptr;
    }
    WindowRegistry().Unregister(FHandle);
}

void TStandInMainForm::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    // A window can be shown many times; once the handle matches, later shows skip the update
    // check.
    if (MainFormHandle.load() == FHandle)
        return;
    SetMainFormHandle(FHandle);
    MainFormInfo.MainForm = this;
    RunGuarded(QStringLiteral("FormShow"), [this] { FUpdateHandling.CheckAtShow(); });
}

qintptr TStandInMainForm::WndProc(const TWindowMessage& AMessage) {
    if (FUpdateHandling.HandleMessage(AMessage))
        return 0;
    if (AMessage.Msg == WM_PLATFORM_ERROR_TEXT) {
        // A message without a text counts as an empty one and opens no box.
        const QString text = AMessage.LText.value_or(QString());
        if (!text.isEmpty())
            ShowMsgEx(QStringLiteral(" ") + text + QStringLiteral("！"), itIcoExcl, this,
                      QStringLiteral("提示"));
    }
    return 0;
}

void TStandInMainForm::LogoutAndTerminate() {
    StartStopWait();
    try {
        // With no URL manager or no remote handler the request is skipped and the program still
        // ends.
        if (URLManager && OnGetStrRemoteEvent) {
            QString reply;
            bool ok = false;
            OnGetStrRemoteEvent(URLManager->GetLogoutUrl(), reply, ok);
        }
    } catch (...) {
        // The program ends whatever the logout did.
    }
    TerminateApplication();
}

void TStandInMainForm::Exit() {
    LogoutAndTerminate();
}

} // namespace tessaro
