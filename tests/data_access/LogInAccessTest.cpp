/*
 * Tests logging in against a simulated platform and what a login does to the global account data.
 * Every test starts from a known old account, so it can be seen whether a reply replaced it or
 * left it alone. A successful reply fills the account and gives later router calls their session,
 * while a refused, failed or unreadable one changes nothing. A recording dispatcher catches what
 * is posted to the login window. The globals are put back to empty values in TearDown.
 */
#include "Fixtures.h"
#include "PlatformFixture.h"
#include "QVXmlDocument.h"
#include "RecordingDispatcher.h"
#include "company/LogInAccessUtils.h"

#include <functional>

namespace tessaro::test {
namespace {

constexpr THandle LoginWindow = 0x200;

// All the members have a value, so one that a failed login wrongly cleared or overwrote is noticed
// by same().
const TLogInInfo kBefore{"OLD-CO", "OLD-SESSION-0000", "1", "旧公司", "U1", "false", "false"};

// Compares member by member. A member added to TLogInInfo has to be added here as well, or a
// change to it goes unseen.
bool same(const TLogInInfo& a, const TLogInInfo& b) {
    return a.companyId == b.companyId && a.sessionId == b.sessionId && a.companyType == b.companyType &&
           a.companyName == b.companyName && a.userId == b.userId && a.isAdmin == b.isAdmin &&
           a.isP2P == b.isP2P;
}

class LogInAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogInFormHandle = LoginWindow;
        UserEnvir = {"Linux", "6.1", "desk-7", "书业ERP", "9.5", "A", "Tessaro", "0.1.0", "1"};
        ChangeLogInInfo(kBefore);
    }
    void TearDown() override {
        LogInFormHandle = 0;
        UserEnvir = {};
        platform.reset();
        ChangeLogInInfo({});
    }

    TLogInAccess access;
    // Members are built in this order and destroyed in reverse, so the recorder is in place before
    // the platform starts and outlives it. The platform is held by pointer so that a test can
    // replace it between cases.
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
    std::unique_ptr<PlatformFixture> platform = std::make_unique<PlatformFixture>();
};

TEST_F(LogInAccessTest, ALoginFillsTheAccountAndTheNextRouterCallCarriesItsSession) {
    platform->sim.setRouterReply("user.logon", readFixture("user-logon.xml"));
    EXPECT_EQ(access.LogIn("trader", "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8"), LogInResult::LoggedIn);
    EXPECT_EQ(LogInInfo.companyId, "AB12CD34");
    EXPECT_EQ(LogInInfo.sessionId, "SESSION-7f3a9c2e51d8");
    EXPECT_EQ(LogInInfo.companyType, "2");
    EXPECT_EQ(LogInInfo.companyName, "新华书店");
    EXPECT_EQ(LogInInfo.userId, "U42");
    EXPECT_EQ(LogInInfo.isAdmin, "true");
    EXPECT_EQ(LogInInfo.isP2P, "false");
    EXPECT_EQ(SessionIDParam.get(), "&sessionId=SESSION-7f3a9c2e51d8");

    const TRecordedRequest request = platform->sim.lastRequest();
    EXPECT_EQ(request.Problem, "");
    const QStringList expected = {"userName",   "password",   "osName",        "osVersion", "erpName",
                                  "erpVersion", "pluginName", "pluginVersion", "macAddr"};
    QStringList names; // the call's own parameters, in the order they were sent
    // Keeps the listed names in the order of the form, so a missing, repeated or moved one breaks
    // the comparison.
    for (const auto& [name, value] : request.Form)
        if (expected.contains(name))
            names << name;
    EXPECT_EQ(names, expected);
    // Checks presence apart from the value: the parameter is sent with an empty value, not left
    // out.
    EXPECT_TRUE(request.has("macAddr"));
    EXPECT_EQ(request.value("macAddr"), "");
    EXPECT_EQ(request.value("erpName"), "书业ERP");
    EXPECT_EQ(request.value("pluginVersion"), "0.1.0");

    // From here the simulator expects the new session, so the call below succeeds when it carries
    // the id from the login and not the old one.
    platform->sim.setExpectedSessionId(QStringLiteral("SESSION-7f3a9c2e51d8"));
    platform->sim.setRouterReply("dict.get", "<response/>");
    QString reply;
    bool ok = false;
    OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
    EXPECT_TRUE(ok);

    const QString traces = platform->traces();
    // The company id shows that the login was traced at all; without it, the two checks below
    // would also pass on an empty trace.
    EXPECT_TRUE(traces.contains("AB12CD34"));
    EXPECT_FALSE(traces.contains("SESSION-7f3a9c2e51d8"));
    EXPECT_FALSE(traces.contains("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8"));
}

