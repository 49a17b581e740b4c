/*
 * Tests the login form from its opening to its result, over the real database and simulated
 * platform of LogInFixture. Open shows a form and Click runs a whole login; it returns 6 for
 * success and 0 while the form stays open. LogInFormTest starts without a local schema, as on
 * first use, while LogInOpeningTest starts with one already bound to the company of the canned
 * logon reply. Dialogs nested in a login are handled by TModalAction, because the click blocks
 * while they are open. Background tasks outlive the click, so WaitForThreads comes before counts
 * that depend on them.
 */
#include "ApplicationConsole.h"
#include "DatabaseOutage.h"
#include "LogInFixture.h"
#include "fmCheckUser.h"
#include "fmFindPassword.h"
#include "fmIniDataBaseInfo.h"
#include "fmLogInForm.h"
#include "fmRegistration.h"
#include "text/PassDigest.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <optional>
#include <sys/file.h>
#include <sys/mount.h>

namespace tessaro::test {
namespace {

// The digest of the default password of Click, made with the same getPass the program offers. The
// tests thus check where the digest ends up, not how it is computed.
const QString kDigest = getPass(QStringLiteral("s3cret"));
const QString kNoServer = QStringLiteral("连接Yorvane服务器失败，请确定网络是否正常？");

class LogInFormTest : public LogInFixture {
protected:
    /// A shown login form.
    TFormPtr<TfrmLogInForm> Open() {
        // The events are processed once before the form is handed out, so that work queued by
        // show() has run when a test looks at it.
        auto form = NewForm<TfrmLogInForm>(Console());
        form->show();
        QApplication::processEvents();
        return form;
    }
    /// Types and clicks; the modal result (0 while the form stays open).
    static int Click(TfrmLogInForm& AForm, const QString& AUser = "trader",
                     const QString& APassword = "s3cret") {
        // Replaces whatever the opening filled in. The handler returns only after the dialogs it
        // opened have closed, so the result can be read straight away.
        AForm.cxUserName->setText(AUser);
        AForm.cxPassWord->setText(APassword);
        AForm.imgPassClick();
        return AForm.result();
    }
    /// A complete first login: the local database set up and bound to the company, the keys written.
    void FirstLogIn() {
        // The action has to exist before the click, which blocks in the set-up dialog until
        // FinishSetUp is done. The boxes and requests are cleared at the end, so that the calling
        // test counts only its own.
        TModalAction<TfrmIniDataBaseInfo> setUp(&FinishSetUp);
        const auto form = Open();
        ASSERT_EQ(Click(*form), 6);
        WaitForThreads();
        boxes.Clear();
        sim.clearRequests();
    }
    /// Lets the set-up dialog run; one that stopped is closed, so that the login goes on.
    static void FinishSetUp(TfrmIniDataBaseInfo& ADialog) {
        (void)QTest::qWaitFor([&] { return ADialog.btnComplete->isVisible() || ADialog.result() == 6; },
                              30000);
        // A stopped set-up leaves its modal dialog open and the login blocked behind it. Closing
        // it with 7, anything but 6, hands the failure back to the login.
        if (ADialog.result() != 6)
            ADialog.done(7);
    }
    void StoreLogIn(const TParamValues& AValues) { WriteParamValues(u"LogIn", AValues); }
    /// The value of the ErpCompanyID row of the local database.
    std::string BoundCompany() const {
        // Reads over a session of its own and therefore sees committed data only. That makes it
        // usable inside a dialog's action, while the login is still under way. Without such a row
        // the result is empty.
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string value;
        session << "SELECT SetValue FROM zcd34.KX_OtherSet WHERE SetName = 'ErpCompanyID'", soci::into(value);
        return value;
    }
};

// Follows one login through everything it leaves behind: the globals, the query texts, the tables
// and rows of the new local database, the stored settings and, after the wait, the work of the
// background tasks.
TEST_F(LogInFormTest, TheFirstLoginSetsUpTheLocalDatabaseAndKeepsTheSession) {
    TModalAction<TfrmIniDataBaseInfo> setUp(&FinishSetUp);
    // This dialog is not expected. If it came up, the 7 would cancel it, and the test would fail
    // on its result and count where it would otherwise hang.
    TModalAction<TfrmCheckUser> binding([](TfrmCheckUser& d) { d.done(7); });
    const auto form = Open();
    EXPECT_TRUE(form->FirstUse());
    EXPECT_EQ(LogInFormHandle.load(), form->Handle());
    EXPECT_EQ(Click(*form), 6);
    EXPECT_EQ(setUp.Seen(), 1);
    EXPECT_EQ(binding.Seen(), 0);
    EXPECT_TRUE(boxes.Records().empty()) << boxes.Records()[0].Text.toStdString();

    EXPECT_EQ(LogInInfo.companyId, "AB12CD34");
    EXPECT_EQ(LogInInfo.sessionId, kLogonSession);
    EXPECT_EQ(LogInInfo.companyType, "2");
    EXPECT_EQ(LogInInfo.companyName, "新华书店");
    EXPECT_EQ(LogInInfo.userId, "U42");
    EXPECT_EQ(LogInInfo.isAdmin, "true");
    EXPECT_EQ(LogInInfo.isP2P, "false");
    EXPECT_EQ(Console().SessionID(), kLogonSession);
    EXPECT_EQ(SessionIDParam.get(), "&sessionId=" + kLogonSession);
    // The digest stands in place of the password, and the session comes last, after compress=1 in
    // the second text.
    EXPECT_EQ(wwwLogInUserOrPass.get(),
              "?userName=trader&password=" + kDigest + "&sessionId=" + kLogonSession);
    EXPECT_EQ(wwwLogInUserOrPassCompress.get(),
              "?userName=trader&password=" + kDigest + "&compress=1&sessionId=" + kLogonSession);
    EXPECT_EQ(LogInUserName, "trader");
    EXPECT_EQ(LogInPassWord, kDigest);
    EXPECT_FALSE(IsChangeUser);

    ASSERT_TRUE(DBConnManager);
    EXPECT_EQ(Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'zcd34'"), 52);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'ErpCompanyID' AND "
                    "SetValue = 'AB12CD34' AND Flag = 3"),
              1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'ERPType'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_OtherSet WHERE SetName = 'DBIDName'"), 1);

    EXPECT_EQ(ReadParamValue(u"LogIn", u"UserName"), "trader");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"CompanyID"), "AB12CD34");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"UserType"), "2");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"CompanyName"), "新华书店");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"UserID"), "U42");
    // Neither box was ticked, so both switches are stored as 0 and the password as empty.
    EXPECT_EQ(ReadParamValue(u"LogIn", u"AutoLogIn"), "0");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"RememberPassWord"), "0");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "");

    EXPECT_EQ(form->RightsMode(), 1);
    // The rights row, the rights request and the version check come from background tasks, so
    // their counts are settled only after this wait.
    WaitForThreads();
    // The background tasks of the login borrow connections of their own meanwhile.
    EXPECT_GE(DBConnManager->GetIdleConnNum(), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_PurViewInfo WHERE UserID = 'U42'"), 1);
    EXPECT_EQ(Requests("company.privilegeset.get").size(), 1u);
    EXPECT_EQ(Requests("/hasNewVersion.html").size(), 1u);
}

