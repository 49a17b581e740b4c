/*
 * Exercises the company message calls and the area lookups against a simulated platform. The tests
 * install a canned reply for a path or router method, make the call, then check the returned flag,
 * the dataset or lists, and the request that the simulator recorded. The fixture holds one access
 * object and one messages dataset, whose columns are created in SetUp before a query can append to
 * them. The login string is a global, so it is set and cleared around the tests. The last test is
 * a plain TEST because choosing cities from given lists involves no request.
 */
#include "AccessTestSupport.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "company/ComMsgAcessUtils.h"
#include "platform/uClientComUtils.h"

namespace tessaro::test {
namespace {

// M2 leaves out the fellow company's name and QQ and both user names, so a message with missing
// attributes still has to become a row.
const QString kPage = QStringLiteral(
    "<message><head successful=\"1\"/><body><messages>"
    "<message messageId=\"M1\" isSend=\"0\" messageType=\"1\" content=\"到货了吗？\" fellowCompanyId=\"C9\" "
    "fellowCompanyName=\"新华书店\" fellowCompanyQQs=\"12345\" fellowUserId=\"U9\" fellowUserName=\"王五\" "
    "userId=\"U1\" userName=\"张三\" createTime=\"20240301081502\" messageStatus=\"0\"/>"
    "<message messageId=\"M2\" isSend=\"1\" messageType=\"2\" content=\"已发货\" fellowCompanyId=\"C9\" "
    "createTime=\"20240302090000\" messageStatus=\"2\"/>"
    "</messages></body></message>");
// An accepted reply with no message in it, which must be told apart from a refused one.
const QString kEmptyPage =
    QStringLiteral("<message><head successful=\"1\"/><body><messages/></body></message>");
const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
// Differs from kAccepted in the head alone, so a false result with this reply comes from the head
// and not from the body.
const QString kRefused = QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");

class CompanyMessageAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // A skip raised in the base setup returns from that function but not from this one, so it
        // has to be tested before the fixture goes on.
        if (IsSkipped())
            return;
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        // Creates the columns that the queries append into. query() dereferences this pointer, so
        // it has to be filled first.
        access.GetCompanyMsgDataSet(messages);
    }
    void TearDown() override {
        wwwLogInUserOrPassCompress = QString();
        AccessTest::TearDown();
    }
    // Varies the fellow company alone; the "14" is the value the tests look for as pageSize. Rows
    // land in the fixture's dataset, so they add up over repeated calls.
    bool query(const QString& fellow = "C9") {
        return access.QueryCompanyMsg(fellow, "20240301", "20240331", "0", "1", "14", "0", *messages);
    }
    // Builds messages to send in a dataset made by the access object itself, so its columns are
    // the ones that object defines. With rows = 2 the company ids are C1 and C2 and the texts end
    // in 1 and 2. The text holds & and angle brackets, which cannot stand unescaped in an XML
    // attribute or would be misread there.
    std::unique_ptr<Dataset> outgoing(int rows) const {
        std::unique_ptr<Dataset> data;
        access.GetCompanyMsgDataSet(data);
        for (int i = 0; i < rows; ++i) {
            data->Append();
            data->FieldByName("BOOK_ID").SetAsString(QString("C%1").arg(i + 1));
            data->FieldByName("RBookID").SetAsString("U7");
            data->FieldByName("MESSAGE").SetAsString(QString("你好 & <再见> %1").arg(i + 1));
            data->Post();
        }
        return data;
    }

    TComMsgAcess access;
    std::unique_ptr<Dataset> messages;
};

TEST_F(CompanyMessageAccessTest, TheListHasTheLineColumnsTheMessageAndTheScreenColumns) {
    ASSERT_TRUE(messages->IsEmpty());
    // The loop uses EXPECT and prints the name, so one run reports all the missing columns instead
    // of stopping at the first.
    for (const char* name : {"ORDER_ID", "ITEM_ID", "BOOK_NAME", "ITEM_STATUS", "DetailState", "MESSAGE",
                             "IsSelect", "CancelMatch", "SelfMatch"})
        EXPECT_NE(messages->FindField(name), nullptr) << name;
}

