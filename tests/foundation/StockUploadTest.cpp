/*
 * Follows stock amounts from the ERP tables to the server and into the table of marks.
 * GetStockData selects the changed books, reads their stock per store in batches and adds it up
 * per book; UpStockData sends the totals, and DealRetInfo then writes a mark for each book and
 * store. The marks come from the rows read before the upload, so a later change still differs from
 * its mark. Real database tables, a probe class and a simulated server cover the separate steps.
 */
#include "BookBusinessFixture.h"
#include "GoldenFile.h"
#include "TestStockBussiness.h"
#include "business/StockBussinessUtils.h"
#include "database/MsSqlDialect.h"
#include "database/OtherSetTable.h"

namespace tessaro::test {
namespace {

class StockUploadTest : public BookBusinessFixture {
protected:
    void SetUp() override {
        BookBusinessFixture::SetUp();
        if (IsSkipped())
            return;
        // Both upload routes accept by default; tests that need a refusal replace the reply.
        sim.setUrlReply("/stock.html", Ok());
        sim.setRouterReply("b2c.combook.inventory.upload", "<response successful=\"true\"/>");
    }
    // The table name is put into the text because SQL cannot bind it as a parameter, while the
    // book values are bound.
    void Map(const QString& ABook, const QString& APlatform) const {
        DBAccess->ExcSql(
            QStringLiteral("insert into %1 (LBOOK_ID, RBOOK_ID, Company_ID, Flag) values (:l, :r, '', '6')")
                .arg(DataTable->GetKX_BOOK_MAPPING()),
            TSqlParams{ABook, APlatform});
    }
    // Values go in by position, so each row must follow this column order. An empty {} in the last
    // place leaves the change time without a value.
    static std::unique_ptr<Dataset> StockRows(const std::vector<QVariantList>& ARows) {
        auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"RBook_ID", FieldType::String},
                                                                    {"h_amount", FieldType::Float},
                                                                    {"h_id", FieldType::String},
                                                                    {"s_id", FieldType::String},
                                                                    {"last_mod_date", FieldType::DateTime}});
        for (const QVariantList& row : ARows)
            rows->AppendRecord(row);
        return rows;
    }

    TestStockBussiness stock;
};

// Records what the selection hands to the hooks, without an ERP behind it.
class ProbeStock : public TestStockBussiness {
public:
    // Each call adds two entries, so the current time of call n, counted from zero, is at 2n and
    // its mark at 2n + 1.
    QString DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) override {
        Times << ACurrTime << AHWTime;
        return Ids;
    }
    void DoGetStockData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&,
                        const QString& ABookIDs, bool) override {
        // Splitting an empty text still gives one element, so a call without IDs would record 1.
        // An empty BatchSizes therefore proves that this hook was not called.
        BatchSizes.push_back(static_cast<int>(ABookIDs.split(u',').size()));
    }
    QString Ids;
    QStringList Times;
    std::vector<int> BatchSizes;
};

TEST_F(StockUploadTest, StoreFilterKeepsAMissingRowApartFromAnEmptyValue) {
    // No row means no restriction, so the filter is empty. A row with an empty value means that no
    // store is chosen, and the filter then matches nothing.
    EXPECT_EQ(stock.GetDBRegion(), "");
    EXPECT_EQ(stock.GetDBRegionWhere(), "");
    const struct {
        const char* value;
        const char* filter;
    } cases[] = {
        {"", " and 1=0 "},
        {", , ", " and 1=0 "},
        {"3, ,5", " and s_id in('3','5')"},
        {" 0101 ", " and s_id in('0101')"},
        {"a'b", " and s_id in('a''b')"},
    };
    for (const auto& c : cases) {
        SaveOtherSetValue(OtherSetKeys::DBRegion, QString::fromUtf8(c.value));
        EXPECT_EQ(stock.GetDBRegion(), QString::fromUtf8(c.filter)) << c.value;
        // The constant condition gives the filter, which begins with "and", something to follow;
        // it also keeps the clause valid when the filter is empty.
        EXPECT_EQ(stock.GetDBRegionWhere(), QStringLiteral(" Where 1=1 ") + QString::fromUtf8(c.filter))
            << c.value;
    }
}

TEST_F(StockUploadTest, AStoreColumnThatIsNoNameIsRefused) {
    // A stored value is needed first, because without a row the filter is empty and contains no
    // column name.
    SaveOtherSetValue(OtherSetKeys::DBRegion, "1");
    (*stock.UpStockFields)[9] = "s_id) or (1=1";
    // Entry 9 supplies the column name of the filter. A name goes into the statement as it is,
    // unlike the store values in quotes, so one that is not a plain identifier raises an
    // exception.
    EXPECT_THROW(stock.GetDBRegion(), EInvalidSqlName);
}

