/*
 * Checks TTHAccess against the test database and the simulated platform, covering the life of a
 * return: search and paging, display status, review, export mark, acknowledgement and withdrawal.
 * The helpers insert returns and their lines directly, the method under test runs, and the tables
 * are read again, because a changed dataset alone doesn't show what was stored. Some methods must
 * also leave the caller's cursor at a given row, so tests move it on purpose beforehand.
 * ClientBussiness is shared by the whole program and is released after each test.
 */
#include "Fixtures.h"
#include "ReceiveAccessFixture.h"
#include "TestData.h"
#include "business/TClientCorvell.h"
#include "received/THAccessUtils.h"

#include <QRegularExpression>

namespace tessaro::test {
namespace {

// The ERP's clients by source, at the edge of the system.
class SourceClients : public TClientCorvell {
public:
    // Gives fifteen clients for SRC1 and an empty set, still with its column, for other sources.
    // The ids end in a blank ("K0 ") while the returns store "K0", so the search finds them only
    // if it trims.
    void GetClientInfoBySrc(std::unique_ptr<Dataset>& AData, const QString& ASourceID) override {
        AData = std::make_unique<Dataset>();
        AData->AddField("c_id", FieldType::String);
        if (ASourceID == "SRC1")
            for (int i = 0; i < 15; ++i)
                AData->AppendRecord({QString("K%1 ").arg(i)});
    }
};

class THAccessTest : public ReceiveAccessFixture {
protected:
    void SetUp() override {
        ReceiveAccessFixture::SetUp();
        // Without this check a skipped test would go on to use DataTable.
        if (IsSkipped())
            return;
        rejects = DataTable->GetKX_RECEIVE_REJECT();
        items = DataTable->GetKX_RECEIVE_REJECT_ITEM();
    }
    void TearDown() override {
        // Dropped before the base class cleans up, so that the stub above can't serve a later
        // test.
        ClientBussiness.reset();
        ReceiveAccessFixture::TearDown();
    }

    // The defaults give an open case: state 0, stored status 0 and client K1. NetClient_ID is the
    // same for all of them.
    void addReject(const QString& id, const QString& created, const QVariant& state = 0,
                   const QVariant& total = 0, const QString& client = "K1") const {
        access.InsertData(rejects,
                          {"REJECT_ID", "CREATE_TIME", "State", "total_status", "client_id", "NetClient_ID"},
                          {id, created, state, total, client, "C1"});
    }
    // The book state is null unless given. The stored deadline of 2030 differs on purpose from the
    // plan's, so a test can see which of the two was shown.
    void addLine(const QString& reject, const QString& item, const QVariant& bookState = {},
                 const QString& book = "B1") const {
        access.InsertData(items,
                          {"REJECT_ID", "ITEM_ID", "DetailState", "Book_State", "BOOK_ID", "reject_deadline"},
                          {reject, item, 0, bookState, book, "2030-01-01"});
    }
    // Takes the condition by value, so the defaults of page 1 and 20 rows never reach the caller's
    // copy.
    Page search(TTableSearchCondition c) {
        if (c.PageNo.isEmpty())
            c.PageNo = "1";
        if (c.PageSize.isEmpty())
            c.PageSize = "20";
        Page p;
        access.GetRejectData(p.layout1, p.lineLayout, p.layout3, p.rows, p.lines, c);
        return p;
    }

