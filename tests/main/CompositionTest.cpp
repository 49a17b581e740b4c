/*
 * Checks that ComposeApplication wires the program together: it returns an owning object, and
 * while that lives the global slots, managers, access objects and business objects are filled.
 * Each test gets a temporary home folder, named by TESSARO_HOME, with a small parameter file in
 * it. Tests of settings write their values first, then compose, then look at the result through
 * the globals. Since those globals outlast a single test, the fixture and some tests reset the
 * ones they depend on.
 */
#include "ApplicationComposition.h"
#include "ApplicationConsole.h"
#include "AutoUpLocalBook.h"
#include "BaseInfo.h"
#include "BookBussiness.h"
#include "ClientBussiness.h"
#include "ComUtils.h"
#include "CommonFunction.h"
#include "CreateTableWork.h"
#include "DecodeLimit.h"
#include "ERPVersionInfo.h"
#include "FactoryBussiness.h"
#include "MaxID.h"
#include "OrderBusiness.h"
#include "PXBusiness.h"
#include "PlatformSimulator.h"
#include "StockBussiness.h"
#include "THBusiness.h"
#include "TableMessage.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "business/BaseInfoUtils.h"
#include "business/PxBussinessUtils.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "business/THBussinessUtils.h"
#include "business/VersionUtils.h"
#include "business/uOrderBussinessUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/LogInAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "platform/uURLUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "subscription/ZDAccessUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace tessaro;

namespace {

class CompositionTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test composes without a
    // usable home folder.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        WriteParam();
    }
    // The address and the environment variable outlive the fixture, while the temporary folder is
    // deleted with it. Left set, they would point later tests at a folder that no longer exists.
    void TearDown() override {
        www.clear();
        qunsetenv("TESSARO_HOME");
    }
    // Starts each test from a known file: truncating drops earlier content, and a test then adds
    // its own values with WriteParamValues.
    void WriteParam() {
        QDir().mkpath(home.path() + "/Param");
        QFile file(home.path() + "/Param/ComParam.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString service = "<www>http://platform.test</www>";
        // Only the service address goes through Enc; the elements around it stay plain XML. The
        // conversion to Latin-1 keeps the text intact as long as it holds no character outside
        // that set.
        file.write(Enc("<?xml version=\"1.0\" encoding=\"GBK\"?><Param><Service>" + service +
                       "</Service><SqlServer/></Param>")
                       .toLatin1());
    }

    // Removes the folder and its content when the fixture is destroyed, which happens after
    // TearDown.
    QTemporaryDir home;
};

