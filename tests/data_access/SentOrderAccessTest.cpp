/*
 * Checks how TOrderAccess talks to the platform about sent orders and subscription orders, with a
 * simulator in place of the server. A test stores an XML reply under a path, calls the access
 * object, then inspects the recorded request and the datasets that were filled. SetUp() gives
 * those datasets their columns beforehand, because the calls fill existing layouts. FInternetState
 * is shared state: setting it to false makes a call behave as if no answer came, whatever reply is
 * stored.
 */
#include "AccessTestSupport.h"
#include "TestData.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The two replies differ in the head's successful attribute, with an error code added to the
// refusal. Their bodies are empty, so a changed result must come from the head.
const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
const QString kRefused = QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");

// Money in these replies is in yuan, as the platform's URL-style replies carry it.
const QString kSentList = QStringLiteral(
    "<message><head successful=\"1\"/><body><sendOrders>"
    "<order orderId=\"O1\" orderNo=\"N1\" supplierId=\"P1\" supplierName=\"甲社\" city=\"北京\" "
    "address=\"路1号\" "
    "linkman=\"张三\" telephone=\"010-1\" my=\"125.5\" sy=\"80.25\" totalAmount=\"12\" postscript=\"急\" "
    "createTime=\"20140305102030\" status=\"3\" sendOrderType=\"1\"/>"
    "<order orderId=\"O2\" orderNo=\"N2\" supplierId=\"P9\" supplierName=\"生社\" status=\"0\"/>"
    "</sendOrders></body></message>");

class SentOrderAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        // Already begins with "?" and carries three parameters, which is why userName, password
        // and isCompress lead the expected keys in the tests below. It is a global, so TearDown()
        // clears it again.
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        // P1 is the one supplier given a QQ entry. P9 in kSentList has no company row and serves
        // as the unknown case.
        DBAccess->ExcSql("insert into " + DataTable->GetT_COMPANY() +
                             " (COMPANY_ID, COMPANY_NAME, QQ) values ('P1', '甲社', '10001;10002')",
                         TSqlParams{}, false);
        orders.GetZDTotalDataSet(list);
        // The NoRow filter brings back the columns of the table without any rows, which gives an
        // empty dataset ready to be filled.
        reader.GetData(header, DataTable->GetKX_RECEIVE_ORDER(), TSqlFilter::NoRow());
        reader.GetData(lines, DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlFilter::NoRow());
    }
    void TearDown() override {
        wwwLogInUserOrPassCompress = QString();
        AccessTest::TearDown();
    }
    PlatformSimulator& platformSim() { return sim().sim; }
    // Keeps the order in which the parameters were sent, so the comparisons below fix the order as
    // well as the names.
    static QStringList keys(const TRecordedRequest& request) {
        QStringList names;
        for (const auto& [name, value] : request.Query)
            names << name;
        return names;
    }

    TOrderAccess orders;
    TAccessBase reader;
    // list takes the pages of orders; header and lines take a single order and its items.
    TDataSetPtr list, header, lines;
};

TEST_F(SentOrderAccessTest, ListLayoutIsEmptyWithQQAndTheCheckBox) {
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->IsEmpty());
    // QQ and IsSelect do not occur in the platform's replies, so the layout itself has to supply
    // them.
    for (const char* name : {"ORDER_ID", "NetClient_ID", "TOTAL_STATUS", "QQ", "IsSelect"})
        EXPECT_NE(list->FindField(name), nullptr) << name;
}