    TTHAccess access;
    QString rejects;
    QString items;
};

TEST_F(THAccessTest, DisplayStatusKeepsTheHandheldCountThroughStateAndReply) {
    struct Case {
        const char* id;
        int state;
        int stored;        // total_status as stored
        const char* src;   // src_status
        int derived;       // after SetStatus
        const char* code;  // after SetStatus
        const char* reply; // code the platform sends
        int shown;         // after the reply
    };
    // R01 and R02 differ only in the reply: "1" leaves the stored 20 standing, "2" replaces it.
    // R04 and R05 have nothing stored, so the state decides, 0 giving 1 and 1 giving 11. R07 shows
    // that a stored 5 isn't kept as 20 and 21 are, and that an empty reply changes nothing.
    const Case cases[] = {
        {"R01", 0, 20, "", 20, "", "1", 20},
        {"R02", 0, 20, "", 20, "", "2", 2},
        {"R03", 0, 21, "1", 21, "修改单号", "0", 21},
        {"R04", 0, 0, "", 1, "", "0", 0},
        {"R05", 1, 0, "", 11, "", "11", 11},
        {"R06", 2, 0, "0", 2, "", "4", 2},
        {"R07", 0, 5, "", 1, "", "", 1},
    };
    QString reply = "<r><rejects>";
    for (const Case& c : cases) {
        access.InsertData(rejects, {"REJECT_ID", "CREATE_TIME", "State", "total_status", "src_status"},
                          {c.id, "2024-01-01 00:00:00", c.state, c.stored, c.src});
        // Ids go into the reply in lower case (r01) while the rows hold R01, so rows must be
        // matched without regard to case.
        reply += QString("<reject rejectId=\"%1\" status=\"%2\"/>").arg(QString(c.id).toLower(), c.reply);
    }
    reply += "</rejects></r>";
    TDataSetPtr rows;
    // The join supplies the Code column that SetStatus fills. It is a left join because these
    // returns are given no NetClient_ID and would otherwise drop out.
    access.GetDataEx(
        rows, rejects + " r LEFT JOIN " + DataTable->GetKX_Temp() + " t ON r.NetClient_ID = t.TempUniqueID",
        "r.*, t.Code", {});
    rows->Sort("REJECT_ID");
    // Starting from the last row shows that SetStatus goes through the whole set by itself and
    // ends on the first row.
    rows->Last();
    access.SetStatus(*rows);
    EXPECT_EQ(rows->RecNo(), 1);
    QStringList derived, codes, shown;
    for (const Case& c : cases) {
        derived << QString::number(c.derived);
        codes << c.code;
        shown << QString::number(c.shown);
    }
    EXPECT_EQ(ColumnValues(*rows, "total_status"), derived);
    EXPECT_EQ(ColumnValues(*rows, "Code"), codes);
    access.GetReceiveRejectStatus(reply, *rows);
    EXPECT_EQ(ColumnValues(*rows, "total_status"), shown);
    // Nothing of it reaches the table.
    EXPECT_EQ(read(rejects, TSqlFilter::Equal("REJECT_ID", "R04"))->FieldByName("total_status").AsInteger(),
              0);
}

TEST_F(THAccessTest, ClientSourceExcludedLinesAndThePlansDeadline) {
    ClientBussiness = std::make_unique<SourceClients>();
    // Only B1 has a plan, so only its lines can show the deadline of June 2024.
    access.InsertData(DataTable->GetT_PX_Reject_Plan(), {"lbook_id", "reject_deadline"},
                      {"B1", "2024-06-30"});
    for (int i = 0; i < 20; ++i) {
        const QString id = QString("R%1").arg(i, 2, 10, QChar('0'));
        // The first fifteen returns belong to K0 to K14, which SRC1 knows; the other five belong
        // to Z15 to Z19, which it doesn't. Each return has its own second, so the order is
        // definite.
        addReject(id, QString("2024-01-01 00:00:%1").arg(i, 2, 10, QChar('0')), 0, 0,
                  i < 15 ? QString("K%1").arg(i) : QString("Z%1").arg(i));
        addLine(id, "I" + id);
    }
    // Book state 2 keeps a line out of the result, while state 1 lets it in.
    addLine("R00", "EXCLUDED", 2);
    addLine("R00", "NOERP", 1, "B9");

    TTableSearchCondition c;
    c.ClientSource = "SRC1";
    Page page = search(c);
    EXPECT_EQ(page.rows->RecordCount(), 15);
    QStringList lineIds = ColumnValues(*page.lines, "REJECT_ID");
    // Duplicates go but the first places stay, so this compares order as well: the lines must
    // follow the returns of the page and belong to no others.
    lineIds.removeDuplicates();
    EXPECT_EQ(lineIds, ColumnValues(*page.rows, "REJECT_ID"));
    // One line for each of the fifteen returns, plus NOERP.
    EXPECT_EQ(page.lines->RecordCount(), 16);
    EXPECT_FALSE(ColumnValues(*page.lines, "ITEM_ID").contains("EXCLUDED"));

    ASSERT_TRUE(page.lines->Locate("ITEM_ID", {"IR00"}));
    EXPECT_EQ(page.lines->FieldByName("reject_deadline").AsDateTime().toQDateTime().date(),
              QDate(2024, 6, 30));
    ASSERT_TRUE(page.lines->Locate("ITEM_ID", {"NOERP"}));
    // B9 has no plan, so the deadline is null and not the 2030 stored with the line.
    EXPECT_TRUE(page.lines->FieldByName("reject_deadline").IsNull());
    EXPECT_NE(page.lineLayout->FindField("TempNum"), nullptr);

    // Without a source all twenty come, which just fills the default page.
    EXPECT_EQ(search({}).rows->RecordCount(), 20);
    TTableSearchCondition twenty;
    // Every return here was stored with status 0, so this filter finds none.
    twenty.TotalStatus = "20";
    EXPECT_EQ(search(twenty).rows->RecordCount(), 0);
}

// All three share one creation time. Sorting by time alone would leave their order open, and a
// return could then appear on both pages or on neither.
TEST_F(THAccessTest, PagesOfOneSecondSplitNoReturn) {
    for (const char* id : {"T1", "T2", "T3"})
        addReject(id, "2024-01-01 00:00:00");
    TTableSearchCondition first;
    first.PageSize = "2";
    TTableSearchCondition second = first;
    second.PageNo = "2";
    // Page one holds two and page two the last. A repeated or lost id would show in the joined
    // list.
    QStringList all =
        ColumnValues(*search(first).rows, "REJECT_ID") + ColumnValues(*search(second).rows, "REJECT_ID");
    all.sort();
    EXPECT_EQ(all, QStringList({"T1", "T2", "T3"}));
}

TEST_F(THAccessTest, ExportMarkWritesTheSelectedRowsWhereverTheCursorStands) {
    for (const char* id : {"E1", "E2", "E3"})
        addReject(id, "2024-01-01 00:00:00");
    TDataSetPtr rows = read(rejects);
    rows->Sort("REJECT_ID");
    // With nothing selected the call returns false and writes nothing.
    EXPECT_FALSE(access.SetIsExport(*rows));
    EXPECT_EQ(read(rejects, TSqlFilter::Equal("is_export", "1"))->RecordCount(), 0);

    for (const char* id : {"E1", "E3"}) {
        rows->Locate("REJECT_ID", {id});
        rows->Edit();
        rows->FieldByName("IsSelect").SetAsBoolean(true);
        rows->Post();
    }
    // The cursor stands on E3, yet E1 must be written too, and E2, which isn't selected, must stay
    // unmarked.
    rows->Last();
    EXPECT_TRUE(access.SetIsExport(*rows));
    // The mark appears in the open dataset as well, so the list needs no new read.
    EXPECT_EQ(ColumnValues(*rows, "is_export"), QStringList({"1", "", "1"}));
    TDataSetPtr stored = read(rejects, TSqlFilter::Equal("is_export", "1"));
    stored->Sort("REJECT_ID");
    EXPECT_EQ(ColumnValues(*stored, "REJECT_ID"), QStringList({"E1", "E3"}));
    EXPECT_FALSE(stored->FieldByName("UpdateDateTime").IsNull());
}

TEST_F(THAccessTest, HandheldPurchaseReturnsCountPackagesAndListPackedBooks) {
    const QString sends = DataTable->GetKX_Send_Reject();
    const QString sendItems = DataTable->GetKX_Send_Reject_Item();
    access.InsertData(sends, {"reject_id", "erp_reject_no", "create_time", "total_status"},
                      {"H1", "JT-1", "2024-01-02 00:00:00", 0});
    access.InsertData(sends, {"reject_id", "erp_reject_no", "create_time", "total_status"},
                      {"H2", "JT-2", "2024-01-01 00:00:00", 0});
    int n = 0;
    // Four items lie in three packages, since P1 occurs twice. H1 must therefore show 3, and H2,
    // which has no items, an empty count.
    for (const char* pkg : {"P1", "P1", "P2", "P3"})
        access.InsertData(sendItems, {"item_id", "reject_id", "pkg_no"},
                          {QString("SI%1").arg(n++), "H1", pkg});
    const QString pkgs = DataTable->GetKX_Send_Reject_PKG();
    const QString pkgItems = DataTable->GetKX_Send_Reject_PKG_Item();
    access.InsertData(pkgs, {"pkg_id", "pkg_no", "reject_id"}, {"K1", "P1", "H1"});
    access.InsertData(pkgs, {"pkg_id", "pkg_no", "reject_id"}, {"K2", "P2", "H1"});
    access.InsertData(pkgItems,
                      {"item_id", "pkg_id", "lbook_id", "isbn", "book_name", "price", "book_amount"},
                      {"B-1", "K1", "L1", "9787020002207", "红楼梦", 35.5, 5});
    access.InsertData(pkgItems, {"item_id", "pkg_id", "lbook_id", "book_amount"}, {"B-2", "K2", "L2", 2});

    TTableSearchCondition c;
    c.PageNo = "1";
    c.PageSize = "20";
    TDataSetPtr page, layout;
    access.GetTotalPDAPurchaseTH(page, layout, c);
    EXPECT_EQ(ColumnValues(*page, "reject_id"), QStringList({"H1", "H2"}));
    EXPECT_EQ(ColumnValues(*page, "TempNum"), QStringList({"3", ""}));
    EXPECT_EQ(ColumnValues(*page, "Code"), QStringList({"详细", "详细"}));
    EXPECT_EQ(layout->RecordCount(), 0);

    // This call leaves the pointer as it was, so a caller has to be ready for null.
    TDataSetPtr untouched;
    access.GetDetailPDAPurchaseTH(untouched, "H2", true);
    EXPECT_EQ(untouched, nullptr);

    TDataSetPtr lines;
    // The ids are passed as one text, already quoted and separated by commas. H2 has no packages
    // and adds no line.
    access.GetDetailPDAPurchaseTH(lines, "'H1','H2'", false);
    ASSERT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(ColumnValues(*lines, "lbook_id"), QStringList({"L1", "L2"}));
    // Packed amounts of 5 and 2 come back negative, as they leave the stock.
    EXPECT_EQ(ColumnValues(*lines, "reject_amount"), QStringList({"-5", "-2"}));
    EXPECT_EQ(ColumnValues(*lines, "pkg_no"), QStringList({"P1", "P2"}));
    // The line ids are newly made and not the stored B-1 and B-2. They must differ from each other
    // and have the form of a GUID, with or without braces.
    const QStringList guids = ColumnValues(*lines, "item_id");
    EXPECT_NE(guids[0], guids[1]);
    EXPECT_TRUE(QRegularExpression("^\\{?[0-9A-Fa-f-]{36}\\}?$").match(guids[0]).hasMatch())
        << guids[0].toStdString();

    TDataSetPtr byId;
    access.GetTotalPDAPurchaseTH(byId, QStringList{"H2"});
    EXPECT_EQ(ColumnValues(*byId, "erp_reject_no"), QStringList({"JT-2"}));
}

TEST_F(THAccessTest, AReviewWritesOnlyItsColumnsByTheFullLineKeyAndCancelPutsTheReadValuesBack) {
    addReject("R1", "2024-03-01");
    addReject("R2", "2024-03-01");
    addLine("R1", "1");
    addLine("R1", "2");
    // Uses the same ITEM_ID as a line of R1, so an update keyed by the item alone would write to
    // R2 as well.
    addLine("R2", "1");
    std::unique_ptr<Dataset> header, lines;
    access.GetData(header, rejects, TSqlFilter::Equal("REJECT_ID", "R1"));
    access.GetData(lines, items, TSqlFilter::Equal("REJECT_ID", "R1"));
    // Fixes the order, so that row 2 below is surely item 2.
    lines->Sort("ITEM_ID");
    // The handheld application writes a column the review does not edit meanwhile.
    DBAccess->ExcSql("UPDATE " + rejects + " SET total_status = 5", TSqlParams{});
    header->Edit();
    header->FieldByName("postscript").SetAsString("O'Neil");
    header->FieldByName("CLIENT_NAME").SetAsString("新客户");
    // Changed in the dataset but not part of the review, so the table must keep the 5 written
    // above.
    header->FieldByName("total_status").SetAsInteger(9);
    header->Post();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        lines->FieldByName("Memo").SetAsString("备注" + lines->FieldByName("ITEM_ID").AsString());
        lines->Post();
    }
    lines->SetRecNo(2);
    // With false the client name is left unwritten, and "2" limits the lines to that item although
    // both memos were edited.
    access.SaveRejectReview(header.get(), false, *lines, "2");
    EXPECT_EQ(lines->RecNo(), 2);
    // Returns the first column of each row as text, so a whole table can be compared in one list.
    const auto stored = [&](const QString& sql) {
        const auto rows = DBAccess->OpenDataSet(sql, TSqlParams{});
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString();
        return out;
    };
    // COALESCE is needed because joining text with null gives null for the entire row.
    EXPECT_EQ(
        stored("SELECT REJECT_ID || ':' || COALESCE(postscript, '') || ':' || COALESCE(CLIENT_NAME, '') || "
               "':' || total_status FROM " +
               rejects + " ORDER BY REJECT_ID"),
        (QStringList{"R1:O'Neil::5", "R2:::5"}));
    EXPECT_EQ(stored("SELECT REJECT_ID || ITEM_ID || ':' || COALESCE(Memo, '') FROM " + items +
                     " ORDER BY REJECT_ID, ITEM_ID"),
              (QStringList{"R11:", "R12:备注2", "R21:"}));
    // With true the client name is written too, and without an item id all lines of the dataset
    // are saved, hence two memos.
    access.SaveRejectReview(header.get(), true, *lines);
    EXPECT_EQ(stored("SELECT COALESCE(CLIENT_NAME, '') FROM " + rejects + " WHERE REJECT_ID = 'R1'"),
              QStringList{"新客户"});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + items + " WHERE Memo LIKE '备注%'"), QStringList{"2"});

    header->Edit();
    header->FieldByName("postscript").SetAsString("改了");
    header->Post();
    lines->First();
    lines->Edit();
    lines->FieldByName("Memo").SetAsString("改了");
    lines->Post();
    // Cancel goes back to the values first read, not to those last saved: the postscript is empty
    // again although O'Neil was stored in between.
    access.CancelRejectReview(header.get(), lines.get());
    EXPECT_TRUE(header->FieldByName("postscript").AsString().isEmpty());
    EXPECT_TRUE(lines->FieldByName("Memo").AsString().isEmpty());
}

