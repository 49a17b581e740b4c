/*
 * Checks the walk that turns an XML reply into dataset rows. A TFrmXMLFrame describes the reply
 * level by level: the element name, the attributes to read, the fields to fill, the dataset for
 * the rows and the key taken over from the parent row. CreateDataByDeCompress checks the head,
 * follows the levels down and fills the datasets, which belong to the test and are only pointed to
 * by the frame. A bad value costs one row with its children, while a bad key or an unreadable
 * reply ends the walk. Both are written to the error log, which the tests read back.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "LocalDBFixture.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/fmXMLFrame_Reply.h"

#include <QTemporaryDir>

namespace tessaro::test {
namespace {

// The message element is left open, and each reply built on it must close it. It has to stay above
// kOrders, because constants in one source file are initialised in the order they are defined.
const QString kHead = QStringLiteral("<message><head successful=\"1\"/>");

// Three orders with two books each, the books keyed by the order's id.
const QString kOrders = kHead + QStringLiteral(R"(<body><bookResult>
  <books id="A" createTime="20140115102030"><book isbn="9787111111111" publishDate="20131201"/><book isbn="9787222222222" publishDate=""/></books>
  <books id="B" createTime=""><book isbn="9787333333333"/><book isbn="9787444444444"/></books>
  <books id="C" createTime="20140116000000"><book isbn="9787555555555"/><book isbn="9787666666666"/></books>
</bookResult></body></message>)");

// Positions are not added to calls, so the list shows just the framing calls around the walk.
// maxSeen keeps the highest position after the display has been set back to 0.
class RecordingProgress : public TProgressDisplay {
public:
    void SetCaption(const QString& AText) override { calls << "caption:" + AText; }
    void SetVisible(bool AVisible) override { calls << QString("visible:%1").arg(AVisible); }
    void SetPosition(int APosition) override {
        position = APosition;
        maxSeen = std::max(maxSeen, APosition);
    }
    int Position() const override { return position; }
    void SetMax(int AMax) override { calls << QString("max:%1").arg(AMax); }

    QStringList calls;
    int position = 0;
    int maxSeen = 0;
};

// The walk logs through the real writers, so it runs against the test cluster.
class ReplyDatasetTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(home.isValid());
        // The home folder is redirected to a temporary one, so files written under it vanish with
        // the test.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        // A process-wide switch that changes how ISBNs are stored. It is reset here and in
        // TearDown so that one test's setting cannot reach the next.
        IsISBNTo10 = false;
    }
    void TearDown() override {
        IsISBNTo10 = false;
        qunsetenv("TESSARO_HOME");
        LocalDBFixture::TearDown();
    }
    // message / body / bookResult / books / book: rows at levels 3 and 4.
    void ordersFrame(TFrmXMLFrame& frame) {
        // Must come first, because it gives DataSets its size (one entry per level) and entries 3
        // and 4 are assigned below.
        frame.SetNodeLevel(5);
        frame.NodeNames = {"message", "body", "bookResult", "books", "book"};
        // Attributes and fields are separated by semicolons and paired by position, so id fills
        // ORDER_ID and createTime fills CREATE_TIME. isbn is listed twice because it fills both
        // ISBN and StandISBN.
        frame.XmlNames = {"", "", "", "id;createTime", "isbn;publishDate;isbn"};
        frame.FieldNames = {"", "", "", "ORDER_ID;CREATE_TIME", "ISBN;PUBLISH_DATE;StandISBN"};
        // The key of level 4 is copied from the row of its parent: a book under order "A" gets
        // ORDER_ID "A", although the book element has no such attribute.
        frame.KeyFields = {"", "", "", "", "ORDER_ID"};
        frame.DataSets[3] = &orders;
        frame.DataSets[4] = &books;
    }
    // Counts by title alone, whatever id the entry was logged under.
    int errorRows(const QString& title) {
        return DBAccess
            ->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() + " WHERE MessageTitle = :t",
                          {title})
            ->RecordCount();
    }

    QTemporaryDir home;
    Dataset orders{{{"ORDER_ID", FieldType::String, 20}, {"CREATE_TIME", FieldType::String, 20}}};
    Dataset books{{{"ORDER_ID", FieldType::String, 20},
                   {"ISBN", FieldType::String, 20},
                   {"PUBLISH_DATE", FieldType::String, 20},
                   {"StandISBN", FieldType::String, 20}}};
};

TEST_F(ReplyDatasetTest, ParentsAndTheirChildrenBecomeRowsWithTheKeyCopied) {
    TFrmXMLFrame frame;
    ordersFrame(frame);
    RecordingProgress progress;
    EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, kOrders, "Walk1", "LoadBooks", "t", kOrders, &progress),
              DeCompressResult::Done);
    ASSERT_EQ(orders.RecordCount(), 3);
    ASSERT_EQ(books.RecordCount(), 6);
    // Two books per order in document order, so a key carried over from the wrong parent shows up
    // at once.
    const char* keys[] = {"A", "A", "B", "B", "C", "C"};
    books.First();
    for (const char* key : keys) {
        EXPECT_EQ(books.FieldByName("ORDER_ID").AsString(), key);
        books.Next();
    }
    orders.First();
    EXPECT_EQ(orders.FieldByName("CREATE_TIME").AsString(), "2014-01-15 10:20:30");
    orders.Next();
    // An empty time is stored as empty text and does not cost the row.
    EXPECT_EQ(orders.FieldByName("CREATE_TIME").AsString(), "");
    books.First();
    EXPECT_EQ(books.FieldByName("PUBLISH_DATE").AsString(), "2013-12-01");
    EXPECT_EQ(books.FieldByName("ISBN").AsString(), "9787111111111");
    // The maximum is 3, the number of orders, not 6 for the books. Caption, visibility and maximum
    // are all set back at the end. A bool given to arg() is written as 1 or 0.
    EXPECT_EQ(progress.calls, QStringList({QStringLiteral("caption:正在生成本地数据"), "visible:1", "max:3",
                                           "caption:", "visible:0", "max:0"}));
    EXPECT_EQ(progress.maxSeen, 3);
    EXPECT_EQ(progress.position, 0);
    // The reply was logged under the caller's id.
    EXPECT_EQ(DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetT_MSG_LOG() + " WHERE LOG_ID = 'Walk1'")
                  ->RecordCount(),
              1);
}

TEST_F(ReplyDatasetTest, IsbnsFollowTheErpExceptIntoStandIsbn) {
    IsISBNTo10 = true;
    TFrmXMLFrame frame;
    ordersFrame(frame);
    CreateDataByDeCompress(nullptr, frame, kOrders, "Walk2", "LoadBooks", "t", {});
    books.First();
    // Both fields come from the same attribute, but the conversion to ten digits skips StandISBN,
    // which keeps the value as sent.
    EXPECT_EQ(books.FieldByName("ISBN").AsString(), Set13To10("9787111111111"));
    EXPECT_EQ(books.FieldByName("ISBN").AsString().size(), 10);
    EXPECT_EQ(books.FieldByName("StandISBN").AsString(), "9787111111111");
}

TEST(ReplyValueTest, AttributeNamesDecideTheConversion) {
    IsISBNTo10 = false;
    // The whole attribute name decides, in any case: updateDateTime and bookIsbn merely contain a
    // known name and pass through unchanged. A time of all zeros becomes empty. An ISBN meant for
    // the field standisbn is not converted.
    const struct {
        const char* attribute;
        const char* field;
        const char* value;
        QString stored;
    } cases[] = {
        {"createTime", "F", "20140115102030", "2014-01-15 10:20:30"},
        {"CREATETIME", "F", "20140115102030", "2014-01-15 10:20:30"},
        {"createTime", "F", "00000000000000", ""},
        {"publishDate", "F", "20131201", "2013-12-01"},
        {"publishDate", "F", "", ""},
        {"updateDateTime", "F", "20140115102030", "20140115102030"},
        {"isbn", "F", "7111111111", Set10To13("7111111111")},
        {"isbn", "standisbn", "7111111111", "7111111111"},
        {"bookIsbn", "F", "7111111111", "7111111111"},
        {"price", "F", "1250", "1250"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyValueToField(c.attribute, c.field, c.value), c.stored)
            << c.attribute << "=" << c.value;
    // Inside a walk this same error is what drops the row of order "A" in
    // ARowThatCannotBeFilledIsDroppedWithItsChildren.
    EXPECT_THROW(ReplyValueToField("createTime", "F", "2014x"), EConvertError);
}

TEST_F(ReplyDatasetTest, RejectedOrEmptyRepliesAddNothing) {
    // An empty, blank or refused reply is Rejected. One whose head is accepted but whose levels
    // cannot be followed is Failed.
    const struct {
        QString reply;
        int result;
    } cases[] = {
        {"", DeCompressResult::Rejected},
        {"   ", DeCompressResult::Rejected},
        {"<message><head successful=\"0\" errorCode=\"102\"/><body><bookResult/></body></message>",
         DeCompressResult::Rejected},
        {kHead + "<body/></message>", DeCompressResult::Failed}, // no "bookResult" under body
    };
    for (const auto& c : cases) {
        TFrmXMLFrame frame;
        ordersFrame(frame);
        EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, c.reply, "Walk3", "R", "t", {}), c.result)
            << c.reply.toStdString();
    }
    EXPECT_EQ(orders.RecordCount(), 0);
    EXPECT_EQ(books.RecordCount(), 0);
    // Even the Failed case leaves no entry under this title, unlike the unreadable reply in the
    // next test.
    EXPECT_EQ(errorRows(QStringLiteral("解析XML报文生成数据集")), 0);
}

TEST_F(ReplyDatasetTest, AnUnreadableReplyIsLoggedAndGivesZero) {
    TFrmXMLFrame frame;
    ordersFrame(frame);
    // The entry is found by the id passed in, so a failure can be traced back to its call.
    EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, "<message><head", "Walk4", "R", "t", {}),
              DeCompressResult::Failed);
    const auto logged =
        DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() + " WHERE LOG_ID = 'Walk4'");
    ASSERT_EQ(logged->RecordCount(), 1);
    EXPECT_EQ(logged->FieldByName("MESSAGE_Type").AsString(), "CreateDataByDeCompress");
    EXPECT_EQ(logged->FieldByName("MessageTitle").AsString(), QStringLiteral("解析XML报文生成数据集"));
}

TEST_F(ReplyDatasetTest, ARowThatCannotBeFilledIsDroppedWithItsChildren) {
    TFrmXMLFrame frame;
    ordersFrame(frame);
    const QString reply = kHead + QStringLiteral(R"(<body><bookResult>
      <books id="A" createTime="2014x"><book isbn="1"/></books>
      <books id="B" createTime="20140115102030"><book isbn="2"/></books>
    </bookResult></body></message>)");
    // "2014x" cannot be converted, so order A goes together with its book, and B is still read.
    // The result is Done despite the loss, and only the error log tells of it.
    EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, reply, "Walk5", "R", "t", {}), DeCompressResult::Done);
    ASSERT_EQ(orders.RecordCount(), 1);
    EXPECT_EQ(orders.FieldByName("ORDER_ID").AsString(), "B");
    ASSERT_EQ(books.RecordCount(), 1);
    EXPECT_EQ(books.FieldByName("ORDER_ID").AsString(), "B");
    EXPECT_EQ(errorRows(QStringLiteral("解析XML报文生成数据集")), 1);
}

TEST_F(ReplyDatasetTest, PassThroughLevelsFollowTheFirstElementOnly) {
    // Messages under the first "receiveMessages" only; a level with a dataset collects all of its name.
    TFrmXMLFrame frame;
    // The dataset sits on the last level. The three levels above it only lead there, and for each
    // of them the first matching element is followed.
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", "receiveMessages", "receiveMessage"};
    frame.XmlNames = {"", "", "", "sendCompanyId;content"};
    frame.FieldNames = {"", "", "", "COMPANY_ID;MSG_CONTENT"};
    Dataset messages({{"COMPANY_ID", FieldType::String, 20}, {"MSG_CONTENT", FieldType::String, 50}});
    frame.DataSets[3] = &messages;
    const QString reply = kHead + QStringLiteral(R"(<body>
      <receiveMessages><receiveMessage sendCompanyId="1" content="你好"/><receiveMessage sendCompanyId="2"/></receiveMessages>
      <receiveMessages><receiveMessage sendCompanyId="3"/></receiveMessages></body></message>)");
    EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, reply, "Walk6", "R", "t", {}), DeCompressResult::Done);
    // Two rows and not three: the message from company 3 lies under the second receiveMessages.
    // The missing content attribute of the second message gives an empty field.
    ASSERT_EQ(messages.RecordCount(), 2);
    messages.First();
    EXPECT_EQ(messages.FieldByName("MSG_CONTENT").AsString(), QStringLiteral("你好"));
    messages.Next();
    EXPECT_EQ(messages.FieldByName("MSG_CONTENT").AsString(), "");

    TFrmXMLFrame none;
    // A single level without a dataset is a valid frame: the walk has nothing to fill and still
    // ends as Done.
    none.SetNodeLevel(1);
    EXPECT_EQ(none.DataSets.size(), 1u);
    EXPECT_EQ(CreateDataByDeCompress(nullptr, none, reply, "Walk7", "R", "t", {}), DeCompressResult::Done);
}

TEST_F(ReplyDatasetTest, AChildKeyThatCannotBeCopiedEndsTheWalk) {
    TFrmXMLFrame frame;
    ordersFrame(frame);
    // The parent dataset has no such field, so the first book fails when its key is to be copied.
    frame.KeyFields[4] = "NO_SUCH_KEY";
    EXPECT_EQ(CreateDataByDeCompress(nullptr, frame, kOrders, "Walk8", "R", "t", {}),
              DeCompressResult::Failed);
    // Order A was added before its first book failed, and it stays. B and C are never reached, so
    // Failed can leave rows behind that the caller has to deal with.
    EXPECT_EQ(orders.RecordCount(), 1);
    EXPECT_EQ(books.RecordCount(), 0); // no child is left without its key
    EXPECT_EQ(errorRows(QStringLiteral("解析XML报文生成数据集")), 1);
}

} // namespace
} // namespace tessaro::test
