/*
 * Checks how TCreateTableBase turns downloaded orders into ERP documents, using the local database
 * behind LocalDBFixture. Headers and Lines build the in-memory datasets, Download puts matching
 * rows into the order tables, and TestCreator walks the headers and claims and writes them one by
 * one through CreateOneTable. The tests then compare three places that have to agree: the rows
 * left in the datasets, the state and report columns of the order tables, and the ids in erp_docs.
 * Later tests cover the id lists, look-ups, memos and number prefixes, and the ids that the facade
 * keeps per thread.
 */
#include "LocalDBFixture.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"

#include <QDateTime>
#include <atomic>
#include <barrier>
#include <chrono>
#include <gtest/gtest.h>
#include <soci/soci.h>
#include <thread>

namespace tessaro::test {
namespace {

/// Records what a creator shows.
class TestProgress : public TProgressDisplay {
public:
    void SetCaption(const QString&) override {}
    // Keeps the whole sequence of calls, not just the last one, so a test can check that the
    // display was shown once and then hidden once.
    void SetVisible(bool AVisible) override { visible << AVisible; }
    void SetPosition(int APosition) override { position = APosition; }
    int Position() const override { return position; }
    void SetMax(int AMax) override { max = AMax; }
    QList<bool> visible;
    // Starting at -1 lets a test tell a value that was never reported from a reported 0.
    int position = -1;
    int max = -1;
};

// The client id gets a blank on both sides, so id 1 yields " C1 ". Code that builds client lists
// must trim it, which the id list test relies on.
std::unique_ptr<Dataset> Headers(const QStringList& ids) {
    auto data = std::make_unique<Dataset>(
        std::vector<FieldDef>{{"ORDER_ID", FieldType::String}, {"CLIENT_ID", FieldType::String}});
    for (const QString& id : ids)
        data->AppendRecord({id, " C" + id + " "});
    return data;
}

// QStringList::value gives an empty string past the end, so a row may leave out trailing cells:
// {"7", "B1"} becomes a line with an empty IsProblem.
std::unique_ptr<Dataset> Lines(const QList<QStringList>& rows) {
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{
        {"ORDER_ID", FieldType::String}, {"Book_ID", FieldType::String}, {"IsProblem", FieldType::String}});
    for (const QStringList& row : rows)
        data->AppendRecord({row.value(0), row.value(1), row.value(2)});
    return data;
}

/// A creator that writes one ERP row per document into erp_docs, the way the adapter's creators run.
class TestCreator : public TCreateTableBase {
public:
    TestCreator(Dataset& AMain, Dataset& ADetail, TProgressDisplay* AProgress = nullptr)
        : TCreateTableBase(AMain, ADetail, nullptr, AProgress) {
        // The base class finds its columns and tables through these names, so they have to be set
        // before CreateTable runs. TableType also turns up in the data: it is the report type
        // stored with a claimed order and the end of the error log title.
        TableIDField = "ORDER_ID";
        PartnerIDField = "CLIENT_ID";
        BookIDField = "Book_ID";
        TableType = "XS";
        MainTableName = DataTable->GetKX_RECEIVE_ORDER();
        DetailTableName = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    }
    // Returns true as soon as one document was created, even when the claims of others failed. The
    // time is taken once before the loop, so the documents of one run are given the same value.
    bool DoCreateTable() override {
        const QString now = GetTodayDateTime();
        bool any = false;
        for (MainDataSet->First(); !MainDataSet->Eof(); MainDataSet->Next()) {
            const QString id = MainDataSet->FieldByName("ORDER_ID").AsString();
            // CreateOneTable has to stand left of the || operator. With any on the left, the first
            // success would short-circuit the expression and the remaining documents would never
            // be tried.
            any = CreateOneTable(id, now,
                                 [&](TADOConnection& session) {
                                     // SOCI binds by reference and reads the variable when the
                                     // statement executes, so the converted id needs a named
                                     // variable that lives until then.
                                     std::string value = id.toStdString();
                                     session << "INSERT INTO public.erp_docs (id) VALUES (:id)",
                                         soci::use(value);
                                     // The hook runs after the insert and inside the same session.
                                     // An exception thrown here therefore comes when the ERP row
                                     // is already written, which is what makes a rollback visible.
                                     if (write)
                                         write();
                                 }) ||
                  any;
        }
        return any;
    }
    // Optional extra step within the write of a document, left empty by default. Tests use it to
    // throw or to hold the transaction open.
    std::function<void()> write;
};

class DocumentCreationBaseTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to check for it
        // before it touches the database.
        if (IsSkipped())
            return;
        Direct("CREATE TABLE public.erp_docs (id text)");
    }
    /// A downloaded order in the given state (empty: null) with its lines.
    void Download(const QString& id, const QString& state, int lines = 1) {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER() +
                             " (ORDER_ID, State) VALUES (:id, " +
                             (state.isEmpty() ? QString("NULL") : state) + ")",
                         {id});
        // Lines are numbered from 0 after their order, so order 7 with two lines gets 7-0 and 7-1.
        // DetailState is not given, which is why unmarked lines read as "-" later.
        for (int i = 0; i < lines; ++i)
            DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                 " (ORDER_ID, ITEM_ID) VALUES (:id, :item)",
                             {id, QString("%1-%2").arg(id).arg(i)});
    }
    static QStringList Values(const QString& sql) {
        const auto rows = DBAccess->OpenDataSet(sql);
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString();
        return out;
    }
    // In SQL a null operand makes the whole concatenation null, so COALESCE is needed to keep an
    // order without a state in the list, as "9:-".
    static QStringList States() {
        return Values("SELECT ORDER_ID || ':' || COALESCE(State::text, '-') FROM " +
                      DataTable->GetKX_RECEIVE_ORDER() + " ORDER BY ORDER_ID");
    }
    static QStringList LineStates() {
        return Values("SELECT ITEM_ID || ':' || COALESCE(DetailState::text, '-') FROM " +
                      DataTable->GetKX_RECEIVE_ORDER_ITEM() + " ORDER BY ITEM_ID");
    }
    static QStringList ErpDocs() { return Values("SELECT id FROM public.erp_docs ORDER BY id"); }
    /// The report each document owes, as "id:type/result" ("-" for null).
    static QStringList Owed() {
        return Values("SELECT ORDER_ID || ':' || COALESCE(ReportType, '-') || '/' || "
                      "COALESCE(ReportResult::text, '-') FROM " +
                      DataTable->GetKX_RECEIVE_ORDER() + " ORDER BY ORDER_ID");
    }
};

