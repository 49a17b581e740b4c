/*
 * Checks how UpLocalBook sends local book rows to a simulated platform and what it leaves behind.
 * A test builds a source dataset, passes it through Upload, then compares the requests the
 * simulator recorded, the window messages the dispatcher recorded, the rows in the local tables
 * and what remains of the source. The upload takes rows out of the source as it goes, so a second
 * upload needs a newly built one. Replies come from responders registered in SetUp; a test changes
 * the catalogue reply by assigning answer before it uploads.
 */
#include "BookBusinessFixture.h"
#include "Definition.h"
#include "TestBookBussiness.h"
#include "uMsgUtils.h"

#include <atomic>

namespace tessaro::test {
namespace {

// A book row: id, title, ISBN, price, publication date, pages and entry date; the rest fixed.
struct BookRow {
    // All values stay raw text, so a test can hand over a price of "abc" or a date of "not a date"
    // and see what the conversion falls back to.
    QString id, name, isbn, price, published, pages, entered;
};

class CatalogueUploadTest : public BookBusinessFixture {
protected:
    void SetUp() override {
        BookBusinessFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested again
        // here before the simulator is used.
        if (IsSkipped())
            return;
        // The upload posts the categories to this address before the first book, so it needs a
        // reply even in tests that look at books alone.
        sim.setUrlReply("/comBookCatalog.html", Ok());
        // Links every book to "Q" + its ERP id, unless a test says otherwise.
        sim.setRouterResponder("combook.upload", [this](const TRecordedRequest& r) {
            // The responder looks at answer when a request arrives, not when it is registered, so
            // a test can still set it after SetUp has run.
            const QString id = r.value("erpBookId");
            if (answer)
                return answer(id);
            // One arg call fills both %1 marks: B0001 comes back linked to QB0001.
            return QStringLiteral(
                       "<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
                .arg(id);
        });
        // The goods id repeats the ISBN as it was sent, which lets a test see from the stored id
        // that the thirteen-digit form went out.
        sim.setRouterResponder("b2c.combook.upload", [](const TRecordedRequest& r) {
            return QStringLiteral("<b2cCombookUploadResponse goodsId=\"G-%1\" result=\"1\"/>")
                .arg(r.value("isbn"));
        });
        // Differs from the default progress handle 5, so a message's target tells which of the two
        // windows it was meant for.
        MainFormHandle = 77;
    }
    // These are globals, so they are put back here or the next test would start with them.
    void TearDown() override {
        MainFormHandle = 0;
        ErpAppType.clear();
        BookBusinessFixture::TearDown();
    }

    // The values are positional and must follow the column order of EmptyBookRows. "01" goes out
    // as codeErpCatalog in the catalogue upload, while the last value, "C9", goes out as catalogId
    // in the shop upload.
    static std::unique_ptr<Dataset> Source(const std::vector<BookRow>& ARows) {
        auto source = EmptyBookRows();
        for (const BookRow& b : ARows)
            source->AppendRecord({b.id, b.name, b.isbn, b.price, b.published, "人民文学出版社", "曹雪芹",
                                  "01", "32", "P", "1", b.pages, "20", "IN-" + b.id, "7", b.entered, "", "",
                                  "C9"});
        return source;
    }
    // The ISBN has ten digits on purpose: the upload is expected to send and store it as
    // 9787020002207, with the 978 prefix and a new check digit.
    static BookRow Book(const QString& AId) {
        return {AId, "红楼梦", "7020002201", "59.7", "1996-12-01", "1606", "2013-05-01 10:00:00"};
    }
    // Gives the upload an empty work dataset with the layout of the source, or one without columns
    // when the source is null. The work dataset lives for this call alone, and AConflicts receives
    // the ids of books that met similar ones.
    bool Upload(Dataset* ASource, QStringList& AConflicts, bool AIsB2C = false, THandle AProgress = 5) {
        auto work = ASource ? ASource->CloneLayout() : std::make_unique<Dataset>();
        return book.UpLocalBook(ASource, *work, AConflicts, false, "1", AProgress, AIsB2C);
    }
    // Returns copies in the order recorded, sent and posted messages alike; a test that cares
    // about the difference checks kind itself.
    std::vector<RecordingDispatcher::Entry> Messages(unsigned AMsg) const {
        std::vector<RecordingDispatcher::Entry> hits;
        for (const auto& e : windows->Entries())
            if (e.message.Msg == AMsg)
                hits.push_back(e);
        return hits;
    }

    // Maps an ERP book id to the whole reply text. While it is empty, the linking reply from SetUp
    // is used.
    std::function<QString(const QString&)> answer;
    TestBookBussiness book;
};

TEST_F(CatalogueUploadTest, AnEmptySourceOnlyClosesTheProgressWindow) {
    QStringList conflicts;
    const auto empty = Source({});
    EXPECT_FALSE(Upload(empty.get(), conflicts));
    EXPECT_FALSE(Upload(nullptr, conflicts));
    const auto entries = windows->Entries();
    // Two uploads, one with no rows and one with a null source, each leave a single message.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.kind, RecordingDispatcher::Kind::Send);
        EXPECT_EQ(e.target, 5);
        EXPECT_EQ(e.message.Msg, WM_WAIT_HIDE);
    }
    // With nothing to upload, not even the categories are sent.
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(CatalogueUploadTest, LinkedBooksGetTheirMappingAndStandardIsbnRowWithProgress) {
    const auto source = Source({Book("B0001"), Book("B0002")});
    QStringList conflicts;
    EXPECT_TRUE(Upload(source.get(), conflicts));
    // Uploaded books are removed from the source, so an empty source means that both rows were
    // handled.
    EXPECT_TRUE(source->IsEmpty());
    EXPECT_TRUE(conflicts.isEmpty());

    const auto requests = sim.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Path, "/comBookCatalog.html") << "the categories go up before the books";
    EXPECT_EQ(requests[1].value("erpBookId"), "B0001");
    EXPECT_EQ(requests[2].value("erpBookId"), "B0002");

