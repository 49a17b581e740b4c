/*
 * Runs the book matcher against a test database and checks what it answers, stores and logs. Table
 * cases set up ERP books, purchases and mappings, then push order lines through one of two passes:
 * by stored mapping, or by ISBN, price and title. Counting sources stand behind the matcher, so a
 * case also fixes how many books were added and how many refreshes ran. Later tests repeat the
 * matching over the adapter's reader and over a saved order page. A matcher needs its DetailSet
 * assigned before IniBookData, and that before the first MatchBook.
 */
#include "AccessTestSupport.h"
#include "CommonFunction.h"
#include "ErpBookSource.h"
#include "ErpDBFixture.h"
#include "matching/uTableFuncUtils.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace tessaro::test {
namespace {

// Switches automatic adding of books on for the length of a test. A line can still opt out through
// its own AutoAdd of "0".
class BookMatchTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip in the base SetUp does not leave this function by itself, so the check is needed
        // to stop here as well.
        if (IsSkipped())
            return;
        AutoAddBook = QStringLiteral("1");
    }
    void TearDown() override {
        // AutoAddBook is a global and outlives the fixture, so it is emptied for whatever test
        // runs next. GoogleTest calls TearDown after a skipped SetUp too.
        AutoAddBook = QString();
        ErpDBFixture::TearDown();
    }

    /// The lines' RBookID and ISBN, as the matcher loads from.
    static std::unique_ptr<Dataset> Lines(const std::vector<TBookInfoRecord>& ALines) {
        auto set = std::make_unique<Dataset>(
            std::vector<FieldDef>{{"RBookID", FieldType::String, 50}, {"ISBN", FieldType::String, 50}});
        // A line without BookID falls back on its RBookID: Book(kIsbn, "1", "x", "") is loaded as
        // "R-9787111000013", although the record handed to MatchBook still has an empty BookID.
        for (const TBookInfoRecord& line : ALines)
            set->AppendRecord({line.BookID.isEmpty() ? line.RBookID : line.BookID, line.ISBN});
        return set;
    }

    // Reads the first column of the first row, so the statement has to return a row, as SELECT
    // COUNT(*) does even over an empty table.
    static int Count(const QString& ASql) {
        return DBAccess->OpenDataSet(ASql, TSqlParams{})->Fields(0).AsInteger();
    }
};

TBookInfoRecord Book(const QString& AISBN, const QString& APrice, const QString& ATitle,
                     const QString& ABookID = {}) {
    TBookInfoRecord r;
    r.BookID = ABookID;
    // With an id given, BookID and RBookID are equal. Without one, BookID stays empty and RBookID
    // is made from the ISBN, so lines of different ISBNs still differ.
    r.RBookID = ABookID.isEmpty() ? QStringLiteral("R-") + AISBN : ABookID;
    r.ISBN = AISBN;
    r.Price = APrice;
    r.BookName = ATitle;
    return r;
}

// One order line and the answer expected for it. In the cases below, code 1 goes with a book id, 2
// with no id, and 3 with either a candidate's id or none.
struct LineCase {
    TBookInfoRecord line;
    // True runs the mapping pass alone, false the ISBN pass alone; the runner passes the negated
    // value as the other flag.
    bool byMapping;
    int code;       // 0: the mapping pass found nothing
    QString bookId; // first part of the answer; empty: no answer
};

// One scenario: setup fills the tables, then the lines go through a single matcher in order, so a
// later line sees what an earlier one added or refreshed.
struct MatchCase {
    const char* name;
    std::function<void()> setup;
    std::vector<LineCase> lines;
    int adds;
    // Counted over the whole run, not per line: three lines of which two need the refreshed table
    // still expect 1.
    int refreshes;
    QStringList mappings; // "LBOOK;RBOOK;company" written with the run
};

const QString kIsbn = QStringLiteral("9787111000013");
const QString kOther = QStringLiteral("9787111000020");

