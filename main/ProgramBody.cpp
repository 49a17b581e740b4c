#include "ProgramBody.h"

#include "AppTermination.h"
#include "ApplicationComposition.h"
#include "ExitSignals.h"
#include "FormRegistry.h"
#include "MainFormMaintenance.h"
#include "ParamFileStartCheck.h"
#include "StandInMainForm.h"
#include "fmLogInForm.h"
#include "fmMainForm.h"
#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"
#include "threads/BaseThread.h"
#include "uRunOnce.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QSessionManager>

namespace tessaro {

std::unique_ptr<QWidget> CreateStandInMainForm(TApplicationComposition& AComposition) {
    return std::make_unique<TStandInMainForm>(AComposition.Console());
}

std::unique_ptr<QWidget> CreateMainForm(TApplicationComposition& AComposition) {
    RegisterAllForms(TfrmMainForm::FormRegistry());
    RegisterAllModals(TfrmMainForm::ModalRegistry());
    TfrmMainForm::SetMaintenanceInstaller(&InstallMainFormMaintenance);
    return std::make_unique<TfrmMainForm>(AComposition.Console());
}

namespace {

/// However the program ends, no background task outlives the composition that its calls go through.
struct TStopTasks {
    ~TStopTasks() {
        IsStopAllThread = true;
        ActiveThreadList.StopAllAndWait(StopWaitLeftMs());
        IsStopAllThread = false;
    }
};

/// The exit of the main window without its questions: the logout, the tasks stopped, the end.
void LogoutAndTerminate(QWidget& AMainForm) {
    if (auto* form = dynamic_cast<TfrmMainForm*>(&AMainForm))
        form->LogoutAndTerminate();
    else if (auto* standIn = dynamic_cast<TStandInMainForm*>(&AMainForm))
        standIn->LogoutAndTerminate();
    else
        TerminateApplication();
}

} // namespace

int RunProgramBody(TApplicationComposition& AComposition, const TMainFormFactory& ACreateMainForm) {
    const TStopTasks stopTasks;
    // Before the main window there is no session to log out of: a signal only ends the program.
    TExitSignals exitSignals([] { TerminateApplication(); });
    QApplication::setWindowIcon(QIcon(AppResourcePath(QStringLiteral("Skin/Icon.ico"))));
    if (!CheckParamFileAtStart())
        return 0;
    QString userName;
    {
        const auto login = NewForm<TfrmLogInForm>(AComposition.Console());
        if (login->exec() != 6 || ApplicationTerminating())
            return 0;
        userName = login->cxUserName->text().trimmed();
    }
    const std::unique_ptr<QWidget> mainForm = ACreateMainForm(AComposition);
    if (!mainForm || RunOnce->Check(userName, mainForm.get()))
        return 0;
    int result = 0;
    {
        // TERM, INT, the end of the desktop session, or a loop ended by anything but the exit: the exit
        // runs, once, without asking (nobody may be there to answer).
        bool closing = false;
        const auto closeFromOutside = [&mainForm, &closing] {
            if (closing || ApplicationTerminating())
                return;
            closing = true;
            LogoutAndTerminate(*mainForm);
        };
        const QObject outsideEnd; // its connections end before the main window does
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, &outsideEnd,
                         [closeFromOutside](QSessionManager&) { closeFromOutside(); });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &outsideEnd, closeFromOutside);
        exitSignals.SetOnSignal(closeFromOutside);
        mainForm->show();
        if (!ApplicationTerminating())
            result = QApplication::exec();
        exitSignals.SetOnSignal([] { TerminateApplication(); });
    }
    return result;
}

} // namespace tessaro