    const auto entries = windows->Entries();
    // The expected sequence is show, one progress message per book, hide. Showing is sent and so
    // finishes before the upload goes on, while progress is posted and does not wait for the
    // window.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Send);
    EXPECT_EQ(entries[0].message.Msg, WM_WAIT_SHOW);
    EXPECT_EQ(entries[0].message.WParam, 1);
    EXPECT_EQ(entries[0].message.LParam, 2);
    for (int i : {1, 2}) {
        EXPECT_EQ(entries[i].kind, RecordingDispatcher::Kind::Post);
        EXPECT_EQ(entries[i].message.Msg, WM_LOCAL_BOOK_UPLOAD_DONE);
        EXPECT_EQ(entries[i].message.LParam, 1);
    }
    EXPECT_EQ(entries[3].message.Msg, WM_WAIT_HIDE);
    // This message belongs to uploads that met similar books, so a run without conflicts must not
    // produce it.
    EXPECT_TRUE(Messages(WM_LOCAL_BOOK_UPLOADED).empty());

    const QString mapping = DataTable->GetKX_BOOK_MAPPING();
    EXPECT_EQ(Count(mapping), 2);
    // In SQL, joining text with NULL gives NULL, so coalesce keeps an unset Company_ID from wiping
    // out the other two values. The expected text therefore ends in a bare slash.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select RBOOK_ID || '/' || Flag || '/' || coalesce(Company_ID, '') from %1 where "
                         "LBOOK_ID = 'B0001'")
                         .arg(mapping)),
              "QB0001/6/");
    const QString standard = DataTable->GetKX_StandBookISBN();
    EXPECT_EQ(Scalar(QStringLiteral("select ISBN from %1 where BookID = 'B0001'").arg(standard)),
              "9787020002207");
    // The time stored is the book's own entry date from the source row, not the moment of the
    // upload.
    EXPECT_EQ(
        Scalar(QStringLiteral("select LastUpdateDateTime from %1 where BookID = 'B0001'").arg(standard)),
        "2013-05-01 10:00:00");
}