TEST_F(DocumentCreationBaseTest, DocumentsTheRunDidNotCreateStayInTheCallersDatasets) {
    Download("7", "0", 2);
    Download("8", "2", 1); // processed by another creator meanwhile: its claim fails
    const auto headers = Headers({"7", "8"});
    const auto lines = Lines({{"7", "B1"}, {"7", "B2"}, {"8", "B3"}});
    TestCreator creator(*headers, *lines);
    // One created document is enough for true. Order 8 already has state 2, so its claim fails and
    // its header and line stay behind, while order 7 leaves the datasets together with both of its
    // lines.
    EXPECT_TRUE(creator.CreateTable());
    EXPECT_EQ(creator.CreatedIDs, "7");
    ASSERT_EQ(headers->RecordCount(), 1);
    EXPECT_EQ(headers->FieldByName("ORDER_ID").AsString(), "8");
    ASSERT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(lines->FieldByName("ORDER_ID").AsString(), "8");
    DBAccess->ExcSql("DELETE FROM public.erp_docs", false);
}

TEST_F(DocumentCreationBaseTest, CreatedDocumentsAreMarkedWithTheirLinesAndConsumed) {
    // Both passes share one database, so the order tables are emptied first and erp_docs at the
    // end. The second pass clears DetailStateField: the headers must still go to state 2 while the
    // lines keep their null state.
    for (const bool lineStates : {true, false}) {
        SCOPED_TRACE(lineStates ? "lines have a state" : "lines have no state");
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_RECEIVE_ORDER(), false);
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM(), false);
        Download("7", "0", 2);
        // An empty state is stored as NULL and has to count as open just like 0, so order 9 is
        // created as well.
        Download("9", "", 1);
        const auto headers = Headers({"7", "9"});
        const auto lines = Lines({{"7", "B1"}, {"7", "B2"}, {"9", "B3"}});
        TestProgress progress;
        TestCreator creator(*headers, *lines, &progress);
        if (!lineStates)
            creator.DetailStateField.clear();
        // The lower bound goes through the same clock function and the same conversion as the
        // stored stamps. Both sides are thus cut to the same precision, and >= also holds when the
        // run finishes within one tick.
        const QDateTime before = QVStrToDateTime(GetTodayDateTime()).toQDateTime();
        EXPECT_TRUE(creator.CreateTable());
        EXPECT_TRUE(headers->IsEmpty());
        EXPECT_TRUE(lines->IsEmpty());
        EXPECT_EQ(creator.CreatedIDs, "7,9");
        EXPECT_EQ(States(), (QStringList{"7:2", "9:2"}));
        const QStringList marked{"7-0:2", "7-1:2", "9-0:2"};
        const QStringList unmarked{"7-0:-", "7-1:-", "9-0:-"};
        EXPECT_EQ(LineStates(), lineStates ? marked : unmarked);
        for (const QString& stamp : Values("SELECT UpdateDateTime FROM " + DataTable->GetKX_RECEIVE_ORDER()))
            EXPECT_GE(QVStrToDateTime(stamp).toQDateTime(), before);
        EXPECT_EQ(progress.max, 2);
        EXPECT_EQ(progress.position, 2);
        EXPECT_EQ(progress.visible, (QList<bool>{true, false}));
        DBAccess->ExcSql("DELETE FROM public.erp_docs", false);
    }
}

