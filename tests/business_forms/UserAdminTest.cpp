/*
 * Runs the user administration tab and its user list against a simulated platform. Each test
 * scripts the router's replies, calls the form's handlers directly, and then checks the requests
 * sent, the message box texts and the list's rows. The fixture sets a known login and puts the
 * previous one back afterwards, because the forms read it from a global. Rows are addressed by
 * their position in the scripted reply, so the order of the demo users matters.
 */
#include "HandheldRight.h"
#include "ModalSupport.h"
#include "PartnerFormFixture.h"
#include "company/CompanyForms.h"
#include "company/fmAddUser.h"
#include "company/fmDistributeClient.h"
#include "company/fmUserInfo.h"
#include "company/fmUserManager.h"
#include "grid/QVGrid.h"
#include "users/fmReSetPassWord.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace tessaro::test {
namespace {

/// "id:name:admin:status" per user of a "user.query" reply.
QString Users(const QStringList& AUsers) {
    // Builds the reply from colon-separated entries. The first four parts are read without a
    // check, so each entry needs at least three colons. A fifth part sets isGrantedAll, which is
    // otherwise 0: "U2:li:0:1:1" gives U2 the value 1. The real name is the user name with 名
    // appended.
    QString xml = "<userQueryResponse><users>";
    for (const QString& user : AUsers) {
        const QStringList f = user.split(':');
        xml += "<user userId=\"" + f[0] + "\" userName=\"" + f[1] + "\" realName=\"" + f[1] +
               "名\" isAdmin=\"" + f[2] + "\" userStatus=\"" + f[3] + "\" isOnline=\"1\" isGrantedAll=\"" +
               (f.size() > 4 ? f[4] : QString("0")) + "\"/>";
    }
    return xml + "</users></userQueryResponse>";
}

// One row of each kind, in the order the tests index them: 0 is an administrator, 1 an active
// user, 2 a stopped one. The trailing colon in U3 matters, as split keeps the empty part and so
// yields an empty status.
const QStringList kUsers{"U1:admin:true:1", "U2:li:0:1", "U3:wang:0:"};

class UserAdminTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        // A skip in the base SetUp does not stop this one, so it has to leave before it touches
        // the simulator.
        if (IsSkipped())
            return;
        saved = LogInInfo;
        // U9 is not among the demo users, so the checks against acting on oneself stay quiet until
        // a test changes the id.
        LogInInfo.userId = "U9";
        LogInInfo.companyType = "1";
        Sim().setRouterReply("user.query", Users(kUsers));
        // The writing commands succeed by default; a test that needs a refusal overrides the
        // reply.
        for (const char* method : {"user.delete", "user.status.update", "user.client.grant"})
            Sim().setRouterReply(method, "<response successful=\"true\"/>");
    }
    void TearDown() override {
        LogInInfo = saved;
        PartnerFormFixture::TearDown();
    }
    // Opens the list and waits up to five seconds for its dataset, which the other helpers
    // dereference. EXPECT is used because ASSERT cannot return from a function with a value, so a
    // timeout is recorded and the list is still returned.
    TFormPtr<TfrmUserInfo> OpenList() {
        TFormPtr<TfrmUserInfo> list(RunFormCreate(new TfrmUserInfo(nullptr, QVariant(0))));
        list->resize(900, 400);
        list->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->UserData() != nullptr; }, 5000));
        return list;
    }
    // Joins one field over all rows with bars, so an empty value keeps its place: "|停用|恢复" means
    // the first row has none. The dataset is left at its end.
    static QString Column(TfrmUserInfo& AList, const char* AField) {
        QStringList values;
        Dataset& d = *AList.UserData();
        for (d.First(); !d.Eof(); d.Next())
            values << d.FieldByName(AField).AsString();
        return values.join("|");
    }
    // Writes the tick on every row, true or false, so ticks from an earlier call are cleared and
    // an empty list unticks everything.
    static void Tick(TfrmUserInfo& AList, const QStringList& AIds) {
        Dataset& d = *AList.UserData();
        for (d.First(); !d.Eof(); d.Next()) {
            d.Edit();
            d.FieldByName("IsSelect").SetAsBoolean(AIds.contains(d.FieldByName("UserID").AsString()));
            d.Post();
        }
    }
    // Counts all list queries recorded so far, so tests note the value first and compare the
    // difference.
    size_t Queries() { return Sim().requestsTo("user.query").size(); }
    TLogInInfo saved;
    TMsgBoxAnswers boxes;
};

