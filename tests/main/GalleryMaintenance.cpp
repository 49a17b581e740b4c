// Renders the registration, recovery and maintenance windows offscreen into PNG files.
//   OrdwickMaintenanceGallery <output folder>
#include "GalleryShooter.h"
#include "boxes/MsgBoxUtils.h"
#include "fmAbout.h"
#include "fmCompress.h"
#include "fmErrorInfo.h"
#include "fmFindPassword.h"
#include "fmLogInfo.h"
#include "fmRegistration.h"
#include "fmSql.h"
#include "fmTermsOfService.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <soci/postgresql/soci-postgresql.h>

using namespace tessaro;
using namespace tessaro::test;

namespace {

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

void ShootRecovery(Gallery& AGallery) {
    {
        const auto form = NewForm<TfrmFindPassword>();
        form->show();
        form->cxtxtdtUserName->setText("xinhua_books");
        AGallery.Shoot(*form, "TfrmFindPassword");
    }
    // The sent state, as a successful request leaves it.
    OnPostStrRemoteEventEx = [](const QString&, const TRouterParams&, QString& AResult, bool& AOk, bool) {
        AResult = QStringLiteral("<passwordFindResponse email=\"boss@example.cn\"/>");
        AOk = true;
    };
    TMsgBoxAnswers boxes;
    const auto form = NewForm<TfrmFindPassword>();
    form->show();
    form->cxtxtdtUserName->setText("xinhua_books");
    form->btnFindPasswordClick();
    AGallery.Shoot(*form, "TfrmFindPassword-sent");
    OnPostStrRemoteEventEx = nullptr;
}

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
        for (const char* table : {"T_Error_LOG", "T_MSG_LOG"})
            for (const auto& r : rows) {
                const std::string time =
                    QDateTime(today, QTime(r.Hour, 15)).toString("yyyy-MM-dd HH:mm:ss").toStdString();
                const std::string id = r.Id, title = r.Title, message = r.Message;
                session << "INSERT INTO zcd34." << table
                        << " (LOG_ID, MessageTitle, MESSAGE_Type, MESSAGE, CREATE_TIME) VALUES (:i, :t, 'x', "
                           ":m, '"
                        << time << "')",
                    soci::use(id), soci::use(title), soci::use(message);
            }
    }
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
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenByDefault();
    QApplication app(argc, argv);
    const QString folder = GalleryFolder(argc, argv, "OrdwickMaintenanceGallery");
    if (folder.isEmpty())
        return 2;
    Gallery gallery(folder);
    if (!UseCjkFont(gallery))
        return 1;
    QTemporaryDir home;
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");

    ShootRegistration(gallery);
    ShootRecovery(gallery);
    const std::unique_ptr<TestDatabase> database = OpenGalleryDatabase("tessaro_gallery_maintenance");
    ShootTools(gallery, database.get());
    DBConnManager.reset();
    return gallery.Failed() ? 1 : 0;
}
