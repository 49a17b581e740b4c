#include "ApplicationConsole.h"
#include "LogInFixture.h"
#include "StandInMainForm.h"
#include "fmReLogIn.h"
#include "platform/uReplyCheckUtils.h"
#include "text/PassDigest.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro::test {
namespace {

const QString kDigest = getPass(QStringLiteral("s3cret"));

class ReLogInTest : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        if (IsSkipped())
            return;
        IsCheckUpdate = true;
        // The blanks around the name show that it is trimmed before it is offered, and the stored
        // password is there to show that the box stays empty.
        WriteParamValues(u"LogIn",
                         {{"UserName", " trader "}, {"CompanyID", "AB12CD34"}, {"PassWord", "kept"}});
        // A running session that the platform has ended.
        Console().SetLogInQuery("trader", kDigest);
        ChangeLogInInfo({"AB12CD34", "S-OLD", "2", "新华书店", "U42", "true", "false"});
        sim.setRouterReply("user.logon", "<logonResponse companyId=\"AB12CD34\" sessionId=\"S-NEW\" "
                                         "companyType=\"2\" companyName=\"新华书店\" userId=\"U42\"/>");
        mainForm = std::make_unique<TStandInMainForm>(Console());
        mainForm->show();
        form = NewForm<TfrmReLogIn>(Console(), mainForm.get());
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The dialog was given a pointer to the main window, so it has to go first.
        form.reset();
        mainForm.reset();
        LogInFixture::TearDown();
    }
    /// The session id that the next URL call carries.
    QString NextUrlSession() {
        sim.clearRequests();
        QString reply;
        bool ok = false;
        OnGetStrRemoteEvent(www + "/anyCall.html" + wwwLogInUserOrPassCompress, reply, ok);
        const auto requests = Requests("/anyCall.html");
        return requests.empty() ? QStringLiteral("<none>") : requests[0].value("sessionId");
    }

    std::unique_ptr<TStandInMainForm> mainForm;
    TFormPtr<TfrmReLogIn> form;
};

TEST_F(ReLogInTest, TheStoredNameIsOfferedAndOnlyNameCharactersGetIn) {
    EXPECT_EQ(form->windowTitle(), "重新登录");
    EXPECT_EQ(form->cxUserName->text(), "trader");
    EXPECT_EQ(form->cxPassWord->text(), "") << "the stored password is not used";
    EXPECT_EQ(form->cxPassWord->echoMode(), QLineEdit::Password);
    form->cxUserName->clear();
    for (const QChar c : QString::fromUtf8("a-b.c张_9")) {
        // The key code is unknown on purpose, which leaves the text to decide. Of "a-b.c张_9" the
        // hyphen, the dot and the Chinese character are dropped one by one, leaving "abc_9".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(form->cxUserName, &press);
    }
    EXPECT_EQ(form->cxUserName->text(), "abc_9");
    // Backspace is no name character either, yet the filter has to let it through.
    QTest::keyClick(form->cxUserName, Qt::Key_Backspace);
    EXPECT_EQ(form->cxUserName->text(), "abc_");
    form->cxUserName->insert(QString::fromUtf8("x-y"));
    EXPECT_EQ(form->cxUserName->text(), "abc_") << "a paste holding other characters is refused";
}

TEST_F(ReLogInTest, AWrongPasswordKeepsTheDialogOpenWithThePlatformsText) {
    sim.setRouterReply("user.logon", PlatformSimulator::errorDocument("isv.invalid-password", "密码错误"));
    form->cxPassWord->setText("wrong");
    form->imgPassClick();
    // Zero means that the dialog has not been closed with a result, so the user can correct the
    // password and try again.
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(form->isVisible());
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_EQ(boxes.Records()[0].Text, " 密码错误！");
    EXPECT_EQ(Console().SessionID(), "S-OLD");
    EXPECT_TRUE(form->imgPass->isEnabled());

    boxes.Clear();
    // Without a connection the click must end in a question about the network, not in the
    // platform's text.
    FInternetState = false;
    form->imgPassClick();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "连接Yorvane服务器失败，请确定网络是否正常？");
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoQues);
    EXPECT_EQ(form->result(), 0);
}

TEST_F(ReLogInTest, TheRightPasswordGivesTheNewSessionToEveryLaterCall) {
    // The starting point: without it, S-NEW further down would not prove a change.
    EXPECT_EQ(NextUrlSession(), "S-OLD");
    form->cxPassWord->setText("s3cret");
    form->imgPassClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(Console().SessionID(), "S-NEW");
    EXPECT_EQ(SessionIDParam.get(), "&sessionId=S-NEW");
    EXPECT_EQ(wwwLogInUserOrPass.get(), "?userName=trader&password=" + kDigest + "&sessionId=S-NEW");
    EXPECT_EQ(wwwLogInUserOrPassCompress.get(),
              "?userName=trader&password=" + kDigest + "&compress=1&sessionId=S-NEW");
    EXPECT_EQ(NextUrlSession(), "S-NEW");

    // A reply that renews the session moves the later calls along too.
    EXPECT_TRUE(CheckUpSuccess("<message><head successful=\"1\" sessionId=\"S-RENEWED\"/></message>", false));
    EXPECT_EQ(NextUrlSession(), "S-RENEWED");
    EXPECT_EQ(Console().SessionID(), "S-RENEWED");
}

} // namespace
} // namespace tessaro::test