TEST_F(LogInFormTest, TheSameUserInAnyCaseOpensNoDialogAndDownloadsTheRightsInMode0) {
    FirstLogIn();
    // The stored name is trader, so the second round shows that the comparison with the last user
    // ignores case.
    for (const char* user : {"trader", "TRADER"}) {
        SCOPED_TRACE(user);
        // Both actions would cancel their dialog, so one that appears by mistake fails the checks
        // below and does not block the login.
        TModalAction<TfrmIniDataBaseInfo> setUp([](TfrmIniDataBaseInfo& d) { d.done(7); });
        TModalAction<TfrmCheckUser> binding([](TfrmCheckUser& d) { d.done(7); });
        const auto form = Open();
        EXPECT_FALSE(form->FirstUse());
        EXPECT_EQ(Click(*form, QString::fromLatin1(user)), 6);
        EXPECT_EQ(setUp.Seen() + binding.Seen(), 0);
        EXPECT_EQ(form->RightsMode(), 0);
        EXPECT_FALSE(IsChangeUser);
        WaitForThreads();
        EXPECT_EQ(Requests("user.get").size(), 1u);
        // Cleared per round, because each login is expected to send exactly one user.get.
        sim.clearRequests();
    }
}

// The platform answers with another company than the one the local database is bound to.
// Cancelling the confirmation must leave the file, the globals and the binding as they were;
// confirming it with a known operator must move the binding to the new company.
TEST_F(LogInFormTest, AnotherCompanyMustBeConfirmedWithAnErpOperator) {
    FirstLogIn();
    // The raw bytes are kept, so that any change to the file shows, not just one to the keys a
    // test thinks of.
    const QByteArray before = ParamBytes();
    sim.setRouterReply("user.logon",
                       "<logonResponse companyId=\"NEWCD34\" sessionId=\"S-NEW\" companyType=\"3\" "
                       "companyName=\"城南书店\" userId=\"U7\" isAdmin=\"false\" isP2P=\"false\"/>");
    // The rights download would move the mark again.
    sim.setRouterReply("user.get", PlatformSimulator::errorDocument("isv.denied", "无权限"));

    QString title;
    std::vector<QString> notices;
    int step = 0;
    std::string boundAfterUnknown;
    {
        // Lives in a block of its own. If it were still alive later, it would cancel the dialog
        // that the confirming action is meant to drive.
        TModalAction<TfrmCheckUser> cancel([&](TfrmCheckUser& d) {
            title = d.cxlblTitle->text();
            d.done(7);
        });
        const auto form = Open();
        EXPECT_EQ(Click(*form), 0);
        EXPECT_EQ(cancel.Seen(), 1);
    }
    EXPECT_EQ(title, "   本Tessaro已属于\"新华书店测试公司\"所有！确定改为\"城南书店\"? "
                     "请提供一个本地图书管理的用户进行验证.");
    EXPECT_EQ(ParamBytes(), before);
    EXPECT_EQ(LogInInfo.companyId, "AB12CD34");
    EXPECT_EQ(BoundCompany(), "AB12CD34");
    boxes.Clear();

    // Makes three attempts in one dialog: blanks raise a message box, an unknown name shows a
    // notice in the dialog, and a known one is accepted. The values captured after the second
    // attempt prove that the dialog was still open and the binding untouched at that point.
    TModalAction<TfrmCheckUser> confirm([&](TfrmCheckUser& d) {
        d.cxedtERPUserName->setText("  ");
        d.btnOkClick();
        d.cxedtERPUserName->setText("王五");
        d.btnOkClick();
        notices.push_back(d.cxlblNotice->isVisible() ? d.cxlblNotice->text() : QString());
        step = d.result();
        boundAfterUnknown = BoundCompany();
        d.cxedtERPUserName->setText("张三");
        d.btnOkClick();
    });
    const auto form = Open();
    EXPECT_EQ(Click(*form), 6);
    EXPECT_EQ(confirm.Seen(), 1);
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records()[0].Text, "用户名不能为空！");
    EXPECT_EQ(notices, std::vector<QString>{"提示：本地图书系统不存在此用户"});
    EXPECT_EQ(step, 0) << "an unknown operator keeps the dialog open";
    EXPECT_EQ(boundAfterUnknown, "AB12CD34");
    EXPECT_EQ(BoundCompany(), "NEWCD34");
    // A null and an empty mark are both accepted as cleared. The refused user.get above keeps the
    // download from setting it again before this count.
    EXPECT_EQ(Count("SELECT count(*) FROM zcd34.KX_CONTEXT_PARAM WHERE PARAM_NAME = 'RECEIVE_PurView_HW' AND "
                    "coalesce(PARAM_VALUE, '') = ''"),
              1);
    // The change of company is reported to the platform once, and the report names the company
    // that was left.
    const auto reports = Requests("/exceptionLogon.html");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("oldCompanyId"), "AB12CD34");
    EXPECT_EQ(ReadParamValue(u"LogIn", u"CompanyID"), "NEWCD34");
}

