/*
 * Feeds privilege-set replies to the manager through a replaced remote event and records what it
 * draws on a page. LoadMenu fetches and stores menus and functions, and ShowMainMenu then draws
 * them, which is the order that Draw follows. What appears depends on the reply and also on two
 * globals, the ERP type and the company type, so the tests set these before loading. No network or
 * database is used, and the events are detached after each test.
 */
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The first two members decide where an entry goes: the code gives its place under a head, and the
// type whether it is drawn.
struct TMenuRow {
    const char* code;
    const char* type;
    const char* url;
    const char* name;
};

/// A privilege-set reply; orderNo follows the row order.
QString PrivilegeReply(std::initializer_list<TMenuRow> rows, std::initializer_list<const char*> functions) {
    // Values are put into the attributes without escaping, so rows must not contain quotes,
    // ampersands or angle brackets. The numbering starts at 10, which gives the first row 10 and
    // the second 11.
    QString xml = u("<privilegeSetGetResponse><menus>");
    int order = 10;
    for (const TMenuRow& r : rows)
        xml += u("<menu code=\"%1\" name=\"%2\" type=\"%3\" url=\"%4\" orderNo=\"%5\" params=\"\"/>")
                   .arg(u(r.code), u(r.name), u(r.type), u(r.url))
                   .arg(order++);
    xml += u("</menus><functions>");
    for (const char* f : functions)
        xml += u("<function code=\"%1\"/>").arg(u(f));
    return xml + u("</functions></privilegeSetGetResponse>");
}

/// Records the script calls as "head url caption" and "child url name head-url".
class RecordingPage : public TNavigationMenuPage {
public:
    void addHeadMenu(const QString& AUrl, const QString& ACaption) override {
        calls << u("head ") + AUrl + u' ' + ACaption;
    }
    void addChildMenu(const QString& AUrl, const QString& AName, const QString& AHeadUrl) override {
        calls << u("child ") + AUrl + u' ' + AName + u' ' + AHeadUrl;
    }
    QStringList calls;
};

class PurviewManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands in for the platform. The reply is read when the call happens, so a test can
        // change it between loads; offline, the result and the success flag stay untouched.
        OnGetStrRemoteEventEx = [this](const QString& AMethod, const TRouterParams& AParams, QString& AResult,
                                       bool& AIsSuccess) {
            methods << AMethod;
            params << AParams.Text();
            if (!online)
                return;
            AResult = reply;
            AIsSuccess = true;
        };
        OnWriteMessageLogEvt = [this](const QString& AId, const QString& ARoutine, const QString&,
                                      const QString& AMessage, bool& AResult) {
            // Stored as id, routine and message joined by bars, which the logging test takes apart
            // again.
            logs << AId + u'|' + ARoutine + u'|' + AMessage;
            AResult = true;
        };
        // A starting point for the tests; those about the ERP or company type overwrite it.
        UserEnvir.ERPTypeCode = u("1");
        LogInInfo.companyType = u("1");
    }
    void TearDown() override {
        // Both handlers capture this fixture, so they must be detached before it is destroyed.
        OnGetStrRemoteEventEx = {};
        OnWriteMessageLogEvt = {};
        UserEnvir.ERPTypeCode.clear();
        LogInInfo.companyType.clear();
    }
    // Loads and draws in one step and returns the calls of a fresh page, so entries from an
    // earlier drawing cannot mix in. The manager itself is kept, which allows a test to load
    // twice.
    QStringList Draw(std::initializer_list<TMenuRow> rows,
                     std::initializer_list<const char*> functions = {}) {
        reply = PrivilegeReply(rows, functions);
        manager.LoadMenu();
        RecordingPage page;
        manager.ShowMainMenu(&page);
        return page.calls;
    }

    TPurviewManager manager;
    QString reply;
    bool online = true;
    QStringList methods, params, logs;
};

