/*
 * Runs a book download against a simulated platform and a real table set, then checks the mapping
 * and conflict rows kept beside it. A download requests the book list, stores the books as lines
 * of the pseudo order 10000, acknowledges them by id and token, and moves the time mark held in
 * the Receive_Book_Info parameter. The next request sends that mark back as fromCreateTime, so a
 * mark that stays put makes the same batch come again. The simulator records the requests it gets,
 * and tests that download twice clear that record before they look at the second run.
 */
#include "BookBusinessFixture.h"
#include "ComUtils.h"
#include "GbkCodec.h"
#include "TestBookBussiness.h"
#include "database/OtherSetTable.h"

namespace tessaro::test {
namespace {

// Q1 fills the attributes that the column table in the first test checks; Q2 is the sparse case,
// with no author and an empty publishDate, and must still be stored and acknowledged.
const QString kBooks = QStringLiteral(
    "<books ackToken=\"T1\"><books>"
    "<book qmlBookId=\"Q1\" isbn=\"9787020002207\" price=\"59.70\" bookName=\"红楼梦\" author=\"曹雪芹\" "
    "publishDate=\"19961201\" publishComCode=\"P1\" publishComName=\"人民文学出版社\" codeErpCatalog=\"01\" "
    "format=\"32开\" binding=\"平装\" edition=\"1\" pageNum=\"1606\" packageSize=\"20\"/>"
    "<book qmlBookId=\"Q2\" isbn=\"9787101003048\" price=\"20\" bookName=\"史记\" publishDate=\"\"/>"
    "</books><catalogs><catalog code=\"01\" pcode=\"LARKSPAN_ROOT\" name=\"文学\" pname=\"全部\"/></catalogs>"
    "</books>");

class BookDownloadTest : public BookBusinessFixture {
protected:
    void SetUp() override {
        BookBusinessFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the lines below would run on a fixture that was not set up.
        if (IsSkipped())
            return;
        // The space and the ampersand make escaping visible: the id must arrive as DB%201%26x in a
        // URL but unchanged as a form part.
        SaveOtherSetValue(OtherSetKeys::DBIDName, "DB 1&x");
        // The second argument is the reply's time and becomes the new mark: 20131202103000 is
        // stored as 2013-12-02 10:30:00.
        sim.setUrlReply("/book/download.html", Ok(kBooks, "20131202103000"));
        sim.setUrlReply("/book/download/ack.html", Ok());
    }
    QString Mark() const {
        return Scalar(QStringLiteral("select Param_Value from %1 where Param_Name = 'Receive_Book_Info'")
                          .arg(DataTable->GetKX_CONTEXT_PARAM()));
    }
    // Returns the first part of that name. The fallback text keeps an absent part apart from an
    // empty one, so a check for "" also proves that the part was sent.
    static QString Part(const TRecordedRequest& ARequest, const char* AName) {
        for (const auto& [name, data] : ARequest.Parts)
            if (name == QLatin1String(AName))
                return QString::fromUtf8(data);
        return QStringLiteral("<missing>");
    }
    // The column name is put into the SQL text because a bind parameter can only stand for a
    // value; the two ids are bound.
    QString Item(const QString& AOrder, const QString& AItem, const QString& AColumn) const {
        return Scalar(QStringLiteral("select %1 from %2 where ORDER_ID = :o and ITEM_ID = :i")
                          .arg(AColumn, DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                      TSqlParams{AOrder, AItem});
    }

    TestBookBussiness book;
};

TEST_F(BookDownloadTest, ADownloadStoresTheBooksAcknowledgesThemAndMovesTheMark) {
    std::unique_ptr<Dataset> books;
    ASSERT_TRUE(book.DownLoadBook(books));
    ASSERT_TRUE(books);
    EXPECT_EQ(books->RecordCount(), 2);

    const auto requests = sim.requests();
    // Has to be an ASSERT: the lines below index both requests and would read past the end if one
    // were missing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Path, "/book/download.html");
    // No mark is stored yet, so the start time is left out of the request altogether instead of
    // being sent empty.
    EXPECT_FALSE(requests[0].Target.contains("fromCreateTime"));
    EXPECT_TRUE(requests[0].Target.endsWith("&dbid=DB%201%26x")) << requests[0].Target.toStdString();
    EXPECT_EQ(requests[1].Path, "/book/download/ack.html");
    EXPECT_EQ(Part(requests[1], "bookIds"), "Q1,Q2");
    EXPECT_EQ(Part(requests[1], "hasError"), "0");
    EXPECT_EQ(Part(requests[1], "errorMsg"), "");
    EXPECT_EQ(Part(requests[1], "ackToken"), "T1");
    EXPECT_EQ(Part(requests[1], "dbid"), "DB 1&x");
    EXPECT_EQ(Mark(), "2013-12-02 10:30:00");

    // Pairs each column with the text expected from Q1. Some values are derived: isbn also fills
    // StandISBN, the id and name are repeated in RBookID and RBookName, PublishName takes the
    // publisher's code, and publishDate 19961201 becomes a full timestamp.
    const struct {
        const char* column;
        const char* value;
    } columns[] = {
        {"BOOK_ID", "Q1"},
        {"ISBN", "9787020002207"},
        {"Book_Name", "红楼梦"},
        {"Author", "曹雪芹"},
        {"PublishName", "P1"},
        {"PublishComName", "人民文学出版社"},
        {"BookType", "01"},
        {"KBID", "32开"},
        {"ZZID", "平装"},
        {"BCID", "1"},
        {"PageCount", "1606"},
        {"PackageSize", "20"},
        {"StandISBN", "9787020002207"},
        {"RBookID", "Q1"},
        {"RBookName", "红楼梦"},
        {"DetailState", "10000"},
        {"PublishDate", "1996-12-01 00:00:00"},
    };
    for (const auto& c : columns)
        EXPECT_EQ(Item("10000", "Q1", c.column), QString::fromUtf8(c.value)) << c.column;
    // Compared as a number, so that 59.70 and 59.7 count as the same price.
    EXPECT_EQ(Item("10000", "Q1", "PRICE").toDouble(), 59.7);

    const QString orders = DataTable->GetKX_RECEIVE_ORDER();
    // IsBook is 0 after the first download and 1 after the second, which is checked at the end of
    // this test.
    EXPECT_EQ(
        Scalar(QStringLiteral("select IsBook || '/' || postscript || '/' || State from %1 where ORDER_ID = "
                              "'10000'")
                   .arg(orders)),
        "0/图书下载用/10000");
    ASSERT_EQ(book.CheckedBookTypes.size(), 1u);
    EXPECT_EQ(book.CheckedBookTypes[0], (std::array<QString, 4>{"01", "LARKSPAN_ROOT", "文学", "全部"}));

    // The next download starts at the mark, updates the same rows and marks the pseudo order.
    sim.clearRequests();
    // The same dataset is handed in again, so the two rows of the first run are removed
    // beforehand.
    books->EmptyDataSet();
    ASSERT_TRUE(book.DownLoadBook(books));
    EXPECT_TRUE(sim.requests()[0].Target.contains("&fromCreateTime=20131202103000&dbid="));
    // Still two rows: Q1 and Q2 were found by order and item id and updated, not inserted a second
    // time.
    EXPECT_EQ(Count(DataTable->GetKX_RECEIVE_ORDER_ITEM()), 2);
    EXPECT_EQ(Scalar(QStringLiteral("select IsBook from %1 where ORDER_ID = '10000'").arg(orders)), "1");
}

// An item id is unique only within its order. The download must look for Q1 under order 10000, or
// it would overwrite the line of order O1; the empty DetailState shows that no column of that line
// was filled.
TEST_F(BookDownloadTest, ARealOrderLineWithTheSameItemIdIsLeftAlone) {
    DBAccess->ExcSql(
        QStringLiteral("insert into %1 (ORDER_ID, ITEM_ID, BOOK_NAME) values ('O1', 'Q1', 'real')")
            .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
        TSqlParams{});
    std::unique_ptr<Dataset> books;
    ASSERT_TRUE(book.DownLoadBook(books));
    EXPECT_EQ(Item("O1", "Q1", "BOOK_NAME"), "real");
    EXPECT_EQ(Item("O1", "Q1", "DetailState"), "");
    EXPECT_EQ(Item("10000", "Q1", "BOOK_NAME"), "红楼梦");
}

TEST_F(BookDownloadTest, NoBooksOrARefusedReplySendNoAcknowledgement) {
    UpdateParamValue("Receive_Book_Info", "2013-01-01 00:00:00");
    // Covers a successful reply with an empty list and a refusal. Both give false, and the single
    // recorded request is the download itself, so nothing was acknowledged and the mark stays.
    for (const QString& reply : {Ok("<books ackToken=\"T\"><books/></books>"), Refused("101")}) {
        sim.clearRequests();
        sim.setUrlReply("/book/download.html", reply);
        std::unique_ptr<Dataset> books;
        EXPECT_FALSE(book.DownLoadBook(books));
        EXPECT_EQ(sim.requestCount(), 1);
        EXPECT_EQ(Mark(), "2013-01-01 00:00:00");
    }
}

TEST_F(BookDownloadTest, AReplyPastTheDecodeLimitIsNotAcknowledgedAndComesAgain) {
    UpdateParamValue("Receive_Book_Info", "2013-01-01 00:00:00");
    console->SetDecodeLimit(256 * 1024);
    // A few KB that inflate to 4 MB: an ordinary reply with a padding that never ends.
    const QByteArray huge =
        Gbk::encode(Ok(kBooks, "20131202103000"))
            .replace("<books ackToken", QByteArray(4 * 1024 * 1024, ' ') + "<books ackToken");
    sim.setUrlReplyBytes("/book/download.html", TCompress().EncodeOutString(huge));
    std::unique_ptr<Dataset> books;
    EXPECT_FALSE(book.DownLoadBook(books));
    // The oversized reply is asked for three times before the download gives up.
    EXPECT_EQ(RequestsTo("/book/download.html").size(), 3u);
    EXPECT_TRUE(RequestsTo("/book/download/ack.html").empty());
    EXPECT_EQ(Mark(), "2013-01-01 00:00:00");
    EXPECT_EQ(Count(DataTable->GetKX_RECEIVE_ORDER_ITEM()), 0);

    // The next download asks for the same batch again and takes it once it fits.
    sim.clearRequests();
    sim.setUrlReply("/book/download.html", Ok(kBooks, "20131202103000"));
    ASSERT_TRUE(book.DownLoadBook(books));
    // The unchanged mark 2013-01-01 00:00:00 is sent as 20130101000000. The low decode limit still
    // applies here, and the plain reply fits within it.
    EXPECT_TRUE(sim.requests()[0].Target.contains("&fromCreateTime=20130101000000&dbid="));
    EXPECT_EQ(RequestsTo("/book/download/ack.html").size(), 1u);
    EXPECT_EQ(Mark(), "2013-12-02 10:30:00");
}

TEST_F(BookDownloadTest, ARefusedAcknowledgementIsAnsweredWithAnErrorAndKeepsTheMark) {
    const QString refusal = Refused("305");
    int acks = 0;
    // Refuses the first acknowledgement and accepts the second. The lambda holds acks and refusal
    // by reference, so both must live as long as the responder can be called.
    sim.setUrlResponder("/book/download/ack.html",
                        [&](const TRecordedRequest&) { return ++acks == 1 ? refusal : Ok(); });
    std::unique_ptr<Dataset> books;
    // False although the second acknowledgement is accepted: that one only reports the error.
    EXPECT_FALSE(book.DownLoadBook(books));
    const auto sent = RequestsTo("/book/download/ack.html");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Part(sent[1], "hasError"), "1");
    // The platform gets its own refusal back as the error text, whole and unchanged.
    EXPECT_EQ(Part(sent[1], "errorMsg"), refusal);
    EXPECT_EQ(Part(sent[1], "bookIds"), "Q1,Q2");
    EXPECT_EQ(Part(sent[1], "ackToken"), "T1");
    EXPECT_EQ(Mark(), "");
    // The books were stored and come again with the next download, which updates them.
    EXPECT_EQ(Count(DataTable->GetKX_RECEIVE_ORDER_ITEM()), 2);
}

TEST_F(BookDownloadTest, AFailureAfterTheReplyIsReportedToThePlatform) {
    // With the order table renamed, the reply arrives intact but storing it fails, which leads to
    // the error branch after the download.
    Direct("alter table zcd34.kx_receive_order rename to kx_receive_order_away");
    std::unique_ptr<Dataset> books;
    EXPECT_TRUE(book.DownLoadBook(books)) << "the result is that of the accepted error acknowledgement";
    // Renamed back before the ASSERT below, which could leave the test early and keep the table
    // away.
    Direct("alter table zcd34.kx_receive_order_away rename to kx_receive_order");
    const auto sent = RequestsTo("/book/download/ack.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Part(sent[0], "hasError"), "1");
    // The statement that failed must not reach the platform; the failure is recorded in the local
    // error log instead, as the last check shows.
    EXPECT_FALSE(Part(sent[0], "errorMsg").contains("insert", Qt::CaseInsensitive));
    EXPECT_EQ(Mark(), "");
    EXPECT_GE(Count(DataTable->GetT_Error_LOG(), "MESSAGE_Type = 'DownLoadBook'"), 1);
}

// The size of 1 after two calls shows that a reply without catalogs hands nothing on, not even an
// empty entry.
TEST_F(BookDownloadTest, CategoriesAreHandedOnlyWhenTheReplyHasThem) {
    EXPECT_TRUE(book.CheckBookTypeByLoadBook(Ok(kBooks)));
    EXPECT_FALSE(book.CheckBookTypeByLoadBook(Ok("<books><books/></books>")));
    EXPECT_EQ(book.CheckedBookTypes.size(), 1u);
}

class BookMappingTest : public BookBusinessFixture {
protected:
    TestBookBussiness book;
};

TEST_F(BookMappingTest, AMappingIsOneRowPerBookAndCompany) {
    const QString mapping = DataTable->GetKX_BOOK_MAPPING();
    // Without a platform book id, the third argument, there is nothing to map: the call returns
    // false and writes no row.
    EXPECT_FALSE(book.AddBookMapping("B1", "978", "", "", "2"));
    EXPECT_EQ(Count(mapping), 0);

    EXPECT_TRUE(book.AddBookMapping("B1", "9787020002207", "R1", "", "2"));
    EXPECT_TRUE(book.AddBookMapping("B1", "9787101003048", "R2", "", "30"));
    EXPECT_TRUE(book.AddBookMapping("B1", "", "R3", "C9", "5"));
    // Turns the empty company into null, so the next call proves that both count as the same key
    // and does not add a third row.
    DBAccess->ExcSql(QStringLiteral("update %1 set Company_ID = null where Company_ID = ''").arg(mapping),
                     TSqlParams{});
    EXPECT_TRUE(book.AddBookMapping("B1", "9787101003049", "R4", "", "7"));
    EXPECT_EQ(Count(mapping), 2);
    // ISBN and book id come from the last call, but the flag is still the 2 of the first insert:
    // the later 30 and 7 were not taken over by the updates.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select EXT_ISBN || '/' || RBOOK_ID || '/' || Flag from %1 where Company_ID is null")
                         .arg(mapping)),
              "9787101003049/R4/2");
}

TEST_F(BookMappingTest, FlagOneTakesTheDownloadedBookOutOfTheCount) {
    const QString items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    DBAccess->ExcSql(
        QStringLiteral("insert into %1 (ORDER_ID, ITEM_ID, RBookID, IsProblem) values ('10000', 'R1', "
                       "'R1', 0), ('10000', 'R2', 'R2', 0), ('10000', 'R3', 'R3', null), ('O1', 'R2', "
                       "'R2', 0)")
            .arg(items),
        TSqlParams{});
    // Two of the four rows count: R3 has a null IsProblem, and the second R2 row belongs to order
    // O1.
    EXPECT_EQ(book.GetDownBookCount(), 2);
    book.AddBookMapping("B1", "", "R1", "", "2");
    EXPECT_EQ(book.GetDownBookCount(), 2);
    // Flag 1 takes R2 out of the count, while flag 2 above left R1 in. The change is limited to
    // order 10000, so the O1 line with the same book keeps its 0.
    book.AddBookMapping("B2", "", "R2", "", "1");
    EXPECT_EQ(book.GetDownBookCount(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("select IsProblem from %1 where ORDER_ID = 'O1'").arg(items)), "0");
}

TEST_F(BookMappingTest, ConflictRowsAreReadAndRemovedPerBook) {
    const QString conflicts = DataTable->GetT_ConflictBook();
    DBAccess->ExcSql(
        QStringLiteral("insert into %1 (LBookId, RBookId, BookName) values ('B1', 'S1', 'a'), ('B1', "
                       "'S2', 'b'), ('B1', 'S3', 'c'), ('B2', 'S1', 'a')")
            .arg(conflicts),
        TSqlParams{});
    // Counts local books, not rows: four rows belong to B1 and B2.
    EXPECT_EQ(book.GetConflictBookCount(), 2);
    std::unique_ptr<Dataset> rows = std::make_unique<Dataset>();
    // An empty id clears the dataset passed in, so callers must test the pointer before they use
    // it.
    book.GetRBookByLBookId(rows, "");
    EXPECT_FALSE(rows);
    book.GetRBookByLBookId(rows, "B1");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(rows->FieldNames(),
              (QStringList{"rbookid", "isbn", "bookname", "price", "publishcomname", "publishdate"}));
    book.DeleteRecord("B1");
    EXPECT_EQ(book.GetConflictBookCount(), 1);
}

} // namespace
} // namespace tessaro::test