// The old account had a company name and a P2P flag. Both must end up empty rather than keep the
// values of the previous login.
TEST_F(LogInAccessTest, AMissingAttributeLeavesItsMemberEmpty) {
    platform->sim.setRouterReply("user.logon", "<logonResponse companyId=\"C2\" sessionId=\"S-123456789\"/>");
    EXPECT_EQ(access.LogIn("trader", "d"), LogInResult::LoggedIn);
    EXPECT_EQ(LogInInfo.companyId, "C2");
    EXPECT_EQ(LogInInfo.companyName, "");
    EXPECT_EQ(LogInInfo.isP2P, "");
}

TEST_F(LogInAccessTest, NoLoginLeavesTheAccountAsItWas) {
    struct Case {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
        int expected;
        // The exact number of requests, or -1 where it is not fixed and at least one is enough.
        int requests;
        bool reported; // the platform's message reached the login window
        bool traced;
    };
    const std::vector<Case> cases = {
        {"error reply",
         [](PlatformSimulator& s) {
             s.setRouterReply("user.logon",
                              PlatformSimulator::errorDocument("isv.invalid-password", "密码错误"));
         },
         LogInResult::Refused, 1, true, true},
        {"empty reply", [](PlatformSimulator& s) { s.setRouterReply("user.logon", ""); },
         LogInResult::Refused, 1, false, false},
        {"offline",
         [](PlatformSimulator& s) {
             // The reply is a valid login, so the offline flag alone explains the failure and the
             // count of 0.
             s.setRouterReply("user.logon", readFixture("user-logon.xml"));
             FInternetState = false;
         },
         LogInResult::Failed, 0, false, false},
        {"HTTP 500 on every attempt",
         [](PlatformSimulator& s) {
             s.setRouterReply("user.logon", readFixture("user-logon.xml"));
             // The fault is set for ten requests, so a repeated attempt fails like the first one
             // instead of reaching the valid reply.
             s.injectFault(TFault::Http500, 10, "user.logon");
         },
         LogInResult::Failed, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the old platform before the next one is built. With the assignment alone, the new
        // one would be constructed while the old one still existed.
        platform.reset();
        platform = std::make_unique<PlatformFixture>();
        // Drops messages recorded in the previous case, which would otherwise count as reported in
        // this one.
        recorder->Clear();
        c.arrange(platform->sim);
        EXPECT_EQ(access.LogIn("trader", "d"), c.expected);
        EXPECT_TRUE(same(LogInInfo, kBefore));
        EXPECT_EQ(CurrentSessionID(), kBefore.sessionId);
        if (c.requests >= 0) {
            EXPECT_EQ(platform->sim.requestCount(), c.requests);
        } else {
            EXPECT_GE(platform->sim.requestCount(), 1);
        }
        const auto entries = recorder->Entries();
        // The error document is the one case that posts to the login window. An empty reply is
        // refused too, but brings no message to show.
        EXPECT_EQ(!entries.empty(), c.reported);
        if (c.reported) {
            EXPECT_EQ(entries[0].target, LoginWindow);
        }
        EXPECT_EQ(platform->traces().contains("LongInfRet"), c.traced);
    }
}

// A reply cut off in the middle reaches the caller as an exception and not as a result code, so
// code calling LogIn has to handle both. The account is still the old one afterwards.
TEST_F(LogInAccessTest, AReplyThatIsNotXmlRaisesTheParseError) {
    platform->sim.setRouterReply("user.logon", "<logonResponse companyId=");
    EXPECT_THROW(access.LogIn("trader", "d"), EXmlParseError);
    EXPECT_TRUE(same(LogInInfo, kBefore));
}

} // namespace
} // namespace tessaro::test
