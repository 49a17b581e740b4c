/*
 * Tests the registration dialog, its terms window and the dialog for a forgotten password or user
 * name, and how a finished registration leads into the login. The field rules are static functions
 * checked with tables; the dialogs run against the simulated platform, and their message boxes are
 * recorded in boxes. The checks of user name, e-mail and company name run on threads, so a test
 * leaves the field, calls WaitForThreads and processes events before it reads the hint. The values
 * in taken are those the platform reports as used.
 */
#include "GbkCodec.h"
#include "LogInFixture.h"
#include "fmFindPassword.h"
#include "fmIniDataBaseInfo.h"
#include "fmLogInForm.h"
#include "fmRegistration.h"
#include "fmTermsOfService.h"
#include "text/PassDigest.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tessaro::test {
namespace {

using R = TfrmRegistration;

// The two answers to an availability check: "true" means that the value is still free, "false"
// that somebody has it.
const QString kFree = QStringLiteral("<response successful=\"true\"/>");
const QString kTaken = QStringLiteral("<response successful=\"false\"/>");
// Provinces have four digits, and the codes of their cities begin with the province's code: 110101
// and 110102 belong to 1101, and 320102 belongs to 3201.
const QString kAreas = QStringLiteral("<dictGetResponse><items>"
                                      "<item code=\"1101\" title=\"北京\"/>"
                                      "<item code=\"110101\" title=\"东城区\"/>"
                                      "<item code=\"110102\" title=\"西城区\"/>"
                                      "<item code=\"3201\" title=\"江苏\"/>"
                                      "<item code=\"320102\" title=\"玄武区\"/>"
                                      "</items></dictGetResponse>");

// The outer error is the same for each code, so a dialog can tell the cases apart by the inner
// code alone.
QString SubError(const QString& ACode) {
    return QStringLiteral("<error code=\"9\" message=\"m\"><subErrors><subError code=\"%1\" message=\"x\"/>"
                          "</subErrors></error>")
        .arg(ACode);
}

/// Every trace file under the application folder, joined.
QString Traces(const QString& AHome) {
    QString all;
    // The iterator promises no order and files that cannot be opened are left out, so the result
    // is good for searching but not for comparing as a whole.
    QDirIterator it(AHome + "/XmlNode", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += Gbk::decode(f.readAll());
    }
    return all;
}

// A real picture, encoded in memory, because the captcha label stays empty for bytes that cannot
// be decoded.
QByteArray Jpeg() {
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A rule returns the text of the problem, and an empty text means that the value is accepted. The
// table checks the limits; the exact texts follow below it.
TEST(RegistrationRules, EachFieldAcceptsWhatItsRuleSays) {
    struct Case {
        QString (*Rule)(const QString&);
        QString Text;
        bool Good;
    };
    // One letter and 29 more make 30 characters, the longest user name allowed; adding "c" gives
    // 31 and has to fail.
    const QString thirty = QStringLiteral("a") + QString(29, u'b');
    // The three passwords with an exclamation mark have the accepted length of six, so the mark
    // alone makes them fail, be it first, in the middle or last. Company names count a Chinese
    // character as two: "新华" reaches the minimum of 4 and "新" does not, while seven such
    // characters count 14 and exceed the 12 allowed for a short name.
    const Case cases[] = {
        {&R::UserNameProblem, "a123", true},
        {&R::UserNameProblem, "1abc", false},
        {&R::UserNameProblem, "abc", false},
        {&R::UserNameProblem, "a_b9", true},
        {&R::UserNameProblem, thirty, true},
        {&R::UserNameProblem, thirty + "c", false},
        {&R::UserNameProblem, "", false},
        {&R::PassWordProblem, "abc123", true},
        {&R::PassWordProblem, "!abc12", false},
        {&R::PassWordProblem, "abc!12", false},
        {&R::PassWordProblem, "abc12!", false},
        {&R::PassWordProblem, "abc12", false},
        {&R::PassWordProblem, QString(30, u'x'), true},
        {&R::PassWordProblem, QString(31, u'x'), false},
        {&R::EMailProblem, "a@b.cn", true},
        {&R::EMailProblem, "a@b.cn.x", true},
        {&R::EMailProblem, "a@b.c", false},
        {&R::EMailProblem, "a@bcn", false},
        {&R::EMailProblem, "@b.cn", false},
        {&R::EMailProblem, "a.b@cn", false},
        {&R::CompanyNameProblem, "新华", true},
        {&R::CompanyNameProblem, "新", false},
        {&R::CompanyNameProblem, "abcd", true},
        {&R::CompanyNameProblem, "abc", false},
        {&R::ShortNameProblem, "新华书店新华", true},
        {&R::ShortNameProblem, "新华书店新华书", false},
        {&R::ShortNameProblem, QString(12, u'a'), true},
        {&R::ShortNameProblem, QString(13, u'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Rule(c.Text).isEmpty(), c.Good) << c.Text.toStdString();

    EXPECT_EQ(R::UserNameProblem(""), "用户名不能为空！");
    EXPECT_EQ(R::UserNameProblem("1abc"), "填写有误(字母开始,4-30个数字、字母、下划线)");
    EXPECT_EQ(R::PassWordProblem(""), "密码不能为空");
    EXPECT_EQ(R::ConfirmProblem("abc123", "ABC123"), "两次输入密码不一致,请重新输入");
    EXPECT_EQ(R::ConfirmProblem("abc123", ""), "请再次输入密码");
    EXPECT_EQ(R::ConfirmProblem("abc123", "abc123"), "");
    EXPECT_EQ(R::EMailProblem(""), "电子邮件(Email)不能为空");
    EXPECT_EQ(R::CompanyNameProblem("新"), "公司名称至少要4个字");
    EXPECT_EQ(R::ShortNameProblem("新华书店新华书"), "最多6个汉字或12个字母");

    // A mobile number has eleven digits and starts with 1: the second number fails by its first
    // digit, the third by its length of ten.
    EXPECT_TRUE(R::IsMobileValid("13800138000"));
    EXPECT_FALSE(R::IsMobileValid("23800138000"));
    EXPECT_FALSE(R::IsMobileValid("1380013800"));
    // Area codes of three and four digits pass, those of two and five do not.
    EXPECT_TRUE(R::IsAreaCodeValid("010") && R::IsAreaCodeValid("0571"));
    EXPECT_FALSE(R::IsAreaCodeValid("01") || R::IsAreaCodeValid("05710"));
    EXPECT_TRUE(R::IsTelNumValid("1234567"));
    EXPECT_FALSE(R::IsTelNumValid("123456"));
}

TEST(RegistrationRules, TypedAndPastedTextKeepsOnlyAcceptedCharacters) {
    // The underscore belongs to user names but not to passwords, so the same start gives "ab_1"
    // here and "ab1" below.
    EXPECT_EQ(R::FilterChars("ab_1-中!", R::TCharRule::UserName), "ab_1");
    EXPECT_EQ(R::FilterChars("ab_1!", R::TCharRule::PassWord), "ab1");
    EXPECT_EQ(R::FilterChars("a.b@c_d;e=", R::TCharRule::EMail), "a.b@c_de");
    EXPECT_EQ(R::FilterChars("0571-88 a", R::TCharRule::Digits), "057188");

    // Shows that the filter is connected to the boxes and works for inserted text as well as for
    // text that is set. The form is not shown, as this plain test has no simulated platform behind
    // it.
    const auto form = NewForm<TfrmRegistration>();
    form->cxtxtdtUserName->insert("ab 1;c=");
    EXPECT_EQ(form->cxtxtdtUserName->text(), "ab1c");
    form->cxtxtdtMobileNum->setText("138-0013-8000");
    EXPECT_EQ(form->cxtxtdtMobileNum->text(), "13800138000");
}

class RegistrationTest : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        if (IsSkipped())
            return;
        // The dialog asks for the areas and the captcha as it opens, so these replies have to be
        // in place before Open(). The token T1 leads to the picture at the address that ends in
        // T1.
        sim.setRouterReply("dict.get", kAreas);
        sim.setRouterReply("verifyimage.get", "<imageVerifyImageGetResponse imageToken=\"T1\"/>");
        sim.setUrlReplyBytes("/verifyImage/T1", Jpeg());
        // Every value is free unless the test says otherwise.
        sim.setRouterResponder("company.available.check", [this](const TRecordedRequest& ARequest) {
            // The list is looked up at each request, so a test can change taken while a dialog is
            // open.
            return taken.contains(ARequest.value("fieldValue")) ? kTaken : kFree;
        });
    }
    // The events are processed before the form is returned, so callers find the provinces and the
    // captcha in place.
    TFormPtr<TfrmRegistration> Open() {
        auto form = NewForm<TfrmRegistration>();
        form->show();
        QApplication::processEvents();
        return form;
    }
    // Setting a text moves no focus, so the check that belongs to leaving the box is called
    // directly.
    static void Leave(TfrmRegistration& AForm, QLineEdit* AEdit, const QString& AText) {
        AEdit->setText(AText);
        AForm.CheckField(AEdit);
    }
    // A free value and one still being checked both have an empty hint; the colour is what tells
    // them apart.
    static QColor Colour(const QLabel* AHint) { return AHint->palette().color(QPalette::WindowText); }
    std::vector<TRecordedRequest> Checks() const { return Requests("company.available.check"); }
    /// Every field valid, the agreement ticked and the availability answered.
    void FillValid(TfrmRegistration& AForm) {
        // Uses values that are not in taken, as a check that finds one used would make the later
        // submission fail.
        Leave(AForm, AForm.cxtxtdtUserName, "newshop");
        Leave(AForm, AForm.cxtxtdtPassword, "abc123");
        Leave(AForm, AForm.cxtxtdtConfirmPwd, "abc123");
        Leave(AForm, AForm.cxtxtdtEMail, "shop@example.cn");
        Leave(AForm, AForm.cxtxtdtCompanyName, "新华书店");
        Leave(AForm, AForm.cxtxtdtCompanyNameForShort, "新华");
        AForm.cxrdgrpCompanyType->button(3)->click();
        // The province has to come first, because choosing it fills the list of cities. Index 2 is
        // 3201 and city index 1 is 320102, as index 0 holds the prompt in both lists.
        AForm.cxcbbProvince->setCurrentIndex(2);
        AForm.cxcbbCity->setCurrentIndex(1);
        Leave(AForm, AForm.cxtxtdtAddress, "玄武路1号");
        Leave(AForm, AForm.cxtxtdtLinkMan, "王五");
        Leave(AForm, AForm.cxtxtdtMobileNum, "13800138000");
        Leave(AForm, AForm.cxtxtdtIdentifyingCode, "1234");
        AForm.chkAgree->setChecked(true);
        // The answers are fetched on threads and reach the form through its events, so both steps
        // are needed, in this order. Otherwise a submission could still find fields without an
        // answer.
        WaitForThreads();
        QApplication::processEvents();
    }

    QStringList taken;
};

TEST_F(RegistrationTest, OpeningFillsTheProvincesAndShowsACaptcha) {
    const auto form = Open();
    EXPECT_FALSE(form->Registered());
    EXPECT_FALSE(form->btnSubmit->isEnabled());
    // Two provinces and the prompt: the six-digit entries of the reply may not appear here.
    ASSERT_EQ(form->cxcbbProvince->count(), 3);
    EXPECT_EQ(form->cxcbbProvince->itemText(0), "-省份-");
    EXPECT_EQ(form->cxcbbProvince->itemText(2), "江苏");
    EXPECT_EQ(form->VerifyToken(), "T1");
    EXPECT_FALSE(form->imgVerify->pixmap().isNull());

    form->cxcbbProvince->setCurrentIndex(1);
    EXPECT_EQ(form->lblAreaHint->text(), "");
    ASSERT_EQ(form->cxcbbCity->count(), 3);
    EXPECT_EQ(form->cxcbbCity->itemText(0), "-城市-");
    EXPECT_EQ(form->cxcbbCity->itemText(2), "西城区");
    EXPECT_EQ(form->cxcbbCity->currentIndex(), 0);
    // Going back to the prompt takes the province away again, so the list of cities shrinks to its
    // own prompt and the hint returns in red.
    form->cxcbbProvince->setCurrentIndex(0);
    EXPECT_EQ(form->lblAreaHint->text(), "请选择公司所属省市");
    EXPECT_EQ(Colour(form->lblAreaHint), TfrmRegistration::kRed);
    EXPECT_EQ(form->cxcbbCity->count(), 1);
}

TEST_F(RegistrationTest, TheCaptchaTokenTravelsAsOnePathSegment) {
    // The slash in the token would split the path in two if it were sent as it is. It has to
    // travel as %2F and the blank as %20; the request is looked up by its decoded path and then
    // compared in its raw form.
    sim.setRouterReply("verifyimage.get", "<imageVerifyImageGetResponse imageToken=\"a/b c\"/>");
    sim.setUrlReplyBytes("/verifyImage/a/b c", Jpeg());
    const auto form = Open();
    const auto pictures = sim.requestsTo("/verifyImage/a/b c");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Target, "/verifyImage/a%2Fb%20c");
    EXPECT_FALSE(form->imgVerify->pixmap().isNull());
}

TEST_F(RegistrationTest, NoTokenFetchesNothingAndABadPictureShowsNothing) {
    sim.setRouterReply("verifyimage.get", "<imageVerifyImageGetResponse imageToken=\"\"/>");
    const auto form = Open();
    EXPECT_EQ(form->VerifyToken(), "");
    // With an empty token there is no picture to ask for, so no request may go to the picture's
    // address at all.
    for (const auto& r : sim.requests())
        EXPECT_FALSE(r.Path.startsWith("/verifyImage")) << r.Target.toStdString();

    sim.setRouterReply("verifyimage.get", "<imageVerifyImageGetResponse imageToken=\"T2\"/>");
    sim.setUrlReplyBytes("/verifyImage/T2", "not a picture");
    // The new token is kept although its picture cannot be shown, and no message box troubles the
    // user.
    form->btnChangeImage->click();
    EXPECT_EQ(form->VerifyToken(), "T2");
    EXPECT_TRUE(form->imgVerify->pixmap().isNull());
    EXPECT_TRUE(boxes.Records().empty());
}

TEST_F(RegistrationTest, AvailabilityOfEachKindColoursItsHint) {
    taken = {"takenname", "taken@example.cn", "已有书店"};
    const auto form = Open();
    struct Case {
        QLineEdit* Edit;
        QLabel* Hint;
        QString Free;
        QString Taken;
        QString FieldName;
        QString TakenText;
    };
    const Case cases[] = {
        {form->cxtxtdtUserName, form->lblUserNameHint, "newshop", "takenname", "userName",
         "用户名已存在，请重新输入!"},
        {form->cxtxtdtEMail, form->lblEMailHint, "shop@example.cn", "taken@example.cn", "email",
         "电子邮件(Email)已存在，请重新输入!"},
        {form->cxtxtdtCompanyName, form->lblCompanyNameHint, "新华书店", "已有书店", "companyName",
         "公司名称已存在"},
    };
    for (const Case& c : cases) {
        // Requests are counted per case: the first has to be the taken value and the second the
        // free one.
        sim.clearRequests();
        Leave(*form, c.Edit, c.Taken);
        WaitForThreads();
        QApplication::processEvents();
        EXPECT_EQ(c.Hint->text(), c.TakenText);
        EXPECT_EQ(Colour(c.Hint), TfrmRegistration::kRed);
        // The free value comes second to show that a good answer removes the red text left by the
        // taken one.
        Leave(*form, c.Edit, c.Free);
        WaitForThreads();
        QApplication::processEvents();
        EXPECT_EQ(c.Hint->text(), "");
        EXPECT_EQ(Colour(c.Hint), TfrmRegistration::kGreen);
        const auto checks = Checks();
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_EQ(checks[0].value("fieldName"), c.FieldName);
        EXPECT_EQ(checks[1].value("fieldValue"), c.Free);
    }
}

TEST_F(RegistrationTest, AFieldChangedWhileItsCheckRunsIsCheckedAgainAndTheOldReplyIsDropped) {
    const auto form = Open();
    // The first answer comes late; the field says something else by then.
    sim.injectFault(TFault::Delay, 1, "company.available.check", 600);
    Leave(*form, form->cxtxtdtUserName, "firstname");
    // This value fails the local rule, so the hint is set at once, while the check of "firstname"
    // is still on its way.
    Leave(*form, form->cxtxtdtUserName, "1bad");
    EXPECT_EQ(form->lblUserNameHint->text(), "填写有误(字母开始,4-30个数字、字母、下划线)");
    WaitForThreads();
    QApplication::processEvents();
    EXPECT_EQ(form->lblUserNameHint->text(), "填写有误(字母开始,4-30个数字、字母、下划线)")
        << "the late 'free' was about another value";

    // Left again with a good value while a check runs: checked once the running one ends.
    sim.clearRequests();
    // The second value alone is taken, so the final hint can have come only from its own check;
    // the answer for "thirdname" would have left the hint empty.
    taken = {"secondname"};
    sim.injectFault(TFault::Delay, 1, "company.available.check", 600);
    Leave(*form, form->cxtxtdtUserName, "thirdname");
    Leave(*form, form->cxtxtdtUserName, "secondname");
    // The second request goes out only after the delayed first one has ended, so the test waits
    // for the count before it waits for the threads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Checks().size() == 2; }, 10000));
    WaitForThreads();
    QApplication::processEvents();
    EXPECT_EQ(Checks()[0].value("fieldValue"), "thirdname");
    EXPECT_EQ(Checks()[1].value("fieldValue"), "secondname");
    EXPECT_EQ(form->lblUserNameHint->text(), "用户名已存在，请重新输入!");
}

TEST_F(RegistrationTest, PhonesNeedAMobileOrAFreeTelephone) {
    const auto form = Open();
    // An empty telephone is acceptable only beside a mobile number, so with both empty the hint
    // asks for one of them.
    Leave(*form, form->cxtxtdtTelNum, "");
    EXPECT_EQ(form->lblMobileHint->text(), "手机固话至少填一项");
    Leave(*form, form->cxtxtdtMobileNum, "1380013800");
    EXPECT_EQ(form->lblMobileHint->text(), "请输入正确的手机号码");
    Leave(*form, form->cxtxtdtMobileNum, "13800138000");
    EXPECT_EQ(form->lblMobileHint->text(), "");
    EXPECT_TRUE(Checks().empty()) << "a mobile is not checked with the platform";

    // A fresh form without a mobile number, so that the telephone alone has to meet the rule. Its
    // hints are read right after leaving the box, with no wait for threads.
    const auto telephoneOnly = Open();
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtAreaCode, "01");
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtTelNum, "88886666");
    EXPECT_EQ(telephoneOnly->lblTelHint->text(), "请输入正确的区号");
    // The number 88886666 was typed while the area code was wrong and has not been checked yet.
    // Correcting the code sends that check, the first request. The six digits that follow fail
    // locally and send nothing, so the next good number is the second.
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtAreaCode, "025");
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtTelNum, "888866");
    EXPECT_EQ(telephoneOnly->lblTelHint->text(), "请输入正确的电话号码");
    EXPECT_EQ(Checks().size(), 1u) << "a right area code checks the number typed before";
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtTelNum, "88886666");
    ASSERT_EQ(Checks().size(), 2u);
    EXPECT_EQ(Checks()[1].value("fieldName"), "telephone");
    // The platform gets area code and number as one value joined by a hyphen, which is also the
    // form that taken has to hold.
    EXPECT_EQ(Checks()[1].value("fieldValue"), "025-88886666");
    EXPECT_EQ(telephoneOnly->lblTelHint->text(), "");
    EXPECT_EQ(telephoneOnly->lblMobileHint->text(), "");

    taken = {"025-88887777"};
    Leave(*telephoneOnly, telephoneOnly->cxtxtdtTelNum, "88887777");
    EXPECT_EQ(telephoneOnly->lblTelHint->text(), "电话号码已存在，请重新输入!");
    telephoneOnly->chkAgree->setChecked(true);
    // A telephone that is already used does not count as given, so the submission asks for a phone
    // again although the box is filled.
    telephoneOnly->btnSubmitClick();
    EXPECT_EQ(telephoneOnly->lblMobileHint->text(), "手机固话至少填一项");
}

