/*
 * Exercises the ERP book access class against a test database and a simulated platform: paged book
 * lists and their counts, search conditions, automatic upload selection, category sync, adding
 * books, match candidates and handheld queries. Tests arrange rows with Exec, Map, SetRegion or
 * UpdateParamValue, call the class through one fixture member, then compare result columns, table
 * contents, recorded requests or log entries. Expected values build on a few base books, above all
 * B0001, B0002 and B0003, so a change to that base data shifts counts and id lists throughout.
 * Several tests run steps in sequence, where a later expectation depends on what earlier steps
 * left behind.
 */
#include "BookBussiness.h"

#include "Definition.h"
#include "ErpHookFixture.h"
#include "ErpSql.h"
#include "MaxID.h"
#include "TestData.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QFile>
#include <gtest/gtest.h>
#include <tuple>

namespace tessaro::erp::test {
namespace {

// Adds shared builders on top of the ERP fixture. Query and parameter objects are filled by
// numeric position, so these helpers and the tests depend on the position order of
// TQryUpBookFields and TAddBookParam; moving a position there changes what a test asks without a
// compile error.
class BookBussinessTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so control comes back
        // here. Without this check the code below would go on to use a fixture that was not fully
        // set up.
        if (IsSkipped())
            return;
        // Category uploads succeed by default; a test that needs a refusal replaces this reply for
        // the same address and puts it back later.
        sim.setUrlReply("/comBookCatalog.html", Ok());
    }
    /// ACount active books M00001.. with stock 1 in store 0101.
    static void ManyBooks(int ACount) {
        // The number is padded to five digits so that text order equals numeric order: M00002
        // sorts before M00010, which the page boundary checks rely on. The ids also sort after the
        // base books, which start with B.
        Exec(QStringLiteral(
                 "insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) select 'M' || "
                 "lpad(g::text, 5, '0'), '书' || g, '978' || g, 10, 1 from generate_series(1, %1) g")
                 .arg(ACount));
    }
    static QStringList Page(TBookBussiness& ABooks, int APage, const QString& ACondition = {}) {
        std::unique_ptr<Dataset> list, twin;
        ABooks.GetUplocalBookDataSet(list, twin, ACondition, APage);
        if (!list)
            return {"<none>"};
        EXPECT_TRUE(twin && twin->IsEmpty());
        return ColumnValues(*list, "H_ID");
    }
    // Sets only the given positions and leaves the others at their defaults. The tests use 0 for
    // ISBN, 1 category, 3 and 4 input date from and to, 5 and 6 publication date from and to, 7
    // title, 8 publisher, 9 author, 10 supplier and 12 unmapped books.
    static TQryUpBookFields Search(std::initializer_list<std::pair<int, const char*>> AValues) {
        TQryUpBookFields query;
        for (const auto& [index, value] : AValues)
            query[index] = QString::fromUtf8(value);
        return query;
    }
    // Builds a valid new book whose values reappear in the tables the add tests read: position 12
    // ends up as RBOOK_ID of the mapping, 8 as pub_id and 16 as inside_id. Position 2 holds the
    // 10-digit ISBN, 13 and 14 the 13-digit one. The ISBN and price also determine the id drawn in
    // AFailedAddKeepsTheOldMappings, so change them together.
    static TAddBookParam NewBook(const QString& ARBookID, const QString& ATitle = QStringLiteral("新书"),
                                 const QString& APubName = {}) {
        TAddBookParam p;
        p[1] = ATitle;
        p[2] = QStringLiteral("7020008550");
        p[3] = QStringLiteral("25.50");
        p[6] = QStringLiteral("02");
        p[8] = QStringLiteral("P001");
        p[9] = APubName;
        p[10] = QStringLiteral("2020-01-01");
        p[11] = QStringLiteral("作者");
        p[12] = ARBookID;
        p[13] = QStringLiteral("9787020008551");
        p[14] = QStringLiteral("9787020008551");
        p[16] = QStringLiteral("WL01");
        return p;
    }

    // GoogleTest creates a new fixture object for each test, so each test starts with its own
    // instance. It is constructed before SetUp runs.
    TBookBussiness books;
};

// Other code reads these names by index, so order matters as much as spelling. The comparison is
// case-sensitive and names may repeat: h_id stands at positions 2 and 19, and LBook_ID at 3
// differs from lbook_id at 38.
TEST_F(BookBussinessTest, ColumnNamesArePositional) {
    const char* const expected[] = {"db_product",
                                    "h_id",
                                    "LBook_ID",
                                    "RBook_ID",
                                    "Company_ID",
                                    "Ext_ISBN",
                                    "h_output_discount",
                                    "NoMappingLcomID",
                                    "H_ISBN",
                                    "ISBN",
                                    "h_name",
                                    "h_isbn",
                                    "h_input_price",
                                    "h_output_price",
                                    "h_publish_date",
                                    "pub_id",
                                    "pub_Name",
                                    "h_writer",
                                    "h_id",
                                    "h_input_date",
                                    "h_type",
                                    "type_name",
                                    "UpState",
                                    "IsSelect",
                                    "kb_id",
                                    "zz_id",
                                    "h_banci",
                                    "Pagecount",
                                    "h_package_ammount",
                                    "inside_id",
                                    "h_amount",
                                    "TempNum",
                                    "DepAmount",
                                    "Last_Mod_Date",
                                    "TempUniqueID",
                                    "reject_deadline",
                                    "memo",
                                    "lbook_id",
                                    "h_factory",
                                    "f_department"};
    // The bound is the enum's Count, not the array length, so the expected array needs at least
    // that many entries; extend it together with TUpBook. Failure messages count positions from 1.
    for (std::size_t i = 0; i < TUpBook::Count; ++i)
        EXPECT_EQ((*books.UpBookFields)[i], QString::fromUtf8(expected[i])) << "position " << i + 1;
    const char* const types[] = {"h_type", "h_type", "type_name", "type_id"};
    for (std::size_t i = 0; i < TBookType::Count; ++i)
        EXPECT_EQ((*books.BookTypeFields)[i], QString::fromUtf8(types[i])) << "position " << i + 1;
}