TEST_F(UserAdminTest, TheTabShowsItsPagesByRightAndMakesEachOnFirstUse) {
    int logPages = 0;
    auto& factories = TfrmUserManager::PageFactories();
    // The factories are reached by reference and outlive the test, so a copy is kept to restore
    // them. The replacement captures a local counter by reference and must not stay registered
    // after the test ends.
    const auto before = factories;
    factories["cxtbsUserLogOnLog"] = [&logPages](QWidget* ASheet) {
        ++logPages;
        return static_cast<TfrmTableForm*>(RunFormCreate(new TfrmTableForm(ASheet, QVariant(0))));
    };
    std::map<QString, TFormFactory> forms;
    RegisterCompanyForms(forms);
    ASSERT_TRUE(forms.count("TfrmUserManager") && forms.count("frmUserManager"));
    for (const bool handheld : {false, true}) {
        GrantHandheldKeepingSlot(handheld);
        logPages = 0;
        const size_t queries = Queries();
        TFormPtr<TfrmTableForm> tab(forms.at("frmUserManager")(nullptr, QVariant()));
        ASSERT_EQ(frmUserManager.data(), tab.get());
        tab->show();
        QTabWidget* pages = frmUserManager->cxpgUserManager;
        QStringList visible;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                visible << pages->tabText(i);
        EXPECT_EQ(visible, handheld ? QStringList({"  用户管理  ", "登录日志", "PDA用户管理"})
                                    : QStringList({"  用户管理  ", "登录日志"}));
        EXPECT_EQ(pages->currentWidget(), frmUserManager->cxtbsUserInfo);
        ASSERT_FALSE(frmUserInfo.isNull());
        EXPECT_EQ(frmUserInfo->parentWidget(), frmUserManager->cxtbsUserInfo);
        EXPECT_FALSE(frmUserInfo->isWindow());
        EXPECT_TRUE(frmUserInfo->isVisible());
        // The user list loads on opening; the log-on log only once its tab is chosen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Queries() == queries + 1; }, 5000));
        EXPECT_EQ(logPages, 0);
        // Choosing the log page, leaving it and choosing it again must still make it only once.
        pages->setCurrentWidget(frmUserManager->cxtbsUserLogOnLog);
        pages->setCurrentWidget(frmUserManager->cxtbsUserInfo);
        pages->setCurrentWidget(frmUserManager->cxtbsUserLogOnLog);
        EXPECT_EQ(logPages, 1);
        // Destroying the tab must also clear both global pointers, the list's included, since the
        // list is a child of one of its pages.
        tab.reset();
        EXPECT_TRUE(frmUserManager.isNull());
        EXPECT_TRUE(frmUserInfo.isNull());
    }
    GrantHandheldKeepingSlot(false);
    UserEnvir.ERPTypeCode.clear();
    factories = before;
}

TEST_F(UserAdminTest, TheListQueriesOnePageAndDecoratesItsRows) {
    const auto list = OpenList();
    // The administrator gets no status command, the active user is offered stop, and the user with
    // an empty status is offered restore.
    EXPECT_EQ(Column(*list, "SelfMatch"), "编辑|编辑|编辑");
    EXPECT_EQ(Column(*list, "UpState"), "|停用|恢复");
    EXPECT_EQ(Column(*list, "Memo"), "分配客户|分配客户|分配客户");
    EXPECT_EQ(list->AdminIds(), QStringList({"U1"}));
    QTableView* view = list->cxgrdUser->View();
    EXPECT_FALSE(view->isColumnHidden(list->cxgrdUser->Model().ColumnOfField("Memo")));
    EXPECT_TRUE(view->isColumnHidden(list->cxgrdUser->Model().ColumnOfField("roleIds")));

    // The grant column depends on the company type and is decided again on a search: type 1 shows
    // it, type 3 hides it. The search text is typed with spaces around it and must be sent
    // trimmed.
    LogInInfo.companyType = "3";
    list->cxedtUserName->setText(" li ");
    list->cxedtUserChName->setText("李");
    list->btnSearchClick();
    const auto query = Sim().requestsTo("user.query").back();
    EXPECT_EQ(QStringList({query.value("realName"), query.value("userName"), query.value("pageNo"),
                           query.value("pageSize")}),
              QStringList({"李", "li", "1", "15"}));
    EXPECT_TRUE(view->isColumnHidden(list->cxgrdUser->Model().ColumnOfField("Memo")));

    // While the platform answers, the list waits with its commands off and still paints.
    Sim().injectFault(TFault::Delay, 1, "user.query", 400);
    bool waiting = false, commandsOff = false;
    // The search handler returns only after the reply, yet keeps processing events, so this timer
    // fires at 150 ms inside the 400 ms delay and sees the waiting state.
    QTimer::singleShot(150, [&] {
        waiting = list->Waiting();
        commandsOff = !list->btnDelete->isEnabled() && !list->btnAdd->isEnabled();
    });
    list->btnSearchClick();
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(commandsOff);
    EXPECT_FALSE(list->Waiting());
    EXPECT_TRUE(list->btnDelete->isEnabled());
}