// Turns a line into an allot line. The company may be empty, which the cases expect to end in code
// 3 without an id, even where ISBN, price and title agree with an ERP book.
TBookInfoRecord Allot(TBookInfoRecord ALine, const QString& ACompany) {
    ALine.DocKind = 2;
    ALine.CompanyID = ACompany;
    return ALine;
}
// AutoAdd is set to "0" on purpose: when such a line still ends in N0001, the green channel added
// the book and not the ordinary switch.
TBookInfoRecord Green(TBookInfoRecord ALine) {
    ALine.GreenChannel = QStringLiteral("1");
    ALine.AutoAdd = QStringLiteral("0");
    return ALine;
}
TBookInfoRecord NoAdd(TBookInfoRecord ALine) {
    ALine.AutoAdd = QStringLiteral("0");
    return ALine;
}

// Builds the scenarios afresh on each call. Without NoAdd a line may add a book, so an expected
// adds of 0 also proves that a candidate with a differing title holds adding back.
std::vector<MatchCase> Cases() {
    const auto book = [](const char* AId, const char* AName, const QString& AIsbn, double APrice) {
        // Captured by value because the returned function runs long after this call has ended;
        // references to the parameters would dangle by then.
        return [=] { AddErpBook(AId, AName, AIsbn, APrice); };
    };
    const auto both = [](std::function<void()> a, std::function<void()> b) {
        // Runs a before b, so the first book is in the table first. In the contained-title cases
        // E7 comes before E8, and the equal title of E8 must still win over the earlier partial
        // one.
        return [=] {
            a();
            b();
        };
    };
    // Refreshes follow from the outcome: lines answered at once expect 0, while an ISBN pass that
    // finds no sure match expects 1. In the price case 12.5 equals "12.50", so P1 costs nothing,
    // and "12.51" for P2 brings the single refresh.
    return {
        {"mapping hit",
         [] { AddBookMappingRow("B0001", "R1"); },
         {{Book(kIsbn, "1", "x", "R1"), true, 1, "B0001"}},
         0,
         0,
         {}},
        {"two lines of one platform id",
         [] { AddBookMappingRow("B0001", "R1"); },
         {{Book(kIsbn, "1", "x", "R1"), true, 1, "B0001"}, {Book(kIsbn, "1", "y", "R1"), true, 1, "B0001"}},
         0,
         0,
         {}},
        {"empty book id",
         [] { AddBookMappingRow("B0001", "R1"); },
         {{Book(kIsbn, "1", "x", ""), true, 0, ""}},
         0,
         0,
         {}},
        {"mapping whose ERP book is gone",
         [] { AddBookMappingRow("GONE", "R2"); },
         {{Book(kIsbn, "1", "x", "R2"), true, 0, ""}},
         0,
         0,
         {}},
        {"10-digit ISBN finds the 13-digit row",
         book("E1", "十位书", Set10To13("7111000016"), 20),
         {{NoAdd(Book("7111000016", "20", "十位书", "P1")), false, 1, "E1"}},
         0,
         0,
         {"E1;P1;"}},
        {"trailing zeros are the same price, another decimal is not",
         book("E2", "价格书", kIsbn, 12.5),
         {{NoAdd(Book(kIsbn, "12.50", "价格书", "P1")), false, 1, "E2"},
          {NoAdd(Book(kIsbn, "12.51", "价格书", "P2")), false, 2, ""}},
         0,
         1,
         {"E2;P1;"}},
        {"titles equal after normalising",
         book("E3", "中国史①", kIsbn, 30),
         {{NoAdd(Book(kIsbn, "30", "中国史 1", "P1")), false, 1, "E3"}},
         0,
         0,
         {"E3;P1;"}},
        {"one candidate with another title",
         book("E4", "别的书", kIsbn, 30),
         {{Book(kIsbn, "30", "某书", "P1"), false, 3, "E4"}},
         0,
         1,
         {}},
        {"two candidates without the title",
         both(book("E5", "甲书", kIsbn, 30), book("E6", "乙书", kIsbn, 30)),
         {{Book(kIsbn, "30", "某书", "P1"), false, 3, ""}},
         0,
         1,
         {}},
        {"contained title is uncertain",
         both(book("E7", "大某书", kIsbn, 30), book("E8", "乙书", kIsbn, 30)),
         {{Book(kIsbn, "30", "某书", "P1"), false, 3, "E7"}},
         0,
         1,
         {}},
        {"contained title, then an equal one",
         both(book("E7", "大某书", kIsbn, 30), book("E8", "某书", kIsbn, 30)),
         {{Book(kIsbn, "30", "某书", "P1"), false, 1, "E8"}},
         0,
         0,
         {"E8;P1;"}},
        {"two equal lines",
         book("E9", "同书", kIsbn, 30),
         {{Book(kIsbn, "30", "同书", "P1"), false, 1, "E9"},
          {Book(kIsbn, "30", "同书", "P2"), false, 1, "E9"}},
         0,
         0,
         {"E9;P1;", "E9;P2;"}},
        {"added once, reused, also for the same price written otherwise",
         [] {},
         {{Book(kOther, "12.50", "新书", "P1"), false, 1, "N0001"},
          {Book(kOther, "12.50", "新书", "P2"), false, 1, "N0001"},
          {Book(kOther, "12.5", "新书", "P3"), false, 1, "N0001"}},
         1,
         1,
         {}},
        {"adding switched off", [] {}, {{NoAdd(Book(kOther, "10", "新书", "P1")), false, 2, ""}}, 0, 1, {}},
        {"green channel single source adds",
         [] {
             // G1 shares ISBN and price with the line but not the title, and has one purchase from
             // one supplier. That is enough for the green channel to add a new book instead of
             // reporting G1 as uncertain.
             AddErpBook("G1", "别的书", kIsbn, 30);
             AddPurchase("J1", "F001", "G1");
         },
         {{Green(Book(kIsbn, "30", "绿书", "P1")), false, 1, "N0001"}},
         1,
         1,
         {}},
        {"green channel multi-source stays uncertain",
         [] {
             // The same book bought from two suppliers, F001 and F002. Now nothing is added and G1
             // comes back with code 3.
             AddErpBook("G1", "别的书", kIsbn, 30);
             AddPurchase("J1", "F001", "G1");
             AddPurchase("J2", "F002", "G1");
         },
         {{Green(Book(kIsbn, "30", "绿书", "P1")), false, 3, "G1"}},
         0,
         1,
         {}},
        {"allot line without company",
         book("A1", "调拨书", kIsbn, 30),
         {{Allot(Book(kIsbn, "30", "调拨书", "P1"), ""), false, 3, ""},
          {Allot(Book(kOther, "30", "无书", "P2"), ""), false, 3, ""}},
         0,
         1,
         {}},
        {"allot mapping carries the supplier",
         book("A2", "调拨书", kIsbn, 30),
         {{Allot(Book(kIsbn, "30", "调拨书", "P1"), "SUP1"), false, 1, "A2"}},
         0,
         0,
         {"A2;P1;SUP1"}},
        {"book missing from the standard table found after one refresh",
         [] { AddErpBook("S1", "新改书", kIsbn, 30, false); },
         {{NoAdd(Book(kIsbn, "30", "新改书", "P1")), false, 1, "S1"},
          {NoAdd(Book(kIsbn, "30", "新改书", "P2")), false, 1, "S1"},
          {NoAdd(Book(kOther, "30", "无书", "P3")), false, 2, ""}},
         0,
         1,
         {"S1;P1;", "S1;P2;"}},
    };
}