TEST_F(StockUploadTest, TheB2CSelectionFallsBackToTheCatalogueMark) {
    UpdateParamValue("SEND_BOOK_INVENTORY_HW", "2013-06-01 00:00:00");
    ProbeStock probe;
    QString now;
    probe.GetAllBookIDStr(now, true);
    probe.GetAllBookIDStr(now, false);
    UpdateParamValue("B2C_SEND_BOOK_INVENTORY_HW", "2013-07-01 00:00:00");
    probe.GetAllBookIDStr(now, true);
    // Three calls with two entries each. The first asks for B2C, finds no B2C mark and uses the
    // catalogue's June one; the second is the catalogue itself. Once a B2C mark exists, the third
    // call uses July.
    ASSERT_EQ(probe.Times.size(), 6);
    EXPECT_EQ(probe.Times[1], "2013-06-01 00:00:00");
    EXPECT_EQ(probe.Times[3], "2013-06-01 00:00:00");
    EXPECT_EQ(probe.Times[5], "2013-07-01 00:00:00");
    EXPECT_EQ(probe.Times[0], now);
    EXPECT_FALSE(now.isEmpty());
}

TEST_F(StockUploadTest, IdsReachTheStockQueryInBatchesOfAThousand) {
    ProbeStock probe;
    QStringList ids;
    // The IDs carry their own quotes and contain no comma, so the probe's split counts them
    // correctly. 2500 IDs make two full batches and a rest of 500.
    for (int i = 0; i < 2500; ++i)
        ids << QStringLiteral("'B%1'").arg(i);
    probe.Ids = ids.join(u',');
    std::unique_ptr<Dataset> total, batch, rows;
    QString now;
    probe.GetStockData(total, batch, rows, now, {}, false);
    EXPECT_EQ(probe.BatchSizes, (std::vector<int>{1000, 1000, 500}));

    // With no IDs selected the stock hook is not called and total stays null, so callers must test
    // the pointer before using it.
    ProbeStock none;
    none.GetStockData(total, batch, rows, now, {}, false);
    EXPECT_TRUE(none.BatchSizes.empty());
    EXPECT_FALSE(total);
}

TEST_F(StockUploadTest, TotalsSumTheStoresOfOneBookAndKeepTheFirstStore) {
    // b1 and B1 are the same book, because IDs are grouped without regard to letter case. Their
    // amounts 4 and 6 add up to 10, and the ID spelling and store of the first row are kept.
    const auto rows =
        StockRows({{"Q1", 4, "b1", "0101", {}}, {"Q1", 6, "B1", "0201", {}}, {"Q2", 2, "B2", "0101", {}}});
    std::unique_ptr<Dataset> total;
    stock.CalTotalStock(total, *rows);
    ASSERT_TRUE(total);
    ASSERT_EQ(total->RecordCount(), 2);
    total->First();
    EXPECT_EQ(total->FieldByName("h_id").AsString(), "b1");
    EXPECT_EQ(total->FieldByName("s_id").AsString(), "0101");
    EXPECT_EQ(total->FieldByName("RBook_ID").AsString(), "Q1");
    EXPECT_EQ(total->FieldByName("h_amount").AsFloat(), 10);
    total->Next();
    EXPECT_EQ(total->FieldByName("h_amount").AsFloat(), 2);

    const auto empty = StockRows({});
    std::unique_ptr<Dataset> untouched;
    // Empty input leaves the pointer null instead of creating an empty dataset.
    stock.CalTotalStock(untouched, *empty);
    EXPECT_FALSE(untouched);
}