TEST_F(RegistrationTest, TheCompanyNameTurnsGreyUntilTheAnswer) {
    const auto form = Open();
    // The delay holds the answer back long enough for the state in between to be seen.
    sim.injectFault(TFault::Delay, 1, "company.available.check", 500);
    Leave(*form, form->cxtxtdtCompanyName, "新华书店");
    EXPECT_EQ(Colour(form->lblCompanyNameHint), TfrmRegistration::kGrey);
    EXPECT_EQ(form->lblCompanyNameHint->text(), "");
    WaitForThreads();
    QApplication::processEvents();
    EXPECT_EQ(Colour(form->lblCompanyNameHint), TfrmRegistration::kGreen);
}

TEST_F(RegistrationTest, EnterWalksTheBoxesInOrder) {
    const auto form = Open();
    form->activateWindow();
    // Keyboard focus can be relied on only in the active window, so the test stops here if the
    // window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A disabled button cannot take the focus, and the submit button is the last stop of the walk.
    form->chkAgree->setChecked(true);
    const QList<QWidget*> order = form->EnterOrder();
    ASSERT_EQ(order.size(), 16);
    EXPECT_EQ(order.last(), form->btnSubmit);
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        // The focus is set anew for each step, so one broken step does not make those after it
        // fail as well.
        order[i]->setFocus();
        QTest::keyClick(order[i], Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]) << "after box " << i;
    }
}

