/*
 * Drives the user manager's calls against a simulated platform. A test registers a canned XML
 * reply under a platform method name, makes the call, then checks the result together with the
 * request the simulator recorded last. A reply stays in force until another is registered for the
 * same method, which is how one test shows a success and then a failure. The fixture supplies one
 * filled-in user and the object under test; the password rule needs neither and runs as a plain
 * test.
 */
#include "AccessTestSupport.h"
#include "Fixtures.h"
#include "TestData.h"
#include "company/UserMangerAccessUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro::test {
namespace {

// Serves as the password sent in requests and as the text searched for in the logs, so it has to
// be distinctive enough not to turn up there by chance.
const QString kDigest = QStringLiteral("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8");
const QString kYes = QStringLiteral("<response successful=\"true\"/>");

// Inserts the sub-errors as they are, without escaping, so callers pass complete subError
// elements.
QString errorWith(const QStringList& subErrors) {
    QString xml = "<error code=\"40\" message=\"参数错误\"><subErrors>";
    for (const QString& sub : subErrors)
        xml += sub;
    return xml + "</subErrors></error>";
}

class UserManagerAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to stop by itself
        // before it uses sim().
        if (IsSkipped())
            return;
        // The transport logs through the real writers, as in the program.
        sim().console.SetLogEvents(ErrorLogWriterEvent(), MessageLogWriterEvent());
        // The values are positional: U5 is sent as userId, li as userName, the digest as password
        // and the closing "1,2" as roleIds.
        user = {"U5", "li", "李四", kDigest, "123", "139", "li@example.com", "1,2"};
    }

    TUserManager access;
    TUserInfo user;
};

TEST(UserPassWordRule, SixToFiftyLettersDigitsOrUnderscores) {
    // The lengths 5, 6, 50 and 51 pin both ends of the range. The other refused entries are long
    // enough, so they fail on their characters alone; the full-width row has six letters and
    // digits and shows that only the ASCII ones count.
    const struct {
        QString password;
        bool accepted;
    } cases[] = {
        {"", false},
        {"abc12", false},
        {"abc123", true},
        {QString(50, u'a'), true},
        {QString(51, u'a'), false},
        {"Abc_12", true},
        {"abc 123", false},
        {"abc-123", false},
        {".abc123", false},
        {"密码abc123", false},
        {"ＡＢＣ１２３", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUserManager::CheckUserPassWord(c.password), c.accepted) << c.password.toStdString();
}

TEST_F(UserManagerAccessTest, AddingAUserSendsItsMembersAndAnErrorReplyListsEverySubError) {
    sim().sim.setRouterReply("user.add", "<userAddResponse userId=\"U5\"/>");
    QStringList errors;
    EXPECT_TRUE(access.AddUser(user, errors));
    EXPECT_TRUE(errors.isEmpty());
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("userName"), "li");
    EXPECT_EQ(request.value("password"), kDigest);
    EXPECT_EQ(request.value("roleIds"), "1,2");

    sim().sim.setRouterReply("user.add",
                             errorWith({"<subError code=\"isv.user:exist\" message=\"用户名已存在\"/>",
                                        "<subError code=\"isv.email\" message=\"邮箱有误\"/>"}));
    // The list starts with an old entry to show that errors are appended and not replaced. Each
    // sub-error becomes "code;message", and the outer error's own message is not added.
    errors = QStringList{"旧"};
    EXPECT_FALSE(access.AddUser(user, errors));
    EXPECT_EQ(errors, QStringList({"旧", "isv.user:exist;用户名已存在", "isv.email;邮箱有误"}));
}

TEST_F(UserManagerAccessTest, UpdatingSendsNeitherTheLogOnNameNorThePassword) {
    sim().sim.setRouterReply("user.update", kYes);
    QStringList errors;
    EXPECT_TRUE(access.UpdateUserInfo(user, errors));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("userId"), "U5");
    // Asked with has() because a value comparison could not tell a field left out from one sent
    // empty.
    EXPECT_FALSE(request.has("userName"));
    EXPECT_FALSE(request.has("password"));

    sim().sim.setRouterReply("user.update", errorWith({"<subError code=\"isv.qq\" message=\"QQ有误\"/>"}));
    EXPECT_FALSE(access.UpdateUserInfo(user, errors));
    // The same list went through the successful update, so the exact comparison also proves that
    // the success added nothing.
    EXPECT_EQ(errors, QStringList{"isv.qq;QQ有误"});
}

TEST_F(UserManagerAccessTest, GuardedCallsAreNotMade) {
    // An id of blanks counts as no id.
    EXPECT_FALSE(access.DeleteData("   "));
    EXPECT_FALSE(access.ReSetPassWord("U1", ""));
    EXPECT_FALSE(access.ReSetPassWord("", kDigest));
    Dataset rows;
    access.GetUserInfoById("", rows);
    // A count of zero shows that the guards act before sending; a false result alone could also
    // come from a failed request.
    EXPECT_EQ(sim().sim.requestCount(), 0);
}