TEST_F(LogInFormTest, AFailedLoginShowsItsTextAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
        const char* text;
        int icon;
        bool sent;
    };
    // Each case sets up its failure, then names the expected text, icon and whether a request may
    // reach the platform at all. Offline is noticed before anything is sent; the other two fail on
    // the reply.
    const std::vector<Case> cases = {
        {"wrong password",
         [](PlatformSimulator& s) {
             s.setRouterReply("user.logon",
                              PlatformSimulator::errorDocument("isv.invalid-password", "密码错误"));
         },
         " 密码错误！", itIcoExcl, true},
        {"offline", [](PlatformSimulator&) { FInternetState = false; },
         "连接Yorvane服务器失败，请确定网络是否正常？", itIcoQues, false},
        {"HTTP 500 on every attempt",
         [](PlatformSimulator& s) { s.injectFault(TFault::Http500, 10, "user.logon"); },
         "连接Yorvane服务器失败，请确定网络是否正常？", itIcoQues, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = ParamBytes();
        c.arrange(sim);
        boxes.Clear();
        sim.clearRequests();
        const auto form = Open();
        EXPECT_EQ(Click(*form), 0);
        ASSERT_FALSE(boxes.Records().empty());
        // The number of boxes is left open, but each one has to carry the expected text and icon.
        for (const auto& box : boxes.Records()) {
            EXPECT_EQ(box.Text, QString::fromUtf8(c.text));
            EXPECT_EQ(box.Icon, c.icon);
        }
        EXPECT_EQ(sim.requestCount() > 0, c.sent);
        EXPECT_TRUE(form->imgPass->isEnabled());
        EXPECT_FALSE(form->cxProgressBar->isVisible());
        EXPECT_EQ(ParamBytes(), before);
        EXPECT_FALSE(LocalSchemaExists());
        EXPECT_TRUE(LogInInfo.companyId.isEmpty());
        EXPECT_TRUE(LogInInfo.sessionId.isEmpty());
        // Undoes what a case may have changed, the network flag and the logon reply, so that the
        // next one starts from a working platform.
        FInternetState = true;
        sim.setRouterReply("user.logon", readFixture("user-logon.xml"));
    }
}

