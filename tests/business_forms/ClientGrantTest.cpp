/*
 * Covers handing out clients to a user and responsible users to a client, from the list rules up
 * to the dialogs. The rule tests work on plain entry lists; the form tests load pages from a
 * simulated platform, move rows between the available and chosen lists, and read back the saved
 * request. Entries are told apart by id throughout, since names may repeat. The last test reaches
 * two dialogs by class name through the registry.
 */
#include "Fixtures.h"
#include "ModalSupport.h"
#include "PartnerFormFixture.h"
#include "company/CompanyForms.h"
#include "company/DistributeRules.h"
#include "company/fmCompanyInfoMaintenance.h"
#include "company/fmDistributeClient.h"
#include "company/fmDistributeUser.h"
#include "partners/fmNoMatchClient.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace tessaro::test {
namespace {

using namespace distribute;

QString Names(const TEntries& AEntries) {
    QStringList names;
    for (const TEntry& e : AEntries)
        names << e.Id + "=" + e.Name;
    return names.join(" ");
}

TEST(DistributeRules, EntriesMoveByIdSoEqualNamesStayApart) {
    const TEntries all{{"P1", "城南书店"}, {"P2", "城南书店"}, {"P3", "新华"}};
    // P9 is missing from the full list but already chosen; it must stay chosen and be saved, not
    // be dropped as unknown.
    TEntries chosen{{"P2", "城南书店"}, {"P9", "只在已分配中"}};
    TEntries available = AvailableOf(all, chosen);
    EXPECT_EQ(Names(available), "P1=城南书店 P3=新华");

    // Row 0 is given twice and row 7 does not exist. Only P1 moves: the repeated 0 must not take
    // P3, which slides into row 0 once P1 has left.
    AddEntries(available, chosen, {0, 0, 7});
    EXPECT_EQ(Names(chosen), "P2=城南书店 P9=只在已分配中 P1=城南书店");
    EXPECT_EQ(Names(available), "P3=新华");
    EXPECT_EQ(SavedIds(chosen), "P2,P9,P1");

    // From the last selected to the first: both leave, appended in that order.
    RemoveEntries(chosen, available, {0, 2});
    EXPECT_EQ(Names(chosen), "P9=只在已分配中");
    EXPECT_EQ(Names(available), "P3=新华 P1=城南书店 P2=城南书店");

    // An id already chosen is not chosen twice.
    TEntries twice{{"P9", "只在已分配中"}};
    // The refused entry also stays in its source list, so its size remains 1.
    AddEntries(twice, chosen, {0});
    EXPECT_EQ(SavedIds(chosen), "P9");
    EXPECT_EQ(twice.size(), 1);
    EXPECT_EQ(SavedIds({}), "");
}

TEST(DistributeRules, PagesAreReadUntilAShortPageOrTheLimit) {
    QList<int> pages;
    // The callback returns how many rows the page held. Pages 1 and 2 return the full 50, page 3
    // returns 20, and that short page ends the reading.
    ReadAllPages(50, [&](int APage) {
        pages << APage;
        return APage < 3 ? 50 : 20;
    });
    EXPECT_EQ(pages, QList<int>({1, 2, 3}));
    int count = 0;
    // This callback reports a full page every time, so only the page limit can stop the loop.
    ReadAllPages(50, [&](int) { return ++count, 50; });
    EXPECT_EQ(count, kMaxPages);
    EXPECT_TRUE(FlagOn("1"));
    EXPECT_TRUE(FlagOn("true"));
    EXPECT_FALSE(FlagOn("0"));
    EXPECT_FALSE(FlagOn(""));
}

// Ids and names go into the XML unescaped, so test data must not contain ampersands, angle
// brackets or double quotes. An apostrophe, as in O'Neil, is fine inside the double-quoted
// attributes.
QString Clients(const QList<QPair<QString, QString>>& AClients) {
    QString xml = "<userClientQueryResponse><clients>";
    for (const auto& [id, name] : AClients)
        xml += "<company companyId=\"" + id + "\" companyName=\"" + name + "\"/>";
    return xml + "</clients></userClientQueryResponse>";
}

class ClientGrantTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        if (IsSkipped())
            return;
        // One router method serves both lists: without a userId it returns the company's clients,
        // with one the clients granted to that user. The lists are read when the request arrives,
        // so a test can change them until it opens the form. A page beyond the end gives an empty
        // reply.
        Sim().setRouterResponder("user.client.query", [this](const TRecordedRequest& ARequest) {
            const auto& pages = ARequest.value("userId").isEmpty() ? company : granted;
            const int page = ARequest.value("pageNo").toInt();
            return page >= 1 && page <= pages.size() ? Clients(pages.at(page - 1)) : Clients({});
        });
        Sim().setRouterReply("user.client.grant", "<response successful=\"true\"/>");
    }
    TFormPtr<TfrmDistributeClient> Open(const QString& AAll = "0") {
        auto form = NewForm<TfrmDistributeClient>();
        form->UserID = "U2";
        form->IsGrantedAll = AAll;
        form->show();
        // Waits in the event loop for up to five seconds while the form loads. ASSERT cannot be
        // used in a function that returns a value, so a timeout is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->Loaded(); }, 5000));
        return form;
    }
    static void Select(QListWidget* AList, const QList<int>& ARows) {
        AList->clearSelection();
        for (const int row : ARows)
            AList->item(row)->setSelected(true);
    }
    static QStringList Items(const QListWidget* AList) {
        QStringList texts;
        for (int i = 0; i < AList->count(); ++i)
            texts << AList->item(i)->text();
        return texts;
    }
    QString Saved(const char* AField) const {
        const auto saves = platform->sim.requestsTo("user.client.grant");
        return saves.empty() ? "<none>" : saves.back().value(AField);
    }
    QList<QList<QPair<QString, QString>>> company{
        {{"P1", "城南书店"}, {"P2", "城南书店"}, {"P3", "新华书店"}}};
    QList<QList<QPair<QString, QString>>> granted{{}};
    TMsgBoxAnswers boxes;
};

