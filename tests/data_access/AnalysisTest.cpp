/*
 * Runs the order, return and allotment analyses on database rows and checks what they write back.
 * A case stores documents and lines through the insert helpers, loads both tables into datasets,
 * passes these to an analysis together with a book source and a partner source, and then reads
 * single columns from the tables. The rows must be stored before they are loaded, since the
 * analysis works on the loaded datasets. The book source moves into the analysis, so its shared
 * counters have to be taken beforehand. Later cases also check how updates are split into
 * statements and that the number of database commands does not depend on the number of lines.
 */
#include "ErpBookSource.h"
#include "ErpDBFixture.h"
#include "database/MsSqlDialect.h"
#include "matching/uTableFuncUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Lines with kIsbn can match a book stored by AddErpBook. No case adds an ERP book under kOther,
// so such a line is resolved by a mapping of its platform book or not at all.
const QString kIsbn = QStringLiteral("9787111000013");
const QString kOther = QStringLiteral("9787111000020");

// Holds the seeding and reading helpers that the cases share, along with the datasets and progress
// texts that must outlive a run.
class AnalysisTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        // The analysis stores this name with the documents; OrdersGetPartnerAndBookFlags expects
        // it in operator_name.
        OpName = QStringLiteral("张三");
        // Empty unless a case sets it, so a setting of one case cannot change how the next one
        // treats unmatched books.
        AutoAddBook = QString();
    }
    // Also runs after a skipped SetUp, so it only resets values and relies on nothing that SetUp
    // would have built.
    void TearDown() override {
        AutoAddBook = QString();
        OpName = QString();
        ErpDBFixture::TearDown();
    }

    // Stores a document with IsClient and IsBook at 1. The analysis turns each flag to 0 once the
    // partner or the books are resolved, so a 1 afterwards means unresolved or untouched. The
    // client id also goes into NetClient_ID, which keeps the platform's id when CLIENT_ID is
    // replaced by the local one.
    static void Order(const QString& AId, const QString& AClient,
                      const QString& AState = QStringLiteral("0")) {
        // The values follow the order in which the placeholders appear, so the client id is passed
        // a second time, in fourth place, for :p2b.
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER() +
                " (ORDER_ID, CLIENT_ID, CLIENT_NAME, NetClient_ID, IsClient, IsBook, State) VALUES "
                "(:p1, :p2, :p3, :p2b, 1, 1, :p4)",
            {AId, AClient, "平台" + AClient, AClient, AState.toInt()});
    }
    // Stores a line of any document kind; the caller names the table and its two key columns. The
    // platform book id fills both BOOK_ID and RBookID, so a replaced BOOK_ID can be told from the
    // original. IsProblem is left out and therefore stays NULL until an analysis sets it, and
    // confirm_amount starts at 5 so that a reset to 0 shows.
    static void Line(const QString& ATable, const QString& AKey, const QString& ALineKey, const QString& ADoc,
                     const QString& AItem, const QString& ARBook, const QString& AISBN, const QString& APrice,
                     const QString& ATitle) {
        DBAccess->ExcSql(
            "INSERT INTO " + ATable + " (" + AKey + ", " + ALineKey +
                ", BOOK_ID, RBookID, ISBN, StandISBN, PRICE, BOOK_NAME, confirm_amount) VALUES (:p1, "
                ":p2, :p3, :p4, :p5, :p6, CAST(:p7 AS NUMERIC), :p8, 5)",
            {ADoc, AItem, ARBook, ARBook, AISBN, AISBN, APrice, ATitle});
    }
    static void OrderLine(const QString& ADoc, const QString& AItem, const QString& ARBook,
                          const QString& AISBN, const QString& APrice, const QString& ATitle) {
        Line(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "ORDER_ID", "ITEM_ID", ADoc, AItem, ARBook, AISBN, APrice,
             ATitle);
    }
    // The table and the sort columns become part of the SQL text, so they must be names from the
    // code and not data.
    static std::unique_ptr<Dataset> Load(const QString& ATable, const QString& AOrder) {
        return DBAccess->OpenDataSetEx("SELECT * FROM " + ATable + " ORDER BY " + AOrder, TSqlParams{});
    }
    static QString Value(const QString& ASql, const TSqlParams& AParams = {}) {
        const auto rows = DBAccess->OpenDataSet(ASql, AParams);
        return rows->IsEmpty() ? QStringLiteral("<none>") : rows->Fields(0).AsString();
    }
    static QString OrderValue(const QString& AId, const QString& AColumn) {
        return Value("SELECT " + AColumn + " FROM " + DataTable->GetKX_RECEIVE_ORDER() +
                         " WHERE ORDER_ID = :p1",
                     {AId});
    }
    // Needs both keys, because item ids such as "1" repeat from one document to the next.
    static QString OrderLineValue(const QString& ADoc, const QString& AItem, const QString& AColumn) {
        return Value("SELECT " + AColumn + " FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                         " WHERE ORDER_ID = :p1 AND ITEM_ID = :p2",
                     {ADoc, AItem});
    }

    /// Runs an order analysis over everything stored; the book source's counters stay readable.
    std::shared_ptr<ErpBookSource::Counters> RunOrders(std::unique_ptr<ErpBookSource> ASource = {}) {
        if (!ASource)
            ASource = std::make_unique<ErpBookSource>();
        // The counters are shared with the source. They are copied out here because the next
        // statement moves the source away.
        auto counters = ASource->counters;
        TLoadOrderAnalysis analysis(std::move(ASource), std::make_unique<ErpPartnerSource>());
        const auto main = Load(DataTable->GetKX_RECEIVE_ORDER(), "ORDER_ID");
        // Kept in the fixture and not in a local variable, so that a case can look at what the
        // analysis left in the lines after the run.
        detail = Load(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "ORDER_ID, ITEM_ID");
        // Each progress call becomes one text such as "检查匹配 3/3 1", where the final 1 is the flag
        // being true.
        analysis.AnalysisData(*main, *detail, [this](const QString& t, int p, int m, bool v) {
            progress << QStringLiteral("%1 %2/%3 %4").arg(t).arg(p).arg(m).arg(v);
        });
        return counters;
    }

    std::unique_ptr<Dataset> detail;
    QStringList progress;
};