// The columns are shared with order lines, so their names do not describe a message. DetailState
// takes isSend, IsProblem takes messageType and ITEM_STATUS takes messageStatus; the two messages
// therefore give 0 and 1, 1 and 2, and 0 and 2.
TEST_F(CompanyMessageAccessTest, APageOfMessagesIsAppendedIntoTheLineColumns) {
    sim().sim.setUrlReply("/message.html", kPage);
    ASSERT_TRUE(query());
    ASSERT_EQ(messages->RecordCount(), 2);
    EXPECT_EQ(ColumnValues(*messages, "ORDER_ID"), QStringList({"M1", "M2"}));
    EXPECT_EQ(ColumnValues(*messages, "DetailState"), QStringList({"0", "1"}));
    EXPECT_EQ(ColumnValues(*messages, "IsProblem"), QStringList({"1", "2"}));
    EXPECT_EQ(ColumnValues(*messages, "MESSAGE"), QStringList({"到货了吗？", "已发货"}));
    EXPECT_EQ(ColumnValues(*messages, "ITEM_STATUS"), QStringList({"0", "2"}));
    // These checks read the current row, which has to be M1 after loading, since M2 carries no
    // fellow company name. EXT_ISBN holds the QQ number here.
    EXPECT_EQ(messages->FieldByName("BOOK_NAME").AsString(), "新华书店");
    EXPECT_EQ(messages->FieldByName("EXT_ISBN").AsString(), "12345");
    EXPECT_EQ(messages->FieldByName("RBookName").AsString(), "王五");
    EXPECT_EQ(messages->FieldByName("PublishComName").AsString(), "张三");
    // The fourteen digits 20240301081502 are cut as 2024, 03, 01, 08, 15 and 02 and joined with
    // separators.
    EXPECT_EQ(messages->FieldByName("PublishDate").AsString(), "2024-03-01 08:15:02");

    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.HttpMethod, "GET");
    EXPECT_EQ(request.value("pageSize"), "14");
    EXPECT_EQ(request.value("isSend"), "0");
    EXPECT_EQ(request.value("beginCreateTime"), "20240301");

    // The screens empty the list before another page; without that the pages add up.
    ASSERT_TRUE(query());
    // The same reply is served twice, so M1 and M2 are now both present two times: 2 + 2 = 4. A
    // repeated message id does not stop a row from being appended.
    EXPECT_EQ(messages->RecordCount(), 4);
    EXPECT_TRUE(messageLog().contains("QueryCompanyMsg"));
}

// The fellow id contains &, =, ; and #, which would split or end a query value if sent as they
// are. Unencoded, the id would be cut to C9 and a second pageSize of 9999 would appear. Here the
// id arrives whole and pageSize keeps its 14.
TEST_F(CompanyMessageAccessTest, QueryValuesArriveWholeWhateverTheyHold) {
    sim().sim.setUrlReply("/message.html", kEmptyPage);
    ASSERT_TRUE(query("C9&pageSize=9999;x=#1"));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("fellowCompanyId"), "C9&pageSize=9999;x=#1");
    EXPECT_EQ(request.value("pageSize"), "14");
    EXPECT_TRUE(messages->IsEmpty());
}

// True means that the reply was accepted and read, not that it brought rows; a caller has to look
// at the dataset to know that.
TEST_F(CompanyMessageAccessTest, AnEmptyPageIsReadAndAddsNothing) {
    sim().sim.setUrlReply("/message.html", kEmptyPage);
    EXPECT_TRUE(query());
    EXPECT_TRUE(messages->IsEmpty());
}