// Takes one composition through its whole life: everything listed is bound while it exists, and
// the second list is empty once it has gone.
TEST_F(CompositionTest, BindsTheSlotsHooksDispatcherAndMessageBoxAndUnbindsThemWhenDestroyed) {
    auto composition = ComposeApplication();
    // The globals have different types, so each entry wraps its test in a function returning bool.
    // The check runs when the loop calls it, not when the table is built.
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

    // Destroys the composition now instead of at the end of the test, so that the unbinding can be
    // observed.
    composition.reset();
    // A selection of the entries above; PurviewManager and the two log events, for instance, are
    // not checked after destruction.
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
    // Emptied first, so a filled pointer below must come from this composition and not from an
    // earlier test.
    UpdateVersion.reset();
    // Held in a variable because a discarded result would be destroyed at once, before the globals
    // are examined.
    const auto composition = ComposeApplication();
    // Evaluated here, after composing. Where a dynamic_cast is used, the entry also requires the
    // concrete erp class behind the pointer; a null pointer casts to null, so one check covers
    // both conditions.
    const std::pair<const char*, bool> globals[] = {
        {"BaseAccess", BaseAccess != nullptr},
        {"LogInAccess", LogInAccess != nullptr},
        {"OrderAccess", OrderAccess != nullptr},
        {"PXAccess", PXAccess != nullptr},
        {"THAccess", THAccess != nullptr},
        {"ComMsgAcess", ComMsgAcess != nullptr},
        {"BookEditAccess", BookEditAccess != nullptr},
        {"UserManagerAccess", UserManagerAccess != nullptr},
        {"ZDAccess", ZDAccess != nullptr},
        {"CompanyInfoAccess", CompanyInfoAccess != nullptr},
        {"RejectPlanAccess", RejectPlanAccess != nullptr},
        {"PDAPackageManageAccess", PDAPackageManageAccess != nullptr},
        {"PDAReturnAccess", PDAReturnAccess != nullptr},
        {"PDAUserAccess", PDAUserAccess != nullptr},
        {"CheckUpAccountAccess", CheckUpAccountAccess != nullptr},
        {"ERPVersionInfo", dynamic_cast<erp::TERPVersionInfo*>(ERPVersionInfo.get()) != nullptr},
        {"TableMessage", dynamic_cast<erp::TTableMessage*>(TableMessage.get()) != nullptr},
        {"MaxID", erp::MaxID != nullptr},
        {"CompanyInfo", dynamic_cast<erp::TCompanyInfo*>(CompanyInfo.get()) != nullptr},
        {"OtherSetinfo", dynamic_cast<erp::TOtherSetInfo*>(OtherSetinfo.get()) != nullptr},
        {"AnalysisData", dynamic_cast<erp::TAnalysisData*>(AnalysisData.get()) != nullptr},
        {"CityBussiness", dynamic_cast<erp::TCity*>(CityBussiness.get()) != nullptr},
        {"ProvinceBussiness", dynamic_cast<erp::TProvince*>(ProvinceBussiness.get()) != nullptr},
        {"ClientBussiness", dynamic_cast<erp::TClientBussiness*>(ClientBussiness.get()) != nullptr},
        {"FactoryBussiness", dynamic_cast<erp::TFactoryBussiness*>(FactoryBussiness.get()) != nullptr},
        {"OrderBunessiness", dynamic_cast<erp::TOrderBusiness*>(OrderBunessiness.get()) != nullptr},
        {"PXBusiness", dynamic_cast<erp::TPXBusiness*>(PXBusiness.get()) != nullptr},
        {"THBusiness", dynamic_cast<erp::TTHBusiness*>(THBusiness.get()) != nullptr},
        {"StockBussiness", dynamic_cast<erp::TStockBussiness*>(StockBussiness.get()) != nullptr},
        {"BookBussiness", dynamic_cast<erp::TBookBussiness*>(BookBussiness.get()) != nullptr},
        {"AutoUpLocalBook", dynamic_cast<erp::TAutoUpLocalBook*>(AutoUpLocalBook.get()) != nullptr},
        {"CreateTableWork", dynamic_cast<erp::TCreateTableWork*>(CreateTableWork.get()) != nullptr},
        {"UpdateVersion", UpdateVersion != nullptr},
    };
    for (const auto& [name, filled] : globals)
        EXPECT_TRUE(filled) << name;
}

TEST_F(CompositionTest, TheCreationPausesComeFromTheParameterFile) {
    using std::chrono::milliseconds;
    // Two texts as they stand in the parameter file, each with the pause expected from it.
    struct PauseCase {
        const char* number;
        const char* code;
        milliseconds numberPause;
        milliseconds codePause;
    };
    // Blank text gives the defaults, 200 and 10 milliseconds. Zero is accepted and means no pause,
    // " 35 " is read as 35 despite its spaces, -5 is raised to 0, and "x" falls back to the
    // default.
    const PauseCase cases[] = {
        {"", "", milliseconds(200), milliseconds(10)},
        {"0", "0", milliseconds(0), milliseconds(0)},
        {" 35 ", "3", milliseconds(35), milliseconds(3)},
        {"-5", "x", milliseconds(0), milliseconds(10)},
    };
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.code);
        WriteParamValues(u"OtherSet", {{"CreateNumberPause", c.number}, {"CreateCodePause", c.code}});
        // Composed anew in each round, after the values are written, and destroyed at the end of
        // it, so no case inherits the objects of the one before.
        const auto composition = ComposeApplication();
        EXPECT_EQ(erp::MaxID->Pause(), c.numberPause);
        const auto* work = dynamic_cast<erp::TCreateTableWork*>(CreateTableWork.get());
        // Stops the test before the pointer is used if the global holds another class.
        ASSERT_NE(work, nullptr);
        EXPECT_EQ(work->CodePause(), c.codePause);
    }
}