TEST_F(LogInFormTest, AnUnreachableDatabaseIsReportedAtOpeningAndAtTheClick) {
    // Replaces the database name only; the server, port and user written by SetUp stay. The
    // connection thus fails on a database that does not exist.
    WriteParamValues(u"SqlServer", {{"DataBase", "no_such_database_here"}});
    const QByteArray before = ParamBytes();
    const auto form = Open();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "数据库连接失败！");
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoExcl);
    EXPECT_EQ(LogInFormHandle.load(), form->Handle());
    EXPECT_EQ(Click(*form), 0);
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[1].Text, "数据库连接失败！");
    // The database is tried before the platform, so a click without a database sends no request.
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_FALSE(DBConnManager);
    EXPECT_EQ(ParamBytes(), before);
    EXPECT_FALSE(LocalSchemaExists());
}

TEST_F(LogInFormTest, TheLoginRoadRunsOverOdbcToo) {
    // Swaps only the way a session is opened. The login, the set-up dialog and the pool then run
    // as they do with the native backend.
    SetSessionOpener(
        [](const TConnectionValues& AValues) { return OpenOdbcSession("PostgreSQL Unicode", AValues); });
    TModalAction<TfrmIniDataBaseInfo> setUp(&FinishSetUp);
    const auto form = Open();
    EXPECT_EQ(Click(*form), 6);
    EXPECT_TRUE(boxes.Records().empty()) << boxes.Records()[0].Text.toStdString();
    {
        // Borrowed in a block of its own, so the connection is back in the pool before the checks
        // that follow.
        const TPooledConn conn;
        EXPECT_EQ(conn.Session().get_backend_name(), "odbc");
    }
    EXPECT_EQ(Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'zcd34'"), 52);
    EXPECT_EQ(ReadParamValue(u"LogIn", u"CompanyID"), "AB12CD34");
    WaitForThreads();
}

TEST_F(LogInFormTest, AFailedSetUpIsReportedAndRunsAgainAtTheNextLogin) {
    Direct("CREATE SCHEMA zcd34");
    Direct("CREATE VIEW zcd34.KX_OtherSet AS SELECT 'x'::text AS SetName");
    const QByteArray before = ParamBytes();
    // Declared outside the blocks, so its count runs over both logins and reaches 2: one set-up
    // that failed on the view, and one that ran through.
    TModalAction<TfrmIniDataBaseInfo> setUp(&FinishSetUp);
    {
        const auto form = Open();
        EXPECT_EQ(Click(*form), 0);
        ASSERT_FALSE(boxes.Records().empty());
        EXPECT_EQ(boxes.Records().back().Text, "初始化数据库信息失败！");
        EXPECT_EQ(ParamBytes(), before);
        EXPECT_TRUE(LogInInfo.companyId.isEmpty());
    }
    // CASCADE takes the view along, which was the obstacle to the set-up.
    Direct("DROP SCHEMA zcd34 CASCADE");
    boxes.Clear();
    const auto form = Open();
    EXPECT_EQ(Click(*form), 6);
    EXPECT_EQ(setUp.Seen(), 2);
    EXPECT_EQ(Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'zcd34'"), 52);
}

// The starting state for tests of the opening itself. The schema exists and is bound to AB12CD34,
// the company the canned logon reply names, so neither the set-up nor the company dialog gets in
// the way of a login.
class LogInOpeningTest : public LogInFormTest {
protected:
    void SetUp() override {
        LogInFormTest::SetUp();
        if (IsSkipped())
            return;
        // A company that used this installation before, with its local database.
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        Direct(
            "INSERT INTO zcd34.KX_OtherSet (SetName, SetValue, Flag) VALUES ('ErpCompanyID', 'AB12CD34', 3)");
    }
};

TEST_F(LogInOpeningTest, AutoLogInLogsInHalfASecondAfterOpening) {
    StoreLogIn(
        {{"AutoLogIn", "1"}, {"UserName", "trader"}, {"PassWord", "s3cret"}, {"CompanyID", "AB12CD34"}});
    QElapsedTimer clock;
    // Started before the form opens, so the measured time also contains the opening. It can only
    // come out longer than the delay of the timer, which makes the lower bound below reliable.
    clock.start();
    const auto form = Open();
    EXPECT_TRUE(form->chkAutoIn->isChecked());
    // RememberPassWord was not stored: the automatic login alone ticks this box and fills in the
    // password.
    EXPECT_TRUE(form->chkPassWord->isChecked());
    EXPECT_EQ(form->cxPassWord->text(), "s3cret");
    // The form is open but nothing was sent yet, so the login comes from the timer and not from
    // the opening.
    EXPECT_TRUE(Requests("user.logon").empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->result() == 6; }, 15000));
    EXPECT_GE(clock.elapsed(), TfrmLogInForm::kAutoLogInMs);
    EXPECT_EQ(Requests("user.logon").size(), 1u);
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "s3cret");
}