TEST_F(CompanyMessageAccessTest, OneMessageIsSentAsOneSendMessageElement) {
    sim().sim.setUrlReply("/message.html", kAccepted);
    auto one = outgoing(1);
    EXPECT_TRUE(access.DoUpComMsg(*one));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.HttpMethod, "POST");
    QVXmlDocument doc;
    // The posted body is parsed back, so the content is compared after unescaping and the check
    // does not depend on how the characters were escaped.
    doc.readFromString(request.Message);
    const QVXmlNode message = doc.root().child(u"body").child(u"sendMessage");
    // Stops here if the element is missing, because the attribute checks below would then say
    // nothing useful.
    ASSERT_TRUE(message);
    EXPECT_EQ(message.attribute(u"fellowCompanyId"), "C1");
    EXPECT_EQ(message.attribute(u"fellowUserId"), "U7");
    EXPECT_EQ(message.attribute(u"content"), "你好 & <再见> 1");

    // The same row goes out again and the reply alone has changed, so the false result follows
    // from successful="0".
    sim().sim.setUrlReply("/message.html", kRefused);
    EXPECT_FALSE(access.DoUpComMsg(*one));
}

// An XML parser turns raw line breaks inside an attribute into spaces, so CR and LF survive only
// when written as character references. The samples cover breaks at the start, in the middle and
// at the end, and spaces at both ends, none of which may be trimmed.
TEST_F(CompanyMessageAccessTest, AMessageArrivesAsTyped) {
    sim().sim.setUrlReply("/message.html", kAccepted);
    const QString typed[] = {
        "到了吗？\r\n", "第一行\r\n第二行\r\n\r\n", "  缩进的话", "末尾空格  ", "\r\n上面空一行",
    };
    for (const QString& text : typed) {
        SCOPED_TRACE(text.toStdString());
        auto one = outgoing(1);
        // Replaces the text of the row that outgoing() has already posted, so the receiver stays
        // C1 and U7.
        one->Edit();
        one->FieldByName("MESSAGE").SetAsString(text);
        one->Post();
        ASSERT_TRUE(access.DoUpComMsg(*one));
        QVXmlDocument doc;
        doc.readFromString(sim().sim.lastRequest().Message);
        EXPECT_EQ(doc.root().child(u"body").child(u"sendMessage").attribute(u"content"), text);
    }
}

// A call carries exactly one message. Zero rows and two rows both return false, and the request
// count stays 0 over both rounds, so the check on the row count comes before any sending.
TEST_F(CompanyMessageAccessTest, AnyOtherNumberOfMessagesSendsNothing) {
    for (const int rows : {0, 2}) {
        SCOPED_TRACE(rows);
        auto data = outgoing(rows);
        EXPECT_FALSE(access.DoUpComMsg(*data));
    }
    EXPECT_EQ(sim().sim.requestCount(), 0);
}

TEST_F(CompanyMessageAccessTest, DeletingAndMarkingShareThePathAndDifferByTheirMethod) {
    sim().sim.setUrlReply("/message.html", kAccepted);
    EXPECT_TRUE(access.PostDeleteMsgID("M1,M2"));
    TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Path, "/message.html");
    EXPECT_EQ(request.value("_method"), "DELETE");
    // The size is asserted before Parts is indexed, so a missing part ends the test instead of
    // reading past the end. Both ids travel in one part, joined by a comma.
    ASSERT_EQ(request.Parts.size(), 1);
    EXPECT_EQ(request.Parts[0].first, "messageIds");
    EXPECT_EQ(request.Parts[0].second, "M1,M2");

    EXPECT_TRUE(access.UpdateComMSGStatus("M3", "1"));
    request = sim().sim.lastRequest();
    EXPECT_EQ(request.Path, "/message.html");
    EXPECT_EQ(request.value("_method"), "PUT");
    ASSERT_EQ(request.Parts.size(), 2);
    EXPECT_EQ(request.Parts[1].first, "messageStatus");
    EXPECT_EQ(request.Parts[1].second, "1");

    sim().sim.setUrlReply("/message.html", kRefused);
    EXPECT_FALSE(access.PostDeleteMsgID("M1"));
}