TEST_F(CompositionTest, TheDecodeLimitComesFromTheParameterFile) {
    // Typed as qsizetype because the largest case, 4096 * 1048576 = 4294967296, does not fit in a
    // 32-bit int.
    constexpr qsizetype megabyte = 1024 * 1024;
    // Unlike the pauses, zero and negative numbers are not taken literally here: they give the
    // default, as blank and non-numeric text do. " 8 " is read as 8, a limit of 8388608 bytes.
    const struct {
        const char* value;
        qsizetype limit;
    } cases[] = {
        {"", DefaultDecodeLimit},  {" 8 ", 8 * megabyte},      {"1", megabyte},
        {"0", DefaultDecodeLimit}, {"-3", DefaultDecodeLimit}, {"x", DefaultDecodeLimit},
        {"4096", 4096 * megabyte},
    };
    for (const auto& c : cases) {
        WriteParamValues(u"Service", {{"ReplyLimitMB", c.value}});
        // Called without a composition. The changing result shows that the file is read again for
        // each call and that no earlier value is kept.
        EXPECT_EQ(ReadDecodeLimit(), c.limit) << c.value;
    }

    // The composed console holds URL-style replies to it.
    test::PlatformSimulator sim;
    // Three megabytes of spaces shrink to a few kilobytes under gzip. Only a limit that counts the
    // unpacked size can therefore refuse this reply.
    sim.setUrlReplyBytes("/big.html", test::PlatformSimulator::gzip(QByteArray(3 * megabyte, ' ')));
    // Set here because this fixture does not set it, and offline the console would send nothing.
    FInternetState = true;
    // The unpacked body of 3 MB lies between the two limits, so 2 must refuse it and 4 must let it
    // through.
    for (const auto& [value, fits] : {std::pair{"2", false}, std::pair{"4", true}}) {
        WriteParamValues(u"Service", {{"ReplyLimitMB", value}});
        const auto composition = ComposeApplication();
        composition->Console().SetTimeouts({2000, 1});
        QString reply;
        // Starts as the opposite of the expected result, so a call that never wrote the flag would
        // fail in both rounds.
        bool ok = !fits;
        composition->Console().GetStrRemote(sim.baseUrl() + "/big.html", reply, ok);
        EXPECT_EQ(ok, fits) << value;
    }
}

TEST_F(CompositionTest, HelpAndLogoutAddresses) {
    const auto composition = ComposeApplication();
    // Assigned after composing, so the addresses below are built on this value.
    www = "http://platform.test";
    // The name needs escaping: its Chinese character becomes the UTF-8 bytes E5 BC A0, the space
    // %20 and the ampersand %26, which would otherwise begin a new parameter. The digest has only
    // letters and digits and passes unchanged.
    URLManager->InitURLParam("张 &x", "d1g3st");
    EXPECT_EQ(URLManager->GetHelpURL(), "http://platform.test/help.html");
    EXPECT_EQ(URLManager->GetLogoutUrl(),
              "http://platform.test/logout.html?userName=%E5%BC%A0%20%26x&password=d1g3st");

    WriteParamValues(u"Service", {{"PublicWWW", "https://www.public.test/"}});
    EXPECT_EQ(URLManager->GetHelpURL(), "https://www.public.test/help.html");
    EXPECT_TRUE(URLManager->GetLogoutUrl().startsWith("http://platform.test/logout.html?"));
}

} // namespace