// O1 has a mapped partner and two resolved lines, so both flags fall to 0. O2 has the unmapped
// partner RC9 and one line without a book, so both stay 1. O3 has no lines at all and still gets
// IsBook 0, since nothing in it is unresolved.
TEST_F(AnalysisTest, OrdersGetPartnerAndBookFlags) {
    AddPartnerMapping("RC1", "C001", 2);
    AddErpBook("E1", "某书", kIsbn, 30);
    AddBookMappingRow("B0001", "R1");
    Order("O1", "RC1");
    // Resolved through the mapping R1 to B0001, although no ERP book has this ISBN.
    OrderLine("O1", "1", "R1", kOther, "10", "映射书");
    // No mapping exists for R2, so this line is found by ISBN, with the price "30.00" equal to the
    // ERP price 30.
    OrderLine("O1", "2", "R2", kIsbn, "30.00", "某书");
    Order("O2", "RC9");
    OrderLine("O2", "1", "R3", kOther, "99", "无书");
    // The second line that matches E1 by ISBN, here as R4 after R2 in O1. The mapping table keeps
    // one row for E1 and the empty company, so R4 is what remains.
    OrderLine("O2", "2", "R4", kIsbn, "30", "某书");
    Order("O3", "RC1");
    RunOrders();

    struct Doc {
        const char* id;
        const char* isClient;
        const char* isBook;
        const char* clientId;
        const char* clientName;
    };
    for (const Doc& d : {Doc{"O1", "0", "0", "C001", "海淀图书城"}, Doc{"O2", "1", "1", "RC9", "平台RC9"},
                         Doc{"O3", "0", "0", "C001", "海淀图书城"}}) {
        SCOPED_TRACE(d.id);
        EXPECT_EQ(OrderValue(d.id, "IsClient"), d.isClient);
        EXPECT_EQ(OrderValue(d.id, "IsBook"), d.isBook);
        EXPECT_EQ(OrderValue(d.id, "CLIENT_ID"), d.clientId);
        EXPECT_EQ(OrderValue(d.id, "CLIENT_NAME"), d.clientName);
        EXPECT_EQ(OrderValue(d.id, "State"), "0");
        // The platform's own partner id must survive while CLIENT_ID changes from RC1 to C001.
        EXPECT_EQ(OrderValue(d.id, "NetClient_ID").isEmpty(), false);
        EXPECT_EQ(OrderValue(d.id, "operator_id"), "0002");
        EXPECT_EQ(OrderValue(d.id, "operator_name"), "张三");
        EXPECT_EQ(OrderValue(d.id, "is_export"), "");
    }
    struct LineRow {
        const char* doc;
        const char* item;
        const char* problem;
        const char* bookId;
        const char* bookName;
    };
    // IsProblem 1 marks a line with a book and 2 one without. The unmatched line of O2 keeps R3 as
    // its BOOK_ID but loses its title, and the seeded confirm_amount of 5 is reset on all four.
    for (const LineRow& l :
         {LineRow{"O1", "1", "1", "B0001", "红楼梦"}, LineRow{"O1", "2", "1", "E1", "某书"},
          LineRow{"O2", "1", "2", "R3", ""}, LineRow{"O2", "2", "1", "E1", "某书"}}) {
        SCOPED_TRACE(std::string(l.doc) + "/" + l.item);
        EXPECT_EQ(OrderLineValue(l.doc, l.item, "IsProblem"), l.problem);
        EXPECT_EQ(OrderLineValue(l.doc, l.item, "BOOK_ID"), l.bookId);
        EXPECT_EQ(OrderLineValue(l.doc, l.item, "BOOK_NAME"), l.bookName);
        EXPECT_EQ(OrderLineValue(l.doc, l.item, "confirm_amount").toDouble(), 0);
    }
    // The mapping pass's line is gone from the caller's lines.
    EXPECT_EQ(detail->RecordCount(), 3);
    // The ISBN matches are mapped with the order's empty company: one row per ERP book and company.
    EXPECT_EQ(Value("SELECT RBOOK_ID FROM " + DataTable->GetKX_BOOK_MAPPING() +
                    " WHERE Flag = '7' AND LBOOK_ID = 'E1' AND Company_ID = ''"),
              "R4");
    EXPECT_TRUE(progress.contains("检查匹配 3/3 1"));
}

