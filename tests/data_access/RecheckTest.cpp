/*
 * Drives CheckNeedModifyData, which matches stored documents again against the partner and book
 * mappings, on rows seeded in a test database. A test first writes mappings and documents, then
 * opens them as the datasets main and lines, then runs the recheck and reads the tables back with
 * plain SQL. That order matters because the datasets are a snapshot: a row inserted after they are
 * opened is not part of the batch. Counters on the two mapping sources and the recorded progress
 * calls show how the work was done, not just its outcome.
 */
#include "AccessTestSupport.h"
#include "ErpBookSource.h"
#include "ErpDBFixture.h"
#include "matching/uTableFuncUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class RecheckTest : public ErpDBFixture {
protected:
    // CLIENT_ID and NetClient_ID both start as ANet, so a later match shows up as CLIENT_ID
    // changing (RC1 to C001) while NetClient_ID still holds the platform's ID. The name starts as
    // "平台" plus the ID for the same reason.
    static void Order(const QString& AId, const QString& ANet, int AIsClient, int AIsBook, int AState = 0) {
        DBAccess->ExcSql(
            "INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER() +
                " (ORDER_ID, CLIENT_ID, CLIENT_NAME, NetClient_ID, IsClient, IsBook, State) VALUES (:p1, "
                ":p2, :p3, :p4, :p5, :p6, :p7)",
            {AId, ANet, "平台" + ANet, ANet, AIsClient, AIsBook, AState});
    }
    // BOOK_ID starts equal to RBookID, so a line that was never matched still shows the platform's
    // ID there. AKey names the column that links to the document, which lets the same helper fill
    // return lines, whose key is REJECT_ID.
    static void Line(const QString& ATable, const QString& ADoc, const QString& AItem, const QString& ARBook,
                     const QVariant& AProblem, const QString& AKey = QStringLiteral("ORDER_ID")) {
        DBAccess->ExcSql(
            "INSERT INTO " + ATable + " (" + AKey +
                ", ITEM_ID, RBookID, BOOK_ID, BOOK_NAME, IsProblem) VALUES (:p1, :p2, :p3, :p3b, '', "
                "CAST(:p4 AS INTEGER))",
            {ADoc, AItem, ARBook, ARBook, AProblem});
    }
    static QString Value(const QString& ASql) {
        const auto rows = DBAccess->OpenDataSet(ASql, TSqlParams{});
        return rows->IsEmpty() ? QStringLiteral("<none>") : rows->Fields(0).AsString();
    }
    // The ID is pasted into the SQL as a literal, so test IDs must not contain a quote. Item()
    // below has the same limit.
    static QString Doc(const QString& AId, const QString& AColumn) {
        return Value("SELECT " + AColumn + " FROM " + DataTable->GetKX_RECEIVE_ORDER() +
                     " WHERE ORDER_ID = '" + AId + "'");
    }
    static QString Item(const QString& ADoc, const QString& AItem, const QString& AColumn) {
        return Value("SELECT " + AColumn + " FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                     " WHERE ORDER_ID = '" + ADoc + "' AND ITEM_ID = '" + AItem + "'");
    }

    // Takes a fresh snapshot of both tables and replaces the earlier one. It has to come before
    // Run(), which dereferences both pointers. Headers and lines are both sorted by ORDER_ID, so
    // lines follow the order of their documents.
    void Load() {
        main = DBAccess->OpenDataSetEx(
            "SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER() + " ORDER BY ORDER_ID", TSqlParams{});
        lines = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                            " ORDER BY ORDER_ID, ITEM_ID",
                                        TSqlParams{});
    }
    // AKind has to suit the tables behind main and lines: 1 goes with the receive orders used
    // here, 3 with the returns further down, and 4 is a kind the recheck ignores.
    void Run(int AKind = 1) {
        CheckNeedModifyData(nullptr, *main, *lines, "ORDER_ID;CLIENT_ID;NetCLIENT_ID", "EXT_ISBN",
                            "CLIENT_ID", "CLIENT_NAME", AKind, books, partners,
                            [this](const QString& t, int p, int m, bool v) {
                                // Each call becomes one string of text, position/maximum and flag,
                                // so a test can compare a whole progress step at once. An empty
                                // text leaves a leading space, as in " 0/3 0".
                                progress << QStringLiteral("%1 %2/%3 %4").arg(t).arg(p).arg(m).arg(v);
                            });
    }

    ErpBookSource books;
    ErpPartnerSource partners;
    std::unique_ptr<Dataset> main, lines;
    QStringList progress;
};

