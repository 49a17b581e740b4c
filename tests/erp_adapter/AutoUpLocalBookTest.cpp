/*
 * Checks which books are selected for upload, and with what stock, mapping and region data. The
 * tests start from the fixture's seed rows, adjust them with Map, Stand or plain SQL, run a
 * selection and compare the book ids and amounts it returns. A selection fills two datasets passed
 * as owning pointers; the second is expected to be empty wherever it is checked. Failures must be
 * both logged and raised.
 */
#include "AutoUpLocalBook.h"

#include "ErpHookFixture.h"
#include "TestData.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <gtest/gtest.h>

namespace tessaro::erp::test {
namespace {

class AutoUpLocalBookTest : public ErpHookFixture {
protected:
    // Turns a null amount into an empty string, so a book without stock differs from one with 0.
    // The dataset is rewound at the end so that it can be read again.
    static QStringList Amounts(Dataset& AList) {
        QStringList amounts;
        for (AList.First(); !AList.Eof(); AList.Next())
            amounts << (AList.FieldByName("h_amount").IsNull()
                            ? QString()
                            : QString::number(AList.FieldByName("h_amount").AsFloat()));
        AList.First();
        return amounts;
    }
    // Adds a row with the given book and time; the other columns get a filler, as the tests vary
    // just these two. The table name goes in through arg because SQL cannot bind identifiers.
    static void Stand(const QString& ABook, const QString& ATime) {
        Exec(QStringLiteral(
                 "insert into %1 (BookID, BookName, ISBN, LastUpdateDateTime) values (:b, 'x', 'x', :t)")
                 .arg(DataTable->GetKX_StandBookISBN()),
             {ABook, ATime});
    }

