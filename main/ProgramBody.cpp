#include "ProgramBody.h"

#include "AppTermination.h"
#include "ApplicationComposition.h"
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

constexpr int kStopWaitMs = 5000;

/// However the program ends, no background task outlives the composition that its calls go through.
struct TStopTasks {
    ~TStopTasks() {
        IsStopAllThread = true;
        ActiveThreadList.StopAllAndWait(kStopWaitMs);
        IsStopAllThread = false;
    }
};

} // namespace

int RunProgramBody(TApplicationComposition& AComposition, const TMainFormFactory& ACreateMainForm) {
    const TStopTasks stopTasks;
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
    mainForm->show();
    if (ApplicationTerminating())
        return 0;
    return QApplication::exec();
}

} // namespace tessaro