// A two-digit code makes a head and a four-digit code a child of the head with the same first two
// digits. So 0201 goes under 02 although its type is 1, while 0102 with type 3 is not drawn.
TEST_F(PurviewManagerTest, MenuEntriesBecomeHeadsAndChildrenByTypeAndCode) {
    const QStringList calls = Draw({{"01", "1", "u01", "Sales"},
                                    {"0101", "2", "u0101", "Orders"},
                                    {"0102", "3", "u0102", "Hidden"},
                                    {"02", "1", "u02", "Stock"},
                                    {"0201", "1", "u0201", "Upload"}});
    EXPECT_EQ(calls, QStringList({u("head u01 Sales"), u("child u0101 Orders u01"), u("head u02 Stock"),
                                  u("child u0201 Upload u02")}));
    EXPECT_EQ(methods, QStringList{u("company.privilegeset.get")});
    EXPECT_EQ(params, QStringList{QString()});
}

// The handheld right is granted, so its absence cannot explain why the frmPDA screens are missing.
// frmUpPX is kept to show that the filter goes by name and does not simply empty the head.
TEST_F(PurviewManagerTest, ScreensReachedElsewhereAreNeverDrawn) {
    const QStringList calls = Draw({{"01", "1", "u01", "Returns"},
                                    {"0101", "2", "frmLoadTH", "a"},
                                    {"0102", "2", "frmPDAPXReturnTable", "b"},
                                    {"0103", "2", "frmPDAPurchaseRejectPlan", "c"},
                                    {"0104", "2", "frmUpTH", "d"},
                                    {"0105", "2", "frmPDAPurchaseTH", "e"},
                                    {"0106", "2", "frmPDAJhRejectPlan", "f"},
                                    {"0107", "2", "frmPDAJhReturn", "g"},
                                    {"0108", "2", "frmUserInfo", "h"},
                                    {"0109", "2", "frmPDAUserInfo", "i"},
                                    {"0110", "2", "frmUpPX", "j"}},
                                   {"FUN:QVN_PDA_ON"});
    EXPECT_EQ(calls, QStringList({u("head u01 Returns"), u("child frmUpPX j u01")}));
}

TEST_F(PurviewManagerTest, HandheldPackageScreenNeedsTheHandheldRight) {
    // The right and the ERP type must both fit: with type 1 the right draws the screen, with type
    // 2 the same right does not. CheckHasPDA has to agree with the menu.
    const struct {
        std::initializer_list<const char*> functions;
        const char* erpType;
        bool drawn;
    } cases[] = {
        {{"FUN:QVN_PDA_ON"}, "1", true},
        {{"FUN:QVN_PDA_ON"}, "2", false},
        {{"FUN:QVN_B2C_ON"}, "1", false},
        {{}, "1", false},
    };
    for (const auto& c : cases) {
        // Has to be set before Draw, because the ERP type affects the outcome of loading and
        // drawing.
        UserEnvir.ERPTypeCode = u(c.erpType);
        const QStringList calls = Draw(
            {{"01", "1", "u01", "Returns"}, {"0101", "2", "frmPDAPackageManage", "Packages"}}, c.functions);
        EXPECT_EQ(calls.contains(u("child frmPDAPackageManage Packages u01")), c.drawn) << c.erpType;
        EXPECT_EQ(manager.CheckHasPDA(), c.drawn) << c.erpType;
    }
}

TEST_F(PurviewManagerTest, PurchaseHeadIsNamedByCompanyType) {
    // For this head url, company types 1 and 3 replace the delivered caption by a fixed one, and
    // type 2 keeps the name from the reply.
    const struct {
        const char* companyType;
        const char* caption;
    } cases[] = {{"1", "批销管理"}, {"2", "Own name"}, {"3", "进货管理"}};
    for (const auto& c : cases) {
        LogInInfo.companyType = u(c.companyType);
        EXPECT_EQ(Draw({{"03", "1", "PX_Purchase_Manager", "Own name"}}),
                  QStringList{u("head PX_Purchase_Manager ") + u(c.caption)})
            << c.companyType;
    }
}