TEST_F(RegistrationTest, TheAgreementGatesTheSubmitButtonAndAFailedCheckGivesItBack) {
    const auto form = Open();
    EXPECT_FALSE(form->btnSubmit->isEnabled());
    form->chkAgree->setChecked(true);
    EXPECT_TRUE(form->btnSubmit->isEnabled());
    // With all boxes empty, one click has to mark every field rather than stop at the first
    // problem. Nothing is sent, and the button is enabled again for the next try.
    form->btnSubmitClick();
    EXPECT_TRUE(form->btnSubmit->isEnabled());
    EXPECT_EQ(form->lblUserNameHint->text(), "用户名校验有误");
    EXPECT_EQ(form->lblPasswordHint->text(), "密码校验有误");
    EXPECT_EQ(form->lblConfirmHint->text(), "密码确认校验有误");
    EXPECT_EQ(form->lblEMailHint->text(), "邮箱校验有误");
    EXPECT_EQ(form->lblCompanyNameHint->text(), "公司名称校验有误");
    EXPECT_EQ(form->lblShortNameHint->text(), "公司简称校验有误");
    EXPECT_EQ(form->lblCompanyTypeHint->text(), "公司类型检验有误");
    EXPECT_EQ(form->lblAreaHint->text(), "请选择公司所属省市");
    EXPECT_EQ(form->lblAddressHint->text(), "地址不能为空");
    EXPECT_EQ(form->lblLinkManHint->text(), "联系人不能为空");
    EXPECT_EQ(form->lblMobileHint->text(), "手机固话至少填一项");
    EXPECT_EQ(form->lblCodeHint->text(), "验证码校验有误");
    EXPECT_TRUE(Requests("company.add").empty());
    form->chkAgree->setChecked(false);
    EXPECT_FALSE(form->btnSubmit->isEnabled());
}