TEST_F(LogInOpeningTest, ThePasswordIsStoredProtectedOnlyWhenRemembered) {
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        // Written anew in each round, because the login of the round before has changed these
        // keys. The stored old-pass must not show up in the form, since remembering is switched
        // off.
        StoreLogIn({{"AutoLogIn", "0"},
                    {"RememberPassWord", "0"},
                    {"UserName", "trader"},
                    {"PassWord", "old-pass"},
                    {"CompanyID", "AB12CD34"}});
        const auto form = Open();
        EXPECT_EQ(form->cxUserName->text(), "trader");
        EXPECT_EQ(form->cxPassWord->text(), "");
        EXPECT_FALSE(form->chkPassWord->isChecked());
        form->chkPassWord->setChecked(remember);
        EXPECT_EQ(Click(*form, "trader", "s3cret"), 6);
        // ReadParamValue returns the password in readable form, while the raw bytes of the file
        // must not contain it. With remember off, the old password is replaced by an empty one.
        EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), remember ? "s3cret" : "");
        EXPECT_EQ(ReadParamValue(u"LogIn", u"RememberPassWord"), remember ? "1" : "0");
        EXPECT_FALSE(ParamBytes().contains("s3cret"));
        WaitForThreads();
    }
}

TEST_F(LogInOpeningTest, ARememberedPasswordThatDoesNotOpenIsAskedForAgainAndKept) {
    StoreLogIn(
        {{"AutoLogIn", "1"}, {"UserName", "trader"}, {"PassWord", "s3cret"}, {"CompanyID", "AB12CD34"}});
    // Moving the key away makes the stored password unreadable without touching the parameter
    // file. The form then has to ask for the password and leave the file alone.
    const QString key = keys.filePath("param.key");
    ASSERT_TRUE(QFile::rename(key, key + ".away"));
    const QByteArray before = ParamBytes();
    const auto form = Open();
    EXPECT_EQ(form->cxUserName->text(), "trader");
    EXPECT_EQ(form->cxPassWord->text(), "");
    EXPECT_EQ(form->cxPassWord->placeholderText(), QStringLiteral("保存的密码无法读取，请重新输入"));
    EXPECT_TRUE(form->lblKeyFile->isVisibleTo(form.get()));
    const QString keyText = form->lblKeyFile->text();
    EXPECT_TRUE(keyText.contains(QStringLiteral("保护密钥文件 %1 不存在").arg(key))) << keyText.toStdString();
    EXPECT_TRUE(keyText.contains(QStringLiteral("保存的登录密码、服务密钥无法读取")))
        << keyText.toStdString();
    EXPECT_TRUE(keyText.contains(QStringLiteral("请放回原密钥文件")));
    EXPECT_FALSE(form->tmrAutoLogIn.isActive()) << "no login without a password";
    EXPECT_EQ(ParamBytes(), before);
    EXPECT_FALSE(QFile::exists(key)) << "a read makes no key";
    // With the key back the old password can be read again, which shows that the opening neither
    // overwrote it nor made a new key.
    ASSERT_TRUE(QFile::rename(key + ".away", key));
    EXPECT_EQ(ReadParamValue(u"LogIn", u"PassWord"), "s3cret");
}

TEST_F(LogInOpeningTest, TheOpeningPreparesTheQueryTextsAndTheHints) {
    StoreLogIn({{"RememberPassWord", "1"},
                {"UserName", "trader"},
                {"PassWord", "s3cret"},
                {"CompanyID", "AB12CD34"}});
    {
        const auto form = Open();
        // Nobody has logged in yet, so these texts end without a session. The digest comes from
        // the remembered password.
        EXPECT_EQ(wwwLogInUserOrPass.get(), "?userName=trader&password=" + kDigest);
        EXPECT_EQ(wwwLogInUserOrPassCompress.get(), "?userName=trader&password=" + kDigest + "&compress=1");
        EXPECT_EQ(form->cxUserName->placeholderText(), "");
        EXPECT_TRUE(IsCheckUpdate);
        EXPECT_TRUE(DBConnManager);
    }
    // The second opening has no stored user, so the name field shows its hint. The hint is
    // placeholder text and must never turn up as the field's text.
    StoreLogIn({{"UserName", ""}, {"PassWord", ""}});
    const auto form = Open();
    EXPECT_EQ(form->cxUserName->text(), "");
    EXPECT_EQ(form->cxUserName->placeholderText(), "请输入Yorvane网站账户");
    EXPECT_EQ(form->cxUserName->palette().color(QPalette::PlaceholderText), QColor(151, 151, 151));
    form->cxUserName->setFocus();
    form->cxPassWord->setFocus();
    QApplication::processEvents();
    // Sent by hand, so that the change of the hint does not depend on the offscreen window being
    // active.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(form->cxUserName, &leave);
    EXPECT_EQ(form->cxUserName->placeholderText(), "请输入Tessaro账户");
    EXPECT_EQ(form->cxUserName->text(), "") << "a hint is never a user name";
}

