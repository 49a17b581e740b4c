#include "ProgramBody.h"

#include "AppTermination.h"
#include "ApplicationComposition.h"
#include "StandInMainForm.h"
#include "fmLogInForm.h"
#include "settings/uAppPaths.h"
#include "uRunOnce.h"

#include <QApplication>
#include <QIcon>
#include <QLineEdit>

namespace tessaro {

std::unique_ptr<QWidget> CreateStandInMainForm(TApplicationComposition& AComposition) {
    return std::make_unique<TStandInMainForm>(AComposition.Console());
}

int RunProgramBody(TApplicationComposition& AComposition, const TMainFormFactory& ACreateMainForm) {
    QApplication::setWindowIcon(QIcon(AppResourcePath(QStringLiteral("Skin/Icon.ico"))));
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