TEST_F(RegistrationTest, SubmissionResults) {
    struct Case {
        QString Reply;
        QString Box;
        bool Registered;
    };
    // An empty reply stands for a connection that breaks, and an empty box text for a submission
    // that shows no message.
    const Case cases[] = {
        {"<companyAddResponse companyId=\"C9\"/>", "\r\n注册成功。", true},
        {SubError("isv.company-add-service-error:INVALID_IMAGE_CODE"), "\r\n验证码有误，请重新输入！", false},
        {SubError("isv.company-add-error:DUPLICATE_EMAIL"), "\r\n注册信息校验有误，请检查后重新输入！",
         false},
        {QString(), QString(), false},
    };
    for (const Case& c : cases) {
        if (c.Reply.isEmpty())
            sim.injectFault(TFault::ConnectionReset, 3, "company.add");
        else
            sim.setRouterReply("company.add", c.Reply);
        const auto form = Open();
        FillValid(*form);
        // Cleared after the form has been filled, so that the boxes and requests counted below
        // belong to the submission alone.
        boxes.Clear();
        sim.clearRequests();
        form->btnSubmitClick();
        EXPECT_EQ(form->Registered(), c.Registered) << c.Box.toStdString();
        if (c.Box.isEmpty()) {
            // The text after the check is evaluated only when it fails, that is when there is a
            // first record, so the index is in range.
            EXPECT_TRUE(boxes.Records().empty()) << boxes.Records()[0].Text.toStdString();
        } else {
            ASSERT_FALSE(boxes.Records().empty());
            EXPECT_EQ(boxes.Records()[0].Text, c.Box);
        }
        const auto adds = Requests("company.add");
        ASSERT_FALSE(adds.empty());
        // The password goes out as its digest, whereas PassWord() further down returns the typed
        // text, which the login box needs.
        EXPECT_EQ(adds[0].value("password"), getPass("abc123"));
        EXPECT_EQ(adds[0].value("userName"), "newshop");
        EXPECT_EQ(adds[0].value("companyType"), "3");
        // Province and city are sent as codes from the area list, not as the titles shown in the
        // boxes.
        EXPECT_EQ(adds[0].value("province"), "3201");
        EXPECT_EQ(adds[0].value("city"), "320102");
        EXPECT_EQ(adds[0].value("verifyImageToken"), "T1");
        EXPECT_EQ(adds[0].value("verifyImageCode"), "1234");
        EXPECT_TRUE(form->btnSubmit->isEnabled());
        if (c.Registered) {
            EXPECT_EQ(form->result(), 6);
            EXPECT_EQ(form->UserName(), "newshop");
            EXPECT_EQ(form->PassWord(), "abc123");
        }
        // A refused captcha is used up: the dialog has to mark the code box and fetch a new
        // picture by itself.
        if (c.Box.contains("验证码")) {
            EXPECT_EQ(form->lblCodeHint->text(), "验证码有误");
            EXPECT_EQ(Requests("verifyimage.get").size(), 1u) << "a new captcha";
        }
    }
    // Checked after the loop, so the traces of every round are searched, failed submissions
    // included.
    EXPECT_FALSE(Traces(home.path()).contains(getPass("abc123"))) << "the digest is never logged";
}