// The offline flag is looked at before anything is sent: the two message posts, the query, the
// status update and the router lookup all return false and the simulator counts no request. The
// four lists merely receive the output of the lookup.
TEST_F(CompanyMessageAccessTest, OfflineEveryCallFailsWithoutARequest) {
    FInternetState = false;
    auto one = outgoing(1);
    EXPECT_FALSE(query());
    EXPECT_FALSE(access.DoUpComMsg(*one));
    EXPECT_FALSE(access.PostDeleteMsgID("M1"));
    EXPECT_FALSE(access.UpdateComMSGStatus("M1", "1"));
    QStringList a, b, c, d;
    EXPECT_FALSE(access.GetProvinceCityService(a, b, c, d));
    EXPECT_EQ(sim().sim.requestCount(), 0);
}

// The length of the trimmed code decides where an item goes. " 1100 " becomes 1100, four
// characters, so it is a province; 110101 has six and is a city; 11010 has five and enters neither
// list.
TEST_F(CompanyMessageAccessTest, AreaCodesOfFourAndSixCharactersFillProvincesAndCities) {
    sim().sim.setRouterReply("dict.get", "<dictGetResponse><items>"
                                         "<item code=\" 1100 \" title=\" 北京 \"/>"
                                         "<item code=\"110101\" title=\"东城区\"/>"
                                         "<item code=\"11010\" title=\"五位\"/>"
                                         "<item code=\"3201\" title=\"江苏\"/>"
                                         "<item code=\"320102\" title=\"玄武区\"/>"
                                         "</items></dictGetResponse>");
    // The province lists start with an old entry to show that the call appends to its output lists
    // and does not clear them.
    QStringList provinceNames{"旧"}, provinceCodes{"0000"}, cityNames, cityCodes;
    ASSERT_TRUE(access.GetProvinceCityService(provinceNames, provinceCodes, cityNames, cityCodes));
    EXPECT_EQ(provinceNames, QStringList({"旧", "北京", "江苏"}));
    EXPECT_EQ(provinceCodes, QStringList({"0000", "1100", "3201"}));
    EXPECT_EQ(cityNames, QStringList({"东城区", "玄武区"}));
    EXPECT_EQ(cityCodes, QStringList({"110101", "320102"}));
    EXPECT_EQ(sim().sim.lastRequest().value("dictName"), "area");

    sim().sim.setRouterReply("dict.get", PlatformSimulator::errorDocument("9", "失败"));
    EXPECT_FALSE(access.GetProvinceCityService(provinceNames, provinceCodes, cityNames, cityCodes));
}

// A city belongs to a province when the first four digits of its code equal the province code.
// 110101 and 110102 go with 1101, while 111101 goes with 1111 although it also starts with 11. A
// province without cities, such as 9999, still gives true and adds nothing.
TEST(CompanyMessageCities, AProvinceSelectsTheCitiesOfItsFourDigitsInListOrder) {
    const TComMsgAcess access;
    const QStringList names = {"东城区", "玄武区", "西城区", "朝阳区"};
    const QStringList codes = {"110101", "320102", "110102", "111101"};
    struct Case {
        QString province;
        QStringList names, codes;
    };
    const Case cases[] = {
        {"1101", {"东城区", "西城区"}, {"110101", "110102"}},
        {"3201", {"玄武区"}, {"320102"}},
        {"1111", {"朝阳区"}, {"111101"}},
        {"9999", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.province.toStdString());
        QStringList outNames{"旧"}, outCodes{"0"};
        EXPECT_TRUE(access.GetCityLstByProvince(c.province, names, codes, outNames, outCodes));
        EXPECT_EQ(outNames, QStringList{"旧"} + c.names);
        EXPECT_EQ(outCodes, QStringList{"0"} + c.codes);
    }
    // Empty input lists give false, unlike a province that merely matches no city, and the output
    // keeps what it held.
    QStringList outNames{"旧"}, outCodes;
    EXPECT_FALSE(access.GetCityLstByProvince("1101", {}, {}, outNames, outCodes));
    EXPECT_EQ(outNames, QStringList{"旧"});
}

} // namespace
} // namespace tessaro::test
