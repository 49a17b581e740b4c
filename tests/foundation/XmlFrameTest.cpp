/*
 * Checks the request documents the XML builders produce, and the log rows they leave, against
 * stored fixture files or against attributes read back from the parsed result. The fixture fills
 * the global client state, and tests that need rows pass small datasets to the builders. OneField
 * and Attribute narrow a check to one value on one element. Reported failures are followed along
 * two routes, the error hook and the error-log table. The client state and the hooks are globals,
 * so what a test changes in them has to be put back afterwards.
 */
#include "Definition.h"
#include "QVXmlDocument.h"
#include "XmlFrameTestSupport.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// A logged-in client of a non-ERP kind (no code tables are read) over a local database for the logs.
class XmlFrameTest : public LoggedBuilderFixture {
protected:
    // The globals are saved before the base SetUp runs, because GoogleTest calls TearDown even
    // after a skipped SetUp, and the values restored there must be those from before the test.
    void SetUp() override {
        m_savedEnvir = UserEnvir;
        m_savedHook = OnWriteErrorLogEvt;
        LoggedBuilderFixture::SetUp();
        if (IsSkipped())
            return;
        // Starting from an empty record leaves OSName and ComputerName unset, so a test that
        // expects them has to fill them itself.
        UserEnvir = {};
        UserEnvir.ERPName = QStringLiteral("书店ERP");
        UserEnvir.ERPVersion = QStringLiteral("8.0");
        UserEnvir.ERPVersionSerial = QStringLiteral("U");
        UserEnvir.PluginName = QStringLiteral("Tessaro");
        UserEnvir.PluginVersion = QStringLiteral("2.1.0");
        ErpAppType = QStringLiteral("2");
        ChangeSessionID(QStringLiteral("S-42"));
    }
    // One test installs an error hook that refers to a local vector. Without the restore here, a
    // later error would write to a vector that no longer exists.
    void TearDown() override {
        UserEnvir = m_savedEnvir;
        ErpAppType.clear();
        ChangeSessionID(QString());
        OnWriteErrorLogEvt = m_savedHook;
        LoggedBuilderFixture::TearDown();
    }

    /// The one-level builder over one row with one field, as level 1 under a wrapper.
    QString OneField(const QString& field, const QString& value) {
        auto data = TextRows({field}, {{value}});
        // The lists run parallel by level: entry 0 belongs to the wrapper books, which gets no
        // attributes, and entry 1 to the row element book.
        return CreateXMLByDataEx(nullptr, "message", 2, {"books", "book"}, {"", "v"}, {"", field}, *data,
                                 "id", "T", "t");
    }
    static QString Attribute(const QString& xml, const QStringList& path, const QString& name) {
        QVXmlDocument doc;
        doc.readFromString(xml);
        QVXmlNode node = doc.root().child(u"body");
        for (const QString& step : path)
            node = node.child(step);
        // An expected value may be the empty string, so presence is checked on its own and a lost
        // attribute is not taken for an empty one.
        EXPECT_TRUE(node.hasAttribute(name)) << name.toStdString();
        return node.attribute(name);
    }

private:
    TUserEnvir m_savedEnvir;
    TWriteErrorLogEvent m_savedHook;
};

// The row count is asserted before the rows are indexed, so a missing row ends the test instead of
// reading past the vector. The log holds the document after MaskSecrets, hence the comparison with
// the masked text.
TEST_F(XmlFrameTest, EmptyEnvelopeIsWrittenByteForByteAndLogged) {
    const QString text = CreateEmptyXML();
    EXPECT_EQ(text, ExpectedDocument("empty.xml"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].logId.startsWith("CreateEmptyXML"));
    EXPECT_GT(messages()[0].logId.size(), QString("CreateEmptyXML").size()) << "a random number follows";
    EXPECT_EQ(messages()[0].routine, "CreateEmptyXML");
    EXPECT_EQ(messages()[0].caption, "创建空报文");
    EXPECT_EQ(messages()[0].text, MaskSecrets(text));
}

TEST_F(XmlFrameTest, HeadOfAClientNotLoggedInCarriesEveryAttributeInOrder) {
    // With no session and no plugin version the attributes are still written, with empty values,
    // so the head keeps its full set of names.
    ChangeSessionID(QString());
    UserEnvir.PluginVersion.clear();
    std::unique_ptr<QVXmlDocument> doc;
    QVXmlNode body;
    CreateXMLHead(doc, body);
    EXPECT_EQ(body.name(), "body");
    EXPECT_TRUE(body.elements().empty());
    const QString text = doc->writeToString();
    EXPECT_TRUE(text.contains(
        "<message version=\"1\">\r\n  <head successful=\"1\" errorCode=\"\" currTime=\"\" sessionId=\"\" "
        "erpName=\"书店ERP\" erpVersion=\"8.0\" pluginName=\"Tessaro\" pluginVersion=\"\" />\r\n  <body />"))
        << text.toStdString();
}