TEST_F(UserManagerAccessTest, NoDigestReachesATraceOrALogRow) {
    sim().sim.setRouterReply("user.add",
                             errorWith({"<subError code=\"isv.user:exist\" message=\"已存在\"/>"}));
    sim().sim.setRouterReply("user.password.reset", kYes);
    QStringList errors;
    EXPECT_FALSE(access.AddUser(user, errors));
    // Several users travel as one comma-separated field in a single request.
    EXPECT_TRUE(access.ReSetPassWord("U1,U2", kDigest));
    EXPECT_EQ(sim().sim.lastRequest().value("newPassword"), kDigest);
    EXPECT_EQ(sim().sim.lastRequest().value("userIds"), "U1,U2");

    const QString traces = sim().traces();
    // The method names must be present first; otherwise an empty trace would pass the digest check
    // below. One call was refused and one confirmed, so both outcomes are covered.
    EXPECT_TRUE(traces.contains("AddUser"));
    EXPECT_TRUE(traces.contains("ReSetPassWord"));
    for (const QString& text : {traces, messageLog(), errorLog()})
        EXPECT_FALSE(text.contains(kDigest, Qt::CaseInsensitive));
}

TEST_F(UserManagerAccessTest, ConfirmationsAreReadFromTheirReplies) {
    for (const char* method :
         {"user.delete", "user.status.update", "user.client.grant", "fellow.manager.update"})
        sim().sim.setRouterReply(method, kYes);
    EXPECT_TRUE(access.DeleteData("U1"));
    EXPECT_TRUE(access.UpdateUserState("U1", "0"));
    EXPECT_EQ(sim().sim.lastRequest().value("status"), "0");
    EXPECT_TRUE(access.SaveDistriClient("U1", "", "1"));
    EXPECT_EQ(sim().sim.lastRequest().value("isGrantedAll"), "1");
    // No clients were given, yet the field is still sent, empty.
    EXPECT_TRUE(sim().sim.lastRequest().has("clientIds"));
    EXPECT_TRUE(access.SaveDistriUserByClient("P1", "U1,U2"));
    // The caller passes no fellow type; the call itself adds the 2.
    EXPECT_EQ(sim().sim.lastRequest().value("fellowType"), "2");

    // Replaces the reply for this one method. The answer is well formed and carries no error, so
    // the refusal has to be read from the successful attribute.
    sim().sim.setRouterReply("user.delete", "<response successful=\"false\"/>");
    EXPECT_FALSE(access.DeleteData("U1"));
}

TEST_F(UserManagerAccessTest, ListsAreAppendedIntoTheirLayouts) {
    std::unique_ptr<Dataset> users;
    access.IniUserData(users);
    for (const char* name : {"UserID", "IsGrantedAll", "IsSelect", "SelfMatch", "UpState", "Memo"})
        EXPECT_NE(users->FindField(name), nullptr) << name;
    sim().sim.setRouterReply("user.query", readFixture("user-query.xml"));
    // The last value is the page size, which the request check below confirms.
    access.QueryUserInfo(*users, {"", "", "1", "15"});
    EXPECT_FALSE(users->IsEmpty());
    EXPECT_EQ(sim().sim.lastRequest().value("pageSize"), "15");

    std::unique_ptr<Dataset> clients, spare;
    access.IniCompanyData(clients, spare);
    sim().sim.setRouterReply("user.client.query", readFixture("user-clients.xml"));
    TCompanySearchCondition search;
    search.ClientName() = "新华";
    search.Province() = "3100";
    search.PageNo() = "1";
    search.PageSize() = "17";
    access.GetUserClient(*clients, search);
    const TRecordedRequest request = sim().sim.lastRequest();
    // No user id was set in the search, and the field is expected to be present but empty.
    EXPECT_TRUE(request.has("userId"));
    EXPECT_EQ(request.value("userId"), "");
    EXPECT_EQ(request.value("clientName"), "新华");
    EXPECT_EQ(request.value("province"), "3100");
    EXPECT_EQ(request.value("pageSize"), "17");
    // Compares the whole column, so exactly one row must have been added. The two column names are
    // written in different cases on purpose of neither check depending on the other.
    EXPECT_EQ(ColumnValues(*clients, "company_id"), QStringList{"P1"});
    EXPECT_EQ(ColumnValues(*clients, "TEL_CODE"), QStringList{"021-5555"});
}

TEST_F(UserManagerAccessTest, TheLogOnLogSetsItsTotalAndAReplyWithoutOneGivesZero) {
    std::unique_ptr<Dataset> log;
    access.IniUserLogOnLogData(log);
    // The closing 5 is the total before the call. Neither reply carries that number, so the 120
    // and the 0 checked below can only have been set by the search.
    TLogOnLogSearchCondition search{"20240301", "20240331", "", "zhang", "1", "17", 5};
    sim().sim.setRouterReply("user.logonlog.query", readFixture("logon-logs.xml"));
    access.SearchLogOnLog(*log, search);
    EXPECT_EQ(search.TotalResult, 120);
    EXPECT_EQ(sim().sim.lastRequest().HttpMethod, "GET");
    EXPECT_EQ(ColumnValues(*log, "logon_time"), QStringList{"2024-03-01 08:15:02"});

    sim().sim.setRouterReply("user.logonlog.query",
                             "<logonLogQueryResponse><logonLogs/></logonLogQueryResponse>");
    // The condition still holds 120 from the first search; a reply without a total must overwrite
    // it with 0 and not leave the stale count.
    access.SearchLogOnLog(*log, search);
    EXPECT_EQ(search.TotalResult, 0);
}

} // namespace
} // namespace tessaro::test