// With 1000 added books and 3 base books there are 1003 rows. Page 1 takes the 3 base books and
// M00001 to M00497, page 2 M00498 to M00997, and page 3 the remaining 3. A page past the end is an
// empty list rather than a failure, while page numbers below 1 throw.
TEST_F(BookBussinessTest, CataloguePagesHold500BooksInIdOrder) {
    ManyBooks(1000);
    const QStringList first = Page(books, 1);
    ASSERT_EQ(first.size(), 500);
    EXPECT_EQ(first.front(), "B0001");
    EXPECT_EQ(first.back(), "M00497");
    const QStringList second = Page(books, 2);
    ASSERT_EQ(second.size(), 500);
    EXPECT_EQ(second.front(), "M00498");
    EXPECT_EQ(Page(books, 3), (QStringList{"M00998", "M00999", "M01000"}));
    EXPECT_EQ(Page(books, 4), QStringList());
    EXPECT_EQ(books.GetUplocalBookCount({}, false), 1003);
    std::unique_ptr<Dataset> list, twin;
    EXPECT_THROW(books.GetUplocalBookDataSet(list, twin, {}, 0), std::invalid_argument);
    EXPECT_THROW(books.GetUplocalBookDataSetByB2C(list, twin, {}, -1), std::invalid_argument);
}

// Reading a page also yields the total, which the next count may use once instead of querying
// again. The carried count may serve only the same list with the same condition, and must be
// dropped after one use.
TEST_F(BookBussinessTest, ThePageBringsTheCountOfItsOwnPassForTheNextCountOnly) {
    ManyBooks(1000);
    // Each step removes books after the page was read, so that a count read again differs from the one
    // that came with the page.
    const auto removeAfterPage = [](const char* APrefix) {
        // Each prefix removes exactly ten books, for example M0099 takes M00990 to M00999, so 1003
        // becomes 993.
        Exec(
            QStringLiteral("delete from db_product where h_id like '%1%'").arg(QString::fromLatin1(APrefix)));
    };
    ASSERT_EQ(Page(books, 2).size(), 500);
    removeAfterPage("M0099");
    EXPECT_EQ(books.GetUplocalBookCount({}, false), 1003) << "the count read with the page";
    EXPECT_EQ(books.GetUplocalBookCount({}, false), 993) << "a second count reads the list again";

    const QString unmapped = books.DoSearchUpBookData(Search({{12, "1"}}));
    // Each entry reads a page whose total must not answer the catalogue count that follows: the
    // shop list has another mapping, another condition selects other rows, and a page past the end
    // brings no rows.
    const struct {
        const char* name;
        int page;
        QString condition;
        bool b2c;
    } others[] = {
        {"the shop list", 1, {}, true},
        {"another condition", 1, unmapped, false},
        {"a page past the end", 5, {}, false},
    };
    const char* prefixes[] = {"M0098", "M0097", "M0096"};
    // Falls by ten per round: 983, 973, 963. Because the delete runs after the page read, a count
    // wrongly carried over from that page would be ten or more away from the expected number, or
    // belong to another condition.
    int remaining = 993;
    for (std::size_t i = 0; i < std::size(others); ++i) {
        std::unique_ptr<Dataset> list, twin;
        if (others[i].b2c)
            books.GetUplocalBookDataSetByB2C(list, twin, others[i].condition, others[i].page);
        else
            books.GetUplocalBookDataSet(list, twin, others[i].condition, others[i].page);
        removeAfterPage(prefixes[i]);
        remaining -= 10;
        EXPECT_EQ(books.GetUplocalBookCount({}, false), remaining) << others[i].name;
    }
}

// Compares the generated SQL Server text without running it, since the other tests run against
// PostgreSQL. The name must keep the word Golden, because the update command below selects the
// test by it.
TEST_F(BookBussinessTest, ThePageQueriesInSqlServerTextMatchTheGoldenFile) {
    QString text;
    // Both values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a percent marker inside the statement itself could be replaced as well.
    for (const auto& [name, page, b2c] :
         {std::tuple{"catalogue page 3", 3, false}, std::tuple{"shop page 1000", 1000, true}})
        text += QString("-- %1\n%2\n\n").arg(name, books.PageStatement("J.h_amount > 0", page, b2c));
    // To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/QuillonTests --gtest_filter='*Golden*'
    QFile file(QStringLiteral(TESSARO_GOLDEN_DIR) + "/BookPages.mssql.sql");
    // In update mode the file is rewritten and the test ends without comparing anything, so a run
    // with this variable set says nothing about correctness.
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return;
    }
    // Opened without the Text flag, so line endings are compared as stored; a golden file checked
    // out with CRLF would not match.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
}

TEST_F(BookBussinessTest, AnEmptyCatalogueGivesAnEmptyFirstPage) {
    Exec("delete from db_product");
    EXPECT_EQ(Page(books, 1), QStringList());
    EXPECT_EQ(books.GetUplocalBookCount({}, false), 0);
}