TEST_F(XmlFrameTest, SingleTableDocumentMatchesTheExpectedText) {
    // The price 0.29 is a rounding case: multiplied by 100 in binary floating point it falls just
    // below 29, so cutting off the fraction would give 28. The blanks and the padded id B3 bring
    // in the other input rules.
    auto data =
        TextRows({"bookId", "amount", "price", "discount", "publishDate", "isbn", "StandISBN", "chosen"},
                 {{"B1", "3", "12.5", "0.65", "2013-05-01 10:20:30", "7020008550", "7020008550", "1"},
                  {"B2", "1", "", "", "", "9787100124508", "", "0"},
                  {" B3 ", "2", "0.29", "1", "2012-01-01", "", "x", "True"}});
    const QString text = CreateXMLByDataEx(nullptr, "message", 2, {"inventory", "book"},
                                           {"", "qmlBookId;amount;price;discount;publishDate;isbn;std"},
                                           {"", "bookId;amount;price;discount;publishDate;isbn;StandISBN"},
                                           *data, "L1", "UpStockData", "上传库存", "chosen");
    EXPECT_EQ(text, ExpectedDocument("single-table.xml"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].logId, "L1");
    EXPECT_EQ(messages()[0].routine, "UpStockData");
    EXPECT_EQ(messages()[0].caption, "上传库存");
    EXPECT_TRUE(data->Eof()) << "the dataset is left at its end";
}

