// Renders the registration, recovery and maintenance windows offscreen into PNG files.
//   OrdwickMaintenanceGallery <output folder>
#include "ApplicationConsole.h"
#include "GalleryShooter.h"
#include "MainFormMaintenance.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "fmAbout.h"
#include "fmCompress.h"
#include "fmErrorInfo.h"
#include "fmFindPassword.h"
#include "fmLogInfo.h"
#include "fmMainForm_Maintenance.h"
#include "fmRegistration.h"
#include "fmSql.h"
#include "fmTermsOfService.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <soci/postgresql/soci-postgresql.h>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Two pictures of the registration form and one of the terms window. The first form is shot
// untouched in a block of its own, so it is destroyed before the second one is built. The second
// is filled with sample entries, checked field by field and submitted once.
void ShootRegistration(Gallery& AGallery) {
    {
        const auto form = NewForm<TfrmRegistration>();
        form->show();
        AGallery.Shoot(*form, "TfrmRegistration-empty");
    }
    const auto form = NewForm<TfrmRegistration>();
    form->show();
    form->cxcbbProvince->addItems({QStringLiteral("北京"), QStringLiteral("江苏")});
    form->cxtxtdtUserName->setText("1shop");
    // setText emits neither textEdited nor editingFinished and moves no focus, so the check is
    // called by hand after each entry.
    form->CheckField(form->cxtxtdtUserName);
    form->cxtxtdtEMail->setText("shop@");
    form->CheckField(form->cxtxtdtEMail);
    form->cxtxtdtCompanyNameForShort->setText(QStringLiteral("新华书店城南分店"));
    form->CheckField(form->cxtxtdtCompanyNameForShort);
    form->chkAgree->setChecked(true);
    form->btnSubmitClick();
    AGallery.Shoot(*form, "TfrmRegistration-hints");

    const auto terms = NewForm<TfrmTermsOfService>();
    terms->show();
    AGallery.Shoot(*terms, "TfrmTermsOfService");
}

// The first picture needs only a typed user name. The second goes through the real click handler,
// with the network call replaced by a fixed answer.
void ShootRecovery(Gallery& AGallery) {
    {
        const auto form = NewForm<TfrmFindPassword>();
        form->show();
        form->cxtxtdtUserName->setText("xinhua_books");
        AGallery.Shoot(*form, "TfrmFindPassword");
    }
    // The sent state, as a successful request leaves it.
    OnPostStrRemoteEventEx = [](const QString&, const TRouterParams&, QString& AResult, bool& AOk, bool) {
        // The request is ignored: each post that goes through this hook while it is installed gets
        // this same document with AOk set to true.
        AResult = QStringLiteral("<passwordFindResponse email=\"boss@example.cn\"/>");
        AOk = true;
    };
    // Declared before the click, so that a message box raised by the handler is answered by the
    // program and does not wait for a user.
    TMsgBoxAnswers boxes;
    const auto form = NewForm<TfrmFindPassword>();
    form->show();
    form->cxtxtdtUserName->setText("xinhua_books");
    form->btnFindPasswordClick();
    AGallery.Shoot(*form, "TfrmFindPassword-sent");
    // The hook is global. If it stayed installed, it would answer the posts of the windows shot
    // later too.
    OnPostStrRemoteEventEx = nullptr;
}