TEST_F(THAccessTest, AcknowledgementUploadTracesRequestAndReply) {
    addReject("A1", "2024-01-01 00:00:00");
    addLine("A1", "I1");
    TDataSetPtr header = read(rejects);
    TDataSetPtr lines = read(items);
    // A filter that matches nothing gives a set with its columns but no rows.
    TDataSetPtr none = read(items, TSqlFilter::NoRow());
    PlatformSimulator& sim = platform->sim;
    // A return without lines is refused before any request is sent.
    EXPECT_FALSE(access.UpRejectReturnTable(*header, *none, {}));
    EXPECT_EQ(sim.requestCount(), 0);

    sim.setRouterReply("reject.ack.upload", "<response successful=\"true\"/>");
    EXPECT_TRUE(access.UpRejectReturnTable(*header, *lines, {"10", "0", "1", "2"}));
    ASSERT_EQ(sim.requestCount(), 1);
    EXPECT_TRUE(sim.lastRequest().value("message").contains("rejectAck"));
    // Both directions must be traced: the message sent and the platform's answer.
    const QString traces = platform->traces();
    EXPECT_TRUE(traces.contains("rejectAck"));
    EXPECT_TRUE(traces.contains("successful=\"true\""));

    sim.setRouterReply("reject.ack.upload", PlatformSimulator::errorDocument("E", "拒绝"));
    EXPECT_FALSE(access.UpRejectReturnTable(*header, *lines, {}));
}