TEST_F(RecheckTest, MappingsMadeSinceTheDownloadAreTakenUp) {
    AddPartnerMapping("RC1", "C001", 2);
    AddBookMappingRow("B0001", "R1");
    Order("O1", "RC1", 1, 1); // partner mapped since, line mapped since
    Line(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "O1", "1", "R1", 3);
    Line(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "O1", "2", "R9", 1); // matched before, mapping gone
    Order("O2", "RC9", 0, 1);                                        // already partner-matched
    Line(DataTable->GetKX_RECEIVE_ORDER_ITEM(), "O2", "1", "R8", 2); // still unmatched
    Order("O3", "RC9", 1, 1);                                        // no lines: keeps IsBook
    Load();
    Run();
    // 0 stands for a matched partner and 1 for one still to be matched, so success is the lower
    // value. IsBook follows the same sense.
    EXPECT_EQ(Doc("O1", "IsClient"), "0");
    EXPECT_EQ(Doc("O1", "CLIENT_ID"), "C001");
    // The name belongs to the mapped partner and replaces the "平台RC1" that Order() wrote.
    EXPECT_EQ(Doc("O1", "CLIENT_NAME"), "海淀图书城");
    EXPECT_EQ(Doc("O1", "NetClient_ID"), "RC1");
    EXPECT_EQ(Doc("O1", "IsBook"), "0");
    EXPECT_EQ(Item("O1", "1", "IsProblem"), "1");
    EXPECT_EQ(Item("O1", "1", "BOOK_ID"), "B0001");
    EXPECT_EQ(Item("O1", "1", "BOOK_NAME"), "红楼梦");
    EXPECT_EQ(Item("O1", "2", "IsProblem"), "1");
    // A line that counted as matched is not reopened when its mapping has gone, and its BOOK_ID is
    // not rewritten.
    EXPECT_EQ(Item("O1", "2", "BOOK_ID"), "R9");
    EXPECT_EQ(Doc("O2", "IsClient"), "0");
    EXPECT_EQ(Doc("O2", "IsBook"), "1");
    EXPECT_EQ(Doc("O3", "IsClient"), "1");
    EXPECT_EQ(Doc("O3", "IsBook"), "1");
    // Three documents and three lines cost one read of each mapping source. A lookup per row would
    // raise these counts.
    EXPECT_EQ(*partners.reads, 1);
    EXPECT_EQ(books.counters->mappingReads, 1);
    EXPECT_EQ(progress.first(), "检查匹配 0/3 1");
    EXPECT_EQ(progress.last(), " 0/3 0");
}

TEST_F(RecheckTest, ReturnLinesHeldOnTheHandheldNeitherBlockNorChange) {
    AddPartnerMapping("RC1", "C001", 2);
    AddBookMappingRow("B0001", "R1");
    const QString docs = DataTable->GetKX_RECEIVE_REJECT();
    const QString items = DataTable->GetKX_RECEIVE_REJECT_ITEM();
    DBAccess->ExcSql(
        "INSERT INTO " + docs +
            " (REJECT_ID, CLIENT_ID, NetClient_ID, IsClient, IsBook, State) VALUES ('T1', 'RC1', 'RC1', "
            "1, 1, 0)",
        TSqlParams{});
    Line(items, "T1", "1", "R1", 3, "REJECT_ID");
    Line(items, "T1", "2", "R7", 2, "REJECT_ID");
    Line(items, "T1", "3", "R6", 2, "REJECT_ID");
    // Line() does not fill Book_State, so it is set afterwards, and before the datasets are
    // opened, since the recheck works on what they hold.
    Direct("UPDATE zcd34.kx_receive_reject_item SET Book_State = 1 WHERE ITEM_ID = '2'");
    Direct("UPDATE zcd34.kx_receive_reject_item SET Book_State = 2 WHERE ITEM_ID = '3'");
    main = DBAccess->OpenDataSetEx("SELECT * FROM " + docs, TSqlParams{});
    lines = DBAccess->OpenDataSetEx("SELECT * FROM " + items + " ORDER BY ITEM_ID", TSqlParams{});
    // The progress callback is left out here, so it is optional.
    CheckNeedModifyData(nullptr, *main, *lines, "REJECT_ID;CLIENT_ID;NetCLIENT_ID", "EXT_ISBN", "CLIENT_ID",
                        "CLIENT_NAME", 3, books, partners);
    EXPECT_EQ(Value("SELECT IsBook FROM " + docs), "0");
    EXPECT_EQ(Value("SELECT IsClient FROM " + docs), "0");
    EXPECT_EQ(Value("SELECT IsProblem FROM " + items + " WHERE ITEM_ID = '1'"), "1");
    EXPECT_EQ(Value("SELECT IsProblem FROM " + items + " WHERE ITEM_ID = '2'"), "2");
}