TEST_F(RegistrationTest, TheTermsDialogShowsOurTextAndAMissingFileLeavesItEmpty) {
    const auto terms = NewForm<TfrmTermsOfService>();
    terms->show();
    QApplication::processEvents();
    EXPECT_TRUE(terms->cxmmoTerms->toPlainText().contains("Yorvane服务条款"));
    EXPECT_TRUE(terms->cxmmoTerms->isReadOnly());

    const auto missing = NewForm<TfrmTermsOfService>();
    // The text is read when the dialog is shown, so the other file name has to be set before that.
    missing->TermsFile = home.path() + "/no-such-terms.txt";
    missing->show();
    QApplication::processEvents();
    EXPECT_TRUE(missing->cxmmoTerms->toPlainText().isEmpty());
}

TEST_F(RegistrationTest, ACompletedRegistrationFillsTheLoginBoxesAndLogsIn) {
    sim.setRouterReply("company.add", "<companyAddResponse companyId=\"C9\"/>");
    // After the logon the dialog for the local database may open and would block the test. The
    // action waits up to 30 seconds for it to finish and closes it with 7 unless it has already
    // ended with 6. Both actions must exist before the click below, which returns only when the
    // dialogs are closed.
    TModalAction<TfrmIniDataBaseInfo> setUp([](TfrmIniDataBaseInfo& ADialog) {
        (void)QTest::qWaitFor([&] { return ADialog.btnComplete->isVisible() || ADialog.result() == 6; },
                              30000);
        if (ADialog.result() != 6)
            ADialog.done(7);
    });
    TModalAction<TfrmRegistration> registration([this](TfrmRegistration& ADialog) {
        FillValid(ADialog);
        ADialog.btnSubmitClick();
    });
    const auto login = NewForm<TfrmLogInForm>(Console());
    login->show();
    QApplication::processEvents();
    // This single click runs the whole chain: registration, filling the login boxes, and the logon
    // with the new account.
    QTest::mouseClick(login->cxlblNewAccce, Qt::LeftButton);
    EXPECT_EQ(registration.Seen(), 1);
    EXPECT_EQ(login->cxUserName->text(), "newshop");
    EXPECT_EQ(login->cxPassWord->text(), "abc123");
    const auto logons = Requests("user.logon");
    // Exactly one logon: the login has to follow from the registration without another click and
    // without being sent twice.
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].value("userName"), "newshop");
    EXPECT_EQ(logons[0].value("password"), getPass("abc123"));
    EXPECT_EQ(login->result(), 6);
    // The login may have left threads running, and they must end before the fixture takes the
    // simulator and the database away.
    WaitForThreads();
}