TEST_F(SentOrderAccessTest, SentOrderPageFillsEveryColumnAndTheKnownSuppliersQQ) {
    platformSim().setUrlReply("/sendOrder.html", kSentList);
    // The ampersand in P&1 has to be escaped in the URL. Sent raw it would end the parameter, and
    // supplierId would arrive as P.
    ASSERT_TRUE(orders.QuerySendOrderList("P&1", "2014-01-01", "2014-01-31", "", "2", "17", *list));
    const TRecordedRequest request = platformSim().lastRequest();
    EXPECT_EQ(request.HttpMethod, "GET");
    EXPECT_EQ(keys(request),
              QStringList({"userName", "password", "isCompress", "supplierId", "fromCreateDate",
                           "endCreateDate", "status", "pageNo", "pageSize"}));
    EXPECT_EQ(request.value("supplierId"), "P&1");
    // An empty status is still sent as a parameter and not left out.
    EXPECT_TRUE(request.has("status"));
    EXPECT_EQ(request.value("pageSize"), "17");

    ASSERT_EQ(list->RecordCount(), 2);
    // Finds the row by key, so the test does not depend on the order in which rows were added.
    ASSERT_TRUE(list->Locate("ORDER_ID", {"O1"}));
    // Several columns have names unlike their attributes: totalAmount lands in DetailMemo and
    // sendOrderType in State. The amounts my and sy are taken over without conversion, so 125.5
    // stays 125.5.
    const QStringList expected = {"ORDER_NO=N1",     "NetClient_ID=P1", "NetClient_Name=甲社",
                                  "City=北京",       "Address=路1号",   "LinkMan=张三",
                                  "TelePhone=010-1", "TOTAL_MY=125.5",  "TOTAL_SY=80.25",
                                  "DetailMemo=12",   "POSTSCRIPT=急",   "TOTAL_STATUS=3",
                                  "State=1",         "QQ=10001;10002"};
    for (const QString& pair : expected) {
        // Takes the text before the first "=" as the column name. The whole pair is then compared,
        // so a failure message shows which column was wrong.
        const QString column = pair.section('=', 0, 0);
        EXPECT_EQ(column + '=' + list->FieldByName(column).AsString(), pair);
    }
    // 20140305102030 is read as 2014-03-05 10:20:30. Both sides are compared in UTC, so the result
    // does not hang on the machine's time zone.
    EXPECT_EQ(list->FieldByName("CREATE_TIME").AsDateTime().toQDateTime(),
              QDateTime(QDate(2014, 3, 5), QTime(10, 20, 30), Qt::UTC));
    // A supplier the trader does not know keeps an empty QQ.
    ASSERT_TRUE(list->Locate("ORDER_ID", {"O2"}));
    EXPECT_EQ(list->FieldByName("QQ").AsString(), "");
    EXPECT_EQ(list->FieldByName("NetClient_Name").AsString(), "生社");
}

