/*
 * Drives the form that lists unanswered client applications, with a simulated platform answering
 * its router calls and a test database holding the mappings. Accepting asks for a local client
 * through a modal picker, notifies the platform and then writes the mapping; refusing asks for
 * confirmation and only notifies.
 */
#include "Fixtures.h"
#include "ModalSupport.h"
#include "PartnerFormFixture.h"
#include "partners/fmNoAcceptClient.h"
#include "pickers/fmSelectClientByLocal.h"

namespace tessaro::test {
namespace {

class ClientApplicationsTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested again
        // here before the simulator is used.
        if (IsSkipped())
            return;
        Sim().setRouterReply("fellow.query", readFixture("fellows.xml"));
        Sim().setRouterReply("fellow.acceptstatus.update", "<response successful=\"true\"/>");
        form = NewForm<TfrmNoAcceptClient>();
        // Runs the load directly instead of waiting for the timer; the replies above must already
        // be set.
        form->tmrLoadTimer();
    }
    void TearDown() override {
        form.reset();
        PartnerFormFixture::TearDown();
    }
    /// Answers the local client picker with the client, or cancels it for an empty id.
    static void PickClient(const QString& AId) {
        // The handler must be registered before the click that opens the picker, because that
        // click blocks until the dialog is done.
        WhenModal([AId](QWidget* ABox) {
            auto* picker = dynamic_cast<TfrmSelectClientByLocal*>(ABox);
            ASSERT_NE(picker, nullptr);
            picker->LocalID = AId;
            picker->done(AId.isEmpty() ? 7 : 6);
        });
    }
    // ASSERT_TRUE leaves only this helper, so a missing id marks the test failed but does not stop
    // it.
    void Choose(const QString& AId) { ASSERT_TRUE(form->Data()->Locate("company_id", {AId})); }
    QStringList Answers() {
        QStringList sent;
        for (const auto& r : Sim().requestsTo("/router"))
            if (r.RouterMethod == "fellow.acceptstatus.update")
                sent << r.value("clientId") + ":" + r.value("acceptStatus");
        return sent;
    }
    TFormPtr<TfrmNoAcceptClient> form;
};

TEST_F(ClientApplicationsTest, TheApplicationsAreTheFirstFiftyUnansweredClientApplications) {
    const auto query = Sim().requestsTo("/router").at(0);
    EXPECT_EQ(query.RouterMethod, "fellow.query");
    for (const auto& [name, value] :
         {std::pair{"fellowType", "2"}, std::pair{"acceptStatus", "0"}, std::pair{"needPage", "0"},
          std::pair{"pageNo", "1"}, std::pair{"pageSize", "50"}})
        EXPECT_EQ(query.value(name), value) << name;
    EXPECT_EQ(form->Data()->RecordCount(), 2);
}

TEST_F(ClientApplicationsTest, AnsweringTheLastApplicationClosesWithSixAfterBothWereCounted) {
    TMsgBoxAnswers answers;
    Choose("P1");
    PickClient("");
    form->AcceptClick();
    EXPECT_TRUE(Answers().isEmpty());
    EXPECT_EQ(Mappings(), "");

    // Both old rows stand in the way of the new pair: P1 belongs to C002, and C001 belongs to P7.
    // Accepting P1 for C001 must remove both and leave one row.
    Map("P1", "C002", 2);
    Map("P7", "C001", 2);
    PickClient("C001");
    form->AcceptClick();
    Choose("P2");
    form->RefuseClick();
    EXPECT_EQ(Answers(), QStringList({"P1:1", "P2:0"}));
    EXPECT_EQ(Texts(answers), QStringList({"操作成功。", "确定不接受该客户？", "操作成功。"}));
    EXPECT_EQ(Mappings(), "P1/C001/2/新华书店/0");
    EXPECT_EQ(StartRows(), "C001:2=" + Today());
    EXPECT_EQ(form->DealCount, 2);
    EXPECT_EQ(form->result(), 6);
}

// The platform is told first. On an error reply no mapping is written, the count stays at 0 and
// the application remains in the list to be answered again.
TEST_F(ClientApplicationsTest, AFailedNotificationWritesNoRow) {
    Sim().setRouterReply("fellow.acceptstatus.update", "<error code=\"9\" message=\"no\"/>");
    TMsgBoxAnswers answers;
    Choose("P1");
    PickClient("C001");
    form->AcceptClick();
    EXPECT_EQ(Texts(answers), QStringList({"操作失败。"}));
    EXPECT_EQ(Mappings(), "");
    EXPECT_EQ(form->DealCount, 0);
    EXPECT_EQ(form->Data()->RecordCount(), 2);
}

} // namespace
} // namespace tessaro::test