TEST_F(BookMatchTest, LineRules) {
    for (const MatchCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Items go before their headers. Books whose id starts with B stay, since the mapping
        // cases rely on B0001; the E, A, G, S and N books of the previous case would otherwise
        // turn up as candidates.
        Direct("DELETE FROM yw_jh_item; DELETE FROM yw_jh; DELETE FROM db_product WHERE h_id NOT LIKE 'B%'");
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_BOOK_MAPPING(), TSqlParams{});
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_StandBookISBN(), TSqlParams{});
        c.setup();
        auto source = std::make_unique<ErpBookSource>();
        // Fetched before the move: afterwards source is null, and the matcher gives no access to
        // the counters here.
        const auto counters = source->counters;
        TBookMatch match(std::move(source));
        std::vector<TBookInfoRecord> records;
        for (const LineCase& l : c.lines)
            records.push_back(l.line);
        const auto lines = Lines(records);
        // DetailSet takes a plain pointer while lines keeps the ownership, so the set has to stay
        // alive as long as the matcher reads from it.
        match.DetailSet = lines.get();
        match.IniBookData();
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            int code = 0;
            QString answer, ext;
            // The two flags are always opposite, so one call runs one pass and its result cannot
            // come from the other.
            const bool found =
                match.MatchBook(code, answer, ext, &records[i], c.lines[i].byMapping, !c.lines[i].byMapping);
            EXPECT_EQ(code, c.lines[i].code) << "line " << i;
            // The answer is a semicolon-separated text and only its first part, the book id, is
            // compared. An empty answer gives an empty first part.
            EXPECT_EQ(answer.section(';', 0, 0), c.lines[i].bookId) << "line " << i;
            // The return value is checked for the mapping pass only; for the ISBN pass the code
            // and the id carry the expectation.
            if (c.lines[i].byMapping) {
                EXPECT_EQ(found, c.lines[i].code == 1);
            }
        }
        EXPECT_EQ(counters->adds, c.adds);
        EXPECT_EQ(counters->refreshes, c.refreshes);
        QStringList mappings;
        for (const TPendingBookMapping& m : match.TakePendingMappings()) {
            mappings << m.LBookID + ';' + m.RBookID + ';' + m.CompanyID;
            EXPECT_EQ(m.Flag, "7");
        }
        // Compares order and number too, so two lines matched to one book must leave two mappings,
        // "E9;P1;" before "E9;P2;".
        EXPECT_EQ(mappings, c.mappings);
    }
}