TEST_F(UserAdminTest, DeletingRefusesAdministratorsAndOneselfBeforeSending) {
    const auto list = OpenList();
    struct Case {
        QStringList Ticked;
        QString UserId;
        QStringList Boxes;
    };
    // With nothing ticked, no confirmation is asked. One administrator refuses the whole
    // selection, although U2 alone could be deleted. The id "u3" matches U3, so the comparison
    // with oneself ignores case.
    const Case cases[] = {
        {{}, "U9", {"\r\n  请选择要删除的用户！"}},
        {{"U1", "U2"}, "U9", {"\r\n  确认删除所选用户？", "\r\n  管理员不能删除！"}},
        {{"U3"}, "u3", {"\r\n  确认删除所选用户？", "\r\n  不能删除自己！"}},
    };
    for (const Case& c : cases) {
        LogInInfo.userId = c.UserId;
        Tick(*list, c.Ticked);
        boxes.Clear();
        list->btnDeleteClick();
        EXPECT_EQ(Texts(boxes), c.Boxes) << c.Ticked.join(",").toStdString();
    }
    EXPECT_TRUE(Sim().requestsTo("user.delete").empty());

    LogInInfo.userId = "U9";
    Tick(*list, {"U2", "U3"});
    boxes.Clear();
    const size_t queries = Queries();
    list->btnDeleteClick();
    ASSERT_EQ(Sim().requestsTo("user.delete").size(), 1u);
    // Several users go out in one request with their ids joined by commas, and a successful
    // deletion reloads the list once.
    EXPECT_EQ(Sim().requestsTo("user.delete")[0].value("userIds"), "U2,U3");
    EXPECT_EQ(Texts(boxes).back(), "\r\n  删除成功。");
    EXPECT_EQ(Queries(), queries + 1);

    // Demoted on the platform meanwhile: deletable after the reload.
    Sim().setRouterReply("user.query", Users({"U1:admin:0:1"}));
    list->btnSearchClick();
    Tick(*list, {"U1"});
    list->btnDeleteClick();
    EXPECT_EQ(Sim().requestsTo("user.delete").back().value("userIds"), "U1");
}

TEST_F(UserAdminTest, StopAndRestoreSendTheNewStatusAndAdministratorsAreLeftAlone) {
    const auto list = OpenList();
    // Row 0 is the administrator: no request and no message either.
    list->StopOrRestore(0);
    EXPECT_TRUE(Sim().requestsTo("user.status.update").empty());
    EXPECT_TRUE(Texts(boxes).isEmpty());

    // The new status follows from the row's present one: the stopped U3 is sent 1, the active U2
    // below is sent 0.
    list->StopOrRestore(2);
    ASSERT_EQ(Sim().requestsTo("user.status.update").size(), 1u);
    const auto restore = Sim().requestsTo("user.status.update")[0];
    EXPECT_EQ(restore.value("userIds") + "=" + restore.value("status"), "U3=1");
    EXPECT_EQ(Texts(boxes).back(), "恢复成功。");

    Sim().setRouterReply("user.status.update", "<error code=\"9\" message=\"拒绝\"/>");
    list->StopOrRestore(1);
    EXPECT_EQ(Sim().requestsTo("user.status.update").back().value("status"), "0");
    EXPECT_EQ(Texts(boxes).back(), "停用失败。");

    LogInInfo.userId = "u2";
    list->StopOrRestore(1);
    EXPECT_EQ(Texts(boxes).back(), "不能停用自己！");
}

TEST_F(UserAdminTest, PasswordsEditorAndGrantsOpenTheirDialogsForTheRows) {
    const auto list = OpenList();
    list->btnPassWordClick();
    EXPECT_EQ(Texts(boxes).back(), "\r\n  请选择要更改密码的用户！");

    QStringList seen;
    Tick(*list, {"U2", "U3"});
    // Runs while the dialog is modal and closes it whatever its type, so a wrong dialog shows up
    // as a missing entry in seen and does not block the test.
    WhenModal([&seen](QWidget* ABox) {
        if (auto* dialog = dynamic_cast<TfrmReSetPassWord*>(ABox))
            seen << "password:" + dialog->UserIds;
        static_cast<QDialog*>(ABox)->done(7);
    });
    list->btnPassWordClick();

    WhenModal([&seen](QWidget* ABox) {
        if (auto* editor = dynamic_cast<TfrmAddUser*>(ABox))
            seen << QString("edit:%1:%2:%3")
                        .arg(editor->ShowType)
                        .arg(editor->UserID, editor->cxedtUserName->text());
        static_cast<QDialog*>(ABox)->done(7);
    });
    list->EditUser(1);

    size_t queries = Queries();
    WhenModal([&seen](QWidget* ABox) {
        auto* dialog = dynamic_cast<TfrmDistributeClient*>(ABox);
        if (!dialog) {
            static_cast<QDialog*>(ABox)->done(7);
            return;
        }
        seen << "grant:" + dialog->UserID + ":" + dialog->IsGrantedAll;
        // The save waits until the dialog has loaded its clients.
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->Loaded(); }, 5000));
        dialog->btnSaveClick();
    });
    // U2 now carries the fifth part, and the search brings it into the row; the dialog must
    // receive it as IsGrantedAll, giving "grant:U2:1".
    Sim().setRouterReply("user.query", Users({"U1:admin:true:1", "U2:li:0:1:1"}));
    list->btnSearchClick();
    // Counted after the search, so the one extra query expected below is the reload that follows
    // the saved grant.
    queries = Queries();
    list->GrantClients(1);
    EXPECT_EQ(seen, QStringList({"password:U2,U3", "edit:0:U2:li", "grant:U2:1"}));
    EXPECT_EQ(Queries(), queries + 1);
}

} // namespace
} // namespace tessaro::test