TEST_F(XmlFrameTest, MasterDetailDocumentMatchesTheExpectedText) {
    // Unsorted on purpose: the builder sorts both by their keys. Order 2 has no lines; order 3 is not
    // selected, so neither it nor its lines are sent.
    auto orders = TextRows({"ORDER_ID", "TotalMoney", "CREATE_TIME", "IsSelect"},
                           {{"O3", "5", "2013-01-03 08:00:00", "False"},
                            {"O1", "100.456", "2013-01-01 08:00:00", "True"},
                            {"O2", "0", "", "True"}});
    auto lines = TextRows({"ORDER_ID", "BOOK_ID", "Price", "DISCOUNT", "h_amount", "ISBN"},
                          {{"O3", "B9", "1", "1", "1", ""},
                           {"O1", "B2", "20", "", "4", "7020008550"},
                           {"O1", "B1", "12.5", "0.65", "2.5", "9787020002207"}});
    // The number after the two datasets is the level at which the detail starts: 2 is item, below
    // orders at 0 and order at 1. The closing semicolon in the detail's field list matters: it
    // adds a sixth, empty field name to pair with the sixth attribute, memo. An attribute with no
    // field entry at all makes a builder fail.
    const QString text = CreateXMLByDataEx(
        nullptr, "message", 3, {"orders", "order", "item"},
        {"", "orderId;total;createTime", "bookId;price;discount;amount;isbn;memo"},
        {"", "ORDER_ID;TotalMoney;CREATE_TIME", "BOOK_ID;Price;DISCOUNT;h_amount;ISBN;"}, *orders, *lines, 2,
        "ORDER_ID", "ORDER_ID", "L2", "UpOrderData", "上传订单", "IsSelect");
    EXPECT_EQ(text, ExpectedDocument("master-detail.xml"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "上传订单");
}

// The field name selects the rule, and the builders differ in which rules they have and which they
// try first. PriceDate matches both price and date and comes out as a price, 1250. For
// h_amount_money the master applies the money rule, giving 250, while the detail leaves 2.5.
TEST_F(XmlFrameTest, EachBuilderAppliesItsRulesInItsOwnOrder) {
    // field, value, one-level result, master result, detail result
    const struct {
        const char* field;
        // Blank and unreadable input has fixed results: a price of abc becomes 0, a blank date
        // stays blank, and an unreadable date becomes 19000101110024.
        const char* value;
        // Prices are multiplied by 100 and rounded, 0.125 giving 12.5 and then 13. Discounts are
        // multiplied by 10000000, with a blank one counting as 1. A ten-digit ISBN is turned into
        // thirteen digits: 7020008550 drops its check digit, gains 978 in front and gets the new
        // check digit 1. Money fields stay as they are.
        const char* oneLevel;
        // The master converts money but passes discounts and ISBNs through, so a blank discount
        // stays blank here and does not become 10000000.
        const char* master;
        // The detail converts discounts and ISBNs like the one-level builder, and TotalMoney like
        // the master. StandISBN is left alone by all three, although its name contains ISBN.
        const char* detail;
    } cases[] = {
        {"price", "12.5", "1250", "1250", "1250"},
        {"price", "", "0", "0", "0"},
        {"price", "abc", "0", "0", "0"},
        {"sale_price", "0.125", "13", "13", "13"},
        {"discount", "", "10000000", "", "10000000"},
        {"discount", "0.65", "6500000", "0.65", "6500000"},
        {"TotalMoney", "12.5", "12.5", "1250", "1250"},
        {"h_amount_money", "2.5", "2.5", "250", "2.5"},
        {"PriceDate", "12.5", "1250", "1250", "1250"},
        {"publishDate", "2013-05-01 10:20:30", "20130501102030", "20130501102030", "20130501102030"},
        {"publishDate", "", "", "", ""},
        {"updateTime", "gestern", "19000101110024", "19000101110024", "19000101110024"},
        {"isbn", "7020008550", "9787020008551", "7020008550", "9787020008551"},
        {"h_isbn", "7020008550", "9787020008551", "7020008550", "9787020008551"},
        {"StandISBN", "7020008550", "7020008550", "7020008550", "7020008550"},
        {"bookName", " 红楼梦 ", "红楼梦", "红楼梦", "红楼梦"},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromUtf8(c.field);
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(std::string(c.field) + " = '" + c.value + "'");
        EXPECT_EQ(Attribute(OneField(field, value), {"books", "book"}, "v"), QString::fromUtf8(c.oneLevel));

        auto master = TextRows({"K", field}, {{"1", value}});
        auto detail = TextRows({"K", field}, {{"1", value}});
        const QString xml = CreateXMLByDataEx(nullptr, "message", 2, {"m", "d"}, {"v", "v"}, {field, field},
                                              *master, *detail, 1, "K", "K", "id", "T", "t");
        EXPECT_EQ(Attribute(xml, {"m"}, "v"), QString::fromUtf8(c.master));
        EXPECT_EQ(Attribute(xml, {"m", "d"}, "v"), QString::fromUtf8(c.detail));
    }
}

TEST_F(XmlFrameTest, LevelZeroTakesALiteralAttributeOrTheLastRow) {
    auto data = TextRows({"a", "b"}, {{"1", "x"}, {"2", "y"}});
    QString xml =
        CreateXMLByDataEx(nullptr, "message", 1, {"stock"}, {"storeId"}, {"S01"}, *data, "id", "T", "t");
    EXPECT_EQ(Attribute(xml, {"stock"}, "storeId"), "S01") << "the field list is taken as the value";

    // Level 0 has a single element, so both rows write to it in turn: p becomes 1 and then 2, q
    // becomes x and then y.
    xml = CreateXMLByDataEx(nullptr, "message", 1, {"stock"}, {"p;q"}, {"a;b"}, *data, "id", "T", "t");
    EXPECT_EQ(Attribute(xml, {"stock"}, "p"), "2") << "each row overwrites the previous one";
    EXPECT_EQ(Attribute(xml, {"stock"}, "q"), "y");
}

// The empty result is the only sign that nothing was built, since neither log gets a row. A root
// name of one space counts as missing, and an empty master is enough to stop the build even when
// the detail has rows.
TEST_F(XmlFrameTest, NothingIsBuiltOrLoggedWithoutRowsOrRootName) {
    auto empty = TextRows({"a"}, {});
    auto rows = TextRows({"a"}, {{"1"}});
    EXPECT_TRUE(
        CreateXMLByDataEx(nullptr, "message", 2, {"w", "r"}, {"", "a"}, {"", "a"}, *empty, "i", "T", "t")
            .isEmpty());
    EXPECT_TRUE(
        CreateXMLByDataEx(nullptr, " ", 2, {"w", "r"}, {"", "a"}, {"", "a"}, *rows, "i", "T", "t").isEmpty());
    EXPECT_TRUE(CreateXMLByDataEx(nullptr, "message", 2, {"m", "d"}, {"a", "a"}, {"a", "a"}, *empty, *rows, 1,
                                  "a", "a", "i", "T", "t")
                    .isEmpty());
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(XmlFrameTest, AMissingFieldIsReportedWithTheBuildersTitleAndPassedOn) {
    std::vector<std::tuple<QString, QString, QString, bool>> oneLevelErrors;
    // For the one-level builder this hook stands in for the error log, so its failures land in the
    // vector and not in the table.
    OnWriteErrorLogEvt = [&](const QString& id, const QString& routine, const QString& title,
                             const QString& message, bool upload, bool& result) {
        oneLevelErrors.emplace_back(id + "|" + routine, title, message, upload);
        result = true;
    };
    auto rows = TextRows({"a"}, {{"1"}});
    EXPECT_THROW(CreateXMLByDataEx(nullptr, "message", 2, {"w", "r"}, {"", "x;y"}, {"", "a;nope"}, *rows,
                                   "E1", "T", "t"),
                 std::exception);
    ASSERT_EQ(oneLevelErrors.size(), 1u);
    EXPECT_EQ(std::get<0>(oneLevelErrors[0]), "E1|CreateXMLByDataEx");
    EXPECT_EQ(std::get<1>(oneLevelErrors[0]), "把指定的单表数据组成报文");
    EXPECT_TRUE(std::get<2>(oneLevelErrors[0]).contains("nope"));
    EXPECT_TRUE(std::get<3>(oneLevelErrors[0]));

    // The master-detail failure does not pass through the hook. It goes to the error-log table and
    // is posted as a report, so E2 is the only row found there, while E1 and E3 went to the hook.
    auto detail = TextRows({"a"}, {{"1"}});
    EXPECT_THROW(CreateXMLByDataEx(nullptr, "message", 2, {"m", "d"}, {"x", "y"}, {"a", "nope"}, *rows,
                                   *detail, 1, "a", "a", "E2", "T", "t"),
                 std::exception);
    EXPECT_THROW(CreateXMLByDataEx(nullptr, "message", 1, {"w"}, {"a;b"}, {"a"}, *rows, "E3", "T", "t"),
                 std::exception)
        << "an attribute without a field is a failure, not a read past the list";
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].logId, "E2");
    EXPECT_EQ(errors()[0].routine, "CreateXMLByDataEx");
    EXPECT_EQ(errors()[0].caption, "把指定的主从表数据组成报文");
    EXPECT_EQ(reportsPosted.size(), 1u) << "the failure is reported to the platform";
    EXPECT_TRUE(messages().empty()) << "a failed document is not logged";
}