// An exception has to leave three traces: the error reaches the caller, the code is 3, and both
// nested steps have logged it under their own type.
TEST_F(BookMatchTest, ErrorInsideTheCheckIsLoggedTwiceAndRaised) {
    // A standard-ISBN set without its price column fails inside the check.
    class BrokenSource : public ErpBookSource {
        // The row makes sure there is something to check; with an empty set the missing column
        // might never be read.
        std::unique_ptr<Dataset> GetStandISBNBook(const QStringList&) override {
            auto set = std::make_unique<Dataset>(std::vector<FieldDef>{{"BOOKID", FieldType::String, 20}});
            set->AppendRecord({"X"});
            return set;
        }
    };
    TBookMatch match(std::make_unique<BrokenSource>());
    std::vector<TBookInfoRecord> records{Book(kIsbn, "30", "某书", "P1")};
    // Makes this an allot line with a company, so it does not end early for want of one.
    records[0].DocKind = 2;
    records[0].CompanyID = "SUP1";
    const auto lines = Lines(records);
    match.DetailSet = lines.get();
    match.IniBookData();
    int code = 0;
    QString answer, ext;
    EXPECT_ANY_THROW(match.MatchBook(code, answer, ext, &records[0], false, true));
    // The out parameter keeps the value written before the throw, so a caller that catches the
    // error can still read it as uncertain.
    EXPECT_EQ(code, 3);
    const auto log = DBAccess->OpenDataSet("SELECT LOG_ID, MESSAGE_Type, MessageTitle FROM " +
                                               DataTable->GetT_Error_LOG() + " ORDER BY MESSAGE_Type",
                                           TSqlParams{});
    // ASSERT stops the test here, because the reads below need both rows. Sorting by type puts
    // AutoMatchBookInfo before CheckBookMappingByExtIsbn.
    ASSERT_EQ(log->RecordCount(), 2);
    EXPECT_EQ(log->FieldByName("MESSAGE_Type").AsString(), "AutoMatchBookInfo");
    EXPECT_TRUE(log->FieldByName("LOG_ID").AsString().startsWith("AutoMatchBookInfo"));
    EXPECT_EQ(log->FieldByName("MessageTitle").AsString(), "处理检查图书匹配2");
    log->Next();
    EXPECT_EQ(log->FieldByName("MESSAGE_Type").AsString(), "CheckBookMappingByExtIsbn");
    EXPECT_EQ(log->FieldByName("MessageTitle").AsString(), "检查图书匹配包括Ext2");
    // A line that failed must not leave a mapping behind to be saved later.
    EXPECT_TRUE(match.TakePendingMappings().isEmpty());
}

