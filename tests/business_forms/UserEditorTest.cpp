/*
 * Checks the user editor on two levels: first the rule functions on plain texts and a filled input
 * record, then the TfrmAddUser dialog against a simulated platform. The dialog tests fill its
 * boxes, run the check that leaving a field triggers, press OK, and look at the request sent, the
 * messages and the dialog result. A result of 6 means saved, while a refused save leaves it at 0.
 * The same dialog adds users and shows the logged-in user's own account.
 */
#include "PartnerFormFixture.h"
#include "company/CompanyForms.h"
#include "company/UserEditorRules.h"
#include "company/fmAddUser.h"
#include "text/PassDigest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace tessaro::test {
namespace {

using namespace usereditor;

TEST(UserEditorRules, LoginNamesFullNamesAndPasswords) {
    struct Case {
        QString (*Rule)(const QString&);
        QString Text;
        bool Valid;
    };
    // An empty error text means valid. The refused lengths sit around the limits: login names of 3
    // and 25 characters, a real name of 9, passwords of 5 and 51. In real names the full-width
    // comma U+FF0C passes while the full stop U+3002 does not. A password may contain an
    // underscore but no hyphen.
    const Case cases[] = {
        {LoginNameError, "a1234", true},
        {LoginNameError, "a_b_c", true},
        {LoginNameError, "1abcd", false},
        {LoginNameError, "abc", false},
        {LoginNameError, "a" + QString(24, 'b'), false},
        {LoginNameError, "ab-cd", false},
        {LoginNameError, "张三abc", false},
        {RealNameError, "张", true},
        {RealNameError, "张·三", true},
        {RealNameError, "张 三", true},
        {RealNameError, "张三李四王五赵六钱", false},
        {RealNameError, QString::fromUtf16(u"张\uFF0C三"), true},
        {RealNameError, QString::fromUtf16(u"张\u3002三"), false},
        {RealNameError, "张…", false},
        {RealNameError, "a", false},
        {PassWordError, "abcde", false},
        {PassWordError, QString(51, 'a'), false},
        {PassWordError, "_abc12", true},
        {PassWordError, "abc-12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Rule(c.Text).isEmpty(), c.Valid) << c.Text.toStdString();
    // A difference in case counts as a mismatch here. Two equal entries can still fail: "abc12"
    // has five characters and gets the format message. Spaces around the repeat are ignored.
    EXPECT_EQ(RepeatError("abc123", "ABC123"), "输入错误，密码不一致。");
    EXPECT_EQ(RepeatError("abc12", "abc12"),
              "您设置的密码有误，密码由6-50个英文字母(区分大小写)或数字组成。");
    EXPECT_EQ(RepeatError("abc123", " abc123 "), "");
}

TEST(UserEditorRules, MobileAndEmailFormats) {
    struct Case {
        QString Text;
        bool Mobile, Email;
    };
    // An empty text passes both checks, so either field may be left blank. A mobile number of ten
    // digits or one starting with 2 fails. An address needs something before the at sign and two
    // letters at the end, but "a@.cn" passes with nothing between the at sign and the dot.
    for (const Case& c :
         {Case{"", true, true}, Case{"13800138000", true, false}, Case{"23800138000", false, false},
          Case{"1380013800", false, false}, Case{"a@b.cn", false, true}, Case{"a@b.c", false, false},
          Case{"@b.cn", false, false}, Case{"a@.cn", false, true}, Case{"a@.c", false, false}}) {
        EXPECT_EQ(MobileOk(c.Text), c.Mobile) << c.Text.toStdString();
        EXPECT_EQ(EmailOk(c.Text), c.Email) << c.Text.toStdString();
    }
}

TEST(UserEditorRules, TheSaveRefusesInItsOrder) {
    TSaveInput ok;
    ok.LoginName = "zhang";
    ok.RealName = "张三";
    ok.PassWord = ok.Repeat = "abc123";
    // MobileOk and EmailOk keep their defaults, which must not refuse, or this valid input would
    // fail on the next line.
    ok.LoginNameOk = ok.RealNameOk = ok.PassWordOk = ok.RepeatOk = true;
    EXPECT_EQ(SaveRefusal(ok), "");
    struct Case {
        void (*Change)(TSaveInput&);
        QString Refusal;
    };
    // Each case spoils a copy of the valid input, so the refusal comes from that change alone. A
    // blank login name is refused although its flag still says valid, so emptiness is tested apart
    // from the flags. Two empty passwords are equal, pass the comparison and are then refused as
    // empty.
    const Case cases[] = {
        {[](TSaveInput& A) { A.LoginName = " "; }, "登录名不能为空！"},
        {[](TSaveInput& A) { A.LoginNameOk = false; }, "登录名格式不对！"},
        {[](TSaveInput& A) { A.Repeat = "abc124"; }, "两次密码不相同，请重新输入！"},
        {[](TSaveInput& A) { A.RealNameOk = false; }, "姓名不符合要求！"},
        {[](TSaveInput& A) { A.RealName = ""; }, "姓名不能为空！"},
        {[](TSaveInput& A) { A.PassWord = A.Repeat = ""; }, "密码不能为空！"},
        // Differing only in case passes the comparison and stops at the flags.
        {[](TSaveInput& A) {
             A.Repeat = "ABC123";
             A.RepeatOk = false;
         },
         "密码格式不符合要求！"},
        {[](TSaveInput& A) { A.MobileOk = false; }, "\r\n新增用户手机号格式有误,请重新确认！"},
        {[](TSaveInput& A) { A.EmailOk = false; }, "\r\n新增用户邮箱格式有误,请重新确认！"},
    };
    for (const Case& c : cases) {
        TSaveInput in = ok;
        c.Change(in);
        EXPECT_EQ(SaveRefusal(in), c.Refusal) << c.Refusal.toStdString();
    }
    // When editing, an empty password is allowed and the save goes through.
    TSaveInput edit = ok;
    edit.ShowType = stEdit;
    edit.PassWord = edit.Repeat = "";
    EXPECT_EQ(SaveRefusal(edit), "");
    // Each entry is a code and a message parted by a semicolon. Only the one whose code names the
    // email field is taken, and the upper-case "ISV" shows that case is ignored.
    EXPECT_EQ(EmailSubError({"isv.user:exist;用户名已存在", "ISV.invalid-paramete:email;邮箱已被使用"}),
              "邮箱已被使用");
}

class UserEditorTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        Sim().setRouterReply("user.add", "<userAddResponse userId=\"U5\"/>");
        Sim().setRouterReply("user.update", "<response successful=\"true\"/>");
    }
    // Setting text from code moves no focus, so the leave handler is called by hand. Without it
    // the field's check would not run, and the save depends on its outcome.
    static void Leave(TfrmAddUser& AForm, QLineEdit* AEdit, const QString& AText) {
        AEdit->setText(AText);
        AForm.FieldExit(AEdit);
    }
    // The password is left before its repeat, because the repeat is compared with it. The password
    // has spaces around it on purpose: the digest test expects them to be trimmed. The mobile
    // number stays empty, which is allowed.
    static void FillAdd(TfrmAddUser& AForm) {
        Leave(AForm, AForm.cxedtUserName, "zhang1");
        Leave(AForm, AForm.cxedtRealName, "张三");
        Leave(AForm, AForm.cxedtPassWord, " abc123 ");
        Leave(AForm, AForm.cxedtRePassWord, "abc123");
        Leave(AForm, AForm.cxedtMail, "z@b.cn");
    }
    TMsgBoxAnswers boxes;
};

TEST_F(UserEditorTest, TheMessengerAndEmailBoxesHoldALongAddress) {
    const auto form = NewForm<TfrmAddUser>();
    form->show();
    // Lets the pending layout events run, as widths read before that may not be final.
    QApplication::processEvents();
    const QString address = QStringLiteral("zhangsan.bookstore@example.com");
    for (QLineEdit* box : {form->cxedtQQ, form->cxedtMail, form->cxedtUserName, form->cxedtRealName}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(address) + 8);
        EXPECT_EQ(box->width(), form->cxedtPassWord->width());
    }
}

