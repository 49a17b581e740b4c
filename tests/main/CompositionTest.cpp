#include "AccessManagerGlobals.h"
#include "ApplicationComposition.h"
#include "ERPVersionInfo.h"
#include "MaxID.h"
#include "TableMessage.h"
#include "WindowMessageDispatcher.h"
#include "business/BaseInfoUtils.h"
#include "business/VersionUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaro;

namespace {

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        WriteParam();
    }
    void TearDown() override {
        www.clear();
        qunsetenv("TESSARO_HOME");
    }
    void WriteParam() {
        QDir().mkpath(home.path() + "/Param");
        QFile file(home.path() + "/Param/ComParam.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString service = "<www>http://platform.test</www>";
        file.write(("<?xml version=\"1.0\" encoding=\"GBK\"?><Param><Service>" + service +
                    "</Service><SqlServer/></Param>")
                       .toLatin1());
    }

    QTemporaryDir home;
};

TEST_F(CompositionTest, BindsTheSlotsHooksDispatcherAndMessageBoxAndUnbindsThemWhenDestroyed) {
    auto composition = ComposeApplication();
    const std::pair<const char*, std::function<bool()>> bound[] = {
        {"OnGetStrRemoteEvent", [] { return bool(OnGetStrRemoteEvent); }},
        {"OnGetMemoryRemoteEvent", [] { return bool(OnGetMemoryRemoteEvent); }},
        {"OnPostStrRemoteEvent", [] { return bool(OnPostStrRemoteEvent); }},
        {"OnPostMultiRemoteEvent", [] { return bool(OnPostMultiRemoteEvent); }},
        {"OnGetStrRemoteEventEx", [] { return bool(OnGetStrRemoteEventEx); }},
        {"OnGetMemoryRemoteEventEx", [] { return bool(OnGetMemoryRemoteEventEx); }},
        {"OnPostStrRemoteEventEx", [] { return bool(OnPostStrRemoteEventEx); }},
        {"OnPostStrRemoteByLoargeEventEx", [] { return bool(OnPostStrRemoteByLoargeEventEx); }},
        {"OnSetSessionIDEvent", [] { return bool(OnSetSessionIDEvent); }},
        {"OnShowMessageEvent", [] { return bool(OnShowMessageEvent); }},
        {"OnWriteErrorLogEvt", [] { return bool(OnWriteErrorLogEvt); }},
        {"OnWriteMessageLogEvt", [] { return bool(OnWriteMessageLogEvt); }},
        {"dispatcher", [] { return GetWindowMessageDispatcher() != nullptr; }},
        {"URLManager", [] { return URLManager != nullptr; }},
        {"PurviewManager", [] { return PurviewManager != nullptr; }},
    };
    for (const auto& [name, isBound] : bound)
        EXPECT_TRUE(isBound()) << name;

    composition.reset();
    const std::pair<const char*, std::function<bool()>> unbound[] = {
        {"OnGetStrRemoteEvent", [] { return bool(OnGetStrRemoteEvent); }},
        {"OnPostStrRemoteByLoargeEventEx", [] { return bool(OnPostStrRemoteByLoargeEventEx); }},
        {"OnGetStrRemoteEventEx", [] { return bool(OnGetStrRemoteEventEx); }},
        {"OnSetSessionIDEvent", [] { return bool(OnSetSessionIDEvent); }},
        {"OnShowMessageEvent", [] { return bool(OnShowMessageEvent); }},
        {"dispatcher", [] { return GetWindowMessageDispatcher() != nullptr; }},
        {"URLManager", [] { return URLManager != nullptr; }},
    };
    for (const auto& [name, isBound] : unbound)
        EXPECT_FALSE(isBound()) << name;
}

TEST_F(CompositionTest, FillsEveryAccessAndBusinessGlobal) {
    const auto composition = ComposeApplication();
    const std::pair<const char*, bool> globals[] = {
        {"BaseAccess", BaseAccess != nullptr},
        {"LogInAccess", LogInAccess != nullptr},
        {"ComMsgAcess", ComMsgAcess != nullptr},
        {"BookEditAccess", BookEditAccess != nullptr},
        {"UserManagerAccess", UserManagerAccess != nullptr},
        {"ZDAccess", ZDAccess != nullptr},
        {"CompanyInfoAccess", CompanyInfoAccess != nullptr},
        {"RejectPlanAccess", RejectPlanAccess != nullptr},
        {"PDAPackageManageAccess", PDAPackageManageAccess != nullptr},
        {"PDAReturnAccess", PDAReturnAccess != nullptr},
        {"PDAUserAccess", PDAUserAccess != nullptr},
        {"ERPVersionInfo", dynamic_cast<erp::TERPVersionInfo*>(ERPVersionInfo.get()) != nullptr},
        {"TableMessage", dynamic_cast<erp::TTableMessage*>(TableMessage.get()) != nullptr},
        {"MaxID", erp::MaxID != nullptr},
    };
    for (const auto& [name, filled] : globals)
        EXPECT_TRUE(filled) << name;
}

TEST_F(CompositionTest, HelpAndLogoutAddresses) {
    const auto composition = ComposeApplication();
    www = "http://platform.test";
    URLManager->InitURLParam("张 &x", "d1g3st");
    EXPECT_EQ(URLManager->GetHelpURL(), "http://platform.test/help.html");
    EXPECT_EQ(URLManager->GetLogoutUrl(),
              "http://platform.test/logout.html?userName=%E5%BC%A0%20%26x&password=d1g3st");

    WriteParamValues(u"Service", {{"PublicWWW", "https://www.public.test/"}});
    EXPECT_EQ(URLManager->GetHelpURL(), "https://www.public.test/help.html");
    EXPECT_TRUE(URLManager->GetLogoutUrl().startsWith("http://platform.test/logout.html?"));
}

} // namespace