class FindPasswordTest : public LogInFixture {
protected:
    TFormPtr<TfrmFindPassword> Open() {
        auto form = NewForm<TfrmFindPassword>();
        form->show();
        QApplication::processEvents();
        return form;
    }
    std::vector<TRecordedRequest> Finds() const { return Requests("password.find"); }
};

TEST_F(FindPasswordTest, EmptyBoxesAskForAValueAndSendNothing) {
    const auto form = Open();
    form->btnFindPasswordClick();
    form->btnFindUserNameClick();
    // This address has no dot after the at sign, so it is not empty but still not valid and gets a
    // text of its own.
    form->cxtxtdtEmail->setText("a@bc");
    form->btnFindUserNameClick();
    ASSERT_EQ(boxes.Records().size(), 3u);
    EXPECT_EQ(boxes.Records()[0].Text, "\r\n请输入用户名！");
    EXPECT_EQ(boxes.Records()[1].Text, "\r\n请输入您的注册邮箱！");
    EXPECT_EQ(boxes.Records()[2].Text, "\r\n填写有误，请输入正确的电子邮件地址！");
    EXPECT_TRUE(Finds().empty());
    // After a refused entry both buttons have to be usable again.
    EXPECT_TRUE(form->btnFindPassword->isEnabled());
    EXPECT_TRUE(form->btnFindUserName->isEnabled());
}