    TAutoUpLocalBook selection;
};

TEST_F(AutoUpLocalBookTest, TheFirstRunTakesUnmappedBooksWithStock) {
    Map("B0002", "S2", "SUPPLIER"); // any mapping keeps a book out
    Exec("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) values ('B0001', '0102', -5, "
         "'2013-06-01 09:00:00')");
    std::unique_ptr<Dataset> list, twin;
    selection.GetBookDataByStockDYZero(list, twin);
    ASSERT_TRUE(list && twin);
    EXPECT_TRUE(twin->IsEmpty());
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0001"}));
    // Counting the -5 row would give 23.
    EXPECT_EQ(Amounts(*list), (QStringList{"28"})) << "negative rows are left out of the sum";
    EXPECT_EQ(ColumnValues(*list, "LBook_ID"), (QStringList{""}));
    EXPECT_EQ(list->FindField("RPUBLISH_COM_CODE"), nullptr);
}

TEST_F(AutoUpLocalBookTest, ChangedStockOfUnmappedBooksCarriesTheRegionStock) {
    Map("B0002", "Q2");
    // An unset region sums all stations to 28, region 0201 sees its own 3, and a region set to
    // empty keeps the book but finds no amount. The last start falls after the stock change, so
    // nothing is left in the window.
    const struct {
        const char* name;
        std::optional<QString> region;
        const char* start;
        QStringList books, amounts;
    } cases[] = {
        {"window", std::nullopt, "2013-06-01 00:00:00", {"B0001"}, {"28"}},
        {"region 0201", QStringLiteral("0201"), "2013-06-01 00:00:00", {"B0001"}, {"3"}},
        {"empty region: rows without stock", QString(), "2013-06-01 00:00:00", {"B0001"}, {""}},
        {"window after the change", std::nullopt, "2013-06-01 09:00:01", {}, {}},
    };
    for (const auto& c : cases) {
        SetRegion(c.region);
        std::unique_ptr<Dataset> list, twin;
        // The end of the window is passed before its start.
        selection.DoGetBookDataByStockByRightTime(list, twin, "2013-07-01 00:00:00", c.start);
        // A missing list counts as no rows, so either outcome is accepted for an empty window.
        EXPECT_EQ(list ? ColumnValues(*list, "H_ID") : QStringList(), c.books) << c.name;
        EXPECT_EQ(list ? Amounts(*list) : QStringList(), c.amounts) << c.name;
    }
}

TEST_F(AutoUpLocalBookTest, DriftedStockComparesWithTheLastStockUpload) {
    // The uploaded 25 and 3 add up to the 28 in stock, so B0001 has not drifted. B0002 has no
    // upload row and must be listed.
    Exec(QStringLiteral(
             "insert into %1 (BookID, StationID, Amount, LastUpdateDateTime) values "
             "('B0001', '0101', '25', '2013-06-01 09:00:00'), ('B0001', '0201', '3', '2013-06-01 09:00:00')")
             .arg(DataTable->GetKX_BookStock()));
    std::unique_ptr<Dataset> list, twin;
    selection.DoGetBookDataByStockByErrorTime(list, twin);
    ASSERT_TRUE(list);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0002"})) << "B0001 is unchanged since its upload";
}

TEST_F(AutoUpLocalBookTest, ChangedBooksAreThoseNewerThanTheirMappingOrUnmapped) {
    Map("B0001", "Q1", {}, "2013-04-01 00:00:00"); // changed after its mapping
    Map("B0002", "Q2", {}, "2014-01-01 00:00:00"); // unchanged since
    std::unique_ptr<Dataset> list, twin;
    selection.DoGetLocalBookByBookInfoByRightTime(list, twin, "2014-01-01 00:00:00", "2013-01-01 00:00:00");
    ASSERT_TRUE(list);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0001"})) << "B0003 is withdrawn";
    EXPECT_EQ(Amounts(*list), (QStringList{"28"}));
    EXPECT_EQ(ColumnValues(*list, "RBook_ID"), (QStringList{"Q1"}));

    // Here the stored times decide: B0001 is given one that keeps it out, B0002 one that brings it
    // in, although its mapping is the newer.
    Stand("B0001", "2013-05-01 10:00:00");
    Stand("B0002", "2013-05-01 00:00:00");
    std::unique_ptr<Dataset> drifted, drifTwin;
    selection.DoGetLocalBookByBookInfoByErrorTime(drifted, drifTwin);
    ASSERT_TRUE(drifted);
    EXPECT_EQ(ColumnValues(*drifted, "H_ID"), (QStringList{"B0002"}));
}

TEST_F(AutoUpLocalBookTest, BookRowsOfLaterBatchesAreAppended) {
    std::unique_ptr<Dataset> list, twin;
    selection.DoGetBookInfoByBookID("'B0001'", list, twin);
    // The ids arrive as a ready quoted SQL list. The lower-case repeat must not add a second row,
    // the unknown id adds none, and the row from the first call stays in place.
    selection.DoGetBookInfoByBookID("'B0002','b0002','GONE'", list, twin);
    ASSERT_TRUE(list && twin);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0001", "B0002"}));
    EXPECT_EQ(Amounts(*list), (QStringList{"", ""}));
    EXPECT_TRUE(twin->IsEmpty());
}

TEST_F(AutoUpLocalBookTest, FailuresAreLoggedAndRaised) {
    std::unique_ptr<Dataset> list, twin;
    // The missing quotes are refused as a bad argument, before the table is renamed.
    EXPECT_THROW(selection.DoGetBookInfoByBookID("B0001", list, twin), std::invalid_argument);
    // Renaming makes queries on the table fail while keeping its rows; it is named back once the
    // two calls have thrown.
    Exec("alter table db_stocks_amount rename to db_stocks_amount_gone");
    EXPECT_THROW(selection.GetStockByBookID({"B0001"}), std::exception);
    EXPECT_THROW(selection.GetBookDataByStockDYZero(list, twin), std::exception);
    Exec("alter table db_stocks_amount_gone rename to db_stocks_amount");
    QStringList log;
    // Each entry reads routine, bar, description. GetBookDataByStockDYZero logs under a name
    // ending in DY0 and with an empty description.
    for (const char* routine : {"GetBookInfoByBookID", "GetStockByBookID", "GetBookDataByStockDY0"})
        log << ErrorLog(routine);
    EXPECT_EQ(log, (QStringList{"GetBookInfoByBookID|根据图书ID取图书信息",
                                "GetStockByBookID|取发生变化图书库存", "GetBookDataByStockDY0|"}));
}

TEST_F(AutoUpLocalBookTest, TheBaseRunsTheWindowFromTheCatalogueMark) {
    // The mark lies between the changes of the two books, so B0001 drops out and B0002 remains.
    UpdateParamValue("SEND_BOOK_HW", "2013-05-02 00:00:00");
    std::unique_ptr<Dataset> list, twin;
    QString now;
    selection.GetLocalBookByBookInfo(list, twin, now);
    ASSERT_TRUE(list);
    EXPECT_EQ(ColumnValues(*list, "H_ID"), (QStringList{"B0002"}));
    EXPECT_FALSE(now.isEmpty());
}

} // namespace
} // namespace tessaro::erp::test
