// Renders the start-up windows offscreen into PNG files, one per window and state.
//   OrdwickGallery <output folder>
#include "ApplicationConsole.h"
#include "fmCheckUser.h"
#include "fmIniDataBaseInfo.h"
#include "fmLogInForm.h"
#include "fmReLogIn.h"
#include "fmSetDataBase.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace tessaro;

// Handles pending events first, so layout and painting are done before the window is captured. A
// failure is printed and returned instead of ending the program, and the remaining pictures are
// still made.
bool Shoot(QWidget& AWidget, const QString& AFolder, const QString& AName) {
    QApplication::processEvents();
    const QImage image = AWidget.grab().toImage();
    const QString path = AFolder + u'/' + AName + ".png";
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "gallery: %s not written\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is constructed, because that is when Qt picks its platform
    // plugin. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Names a font family with Chinese glyphs, which the labels need.
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(folder);
    // Later lines call Shoot on the left of the "&&", so it runs even after a failure; with the
    // operands swapped, the first failure would skip every later picture.
    bool ok = true;

    ServerName = QStringLiteral("127.0.0.1");
    ServerPort.clear();
    DataBaseName = QStringLiteral("ERP01");
    UserName = QStringLiteral("sa");
    Password = QStringLiteral("secret");
    {
        const auto form = NewForm<TfrmSetDataBase>();
        form->show();
        ok = Shoot(*form, folder, "TfrmSetDataBase") && ok;
    }

    const struct {
        const char* name;
        const char* tip;
        int progress;
        // Null leaves the form's button as it is; otherwise this is the caption of the enabled,
        // visible button.
        const char* button;
    } states[] = {
        {"TfrmIniDataBaseInfo-running", "检查数据表结构", 35, nullptr},
        {"TfrmIniDataBaseInfo-failed", "检查数据表结构", 60, "检查数据表结构"},
        {"TfrmIniDataBaseInfo-done", "完成", 100, "成功"},
    };
    for (const auto& state : states) {
        const auto form = NewForm<TfrmIniDataBaseInfo>();
        form->show();
        // A picture of the window only: the run itself needs a database.
        form->tmrStart.stop();
        form->cxlblTips->setText(QString::fromUtf8(state.tip));
        form->cxProgressBar->setValue(state.progress);
        if (state.button) {
            form->btnComplete->setText(QString::fromUtf8(state.button));
            form->btnComplete->setEnabled(true);
            form->btnComplete->show();
        }
        ok = Shoot(*form, folder, state.name) && ok;
    }

    // The login windows over a private application folder whose settings name no platform address, so
    // that the opening stops before it reaches a database.
    QTemporaryDir home;
    // Both variables are set before the console and the login forms are built. The keys live
    // inside the temporary folder and vanish with it.
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    qputenv("TESSARO_KEY_DIR", QFile::encodeName(home.path() + "/keys"));
    QDir().mkpath(home.path() + "/Param");
    // Links to the skin folder beside the program, so the private home offers it without a copy.
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");
    TApplicationConsole console;
    {
        // The block destroys this form before the settings change, and the next picture comes from
        // a form built after the change.
        const auto form = NewForm<TfrmLogInForm>(console);
        form->show();
        ok = Shoot(*form, folder, "TfrmLogInForm-empty") && ok;
    }
    WriteParamValues(u"LogIn",
                     {{"RememberPassWord", "1"}, {"UserName", "xinhua_books"}, {"PassWord", "secret"}});
    {
        const auto form = NewForm<TfrmLogInForm>(console);
        form->show();
        ok = Shoot(*form, folder, "TfrmLogInForm-remembered") && ok;
        // No login runs here: the disabled image and the bar at 45 are set by hand on the form
        // already shown.
        form->imgPass->setEnabled(false);
        form->cxProgressBar->setValue(45);
        form->cxProgressBar->show();
        ok = Shoot(*form, folder, "TfrmLogInForm-logging-in") && ok;
    }
    WriteParamValues(u"Service", {{"Secret", "S3CRET"}});
    // Comes after the write, leaving a stored Secret whose key files are gone, which is the state
    // the next picture shows.
    for (const QString& key : QDir(home.path() + "/keys").entryList(QDir::Files))
        QFile::remove(home.path() + "/keys/" + key);
    {
        const auto form = NewForm<TfrmLogInForm>(console);
        form->show();
        ok = Shoot(*form, folder, "TfrmLogInForm-key-file-missing") && ok;
    }
    {
        const auto form = NewForm<TfrmCheckUser>();
        // Set before the form is shown; the title and user name are filled in afterwards by hand,
        // so no check of a user takes place.
        form->NewCompanyName = QStringLiteral("城南书店");
        form->show();
        form->cxlblTitle->setText(
            QStringLiteral("   本Tessaro已属于\"新华书店测试公司\"所有！确定改为\"城南书店\"? "
                           "请提供一个本地图书管理的用户进行验证."));
        form->cxedtERPUserName->setText(QStringLiteral("王五"));
        form->cxlblNotice->show();
        ok = Shoot(*form, folder, "TfrmCheckUser") && ok;
    }
    {
        const auto form = NewForm<TfrmReLogIn>(console);
        form->show();
        ok = Shoot(*form, folder, "TfrmReLogIn") && ok;
    }
    qunsetenv("TESSARO_HOME");
    qunsetenv("TESSARO_KEY_DIR");
    // One failed picture is enough for exit code 1, so a calling script can notice it.
    return ok ? 0 : 1;
}