// Callers can tell two cases apart: a refusal from the platform gives true with no rows, while a
// missing answer gives false.
TEST_F(SentOrderAccessTest, ErrorReplyIsAnEmptyPageAndNoAnswerIsFalse) {
    platformSim().setUrlReply("/sendOrder.html", kRefused);
    EXPECT_TRUE(orders.QuerySendOrderList("", "", "", "undo", "1", "17", *list));
    EXPECT_TRUE(list->IsEmpty());
    FInternetState = false;
    // A full list is stored on purpose: the dataset staying empty shows that nothing was fetched.
    platformSim().setUrlReply("/sendOrder.html", kSentList);
    EXPECT_FALSE(orders.QuerySendOrderList("", "", "", "", "1", "17", *list));
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(SentOrderAccessTest, OneSentOrderWithItsLines) {
    // The reply is stored under the decoded path, slash included, while the request line must
    // carry the ID as O%2F1. An unescaped slash would split the ID into two path segments.
    platformSim().setUrlReply(
        "/sendOrder/O/1.html",
        "<message><head successful=\"1\"/><body><SendOrder orderId=\"O/1\" orderNo=\"N1\" supplierId=\"P1\" "
        "my=\"25\" status=\"1\">"
        "<OrderItem itemId=\"I1\" qmlBookId=\"R1\" price=\"12.5\" bookName=\"书一\" amount=\"2\" "
        "discount=\"0.6\" "
        "publishDate=\"20140301\" localBookCode=\"L1\" remark=\"备注\" ordreNo=\"1\" unpublished=\"0\"/>"
        "<OrderItem itemId=\"I2\" qmlBookId=\"R2\" amount=\"1\"/>"
        "</SendOrder></body></message>");
    ASSERT_TRUE(orders.GetSendOrder("O/1", *header, *lines));
    EXPECT_EQ(platformSim().lastRequest().Target.section('?', 0, 0), "/sendOrder/O%2F1.html");
    ASSERT_EQ(header->RecordCount(), 1);
    EXPECT_EQ(header->FieldByName("TOTAL_MY").AsString(), "25");
    EXPECT_EQ(header->FieldByName("TOTAL_STATUS").AsString(), "1");
    // The OrderItem elements carry no order ID; it is filled in from the order they belong to, so
    // that lines can be joined to the header.
    EXPECT_EQ(ColumnValues(*lines, "ORDER_ID"), QStringList({"O/1", "O/1"}));
    EXPECT_EQ(ColumnValues(*lines, "ITEM_ID"), QStringList({"I1", "I2"}));
    EXPECT_EQ(ColumnValues(*lines, "ORDER_AMOUNT"), QStringList({"2", "1"}));
    // FieldByName() reads the current row, so from here on the cursor has to stand on I1. I2 has
    // neither a price nor a discount.
    EXPECT_EQ(lines->FieldByName("PRICE").AsString(), "12.5");
    EXPECT_EQ(lines->FieldByName("DISCOUNT").AsString(), "0.6");
    EXPECT_EQ(lines->FieldByName("LOGISTICS_NO").AsString(), "L1");
    EXPECT_EQ(lines->FieldByName("Memo").AsString(), "备注");
    // In this reply the attribute is spelled ordreNo. Subscription lines carry the same value as
    // orderNo, so the two spellings must both keep working.
    EXPECT_EQ(lines->FieldByName("Sort_Number").AsString(), "1");
    EXPECT_EQ(lines->FieldByName("PublishDate").AsDateTime().date(), QDate(2014, 3, 1));
}

TEST_F(SentOrderAccessTest, SentOrderWithoutLinesIsFalseThoughItsHeaderCame) {
    platformSim().setUrlReply(
        "/sendOrder/O2.html",
        "<message><head successful=\"1\"/><body><SendOrder orderId=\"O2\" orderNo=\"N2\"/>"
        "</body></message>");
    // The result speaks for the lines: without any it is false, even though the header row has
    // been filled.
    EXPECT_FALSE(orders.GetSendOrder("O2", *header, *lines));
    EXPECT_EQ(header->RecordCount(), 1);
    FInternetState = false;
    EXPECT_FALSE(orders.GetSendOrder("O2", *header, *lines));
    // With no answer the header row from the first call is still there, so after a false result
    // the header's content says nothing about the last request.
    EXPECT_EQ(header->RecordCount(), 1);
}

TEST_F(SentOrderAccessTest, SubscriptionOrderPageAndOneSubscriptionOrder) {
    platformSim().setUrlReply("/aforder.html",
                              "<message><head successful=\"1\"/><body><aforderList>"
                              "<aforder aforderId=\"A1\" aforderNo=\"Z1\" aforderTitle=\"春季征订\" "
                              "supplierId=\"P1\" supplierName=\"甲社\" "
                              "postscript=\"附言\" createTime=\"20140305102030\" status=\"0\"/>"
                              "</aforderList></body></message>");
    ASSERT_TRUE(orders.QueryAforderBook("P1", "2014-01-01", "2014-01-31", "", "1", "17", *list));
    const TRecordedRequest request = platformSim().lastRequest();
    // The date range is named beginDate and endDate here, whereas the sent-order page uses
    // fromCreateDate and endCreateDate.
    EXPECT_EQ(keys(request), QStringList({"userName", "password", "isCompress", "supplierId", "beginDate",
                                          "endDate", "status", "pageNo", "pageSize"}));
    // Checks the raw text because the parsed query may not show how an empty value was written:
    // the name and "=" must remain, followed directly by the next parameter.
    EXPECT_TRUE(request.RawQuery.contains("&status=&")) << request.RawQuery.toStdString();
    ASSERT_EQ(list->RecordCount(), 1);
    // For subscription orders DetailMemo holds the title, not the total amount it holds for sent
    // orders.
    EXPECT_EQ(list->FieldByName("DetailMemo").AsString(), "春季征订");
    EXPECT_EQ(list->FieldByName("TOTAL_STATUS").AsString(), "0");
    EXPECT_EQ(list->FieldByName("QQ").AsString(), "10001;10002");

    platformSim().setUrlReply(
        "/aforder/A1.html",
        "<message><head successful=\"1\"/><body><aforder aforderId=\"A1\" aforderNo=\"Z1\">"
        "<aforderItem itemId=\"I1\" bookId=\"B1\" qmlBookId=\"R1\" inventAmount=\"99\" "
        "orderNo=\"3\" unpublished=\"1\"/></aforder></body></message>");
    EXPECT_TRUE(orders.GetAforderBook("A1", *header, *lines));
    EXPECT_EQ(header->FieldByName("ORDER_NO").AsString(), "Z1");
    EXPECT_EQ(lines->FieldByName("ORDER_ID").AsString(), "A1");
    EXPECT_EQ(lines->FieldByName("BooKStock").AsString(), "99");
    EXPECT_EQ(lines->FieldByName("Sort_Number").AsString(), "3");
    EXPECT_EQ(lines->FieldByName("UnPublished").AsString(), "1");
    // For a single order a refusal is false, unlike the page query, which returns true with an
    // empty list.
    platformSim().setUrlReply("/aforder/A1.html", kRefused);
    EXPECT_FALSE(orders.GetAforderBook("A1", *header, *lines));
}

TEST_F(SentOrderAccessTest, ChangesArePostedAsFormsAndReportThePlatformsAnswer) {
    // One change call with the request it should produce. The lambdas run later, inside the loop,
    // and several times each.
    struct Case {
        const char* path;
        std::function<bool()> call;
        QString method; // "_method" of the query
        QList<QPair<QString, QByteArray>> fields;
    };
    // Deleting sent orders is a POST to the same path that lists them, so _method=DELETE in the
    // query tells the two apart. The aforder paths name their action themselves and expect no
    // _method.
    const Case cases[] = {
        {"/sendOrder.html", [&] { return orders.PostDeleteSO("O1,O2"); }, "DELETE", {{"orderIds", "O1,O2"}}},
        {"/aforder/delete.html", [&] { return orders.PostDeleteZD("A1"); }, "", {{"aforderId", "A1"}}},
        {"/aforder/updateStatus.html",
         [&] { return orders.UpdateZDStatus("A1", "2"); },
         "",
         {{"aforderId", "A1"}, {"status", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The previous round ended with the connection off, so it has to be switched on again
        // before each case.
        FInternetState = true;
        platformSim().setUrlReply(c.path, kAccepted);
        EXPECT_TRUE(c.call());
        const TRecordedRequest request = platformSim().lastRequest();
        EXPECT_EQ(request.HttpMethod, "POST");
        EXPECT_EQ(request.Path, c.path);
        EXPECT_EQ(request.value("_method"), c.method);
        EXPECT_EQ(request.value("isCompress"), "1");
        // The IDs and the status travel in the form body, while the login and _method stay in the
        // query.
        EXPECT_EQ(request.Parts, c.fields);
        platformSim().setUrlReply(c.path, kRefused);
        EXPECT_FALSE(c.call());
        FInternetState = false;
        // The accepting reply is put back so that false can come from the lost connection alone
        // and not from the refusal stored just before.
        platformSim().setUrlReply(c.path, kAccepted);
        EXPECT_FALSE(c.call());
    }
    // A failed change also leaves a message naming the method, beyond the false result.
    EXPECT_TRUE(messageLog().contains("PostDeleteSO"));
}

} // namespace
} // namespace tessaro::test