// Two prices count as equal when their canonical texts are equal, so leading and trailing zeros
// and a bare point have to vanish. Empty and unreadable prices both become "0" and thus equal each
// other.
TEST(BookMatchKeyTest, PriceAndTitleForms) {
    EXPECT_EQ(CanonicalPrice("12.50"), CanonicalPrice("12.5"));
    EXPECT_EQ(CanonicalPrice("012.500"), "12.5");
    EXPECT_EQ(CanonicalPrice(""), "0");
    EXPECT_EQ(CanonicalPrice("abc"), "0");
    EXPECT_EQ(CanonicalPrice("10."), "10");
    EXPECT_NE(CanonicalPrice("12.51"), CanonicalPrice("12.5"));
    EXPECT_EQ(BookMatchKey("978", "12.50", "Title"), BookMatchKey("978", "12.5", "TITLE"));
    // Joined without a separator, both sides would read "97812x". The key has to keep the border
    // between ISBN and price, and in the next check the one between price and title.
    EXPECT_NE(BookMatchKey("9781", "2", "x"), BookMatchKey("978", "12", "x"));
    EXPECT_NE(BookMatchKey("978", "1", "2x"), BookMatchKey("978", "12", "x"));
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// The same matcher over the adapter's book reader.
TEST_F(BookMatchTest, AdapterReaderMatchesRefreshesAndAdds) {
    AddBookMappingRow("B0001", "R1");
    AddErpBook("E1", "某书", kIsbn, 30);
    // Changed in the ERP after the last refresh, no standard-ISBN row yet.
    Direct("INSERT INTO db_product (h_id, h_name, h_isbn, h_output_price, last_mod_date) VALUES ('S1', "
           "'新改书', "
           "'9787111000037', 25, localtimestamp(3) - interval '1 minute')");
    // The matcher owns this source and reads the real tables through it, so there are no counters
    // and the effects are checked in db_product instead.
    TBookMatch match(std::make_unique<TBookBussinessSource>());
    std::vector<TBookInfoRecord> records{
        Book(kIsbn, "1", "x", "R1"), NoAdd(Book(kIsbn, "30.0", "某书", "P1")),
        NoAdd(Book("9787111000037", "25", "新改书", "P2")), Book(kOther, "12.50", "新书", "P3"),
        Book(kOther, "12.5", "新书", "P4")};
    const auto lines = Lines(records);
    match.DetailSet = lines.get();
    match.IniBookData();
    const auto run = [&](std::size_t i, bool byMapping) {
        int code = 0;
        QString answer, ext;
        match.MatchBook(code, answer, ext, &records[i], byMapping, !byMapping);
        return QString::number(code) + ';' + answer.section(';', 0, 0);
    };
    EXPECT_EQ(run(0, true), "1;B0001");
    EXPECT_EQ(run(1, false), "1;E1");
    EXPECT_EQ(run(2, false), "1;S1");
    const QString added = run(3, false);
    // The new id is not known beforehand, so only the code is fixed here. The next line then has
    // to give the same id, although it writes the price as 12.5 instead of 12.50.
    EXPECT_TRUE(added.startsWith("1;")) << added.toStdString();
    EXPECT_EQ(run(4, false), added);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_product WHERE h_name = '新书'"), 1);
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// Adds stored order lines to the fixture, for tests in which the matcher walks a page itself and
// writes its results back to the table.
class BookPageTest : public BookMatchTest {
protected:
    // The platform id goes into both BOOK_ID and RBookID, so a line that was never matched can be
    // told by a BOOK_ID that still holds it.
    static void Line(const QString& AOrder, const QString& AItem, const QString& ARBook, const QString& AISBN,
                     const QString& APrice, const QString& ATitle) {
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                " (ORDER_ID, ITEM_ID, BOOK_ID, RBookID, ISBN, StandISBN, PRICE, BOOK_NAME) VALUES (:p1, "
                ":p2, :p3, :p3b, :p4, :p4b, CAST(:p5 AS NUMERIC), :p6)",
            {AOrder, AItem, ARBook, ARBook, AISBN, AISBN, APrice, ATitle});
    }
    // Needs order and item id together, since item ids repeat between orders. AColumn is pasted
    // into the statement and must be a plain column name.
    static QString Item(const QString& AOrder, const QString& AItem, const QString& AColumn) {
        return DBAccess
            ->OpenDataSet("SELECT " + AColumn + " FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                              " WHERE ORDER_ID = :p1 AND ITEM_ID = :p2",
                          {AOrder, AItem})
            ->Fields(0)
            .AsString();
    }
    // Selects order 10000 alone; lines of other orders are outside the page and must come through
    // a run unchanged.
    static std::unique_ptr<Dataset> Page() {
        return DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                           " WHERE ORDER_ID = '10000'",
                                       TSqlParams{});
    }
};