// The loaded O1 row still says State 0, so only a check against the stored row at write time can
// keep the closed order unchanged. For O2 nothing was matched. Writing it back anyway would
// replace the newer name with the loaded "平台RC9".
TEST_F(RecheckTest, WritesOnlyChangedRowsAndNeverTouchesClosedDocuments) {
    AddPartnerMapping("RC1", "C001", 2);
    Order("O1", "RC1", 1, 0); // changes
    Order("O2", "RC9", 1, 0); // stays as it is
    Load();
    // Since the load, O1 was deleted and O2 edited elsewhere.
    Direct("UPDATE zcd34.kx_receive_order SET State = 1 WHERE ORDER_ID = 'O1'");
    Direct("UPDATE zcd34.kx_receive_order SET CLIENT_NAME = '别处改的' WHERE ORDER_ID = 'O2'");
    Run();
    EXPECT_EQ(Doc("O1", "State"), "1");
    EXPECT_EQ(Doc("O1", "IsClient"), "1");
    EXPECT_EQ(Doc("O1", "CLIENT_ID"), "RC1");
    EXPECT_EQ(Doc("O2", "CLIENT_NAME"), "别处改的");
    // The in-memory rows carry the result.
    main->First();
    EXPECT_EQ(main->FieldByName("CLIENT_ID").AsString(), "C001");
}

// The first Load() finds an empty table, and the run ends without a single progress call. The
// second Load() is needed because main would otherwise still be that empty snapshot.
TEST_F(RecheckTest, NothingHappensForAnEmptyBatchOrAnUnknownKind) {
    Load();
    Run();
    EXPECT_TRUE(progress.isEmpty());
    AddPartnerMapping("RC1", "C001", 2);
    Order("O1", "RC1", 1, 0);
    Load();
    Run(4);
    EXPECT_EQ(Doc("O1", "IsClient"), "1");
    // Covers both runs: neither the empty batch nor kind 4 gets as far as asking for partner
    // mappings, although a mapping for RC1 exists by the second run.
    EXPECT_EQ(*partners.reads, 0);
}

TEST_F(RecheckTest, AFailingMappingQueryIsLoggedAndTheCallerGoesOn) {
    // Fails inside the source by querying a table that does not exist, so the error arises in the
    // middle of the recheck and not in its arguments.
    class BrokenPartners : public ErpPartnerSource {
        std::unique_ptr<Dataset> GetMatchClientData(const QStringList&) override {
            return DBAccess->OpenDataSet("SELECT * FROM no_such_table", TSqlParams{});
        }
    } broken;
    Order("O1", "RC1", 1, 0);
    Load();
    EXPECT_NO_THROW(CheckNeedModifyData(
        nullptr, *main, *lines, "ORDER_ID;CLIENT_ID;NetCLIENT_ID", "EXT_ISBN", "CLIENT_ID", "CLIENT_NAME", 1,
        books, broken, [this](const QString& t, int p, int m, bool v) {
            progress << QStringLiteral("%1 %2/%3 %4").arg(t).arg(p).arg(m).arg(v);
        }));
    // The closing call with empty text and flag 0 arrives on the failure path too, so a caller's
    // progress display is not left standing after an error.
    EXPECT_EQ(progress.last(), " 0/0 0");
    const auto log = DBAccess->OpenDataSet(
        "SELECT LOG_ID, MESSAGE_Type, MessageTitle FROM " + DataTable->GetT_Error_LOG(), TSqlParams{});
    // One failure gives one log row. The count is asserted first because the field reads below
    // need a current row.
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_TRUE(log->FieldByName("LOG_ID").AsString().startsWith("CheckNeedModifyData"));
    EXPECT_EQ(log->FieldByName("MESSAGE_Type").AsString(), "CheckNeedModifyData");
    EXPECT_EQ(log->FieldByName("MessageTitle").AsString(), "刷新业务数据同时检查匹配1");
}

} // namespace
} // namespace tessaro::test
