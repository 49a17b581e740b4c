// The company profile over a demo profile, with refused and accepted fields.
#include "CompanyGallery.h"

#include "ApplicationConsole.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "company/fmAddUser.h"
#include "company/fmCompanyInfoMaintenance.h"
#include "platform/BusinessParamUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

namespace tessaro::test {

namespace {

// Builds the company.get reply for one company type. The company id is taken from the login info
// at the time of the call, so that must be filled in first. The description is HTML escaped inside
// the XML and becomes markup again only after parsing.
QString Profile(const QString& AType) {
    return "<companyGetResponse><company companyId=\"" + LogInInfo.companyId +
           "\" companyName=\"南京新华书店\" briefName=\"南京新华\" companyType=\"" + AType +
           "\" email=\"shop@xinhua.cn\" provinceStr=\"江苏\" cityStr=\"南京\" province=\"3201\" "
           "city=\"320101\" address=\"南京市中山路18号\" linkman=\"李明\" telephone=\"025-84561234\" "
           "mobile=\"13800138000\" fax=\"025-84561235\" qq=\"10001\" postcode=\"210000\" certType=\"1\" "
           "inviteCode=\"02584561234\"><description>&lt;p&gt;百年老店，经营社科与少儿图书。&lt;/p&gt;"
           "</description></company></companyGetResponse>";
}

} // namespace

// Shoots the company profile for two company types and the user editor in three modes. It works on
// global access objects and login info, which are exchanged at the start and put back by hand at
// the end, so no early return may be added in between.
void ShootCompanyForms(Gallery& AGallery, PlatformSimulator& ASimulator) {
    const TMsgBoxAnswers boxes;
    // A console of its own: the windows shot before may have left the remote-call slots unbound.
    TApplicationConsole console;
    // The keys and the simulator's address have to be set before the first form sends a request.
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(ASimulator.baseUrl());
    auto comMsg = std::make_unique<TComMsgAcess>();
    auto company = std::make_unique<TCompanyInfoAccess>();
    // After the swap the global holds the new object and the local variable keeps the caller's one
    // until it is swapped back.
    std::swap(ComMsgAcess, comMsg);
    std::swap(CompanyInfoAccess, company);
    const TLogInInfo saved = LogInInfo;
    // An id set by the caller is kept; the replies below are built from whichever id is in force.
    if (LogInInfo.companyId.isEmpty())
        LogInInfo.companyId = QStringLiteral("C1");
    // The profile's province 3201 and city 320101 must be among these codes for their titles to be
    // found.
    ASimulator.setRouterReply("dict.get", "<dictGetResponse><items>"
                                          "<item code=\"3201\" title=\"江苏\"/>"
                                          "<item code=\"320101\" title=\"南京\"/>"
                                          "<item code=\"320201\" title=\"无锡\"/>"
                                          "<item code=\"1101\" title=\"北京\"/>"
                                          "<item code=\"110101\" title=\"东城区\"/>"
                                          "</items></dictGetResponse>");
    for (const QString& type : {QStringLiteral("1"), QStringLiteral("3")}) {
        LogInInfo.companyType = type;
        // Replaced for each type before the form opens, since the form loads its profile from this
        // reply.
        ASimulator.setRouterReply("company.get", Profile(type));
        const auto form = NewForm<TfrmCompanyInfoMaintenance>();
        form->show();
        QElapsedTimer waited;
        waited.start();
        // Loading finishes through events, so they are processed here until the form reports it or
        // three seconds pass. A timeout is no error: the picture then shows the form as far as it
        // got.
        while (!form->Loaded() && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (type == u"1") {
            form->edtCompanyName->setText(QStringLiteral("中a"));
            // Setting the text from code does not move the focus, so the exit check is called
            // directly to show its verdict beside the field.
            form->FieldExit(form->edtCompanyName);
            form->edtTelNum->setText(QStringLiteral("123456"));
            form->FieldExit(form->edtTelNum);
            form->edtMobile->setText(QStringLiteral("13912345678"));
            form->FieldExit(form->edtMobile);
            // Hands the form a refusal without a real request, so the picture does not depend on
            // when a reply arrives; the other type gets an acceptance in the same way.
            form->AvailabilityReply(2, QStringLiteral("<response successful=\"false\"/>"));
        } else {
            form->AvailabilityReply(3, QStringLiteral("<response successful=\"true\"/>"));
            form->edtInviteCode->setText(QStringLiteral("12345"));
        }
        AGallery.Shoot(*form, "company-profile-type" + type);
    }
    auto users = std::make_unique<TUserManager>();
    std::swap(UserManagerAccess, users);
    ASimulator.setRouterReply("user.get", "<userGetResponse><userResponse userId=\"U1\" userName=\"liming\" "
                                          "realName=\"李明\" mobile=\"13800138000\" email=\"li@xinhua.cn\"/>"
                                          "</userGetResponse>");
    for (const int mode : {1, 0, 2}) {
        const auto form = NewForm<TfrmAddUser>();
        // Mode and user id are set before show, so that the form already has them when it appears.
        form->ShowType = mode;
        form->UserID = QStringLiteral("U1");
        form->show();
        QElapsedTimer waited;
        waited.start();
        // A fixed wait, as no loaded state is asked for here: 600 ms for mode 2, in which nothing
        // is typed below, and 50 ms for the others.
        while (waited.elapsed() < (mode == 2 ? 600 : 50))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (mode == 1) {
            form->cxedtUserName->setText(QStringLiteral("1abc"));
            form->FieldExit(form->cxedtUserName);
            form->cxedtRealName->setText(QStringLiteral("王五"));
            form->FieldExit(form->cxedtRealName);
            form->cxedtMail->setText(QStringLiteral("wang@b"));
            form->FieldExit(form->cxedtMail);
        } else if (mode == 0) {
            // Mode 0 gets its texts without an exit check, unlike mode 1 above.
            form->cxedtUserName->setText(QStringLiteral("zhangsan"));
            form->cxedtRealName->setText(QStringLiteral("张三"));
        }
        AGallery.Shoot(*form, QStringLiteral("user-editor-mode%1").arg(mode));
    }
    // The forms were local to their loops and are gone by now, so none still uses the objects
    // swapped out here. These are destroyed on return before the console, which was declared
    // first.
    std::swap(UserManagerAccess, users);
    LogInInfo = saved;
    std::swap(ComMsgAcess, comMsg);
    std::swap(CompanyInfoAccess, company);
}

} // namespace tessaro::test