// The line matches an ERP book but belongs to no stored document, so it must stay unset and the
// standard ISBNs must not even be read.
TEST_F(AnalysisTest, WithoutDocumentsNothingIsWritten) {
    OrderLine("O1", "1", "R1", kIsbn, "30", "某书");
    AddErpBook("E1", "某书", kIsbn, 30);
    const auto counters = RunOrders();
    EXPECT_EQ(OrderLineValue("O1", "1", "IsProblem"), "");
    EXPECT_EQ(counters->standardReads, 0);
}

TEST_F(AnalysisTest, DeletedAndProcessedDocumentsKeepEverything) {
    // With automatic adding switched on, an unmatched line could create a book. That makes the
    // later check for zero adds meaningful.
    AutoAddBook = QStringLiteral("1");
    AddPartnerMapping("RC1", "C001", 2);
    // State 1 is a deleted document and 2 a processed one; O3 below is new.
    Order("O1", "RC1", "1");
    OrderLine("O1", "1", "R1", kOther, "10", "新书");
    Order("O2", "RC1", "2");
    OrderLine("O2", "1", "R2", kOther, "11", "新书二");
    // Has no lines, so it sends no book to the source. Its IsClient going from 1 to 0 proves that
    // the run did take place.
    Order("O3", "RC1");
    const auto counters = RunOrders();
    for (const char* id : {"O1", "O2"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(OrderValue(id, "IsClient"), "1");
        EXPECT_EQ(OrderValue(id, "IsBook"), "1");
        EXPECT_EQ(OrderValue(id, "CLIENT_ID"), "RC1");
        EXPECT_EQ(OrderLineValue(id, "1", "IsProblem"), "");
    }
    EXPECT_EQ(OrderValue("O1", "State"), "1");
    EXPECT_EQ(OrderValue("O2", "State"), "2");
    EXPECT_EQ(OrderValue("O3", "IsClient"), "0");
    EXPECT_EQ(counters->adds, 0);
    EXPECT_EQ(counters->standardReads, 0);
}

// The state is changed after the datasets were loaded with the document still new. The analysis
// must therefore respect the state in the database when it writes, not only the one it was given.
TEST_F(AnalysisTest, DocumentDeletedDuringTheRunIsNotReset) {
    Order("O1", "RC1");
    OrderLine("O1", "1", "R1", kIsbn, "30", "某书");
    auto source = std::make_unique<ErpBookSource>();
    *source->onYYType = [this] {
        // Called from within the analysis through the source's hook, which has to be set before
        // the source is moved into RunOrders.
        Direct("UPDATE zcd34.kx_receive_order SET State = 1 WHERE ORDER_ID = 'O1'");
        // Lines carry a state of their own, so the line update is held back by DetailState and not
        // by the state of the document.
        Direct("UPDATE zcd34.kx_receive_order_item SET DetailState = 1 WHERE ORDER_ID = 'O1'");
    };
    RunOrders(std::move(source));
    EXPECT_EQ(OrderValue("O1", "State"), "1");
    EXPECT_EQ(OrderValue("O1", "IsClient"), "1");
    // An analysed line would show 1 or 2 here; empty means the line was never written.
    EXPECT_EQ(OrderLineValue("O1", "1", "IsProblem"), "");
}

// Documents and lines are written in one transaction, so an error in the lines must also undo the
// documents. Otherwise a document could look matched while its lines are not.
TEST_F(AnalysisTest, FailedWritesLeaveTheDownloadedValues) {
    AddPartnerMapping("RC1", "C001", 2);
    AddBookMappingRow("B0001", "R1");
    Order("O1", "RC1");
    OrderLine("O1", "1", "R1", kIsbn, "30", "某书");
    // The line writes fail after the document writes went out in the same transaction.
    Direct("CREATE FUNCTION zcd34.refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
           "LANGUAGE plpgsql");
    // Created after the seeding and only for updates, so the inserts above pass and the first line
    // update of the analysis raises the exception.
    Direct("CREATE TRIGGER refuse BEFORE UPDATE ON zcd34.kx_receive_order_item FOR EACH ROW EXECUTE FUNCTION "
           "zcd34.refuse()");
    EXPECT_ANY_THROW(RunOrders());
    EXPECT_EQ(OrderValue("O1", "IsClient"), "1");
    EXPECT_EQ(OrderValue("O1", "CLIENT_ID"), "RC1");
    // The single row is the one seeded above.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + DataTable->GetKX_BOOK_MAPPING()), "1");
}

// T1 is untouched by the handheld, while T2 has total_status 21, one checked line and one line
// with a Book_State. The analysis may set the match results of T2 but must leave the work already
// done on it.
TEST_F(AnalysisTest, ReturnsKeepHandheldWork) {
    AddPartnerMapping("RC1", "C001", 2);
    AddErpBook("E1", "某书", kIsbn, 30);
    const QString main = DataTable->GetKX_RECEIVE_REJECT();
    const QString items = DataTable->GetKX_RECEIVE_REJECT_ITEM();
    DBAccess->ExcSql("INSERT INTO " + main +
                         " (REJECT_ID, CLIENT_ID, State, total_status) VALUES ('T1', 'RC1', 0, NULL), "
                         "('T2', 'RC1', 0, 21)",
                     TSqlParams{});
    Line(items, "REJECT_ID", "ITEM_ID", "T1", "1", "R1", kIsbn, "30", "某书");
    Line(items, "REJECT_ID", "ITEM_ID", "T2", "1", "R2", kOther, "30", "无书");
    Line(items, "REJECT_ID", "ITEM_ID", "T2", "2", "R3", kOther, "31", "无书二");
    // The checked line: its discount of 0.6 and its amount of 5 must both outlast the analysis.
    Direct("UPDATE zcd34.kx_receive_reject_item SET check_state = 1, confirm_discount = '0.6' WHERE ITEM_ID "
           "= '1' "
           "AND REJECT_ID = 'T2'");
    Direct("UPDATE zcd34.kx_receive_reject_item SET Book_State = 2 WHERE ITEM_ID = '2' AND REJECT_ID = 'T2'");
    // RunOrders covers only orders, so the return analysis is built here. It runs without a
    // progress callback, which is optional.
    TLoadRejectAnalysis analysis(std::make_unique<ErpBookSource>(), std::make_unique<ErpPartnerSource>());
    const auto docs = Load(main, "REJECT_ID");
    const auto lines = Load(items, "REJECT_ID, ITEM_ID");
    analysis.AnalysisData(*docs, *lines);
    // Reads the first row without testing for one, so it is only fit for queries whose row is
    // known to exist.
    const auto value = [](const QString& ASql) {
        return DBAccess->OpenDataSet(ASql, TSqlParams{})->Fields(0).AsString();
    };
    // A total_status of NULL becomes 1, whereas the 21 of T2 is kept.
    EXPECT_EQ(value("SELECT total_status FROM " + main + " WHERE REJECT_ID = 'T1'"), "1");
    EXPECT_EQ(value("SELECT total_status FROM " + main + " WHERE REJECT_ID = 'T2'"), "21");
    EXPECT_EQ(value("SELECT is_export FROM " + main + " WHERE REJECT_ID = 'T1'"), "0");
    EXPECT_EQ(value("SELECT IsBook FROM " + main + " WHERE REJECT_ID = 'T2'"), "1");
    EXPECT_EQ(value("SELECT confirm_discount FROM " + items + " WHERE REJECT_ID = 'T2' AND ITEM_ID = '1'"),
              "0.6");
    EXPECT_EQ(
        value("SELECT confirm_amount FROM " + items + " WHERE REJECT_ID = 'T2' AND ITEM_ID = '1'").toDouble(),
        5);
    // The line of T1 was not checked, so its seeded amount of 5 goes back to 0, in contrast to the
    // checked line above.
    EXPECT_EQ(
        value("SELECT confirm_amount FROM " + items + " WHERE REJECT_ID = 'T1' AND ITEM_ID = '1'").toDouble(),
        0);
    EXPECT_EQ(value("SELECT Book_State FROM " + items + " WHERE REJECT_ID = 'T2' AND ITEM_ID = '2'"), "2");
    // The line was analysed all the same: it is marked as having no book while its Book_State of 2
    // stays.
    EXPECT_EQ(value("SELECT IsProblem FROM " + items + " WHERE REJECT_ID = 'T2' AND ITEM_ID = '2'"), "2");
}

TEST_F(AnalysisTest, GreenChannelSupplierAddsSingleSourceBooks) {
    // The row with Flag 20 names the platform supplier RS1 and switches the automatic adding on
    // for it alone; AutoAddBook stays empty in this case.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_OtherSet() +
                         " (SetName, SetValue, Flag) VALUES ('RS1', '1', 20)",
                     TSqlParams{});
    AddPartnerMapping("RS1", "F001", 1);
    // Shares ISBN and price with the line but has another title. The line must not be linked to G1
    // and leads to a new book instead.
    AddErpBook("G1", "别的书", kIsbn, 30);
    const QString main = DataTable->GetKX_RECEIVE_ALLOT();
    const QString items = DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    DBAccess->ExcSql("INSERT INTO " + main + " (ALLOT_ID, SUPPLIER_ID, State) VALUES ('A1', 'RS1', 0)",
                     TSqlParams{});
    Line(items, "ALLOT_ID", "ALLOT_ITEM_ID", "A1", "1", "R1", kIsbn, "30", "绿书");
    auto source = std::make_unique<ErpBookSource>();
    const auto counters = source->counters;
    TLoadAllotAnalysis analysis(std::move(source), std::make_unique<ErpPartnerSource>());
    const auto docs = Load(main, "ALLOT_ID");
    const auto lines = Load(items, "ALLOT_ID, ALLOT_ITEM_ID");
    analysis.AnalysisData(*docs, *lines);
    EXPECT_EQ(counters->adds, 1);
    EXPECT_EQ(Value("SELECT IsProblem FROM " + items + " WHERE ALLOT_ID = 'A1'"), "1");
    // N0001 is the id of the added book, so the line points to it and not to G1.
    EXPECT_EQ(Value("SELECT BOOK_ID FROM " + items + " WHERE ALLOT_ID = 'A1'"), "N0001");
    EXPECT_EQ(Value("SELECT SUPPLIER_ID FROM " + main + " WHERE ALLOT_ID = 'A1'"), "F001");
    EXPECT_EQ(Value("SELECT IsBook FROM " + main + " WHERE ALLOT_ID = 'A1'"), "0");
}