TEST_F(UserEditorTest, AddingSendsOnlyTheDigestAndNeverLogsIt) {
    const auto form = NewForm<TfrmAddUser>();
    // Set before show, so the dialog opens in this mode. The other adding tests rely on the
    // default, which also adds.
    form->ShowType = stAdd;
    form->show();
    EXPECT_EQ(form->lblFormTitle->text(), "新增用户");
    EXPECT_FALSE(form->pnlChangePass->isVisible());
    EXPECT_EQ(form->cxedtPassWord->echoMode(), QLineEdit::Password);
    FillAdd(*form);
    EXPECT_FALSE(form->hintPassWord.Frame->isVisible());
    form->btnOKClick();
    const auto adds = Sim().requestsTo("user.add");
    ASSERT_EQ(adds.size(), 1u);
    // The digest is that of the trimmed password, although the box was filled with " abc123 ".
    EXPECT_EQ(adds[0].value("password"), getPass("abc123"));
    EXPECT_EQ(adds[0].value("password").size(), 40);
    EXPECT_EQ(adds[0].value("userName"), "zhang1");
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records().back().Text, "新增成功。");
    EXPECT_EQ(form->result(), 6);
    for (const auto& box : boxes.Records())
        EXPECT_FALSE(box.Text.contains("abc123") || box.Text.contains(getPass("abc123")));
    // Neither the password nor its digest may appear in a message box, the traces or the message
    // log table. The query matches both anywhere in the message and must count no rows.
    const QString traces = platform->traces();
    EXPECT_FALSE(traces.contains("abc123"));
    EXPECT_FALSE(traces.contains(getPass("abc123")));
    const std::string logged = "select count(*) from " + DataTable->GetT_MSG_LOG().toStdString() +
                               " where MESSAGE like '%abc123%' or MESSAGE like '%" +
                               getPass("abc123").toStdString() + "%'";
    EXPECT_EQ(Scalar(logged), "0");
}