TEST_F(XmlFrameTest, ConstantAttributesGoOnTheInnermostElement) {
    const QString xml =
        CreateXMLByDataEx(nullptr, "message", 2, {"query", "filter"}, "type;page", "1;20", "C1", "T", "t");
    EXPECT_EQ(Attribute(xml, {"query", "filter"}, "type"), "1");
    EXPECT_EQ(Attribute(xml, {"query", "filter"}, "page"), "20");
    EXPECT_TRUE(CreateXMLByDataEx(nullptr, "message", 1, {"q"}, "a", "  ", "C2", "T", "t").isEmpty());
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(XmlFrameTest, ErrorReportDescribesTheClientAndCarriesTheMessageAsCData) {
    // The message contains the end mark of a CDATA section, which no section can hold. The builder
    // divides the mark between two sections, two brackets in the first and the closing angle
    // bracket in the second, and the parser joins them into the original message again.
    const QString message = "执行语法错误: a < b & \"c\" ]]> end";
    const QString text = CreateErrorLogXML("", "UpStockData", "20140115103000", message);
    QVXmlDocument doc;
    doc.readFromString(text);
    const QVXmlNode reports = doc.root().child(u"body").child(u"errorReports");
    ASSERT_FALSE(reports.isNull());
    // SetUp leaves UserEnvir.OSName empty, so a report built from the stored client data would not
    // match the names asked from the system here.
    QString osName, osVersion;
    GetSystemInfo(osName, osVersion);
    EXPECT_EQ(reports.attribute(u"osName"), osName + "  (" + GetUserComputerName() + ")")
        << "read from the system when the report is built";
    EXPECT_EQ(reports.attribute(u"osVersion"), osVersion);
    EXPECT_EQ(reports.attribute(u"erpVersion"), "8.0(U)");
    EXPECT_EQ(reports.attribute(u"pluginName"), "Tessaro");
    const QVXmlNode item = reports.child(u"item");
    EXPECT_EQ(item.text(), message);
    EXPECT_TRUE(
        text.contains("errorTime=\"20140115103000\"><![CDATA[执行语法错误: a < b & \"c\" ]]]]><![CDATA[> "
                      "end]]></item>\r\n"))
        << "the message is the whole content of the item: " << text.toStdString();
    EXPECT_TRUE(text.contains("<errorReports osName=\"") && text.contains("\" osVersion=\"") &&
                text.indexOf("osVersion") <
                    text.indexOf("erpName=\"书店ERP\" erpVersion=\"8.0(U)\" pluginName="));
    EXPECT_TRUE(
        text.contains("<item className=\"\" functionName=\"UpStockData\" errorTime=\"20140115103000\">"));
    // Passing true keeps the rows written by CreateErrorLogXML, which the helper filters out by
    // default.
    ASSERT_EQ(messages(true).size(), 1u);
    EXPECT_TRUE(messages(true)[0].logId.startsWith("ErrorLogPost"));
    EXPECT_EQ(messages(true)[0].routine, "CreateErrorLogXML");
    EXPECT_EQ(messages(true)[0].caption, "上传错误信息");
}

TEST_F(XmlFrameTest, ErrorReportOfStoredRowsHasOneItemPerRow) {
    Dataset rows({{"Message_Type", FieldType::String},
                  {"Create_Time", FieldType::DateTime},
                  {"Message", FieldType::Memo}});
    // Message_Type becomes functionName and Create_Time becomes errorTime, written without
    // separators: 8:00 on 16 January 2014 gives 20140116080000. The UTC time is expected to come
    // out unshifted.
    rows.AppendRecord({"UpStockData", QDateTime(QDate(2014, 1, 15), QTime(10, 30), Qt::UTC), "a"});
    rows.AppendRecord({"UpBook", QDateTime(QDate(2014, 1, 16), QTime(8, 0), Qt::UTC), "b"});
    QVXmlDocument doc;
    doc.readFromString(CreateErrorLogXML(rows));
    const auto items = doc.root().child(u"body").child(u"errorReports").children(u"item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].attribute(u"functionName"), "UpBook");
    EXPECT_EQ(items[1].attribute(u"errorTime"), "20140116080000");
    EXPECT_EQ(items[1].text(), "b");
}

TEST_F(XmlFrameTest, LoginDocumentDescribesTheClient) {
    // Unlike the error report, the login document takes the system name from UserEnvir, so
    // changing these fields changes osName.
    UserEnvir.OSName = "Debian";
    UserEnvir.ComputerName = "pc1";
    QVXmlDocument doc;
    doc.readFromString(CreateLoginXML());
    const QVXmlNode context = doc.root().child(u"body").child(u"userContext");
    EXPECT_EQ(context.attribute(u"osName"), "Debian  (pc1)");
    EXPECT_EQ(context.attribute(u"erpVersion"), "8.0(U)");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].caption, "登录信息");
}