// A mapping with a company belongs to a supplier and must neither fill the columns nor multiply
// rows. B0001 has three mappings yet appears once with Q1, and B0002, mapped only by SUPPLIER1,
// still counts as unmapped. The count must use the same join rule, or the page total would drift
// from the list.
TEST_F(BookBussinessTest, OnlyTheOwnMappingFillsTheMappingColumnsAndTheCountAgrees) {
    Map("B0001", "Q1");
    Map("B0001", "S1", "SUPPLIER1");
    Map("B0001", "S2", "SUPPLIER2");
    Map("B0002", "S3", "SUPPLIER1");
    std::unique_ptr<Dataset> list, twin;
    books.GetUplocalBookDataSet(list, twin, {}, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0001", "B0002", "B0003"}));
    EXPECT_EQ(ColumnValues(*list, "RBook_ID"), (QStringList{"Q1", "", ""}));
    EXPECT_EQ(ColumnValues(*list, "LBook_ID"), (QStringList{"B0001", "", ""}));
    EXPECT_EQ(books.GetUplocalBookCount({}, false), list->RecordCount());
    const QString unmapped = books.DoSearchUpBookData(Search({{12, "1"}}));
    EXPECT_EQ(Page(books, 1, unmapped), (QStringList{"B0002", "B0003"}));
    EXPECT_EQ(books.GetUplocalBookCount(unmapped, false), 2);
}

// The h_amount column sums the stores of the region: B0001 has 25 in 0101 and 3 in 0201, so 28
// without a region and 3 for 0201 alone. An absent region means no restriction, whereas a region
// that is set but empty admits no store at all.
TEST_F(BookBussinessTest, StockColumnsFollowTheRegionAndTheConfiguredStore) {
    const struct {
        const char* name;
        std::optional<QString> region;
        QStringList amounts;
    } cases[] = {
        {"no region", std::nullopt, {"28", "12", ""}},
        {"region 0201", QStringLiteral("0201"), {"3", "", ""}},
        {"region 0101,0201", QStringLiteral("0101,0201"), {"28", "12", ""}},
        {"empty region", QString(), {"", "", ""}},
    };
    for (const auto& c : cases) {
        SetRegion(c.region);
        std::unique_ptr<Dataset> list, twin;
        books.GetUplocalBookDataSet(list, twin, {}, 1);
        ASSERT_TRUE(list) << c.name;
        QStringList amounts;
        // A null amount is turned into an empty string so that no stock row stays distinct from a
        // stock of 0.
        for (list->First(); !list->Eof(); list->Next())
            amounts << (list->FieldByName("h_amount").IsNull()
                            ? QString()
                            : QString::number(list->FieldByName("h_amount").AsFloat()));
        EXPECT_EQ(amounts, c.amounts) << c.name;
        // The loop above left the cursor at the end, so it has to go back to B0001 before the
        // field is read. TempNum stays 25 in each case because it ignores the region.
        list->First();
        EXPECT_EQ(list->FieldByName("TempNum").AsFloat(), 25) << "store 0101 only";
    }
    // Under an empty region no book has an amount, so the filter at position 11 leaves nothing.
    SetRegion(QString());
    EXPECT_EQ(Page(books, 1, books.DoSearchUpBookData(Search({{11, "1"}}))), QStringList());
}

TEST_F(BookBussinessTest, SearchTextsMatchLiterally) {
    // W1 and W2 are near twins: they differ in a literal percent sign, an apostrophe, the last
    // ISBN digit and one day of input date. Each search can then show that it separates them.
    Exec("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_writer, h_input_date) values "
         "('W1', '100%纯棉', '9780000000001', 1, 'O''Neil', '2013-03-05 10:00:00'), "
         "('W2', '100本', '9780000000002', 1, 'ONeil', '2013-03-06 10:00:00')");
    // Typed text is data, not pattern: a percent sign taken as a wildcard would return all five
    // books instead of W1. For the input day both bounds are 2013-03-05, and W1 was entered at
    // 10:00, so the upper bound has to cover the whole day and still leave out W2 on the next one.
    const struct {
        const char* name;
        TQryUpBookFields query;
        QStringList books;
    } cases[] = {
        {"title %", Search({{7, "%"}}), {"W1"}},
        {"author O'Neil", Search({{9, "O'Neil"}}), {"W1"}},
        {"ISBN part", Search({{0, "00000002"}}), {"W2"}},
        {"category", Search({{1, "02"}}), {"B0002"}},
        {"publisher", Search({{8, "商务"}}), {"B0002"}},
        {"supplier", Search({{10, "人民文学"}}), {"B0001", "B0003"}},
        {"input day", Search({{3, "2013-03-05"}, {4, "2013-03-05"}}), {"W1"}},
        {"publication before 1997 counts a missing date as 1900",
         Search({{5, "1900-01-01"}, {6, "1996-12-31"}}),
         {"B0001", "B0003", "W1", "W2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Page(books, 1, books.DoSearchUpBookData(c.query)), c.books) << c.name;
    // Blank input adds no condition, and position 2 contributes nothing here even when filled, so
    // the result is empty and the list is unrestricted.
    EXPECT_EQ(books.DoSearchUpBookData(Search({{0, "  "}, {2, "x"}})), "");
}

// The shop list reads its mappings from a separate table without a company column and uses pages
// of 50, so the 63 books split into 50 and 13. TempUniqueID must be present in this list.
TEST_F(BookBussinessTest, TheB2CListTakesItsOwnMappingAndPagesOf50) {
    ManyBooks(60);
    Exec(QStringLiteral("insert into %1 (LBOOK_ID, RBOOK_ID) values ('B0002', 'G2')")
             .arg(DataTable->GetT_B2C_BOOK_UPLOAD()));
    std::unique_ptr<Dataset> list, twin;
    books.GetUplocalBookDataSetByB2C(list, twin, {}, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->RecordCount(), 50);
    EXPECT_EQ(list->FindField("Company_ID"), nullptr);
    EXPECT_NE(list->FindField("TempUniqueID"), nullptr);
    EXPECT_EQ(ColumnValues(*list, "RBook_ID").mid(0, 3), (QStringList{"", "G2", ""}));
    books.GetUplocalBookDataSetByB2C(list, twin, {}, 2);
    EXPECT_EQ(list->RecordCount(), 13);
    EXPECT_EQ(books.GetUplocalBookCount({}, true), 63);
}

TEST_F(BookBussinessTest, SelectedRowsAreCopiedIntoTheTwin) {
    std::unique_ptr<Dataset> list, twin;
    books.GetUplocalBookDataSet(list, twin, {}, 1);
    ASSERT_TRUE(list);
    // Marks the second row, B0002, through the dataset itself, the way a user's tick would arrive.
    // Only rows with IsSelect set are copied to the twin.
    list->First();
    list->Next();
    list->Edit();
    list->FieldByName("IsSelect").SetAsBoolean(true);
    list->Post();
    books.GetSelectBookData(*list, twin);
    EXPECT_EQ(ColumnValues(*twin, "H_ID"), (QStringList{"B0002"}));
    EXPECT_EQ(list->RecordCount(), 3) << "the list keeps its rows and filter";
}

// A failing query must not throw to the caller: lists come back null, a count comes back as 0, and
// each failure leaves one log entry with the method name and a text.
TEST_F(BookBussinessTest, FailingListsAreLoggedAndGiveNothing) {
    std::unique_ptr<Dataset> list, twin;
    books.GetUplocalBookDataSet(list, twin, "no_such_column = 1", 1);
    EXPECT_FALSE(list);
    books.GetUplocalBookDataSetByB2C(list, twin, "no_such_column = 1", 1);
    EXPECT_FALSE(list);
    EXPECT_EQ(books.GetUplocalBookCount("no_such_column = 1", false), 0);
    // This method takes no condition that could be broken, so its table is renamed to make the
    // query fail. The name is restored before the checks, because the statements after it need a
    // complete schema.
    Exec("alter table db_stocks_amount rename to db_stocks_amount_gone");
    QString now;
    books.GetAutoUplocalBookDataSet(list, twin, now, nullptr);
    Exec("alter table db_stocks_amount_gone rename to db_stocks_amount");
    EXPECT_FALSE(list);
    EXPECT_EQ(ErrorLog("GetAutoUplocalBookDataSet"),
              (QStringList{"GetAutoUplocalBookDataSet|取自动上传图书"}));
    // The common start of the three method names selects all three entries, in the order of the
    // calls above. The automatic list is not among them, as its name continues differently after
    // Get.
    EXPECT_EQ(ErrorLog("GetUplocalBook"), (QStringList{"GetUplocalBookDataSet|取手动上传图书",
                                                       "GetUplocalBookDataSetByB2C|取手动上传图书B2C",
                                                       "GetUplocalBookCount|取手动上传图书"}));
}

// A book qualifies only if it changed after the SEND_BOOK_HW mark, has recent stock in the allowed
// region and was not uploaded since its last change. B0003 gets fresh stock here yet is expected
// in no case, so recent stock alone is not enough.
TEST_F(BookBussinessTest, TheAutomaticListTakesChangedBooksWithRecentStock) {
    Exec("update db_stocks_amount set last_mod_date = localtimestamp - interval '1 day'");
    Exec("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values "
         "('B0003', '0101', 9, localtimestamp)");
    const struct {
        const char* name;
        const char* mark;
        std::optional<QString> region;
        QStringList books;
    } cases[] = {
        {"no mark", "", std::nullopt, {"B0001", "B0002"}},
        {"mark after B0001 changed", "2013-05-01 12:00:00", std::nullopt, {"B0002"}},
        {"region 0201", "", QStringLiteral("0201"), {"B0001"}},
        {"empty region", "", QString(), {}},
    };
    for (const auto& c : cases) {
        UpdateParamValue("SEND_BOOK_HW", c.mark);
        SetRegion(c.region);
        std::unique_ptr<Dataset> list, twin;
        QString now;
        books.GetAutoUplocalBookDataSet(list, twin, now, nullptr);
        ASSERT_TRUE(list && twin) << c.name;
        EXPECT_EQ(ColumnValues(*list, "H_ID"), c.books) << c.name;
        // The time is handed back even when the list is empty, as in the last case.
        EXPECT_FALSE(now.isEmpty());
    }
    UpdateParamValue("SEND_BOOK_HW", "");
    SetRegion(std::nullopt);
    // Removes the two remaining books for different reasons: B0002 through a mapping dated after
    // its last change, B0001 through stock last touched 400 days ago. Either rule failing would
    // show its book in the list.
    Map("B0002", "Q2", {}, "2014-01-01 00:00:00"); // uploaded after its last change
    Exec("update db_stocks_amount set last_mod_date = localtimestamp - interval '400 days' where h_id = "
         "'B0001'");
    std::unique_ptr<Dataset> list, twin;
    QString now;
    books.GetAutoUplocalBookDataSet(list, twin, now, nullptr);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), QStringList());
}

TEST_F(BookBussinessTest, TheAutomaticListOrdersByIsbnThenLongerTitlesFirst) {
    Exec("update db_stocks_amount set last_mod_date = localtimestamp");
    // Both books share the ISBN of B0001, so only title length decides among the three. Counted in
    // characters, L1 with 5 would come before L2 with 4 and B0001 with 3; counted in bytes, L2
    // leads and L1 comes last. B0002 follows because its ISBN is greater.
    Exec("insert into db_product (h_id, h_name, h_isbn, h_output_price, last_mod_date) values "
         "('L1', 'abcde', '9787020002207', 1, '2013-06-01 00:00:00'), "
         "('L2', '红楼梦上', '9787020002207', 1, '2013-06-01 00:00:00')");
    Exec("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values "
         "('L1', '0101', 1, localtimestamp), ('L2', '0101', 1, localtimestamp)");
    std::unique_ptr<Dataset> list, twin;
    QString now;
    books.GetAutoUplocalBookDataSet(list, twin, now, nullptr);
    // "红楼梦上" is 8 bytes in GBK, "红楼梦" 6, "abcde" 5.
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"L2", "B0001", "L1", "B0002"}));
}

