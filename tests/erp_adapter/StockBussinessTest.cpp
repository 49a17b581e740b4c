/*
 * Covers the stock upload from finding changed books to posting them. DoGetStockBookID yields a
 * quoted id list, DoGetStockData turns such a list into totals per book and rows per location,
 * GetStockData does both in one call, and UpStockData sends the totals to the stock page. The
 * region limits most of these reads to certain locations: no value means no limit, while an empty
 * value means no location at all. The tests also cover order stock sums and the title search.
 */
#include "StockBussiness.h"

#include "ErpHookFixture.h"
#include "ErpSql.h"
#include "TestData.h"
#include "database/SqlDialect.h"

#include <gtest/gtest.h>

namespace tessaro::erp::test {
namespace {

class StockBussinessTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        if (IsSkipped())
            return;
        sim.setUrlReply("/stock.html", Ok());
    }
    // Records when a book was last uploaded for one location. The drift test compares this time
    // with the row's own modification time; the amount is a fixed 0 there.
    static void Mark(const QString& ABook, const QString& AStore, const QString& ATime) {
        Exec(QStringLiteral("insert into %1 (BookID, StationID, Amount, LastUpdateDateTime) values "
                            "(:b, :s, '0', :t)")
                 .arg(DataTable->GetKX_BookStock()),
             TSqlParams{ABook, AStore, ATime});
    }
    // Parses the quoted list and sorts it, so the drift checks do not depend on the order of the
    // ids. A malformed list would not parse.
    static QStringList Sorted(const QString& AIds) {
        QStringList ids = ParseIdList(AIds, TIdListForm::Quoted);
        ids.sort();
        return ids;
    }
    TStockBussiness stock;
};

TEST_F(StockBussinessTest, ColumnNamesArePositional) {
    // s_id stands at two positions, index 9 and index 12. A later test breaks the query by
    // changing index 9.
    const char* const expected[] = {
        "db_stocks_amount", "",         "IsSelect", "h_isbn",   "EXT_ISBN",      "h_id", "RBOOK_ID",
        "h_name",           "h_amount", "s_id",     "StockSum", "last_mod_date", "s_id"};
    for (std::size_t i = 0; i < TUpStock::Count; ++i)
        EXPECT_EQ((*stock.UpStockFields)[i], QString::fromUtf8(expected[i])) << "position " << i + 1;
}

TEST_F(StockBussinessTest, TheWindowPathListsChangedBooksWithinTheRegion) {
    // The end time is the first argument and the start the second. The start is inclusive: B0001,
    // changed at 09:00:00 on June 1, is listed from that second and gone one second later. An
    // empty start leaves the window open.
    const struct {
        const char* name;
        std::optional<QString> region;
        const char* start;
        const char* ids;
    } cases[] = {
        {"no region, open start", std::nullopt, "", "'B0001','B0002'"},
        {"no region, window", std::nullopt, "2013-06-01 09:00:00", "'B0001','B0002'"},
        {"start after the first change", std::nullopt, "2013-06-01 09:00:01", "'B0002'"},
        {"region 0201", QStringLiteral("0201"), "", "'B0001'"},
        {"empty region", QString(), "", ""},
    };
    for (const auto& c : cases) {
        SetRegion(c.region);
        EXPECT_EQ(stock.DoGetStockBookID("2013-06-02 09:00:01", c.start), c.ids) << c.name;
    }
    // The end is exclusive.
    SetRegion(std::nullopt);
    EXPECT_EQ(stock.DoGetStockBookID("2013-06-02 09:00:00", ""), "'B0001'");
    // Both upload times come back through these arguments. The local one just has to be filled,
    // while the platform time has to match.
    QString local, net;
    stock.GetLastStockUpTime(local, net);
    EXPECT_FALSE(local.isEmpty());
    EXPECT_EQ(net, "2013-12-01 12:00:00");
}

// Two upload times five hours apart switch DoGetStockBookID from the time window to comparing
// marks. B0001 is listed for location 0201 alone, B0002 because it has stock but no mark, and
// B0003 stays out with neither stock nor mark.
TEST_F(StockBussinessTest, DriftedClocksCompareEachLocationWithItsLastUpload) {
    Exec("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values "
         "('B0003', '0101', 0, '2013-06-03 09:00:00')");
    Mark("B0001", "0101", "2013-06-01 09:00:00"); // unchanged since the upload
    Mark("B0001", "0201", "2013-05-01 09:00:00"); // changed after it
    // B0002 was never sent and has stock; B0003 was never sent and has none.
    stock.WriteCurrStockUpTime("2013-01-01 00:00:00", "2013-01-01 05:00:00");
    SetRegion(QString()); // the drift path ignores the region
    // The start lies after the change of B0001, which the window path would therefore drop. The
    // book is listed all the same, because its mark decides here and not the start time.
    EXPECT_EQ(Sorted(stock.DoGetStockBookID("2013-06-02 09:00:01", "2013-06-02 09:00:00")),
              (QStringList{"B0001", "B0002"}));

    Mark("B0002", "0101", "2013-07-01 00:00:00"); // a mark newer than the row also sends it again
    stock.WriteCurrStockUpTime("2013-01-01 00:00:00", "2013-01-01 05:00:00");
    EXPECT_EQ(Sorted(stock.DoGetStockBookID("2013-06-02 09:00:01", "")), (QStringList{"B0001", "B0002"}));
}