TEST_F(XmlFrameTest, CompressWrappersAppendTheCallTypeAndRaiseOnlyWhenAsked) {
    QStringList urls;
    bool answer = true;
    OnPostStrRemoteEvent = [&](const QString& url, const QString&, QString& reply, bool& ok, bool) {
        urls << url;
        reply = "r";
        ok = answer;
    };
    OnPostMultiRemoteEvent = [&](const QString& url, const TMultiPartFormDataStream& form, QString&,
                                 bool& ok) {
        urls << url + "|" + form.last().Name + "=" + QString::fromUtf8(form.last().Data);
        ok = answer;
    };
    // No call type is passed here, and the address is expected to end in callType=2, the value
    // SetUp gives ErpAppType.
    EXPECT_EQ(PostCompress("http://h/x.html?u=1", "<a/>", true), "r");
    PostCompress("http://h/y.html", TMultiPartFormDataStream{}, "3", true);
    // From here on the handler reports failure. The last argument decides what the caller sees:
    // false returns normally, true throws. Both calls still reach the handler, so the z address is
    // listed twice.
    answer = false;
    EXPECT_NO_THROW(PostCompress("http://h/z.html", "<a/>", "5", false));
    try {
        PostCompress("http://h/z.html", "<a/>", "5", true);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), ConnectPlatformFailText);
    }
    EXPECT_EQ(urls, QStringList({"http://h/x.html?u=1&callType=2", "http://h/y.html|callType=3",
                                 "http://h/z.html&callType=5", "http://h/z.html&callType=5"}));
    OnPostStrRemoteEvent = nullptr;
    OnPostMultiRemoteEvent = nullptr;
}

} // namespace
} // namespace tessaro::test