TEST_F(LogInOpeningTest, WithoutThePlatformAddressTheOpeningStopsAfterTheSettings) {
    // An address of one blank counts as none. The opening still fills in the user name, but starts
    // no timer and builds no pool.
    WriteParamValues(u"Service", {{"www", " "}});
    StoreLogIn(
        {{"AutoLogIn", "1"}, {"UserName", "trader"}, {"PassWord", "s3cret"}, {"CompanyID", "AB12CD34"}});
    const auto form = Open();
    EXPECT_EQ(LogInFormHandle.load(), form->Handle());
    EXPECT_EQ(form->cxUserName->text(), "trader");
    EXPECT_FALSE(form->tmrAutoLogIn.isActive());
    // Waits 300 ms beyond the delay of the automatic login, so a timer started by mistake would
    // have fired by now.
    QTest::qWait(TfrmLogInForm::kAutoLogInMs + 300);
    EXPECT_FALSE(DBConnManager) << "no database test";
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(Click(*form), 0);
    EXPECT_TRUE(boxes.Records().empty()) << boxes.Records()[0].Text.toStdString();
    EXPECT_EQ(sim.requestCount(), 0);
}

// The home's parameter folder on a filesystem of its own, so that it can be filled to the last byte.
class TSmallFilesystem {
public:
    // The mount hides what the folder already contains, so a test has to write its file again.
    // Mounting needs root; a failure is only remembered and has to be asked for with Mounted().
    explicit TSmallFilesystem(const QString& AFolder) : FFolder(AFolder) {
        FMounted = ::mount("tmpfs", QFile::encodeName(AFolder).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~TSmallFilesystem() {
        // MNT_DETACH takes the filesystem out of the tree at once, even if a file on it is still
        // open.
        if (FMounted)
            ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
    }
    // Two owners of one mount would unmount it twice.
    TSmallFilesystem(const TSmallFilesystem&) = delete;
    TSmallFilesystem& operator=(const TSmallFilesystem&) = delete;
    bool Mounted() const { return FMounted; }
    /// Writes until the filesystem takes no more.
    void Fill() {
        QFile filler(FFolder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers its writes, so write() alone can succeed on a full filesystem; flush() is
        // what brings the error out.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    void Free() { QFile::remove(FFolder + "/filler"); }

private:
    QString FFolder;
    bool FMounted = false;
};

// The file cannot be written, once for lack of space and once because of a lock. In both cases the
// login has to succeed, the new values have to be in force from memory, the notice has to wait for
// a main window, and the file has to catch up once the obstacle is gone.
TEST_F(LogInOpeningTest, ASettingsFileThatCannotBeWrittenKeepsTheLoginGoingAndIsWrittenLater) {
    const struct {
        const char* name;
        const char* cause;
        bool fullDisk; ///< false: another program holds the file
    } cases[] = {{"full filesystem", "磁盘空间不足", true},
                 {"held by another program", "文件正被其他程序占用", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        StoreLogIn({{"UserName", "trader"}, {"PassWord", ""}, {"CompanyID", "AB12CD34"}});
        const QString folder = QFileInfo(ParamFileName()).absolutePath();
        const QByteArray before = ParamBytes();
        // Mounted in the first case only and taken down at the end of the round. The holder is
        // likewise opened in the second case only.
        std::optional<TSmallFilesystem> small;
        QFile holder(ParamFileName());
        if (c.fullDisk) {
            small.emplace(folder);
            if (!small->Mounted()) {
                ADD_FAILURE() << "no filesystem could be mounted (run as root)";
                continue;
            }
            // The fresh filesystem is empty, so the settings are put back before the rest of the
            // space is used up.
            QFile file(ParamFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(before), before.size());
            file.close();
            small->Fill();
        }
        const auto form = Open();
        if (!c.fullDisk) {
            // Locked after the opening, so the form can read its settings first. A flock belongs
            // to the open file and not to the process, so this handle also shuts out the program's
            // own attempts to lock the file.
            ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
            ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(Click(*form, "trader", "s3cret"), 6) << "the login goes on";
        EXPECT_FALSE(LogInInfo.sessionId.isEmpty());
        EXPECT_TRUE(boxes.Records().empty()) << "nobody waits for a box";
        EXPECT_EQ(ParamBytes(), before) << "the file is left whole";
        EXPECT_EQ(ReadParamValue(u"LogIn", u"UserID"), LogInInfo.userId) << "the settings are in force";

        // Said once, to the main window, when there is one.
        SetMainFormHandle(form->Handle());
        // The login form stands in as the main window here. Two reads with their events processed
        // still give one box, so the notice is not repeated.
        EXPECT_EQ(ReadParamValue(u"LogIn", u"CompanyID"), "AB12CD34");
        QApplication::processEvents();
        ReadParamValue(u"LogIn", u"CompanyID");
        QApplication::processEvents();
        ASSERT_EQ(boxes.Records().size(), 1u);
        const QString notice = boxes.Records()[0].Text;
        EXPECT_TRUE(notice.contains(QString::fromUtf8(c.cause))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(folder)) << "no machine path";
        SetMainFormHandle(0);

        if (c.fullDisk)
            small->Free();
        else
            ::flock(holder.handle(), LOCK_UN);
        // The end of the obstacle alone writes nothing; the kept values go out with a later read.
        EXPECT_EQ(ParamBytes(), before);
        // A read writes what was kept (a read of a background task may be writing it at that moment).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ReadParamValue(u"LogIn", u"UserID") == LogInInfo.userId && ParamBytes() != before; },
            10000));
        // Loaded straight from the file, since ReadParamValue would also return values that exist
        // only in memory.
        QVXmlDocument stored;
        EXPECT_EQ(LoadParam(stored, ParamFileName()), TParamFileState::Loaded);
        EXPECT_EQ(GetParamValue(stored, u"LogIn", u"UserID"), LogInInfo.userId);
        EXPECT_EQ(GetParamValue(stored, u"Service", u"www"), sim.baseUrl()) << "nothing else was lost";
        WaitForThreads();
        holder.close();
        small.reset(); // the folder underneath holds the file as it was before
    }
}

TEST_F(LogInOpeningTest, ADatabaseDownAtOpeningIsTriedAgainAndTheLoginGoesOnOnceItAnswers) {
    const struct {
        bool autoLogIn; ///< false: the user clicks, first while the database is still down
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoLogIn);
        boxes.Clear();
        sim.clearRequests();
        StoreLogIn({{"AutoLogIn", c.autoLogIn ? "1" : "0"},
                    {"RememberPassWord", "1"},
                    {"UserName", "trader"},
                    {"PassWord", "s3cret"},
                    {"CompanyID", "AB12CD34"}});
        // Drops the connections of the earlier round, so the opening has to connect anew and meets
        // the outage.
        DBConnManager.reset();
        auto outage = std::make_unique<DatabaseOutage>(*m_db);
        const auto form = Open();
        ASSERT_EQ(boxes.Records().size(), 1u);
        EXPECT_EQ(boxes.Records()[0].Text, "数据库连接失败！");
        EXPECT_TRUE(form->WaitingForDataBase());
        EXPECT_EQ(form->cxlbl1->text(), "数据库连接失败，正在自动重试，连接成功后将继续登录...");
        // Shortens the pause between tries, so the wait that follows covers many of them. None may
        // raise a second box.
        form->tmrDataBase.setInterval(50);
        QTest::qWait(TfrmLogInForm::kAutoLogInMs + 300);
        EXPECT_TRUE(form->WaitingForDataBase());
        EXPECT_EQ(boxes.Records().size(), 1u) << "the tries are quiet";
        // A click during the outage is answered with a box of its own, unlike the quiet tries, and
        // the form goes on waiting.
        if (!c.autoLogIn) {
            EXPECT_EQ(Click(*form), 0);
            EXPECT_EQ(boxes.Records().back().Text, "数据库连接失败！");
            EXPECT_TRUE(form->WaitingForDataBase());
        }
        EXPECT_TRUE(Requests("user.logon").empty());

        outage->End();
        if (c.autoLogIn) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->result() == 6; }, 15000));
        } else {
            // Without the automatic login the return of the database only ends the waiting; the
            // user's own click then brings the single user.logon request.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !form->WaitingForDataBase(); }, 15000));
            EXPECT_EQ(form->result(), 0) << "without the automatic login the user logs in";
            EXPECT_EQ(Click(*form), 6);
        }
        EXPECT_FALSE(form->WaitingForDataBase());
        EXPECT_EQ(form->cxlbl1->text(), "请使用Yorvane网站用户名及密码登录");
        EXPECT_EQ(Requests("user.logon").size(), 1u);
        WaitForThreads();
    }
}

