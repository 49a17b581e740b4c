#include "LogInFixture.h"
#include "StandInMainForm.h"
#include "fmLogInForm.h"
#include "fmReLogIn.h"
#include "platform/uReplyCheckUtils.h"
#include "uMsgUtils.h"
#include "uUpdateHandling.h"

#include <QFileInfo>

namespace tessaro::test {
namespace {

const QString kOptional = QStringLiteral("\r\n  检查到有新的版本需要更新，更新完后将自动启动！");
const QString kMandatory = QStringLiteral("检查到有新的版本需要更新, 更新完后将自动启动。");
const QString kCurrentText = QStringLiteral("当前没有可升级版本，您已经是最新版本。");

class UpdateHandlingTest : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        if (IsSkipped())
            return;
        IsCheckUpdate = true; // the login's check ran
        marker = home.path() + "/updater-ran";
    }
    void TearDown() override {
        // The window was built on the fixture's console, so it has to go before the base fixture
        // is torn down.
        mainForm.reset();
        LogInFixture::TearDown();
    }
    /// The stand-in updater: it leaves a marker beside itself.
    void InstallUpdater() const {
        QFile script(UpdaterPath());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes into its own folder, so the updater path has to lie directly in the
        // home folder for the marker to be found there.
        script.write("#!/bin/sh\necho ran >> \"$(dirname \"$0\")/updater-ran\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Created on first use, so a test can look at the state before any main window is registered,
    // as the first one does.
    TStandInMainForm& Main() {
        if (!mainForm) {
            mainForm = std::make_unique<TStandInMainForm>(Console());
            mainForm->show();
            QApplication::processEvents();
        }
        return *mainForm;
    }
    qintptr Send(unsigned AMsg, qintptr AWParam = 0) {
        return SendWindowMessage(Main().Handle(), TWindowMessage{AMsg, AWParam, 0, {}, {}});
    }
    bool UpdaterRan() const {
        // The updater is a separate process that the test cannot join, so the marker is polled for
        // up to ten seconds.
        return QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000);
    }

    QString marker;
    std::unique_ptr<TStandInMainForm> mainForm;
};

TEST_F(UpdateHandlingTest, TheMainWindowRegistersWhenShown) {
    EXPECT_EQ(MainFormHandle.load(), 0u);
    EXPECT_EQ(Main().windowTitle(), "Tessaro");
    EXPECT_EQ(MainFormHandle.load(), Main().Handle());
    EXPECT_EQ(MainFormInfo.Handle.load(), Main().Handle());
    mainForm.reset();
    EXPECT_EQ(MainFormHandle.load(), 0u);
}

TEST_F(UpdateHandlingTest, NoNewerVersionIsSaid) {
    Send(WM_APP_EXIT_OR_UPDATE, 2);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, kCurrentText);
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoOk);
    EXPECT_EQ(terminations, 0);
}

TEST_F(UpdateHandlingTest, AnOptionalUpdateRunsOnlyWhenConfirmed) {
    InstallUpdater();
    sim.setUrlReply("/hasNewVersion.html", kUpdateNewer);
    // The refusal comes first because requests and terminations add up over both rounds: they must
    // still be 0 after it and reach 1 after the confirmation.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        TMsgBoxAnswers answers([confirm](const TMsgBoxRecord&) { return confirm ? 6 : 7; });
        Send(WM_APP_EXIT_OR_UPDATE, 3);
        ASSERT_EQ(answers.Records().size(), 1u);
        const TMsgBoxRecord box = answers.Records()[0];
        EXPECT_EQ(box.BoxKind, TMsgBoxRecord::Kind::Question);
        EXPECT_EQ(box.Title, "提示");
        EXPECT_EQ(box.Text, kOptional);
        EXPECT_EQ(box.Icon, itIcoExcl);
        ASSERT_FALSE(box.Further.isEmpty());
        EXPECT_EQ(box.Further.last(), "30");
        EXPECT_EQ(Requests("/hasNewVersion.html").size(), confirm ? 1u : 0u);
        EXPECT_EQ(Requests("/logout.html").size(), confirm ? 1u : 0u);
        EXPECT_EQ(terminations, confirm ? 1 : 0);
    }
    EXPECT_TRUE(UpdaterRan());
    EXPECT_EQ(ReadParamValue(u"Service", u"UpdateVersion"), "2.0.0");
}

TEST_F(UpdateHandlingTest, AMandatoryUpdateStartsTheUpdaterAndEnds) {
    InstallUpdater();
    // Unlike the optional case there is no question to refuse: one notice is shown, then the
    // updater starts and the program ends.
    Send(WM_APP_EXIT_OR_UPDATE, 0);
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, kMandatory);
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoExcl);
    EXPECT_TRUE(UpdaterRan());
    EXPECT_EQ(Requests("/logout.html").size(), 1u);
    EXPECT_EQ(terminations, 1);
}