// The three rows cover a complete book, one with unreadable or missing values and one that is
// nearly empty, so each conversion can be seen with its fallback.
TEST_F(CatalogueUploadTest, TheRequestCarriesTheFieldsInOrderWithConvertedValues) {
    const auto source =
        Source({{"B0001", "红楼梦", "7020002201", "12.5", "1996-12-01", "1606", "2013-05-01 10:00:00"},
                {"B0002", "三国", "", "19.99", "not a date", "", ""},
                {"B0003", "水浒", "", "abc", "", "", ""}});
    QStringList conflicts;
    Upload(source.get(), conflicts);
    const auto sent = RequestsTo("combook.upload");
    ASSERT_EQ(sent.size(), 3u);
    const QStringList fields = {
        "qmlBookId",      "erpBookId",   "isbn",           "bookName",      "price",       "author",
        "publishCompany", "publishDate", "codeErpCatalog", "format",        "edition",     "binding",
        "pageNum",        "packageSize", "invenAmount",    "erpCreateTime", "erpBookCode", "forceInsert"};
    // The form also carries parameters that are not book fields; these are passed over. Comparing
    // the whole list catches a missing or repeated field as well as a wrong order.
    QStringList order;
    for (const auto& [name, value] : sent[0].Form)
        if (fields.contains(name))
            order << name;
    EXPECT_EQ(order, fields);
    // Prices go out in hundredths: 12.5 becomes 1250 and "abc" becomes 0. 19.99 must give 1999,
    // although 19.99 * 100 in a double falls just below that and would be cut to 1998. An
    // unreadable publication date becomes 19000101, but an empty one stays empty; an empty entry
    // date becomes the fixed 19000101110024.
    const struct {
        int book;
        const char* field;
        const char* value;
    } cases[] = {
        {0, "price", "1250"},
        {1, "price", "1999"},
        {2, "price", "0"},
        {0, "isbn", "9787020002207"},
        {0, "publishDate", "19961201"},
        {1, "publishDate", "19000101"},
        {2, "publishDate", ""},
        {0, "pageNum", "1606"},
        {1, "pageNum", "0"},
        {0, "erpCreateTime", "20130501100000"},
        {1, "erpCreateTime", "19000101110024"},
        {0, "format", "32"},
        {0, "binding", "P"},
        {0, "edition", "1"},
        {0, "codeErpCatalog", "01"},
        {0, "erpBookCode", "IN-B0001"},
        {0, "invenAmount", "7"},
        {0, "forceInsert", "0"},
        {0, "packageSize", "20"},
        {0, "publishCompany", "人民文学出版社"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sent[c.book].value(c.field), QString::fromUtf8(c.value)) << c.book << " " << c.field;
}

TEST_F(CatalogueUploadTest, CodesAreTranslatedOnlyForErpTypeOne) {
    IsLowVersion = true;
    // The blanks around the 1 are deliberate: the type must still be recognised. The first pass
    // gives sent[0] with the raw codes, the second gives sent[1] with the translated words.
    for (const char* type : {"2", " 1 "}) {
        ErpAppType = QString::fromUtf8(type);
        const auto source = Source({Book("B0001")});
        QStringList conflicts;
        Upload(source.get(), conflicts);
    }
    // TearDown resets ErpAppType but not this flag, so the test does it itself.
    IsLowVersion = false;
    const auto sent = RequestsTo("combook.upload");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value("format"), "32");
    EXPECT_EQ(sent[0].value("binding"), "P");
    EXPECT_EQ(sent[1].value("format"), "32开");
    EXPECT_EQ(sent[1].value("binding"), "平装");
}

TEST_F(CatalogueUploadTest, RepliesWithoutALinkOrWithSimilarBooks) {
    // B0001 is accepted but gets an empty platform id, which counts as a failure. B0002 gets four
    // similar books, the last without an id, so three can be stored.
    answer = [](const QString& id) {
        if (id == "B0001")
            return QStringLiteral(
                "<combookUploadResponse erpBookId=\"B0001\" resultCode=\"1\" qmlBookId=\"\"/>");
        return QStringLiteral(
                   "<combookUploadResponse erpBookId=\"%1\" resultCode=\"2\"><similarBooks>"
                   "<comBook qmlBookId=\"S1\" isbn=\"9787020002207\" price=\"2550\" bookName=\"红楼梦'\" "
                   "publishCompany=\"中华书局\" publishDate=\"20191231\"/>"
                   "<comBook qmlBookId=\"S2\" price=\"100\"/><comBook qmlBookId=\"S3\" price=\"1\"/>"
                   "<comBook qmlBookId=\"\" price=\"1\"/></similarBooks></combookUploadResponse>")
            .arg(id);
    };
    // The second run repeats the same conflict to show that the stored candidates do not pile up:
    // the count below is 3, not 6.
    for (int run = 0; run < 2; ++run) {
        const auto source = Source({Book("B0001"), Book("B0002")});
        QStringList conflicts;
        EXPECT_FALSE(Upload(source.get(), conflicts)) << "the book without a platform id failed";
        EXPECT_EQ(conflicts, QStringList{"B0002"});
    }
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING()), 0);
    const QString conflictTable = DataTable->GetT_ConflictBook();
    EXPECT_EQ(Count(conflictTable), 3);
    // The reply's 2550 hundredths are stored as 25.50 and 20191231 as 2019-12-31. The apostrophe
    // in the title must reach the table unchanged.
    EXPECT_EQ(Scalar(QStringLiteral("select BookName || '/' || cast(Price as numeric(10, 2)) || '/' || "
                                    "PublishComName || '/' || PublishDate "
                                    "from %1 where RBookId = 'S1'")
                         .arg(conflictTable)),
              "红楼梦'/25.50/中华书局/2019-12-31");
    // Counts the local books in conflict, here B0002, rather than its three stored candidates.
    EXPECT_EQ(book.GetConflictBookCount(), 1);
    const auto uploaded = Messages(WM_LOCAL_BOOK_UPLOADED);
    // One message per run, posted to the main form and not to the progress window.
    ASSERT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(uploaded[0].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(uploaded[0].target, 77);
}