// ADatabase may be null. The two windows that need no database therefore come first and are shot
// in either case; the null is then recorded through Fail, which makes the program end with 1, and
// main still goes on to the main window.
void ShootTools(Gallery& AGallery, TestDatabase* ADatabase) {
    {
        const auto tool = NewForm<TfrmCompress>();
        tool->show();
        tool->cxmDeCompress->setPlainText(
            QStringLiteral("<Param>\n  <LogIn>\n    <UserName>xinhua_books</UserName>\n  </LogIn>\n"
                           "  <OtherSet>\n    <MsgSound>1</MsgSound>\n  </OtherSet>\n</Param>"));
        tool->btnEncryptClick();
        AGallery.Shoot(*tool, "TfrmCompress");
    }
    {
        const auto about = NewForm<TfrmAbout>();
        UserEnvir.PluginVersion = QStringLiteral("3.2.0");
        about->show();
        AGallery.Shoot(*about, "TfrmAbout");
    }
    if (!ADatabase) {
        AGallery.Fail("no test cluster: the log viewers and the console need one");
        return;
    }
    {
        // This block closes the session after the inserts, before the viewers are opened. The rows
        // carry the server's current date, so Hour 9 becomes 09:15:00 of the server's today.
        soci::session session(soci::postgresql, ADatabase->connectionString());
        const QDate today = GetServerDate().date();
        const struct {
            const char* Id;
            const char* Title;
            const char* Message;
            int Hour;
        } rows[] = {
            {"tmrScanTimer102938", "自动扫描", "执行语法错误：连接已断开", 9},
            {"UpLocalBook58213", "自动上传本地图书", "上传失败：平台未响应", 10},
            {"tmrScanTimer77120", "自动扫描", "参数文件无法读取", 11},
            {"TUpSaleDataThread9021", "自动同步商业数据", "第2批上传失败", 12},
        };
        // Both log tables get the same four rows, eight inserts in all.
        for (const char* table : {"T_Error_LOG", "T_MSG_LOG"})
            for (const auto& r : rows) {
                const std::string time =
                    QDateTime(today, QTime(r.Hour, 15)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
                // soci::use binds a std::string by reference, so the C strings are copied into
                // named variables that live until the statement has run.
                const std::string id = r.Id, title = r.Title, message = r.Message;
                // A table name cannot be a bind parameter, so it is spliced into the text, and the
                // time goes in as a quoted literal. The values that come from the table of rows
                // are bound.
                session << "INSERT INTO zcd34." << table
                        << " (LOG_ID, MessageTitle, MESSAGE_Type, MESSAGE, CREATE_TIME) VALUES (:i, :t, 'x', "
                           ":m, '"
                        << time << "')",
                    soci::use(id), soci::use(title), soci::use(message);
            }
    }
    // The viewers and the console run while this global is set. Each of them is destroyed at the
    // end of its own block, before the reset at the bottom.
    BaseAccess = std::make_unique<TBaseAccess>();
    {
        const auto viewer = NewForm<TfrmErrorInfo>();
        viewer->show();
        AGallery.Shoot(*viewer, "TfrmErrorInfo");
    }
    {
        const auto viewer = NewForm<TfrmLogInfo>();
        viewer->show();
        AGallery.Shoot(*viewer, "TfrmLogInfo");
    }
    {
        const auto console = NewForm<TfrmSql>();
        console->show();
        console->mmoSql->setPlainText(QStringLiteral(
            "select LOG_ID, MessageTitle, CREATE_TIME from zcd34.T_Error_LOG order by CREATE_TIME"));
        console->btnQueryClick();
        AGallery.Shoot(*console, "TfrmSql");
    }
    BaseAccess.reset();
}

/// The main window with every hidden control revealed by its chords, the help menu beside it.
void ShootMainWindow(Gallery& AGallery) {
    // Built before the main window and destroyed after it, since the window is constructed from
    // it.
    TApplicationConsole console;
    // The installer and the modal registry are static state of TfrmMainForm. Both are filled
    // before the window is built and emptied again once it is gone.
    TfrmMainForm::SetMaintenanceInstaller(&InstallMainFormMaintenance);
    RegisterMaintenanceModals(TfrmMainForm::ModalRegistry());
    {
        // The replaced StartJobThread takes ownership of the thread object and lets it be
        // destroyed without starting it.
        TfrmMainForm main(console);
        // A picture only: nothing starts in the background.
        main.StartJobThread = [](std::unique_ptr<TBaseThread>) {};
        // Set on both sides of show(), so the flag holds whatever the showing did to it.
        IsStopAllThread = true;
        main.show();
        IsStopAllThread = true;
        // Stopped after show(), so that timers started by the showing are covered as well.
        for (QTimer* timer : main.Timers())
            timer->stop();
        // The event reports no modifiers, so a chord has to be recognised from the single presses
        // and releases. sendEvent handles the event before it returns, which is why it can live on
        // the stack.
        const auto key = [&main](QEvent::Type AType, int AKey) {
            QKeyEvent event(AType, AKey, Qt::NoModifier);
            QApplication::sendEvent(&main, &event);
        };
        // Chords count from 1 and ChordKeys() from 0, so chord 7 takes index 6. Number 6 is left
        // out.
        for (int chord : {1, 2, 3, 4, 5, 7}) {
            const int further = TMainFormMaintenance::ChordKeys()[chord - 1];
            for (int k : {int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_Shift), further})
                key(QEvent::KeyPress, k);
            // Released in reverse order; no key is still down when the next chord starts.
            for (int k : {further, int(Qt::Key_Shift), int(Qt::Key_Alt), int(Qt::Key_Control)})
                key(QEvent::KeyRelease, k);
        }
        AGallery.Shoot(main, "TfrmMainForm-maintenance");
        // popup() returns at once, unlike exec(), so the picture can be taken while the menu is
        // open.
        main.pmMainHelp->popup(QPoint(0, 0));
        // The entry under the mouse in the menus' own look.
        main.pmMainHelp->setActiveAction(main.pmMainHelp->actions().value(1));
        QApplication::processEvents();
        AGallery.Shoot(*main.pmMainHelp, "TfrmMainForm-maintenance-help");
        main.pmMainHelp->hide();
        // The threads are stopped while the window they may address still exists.
        ActiveThreadList.StopAllAndWait(10000);
    }
    IsStopAllThread = false;
    TfrmMainForm::SetMaintenanceInstaller({});
    TfrmMainForm::ModalRegistry().clear();
}

} // namespace

// Chromium inside the main window's web engine frees some objects through a base type and keeps caches
// until exit; neither is ours to fix.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer looks this function up by its name at start-up. The first option goes with
    // the caches kept until exit, the second with the objects freed through a base type.
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

// Ends with 2 without an output folder, with 1 if the font is missing or a picture failed, and
// with 0 otherwise. The environment and the attribute come before QApplication, whose constructor
// already depends on them.
int main(int argc, char** argv) {
    UseOffscreenByDefault();
    // Chromium's sandbox cannot start as root; a normal user always keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString folder = GalleryFolder(argc, argv, "OrdwickMaintenanceGallery");
    if (folder.isEmpty())
        return 2;
    Gallery gallery(folder);
    if (!UseCjkFont(gallery))
        return 1;
    // A throwaway application folder, removed when main returns; only the skins are linked in from
    // beside the program.
    QTemporaryDir home;
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");

    ShootRegistration(gallery);
    ShootRecovery(gallery);
    const std::unique_ptr<TestDatabase> database = OpenGalleryDatabase("tessaro_gallery_maintenance");
    ShootTools(gallery, database.get());
    ShootMainWindow(gallery);
    // Closes the pooled connections while the database object still exists, because PostgreSQL
    // refuses to drop a database that has sessions connected.
    DBConnManager.reset();
    return gallery.Failed() ? 1 : 0;
}