// Runs through three states of the mark: newer than any change, so nothing is sent; older but
// refused; older and accepted. The mark moves only on acceptance, so a refused tree is sent again
// on the next call.
TEST_F(BookBussinessTest, CategoryTreeGoesUpWhenACategoryChanged) {
    Exec("insert into dz_type (h_type, type_name, type_id, last_mod_date) values "
         "('0102', '小说', '01', '2013-01-01 00:00:00'), ('0101', '诗歌', '01', '2013-01-01 00:00:00'), "
         "('X', '孤儿', '', '2013-01-01 00:00:00')");
    UpdateParamValue("SEND_BOOK_TYPE", "2013-06-01 00:00:00");
    EXPECT_FALSE(books.UpBookType()) << "nothing changed since the mark";
    EXPECT_TRUE(RequestsTo("/comBookCatalog.html").empty());

    UpdateParamValue("SEND_BOOK_TYPE", "2012-06-01 00:00:00");
    sim.setUrlReply("/comBookCatalog.html", Refused("E1"));
    EXPECT_FALSE(books.UpBookType());
    EXPECT_EQ(GetParamValue("SEND_BOOK_TYPE"), "2012-06-01 00:00:00");

    sim.setUrlReply("/comBookCatalog.html", Ok());
    EXPECT_TRUE(books.UpBookType());
    EXPECT_NE(GetParamValue("SEND_BOOK_TYPE"), "2012-06-01 00:00:00");
    const auto posts = RequestsTo("/comBookCatalog.html");
    // One refused and one accepted request; the first call, with nothing changed, must not have
    // sent any.
    ASSERT_EQ(posts.size(), 2u);
    const QString message =
        posts.back().Message.isEmpty() ? QString::fromUtf8(posts.back().Body) : posts.back().Message;
    // Numbers in orderNo restart at 0 under each parent and follow the code, not the insertion
    // order: 0102 was inserted first but gets 1 after 0101. The root has neither parent code nor
    // order number.
    const char* const catalogs[] = {
        "<catalog pcode=\"ROOT\" code=\"01\" name=\"文学\" isRoot=\"0\" orderNo=\"0\" />",
        "<catalog pcode=\"01\" code=\"0101\" name=\"诗歌\" isRoot=\"0\" orderNo=\"0\" />",
        "<catalog pcode=\"01\" code=\"0102\" name=\"小说\" isRoot=\"0\" orderNo=\"1\" />",
        "<catalog pcode=\"ROOT\" code=\"02\" name=\"工具书\" isRoot=\"0\" orderNo=\"1\" />",
        "<catalog pcode=\"\" code=\"ROOT\" name=\"全部\" isRoot=\"1\" orderNo=\"\" />",
    };
    for (const char* catalog : catalogs)
        EXPECT_TRUE(message.contains(QString::fromUtf8(catalog))) << catalog << "\n" << message.toStdString();
    EXPECT_FALSE(message.contains("code=\"X\"")) << "a category without parent is no part of the tree";
}