TEST_F(ClientGrantTest, AllClientsLeavesTheGrantedListOutAndSendsTheFlag) {
    // P3 is granted, yet with the flag set it must show up among the available clients and not
    // among the chosen ones.
    granted = {{{"P3", "新华书店"}}};
    const auto form = Open("1");
    EXPECT_EQ(form->lblFormTitle->text(), "分配客户");
    EXPECT_TRUE(form->chkAll->isChecked());
    EXPECT_FALSE(form->lstAvailable->isEnabled());
    EXPECT_FALSE(form->lstChosen->isEnabled());
    EXPECT_FALSE(form->btnAdd->isEnabled());
    EXPECT_FALSE(form->btnRemove->isEnabled());
    EXPECT_EQ(form->lstChosen->count(), 0);
    EXPECT_EQ(Items(form->lstAvailable), QStringList({"城南书店", "城南书店", "新华书店"}));
    form->btnSaveClick();
    EXPECT_EQ(Saved("userId"), "U2");
    EXPECT_EQ(Saved("isGrantedAll"), "1");
    // With the flag set, no single ids are sent.
    EXPECT_EQ(Saved("clientIds"), "");
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(Texts(boxes).back(), "保存成功。");

    form->chkAll->setChecked(false);
    EXPECT_TRUE(form->lstAvailable->isEnabled());
}

TEST_F(ClientGrantTest, TwoClientsOfOneNameSaveTheirOwnIds) {
    const auto form = Open();
    // Row 1 is the second of two clients with the same name. Saving P2 shows that the row keeps
    // its own id; a lookup by name could return P1.
    Select(form->lstAvailable, {1});
    form->btnAddClick();
    EXPECT_TRUE(form->btnRemove->isEnabled());
    form->btnSaveClick();
    EXPECT_EQ(Saved("clientIds"), "P2");
    EXPECT_EQ(Saved("isGrantedAll"), "0");
}