TEST_F(UserEditorTest, ASecondClickWhileTheSaveRunsSendsNothing) {
    // The platform answers slowly; meanwhile the user clicks "确定" again and presses Enter, and the
    // click that was held back reaches the handler.
    Sim().injectFault(TFault::Delay, 1, "user.add", 600);
    const auto form = NewForm<TfrmAddUser>();
    form->show();
    FillAdd(*form);
    bool clickedAgain = false;
    // Fires at 200 ms, while the first click is still waiting for the reply delayed by 600 ms. It
    // tries three ways in: a mouse click, the Enter key, and the handler itself, which a disabled
    // button would not guard. The form is the timer's context, so the timer is dropped if the form
    // goes first.
    QTimer::singleShot(200, form.get(), [&] {
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        QTest::keyClick(form->cxedtMail, Qt::Key_Return);
        form->btnOKClick();
        clickedAgain = true;
    });
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    // The first click returns only when the save is over, so this proves that the repeated
    // attempts really happened during it.
    EXPECT_TRUE(clickedAgain);
    EXPECT_EQ(Sim().requestsTo("user.add").size(), 1u);
    EXPECT_EQ(form->result(), 6);
    const auto records = boxes.Records();
    // Counted over all records, since a second success message would look the same as the last
    // one.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const auto& ABox) { return ABox.Text == "新增成功。"; }),
              1);
}

TEST_F(UserEditorTest, ARepeatDifferingInCaseBlocksTheSave) {
    const auto form = NewForm<TfrmAddUser>();
    form->show();
    FillAdd(*form);
    // Replaces the matching repeat from FillAdd. The save's own comparison of the two passwords
    // ignores case, so what stops it is the flag set on leaving the field, hence the format
    // message and not the one about differing passwords.
    Leave(*form, form->cxedtRePassWord, "ABC123");
    EXPECT_EQ(form->hintRePassWord.Text->text(), "输入错误，密码不一致。");
    form->btnOKClick();
    EXPECT_EQ(boxes.Records().back().Text, "密码格式不符合要求！");
    EXPECT_TRUE(Sim().requestsTo("user.add").empty());
}