// B0002 is mapped for a supplier only, so B2B leaves it out; B2C takes its id G2 from the upload
// table instead. B0001 has no row there and is missing from B2C.
TEST_F(StockBussinessTest, RowsAndTotalsCoverOnlyBooksWithAPlatformId) {
    Map("B0001", "Q1");
    Map("B0002", "S2", "SUPPLIER");
    Exec(QStringLiteral("insert into %1 (LBOOK_ID, RBOOK_ID) values ('B0002', 'G2')")
             .arg(DataTable->GetT_B2C_BOOK_UPLOAD()));
    const struct {
        const char* name;
        bool b2c;
        std::optional<QString> region;
        QStringList books, stores, platform;
        QStringList amounts;
    } cases[] = {
        {"B2B", false, std::nullopt, {"B0001"}, {"0101"}, {"Q1"}, {"28"}},
        {"B2B in region 0201", false, QStringLiteral("0201"), {"B0001"}, {"0201"}, {"Q1"}, {"3"}},
        {"B2B in an empty region", false, QString(), {}, {}, {}, {}},
        {"B2C", true, std::nullopt, {"B0002"}, {"0101"}, {"G2"}, {"12"}},
    };
    for (const auto& c : cases) {
        SetRegion(c.region);
        std::unique_ptr<Dataset> total, twin, rows;
        // The id in lower case must neither add a second row for B0001 nor double its sum.
        stock.DoGetStockData(total, twin, rows, "'B0001', 'B0002','b0001'", c.b2c);
        ASSERT_TRUE(total && twin && rows) << c.name;
        EXPECT_TRUE(twin->IsEmpty()) << c.name;
        EXPECT_EQ(ColumnValues(*total, "h_id"), c.books) << c.name;
        EXPECT_EQ(ColumnValues(*total, "s_id"), c.stores) << c.name;
        EXPECT_EQ(ColumnValues(*total, "RBOOK_ID"), c.platform) << c.name;
        QStringList amounts;
        // Amounts are compared as numbers turned back into text, so decimals stored by the
        // database do not matter.
        for (total->First(); !total->Eof(); total->Next())
            amounts << QString::number(total->FieldByName("h_amount").AsFloat());
        EXPECT_EQ(amounts, c.amounts) << c.name;
        for (rows->First(); !rows->Eof(); rows->Next())
            EXPECT_FALSE(rows->FieldByName("last_mod_date").IsNull()) << c.name;
    }
}

// The same pointers go through three calls, as when a long id list is sent in parts. Rows are
// added to datasets that already exist, and an empty list changes nothing. B0001 appears twice in
// rows because it is stocked at two locations.
TEST_F(StockBussinessTest, LaterBatchesAppendToTheFirst) {
    Map("B0001", "Q1");
    Map("B0002", "Q2");
    std::unique_ptr<Dataset> total, twin, rows;
    stock.DoGetStockData(total, twin, rows, "'B0001'", false);
    stock.DoGetStockData(total, twin, rows, "'B0002'", false);
    stock.DoGetStockData(total, twin, rows, "", false);
    ASSERT_TRUE(total && rows);
    EXPECT_EQ(ColumnValues(*total, "h_id"), (QStringList{"B0001", "B0002"}));
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0001", "B0001", "B0002"}));
    EXPECT_TRUE(twin->IsEmpty());
}

TEST_F(StockBussinessTest, IdListsAreValuesNeverSql) {
    Map("B0001", "Q1");
    std::unique_ptr<Dataset> total, twin, rows;
    for (const char* bad : {"B0001", "'B0001' or 1=1", "'B0001", "'a','b',"})
        EXPECT_THROW(stock.DoGetStockData(total, twin, rows, bad, false), std::invalid_argument) << bad;
    // This one is well formed: the doubled quotes make it a single id with quotes in it. It
    // matches no book, so the result is an empty dataset and not an exception.
    stock.DoGetStockData(total, twin, rows, "'x'') or (''1''=''1'", false);
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->IsEmpty());
}