TEST_F(ClientGrantTest, EveryPageIsReadAndAGrantedClientOnALatePageSurvivesASave) {
    company.clear();
    for (int page = 0; page < 3; ++page) {
        company << QList<QPair<QString, QString>>();
        // Two full pages and one of 20 make 120 clients. P115 lies on the third page, so it would
        // be lost on saving if the reading stopped early.
        for (int i = 0; i < (page < 2 ? 50 : 20); ++i) {
            const QString id = QString("P%1").arg(page * 50 + i + 1);
            company.last() << qMakePair(id, "客户" + id);
        }
    }
    granted = {{{"P1", "客户P1"}, {"P115", "客户P115"}}};
    const auto form = Open();
    const auto queries = Sim().requestsTo("user.client.query");
    QStringList pages;
    for (const auto& q : queries)
        pages << q.value("userId") + ":" + q.value("pageNo") + "/" + q.value("pageSize");
    // The company's pages are read first, then the user's. The granted page holds two rows, fewer
    // than 50, so one query is enough.
    EXPECT_EQ(pages, QStringList({":1/50", ":2/50", ":3/50", "U2:1/50"}));
    // 120 clients less the two already granted.
    EXPECT_EQ(form->lstAvailable->count(), 118);
    EXPECT_EQ(Items(form->lstChosen), QStringList({"客户P1", "客户P115"}));
    Select(form->lstChosen, {0});
    form->btnRemoveClick();
    form->btnSaveClick();
    EXPECT_EQ(Saved("clientIds"), "P115");
}

TEST_F(ClientGrantTest, AnEmptyChosenListSendsNoIdsAndAFailureStaysOpen) {
    granted = {{{"P1", "城南书店"}}};
    const auto form = Open();
    Select(form->lstChosen, {0});
    form->btnRemoveClick();
    EXPECT_FALSE(form->btnRemove->isEnabled());
    // The reply is changed only after loading, so just the save fails. The dialog then keeps
    // result 0 and enables the save button again for another try.
    Sim().setRouterReply("user.client.grant", "<error code=\"9\" message=\"拒绝\"/>");
    form->btnSaveClick();
    EXPECT_EQ(Saved("clientIds"), "");
    EXPECT_EQ(Texts(boxes).back(), "保存失败！");
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(form->btnSave->isEnabled());
}

// The percent sign and underscore are ordinary characters, and case is ignored. P3 is granted, so
// a search for 书店 must not bring it back into the available list, and an empty text restores the
// other two.
TEST_F(ClientGrantTest, ASearchNarrowsTheAvailableNamesAsPlainText) {
    company = {{{"P1", "城南书店"}, {"P2", "O'Neil 50%_店"}, {"P3", "新华书店"}}};
    granted = {{{"P3", "新华书店"}}};
    const auto form = Open();
    const struct {
        QString Text;
        QStringList Available;
    } cases[] = {
        {"没有", {}},           {"o'neil 50%_", {"O'Neil 50%_店"}},  {"%", {"O'Neil 50%_店"}},
        {"书店", {"城南书店"}}, {"", {"城南书店", "O'Neil 50%_店"}},
    };
    for (const auto& c : cases) {
        form->edtSearch->setText(c.Text);
        form->btnSearchClick();
        EXPECT_EQ(Items(form->lstAvailable), c.Available) << c.Text.toStdString();
    }
    // One query for each list, both from loading: the searches filter what is already in memory.
    EXPECT_EQ(Sim().requestsTo("user.client.query").size(), 2u);
}