// The cases share one table and run in order, so each expected list includes the rows of the cases
// before it. The platform's root code and a missing parent both map to ROOT. A parent that does
// not exist yet is created under ROOT, and category 04, until then directly under ROOT, moves
// below it.
TEST_F(BookBussinessTest, DownloadedCategoriesAreCreatedOnce) {
    const struct {
        const char* name;
        const char* code;
        const char* parent;
        QStringList rows; // h_type|type_id of the new or moved rows
    } cases[] = {
        {"nothing given", "", "", {}},
        {"under the platform root", "03", "LARKSPAN_ROOT", {"03|ROOT"}},
        {"without parent", "04", "", {"03|ROOT", "04|ROOT"}},
        {"with a new parent, moving a root child", "04", "09", {"03|ROOT", "04|09", "09|ROOT"}},
        {"again: nothing changes", "04", "09", {"03|ROOT", "04|09", "09|ROOT"}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(books.DoCheckBookTypeByLoadBook(c.code, c.parent, "名", "父名")) << c.name;
        const auto rows = DBAccess->OpenDataSet("select h_type || '|' || coalesce(type_id, '') from dz_type "
                                                "where h_type not in ('ROOT', '01', '02') "
                                                "order by h_type",
                                                TSqlParams{});
        // The selected expression has no alias, so the column name is taken from the dataset
        // itself.
        EXPECT_EQ(ColumnValues(*rows, rows->Fields(0).FieldName()), c.rows) << c.name;
    }
    // Even a failing check returns true and only logs, so its result cannot tell a caller that the
    // category exists.
    Exec("alter table dz_type rename to dz_type_gone");
    EXPECT_TRUE(books.DoCheckBookTypeByLoadBook("05", "", "名", ""));
    Exec("alter table dz_type_gone rename to dz_type");
    EXPECT_EQ(ErrorLog("DoCheckBookTypeByLoadBook"), (QStringList{"DoCheckBookTypeByLoadBook|图书类别检查"}));
}

// A table holding only blank ids falls back to 01. Once a usable id exists, the blank row is
// passed over and the value is trimmed, so ' 07 ' gives 07. The Low edition has no sales category
// and gives an empty string.
TEST_F(BookBussinessTest, SalesCategoryOfNewBooks) {
    EXPECT_EQ(books.GetYYType(), "01");
    Exec("update dz_yylb set yylb_id = ' '");
    EXPECT_EQ(books.GetYYType(), "01");
    Exec("insert into dz_yylb (yylb_id, yylb_name) values (' 07 ', '教材')");
    EXPECT_EQ(books.GetYYType(), "07");
    UseEdition(ErpEditions::Low);
    EXPECT_EQ(books.GetYYType(), "");
}

TEST_F(BookBussinessTest, AddingABookWritesItsColumnsByEdition) {
    const struct {
        const char* name;
        ErpEdition edition;
        const char* yylb;
        const char* priceSystem;
    } cases[] = {
        {"U", ErpEditions::U, "02", ""},           {"X", ErpEditions::X, "02", ""},
        {"E", ErpEditions::E, "02", "1"},          {"A", ErpEditions::A, "", ""},
        {"general", ErpEditions::General, "", ""}, {"low", ErpEditions::Low, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        UseEdition(c.edition);
        QString id;
        // Two characters repeated 30 times make 60, which exceeds the 50 kept in h_name.
        const QString title = QStringLiteral("书名").repeated(30);
        // The counter gives each round its own platform id, PB1 to PB6, so that a mapping from an
        // earlier edition cannot interfere. The argument 2 comes back as Flag in the mapping row.
        ASSERT_TRUE(books.AddBookToLocal(NewBook(QStringLiteral("PB%1").arg(++n), title), 2, id)) << c.name;
        // In SQL a null operand makes the whole concatenation null, hence the coalesce around the
        // two columns that some editions leave unset. The price 25.50 reads back as 25.5000
        // because the column keeps four decimals.
        const std::string row =
            Scalar("select h_name || '|' || h_isbn || '|' || h_mytm || '|' || isbn_class || '|' || "
                   "h_output_price || '|' || "
                   "h_type || '|' || pub_id || '|' || inside_id || '|' || coalesce(yylb_id, '') || '|' || "
                   "coalesce(price_system, '') from db_product where h_id = '" +
                   id.toStdString() + "'");
        EXPECT_EQ(QString::fromStdString(row), title.left(50) +
                                                   "|7020008550|9787020008551|Z|25.5000|ROOT|P001|WL01|" +
                                                   c.yylb + "|" + c.priceSystem)
            << c.name;
        EXPECT_EQ(Value(QStringLiteral(
                            "select LBOOK_ID || '|' || Flag || '|' || EXT_ISBN from %1 where RBOOK_ID = :r")
                            .arg(DataTable->GetKX_BOOK_MAPPING()),
                        {QStringLiteral("PB%1").arg(n)}),
                  id + "|2|9787020008551")
            << c.name;
        EXPECT_EQ(Value(QStringLiteral(
                            "select count(*) from %1 where BookID = :id and LastUpdateDateTime is not null")
                            .arg(DataTable->GetKX_StandBookISBN()),
                        {id}),
                  "1")
            << c.name;
    }
}

// The parameters still carry P001 at position 8, but a given publisher name takes precedence: the
// book must point to the publisher found by its ISBN. The name has 18 characters; pub_name keeps
// the first 15 and pub_fullname all of them.
TEST_F(BookBussinessTest, APublisherNameAddsThePublisherOfTheIsbn) {
    QString id;
    const QString name = QStringLiteral("人民文学出版社第二编辑部发行中心北京");
    ASSERT_TRUE(books.AddBookToLocal(NewBook("PB1", "书", name), 0, id));
    const QString publisher = books.GetPubIDByISBN("9787020008551");
    ASSERT_FALSE(publisher.isEmpty());
    EXPECT_EQ(QString::fromStdString(
                  Scalar("select pub_id from db_product where h_id = '" + id.toStdString() + "'")),
              publisher);
    EXPECT_EQ(QString::fromStdString(
                  Scalar("select pub_name || '|' || pub_fullname from db_publishs where pub_id = '" +
                         publisher.toStdString() + "'")),
              name.left(15) + "|" + name);
}

// The overload with a refusal text stops when the platform id is already mapped, even by a
// supplier's mapping, and names the ERP book. Both output values are reset on each call: the stale
// id is cleared on refusal, and the refusal text is cleared on the next success.
TEST_F(BookBussinessTest, AMappedPlatformBookIsRefusedWithTheErpTitle) {
    Map("B0001", "PB1", "SUPPLIER");
    QString refusal, id = "stale";
    EXPECT_FALSE(books.AddBookToLocal(NewBook("PB1"), 1, refusal, id));
    EXPECT_EQ(refusal, QStringLiteral("本地库已存在此图书: \r\n《红楼梦》"));
    EXPECT_EQ(id, "");
    EXPECT_TRUE(books.AddBookToLocal(NewBook("PB2"), 1, refusal, id));
    EXPECT_EQ(refusal, "");
    EXPECT_FALSE(id.isEmpty());
}

TEST_F(BookBussinessTest, AFailedAddKeepsTheOldMappings) {
    Map("B0003", "PB1");
    Map("B0002", "PB1", "SUPPLIER");
    // Another book holds the id the add will draw, so the insert fails after the mappings were deleted.
    const QString taken = MaxID->GetMaxID("7020008550", "2550", 3, "25.50");
    Exec("insert into db_product (h_id, h_name, h_isbn, h_output_price) values (:id, '别的书', '1', 1)",
         {taken});
    QString id;
    // The delete of old mappings and the inserts have to form one transaction: after the failure
    // both mappings of PB1 are back, no standard ISBN row remains and the book that holds the id
    // is unchanged.
    EXPECT_FALSE(books.AddBookToLocal(NewBook("PB1"), 0, id));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from %1 where RBOOK_ID = 'PB1'")
                        .arg(DataTable->GetKX_BOOK_MAPPING())),
              "2");
    EXPECT_EQ(Value(QStringLiteral("select count(*) from %1").arg(DataTable->GetKX_StandBookISBN())), "0");
    EXPECT_EQ(Value("select h_name from db_product where h_id = :id", {taken}), "别的书");
    EXPECT_EQ(ErrorLog("AddBookToLocal"), QStringList()) << "no message";
}

