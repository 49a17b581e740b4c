// Renders the main window with its navigation page (without and with a notice), the placeholder tab of an
// unregistered form, the settings and contacts menus, the close prompt and the running-task dialog
// offscreen into PNG files.
//   OrdwickMainFormGallery <output folder>
#include "ApplicationComposition.h"
#include "FormRegistry.h"
#include "GalleryShooter.h"
#include "NavigatePage.h"
#include "WebEngineStart.h"
#include "fmCheckThread.h"
#include "fmCloseMsg.h"
#include "fmMainForm.h"
#include "fmUpOrLoadFunction.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"

#include <QMenu>
#include <QTest>

extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

namespace {

using namespace tessaro;

/// A controller that starts nothing: the pictures need no background work.
class TIdleMainFormFunc : public TMainFormFunc {
public:
    using TMainFormFunc::TMainFormFunc;
    void AutoStandBookISBN() override {}
    void AutoSynCompanyInfo() override {}
    void AutoLoadMsgCaution() override {}
};

/// A task that runs until it is asked to end.
class TGalleryTask : public TBaseThread {
public:
    explicit TGalleryTask(const QString& ACaption) { SetCaption(ACaption); }

protected:
    void Run() override {
        while (!Terminated())
            QThread::msleep(10);
    }
};

} // namespace

int main(int argc, char** argv) {
    test::PrepareWebEngine();
    QApplication app(argc, argv);
    const QString folder = test::GalleryFolder(argc, argv, "OrdwickMainFormGallery");
    if (folder.isEmpty())
        return 2;
    test::Gallery gallery(folder);
    if (!test::UseCjkFont(gallery))
        return 1;
    QTemporaryDir home;
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    // The skin beside the program, as an installed home holds it (the title bar's buttons come from it).
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");
    const auto composition = ComposeApplication();
    TLogInInfo info;
    info.companyType = QStringLiteral("2");
    info.isP2P = QStringLiteral("2");
    ChangeLogInInfo(info);
    LogInUserName = QStringLiteral("书店管理员");
    ServerName = QStringLiteral("erp-server");
    UserEnvir.PluginVersion = QStringLiteral("3.1.4");
    IsCheckUpdate = true;
    // The contacts menu shows the numbers an installation's parameter file gives.
    WriteParamValues(u"OtherSet", {{QStringLiteral("ServiceQQ1"), QStringLiteral("10001")},
                                   {QStringLiteral("ServiceQQ2"), QStringLiteral("10002")},
                                   {QStringLiteral("ServiceHotline"), QStringLiteral("010-6000-0000")}});
    RegisterAllForms(TfrmMainForm::FormRegistry());
    RegisterAllModals(TfrmMainForm::ModalRegistry());
    {
        TfrmMainForm main(composition->Console());
        main.StartJobThread = [](std::unique_ptr<TBaseThread>) {};
        main.CreateMainFormFunc = [](QObject* AOwner) { return new TIdleMainFormFunc(AOwner); };
        main.show();
        for (QTimer* timer : main.Timers())
            timer->stop();
        if (!QTest::qWaitFor([&] { return main.NavigatePage().Loaded(); }, 60000))
            gallery.Fail("the navigation page did not load");
        auto& page = main.NavigatePage();
        page.addHeadMenu(QStringLiteral("Order_Manager"), QStringLiteral("单据管理"));
        page.addChildMenu(QStringLiteral("frmLoadOrder"), QStringLiteral("我收到的报订单"),
                          QStringLiteral("Order_Manager"));
        page.addChildMenu(QStringLiteral("frmLoadRation"), QStringLiteral("我收到的进货单"),
                          QStringLiteral("Order_Manager"));
        page.addChildMenu(QStringLiteral("frmPXTH"), QStringLiteral("我收到的退货单"),
                          QStringLiteral("Order_Manager"));
        page.addHeadMenu(QStringLiteral("Send_Manager"), QStringLiteral("发送管理"));
        page.addChildMenu(QStringLiteral("frmUpPX"), QStringLiteral("本地批销单"),
                          QStringLiteral("Send_Manager"));
        page.addChildMenu(QStringLiteral("frmUpOrder"), QStringLiteral("本地报订单"),
                          QStringLiteral("Send_Manager"));
        page.addHeadMenu(QStringLiteral("Partner_Manager"), QStringLiteral("合作伙伴"));
        page.addChildMenu(QStringLiteral("ClientInfo"), QStringLiteral("未匹配客户"),
                          QStringLiteral("Partner_Manager"));
        // No notice yet: the menu starts at the top of the panel.
        QTest::qWait(500);
        gallery.Shoot(main, QStringLiteral("TfrmMainForm-no-notice"));
        for (const auto& [msg, value] :
             {std::pair{WM_ORDER_COUNT, 12}, std::pair{WM_RATION_COUNT, 3}, std::pair{WM_UPORDER_COUNT, 5},
              std::pair{WM_CLIENT_NOMATCH_COUNT, 2}, std::pair{WM_PENDING_BOOK_COUNT, 7}})
            SendWindowMessage(main.Handle(), TWindowMessage{msg, value, 0, {}, {}});
        // Every form is registered; without its registration a tab shows the placeholder instead.
        TfrmMainForm::FormRegistry().erase(QStringLiteral("TfrmBookType"));
        TfrmMainForm::FormRegistry().erase(QStringLiteral("frmBookType"));
        main.OpenFormByName(QStringLiteral("frmBookType"));
        QTest::qWait(1500);
        gallery.Shoot(main, QStringLiteral("TfrmMainForm"));
        // The settings and contacts menus, each with its second entry under the mouse.
        for (const auto& [menu, name] : {std::pair{main.pmMainSet, "TfrmMainForm-settings-menu"},
                                         std::pair{main.pmClient, "TfrmMainForm-contacts-menu"}}) {
            menu->popup(QPoint(0, 0));
            menu->setActiveAction(menu->actions().value(1));
            QApplication::processEvents();
            gallery.Shoot(*menu, QString::fromLatin1(name));
            menu->hide();
        }

        const auto prompt = NewForm<TfrmCloseMsg>(&main);
        prompt->SetTitleAndText(QStringLiteral("关闭提示"), QStringLiteral("您点击了关闭按钮，是想："));
        prompt->CloseTypeText = QStringLiteral("1");
        gallery.Shoot(*prompt, QStringLiteral("TfrmCloseMsg"));

        ActiveThreadList.Launch(std::make_unique<TGalleryTask>(QStringLiteral("正在下载我收到的报订单")));
        ActiveThreadList.Launch(std::make_unique<TGalleryTask>(QStringLiteral("正在上传图书")));
        const auto check = NewForm<TfrmCheckThread>(&main);
        check->WaitForTasks = false;
        check->CancelCaption = QStringLiteral("关闭");
        gallery.Shoot(*check, QStringLiteral("TfrmCheckThread"));
        ActiveThreadList.StopAllAndWait(5000);
    }
    return gallery.Failed() ? 1 : 0;
}
