// The user administration over three demo users, and the grant dialogs over demo clients.
#include "UserAdminGallery.h"

#include "ApplicationConsole.h"
#include "HandheldRight.h"
#include "base/AccessManagerGlobals.h"
#include "base/BaseAccessUtils.h"
#include "boxes/MsgBoxUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "company/fmDistributeClient.h"
#include "company/fmDistributeUser.h"
#include "company/fmUserInfo.h"
#include "company/fmUserManager.h"
#include "handheld/PDAUserAccessUtils.h"

#include <QElapsedTimer>
#include <QListWidget>

namespace tessaro::test {

namespace {

// Pumps the event loop for at least AMs milliseconds instead of sleeping, so a shown form can
// handle its timers, replies and repaints before it is photographed. The time is checked only
// between passes, so a slow handler can stretch the wait. With AMs at 0 nothing is processed.
void Settle(int AMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < AMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void ShootUserAdminForms(Gallery& AGallery, PlatformSimulator& ASimulator) {
    const TMsgBoxAnswers boxes;
    TApplicationConsole console;
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    // The demo access objects go into the global slots by swap, so these locals then hold whatever
    // was there before. The same swaps at the end put the earlier objects back.
    auto users = std::make_unique<TUserManager>();
    auto base = std::make_unique<TBaseAccess>();
    auto pda = std::make_unique<TPDAUserAccess>();
    std::swap(UserManagerAccess, users);
    std::swap(BaseAccess, base);
    std::swap(PDAUserAccess, pda);
    // The whole login record is copied, since the company type is overwritten below.
    const TLogInInfo saved = LogInInfo;
    LogInInfo.companyType = QStringLiteral("1");
    ASimulator.setRouterReply(
        "user.query",
        "<userQueryResponse><users>"
        "<user userId=\"U1\" userName=\"admin\" realName=\"李明\" isAdmin=\"true\" userStatus=\"1\" "
        "isOnline=\"1\"/>"
        "<user userId=\"U2\" userName=\"zhangsan\" realName=\"张三\" isAdmin=\"false\" userStatus=\"1\" "
        "isOnline=\"0\"/>"
        "<user userId=\"U3\" userName=\"wangwu\" realName=\"王五\" isAdmin=\"false\" userStatus=\"0\" "
        "isOnline=\"0\"/>"
        "</users></userQueryResponse>");
    // The right is set before the form is created, and each pass builds a new tab, so nothing
    // carries over from the first picture to the second.
    for (const bool handheld : {false, true}) {
        GrantHandheldKeepingSlot(handheld);
        TFormPtr<TfrmUserManager> tab(RunFormCreate(new TfrmUserManager(nullptr, QVariant())));
        tab->show();
        Settle(600);
        AGallery.Shoot(*tab, handheld ? "user-admin-tab-handheld" : "user-admin-tab");
    }
    // The last pass left the right granted, so it is withdrawn before the dialogs are shown.
    GrantHandheldKeepingSlot(false);
    UserEnvir.ERPTypeCode.clear();

    // Answers two questions by userId: without one it lists four clients, with one only P3. P1 and
    // P2 share a name under different ids, and P4's name decodes to text containing b tags, so the
    // picture shows how such names are displayed. Pages after the first are empty, which ends a
    // caller that reads until nothing comes.
    ASimulator.setRouterResponder("user.client.query", [](const TRecordedRequest& ARequest) {
        if (ARequest.value("pageNo") != u"1")
            return QStringLiteral("<userClientQueryResponse><clients/></userClientQueryResponse>");
        return ARequest.value("userId").isEmpty()
                   ? QStringLiteral("<userClientQueryResponse><clients>"
                                    "<company companyId=\"P1\" companyName=\"城南书店\"/>"
                                    "<company companyId=\"P2\" companyName=\"城南书店\"/>"
                                    "<company companyId=\"P3\" companyName=\"新华书店\"/>"
                                    "<company companyId=\"P4\" companyName=\"&lt;b&gt;博文&lt;/b&gt;图书\"/>"
                                    "</clients></userClientQueryResponse>")
                   : QStringLiteral("<userClientQueryResponse><clients>"
                                    "<company companyId=\"P3\" companyName=\"新华书店\"/>"
                                    "</clients></userClientQueryResponse>");
    });
    // The user and the flag are set before show, so the dialog has them when it opens. The flag
    // also picks the picture's name.
    for (const QString& all : {QStringLiteral("0"), QStringLiteral("1")}) {
        const auto grant = NewForm<TfrmDistributeClient>();
        grant->UserID = QStringLiteral("U2");
        grant->IsGrantedAll = all;
        grant->show();
        Settle(400);
        AGallery.Shoot(*grant, all == u"1" ? "grant-clients-all" : "grant-clients");
    }
    ASimulator.setRouterReply("fellow.manager.get",
                              "<fellowManagerGetResponse><fellowManagers>"
                              "<user userId=\"U2\" userName=\"zhangsan\" realName=\"张三\"/>"
                              "</fellowManagers></fellowManagerGetResponse>");
    const auto responsible = NewForm<TfrmDistributeUser>();
    responsible->ClientID = QStringLiteral("P1");
    responsible->show();
    Settle(400);
    AGallery.Shoot(*responsible, "responsible-users");

    // After these swaps the locals own the demo objects again, and they are destroyed when the
    // function returns.
    LogInInfo = saved;
    std::swap(PDAUserAccess, pda);
    std::swap(BaseAccess, base);
    std::swap(UserManagerAccess, users);
}

} // namespace tessaro::test