// The altered column name makes the SQL invalid. Unlike a malformed id list, which throws, the
// database error is caught and logged, and the pointers stay null.
TEST_F(StockBussinessTest, AFailingReadIsLoggedAndLeavesTheDatasetsAsTheyWere) {
    Map("B0001", "Q1");
    SetRegion(QStringLiteral("0101"));
    (*stock.UpStockFields)[9] = "s_id) or (1=1";
    std::unique_ptr<Dataset> total, twin, rows;
    stock.DoGetStockData(total, twin, rows, "'B0001'", false);
    EXPECT_FALSE(total);
    EXPECT_EQ(ErrorLog("GetStockData"), (QStringList{"GetStockData|取上传stock数据"}));
}

// A book without stock in the region is absent from the result and not listed with a sum of 0, as
// B0002 shows for region 0201. Callers have to treat a missing row as no stock.
TEST_F(StockBussinessTest, OrderStockSumsPerBookWithinTheRegion) {
    const struct {
        const char* name;
        std::optional<QString> region;
        QStringList books, sums;
    } cases[] = {
        {"all locations", std::nullopt, {"B0001", "B0002"}, {"28", "12"}},
        {"region 0101", QStringLiteral("0101"), {"B0001", "B0002"}, {"25", "12"}},
        {"region 0201", QStringLiteral("0201"), {"B0001"}, {"3"}},
    };
    for (const auto& c : cases) {
        SetRegion(c.region);
        std::unique_ptr<Dataset> sums;
        stock.GetStcokDataInOrder(sums, "'B0001','B0002','B0003'");
        ASSERT_TRUE(sums) << c.name;
        sums->Sort("h_id");
        EXPECT_EQ(ColumnValues(*sums, "h_id"), c.books) << c.name;
        QStringList values;
        for (sums->First(); !sums->Eof(); sums->Next())
            values << QString::number(sums->FieldByName("StockSum").AsFloat());
        EXPECT_EQ(values, c.sums) << c.name;
    }
    std::unique_ptr<Dataset> none;
    // An empty list is an error here, whereas DoGetStockData accepts it and does nothing.
    EXPECT_THROW(stock.GetStcokDataInOrder(none, ""), std::invalid_argument);
}

// The books come in pairs that tell a literal match from a pattern. Brackets read as a character
// set would also find W4, and an underscore read as a wildcard would match far more than W6. The
// blanks around 唐诗 are trimmed.
TEST_F(StockBussinessTest, TheTitleSearchMatchesTypedWildcardsLiterally) {
    Exec("insert into db_product (h_id, h_name, h_isbn, h_output_price) values "
         "('W1', '100%纯棉', '1', 1), ('W2', '100本', '2', 1), ('W3', '[上册]唐诗', '3', 1), "
         "('W4', '上唐诗', '4', 1), ('W5', 'O''Neil传', '5', 1), ('W6', 'a_b', '6', 1), ('W7', 'axb', '7', "
         "1)");
    const struct {
        const char* text;
        QStringList books;
    } cases[] = {
        {"%", {"W1"}}, {"[上册]", {"W3"}}, {"O'Neil", {"W5"}}, {"_", {"W6"}}, {" 唐诗 ", {"W3", "W4"}},
    };
    for (const auto& c : cases) {
        TQryUpStockFields query;
        query[0] = QString::fromUtf8(c.text);
        // The condition has no leading "and" and refers to the product table as B, so the query
        // must use that alias.
        const QString condition = stock.DoSearchStockData(query);
        const auto rows = DBAccess->OpenDataSet(
            QStringLiteral("select h_id from db_product B where %1 order by h_id").arg(condition),
            TSqlParams{});
        EXPECT_EQ(ColumnValues(*rows, "h_id"), c.books) << c.text;
    }
    // Blanks alone count as no search and give an empty condition, which a caller must not place
    // after a bare "where".
    TQryUpStockFields blank;
    blank[0] = "   ";
    EXPECT_EQ(stock.DoSearchStockData(blank), "");
}

TEST_F(StockBussinessTest, ChangedStockReachesTheStockPage) {
    Map("B0001", "Q1");
    Map("B0002", "Q2");
    std::unique_ptr<Dataset> total, twin, rows;
    QString now;
    // No ids are passed in; the method finds the changed books itself. Both are mapped, so both
    // must turn up in the posted message.
    stock.GetStockData(total, twin, rows, now, {}, false);
    ASSERT_TRUE(total);
    EXPECT_TRUE(stock.UpStockData(*total, "2", false));
    const auto posts = RequestsTo("/stock.html");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].value("callType"), "2");
    const QString body = posts[0].Message.isEmpty() ? QString::fromUtf8(posts[0].Body) : posts[0].Message;
    EXPECT_TRUE(body.contains("qmlBookId=\"Q1\"")) << body.toStdString();
    EXPECT_TRUE(body.contains("qmlBookId=\"Q2\"")) << body.toStdString();

    // The same totals are sent again, so the changed reply alone accounts for the false result.
    sim.setUrlReply("/stock.html", Refused("500"));
    EXPECT_FALSE(stock.UpStockData(*total, "2", false));
}

} // namespace
} // namespace tessaro::erp::test