TEST_F(UpdateHandlingTest, AnExitRequestLogsOutAndEnds) {
    Send(WM_APP_EXIT_OR_UPDATE, 1);
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_EQ(Requests("/logout.html").size(), 1u);
    EXPECT_EQ(terminations, 1);
}

TEST_F(UpdateHandlingTest, AMissingUpdaterIsNamedAndOnlyTheMandatoryPathEnds) {
    const QString missing = "未找到升级程序：" + UpdaterPath();
    // The optional kind runs first because it must leave terminations at 0; the mandatory kind
    // then raises it to 1. In both, the first box is the update text and the second names the
    // missing file.
    for (const qintptr kind : {3, 0}) {
        SCOPED_TRACE(kind);
        boxes.Clear();
        Send(WM_APP_EXIT_OR_UPDATE, kind);
        ASSERT_EQ(boxes.Records().size(), 2u);
        EXPECT_EQ(boxes.Records()[1].Text, missing);
        EXPECT_EQ(boxes.Records()[1].Icon, itIcoExcl);
        EXPECT_EQ(terminations, kind == 0 ? 1 : 0);
    }
}

TEST_F(UpdateHandlingTest, TheStopAllFlagStartsNoCheck) {
    IsStopAllThread = true;
    Main().UpdateHandling().StartUpdateCheck(true, false);
    Send(WM_CHECK_UPDATE_NOW, 1);
    // A check started against the flag would run on another thread, so it gets 200 ms to show up
    // before its absence is tested.
    QTest::qWait(200);
    EXPECT_EQ(ActiveThreadList.Count(), 0);
    EXPECT_TRUE(Requests("/hasNewVersion.html").empty());
}

TEST_F(UpdateHandlingTest, TheVersionMismatchCodeLeadsToACheckThatSaysSo) {
    // The main window must be registered before the reply is checked, since the message that
    // starts the update check goes to it.
    Main();
    sim.setUrlReply("/anyCall.html", "<message><head successful=\"0\" errorCode=\"998\"/></message>");
    QString reply;
    bool ok = false;
    OnGetStrRemoteEvent(www + "/anyCall.html", reply, ok);
    // ok only tells that a reply arrived; the refusal with code 998 is inside the reply and is
    // found by CheckUpSuccess.
    ASSERT_TRUE(ok);
    EXPECT_FALSE(CheckUpSuccess(reply, true));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !boxes.Records().empty() && boxes.Records().back().Text == kCurrentText; }, 15000));
    // One box comes before the check and one reports its outcome; more would mean that the same
    // mismatch was handled twice.
    EXPECT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(Requests("/hasNewVersion.html").size(), 1u);
    Send(WM_CHECK_UPDATE_NOW, 0);
    WaitForThreads();
    EXPECT_EQ(Requests("/hasNewVersion.html").size(), 1u) << "other W are ignored";
}

TEST_F(UpdateHandlingTest, ExpiredSessionsOpenOneReLogInAndARefusalEnds) {
    int opened = 0;
    TModalAction<TfrmReLogIn> reLogIn([&](TfrmReLogIn& d) {
        // Must stay at 1: the nested message is answered with 0 at once, without a second dialog
        // on top of this one.
        ++opened;
        // A second expiry while the dialog is open, its modal loop included.
        EXPECT_EQ(SendWindowMessage(MainFormHandle.load(), TWindowMessage{WM_SESSION_RELOGIN, 0, 0, {}, {}}),
                  0);
        EXPECT_TRUE(Main().UpdateHandling().ReLogInOpen());
        d.done(7);
    });
    Send(WM_SESSION_RELOGIN);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(reLogIn.Seen(), 1);
    EXPECT_FALSE(Main().UpdateHandling().ReLogInOpen());
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Requests("/logout.html").size(), 1u);
}

TEST_F(UpdateHandlingTest, TheLoginFormEndsTheProgramForAnyUpdateAnswer) {
    InstallUpdater();
    const auto form = NewForm<TfrmLogInForm>(Console());
    form->show();
    QApplication::processEvents();
    boxes.Clear();
    // For the main window W 2 means there is no newer version, but the login form shows the update
    // text, starts the updater and ends the program all the same.
    SendWindowMessage(LogInFormHandle.load(), TWindowMessage{WM_APP_EXIT_OR_UPDATE, 2, 0, {}, {}});
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "检查到有新的版本需要更新，更新完后将自动启动！");
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoExcl);
    EXPECT_TRUE(UpdaterRan());
    EXPECT_EQ(terminations, 1);
}

} // namespace
} // namespace tessaro::test