TEST_F(THAccessTest, ATextEditedOnTheListIsWrittenToItsReturnOnly) {
    addReject("R1", "2024-01-01 00:00:00");
    addReject("R2", "2024-01-01 00:00:00");
    // The value holds quotes and SQL words. It must be stored letter for letter and reach R1
    // alone.
    access.SaveRejectText("R1", "postscript", "x' or '1'='1");
    access.SaveRejectText("R1", "clientErpRejectid", "T-9");
    const TDataSetPtr rows = read(rejects, TSqlFilter::Equal("postscript", "x' or '1'='1"));
    EXPECT_EQ(ColumnValues(*rows, "REJECT_ID"), QStringList({"R1"}));
    EXPECT_EQ(rows->FieldByName("clientErpRejectid").AsString(), "T-9");
    // A column name can't be bound as a parameter, so text that isn't a plain column name has to
    // be refused with an exception.
    EXPECT_THROW(access.SaveRejectText("R1", "postscript = 1 --", "x"), std::exception);
}

TEST_F(THAccessTest, WithdrawalChecksAndDeletes) {
    auto docs = std::make_unique<Dataset>();
    docs->AddField("IsSelect", FieldType::Boolean);
    docs->AddField("jh_id", FieldType::String);
    auto lines = std::make_unique<Dataset>();
    lines->AddField("jh_id", FieldType::String);
    docs->AppendRecord({true, "J1"});
    lines->AppendRecord({"J1"});
    // Takes the selected document and the lines with its jh_id out of both datasets and leaves a
    // record with MarkFlag 4 in the table.
    access.CancelUpData(*docs, *lines);
    EXPECT_EQ(docs->RecordCount() + lines->RecordCount(), 0);
    EXPECT_EQ(ColumnValues(*read(DataTable->GetKX_JH()), "MarkFlag"), QStringList({"4"}));

    access.InsertData(DataTable->GetT_PDA_Reject_Book_Check(), {"reject_id", "isbn"}, {"R1", "978"});
    TDataSetPtr checks;
    // An id of blanks counts as empty, so no query result is created and the pointer stays null.
    access.GetCheckData(checks, "  ");
    EXPECT_EQ(checks, nullptr);
    access.GetCheckData(checks, "R1");
    EXPECT_EQ(ColumnValues(*checks, "isbn"), QStringList({"978"}));

    // An empty id gives false; the reply for a real delete is only registered after this.
    EXPECT_FALSE(access.DeleteReceiveReject(""));
    platform->sim.setRouterReply("reject.receive.delete",
                                 "<rejectReceiveDeleteResponse successful=\"true\"/>");
    EXPECT_TRUE(access.DeleteReceiveReject("R1"));
    EXPECT_EQ(platform->sim.lastRequest().value("rejectIds"), "R1");
}

} // namespace
} // namespace tessaro::test
