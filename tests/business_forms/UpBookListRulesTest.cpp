/*
 * Checks the rules behind the book upload list without a form or a database: filling the search
 * record, counting and choosing pages, selecting rows and looking up suppliers. Most cases are
 * small tables of input and expected result, and the row tests use in-memory datasets.
 */
#include "catalogue/UpBookListRules.h"

#include "Dataset.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(UpBookListRulesTest, TheBoxesFillTheSearchRecordWithFromDatesToTheSecondAndToDatesToTheDay) {
    TUpBookInputs inputs;
    inputs.Isbn = " 9787 ";
    inputs.CategoryId = "T01";
    inputs.CreateFrom = QDate(2024, 1, 5);
    inputs.PublishTo = QDate(2024, 3, 9);
    inputs.BookName = " 围城 ";
    inputs.Supplier = "O'Neil";
    inputs.UnpublishedOnly = false;
    const TQryUpBookFields fields = TUpBookListRules::Fill(inputs);
    // The order is the record's field order. Text is trimmed, an unset date becomes an empty
    // string, and the apostrophe in the supplier passes through unescaped.
    const QStringList expected{
        "9787", "T01", "", "2024-01-05 00:00:00", "", "", "2024-03-09", "围城", "", "", "O'Neil", "1", "0"};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(fields[i], expected[i]) << i;
}

TEST(UpBookListRulesTest, PagesHoldFiveHundredBooksAndARemainderAddsOne) {
    // The cases sit on both sides of a full page: 500 books fill one page, 501 need a second, and
    // 0 books give 0 pages.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {500, 1}, {501, 2}, {1000, 2}, {1001, 3}};
    for (const auto& [total, pages] : cases)
        EXPECT_EQ(TUpBookListRules::PageCount(total), pages) << total;
}

TEST(UpBookListRulesTest, AJumpIsRefusedBelowOneForTextAndBeyondTheLastPage) {
    const struct {
        const char* Typed;
        const char* Refusal;
        int Page;
    } cases[] = {{"0", "请输入大于0的跳转页数！", 7},
                 {"abc", "请输入大于0的跳转页数！", 7},
                 {"-2", "请输入大于0的跳转页数！", 7},
                 {"4", "当前页数不能超过 3页！", 7},
                 {" 3 ", "", 3},
                 {"1", "", 1}};
    for (const auto& c : cases) {
        // Starts at 7, a value outside the three pages, so a refused jump can be seen to leave the
        // caller's page untouched.
        int page = 7;
        EXPECT_EQ(TUpBookListRules::CheckJump(c.Typed, 3, page), c.Refusal) << c.Typed;
        EXPECT_EQ(page, c.Page) << c.Typed;
    }
}

TEST(UpBookListRulesTest, ARepeatedSearchStaysOnItsPageUnlessTheResultShrankBelowIt) {
    EXPECT_EQ(TUpBookListRules::RepeatPage(3, 5), 3);
    // With 2 pages left, page 3 falls back to the last one. An empty result still gives page 1, as
    // pages count from 1.
    EXPECT_EQ(TUpBookListRules::RepeatPage(3, 2), 2);
    EXPECT_EQ(TUpBookListRules::RepeatPage(3, 0), 1);
    EXPECT_EQ(TUpBookListRules::RepeatPage(0, 4), 1);
}

TEST(UpBookListRulesTest, SelectAllSetsEveryRowAndKeepsTheCursor) {
    Dataset books({{"IsSelect", FieldType::Boolean}, {"h_name", FieldType::String, 50}});
    for (const char* name : {"a", "b", "c"})
        books.AppendRecord({false, name});
    books.SetRecNo(2);
    TUpBookListRules::SelectAll(books, "IsSelect", true);
    EXPECT_EQ(books.RecNo(), 2);
    for (books.First(); !books.Eof(); books.Next())
        EXPECT_TRUE(books.FieldByName("IsSelect").AsBoolean());
    // The loop above has run the cursor to the end, so this call also shows that clearing works
    // from there.
    TUpBookListRules::SelectAll(books, "IsSelect", false);
    for (books.First(); !books.Eof(); books.Next())
        EXPECT_FALSE(books.FieldByName("IsSelect").AsBoolean());
}

TEST(UpBookListRulesTest, TheSupplierLookUpMatchesTypedTextLiterallyWhateverItsCase) {
    Dataset suppliers({{"f_id", FieldType::String, 10}, {"f_DepartMent", FieldType::String, 50}});
    suppliers.AppendRecord({"S1", "O'Neil Books"});
    suppliers.AppendRecord({"S2", "100% Reading"});
    suppliers.AppendRecord({"S3", "Oneil and Sons"});
    suppliers.AppendRecord({"S4", "新华书店"});
    const struct {
        const char* Typed;
        // "%" finds just the name containing a percent sign and "_" finds nothing, so neither acts
        // as a wildcard. "oneil" misses S1 because the apostrophe counts as a character. Blank
        // input yields no suppliers instead of the whole list.
        QStringList Ids;
    } cases[] = {
        {"O'Neil", {"S1"}}, {"%", {"S2"}}, {"oneil", {"S3"}}, {" 书店 ", {"S4"}}, {"o", {"S1", "S3"}},
        {"", {}},           {"   ", {}},   {"_", {}},         {"x'", {}},         {"O'NEIL BOOKS", {"S1"}}};
    for (const auto& c : cases) {
        QStringList ids;
        for (const TSupplierItem& item : TSupplierLookup::Filter(suppliers, "f_id", "f_DepartMent", c.Typed))
            ids << item.Id;
        EXPECT_EQ(ids, c.Ids) << c.Typed;
    }
}

} // namespace
} // namespace tessaro