// The shop upload uses its own method name and field list, and writes to its own table; the
// catalogue's mapping and ISBN tables must stay empty.
TEST_F(CatalogueUploadTest, TheShopUploadRecordsOnlyTheGoodsId) {
    const auto source = Source({Book("B0001")});
    QStringList conflicts;
    EXPECT_TRUE(Upload(source.get(), conflicts, true));
    const auto sent = RequestsTo("b2c.combook.upload");
    ASSERT_EQ(sent.size(), 1u);
    const QStringList fields = {"bookId",         "isbn",        "bookName",    "price",      "author",
                                "publishCompany", "publishDate", "catalogId",   "format",     "edition",
                                "binding",        "pageNum",     "packageSize", "invenAmount"};
    QStringList order;
    for (const auto& [name, value] : sent[0].Form)
        if (fields.contains(name))
            order << name;
    EXPECT_EQ(order, fields);
    EXPECT_EQ(sent[0].value("catalogId"), "C9");
    EXPECT_FALSE(sent[0].has("erpBookId"));
    EXPECT_EQ(Scalar(QStringLiteral("select RBOOK_ID from %1 where LBOOK_ID = 'B0001'")
                         .arg(DataTable->GetT_B2C_BOOK_UPLOAD())),
              "G-9787020002207");
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING()), 0);
    EXPECT_EQ(Count(DataTable->GetKX_StandBookISBN()), 0);
    EXPECT_TRUE(conflicts.isEmpty());
}

TEST_F(CatalogueUploadTest, AFailingBatchRaisesAndKeepsWhatWasWritten) {
    std::vector<BookRow> rows;
    // Padding to four digits gives ids G0000 to G2499, all of the same length.
    for (int i = 0; i < 2500; ++i)
        rows.push_back(Book(QStringLiteral("G%1").arg(i, 4, 10, QChar(u'0'))));
    const auto source = Source(rows);
    // The mapping table goes away after the first batch was written.
    std::atomic<int> calls{0};
    // The lambda refers to the local calls, so nothing may be uploaded once this test body has
    // ended.
    answer = [&](const QString& id) {
        // Call 700 lies between the first write after 500 books and the second after 1000. Testing
        // for equality renames the table once; a second rename would fail.
        if (++calls == 700)
            Direct("alter table zcd34.kx_book_mapping rename to kx_book_mapping_away");
        return QStringLiteral("<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
            .arg(id);
    };
    QStringList conflicts;
    EXPECT_THROW(Upload(source.get(), conflicts), EDBError);
    // Count reads the table under its usual name, so the name has to be restored first.
    Direct("alter table zcd34.kx_book_mapping_away rename to kx_book_mapping");
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING()), 500);
    // The book whose batch failed is still the first row; those before it stay removed.
    EXPECT_EQ(source->RecordCount(), 1501);
    const auto hide = Messages(WM_WAIT_HIDE);
    // The progress window must be closed once even when the upload ends in an exception.
    EXPECT_EQ(hide.size(), 1u);
}

TEST_F(CatalogueUploadTest, OfflineEveryBookFails) {
    FInternetState = false;
    const auto source = Source({Book("B0001"), Book("B0002")});
    QStringList conflicts;
    EXPECT_FALSE(Upload(source.get(), conflicts));
    // Books that fail are taken out of the source too, so an empty source does not mean success;
    // the return value tells.
    EXPECT_TRUE(source->IsEmpty());
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_MAPPING()), 0);
}

} // namespace
} // namespace tessaro::test