TEST_F(LogInOpeningTest, TheTriesGoOnBehindTheDatabaseBoxWhichGoesWhenTheLoginGoesOn) {
    const struct {
        bool atClick; ///< false: the box of the opening, with an automatic login waiting
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atClick);
        StoreLogIn({{"AutoLogIn", c.atClick ? "0" : "1"},
                    {"RememberPassWord", "1"},
                    {"UserName", "trader"},
                    {"PassWord", "s3cret"},
                    {"CompanyID", "AB12CD34"}});
        DBConnManager.reset();
        sim.clearRequests();
        auto outage = std::make_unique<DatabaseOutage>(*m_db);
        // Captured by reference, so it can change while the handler is installed. For the click
        // case the opening's box is still answered normally, and only the box of the click stays
        // open.
        bool leaveOpen = !c.atClick;
        // The user leaves the box open; the database answers again half a second later.
        TMsgBoxAnswers open([&](const TMsgBoxRecord& ABox) {
            if (ABox.Text != "数据库连接失败！" || !leaveOpen)
                return 6;
            // The opening's box comes up before Open has returned, so there is no form variable to
            // use yet and the login form is looked up among the top-level windows.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* login = dynamic_cast<TfrmLogInForm*>(window))
                    login->tmrDataBase.setInterval(50);
            // The timer runs in the event loop of the open box. The outage therefore ends while
            // the box still waits, and the tries behind it must close it.
            QTimer::singleShot(500, [&] { outage->End(); });
            return TMsgBoxAnswers::LeaveOpen;
        });
        const auto form = Open();
        if (c.atClick) {
            leaveOpen = true;
            EXPECT_EQ(Click(*form), 6) << "the click goes on once the database answers";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->result() == 6; }, 15000));
        }
        EXPECT_EQ(open.ClosedByProgram(), 1) << "the box went by itself";
        // The click case has two boxes, one from the opening and one from the click; the automatic
        // case has just the first.
        EXPECT_EQ(open.Records().size(), c.atClick ? 2u : 1u);
        EXPECT_FALSE(form->WaitingForDataBase());
        EXPECT_EQ(Requests("user.logon").size(), 1u) << "one login, not a second automatic one";
        WaitForThreads();
    }
}