TEST_F(FindPasswordTest, ASuccessfulRequestShowsTheSentState) {
    sim.setRouterReply("password.find", "<passwordFindResponse email=\"boss@example.cn\"/>");
    const auto form = Open();
    // The blanks are trimmed before the name is sent, as the request below shows.
    form->cxtxtdtUserName->setText(" boss ");
    form->btnFindPasswordClick();
    ASSERT_EQ(Finds().size(), 1u);
    // Method 1 looks for the password by user name; method 2, used further down, looks for the
    // user name by e-mail.
    EXPECT_EQ(Finds()[0].value("methodType"), "1");
    EXPECT_EQ(Finds()[0].value("userName"), "boss");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "\r\n请到您的邮箱boss@example.cn找回新密码。");
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoOk);
    EXPECT_TRUE(form->Sent());
    EXPECT_TRUE(form->lblSent->isVisible());
    EXPECT_TRUE(form->lblSentNote->isVisible());
    // Once the request is sent, the input boxes and buttons give way to the two labels, so the
    // same dialog cannot send again.
    EXPECT_FALSE(form->cxtxtdtUserName->isVisible());
    EXPECT_FALSE(form->btnFindUserName->isVisible());
    EXPECT_TRUE(Traces(home.path()).contains("passwordFindResponse"));

    sim.setRouterReply("password.find", "<response successful=\"true\"/>");
    // The first dialog now shows its sent state, so the second route needs a new one. Its reply
    // names no address, which is enough here because the text for this route mentions none.
    const auto byMail = Open();
    byMail->cxtxtdtEmail->setText("boss@example.cn");
    byMail->btnFindUserNameClick();
    EXPECT_EQ(Finds().back().value("methodType"), "2");
    EXPECT_EQ(Finds().back().value("email"), "boss@example.cn");
    EXPECT_EQ(boxes.Records().back().Text, "\r\n请到您的邮箱找回用户名。");
    EXPECT_TRUE(byMail->Sent());
}