TEST_F(BookPageTest, EmptyPageReadsAndSavesNothing) {
    auto source = std::make_unique<ErpBookSource>();
    const auto counters = source->counters;
    TBookMatch match(std::move(source));
    const auto page = Page();
    match.DetailSet = page.get();
    match.MatchBookByDataSet();
    // Counters do not go below zero, so a sum of 0 means that none of the three happened.
    EXPECT_EQ(counters->mappingReads + counters->standardReads + counters->refreshes, 0);
}

TEST_F(BookPageTest, BothPassesKeepMappingsAndOtherOrdersLines) {
    AddBookMappingRow("B0001", "R1");
    AddErpBook("E1", "某书", kIsbn, 30);
    Line("10000", "1", "R1", kIsbn, "30", "某书"); // mapped; the ISBN would find E1
    Line("10000", "2", "R2", kIsbn, "30", "某书"); // by ISBN, price and title
    Line("10000", "3", "R3", kOther, "9", "新书"); // added
    Line("O7", "2", "R2", kIsbn, "30", "某书");    // another order, same item id
    auto source = std::make_unique<ErpBookSource>();
    const auto counters = source->counters;
    TBookMatch match(std::move(source));
    const auto page = Page();
    match.DetailSet = page.get();
    match.MatchBookByDataSet();
    EXPECT_EQ(Item("10000", "1", "BOOK_ID"), "B0001");
    // The name was 某书 when the line was put in; a match also overwrites it with the title of the
    // book found.
    EXPECT_EQ(Item("10000", "1", "BOOK_NAME"), "红楼梦");
    EXPECT_EQ(Item("10000", "1", "IsProblem"), "1");
    EXPECT_EQ(Item("10000", "2", "BOOK_ID"), "E1");
    EXPECT_EQ(Item("10000", "3", "BOOK_ID"), "N0001");
    EXPECT_EQ(Item("10000", "3", "IsProblem"), "1");
    // This line shares item id 2 with a matched line, so an update by item id alone would have
    // changed it to E1.
    EXPECT_EQ(Item("O7", "2", "BOOK_ID"), "R2");
    EXPECT_EQ(Item("O7", "2", "IsProblem"), "");
    EXPECT_EQ(counters->adds, 1);
    // The page run saves its new mapping to the table by itself; the test never takes the pending
    // ones.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + DataTable->GetKX_BOOK_MAPPING() +
                    " WHERE LBOOK_ID = 'E1' AND RBOOK_ID = 'R2' AND Flag = '7'"),
              1);
}

} // namespace
} // namespace tessaro::test
