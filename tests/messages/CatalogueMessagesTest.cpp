/*
 * Feeds XML replies, from fixture files or short literals, to the catalogue message readers and
 * checks what they write into datasets, string lists and object lists. Each reader takes the reply
 * text and an error class when constructed, and its getters then copy the parsed content into
 * containers owned by the caller. Much of the checking concerns what happens to contents already
 * there: some readers append, some replace, and replies without the expected container leave them
 * alone. Error replies, empty text and a bare root are therefore run against nearly every kind of
 * reader.
 */
#include "B2CBookCatalogXMLInfo.h"
#include "ComBookXMLInfo.h"
#include "ConvertError.h"
#include "Dataset.h"
#include "Fixtures.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "UpBookRetXML.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tessaro {
namespace {

using test::MakeDataset;
using test::u;

// Columns the company book readers write to. A dataset lacking one of them makes the fill raise,
// as the missing column test shows with COMMEND.
const QStringList ComBookColumns = {
    "BOOK_ID",         "QML_ID",        "CODE_PUBLISH_COM", "ISBN",
    "BOOK_NAME",       "PRICE",         "AUTHOR",           "TRANSLATOR",
    "PUBLISH_COMPANY", "PUBLISH_DATE",  "IMAGE_URL",        "CODE_FORMAT",
    "CODE_BINDING",    "CODE_EDITION",  "ATTACH",           "PAGE_NUM",
    "PACKAGESIZE",     "COMMEND_TYPES", "CODE_CATALOG",     "COM_CODE_CATALOG_STR",
    "STOCK",           "CREATE_TIME",   "CHAPTER",          "DESCRIPTION",
    "COMMEND"};

// These sixteen names are all in ComBookColumns too, which lets one dataset serve both kinds of
// reader in the test for empty replies. PAGE_NUM must stay last, because the partial fill below
// drops the final name.
const QStringList StandardBookColumns = {"BOOK_ID",   "ISBN",        "BOOK_NAME",       "PRICE",
                                         "AUTHOR",    "TRANSLATOR",  "PUBLISH_COMPANY", "PUBLISH_DATE",
                                         "IMAGE_URL", "CODE_FORMAT", "CODE_BINDING",    "CODE_EDITION",
                                         "CHAPTER",   "DESCRIPTION", "COMMEND",         "PAGE_NUM"};

// Well-formed XML whose root is an error element, so a reader has to tell it from a result by the
// root and not by a parse failure.
const char* const ErrorReply = R"(<error code="5" message="失败" solution=""/>)";

// No window exists, so error replies show nothing; the recorder keeps any stray message.
class CatalogueMessages : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // recorder and nothing carries over from the one before.
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

TEST_F(CatalogueMessages, ComBookQueryMapsEveryColumn) {
    const TQueryComBookInfo reply(readFixture("combook-query.xml"), ErrorClass<TQueryComBookInfoErr>);
    // The two number columns are typed as Integer here, so unreadable text such as "abc" is
    // expected back as 0.
    auto ds =
        MakeDataset(ComBookColumns, {{"PAGE_NUM", FieldType::Integer}, {"PACKAGESIZE", FieldType::Integer}});
    reply.GetComBookInfo(*ds);
    ASSERT_EQ(ds->RecordCount(), 2);
    // The total comes from the reply and counts all matches, not the rows delivered: 37 against
    // the two rows loaded.
    EXPECT_EQ(reply.GetTotalResult(), 37);
    EXPECT_EQ(TQueryComBookInfo::GetDefaultOrderByStr(), u("erpCreateTimeDesc"));

    // Moves to the first record explicitly, because the fill may leave the cursor on another row.
    ds->First();
    const struct {
        const char* column;
        const char* value;
    } expected[] = {
        {"BOOK_ID", "B1"},
        {"QML_ID", "Q1"},
        {"CODE_PUBLISH_COM", "C9"},
        {"ISBN", "9787301046067"}, // to thirteen digits: the ERP keeps long ISBNs
        {"BOOK_NAME", "红楼梦"},
        {"PRICE", "25.5"},
        {"AUTHOR", "曹雪芹"},
        {"TRANSLATOR", ""},
        {"PUBLISH_COMPANY", "人民文学出版社"},
        {"PUBLISH_DATE", "2023-01-05"},
        {"IMAGE_URL", "http://img/1.jpg"},
        {"CODE_FORMAT", "16K"},
        {"CODE_BINDING", "PB"},
        {"CODE_EDITION", "2"},
        {"ATTACH", "CD"},
        {"PAGE_NUM", "0"}, // "abc"
        {"PACKAGESIZE", "12"},
        {"COMMEND_TYPES", "1,3"},
        {"CODE_CATALOG", "A01"},
        {"COM_CODE_CATALOG_STR", "文学/古典"},
        {"STOCK", "40"},
        {"CREATE_TIME", "2023-01-05 14:30:00"},
        {"CHAPTER", "第一回"},
        {"DESCRIPTION", "<b>经典</b>名著"},
        {"COMMEND", "推荐"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(ds->FieldByName(e.column).AsString(), u(e.value)) << e.column;

    // The second record holds the awkward values: an empty price becomes "0.00", an unreadable
    // package size 0, and an absent creation time stays blank.
    ds->Next();
    EXPECT_EQ(ds->FieldByName("PRICE").AsString(), u("0.00")); // empty price
    EXPECT_EQ(ds->FieldByName("PAGE_NUM").AsInteger(), 320);
    EXPECT_EQ(ds->FieldByName("PACKAGESIZE").AsInteger(), 0); // "x"
    EXPECT_EQ(ds->FieldByName("CREATE_TIME").AsString(), u(""));
}

TEST_F(CatalogueMessages, ComBookGetKeepsPageNumTextAndTakesImageId) {
    const TGetComBookInfo reply(readFixture("combook-get.xml"), ErrorClass<TQueryComBookInfoErr>);
    // UPDATE_KEY is added because this reader also stores the image id there. No field types are
    // given, so PAGE_NUM can hold the raw text "abc" that the query test reads back as 0.
    auto ds = MakeDataset(ComBookColumns + QStringList{"UPDATE_KEY"});
    reply.GetComBookInfo(*ds);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("PAGE_NUM").AsString(), u("abc"));
    EXPECT_EQ(ds->FieldByName("PACKAGESIZE").AsString(), u("12"));
    EXPECT_EQ(ds->FieldByName("UPDATE_KEY").AsString(), u("IMG1"));
    EXPECT_EQ(ds->FieldByName("PRICE").AsString(), u("25.5"));
    EXPECT_EQ(ds->FieldByName("CHAPTER").AsString(), u("第一回"));

    // The list reply has no "combook" directly under its root.
    const TGetComBookInfo list(readFixture("combook-query.xml"), ErrorClass<TQueryComBookInfoErr>);
    // The dataset still holds the row from the first reply. A count of 1 shows that a reply of the
    // wrong shape neither adds a row nor clears the old one.
    list.GetComBookInfo(*ds);
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(CatalogueMessages, MissingColumnRaisesAndLeavesNoHalfRow) {
    const TQueryComBookInfo reply(readFixture("combook-query.xml"), ErrorClass<TQueryComBookInfoErr>);
    QStringList columns = ComBookColumns;
    // Only the exact name is removed, so COMMEND_TYPES stays and COMMEND is the single column
    // missing.
    columns.removeAll("COMMEND");
    auto ds = MakeDataset(columns);
    EXPECT_THROW(reply.GetComBookInfo(*ds), EDatasetError);
    // The exception must also undo the row being built: no record remains and the dataset is back
    // in Browse, not stuck in an insert.
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->State(), DatasetState::Browse);
}

TEST_F(CatalogueMessages, CatalogueListIsReplacedOnlyWhenCataloguesArePresent) {
    // The same marker starts both lists, so an untouched list is recognised by still holding
    // "old".
    const QStringList before = {"old"};
    const struct {
        const char* name;
        QString xml;
        bool result;
        QStringList names, codes;
    } cases[] = {
        {"two catalogues", readFixture("combook-catalog.xml"), true, {u("文学"), u("少儿")}, {"A01", "B02"}},
        {"empty catalogs", "<r><catalogs/></r>", false, before, before},
        {"no catalogs", "<r/>", false, before, before},
        {"no root", "", false, before, before},
        {"error reply", ErrorReply, false, before, before},
    };
    // The return value and the lists have to agree: true comes with replaced lists, false with
    // both lists as they were. An empty catalogs element counts as false here, unlike in the B2C
    // category reader further down.
    for (const auto& c : cases) {
        const TGetComBookCatalogInfo reply(c.xml, ErrorClass<TGetComBookCatalogInfoErr>);
        QStringList names = before, codes = before;
        EXPECT_EQ(reply.GetComBookCatalogLst(names, codes), c.result) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

TEST_F(CatalogueMessages, TitleCodeListsAreClearedAndTrimmedWhenTheContainerExists) {
    using Reader = std::function<void(const QString&, QStringList&, QStringList&)>;
    // Each case wraps a different reader class in one function signature, so the clearing and
    // trimming rules are checked by the same loop. Titles come first and codes second in these
    // getters.
    const struct {
        const char* name;
        QString fixture;
        Reader read;
        QStringList titles, codes;
    } cases[] = {
        {"commend types",
         readFixture("commend-types.xml"),
         [](const QString& xml, QStringList& t, QStringList& c) {
             TGetCommendTypeInfo(xml, ErrorClass<TGetCommendTypeInfoErr>).GetCommendTypeLst(t, c);
         },
         {u("新书推荐"), u("畅销")},
         {"1", "2"}},
        {"formats",
         readFixture("dict-items.xml"),
         [](const QString& xml, QStringList& t, QStringList& c) {
             TGetComBookFormatInfo(xml, ErrorClass<TGetComBookFormatInfoErr>).GetComBookFormatLst(t, c);
         },
         {u("16开"), u("32开")},
         {"16K", "32K"}},
        {"bindings",
         readFixture("dict-items.xml"),
         [](const QString& xml, QStringList& t, QStringList& c) {
             // Formats and bindings are read from the same dictionary fixture, which is why both
             // cases expect identical lists.
             TGetComBookBindingInfo(xml, ErrorClass<TGetComBookBindingInfoErr>).GetComBookBindingLst(t, c);
         },
         {u("16开"), u("32开")},
         {"16K", "32K"}},
    };
    for (const auto& c : cases) {
        // Both lists start filled, since an empty start could not show whether the reader clears
        // them before adding.
        QStringList titles = {"old"}, codes = {"old"};
        c.read(c.fixture, titles, codes);
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(codes, c.codes) << c.name;

        // Without the container the lists stay as they were.
        for (const char* other : {"<r/>", "", ErrorReply}) {
            // Fresh lists for each reply, so that a change made by one of them cannot hide or
            // cause a failure in the next.
            QStringList t = {"old"}, k = {"old"};
            c.read(u(other), t, k);
            EXPECT_EQ(t, QStringList{"old"}) << c.name << " " << other;
            EXPECT_EQ(k, QStringList{"old"}) << c.name << " " << other;
        }
    }
}

TEST_F(CatalogueMessages, CommendTypesAppendUntrimmedWithoutClearing) {
    const TGetCommentType reply(readFixture("commend-types.xml"), ErrorClass<TXMLErrorMessage>);
    QStringList codes = {"old"}, titles = {"old"};
    // This getter takes codes first and titles second, the reverse of GetCommendTypeLst. Both
    // parameters are string lists, so swapped arguments would compile unnoticed.
    reply.GetCommendType(codes, titles);
    // The same fixture gives "1" through GetCommendTypeLst but " 1 " here, and the old entry stays
    // in front. Callers have to trim and clear for themselves.
    EXPECT_EQ(codes, QStringList({"old", " 1 ", "2"}));
    EXPECT_EQ(titles, QStringList({"old", u(" 新书推荐 "), u("畅销")}));
}

TEST_F(CatalogueMessages, StandardBooksFillOnlyTheirColumnsQuietly) {
    const TQueryStandardBookInfo reply(readFixture("standard-books.xml"),
                                       ErrorClass<TQueryStandardBookInfoErr>);
    auto ds = MakeDataset(StandardBookColumns);
    std::vector<DatasetEvent> events;
    // Records each notification during the fill. Two rows with sixteen columns would raise many
    // events if the views were not disabled meanwhile.
    ds->AddListener([&](DatasetEvent e, int) { events.push_back(e); });

    reply.GetStandardBookInfo(*ds);
    EXPECT_EQ(reply.GetTotalCount(), 2);
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(events, std::vector<DatasetEvent>{DatasetEvent::DataChanged}); // one, when re-enabled
    ds->First();
    EXPECT_EQ(ds->FieldByName("BOOK_ID").AsString(), u("S1"));
    EXPECT_EQ(ds->FieldByName("ISBN").AsString(), u("9787301046067"));
    EXPECT_EQ(ds->FieldByName("PRICE").AsString(), u("19.9"));
    EXPECT_EQ(ds->FieldByName("PUBLISH_DATE").AsString(), u("1991-05-01"));
    EXPECT_EQ(ds->FieldByName("PAGE_NUM").AsString(), u("abc"));
    EXPECT_EQ(ds->FieldByName("DESCRIPTION").AsString(), u("小说"));

    // A failing fill still re-enables the views.
    auto partial = MakeDataset(QStringList(StandardBookColumns.begin(), StandardBookColumns.end() - 1));
    // The dataset lacks PAGE_NUM, so the fill raises partway through a row. The views must be
    // enabled again on that path too, or they would stay frozen after the error, and the
    // unfinished row must be gone.
    EXPECT_THROW(reply.GetStandardBookInfo(*partial), EDatasetError);
    EXPECT_FALSE(partial->ControlsDisabled());
    EXPECT_EQ(partial->RecordCount(), 0);
}

TEST_F(CatalogueMessages, ErrorAndEmptyRepliesAddNoRows) {
    for (const char* xml : {ErrorReply, "", "<r/>"}) {
        const QString text = u(xml);
        // This column set covers what all three readers need, so a count of 0 cannot be due to a
        // missing column, which would raise instead.
        auto books = MakeDataset(ComBookColumns + QStringList{"UPDATE_KEY"});
        TQueryComBookInfo query(text, ErrorClass<TQueryComBookInfoErr>);
        query.GetComBookInfo(*books);
        TGetComBookInfo(text, ErrorClass<TQueryComBookInfoErr>).GetComBookInfo(*books);
        TQueryStandardBookInfo standard(text, ErrorClass<TQueryStandardBookInfoErr>);
        standard.GetStandardBookInfo(*books);
        EXPECT_EQ(books->RecordCount(), 0) << xml;
        // The totals must be 0 as well, so a caller that pages by them sees an empty result and
        // not a leftover or undefined number.
        EXPECT_EQ(query.GetTotalResult(), 0) << xml;
        EXPECT_EQ(standard.GetTotalCount(), 0) << xml;
    }
}

TEST_F(CatalogueMessages, UploadResultReadsTheRootAndTheSimilarBooks) {
    // Not const, because fetching a conflict book refills an object held inside the reply.
    TUpbookRetXML reply(readFixture("combook-upload.xml"), ErrorClass<TXMLErrorMessage>);
    EXPECT_EQ(reply.GetLbookID(), u("L100"));
    EXPECT_EQ(reply.GetResultCode(), u("2"));
    EXPECT_EQ(reply.GetQMLBookID(), u("Q100"));
    ASSERT_EQ(reply.ConflictCount, 2);

    TConflictBookInfo* first = reply.GetConflictBookInfo(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BookId, u("B7"));
    EXPECT_EQ(first->QmlBookId, u("Q7"));
    EXPECT_EQ(first->Isbn, u("7301046065")); // unconverted
    EXPECT_EQ(first->Price, u("25.50"));
    EXPECT_EQ(first->BookName, u("红楼梦"));
    EXPECT_EQ(first->Author, u("曹雪芹"));
    EXPECT_EQ(first->PublishCompany, u("人民文学出版社"));
    EXPECT_EQ(first->PublishDate, u("2023-01-05"));

    // One object, refilled by each call.
    TConflictBookInfo* second = reply.GetConflictBookInfo(1);
    // The same pointer comes back with new contents, so a caller who needs the first book after
    // asking for the second must copy its fields beforehand.
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->BookId, u("B8"));
    EXPECT_EQ(first->Price, u("19.99"));
    EXPECT_EQ(first->PublishDate, u("2019-12-31"));

    // Valid indexes run from 0 to ConflictCount - 1. With two conflicts, 2 and -1 both give a null
    // pointer and no exception.
    EXPECT_EQ(reply.GetConflictBookInfo(reply.ConflictCount), nullptr);
    EXPECT_EQ(reply.GetConflictBookInfo(-1), nullptr);
    EXPECT_EQ(first->BookId, u("B8")); // untouched by the misses
}

TEST_F(CatalogueMessages, UploadResultOfAnErrorOrPlainReplyHasNoConflicts) {
    const struct {
        const char* xml;
        const char* resultCode;
    } cases[] = {
        {ErrorReply, ""},
        {"", ""},
        {R"(<r erpBookId="L1" resultCode="1" qmlBookId="Q1"/>)", "1"},
    };
    // The last case carries a real result code but no similar books: a successful upload without
    // conflicts must look the same on the conflict side as an error.
    for (const auto& c : cases) {
        TUpbookRetXML reply(u(c.xml), ErrorClass<TXMLErrorMessage>);
        EXPECT_EQ(reply.GetResultCode(), u(c.resultCode)) << c.xml;
        EXPECT_EQ(reply.ConflictCount, 0) << c.xml;
        EXPECT_TRUE(reply.SimilarBooks.empty()) << c.xml;
        EXPECT_EQ(reply.GetConflictBookInfo(0), nullptr) << c.xml;
    }
    // The error reply's attributes are not mistaken for a result.
    TUpbookRetXML error(u(R"(<error code="1" erpBookId="L1"/>)"), ErrorClass<TXMLErrorMessage>);
    EXPECT_EQ(error.GetLbookID(), u(""));
}

TEST_F(CatalogueMessages, ConflictBookWithUnreadablePriceRaisesAndKeepsThePreviousBook) {
    // Prices arrive in hundredths, so "100" is stored as "1.00". The second book has a valid index
    // but a price that is no number.
    TUpbookRetXML reply(u(R"(<r><similarBooks><comBook bookId="B1" price="100"/>
                            <comBook bookId="B2" price="n/a"/></similarBooks></r>)"),
                        ErrorClass<TXMLErrorMessage>);
    ASSERT_NE(reply.GetConflictBookInfo(0), nullptr);
    // An unreadable price raises, whereas an index out of range returns null, so callers have to
    // handle both outcomes.
    EXPECT_THROW(reply.GetConflictBookInfo(1), EConvertError);
    // BookId is still B1, not B2. The price must therefore be converted before any field of the
    // shared object is overwritten, or the object would mix two books.
    EXPECT_EQ(reply.ConflictBook->BookId, u("B1"));
    EXPECT_EQ(reply.ConflictBook->Price, u("1.00"));
}

TEST_F(CatalogueMessages, B2CUploadResultReadsGoodsIdAndResult) {
    const TB2CUpBookRetXML reply(readFixture("b2c-combook-upload.xml"), ErrorClass<TXMLErrorMessage>);
    EXPECT_EQ(reply.GetBookID(), u("G55"));
    EXPECT_EQ(reply.GetResultCode(), u("1"));
    // An empty reply gives empty strings and no exception, so an absent result code has to be
    // treated as a case of its own.
    const TB2CUpBookRetXML empty(u(""), ErrorClass<TXMLErrorMessage>);
    EXPECT_EQ(empty.GetBookID(), u(""));
    EXPECT_EQ(empty.GetResultCode(), u(""));
}

TEST_F(CatalogueMessages, B2CCategoriesReplaceTheListAndHaveChildrenOnlyForExactTrue) {
    const TGetB2CComBookCatalogInfo reply(readFixture("b2c-catalog.xml"),
                                          ErrorClass<TGetB2CComBookCatalogInfoErr>);
    TB2CComBookCatelogList list;
    // An entry is put in beforehand. Finding exactly three entries afterwards proves that it was
    // replaced and not added to.
    list.push_back(std::make_unique<TB2CComBookCatelogInfo>(TB2CComBookCatelogInfo{"old", "old", true}));
    ASSERT_TRUE(reply.GetB2CComBookCatalog(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Id, u("10"));
    EXPECT_EQ(list[0]->Name, u("图书"));
    EXPECT_TRUE(list[0]->HasChild);
    // The comparison is case-sensitive, and an absent attribute counts as false, so only the
    // literal "true" marks a category as having children.
    EXPECT_FALSE(list[1]->HasChild); // "True"
    EXPECT_FALSE(list[2]->HasChild); // missing

    for (const char* xml : {"<r/>", "", ErrorReply}) {
        const TGetB2CComBookCatalogInfo other(u(xml), ErrorClass<TGetB2CComBookCatalogInfoErr>);
        EXPECT_FALSE(other.GetB2CComBookCatalog(list)) << xml;
        EXPECT_EQ(list.size(), 3u) << xml;
    }
    // A present but empty container is a valid answer here: it returns true and empties the list.
    // Only a reply without the container returns false and keeps the three entries.
    const TGetB2CComBookCatalogInfo none(u("<r><catalogs/></r>"), ErrorClass<TGetB2CComBookCatalogInfoErr>);
    EXPECT_TRUE(none.GetB2CComBookCatalog(list));
    EXPECT_TRUE(list.empty());
}

// One object sits in both lists: owned by the book-id list, pointed to from the ISBN list. Run under
// ASan, a double free or a leak here fails the test program.
TEST_F(CatalogueMessages, B2CBookCategoryIsOneObjectInTwoLists) {
    // The owning list is declared first and so destroyed last, which keeps the plain pointers in
    // the ISBN list from outliving their objects.
    TB2CBookCatelogByIdList byBookId;
    TB2CBookCatelogByIsbnList byIsbn;
    // One entry is seeded in each list, with the ISBN side pointing to the object owned by the
    // other, so that appending can be told from replacing.
    byBookId.emplace_back("K0", std::make_unique<TB2CBookCatelogByIdInfo>());
    byIsbn.emplace_back("I0", byBookId.back().second.get());

    {
        // The inner scope destroys the reply before the checks, so the entries must own their
        // strings and may not refer to the parsed document.
        const TGetB2CBookCatalogByIDInfo reply(readFixture("b2c-book-catalog.xml"),
                                               ErrorClass<TGetB2CBookCatalogByIDInfoErr>);
        ASSERT_TRUE(reply.GetB2CBookCatalogByID(byBookId, byIsbn));
    } // the objects outlive the reply

    ASSERT_EQ(byBookId.size(), 3u); // not cleared
    ASSERT_EQ(byIsbn.size(), 3u);
    EXPECT_EQ(byBookId[1].first, u("K1"));
    EXPECT_EQ(byBookId[2].first, u("K2"));
    // Two books share one ISBN and both entries are kept, so a search by ISBN may meet several
    // matches and must not expect unique keys.
    EXPECT_EQ(byIsbn[1].first, u("9787020002207"));
    EXPECT_EQ(byIsbn[2].first, u("9787020002207"));
    // Both lists grow in step, so equal positions refer to the same object. The seeded pair at
    // index 0 has to match as well, since growth may move the owning pointers but not the objects.
    for (std::size_t i = 0; i < byBookId.size(); ++i)
        EXPECT_EQ(byIsbn[i].second, byBookId[i].second.get()) << i;

    const TB2CBookCatelogByIdInfo& k1 = *byBookId[1].second;
    EXPECT_EQ(k1.BookId, u("K1"));
    EXPECT_EQ(k1.Isbn, u("9787020002207"));
    EXPECT_EQ(k1.CatalogId, u("10"));
    EXPECT_EQ(k1.CatalogName, u("图书"));

    for (const char* xml : {"<r/>", "", ErrorReply}) {
        const TGetB2CBookCatalogByIDInfo other(u(xml), ErrorClass<TGetB2CBookCatalogByIDInfoErr>);
        EXPECT_FALSE(other.GetB2CBookCatalogByID(byBookId, byIsbn)) << xml;
    }
    // Replies without the container return false and leave the earlier entries and their pointers
    // in place.
    EXPECT_EQ(byBookId.size(), 3u);

    // The list of plain pointers is cleared before the owner, so it never holds pointers to
    // deleted objects.
    byIsbn.clear();
    byBookId.clear();
}

} // namespace
} // namespace tessaro