// Three of the four headers cannot be claimed: order 5 has state 1, order 6 has state 2 and order
// 8 has no row at all. They must neither stop the run nor change in the database, and order 7
// alone gets its ERP row, its marks and its owed report. ReportResult is not set here, so the 1 in
// 7:XS/1 is its default.
TEST_F(DocumentCreationBaseTest, OnlyOpenDocumentsAreClaimed) {
    Download("5", "1"); // deleted by the user
    Download("6", "2"); // processed
    Download("7", "0");
    const auto headers = Headers({"5", "6", "7", "8"}); // 8 is gone
    const auto lines = Lines({});
    TestCreator creator(*headers, *lines);
    EXPECT_TRUE(creator.CreateTable());
    EXPECT_EQ(creator.CreatedIDs, "7");
    EXPECT_EQ(ErpDocs(), QStringList{"7"});
    EXPECT_EQ(States(), (QStringList{"5:1", "6:2", "7:2"}));
    EXPECT_EQ(LineStates(), (QStringList{"5-0:-", "6-0:-", "7-0:2"}));
    EXPECT_EQ(Owed(), (QStringList{"5:-/-", "6:-/-", "7:XS/1"}));
}

TEST_F(DocumentCreationBaseTest, TheClaimLeavesTheReportOwedWithTheDocument) {
    // A result of 0 means that no report is owed: the order still goes to state 2, but both report
    // columns stay null. Other results are stored as given, beside the creator's table type.
    const struct {
        int result;
        const char* owed;
    } cases[] = {{1, "7:XS/1"}, {3, "7:XS/3"}, {0, "7:-/-"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_RECEIVE_ORDER(), false);
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM(), false);
        Download("7", "0");
        const auto headers = Headers({"7"});
        const auto lines = Lines({{"7", "B1"}});
        TestCreator creator(*headers, *lines);
        creator.ReportResult = c.result;
        EXPECT_TRUE(creator.CreateTable());
        EXPECT_EQ(States(), QStringList{"7:2"});
        EXPECT_EQ(Owed(), QStringList{c.owed});
    }
}

TEST_F(DocumentCreationBaseTest, AFailedDocumentLeavesNoTraceAndNoMark) {
    Download("7", "0");
    const auto headers = Headers({"7"});
    const auto lines = Lines({{"7", "B1"}});
    TestCreator creator(*headers, *lines);
    // Thrown after the ERP insert, so the empty erp_docs below proves that the insert was rolled
    // back together with the claim. The exception also has to reach the caller of CreateTable.
    creator.write = [] { throw EDBError("执行语法错误:boom"); };
    EXPECT_THROW(creator.CreateTable(), EDBError);
    EXPECT_TRUE(ErpDocs().isEmpty());
    EXPECT_EQ(States(), QStringList{"7:0"});
    EXPECT_EQ(LineStates(), QStringList{"7-0:-"});
    EXPECT_EQ(Owed(), QStringList{"7:-/-"}) << "a rolled-back document owes no report";
    EXPECT_TRUE(creator.CreatedIDs.isEmpty());
}

// Uses the base class itself, whose own DoCreateTable creates nothing. CreateTable must then
// return false and must not consume the header or mark the order.
TEST_F(DocumentCreationBaseTest, WithoutAnOverrideNothingIsCreatedOrMarked) {
    Download("7", "0");
    const auto headers = Headers({"7"});
    const auto lines = Lines({{"7", "B1"}});
    TCreateTableBase creator(*headers, *lines, nullptr, nullptr);
    creator.TableIDField = "ORDER_ID";
    EXPECT_FALSE(creator.CreateTable());
    EXPECT_TRUE(creator.CreatedIDs.isEmpty());
    EXPECT_EQ(headers->RecordCount(), 1);
    EXPECT_EQ(States(), QStringList{"7:0"});
}