TEST_F(StockUploadTest, CatalogueUploadSendsTheInventoryDocumentAndNothingForNoRows) {
    const auto empty = StockRows({});
    // For the catalogue an empty dataset gives false and no request, in contrast to the B2C route,
    // which sends even an empty list.
    EXPECT_FALSE(stock.UpStockData(*empty, "2", false));
    EXPECT_EQ(sim.requestCount(), 0);

    const auto rows = StockRows({{"Q1", 10, "B1", "0101", {}}, {"Q2", 3, "B2", "0101", {}}});
    EXPECT_TRUE(stock.UpStockData(*rows, "2", false));
    const auto sent = RequestsTo("/stock.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].Target.endsWith("&compress=1&callType=2")) << sent[0].Target.toStdString();
    EXPECT_TRUE(sent[0].Message.contains("<inventory>")) << sent[0].Message.toStdString();
    // The amount column is a float, yet a whole amount is written without a decimal point.
    EXPECT_TRUE(sent[0].Message.contains("<book qmlBookId=\"Q1\" amount=\"10\" />"))
        << sent[0].Message.toStdString();
    EXPECT_TRUE(sent[0].Message.contains("<book qmlBookId=\"Q2\" amount=\"3\" />"));

    // The same rows now meet a refusal, so the false result comes from the reply and not from the
    // data.
    sim.setUrlReply("/stock.html", Refused("101"));
    EXPECT_FALSE(stock.UpStockData(*rows, "2", false));
}

TEST_F(StockUploadTest, B2CUploadSendsTwoParallelListsAlsoWhenEmpty) {
    const auto empty = StockRows({});
    EXPECT_TRUE(stock.UpStockData(*empty, "1", true));
    const auto rows = StockRows({{" Q1 ", 4, "B1", "0101", {}}, {"Q2", 6.5, "B2", "0101", {}}});
    EXPECT_TRUE(stock.UpStockData(*rows, "1", true));
    const auto sent = RequestsTo("b2c.combook.inventory.upload");
    ASSERT_EQ(sent.size(), 2u);
    // Presence is checked separately, because an empty value alone would not show that the field
    // was really sent.
    EXPECT_TRUE(sent[0].has("goodsIds"));
    EXPECT_EQ(sent[0].value("goodsIds"), "");
    EXPECT_EQ(sent[0].value("amounts"), "");
    // The two lists belong together by position: Q1 has 4 and Q2 has 6.5. The spaces around the
    // first ID are removed.
    EXPECT_EQ(sent[1].value("goodsIds"), "Q1,Q2");
    EXPECT_EQ(sent[1].value("amounts"), "4,6.5");

    sim.setRouterReply("b2c.combook.inventory.upload", "<response successful=\"false\"/>");
    EXPECT_FALSE(stock.UpStockData(*rows, "1", true));
}

TEST_F(StockUploadTest, MarksTakeTheChangeTimeReadWithTheAmountSent) {
    Map("B0001", "Q1");
    Map("B0002", "Q2");
    // A mark that already exists, with an old time and an amount of 99 that differs from the
    // stock. It shows later which columns an update touches.
    DBAccess->ExcSql(QStringLiteral("insert into %1 (BookID, StationID, Amount, LastUpdateDateTime) values "
                                    "('B0002', '0101', '99', '2000-01-01 00:00:00')")
                         .arg(DataTable->GetKX_BookStock()),
                     TSqlParams{});
    std::unique_ptr<Dataset> total, batch, rows;
    QString now;
    stock.GetStockData(total, batch, rows, now, {}, false);
    ASSERT_TRUE(total && rows);
    // B0001 lies in two stores and B0002 in one, so three store rows become two book totals.
    EXPECT_EQ(total->RecordCount(), 2);
    EXPECT_EQ(rows->RecordCount(), 3);
    // The batch dataset is created along the way but holds no rows once the call returns.
    EXPECT_TRUE(batch && batch->IsEmpty());
    ASSERT_TRUE(stock.UpStockData(*total, "2", false));

    // The ERP row changes after it was read: its new time must stay newer than the mark.
    DBAccess->ExcSql(
        "update db_stocks_amount set h_amount = 30, last_mod_date = '2013-07-01 08:00:00' where h_id = "
        "'B0001' and s_id = '0101'",
        TSqlParams{});
    // Works on the rows in memory, so the mark for B0001 gets 25 and the June time, not the 30 and
    // the July time just written to the ERP table.
    stock.DealRetInfo(*rows);

    const QString table = DataTable->GetKX_BookStock();
    // Two pairs are inserted and the existing one is updated in place.
    EXPECT_EQ(Count(table), 3);
    // The column goes into the text as a name, while book and store are bound as values.
    const auto mark = [&](const char* book, const char* store, const char* column) {
        return Scalar(
            QStringLiteral("select %1 from %2 where BookID = :b and StationID = :s").arg(column, table),
            TSqlParams{book, store});
    };
    EXPECT_EQ(mark("B0001", "0101", "Amount"), "25");
    EXPECT_EQ(mark("B0001", "0101", "LastUpdateDateTime"), "2013-06-01 09:00:00");
    EXPECT_EQ(mark("B0001", "0201", "Amount"), "3");
    // An existing mark keeps its amount of 99 and takes only the new change time.
    EXPECT_EQ(mark("B0002", "0101", "Amount"), "99");
    EXPECT_EQ(mark("B0002", "0101", "LastUpdateDateTime"), "2013-06-02 09:00:00");

    // A drifted clock compares every book with its mark: the changed pair comes back.
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from db_stocks_amount a join %1 k on k.BookID = a.h_id and "
                              "k.StationID = a.s_id where k.LastUpdateDateTime <> a.last_mod_date")
                   .arg(table)),
        "1");
}