TEST_F(FindPasswordTest, ASuccessWithoutAnAddressOrNoReplyChangesNothing) {
    // The password route has to name the mailbox in its message, so a success without an address
    // is treated like no answer: no box and no sent state.
    sim.setRouterReply("password.find", "<passwordFindResponse/>");
    const auto form = Open();
    form->cxtxtdtUserName->setText("boss");
    form->btnFindPasswordClick();
    sim.injectFault(TFault::Http500, 2, "password.find");
    form->btnFindPasswordClick();
    // One request from each click is the minimum; a lower bound is used because a failed call may
    // be repeated.
    EXPECT_GE(Finds().size(), 2u);
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_FALSE(form->Sent());
    EXPECT_TRUE(form->cxtxtdtUserName->isVisible());
    EXPECT_TRUE(form->btnFindPassword->isEnabled());
}

TEST_F(FindPasswordTest, EachErrorFlagHasItsText) {
    struct Case {
        bool PasswordRoute;
        QString Code;
        QString Text;
    };
    const Case cases[] = {
        {true, "isv.password.find-not-exist:invalid-userName",
         "\r\n用户名不存在，请确认您输入的用户名是否正确！"},
        {true, "isv.password-find-service-error:NOT_ADMIN_USER",
         "\r\n您输入的用户名不是管理员，请联系管理员找回密码！"},
        {false, "isv.password.find-not-exist:invalid-email", "\r\n邮箱不存在，请确认您输入的邮箱是否正确！"},
        {false, "isv.password-find-service-error:NOT_ADMIN_EMAIL",
         "\r\n您输入的邮箱不是管理员邮箱，请联系管理员找回用户名！"},
    };
    for (const Case& c : cases) {
        sim.setRouterReply("password.find", SubError(c.Code));
        boxes.Clear();
        const auto form = Open();
        // Both boxes are filled in every case, so the button that is clicked decides the route and
        // thereby the text.
        form->cxtxtdtUserName->setText("boss");
        form->cxtxtdtEmail->setText("boss@example.cn");
        if (c.PasswordRoute)
            form->btnFindPasswordClick();
        else
            form->btnFindUserNameClick();
        ASSERT_EQ(boxes.Records().size(), 1u) << c.Code.toStdString();
        EXPECT_EQ(boxes.Records()[0].Text, c.Text);
        EXPECT_FALSE(form->Sent());
    }
}

} // namespace
} // namespace tessaro::test