TEST_F(BookBussinessTest, MatchCandidatesFollowKindAndPriceRule) {
    Exec(QStringLiteral("insert into %1 (BookID, BookName, ISBN) values ('B0002', 'x', '9787999999999')")
             .arg(DataTable->GetKX_StandBookISBN()));
    Exec("update db_product set inside_id = 'WL9' where h_id = 'B0002'");
    // Number3 is the price rule: with 0 the price must match as well, with 1 it is ignored, and 2
    // is used for title searches. Number2 is the kind, which decides whether further keys such as
    // the standard ISBN or book id are accepted, and Number1 selects the sort order.
    const auto match = [](const char* AIsbn, const char* APrice, int AKind, int ARule, const char* ABar = "",
                          const char* AName = "", const char* ABook = "", int ASort = 0) {
        TMatchBookFields f;
        f[0] = ABook;
        f[1] = QString::fromUtf8(AName);
        f[2] = AIsbn;
        f[3] = APrice;
        f[4] = ABar;
        f.Number1 = ASort;
        f.Number2 = AKind;
        f.Number3 = ARule;
        return f;
    };
    const struct {
        const char* name;
        TMatchBookFields fields;
        QStringList books;
    } cases[] = {
        {"ISBN and price", match("9787020002207", "59.70", 1, 0), {"B0001"}},
        {"ISBN with another price", match("9787020002207", "10", 3, 0), {}},
        {"ISBN alone", match("9787020002207", "10", 3, 1), {"B0001"}},
        {"10-digit form of a 13-digit ISBN", match("7020002207", "59.70", 4, 0), {}},
        {"standard ISBN", match("9787999999999", "109.90", 4, 0), {"B0002"}},
        {"book id accepted for kind 1", match("1", "0", 1, 1, "", "", "B0002"), {"B0002"}},
        {"bar code as internal code", match("1", "0", 3, 1, "WL9"), {"B0002"}},
        {"bar code 000000001 is none", match("1", "0", 3, 1, "000000001"), {}},
        {"withdrawn books are never offered", match("7020008550", "13", 1, 0), {}},
        {"title", match("", "", 0, 2, "", "汉语"), {"B0002"}},
        {"title with a typed wildcard", match("", "", 0, 2, "", "%"), {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Dataset> rows;
        books.DoGetMatchBookData(rows, c.fields);
        ASSERT_TRUE(rows) << c.name;
        QStringList ids = ColumnValues(*rows, "H_ID");
        // These cases ask for no particular order, so the ids are sorted before comparing.
        ids.sort();
        EXPECT_EQ(ids, c.books) << c.name;
    }
    // This switch is global, so it is set back right after the call to keep it from affecting
    // later matches. With it on, 7020002207 is also looked up as 9787020002207 and finds B0001;
    // the same fields gave nothing in the table above.
    IsISBNTo10 = true;
    std::unique_ptr<Dataset> rows;
    books.DoGetMatchBookData(rows, match("7020002207", "59.70", 4, 0));
    IsISBNTo10 = false;
    EXPECT_EQ(ColumnValues(*rows, "H_ID"), (QStringList{"B0001"})) << "the 13-digit form of a 10-digit ISBN";

    // Titles get 1 to 7 characters, since g % 7 + 1 is 1 for multiples of 7. With no title given
    // all active books qualify, so the 150 new ones exceed the limit of 100 rows, and sorting must
    // happen before the cut to bring a one-character title to the front.
    Exec("insert into db_product (h_id, h_name, h_isbn, h_output_price) select 'M' || lpad(g::text, 4, '0'), "
         "repeat('书', g % 7 + 1), 'x', 1 from generate_series(1, 150) g");
    books.DoGetMatchBookData(rows, match("", "", 0, 2, "", "", "", 1));
    ASSERT_EQ(rows->RecordCount(), 100);
    rows->First();
    EXPECT_EQ(rows->FieldByName("H_Name").AsString(), "书") << "shortest titles first";
}

TEST_F(BookBussinessTest, SeveralSourcesMeanTwoSuppliersForOneBook) {
    EXPECT_FALSE(books.CheckBookMuliSource("B0001")) << "bought from one supplier only";
    EXPECT_FALSE(books.CheckBookMuliSource(""));
    EXPECT_FALSE(books.CheckBookMuliSource(" , "));
    // B0001 gains a second supplier through a purchase from F002. B0002 gets one purchase and one
    // receipt of class JT, a return, so it still has a single source.
    Exec("insert into yw_jh (jh_id, receipts_class, f_id) values ('YD01-H001', 'YD', 'F002'), "
         "('XT01-H001', 'JT', 'F003')");
    Exec("insert into yw_jh_item (jh_id, h_id) values ('YD01-H001', 'B0001'), ('XT01-H001', 'B0002'), "
         "('YD01-H001', 'B0002')");
    EXPECT_TRUE(books.CheckBookMuliSource("B0002,B0001"));
    EXPECT_FALSE(books.CheckBookMuliSource("B0002")) << "a return is no source";
    // Pasted unchanged into an in-list, this text would make the condition true for any row; the
    // expected false shows that it is compared as a book id.
    EXPECT_FALSE(books.CheckBookMuliSource("x') or ('1'='1"));
}

TEST_F(BookBussinessTest, MappingsAndStandardIsbnsByList) {
    // Q3 points to a book that does not exist in db_product, so it drops out of the results even
    // when asked for by name. That leaves 2 rows when the list is empty, which means no
    // restriction.
    Map("B0001", "Q1");
    Map("B0002", "Q2", "SUPPLIER");
    Map("GONE", "Q3");
    std::unique_ptr<Dataset> rows;
    books.GetHasMatchBookData(rows, "'Q2','Q3'");
    EXPECT_EQ(ColumnValues(*rows, "h_name"), (QStringList{"现代汉语词典"}));
    books.GetHasMatchBookData(rows, "");
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_TRUE(books.CheckHasMatchBookData());
    // The list argument goes in as quoted SQL literals separated by commas, and an unquoted value
    // is rejected before any query.
    EXPECT_THROW(books.GetHasMatchBookData(rows, "Q1"), std::invalid_argument);

    Exec(QStringLiteral("insert into %1 (BookID, BookName, ISBN, LastUpdateDateTime) values "
                        "('B0001', 'a', '9787020002207', '2013-05-01 00:00:00'), "
                        "('B0002', 'b', '9787100124508', '2013-07-01 00:00:00')")
             .arg(DataTable->GetKX_StandBookISBN()));
    books.GetStandISBNBook(rows, "'9787100124508'");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0002"}));
    books.GetStandISBNBookByTime(rows, "2013-06-01 00:00:00");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0002"}));
    // Neither standard ISBN row has a LastUpdateDateTime in this range, so the range applies to
    // another date of the book. With both bounds empty 3 rows come back, one more than the
    // standard ISBN table holds, so books without such a row are listed too.
    books.DoStandBookISBN(rows, "2013-05-02 00:00:00", "2013-05-03 10:00:00");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0002"}));
    books.DoStandBookISBN(rows, "", "");
    EXPECT_EQ(rows->RecordCount(), 3);
}

TEST_F(BookBussinessTest, HandheldQueriesLeaveOutPlannedBooks) {
    // B0001 goes into the client return plan and B0002 into the plan for supplier F002; the
    // queries below differ in which of the two plans they leave out.
    Exec(QStringLiteral("insert into %1 (lbook_id, memo) values ('B0001', '客户退')")
             .arg(DataTable->GetT_PX_Reject_Plan()));
    Exec(QStringLiteral("insert into %1 (supplier_id, lbook_id, memo) values ('F002', 'B0002', '退商务')")
             .arg(DataTable->GetT_JH_Reject_Plan()));
    std::unique_ptr<Dataset> rows;
    books.PDAGetRejectPlanInfo(rows, "", "红楼", "");
    EXPECT_EQ(ColumnValues(*rows, "memo"), (QStringList{"客户退"}));
    books.PDAGetERPBookInfo(rows, "", "", "", "", "", "");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0002"})) << "active books outside the client plan";
    books.PDAGetERPBookInfo(rows, "", "", "F002", "工具书", "", "");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0002"}));
    // Here the supplier argument excludes instead of selecting: B0002 drops out because it is in
    // the plan of F002, while B0001 appears despite its client plan.
    books.PDAGetAllERPBookInfo(rows, "", "", "", "", "", "F002", "");
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0001"}));
    // The ISBN is matched by its beginning, 9787100, and the plan is limited to the given
    // supplier, so the same query for F001 finds nothing.
    books.PDAGetJhRejectBook(rows, "F002", "9787100", "", "");
    EXPECT_EQ(ColumnValues(*rows, "pub_Name"), (QStringList{"商务印书馆"}));
    books.PDAGetJhRejectBook(rows, "F001", "", "", "");
    EXPECT_TRUE(rows->IsEmpty());
    books.PDAGetBookTypeInfo(rows);
    EXPECT_EQ(rows->RecordCount(), 3);
}

} // namespace
} // namespace tessaro::erp::test