TEST_F(UserEditorTest, AnEmailSubErrorLandsInTheEmailLabel) {
    Sim().setRouterReply("user.add", "<error code=\"9\" message=\"refused\"><subErrors><subError "
                                     "code=\"isv.invalid-paramete:email\" message=\"邮箱已被使用\"/>"
                                     "</subErrors></error>");
    const auto form = NewForm<TfrmAddUser>();
    form->show();
    FillAdd(*form);
    form->btnOKClick();
    // The message goes into the label beside the field, and the result stays 0, so the dialog is
    // not accepted and the address can be corrected.
    EXPECT_EQ(form->lblMailMsg->text(), "邮箱已被使用");
    EXPECT_TRUE(form->lblMailMsg->isVisible());
    EXPECT_EQ(form->result(), 0);
}

TEST_F(UserEditorTest, MyAccountReadsTheUserAndUpdatesWithoutPassword) {
    Sim().setRouterReply("user.get", "<userGetResponse><userResponse userId=\"U1\" userName=\"zhang\" "
                                     "realName=\"张三丰\" mobile=\"13800138000\"/></userGetResponse>");
    std::map<QString, TCompanyDialogOpener> dialogs;
    RegisterCompanyDialogs(dialogs);
    ASSERT_TRUE(dialogs.count("TfrmAddUser"));
    bool checked = false;
    // Polled, not timed: on a loaded machine the dialog and its read can come late, and a dialog
    // left open would hang the test.
    QTimer poll;
    poll.setInterval(50);
    // The opener below blocks until the dialog closes, so all checks on the open dialog have to
    // run from this timer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TfrmAddUser*>(QApplication::activeModalWidget());
        if (!form)
            return;
        // Stopped before the wait below, which runs the event loop and would let the timer enter
        // this code again.
        poll.stop();
        if (!QTest::qWaitFor([&] { return !form->cxedtUserName->text().isEmpty(); }, 60000)) {
            ADD_FAILURE() << "the user was never read";
            form->reject();
            return;
        }
        EXPECT_EQ(form->lblFormTitle->text(), "我的账号");
        EXPECT_EQ(form->lblUserNameCaption->text(), "账号：");
        EXPECT_EQ(form->cxedtUserName->text(), "zhang");
        EXPECT_EQ(form->cxedtRealName->text(), "张三丰");
        EXPECT_FALSE(form->cxedtUserName->isEnabled());
        EXPECT_TRUE(form->btnChangePass->isVisible());
        EXPECT_EQ(form->btnChangePass->text(), "更改密码");
        form->btnOKClick();
        // If the save did not close the dialog, it is rejected here so that the opener returns and
        // the test fails on the result instead of hanging.
        if (form->isVisible())
            form->reject();
        checked = true;
    });
    poll.start();
    // As the main window's "我的账号" opens it: the mode and the logged-in user's id.
    EXPECT_EQ(dialogs["TfrmAddUser"](nullptr, QVariantList{2, QStringLiteral("U1")}), 6);
    // Fails if the dialog closed without the checks above having run to their end.
    EXPECT_TRUE(checked);
    ASSERT_EQ(Sim().requestsTo("user.get").size(), 1u);
    EXPECT_EQ(Sim().requestsTo("user.get")[0].value("userId"), "U1");
    const auto updates = Sim().requestsTo("user.update");
    ASSERT_EQ(updates.size(), 1u);
    // The password field must be absent altogether, not merely sent empty.
    EXPECT_FALSE(updates[0].has("password"));
    EXPECT_EQ(boxes.Records().back().Text, "修改成功。");
}

} // namespace
} // namespace tessaro::test