TEST_F(DocumentCreationBaseTest, OfTwoCreatorsOfOneDocumentExactlyOneCreatesIt) {
    Download("7", "0");
    std::barrier start(2);
    std::atomic<int> created{0};
    QString ids[2];
    const auto run = [&](int i) {
        const auto headers = Headers({"7"});
        const auto lines = Lines({{"7", "B1"}});
        TestCreator creator(*headers, *lines);
        // Keeps the winner's transaction open for 200 ms, so the other thread makes its claim
        // while the first one is not yet committed. The barrier lets both start together.
        creator.write = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
        start.arrive_and_wait();
        if (creator.CreateTable())
            ++created;
        // Each thread writes its own array element and the main thread reads them after the joins,
        // so no lock is needed. The loser's list is empty, which makes the joined text "7"
        // whichever thread wins.
        ids[i] = creator.CreatedIDs;
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(ids[0] + ids[1], "7");
    EXPECT_EQ(ErpDocs(), QStringList{"7"});
}

TEST_F(DocumentCreationBaseTest, AFailureWhileConsumingIsLoggedAsFalse) {
    const auto headers = Headers({"7"});
    const auto lines = Lines({});
    TestCreator creator(*headers, *lines);
    // A column that the dataset lacks forces the failure. DelHasCreateTable is called directly
    // here and has to report it as false plus a log row, not as an exception.
    creator.TableIDField = "NO_SUCH_COLUMN";
    EXPECT_FALSE(creator.DelHasCreateTable());
    EXPECT_EQ(Values("SELECT MessageTitle FROM " + DataTable->GetT_Error_LOG() +
                     " WHERE MESSAGE_Type = 'DelHasCreateTable'"),
              QStringList{"更新为已生成状态XS"});
}

TEST_F(DocumentCreationBaseTest, IdListsAreQuotedTrimmedAndLeaveTheCursor) {
    const auto headers = Headers({"1", "2", "1"});
    // GetBookID takes the lines whose IsProblem is exactly "1": B1 and B'3 are in, while B5 with "
    // 1" is not. A quote inside an id is doubled, giving 'B''3', and surrounding blanks are cut.
    // GetClientStr keeps duplicates, so C1 appears twice.
    const auto lines =
        Lines({{"1", " B1 ", "1"}, {"1", "B2", "0"}, {"2", "B'3", "1"}, {"2", "B4", ""}, {"2", "B5", " 1"}});
    headers->SetRecNo(2);
    TestCreator creator(*headers, *lines);
    EXPECT_EQ(creator.GetClientStr(), "'C1','C2','C1'");
    EXPECT_EQ(creator.GetBookID(), "'B1','B''3'");
    EXPECT_EQ(creator.GetBookIDByAll(), "'B1','B2','B''3','B4','B5'");
    EXPECT_EQ(headers->RecNo(), 2);
    const auto none = Lines({});
    TestCreator empty(*Headers({}), *none);
    EXPECT_EQ(empty.GetBookID(), "");
}

TEST_F(DocumentCreationBaseTest, LookUpsFindTheirKeyInUnsortedRecordsets) {
    Dataset salers({{"c_id", FieldType::String}, {"o_id", FieldType::String}, {"d_id", FieldType::String}});
    for (const QVariantList& row : QList<QVariantList>{
             {"c3", "o3", "d3"}, {"C2 ", " o2 ", "d2"}, {"c1", "o1", "d1"}, {"c2", "o9", "d9"}})
        salers.AppendRecord(row);
    const auto headers = Headers({});
    const auto lines = Lines({});
    TestCreator creator(*headers, *lines);
    QString values = "stale";
    // Keys match without regard to case or outer blanks: " c2" finds the row "C2 " before the
    // later "c2" with o9. The requested fields come back trimmed and joined with semicolons.
    EXPECT_TRUE(creator.GetClientSalerInfo(salers, "o_id;d_id", "c_id", " c2", values));
    EXPECT_EQ(values, "o2;d2"); // the first of equal keys, in row order
    // A miss has to clear the output, or the caller would go on with the values of the previous
    // look-up.
    EXPECT_FALSE(creator.GetClientSalerInfo(salers, "o_id", "c_id", "c0", values));
    EXPECT_EQ(values, "");
    EXPECT_FALSE(creator.GetClientSalerInfo(salers, "", "c_id", "c1", values));
    salers.First(); // a recordset changed between two look-ups is read anew
    salers.Edit();
    salers.FieldByName("c_id").SetAsString("c0");
    salers.Post();
    EXPECT_TRUE(creator.GetClientSalerInfo(salers, "o_id", "c_id", "c0", values));
    EXPECT_EQ(values, "o3");

    // Keys given book first, as the sales creator asks, over rows sorted by client.
    Dataset history(
        {{"c_id", FieldType::String}, {"h_id", FieldType::String}, {"h_discount", FieldType::Float}});
    for (const QVariantList& row : QList<QVariantList>{
             {"c1", "b2", 0.6}, {"c2", "b1", 0.7}, {"c1", "b1", 0.8}, {"c2", "b2", 0.5}, {"c1", "b1", 0.9}})
        history.AppendRecord(row);
    // The pair b1 and c1 occurs twice, with 0.8 and 0.9, and the earlier row wins. The variable
    // carries over from case to case, so the empty results after 0.5 show that an unknown or empty
    // book clears it.
    const struct {
        const char *book, *client, *discount;
    } cases[] = {
        {"b1", "c1", "0.8"}, {"b1", "c2", "0.7"}, {"b2", "c2", "0.5"}, {"b3", "c1", ""}, {"", "c1", ""}};
    for (const auto& c : cases) {
        creator.GetBookDiscountByHistroy(history, "h_discount", "h_id", "c_id", c.book, c.client, values);
        EXPECT_EQ(values, c.discount) << c.book << "/" << c.client;
    }
}

TEST_F(DocumentCreationBaseTest, MemosAndPrefixesFollowTheSettings) {
    const auto headers = Headers({});
    const auto lines = Lines({});
    TestCreator creator(*headers, *lines);
    EXPECT_EQ(creator.MakeMemo("PO-1", "加急", 50, " "), "Tessaro数据 PO-1 加急");
    EXPECT_EQ(creator.MakeMemo("PO-1", "加急", 50, "R9"), "Tessaro数据 PO-1 Tessaro单号:R9 加急");
    // The limit counts characters of the finished memo. The fixed prefix with its two blanks takes
    // 11, so 39 of the 60 characters fit into 50. In the calls above, a blank last argument leaves
    // out the number part.
    const QString cut = creator.MakeMemo("", QString(60, u'书'), 50, "");
    EXPECT_EQ(cut.size(), 50);
    EXPECT_EQ(cut, "Tessaro数据  " + QString(39, u'书'));

    TCreateTableWorkBase work;
    // An empty order type counts as "0", while a value outside the known ones gives an empty
    // prefix. The receipt prefixes below differ: there the values other than "1" fall back to GR.
    const struct { const char *orderType, *xs; } xs[] = {{"0", "XS"}, {"", "XS"}, {"1", "SD"}, {"2", ""}};
    for (const auto& c : xs) {
        OrderType = c.orderType;
        EXPECT_EQ(work.GetXSQZ(), c.xs) << c.orderType;
    }
    const struct { const char *jhType, *jh; } jh[] = {{"1", "YD"}, {"0", "GR"}, {"", "GR"}, {"2", "GR"}};
    for (const auto& c : jh) {
        JHType = c.jhType;
        EXPECT_EQ(work.GetJHQZ(), c.jh) << c.jhType;
    }
    // Both settings are globals, so they are cleared again to keep later tests from seeing the
    // last case.
    OrderType = QString();
    JHType = QString();
}

/// A facade that reports the first header's id as created.
class TestWork : public TCreateTableWorkBase {
public:
    bool CreateTableXS(Dataset& AMain, Dataset&, TProgressDisplay*) override {
        AMain.First();
        SetCreatedIDs(TCreateTableKind::XS, AMain.FieldByName("ORDER_ID").AsString());
        return true;
    }
};

TEST(CreateTableWork, EachThreadReadsItsOwnIds) {
    TestWork work;
    // Without this meeting point one thread could write and read before the other wrote, and a
    // slot shared by both would go unnoticed.
    std::barrier between(2);
    QString seen[2];
    const auto run = [&](int i) {
        const auto headers = Headers({QString::number(10 + i)});
        const auto lines = Lines({});
        work.CreateTableXS(*headers, *lines, nullptr);
        between.arrive_and_wait(); // both have written before either reads
        seen[i] = work.XSIDs();
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_EQ(seen[0], "10");
    EXPECT_EQ(seen[1], "11");
    // The main thread has not stored any ids itself, so it reads an empty text although both
    // workers used the same object.
    EXPECT_EQ(work.XSIDs(), "");
    EXPECT_FALSE(TCreateTableWorkBase().CreateTableJH(*Headers({}), *Lines({}), nullptr));
}

} // namespace
} // namespace tessaro::test