TEST_F(StockUploadTest, TheStoreFilterLimitsTheStockRows) {
    Map("B0001", "Q1");
    // B0001 also has 25 in store 0101, so a total of 3 proves that the filter acts before the
    // amounts are summed.
    SaveOtherSetValue(OtherSetKeys::DBRegion, "0201");
    std::unique_ptr<Dataset> total, batch, rows;
    QString now;
    stock.GetStockData(total, batch, rows, now, {}, false);
    ASSERT_TRUE(total);
    ASSERT_EQ(total->RecordCount(), 1);
    total->First();
    EXPECT_EQ(total->FieldByName("h_amount").AsFloat(), 3);

    // Only blanks around a comma: no store is chosen, no row is found and total stays null.
    SaveOtherSetValue(OtherSetKeys::DBRegion, " , ");
    std::unique_ptr<Dataset> none, noBatch, noRows;
    stock.GetStockData(none, noBatch, noRows, now, {}, false);
    EXPECT_FALSE(none);
}

TEST_F(StockUploadTest, AMarkedPairTakesTheNewTimeAndKeepsItsAmountAndRepeatedPairsAreWritten) {
    const QString table = DataTable->GetKX_BookStock();
    // Creates the two marks that the second pass meets: B1 with a time and B2 without one.
    const auto first = StockRows(
        {{"Q1", 4, "B1", "0101", QDateTime(QDate(2013, 6, 1), QTime(9, 0))}, {"Q2", 2, "B2", "0101", {}}});
    stock.DealRetInfo(*first);
    // The same pair twice in one pass (two slices of one selection) must not break the write.
    const auto second = StockRows({{"Q1", 9, "B1", "0101", QDateTime(QDate(2013, 6, 3), QTime(9, 0))},
                                   {"Q1", 9, "b1", "0101", QDateTime(QDate(2013, 6, 4), QTime(9, 0))},
                                   {"Q3", 1, "B3", "0201", QDateTime(QDate(2013, 6, 5), QTime(9, 0))}});
    stock.DealRetInfo(*second);
    // B1 keeps its first amount 4 and takes 06-04, the newest of the repeated times. B2 is not in
    // the second pass and keeps its missing time, shown as a hyphen. B3 is new and is inserted
    // with its own amount.
    EXPECT_EQ(Scalar(QStringLiteral("select string_agg(BookID || ':' || StationID || ':' || Amount || ':' || "
                                    "coalesce(to_char(LastUpdateDateTime, 'MM-DD'), '-'), ',' order by "
                                    "BookID) from %1")
                         .arg(table)),
              "B1:0101:4:06-04,B2:0101:2:-,B3:0201:1:06-05");
}

// Needs no database fixture, since the commands are only built as text and compared.
TEST(StockMarkCommandsTest, TheSqlServerMarkWriteIsOneStagedUpdateAndInsert) {
    TestStockBussiness stock;
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"RBook_ID", FieldType::String},
                                                                {"h_amount", FieldType::Float},
                                                                {"h_id", FieldType::String},
                                                                {"s_id", FieldType::String},
                                                                {"last_mod_date", FieldType::DateTime}});
    // The quote in the book ID makes the script show how text values are escaped.
    rows->AppendRecord({"Q1", 4, "B1'", "0101", QDateTime(QDate(2013, 6, 1), QTime(9, 0))});
    const auto marks = stock.MarkRows(*rows);
    QString script;
    // The dialect, table and columns are passed in, so the SQL Server form can be produced without
    // a connection to such a server. GO after each command marks the end of a batch, as the SQL
    // Server tools expect.
    for (const QString& command :
         TStockCorvell::MarkCommands(MsSqlDialect(), *marks, "ZCD34..KX_BookStock",
                                     {"BookID", "StationID", "Amount", "LastUpdateDateTime"}))
        script += command + "\nGO\n";
    ExpectGoldenFile("StockMarks.mssql.sql", script, "the SQL Server stock marks");
}

} // namespace
} // namespace tessaro::test
