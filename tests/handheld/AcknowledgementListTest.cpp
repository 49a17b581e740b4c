/*
 * Drives the two acknowledgement lists, issued and received, and their detail forms against a
 * simulated platform, then compares the requests sent and the texts shown. Opening a list already
 * runs a query, so replies have to be registered before a form is shown. Searches, deletions and
 * detail loads finish later, through the event loop, which is why each step waits for the form's
 * own busy flag. The simulator keeps every request, and the checks look at the last one or count
 * by method name.
 */
#include "../dialogs/ModalSupport.h"
#include "Fixtures.h"
#include "ReturnFixture.h"
#include "TestData.h"
#include "returns/fmPDAJhReturn.h"
#include "returns/fmPDAJhReturnDetail.h"
#include "returns/fmPDAPXReturnDetail.h"
#include "returns/fmPDAPXReturnTable.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro::test {
namespace {

// Amounts travel in hundredths: totalSy 6000 is shown as 60.00 and errorSy -1200 as -12.00. The
// reply holds one line, which sets it apart from the two lines of the issued detail.
const QString kDetail = QStringLiteral(
    "<receiveRejectAckGetResponse><rejectAck ackId=\"K7\" totalSy=\"6000\" errorSy=\"-1200\" "
    "logisticsFee=\"500\" otherFee=\"0\"><rejectAckItems>"
    "<rejectAckItem bookId=\"L1\" qmlBookId=\"B1\" isbn=\"9787020002207\" bookName=\"红楼梦\" price=\"1000\" "
    "rejectDiscount=\"6000000\" confirmDiscount=\"6000000\" rejectAmount=\"-10\" confirmAmount=\"-8\" "
    "orderNo=\"1\"/></rejectAckItems></rejectAck></receiveRejectAckGetResponse>");

class AcknowledgementListTest : public HandheldReturnTest {
protected:
    void SetUp() override {
        HandheldReturnTest::SetUp();
        if (IsSkipped())
            return;
        sim().setRouterReply("sendreject.ack.query", readFixture("sent-ack-query.xml"));
        sim().setRouterReply("receivereject.ack.query", readFixture("received-ack-query.xml"));
    }
    template <class T> TFormPtr<T> list() {
        auto form = NewForm<T>(nullptr, QVariant(1));
        form->show();
        // Waiting for both the data and the end of the search means that the last recorded request
        // is the list query and that the rows can be read straight away.
        EXPECT_TRUE(waitFor([&form] { return form->ListData() && !form->Searching(); }));
        return form;
    }
    int calls(const QString& AMethod) const {
        int count = 0;
        for (const TRecordedRequest& request : platform->sim.requests())
            count += request.RouterMethod == AMethod ? 1 : 0;
        return count;
    }
};

TEST_F(AcknowledgementListTest, WithoutFiltersTheIssuedQuerySendsEmptyParametersButThePage) {
    auto form = list<TfrmPDAPXReturnTable>();
    const TRecordedRequest request = sim().lastRequest();
    EXPECT_EQ(request.RouterMethod, "sendreject.ack.query");
    // An unset filter is sent as an empty parameter and not left out, so presence and value are
    // checked separately.
    for (const char* name : {"ackNo", "beginCreateTime", "endCreateTime", "clientName", "clientRejectNo",
                             "rejectNo", "userId", "ackType"}) {
        EXPECT_TRUE(request.has(name)) << name;
        EXPECT_EQ(request.value(name), "") << name;
    }
    EXPECT_EQ(request.value("pageNo"), "1");
    EXPECT_EQ(request.value("pageSize"), "20");
    EXPECT_EQ(ColumnValues(*form->ListData(), "SelfMatch"), QStringList({"详细", "详细"}));
    EXPECT_EQ(ColumnValues(*form->ListData(), "StateCaption"), QStringList({"有差错", "无差错"}));
    EXPECT_EQ(form->cbbUser->itemText(0), "-请选择-");
}

TEST_F(AcknowledgementListTest, FiltersGoOutAsTheConditionAndTheReceivedQueryHasNoUser) {
    auto issued = list<TfrmPDAPXReturnTable>();
    // Only the begin date is ticked, so the end date goes out empty. The user is chosen by name
    // but sent as the id 0003, and the spaces around the number are trimmed.
    issued->chkBeginDate->setChecked(true);
    issued->dtBeginDate->setDate(QDate(2024, 5, 1));
    issued->cbbUser->setCurrentText("李四");
    issued->cbbAckType->setCurrentIndex(2);
    issued->edtAckNo->setText(" HG-1 ");
    issued->btnSearchClick();
    ASSERT_TRUE(waitFor([&issued] { return !issued->Searching(); }));
    TRecordedRequest request = sim().lastRequest();
    EXPECT_EQ(request.value("beginCreateTime"), "20240501");
    EXPECT_EQ(request.value("endCreateTime"), "");
    EXPECT_EQ(request.value("userId"), "0003");
    EXPECT_EQ(request.value("ackType"), "2");
    EXPECT_EQ(request.value("ackNo"), "HG-1");

    auto received = list<TfrmPDAJhReturn>();
    received->cbbUser->setCurrentText("李四");
    received->btnSearchClick();
    ASSERT_TRUE(waitFor([&received] { return !received->Searching(); }));
    request = sim().lastRequest();
    EXPECT_EQ(request.RouterMethod, "receivereject.ack.query");
    EXPECT_FALSE(request.has("userId"));
}

TEST_F(AcknowledgementListTest, TheRefreshMessageRunsTheIssuedQueryAgain) {
    auto form = list<TfrmPDAPXReturnTable>();
    // The posted message is handled later by the event loop. The count is taken beforehand because
    // opening the form has already made one query.
    const int before = calls("sendreject.ack.query");
    PostWindowMessage(form->Handle(), WM_SHOW_RETURN_ACK_TAB);
    EXPECT_TRUE(waitFor([&] { return calls("sendreject.ack.query") == before + 1 && !form->Searching(); }));
}

TEST_F(AcknowledgementListTest, DeletingTellsWhatHappenedAndAlwaysSearchesAgain) {
    auto form = list<TfrmPDAPXReturnTable>();
    struct Case {
        bool tick;
        // The answers are the standard Windows message box results, 6 for yes and 7 for no.
        int answer;
        const char* reply;
        QStringList boxes;
        int deletes;
    };
    const Case cases[] = {
        {false, 6, "", {"请选择要删除的回告单!"}, 0},
        {true, 7, "", {"确定删除所选择的回告单？"}, 0},
        {true, 6, "<response successful=\"false\"/>", {"确定删除所选择的回告单？", "删除失败。"}, 1},
        {true, 6, "<response successful=\"true\"/>", {"确定删除所选择的回告单？"}, 1},
    };
    for (const Case& c : cases) {
        sim().setRouterReply("sendreject.ack.delete", c.reply);
        sim().clearRequests();
        // The dataset is fetched from the form again for each case, since the case before may have
        // run a new search.
        Dataset& rows = *form->ListData();
        rows.First();
        rows.Edit();
        rows.FieldByName("IsSelect").SetAsBoolean(c.tick);
        rows.Post();
        TMsgBoxAnswers answers([&c](const TMsgBoxRecord&) { return c.answer; });
        form->btnDeleteClick();
        EXPECT_TRUE(waitFor([&] { return !form->Deleting() && !form->Searching(); }));
        QStringList texts;
        for (const TMsgBoxRecord& box : answers.Records())
            texts << box.Text;
        EXPECT_EQ(texts, c.boxes) << c.reply;
        EXPECT_EQ(calls("sendreject.ack.delete"), c.deletes) << c.reply;
        if (c.deletes) {
            EXPECT_EQ(sim().requests().front().value("ackIds"), "K1");
        }
        // The search depends on the tick and not on the outcome: declining the question or a
        // failed deletion still reloads the list once. Only with nothing ticked does the form stop
        // at its message without a query.
        EXPECT_EQ(calls("sendreject.ack.query"), c.tick ? 1 : 0) << c.reply;
    }
}

TEST_F(AcknowledgementListTest, DetailsShowTheLinesAndTheFourTotals) {
    sim().setRouterReply("sendreject.ack.get", readFixture("ack-get.xml"));
    sim().setRouterReply("receivereject.ack.get", kDetail);
    auto issued = list<TfrmPDAPXReturnTable>();
    issued->ListData()->First();
    auto detail = NewForm<TfrmPDAPXReturnDetail>();
    // The row is handed over before the form is shown, because the request sent on opening carries
    // its ackId, K1 for the first row.
    issued->PassRow(*detail);
    detail->State = "3";
    detail->show();
    ASSERT_TRUE(waitFor([&detail] { return detail->DetailData() && !detail->Loading(); }));
    EXPECT_EQ(sim().lastRequest().value("ackId"), "K1");
    EXPECT_EQ(detail->DetailData()->RecordCount(), 2);
    EXPECT_EQ(detail->lblState->text(), "差错状态：有差错");
    EXPECT_EQ(detail->lblAckNo->text(), "回告单号：HG-1");
    EXPECT_EQ(detail->lblCreateTime->text(), "回告日期：2024-05-02");
    EXPECT_EQ(detail->lblTotalSy->text(), "总实洋：￥123.45");
    EXPECT_EQ(detail->lblOtherFee->text(), "其它：￥10.05");

    auto received = list<TfrmPDAJhReturn>();
    auto supplier = NewForm<TfrmPDAJhReturnDetail>();
    received->PassRow(*supplier);
    supplier->show();
    ASSERT_TRUE(waitFor([&supplier] { return supplier->DetailData() && !supplier->Loading(); }));
    EXPECT_EQ(sim().lastRequest().RouterMethod, "receivereject.ack.get");
    EXPECT_EQ(supplier->DetailData()->RecordCount(), 1);
    EXPECT_EQ(supplier->lblTotalSy->text(), "总实洋：￥60.00");
    // The minus sign stands before the currency sign: -1200 hundredths become -12.00 with the sign
    // in front of both.
    EXPECT_EQ(supplier->lblErrorSy->text(), "差错实洋：-￥12.00");
    EXPECT_EQ(supplier->lblLogisticsFee->text(), "物流费用：￥5.00");
    EXPECT_EQ(supplier->lblPartnerName->text(), "供应商名称：人民文学出版社");
}

} // namespace
} // namespace tessaro::test