TEST_F(LogInOpeningTest, TheRegistrationAndRecoveryLinksOpenTheirDialogs) {
    const auto form = Open();
    // Both actions are in place before the clicks, as each click is expected to open a dialog that
    // blocks until it is closed. The 7 counts as a registration that was not completed, so no
    // login follows.
    TModalAction<TfrmRegistration> registration([](TfrmRegistration& d) { d.done(7); });
    TModalAction<TfrmFindPassword> recovery([](TfrmFindPassword& d) { d.done(7); });
    QTest::mouseClick(form->cxlblNewAccce, Qt::LeftButton);
    QTest::mouseClick(form->cxlblGetPassWord, Qt::LeftButton);
    EXPECT_EQ(registration.Seen(), 1);
    EXPECT_EQ(recovery.Seen(), 1);
    EXPECT_EQ(form->result(), 0) << "a closed registration does not log in";
    EXPECT_EQ(form->cxlblNewAccce->text(), "注册新用户");
    EXPECT_EQ(form->cxlblGetPassWord->text(), "取回密码？");
}

TEST_F(LogInOpeningTest, TheFormClearsItsHandleWhenItGoes) {
    {
        const auto form = Open();
        EXPECT_EQ(LogInFormHandle.load(), form->Handle());
    }
    // A handle left behind would let messages be addressed to a form that no longer exists.
    EXPECT_EQ(LogInFormHandle.load(), 0u);
}

// Needs no fixture, since the text depends on the arguments alone. A name with & or = would
// otherwise split the query: a&b=c has to become a%26b%3Dc. Other characters are escaped byte by
// byte in UTF-8, so the two in 张三 give six escapes. An empty session leaves its parameter out.
TEST(LogInQueryTest, TheUserNameIsEncodedAndTheSessionComesLast) {
    const struct {
        const char* user;
        bool compress;
        const char* session;
        const char* query;
    } cases[] = {
        {"trader_01", false, "", "?userName=trader_01&password=d1"},
        {"trader_01", true, "", "?userName=trader_01&password=d1&compress=1"},
        {"trader_01", true, "S9", "?userName=trader_01&password=d1&compress=1&sessionId=S9"},
        {"a&b=c", false, "S9", "?userName=a%26b%3Dc&password=d1&sessionId=S9"},
        {"张三", false, "", "?userName=%E5%BC%A0%E4%B8%89&password=d1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplicationConsole::LogInQuery(QString::fromUtf8(c.user), "d1", c.compress,
                                                  QString::fromLatin1(c.session)),
                  QString::fromLatin1(c.query))
            << c.user;
}

} // namespace
} // namespace tessaro::test