TEST_F(PurviewManagerTest, B2CUploadNeedsItsRight) {
    Draw({}, {"FUN:QVN_PDA_ON"});
    EXPECT_FALSE(manager.CheckB2CBookUpLoad());
    Draw({}, {"FUN:QVN_B2C_ON"});
    EXPECT_TRUE(manager.CheckB2CBookUpLoad());
    UserEnvir.ERPTypeCode = u("1");
    // The ERP type fits here, so the answer is false just because the loaded set contains the B2C
    // right and not the handheld one.
    EXPECT_FALSE(manager.CheckHasPDA());
}

TEST_F(PurviewManagerTest, ASecondLoadReplacesThePreviousSet) {
    Draw({{"01", "1", "u01", "Sales"}, {"0101", "2", "u0101", "Orders"}}, {"FUN:QVN_B2C_ON"});
    const QStringList calls = Draw({{"01", "1", "u01", "Sales"}, {"0101", "2", "u0101", "Orders"}});
    EXPECT_EQ(calls, QStringList({u("head u01 Sales"), u("child u0101 Orders u01")}));
    // Two entries after two loads of two show that the second load replaced the first; adding them
    // up would give four.
    EXPECT_EQ(manager.UrlList().size(), 2u);
    EXPECT_FALSE(manager.CheckB2CBookUpLoad());
}

TEST_F(PurviewManagerTest, OfflineOrErrorReplyLeavesNoMenuAndNoRights) {
    // Both rights are granted first, so the false answers after the failed load prove that old
    // rights are dropped and not merely absent.
    Draw({{"01", "1", "u01", "Sales"}}, {"FUN:QVN_B2C_ON", "FUN:QVN_PDA_ON"});
    ASSERT_TRUE(manager.CheckB2CBookUpLoad());

    online = false;
    manager.LoadMenu();
    RecordingPage page;
    manager.ShowMainMenu(&page);
    EXPECT_TRUE(page.calls.isEmpty());
    EXPECT_FALSE(manager.CheckB2CBookUpLoad());
    EXPECT_FALSE(manager.CheckHasPDA());

    online = true;
    auto dispatcher = RecordingDispatcher::Install();
    MainFormHandle = 7;
    // The event still reports success for this reply, so the refusal has to be recognised from its
    // content.
    reply = u("<error code=\"9\" message=\"无权限\" solution=\"\"/>");
    manager.LoadMenu();
    // Reset before the checks, because a failing ASSERT leaves the test and would carry the handle
    // into later ones.
    MainFormHandle = 0;
    EXPECT_TRUE(manager.MenuList().empty());
    EXPECT_TRUE(manager.FunctionList().isEmpty());
    const auto entries = dispatcher->Entries();
    // Calling front on an empty list is undefined, so the test stops here if no message was sent.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().target, THandle{7});
}

TEST_F(PurviewManagerTest, EveryQueryIsLoggedWithItsReply) {
    // The first load is answered and the second is offline. Both must leave an entry, the second
    // with an empty message after the routine name.
    Draw({{"01", "1", "u01", "Sales"}});
    online = false;
    manager.LoadMenu();
    ASSERT_EQ(logs.size(), 2);
    EXPECT_TRUE(logs[0].startsWith(u("LoadMenuInfo")));
    EXPECT_TRUE(logs[0].endsWith(u("|LoadMenuInfo|") + reply));
    EXPECT_TRUE(logs[1].endsWith(u("|LoadMenuInfo|")));
    // The id is the part before the first bar. It begins with the routine name but has to differ
    // between two queries.
    EXPECT_NE(logs[0].section(u'|', 0, 0), logs[1].section(u'|', 0, 0));
}

TEST_F(PurviewManagerTest, NoPageOrNoMenuDrawsNothing) {
    // Nothing has been loaded yet: the first call checks the null page, the second a real page
    // with an empty menu.
    manager.ShowMainMenu(nullptr);
    RecordingPage page;
    manager.ShowMainMenu(&page);
    EXPECT_TRUE(page.calls.isEmpty());
}

} // namespace
} // namespace tessaro::test