TEST_F(ClientGrantTest, ResponsibleUsersComeFromTheUsersAndGoBackForTheClient) {
    Sim().setRouterReply("user.query", readFixture("user-query.xml"));
    Sim().setRouterReply("fellow.manager.get", readFixture("fellow-managers.xml"));
    Sim().setRouterReply("fellow.manager.update", "<response successful=\"true\"/>");
    const auto form = NewForm<TfrmDistributeUser>();
    form->ClientID = "P1";
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Loaded(); }, 5000));
    EXPECT_EQ(form->lblFormTitle->text(), "指定负责人");
    EXPECT_EQ(form->lblAvailable->text(), "从下面选择要添加的负责人");
    EXPECT_FALSE(form->chkAll->isVisible());
    const auto query = Sim().requestsTo("user.query");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].value("pageNo") + "/" + query[0].value("pageSize"), "1/100");
    const auto get = Sim().requestsTo("fellow.manager.get");
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].value("fellowCompanyId") + "/" + get[0].value("fellowType"), "P1/2");
    EXPECT_EQ(Items(form->lstChosen), QStringList({"张三", "赵六"}));
    EXPECT_EQ(Items(form->lstAvailable), QStringList({"李四"}));
    // Emits the signal a real double click would send; it moves the entry as the add button does.
    emit form->lstAvailable->itemDoubleClicked(form->lstAvailable->item(0));
    form->btnSaveClick();
    const auto update = Sim().requestsTo("fellow.manager.update");
    ASSERT_EQ(update.size(), 1u);
    // The added user U2 comes after U1 and U3, which were loaded as chosen, so the saved order is
    // that of the chosen list.
    EXPECT_EQ(update[0].value("fellowCompanyId") + "/" + update[0].value("fellowType") + "/" +
                  update[0].value("userIds"),
              "P1/2/U1,U3,U2");
    EXPECT_EQ(form->result(), 6);
}

TEST_F(ClientGrantTest, TheClientListOpensTheResponsibleUsersAndTheInviteCodeThroughTheRegistry) {
    ProvinceBussiness = std::make_unique<erp::TProvince>();
    CityBussiness = std::make_unique<erp::TCity>();
    Map("P1", "C001", 2);
    std::map<QString, TCompanyDialogOpener> dialogs;
    RegisterCompanyDialogs(dialogs);
    TFormPtr<TfrmNoMatchClient> list(
        static_cast<TfrmNoMatchClient*>(RunFormCreate(new TfrmNoMatchClient(nullptr, {}))));
    // The form asks for a dialog by class name. An unregistered name makes at() throw, which fails
    // the test. The map is held by reference and has to outlive the form.
    list->OpenModal = [&dialogs](const QString& AClass, const QVariant& AParam) {
        return dialogs.at(AClass)(nullptr, AParam);
    };
    list->tmrLoadTimer();
    ASSERT_TRUE(list->Data()->Locate("C_ID", {"C001"}));
    QStringList reached;
    // Records only a dialog of the expected class but closes whichever opens, so a wrong one shows
    // up as a missing entry instead of blocking the test.
    WhenModal([&reached](QWidget* ABox) {
        if (auto* dialog = dynamic_cast<TfrmDistributeUser*>(ABox))
            reached << "TfrmDistributeUser:" + dialog->ClientID;
        static_cast<QDialog*>(ABox)->done(7);
    });
    // RecNo counts from one and model rows from zero, hence the subtraction.
    emit list->cxgrdList->View()->clicked(
        list->cxgrdList->Model().index(list->Data()->RecNo() - 1, list->ColumnOf("NetPublish")));
    WhenModal([&reached](QWidget* ABox) {
        if (auto* dialog = dynamic_cast<TfrmCompanyInfoMaintenance*>(ABox))
            reached << QString("TfrmCompanyInfoMaintenance:%1").arg(dialog->FocusInviteCode);
        static_cast<QDialog*>(ABox)->done(7);
    });
    list->lblInviteClick();
    EXPECT_EQ(reached, QStringList({"TfrmDistributeUser:P1", "TfrmCompanyInfoMaintenance:1"}));
    // The form goes before the global lists it may use, and these are cleared so that later tests
    // do not inherit them.
    list.reset();
    ProvinceBussiness.reset();
    CityBussiness.reset();
}

} // namespace
} // namespace tessaro::test