// Checks the limit twice: by a real run over 2,500 lines, and by building the SQL Server
// statements without executing them.
TEST_F(AnalysisTest, LargeDocumentIsWrittenWithinTheParameterLimit) {
    AddErpBook("E1", "某书", kIsbn, 30);
    Order("O1", "RC1");
    QList<TSqlBatchItem> inserts;
    for (int i = 0; i < 2500; ++i)
        inserts << TSqlBatchItem{
            "INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                " (ORDER_ID, ITEM_ID, RBookID, ISBN, PRICE, BOOK_NAME) VALUES ('O1', :p1, "
                "'R', :p2, 30, '某书')",
            {QString::number(i), kIsbn}};
    DBAccess->ExcSqlBatch(inserts, true);
    RunOrders();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " WHERE IsProblem = 1"),
              "2500");
    EXPECT_EQ(OrderValue("O1", "IsBook"), "0");

    // The same rows on SQL Server: every command stays under its 2,100 parameters.
    TKeyedUpdate update{"ZCD34..KX_RECEIVE_ORDER_ITEM",
                        {"ORDER_ID", "ITEM_ID"},
                        {{"IsProblem", "INTEGER"}, {"BOOK_ID", {}, "COALESCE({v}, {t})"}},
                        "(t.DetailState IS NULL OR t.DetailState = 0)",
                        {}};
    // Each row lists the two keys first and then the two new values, in the order of the columns
    // declared above, which makes four parameters per row.
    for (int i = 0; i < 2500; ++i)
        update.Rows << QVariantList{"O1", QString::number(i), 1, "E1"};
    // 2,500 rows need 10,000 parameters. Below 2,100 a statement has room for at most 524 rows of
    // four, so five statements are the fewest possible.
    const auto statements = update.Statements(MsSqlDialect());
    int rows = 0;
    for (const TSqlBatchItem& s : statements) {
        EXPECT_LT(s.Params.size(), 2100);
        // Dividing by four turns parameters back into rows; the sum shows that splitting neither
        // drops nor repeats any.
        rows += static_cast<int>(s.Params.size()) / 4;
    }
    EXPECT_EQ(rows, 2500);
    EXPECT_EQ(statements.size(), 5);
    // A column with a type is cast, one without is taken as it is, and in an expression {v} and
    // {t} stand for the new and the stored value.
    EXPECT_TRUE(statements[0].Sql.startsWith(
        "UPDATE t SET t.IsProblem = CAST(v.c0 AS INTEGER), t.BOOK_ID = COALESCE(v.c1, t.BOOK_ID) FROM "
        "ZCD34..KX_RECEIVE_ORDER_ITEM AS t INNER JOIN (VALUES (:p1, :p2, :p3, :p4), (:p5, :p6, :p7, :p8)"));
    // The condition on DetailState closes the statement, so lines no longer new are left out in
    // SQL Server too.
    EXPECT_TRUE(statements[0].Sql.endsWith(
        ") AS v(k0, k1, c0, c1) ON t.ORDER_ID = v.k0 AND t.ITEM_ID = v.k1 WHERE (t.DetailState IS NULL OR "
        "t.DetailState = 0)"));
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// Analyses 50 documents with 2 lines each and then with 40, so 100 lines against 2,000, and
// demands the same number of database commands. A query or update made per line would break the
// equality.
TEST_F(AnalysisTest, RoundTripsDoNotGrowWithTheLines) {
    AddPartnerMapping("RC1", "C001", 2);
    AddBookMappingRow("B0001", "R1");
    AddErpBook("E1", "某书", kIsbn, 30);
    // Every ERP book has its standard ISBN, so that both runs refresh alike.
    Direct("INSERT INTO zcd34.kx_standbookisbn (BookID, BookName, ISBN) SELECT h_id, h_name, h_isbn FROM "
           "db_product "
           "p WHERE NOT EXISTS (SELECT 1 FROM zcd34.kx_standbookisbn s WHERE s.BookID = p.h_id)");
    QList<long long> commands;
    for (const int perDocument : {2, 40}) {
        SCOPED_TRACE(perDocument);
        // Removes the documents of the first run; the mappings and ERP books stay for the second.
        Direct("DELETE FROM zcd34.kx_receive_order; DELETE FROM zcd34.kx_receive_order_item");
        QList<TSqlBatchItem> rows;
        for (int d = 0; d < 50; ++d) {
            const QString doc = QStringLiteral("O%1").arg(d);
            // Odd documents have the mapped partner RC1, even ones RC2, which has no mapping.
            rows << TSqlBatchItem{"INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER() +
                                      " (ORDER_ID, CLIENT_ID, State) VALUES (:p1, :p2, 0)",
                                  {doc, d % 2 ? "RC1" : "RC2"}};
            for (int l = 0; l < perDocument; ++l) {
                // Mapped, by ISBN, and unmatched lines in turn, all three kinds in both runs.
                const int kind = (d + l) % 3;
                // Kind 0 is mapped through R1, kind 1 matches E1 by ISBN and kind 2 matches
                // nothing. With two lines per document, the first has kinds 0 and 1, the second 1
                // and 2, the third 2 and 0.
                rows << TSqlBatchItem{
                    "INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                        " (ORDER_ID, ITEM_ID, BOOK_ID, RBookID, ISBN, PRICE, BOOK_NAME) VALUES (:p1, "
                        ":p2, :p3, :p4, :p5, 30, '某书')",
                    {doc, QString::number(l), kind == 0 ? "R1" : "P" + QString::number(l),
                     kind == 0 ? "R1" : "P" + QString::number(l), kind == 2 ? kOther : kIsbn}};
            }
        }
        DBAccess->ExcSqlBatch(rows, true);
        const auto main = Load(DataTable->GetKX_RECEIVE_ORDER(), "ORDER_ID");
        detail = Load(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "ORDER_ID, ITEM_ID");
        TLoadOrderAnalysis analysis(std::make_unique<ErpBookSource>(), std::make_unique<ErpPartnerSource>());
        // Reset directly before the analysis, so that seeding and loading are not counted, and
        // read directly after it, before the check below runs its own query.
        ResetDBCommandCount();
        analysis.AnalysisData(*main, *detail);
        commands << GetDBCommandCount();
        // Equal counts would mean little if lines were skipped, so each line must have received a
        // result.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                        " WHERE IsProblem IS NULL"),
                  "0");
    }
    EXPECT_EQ(commands[0], commands[1]);
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// The seeded link has a NULL company, which counts as the same company as the empty one of the
// order. The ISBN match must therefore change that row and not insert a second one.
TEST_F(AnalysisTest, ExistingLinkOfTheBookAndCompanyIsMovedNotDoubled) {
    AddErpBook("E1", "某书", kIsbn, 30);
    Direct(
        "INSERT INTO zcd34.kx_book_mapping (LBOOK_ID, RBOOK_ID, Company_ID, Flag) VALUES ('E1', 'OLD', NULL, "
        "'1')");
    Order("O1", "RC1");
    OrderLine("O1", "1", "P1", kIsbn, "30", "某书");
    RunOrders();
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + DataTable->GetKX_BOOK_MAPPING()), "1");
    // The platform book moves from OLD to P1 while Flag stays 1; a newly inserted ISBN match would
    // carry 7.
    EXPECT_EQ(Value("SELECT RBOOK_ID || '/' || Flag FROM " + DataTable->GetKX_BOOK_MAPPING()), "P1/1");
}

} // namespace
} // namespace tessaro::test
