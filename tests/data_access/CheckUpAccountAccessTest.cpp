/*
 * Tests the building, storing and exchange of account statements against a PostgreSQL ledger and a
 * simulated platform. The first fixture seeds the ledger and opens an empty header set and an
 * empty line set; a build appends to both through a shared result struct, and the tests read
 * amounts back by document number. The second fixture adds stored statements, company mappings and
 * the platform simulator, then checks sending, downloading and deleting. Reading helpers move the
 * cursor of the set they read, so a test must position a header before it reads header fields.
 */
#include "AccessTestSupport.h"
#include "CommonFunction.h"
#include "ErpDBFixture.h"
#include "QVXmlDocument.h"
#include "StatementLedger.h"
#include "TestData.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "statements/CheckUpAccountAccessUtils.h"

#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaro::test {
namespace {

// Owns the two result sets that a build fills. Because builds append, a test that builds
// repeatedly must empty the sets itself or expect the rows to add up.
class CheckUpAccountTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip raised in the base SetUp only ends that function. Without this return the ledger
        // would still be loaded although the test is being skipped.
        if (IsSkipped())
            return;
        // The session lives only within SetUp, so its connection is closed before the test body
        // starts.
        soci::session session(soci::postgresql, m_db->connectionString());
        for (const char* statement : kLedger)
            session << statement;
        // The condition 1 = 0 matches no row, so the set opens with the table's real columns and
        // no data. Appended rows therefore use the same field names as the stored table.
        master =
            DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_CheckUpAccount() + " where 1 = 0");
        detail = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_CheckUpAccount_Item() +
                                         " where 1 = 0");
        // ret holds raw pointers into sets owned by master and detail. Clear those sets with
        // EmptyDataSet between builds; assigning a new set to either would leave ret pointing at a
        // destroyed one.
        ret.MasterData = master.get();
        ret.DetailData = detail.get();
    }

    // The defaults build client statements, kind 2, for January 2014; kind 1 builds supplier
    // lines. The order of arguments differs from GetSearchData, which takes both dates before the
    // kind.
    void Build(const QString& AIds, const QString& AKind = "2", const QString& ABegin = "2014-01-01",
               const QString& AEnd = "2014-01-31") {
        access.GetSearchData(AIds, ABegin, AEnd, AKind, ret);
    }
    // The lines of one document number, in build order.
    QList<int> LinesOf(const QString& ACode) {
        // Collects record numbers rather than values, so that a caller can return to a line later.
        // The scan leaves detail at its end.
        QList<int> rows;
        for (detail->First(); !detail->Eof(); detail->Next())
            if (detail->FieldByName("TableCode").AsString() == ACode)
                rows << detail->RecNo();
        return rows;
    }
    // AIndex picks among lines that share a document number, counted from 0 in build order. If
    // there are too few, the lookup falls back to record number -1 instead of reading past the
    // list. The scan is repeated on each call.
    double LineValue(const QString& ACode, const QString& AField, int AIndex = 0) {
        detail->SetRecNo(LinesOf(ACode).value(AIndex, -1));
        return detail->FieldByName(AField).AsFloat();
    }
    // Moves master to the client's statement as well as reporting whether it exists, so the field
    // reads that follow in a test refer to that client.
    bool Header(const QString& AClient) { return master->Locate("ClientOrFactoryID", {AClient}); }

    TCheckUpAccount access;
    TDataSetPtr master;
    TDataSetPtr detail;
    TCheckUpAccountRet ret;
};

TEST_F(CheckUpAccountTest, TheEmptyLayoutsOpenEditableAndARemarkGoesOnlyToAStoredStatement) {
    TDataSetPtr emptyMaster, emptyDetail;
    access.GetEmptyAccountData(emptyMaster, emptyDetail);
    ASSERT_TRUE(emptyMaster && emptyDetail);
    EXPECT_TRUE(emptyMaster->IsEmpty());
    EXPECT_GE(emptyMaster->FieldIndex("Memo"), 0);
    EXPECT_GE(emptyDetail->FieldIndex("AccountID"), 0);
    // Appending and posting a row proves that the layout can be edited in memory; nothing here
    // writes it to the table.
    emptyMaster->Append();
    emptyMaster->FieldByName("AccountID").SetAsString("A1");
    emptyMaster->Post();

    access.InsertData(DataTable->GetKX_CheckUpAccount(), {"AccountID", "Memo"}, {"A1", "old"});
    access.InsertData(DataTable->GetKX_CheckUpAccount(), {"AccountID", "Memo"}, {"A2", "keep"});
    // The apostrophe must come back unchanged in the stored memo, so the text cannot simply be
    // pasted between SQL quotes.
    EXPECT_TRUE(access.SaveAccountMemo("A1", "O'Neil 对账"));
    EXPECT_FALSE(access.SaveAccountMemo("NOPE", "x"));
    // The id is compared as plain text and matches no row. Were it read as SQL, its condition
    // would hold for both rows and A2 would lose its memo "keep", which the final comparison would
    // show.
    EXPECT_FALSE(access.SaveAccountMemo("' OR '1'='1", "x"));
    TDataSetPtr stored;
    access.GetData(stored, DataTable->GetKX_CheckUpAccount(), {});
    // Sorting fixes the order A1, A2, since the rows were read without a requested order.
    stored->Sort("AccountID");
    QStringList memos;
    for (stored->First(); !stored->Eof(); stored->Next())
        memos << stored->FieldByName("Memo").AsString();
    EXPECT_EQ(memos, (QStringList{"O'Neil 对账", "keep"}));
}

TEST_F(CheckUpAccountTest, ClientBuildTotalsEachDocumentOnce) {
    Build("L01");
    ASSERT_EQ(master->RecordCount(), 1);
    // SK receipts are no lines, February is outside, XS2 at 23:59:59.500 on the last day is inside,
    // XS4 has one line per advance part of the receipts that paid it.
    EXPECT_EQ(ColumnValues(*detail, "TableCode"), QStringList({"XS1", "XS4", "XS4", "XS2", "XT1", "PRE1"}));
    ASSERT_TRUE(Header("L01"));
    // The count is of lines, not documents: XS4 contributes two of the six.
    EXPECT_EQ(master->FieldByName("TableCount").AsString(), "6");
    // The sum is 28.93. XS4 adds its 20 once although it has two lines, because its second line
    // carries 0.
    EXPECT_NEAR(master->FieldByName("YSFTotalMoney").AsFloat(), 2.13 + 10 + 20 - 3.2, 1e-9);
    EXPECT_NEAR(master->FieldByName("MYMoney").AsFloat(), 3 + 12 + 25 - 4, 1e-9);
    EXPECT_NEAR(master->FieldByName("HasSFTotalMoney").AsFloat(), 0.06 + 4 + 6, 1e-9);
    // XS4 contributes 20 - 4 = 16 on its first line and 0 - 6 = -6 on its second. The total is
    // 18.86, one cent less than 28.93 - 10.06 = 18.87, because XS1 is rounded after its own
    // subtraction. The header adds up line values and does not subtract header totals.
    EXPECT_NEAR(master->FieldByName("NotskTotalMoney").AsFloat(), 2.06 + 10 + 16 - 6 - 3.2, 1e-9);
    EXPECT_NEAR(master->FieldByName("PreSFTotalMoney").AsFloat(), 50 + 1, 1e-9);
    EXPECT_EQ(master->FieldByName("TotalBookNumber").AsInteger(), 5 + 3 + 7 - 1);
    EXPECT_EQ(master->FieldByName("State").AsString(), "0");
    // Statements built here are marked "local"; those downloaded from the platform are marked
    // "receive".
    EXPECT_EQ(master->FieldByName("SrcMark").AsString(), "local");
    EXPECT_EQ(master->FieldByName("BussinssType").AsString(), "2");
    EXPECT_EQ(master->FieldByName("DateArea").AsString(), "2014-01-01 ~ 2014-01-31");
    EXPECT_EQ(master->FieldByName("ClientOrFactoryName").AsString(), "甲书店");
    EXPECT_EQ(QVDateTimeToStr(master->FieldByName("BeginDate").AsDateTime(), false), "2014-01-01 00:00:00");
    // The stored end is midnight of the last day, although documents up to the last instant of
    // that day are included. The field gives the day, not the exact cut-off.
    EXPECT_EQ(QVDateTimeToStr(master->FieldByName("EndDate").AsDateTime(), false), "2014-01-31 00:00:00");
    const QString account = master->FieldByName("AccountID").AsString();
    // The header's AccountID is the link between statement and lines, so all six lines must repeat
    // it.
    EXPECT_EQ(ColumnValues(*detail, "AccountID"), QStringList(6, account));
}

TEST_F(CheckUpAccountTest, LineAmountsRoundBeforeAndAfterSumming) {
    Build("L01");
    // 2.125 with 0.0625 received: R(2.0625) = 2.06, not R(2.125) - R(0.0625) = 2.07.
    EXPECT_NEAR(LineValue("XS1", "NotskTotalMoney"), 2.06, 1e-9);
    // The unrounded 2.125 is a half cent and goes up to 2.13, while the received 0.0625 goes down
    // to 0.06. Each column is rounded on its own, so the shown columns need not subtract exactly.
    EXPECT_NEAR(LineValue("XS1", "YSFTotalMoney"), 2.13, 1e-9);
    EXPECT_NEAR(LineValue("XS1", "Dtotalmoney"), 0.06, 1e-9);
    // The repeated document: own amounts on its first line, each line its part's receipts.
    EXPECT_NEAR(LineValue("XS4", "YSFTotalMoney", 0), 20, 1e-9);
    EXPECT_NEAR(LineValue("XS4", "Dtotalmoney", 0), 4, 1e-9);
    // The document's own amount, price total and book count are zero on a repeated line. Repeating
    // the 20 would make the header count XS4 twice.
    EXPECT_NEAR(LineValue("XS4", "YSFTotalMoney", 1), 0, 1e-9);
    EXPECT_NEAR(LineValue("XS4", "MYMoney", 1), 0, 1e-9);
    EXPECT_NEAR(LineValue("XS4", "TotalBookNumber", 1), 0, 1e-9);
    // With the 4 on the first line, the two parts give 10 received against 20, which leaves 10
    // open over both lines.
    EXPECT_NEAR(LineValue("XS4", "Dtotalmoney", 1), 6, 1e-9);
    EXPECT_NEAR(LineValue("XS4", "MoneyPre", 1), 1, 1e-9);
    EXPECT_NEAR(LineValue("XS4", "DyskTotalmoney", 1), 1, 1e-9);
    EXPECT_NEAR(LineValue("XT1", "DXtTotalmoney"), -3.2, 1e-9);
}

// Half cents of the ERP's four-decimal amounts round up in decimal, sales and returns alike.
TEST_F(CheckUpAccountTest, HalfCentsRoundAwayFromZero) {
    // L04 is added only for this test, so its two documents do not disturb the sums expected for
    // the seeded clients.
    Exec("insert into db_clients (c_id, c_department, c_level) values ('L04', '丁书店', '1')");
    // The doubles nearest to 1.005 and 2.675 lie just below the half cent, so rounding them in
    // binary would give 1.00 and 2.67. The expected 1.01 and 2.68 need rounding on the decimal
    // value.
    Exec("insert into yw_px (px_id, receipts_class, c_id, station_id, input_date, total_money, real_money, "
         "total_amount, total_count, memo) values "
         "('XS41', 'XS', 'L04', '01', '2014-01-08', 59.70, 38.805, 1, 1, ''), "
         "('XT41', 'XT', 'L04', '01', '2014-01-09', -2.675, -1.005, -1, 1, '')");
    Build("L04");
    // YSFTotalMoney comes from real_money, here 38.805, whereas the header's MYMoney further down
    // comes from total_money, 59.70.
    EXPECT_NEAR(LineValue("XS41", "YSFTotalMoney"), 38.81, 1e-9);
    EXPECT_NEAR(LineValue("XS41", "NotskTotalMoney"), 38.81, 1e-9);
    // The return's real_money of -1.005 becomes -1.01, not -1.00: the sign does not change the
    // direction away from zero.
    EXPECT_NEAR(LineValue("XT41", "DXtTotalmoney"), -1.01, 1e-9);
    EXPECT_NEAR(LineValue("XT41", "DXtTotalallmoney"), -2.68, 1e-9);
    ASSERT_TRUE(Header("L04"));
    // The header sums the rounded lines: 38.81 - 1.01 = 37.80. MYMoney likewise gives 59.70 - 2.68
    // = 57.02.
    EXPECT_NEAR(master->FieldByName("YSFTotalMoney").AsFloat(), 38.81 - 1.01, 1e-9);
    EXPECT_NEAR(master->FieldByName("MYMoney").AsFloat(), 59.70 - 2.68, 1e-9);
}

// L02 has no sale or return in the period, yet a receipt and a fee are enough for a header. The
// sales total is then 0, and the fee goes to its own total rather than into that one.
TEST_F(CheckUpAccountTest, ReceiptsAndFeesAloneMakeAStatement) {
    Build("L02");
    ASSERT_EQ(master->RecordCount(), 1);
    EXPECT_EQ(ColumnValues(*detail, "TableCode"), QStringList({"CH4", "FY1"}));
    EXPECT_NEAR(master->FieldByName("YSFTotalMoney").AsFloat(), 0, 1e-9);
    EXPECT_NEAR(master->FieldByName("FYTotalMoney").AsFloat(), 7.5, 1e-9);
    EXPECT_NEAR(master->FieldByName("PreSFTotalMoney").AsFloat(), 30, 1e-9);
    // The receipt shows 100 on its line, but the header's sales total stays 0 and its advance
    // total is 30.
    EXPECT_NEAR(LineValue("CH4", "DskTotalmoney"), 100, 1e-9);
}

TEST_F(CheckUpAccountTest, PartnerListsChooseTheClients) {
    const struct {
        // An empty list means no restriction, spaces around an id are ignored, and a client with
        // nothing to state gets no header at all rather than a zero one.
        QString ids;
        QStringList clients;
    } cases[] = {{"", {"L01", "L02"}}, {"L01,L02", {"L01", "L02"}}, {" L02 ", {"L02"}}, {"L03", {}}};
    for (const auto& c : cases) {
        // Emptying keeps the set objects that ret points to and stops the previous case's rows
        // from showing up in this one.
        master->EmptyDataSet();
        detail->EmptyDataSet();
        Build(c.ids);
        EXPECT_EQ(ColumnValues(*master, "ClientOrFactoryID"), c.clients) << c.ids.toStdString();
    }
    // One build, two statements: one date, two numbers.
    master->EmptyDataSet();
    Build("");
    // The prefix is taken from the server's date, not the local clock, because the statement
    // numbers are expected to start with the server's day.
    const QString day = GetDateTimeStr(GetServerDate(), true);
    const QStringList numbers = ColumnValues(*master, "AccountNo");
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_TRUE(numbers[0].startsWith(day) && numbers[1].startsWith(day));
    // Both numbers share the day prefix, so the part after it must separate statements made in one
    // build.
    EXPECT_NE(numbers[0], numbers[1]);
}

TEST_F(CheckUpAccountTest, BuildAppendsAndOtherKindsAddNothing) {
    Build("L02");
    // Neither an unknown kind nor an empty one throws; the build just leaves the rows already
    // present as they are.
    for (const QString kind : {"3", ""})
        Build("L01", kind);
    EXPECT_EQ(master->RecordCount(), 1);
    EXPECT_EQ(detail->RecordCount(), 2);
    // The same client with the default kind does add a header, which shows that the kind, not
    // missing data, kept the earlier calls from adding one.
    Build("L01");
    EXPECT_EQ(master->RecordCount(), 2);
}

TEST_F(CheckUpAccountTest, MalformedDateIsRefusedBeforeAnyRow) {
    // The cases are a date without leading zeros, another notation, an empty end and a day that
    // does not exist. Only the first pair spells out its type: nested braces take no part in
    // deduction, so the later ones convert to it.
    for (const auto& [begin, end] : {std::pair<QString, QString>{"2014-1-1", "2014-01-31"},
                                     {"2014-01-01", "31.01.2014"},
                                     {"2014-01-01", ""},
                                     {"2014-02-30", "2014-03-01"}}) {
        // The empty id list would select clients with documents, so rows would appear if building
        // began before both dates were checked.
        EXPECT_THROW(Build("", "2", begin, end), std::invalid_argument) << begin.toStdString();
        // The supplier path must apply the same check; it is a separate kind with its own lines.
        EXPECT_THROW(Build("F01", "1", begin, end), std::invalid_argument);
    }
    EXPECT_TRUE(master->IsEmpty());
    EXPECT_TRUE(detail->IsEmpty());
}

TEST_F(CheckUpAccountTest, SupplierBuildMakesLinesOnly) {
    Build("F01", "1");
    // A supplier build has no header step. Its lines therefore have an empty AccountID, as there
    // is no statement they could refer to.
    EXPECT_TRUE(master->IsEmpty());
    // GR2 is not on account, FK payments only pay documents; GR1 at the last instant of the period is inside.
    EXPECT_EQ(ColumnValues(*detail, "TableCode"), QStringList({"GR1", "JT1", "PAY2"}));
    EXPECT_EQ(ColumnValues(*detail, "AccountID"), QStringList(3, QString()));
    EXPECT_NEAR(LineValue("GR1", "DjhTotalmoney"), 40, 1e-9);
    EXPECT_NEAR(LineValue("GR1", "Dtotalmoney"), 15, 1e-9);
    EXPECT_NEAR(LineValue("GR1", "NotskTotalMoney"), 40, 1e-9);
    // Returns and payments are negative on the supplier side, so adding up the lines lowers the
    // balance.
    EXPECT_NEAR(LineValue("JT1", "YSFTotalMoney"), -8, 1e-9);
    EXPECT_NEAR(LineValue("PAY2", "NotskTotalMoney"), -9, 1e-9);
}

// A statement list row as the screens hold it, with the contact columns.
std::unique_ptr<Dataset> ContactRows(const QStringList& AIds) {
    // The columns are plain in-memory fields, with no table behind them. The value "keep" in each
    // contact column shows afterwards whether a row was overwritten or left alone.
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{
        {"ClientOrFactoryID"}, {"LINKMAN"}, {"TEL_CODE"}, {"COMPANY_ADDR"}, {"COMPANY_SITE"}, {"IMAGE_ID"}});
    for (const QString& id : AIds)
        rows->AppendRecord({id, "keep", "keep", "keep", "keep", "keep"});
    return rows;
}

TEST_F(CheckUpAccountTest, ContactColumnsComeFromTheErpPartner) {
    // "l01 " must find client L01 despite its lower case and trailing space. ZZ is unknown and
    // keeps its values, and the rows stay in their given order.
    auto clients = ContactRows({"L02", "ZZ", "l01 "});
    access.SetClientInfo(*clients);
    EXPECT_EQ(ColumnValues(*clients, "LINKMAN"), QStringList({"李四", "keep", "张三"}));
    EXPECT_EQ(ColumnValues(*clients, "IMAGE_ID"), QStringList({"6222-02", "keep", "6222-01"}));
    EXPECT_EQ(ColumnValues(*clients, "COMPANY_SITE"), QStringList({"建设银行", "keep", "工商银行"}));
    EXPECT_EQ(ColumnValues(*clients, "COMPANY_ADDR"), QStringList({"上海路2号", "keep", "北京路1号"}));
    // L01 is a client id, so the supplier lookup must not fill that row even though the ERP knows
    // the id.
    auto suppliers = ContactRows({"F01", "L01"});
    access.SetFactoryInfo(*suppliers);
    EXPECT_EQ(ColumnValues(*suppliers, "TEL_CODE"), QStringList({"020-1", "keep"}));
    EXPECT_EQ(ColumnValues(*suppliers, "IMAGE_ID"), QStringList({"6228-01", "keep"}));
}

TEST_F(CheckUpAccountTest, MatchCheckNamesClientsWithoutClientMapping) {
    const QString mapping = DataTable->GetT_COMPANY_MAPPING();
    // L01 gets a client mapping (type 2), L02 only a supplier mapping (type 1), and L03 none.
    DBAccess->ExcSql(
        NumberSqlMarkers("insert into " + mapping +
                         " (RCOM_ID, LCOM_ID, COM_TYPE) values ('P1', 'L01', 2), ('P2', 'L02', 1)"),
        TSqlParams{}, false);
    auto rows = ContactRows({"L01", "L02", "L03"});
    // L02 is reported because a supplier mapping does not count for a client. The result lists
    // partner names, joined by a comma and a space, not ids.
    EXPECT_EQ(access.CheckClientMatch(*rows), "乙书店, 丙书店");
    auto empty = ContactRows({});
    EXPECT_EQ(access.CheckClientMatch(*empty), "");
}

TEST_F(CheckUpAccountTest, CompanyLookUps) {
    // P2 is inserted before P1 so that the ordering by COMPANY_ID can be seen, and P3 has type 2
    // so that it must be left out of the company list.
    DBAccess->ExcSql(
        NumberSqlMarkers(
            "insert into " + DataTable->GetT_COMPANY() +
            " (COMPANY_ID, COMPANY_NAME, LINKMAN, TEL_CODE, Company_Type) values "
            "('P2', '供2', '赵', '2', 1), ('P1', '供1', '钱', '1', 1), ('P3', '客', '孙', '3', 2)"),
        TSqlParams{}, false);
    DBAccess->ExcSql(NumberSqlMarkers("insert into " + DataTable->GetT_COMPANY_MAPPING() +
                                      " (RCOM_ID, LCOM_ID, COM_TYPE) values ('P3', 'L09', 2)"),
                     TSqlParams{}, false);
    TDataSetPtr companies;
    access.GetCompanyInfo(companies);
    EXPECT_EQ(ColumnValues(*companies, "COMPANY_ID"), QStringList({"P1", "P2"}));
    QString man, tel;
    access.GetLinkManInfo(man, tel, "P1");
    EXPECT_EQ(man + tel, "钱1");
    // L09 is not a platform id. It is resolved through the mapping to P3, whose contact is
    // returned.
    access.GetLinkManInfo(man, tel, "L09");
    EXPECT_EQ(man + tel, "孙3");
    // man and tel still hold P3's values here, so the empty result proves that a failed lookup
    // clears both outputs.
    access.GetLinkManInfo(man, tel, "none");
    EXPECT_EQ(man + tel, "");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

// A reply counts as success by the successful attribute of its head, even when the body is empty.
const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
const QString kRefused = QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");
// Unlike the plain refusal above, error code 990 makes a send remove the partner's client mapping.
const QString kUnmatched =
    QStringLiteral("<message><head successful=\"0\" errorCode=\"990\"/><body/></message>");

// The stored statements and the platform: S1..S3 of clients L01..L03, L02 mapped as a supplier only,
// L03 mapped three times, L01 also a supplier id mapped to another company.
class CheckUpExchangeTest : public CheckUpAccountTest {
protected:
    void SetUp() override {
        CheckUpAccountTest::SetUp();
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
        // This global is the login suffix put on platform requests. It also carries isCompress=1,
        // which sending and deleting pass on and the download of the received list leaves out.
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        Exec("insert into " + DataTable->GetT_COMPANY() +
             " (COMPANY_ID, COMPANY_NAME, QQ, LINKMAN, Company_Type) values ('P1', '甲平台', 'q1', 'p1man', "
             "2), "
             "('P2', '乙平台', 'q2', '', 1), ('P3', '丙平台', 'q3', '', 2), ('P4', '丙二', 'q4', '', 2), "
             "('P9', '供平台', 'q9', 'p9man', 1), ('P8', '供八', 'q8', '', 1)");
        // These seven rows are the count that a successful send must leave unchanged. L01 and P8
        // each appear under both types, so a lookup that ignores COM_TYPE would pick the wrong
        // partner or return two.
        Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
             " (RCOM_ID, LCOM_ID, COM_TYPE) values ('P1', 'L01', 2), ('P2', 'L02', 1), ('P3', 'L03', 2), "
             "('P4', 'L03', 2), ('P9', 'L01', 1), ('P8', 'F01', 1), "
             "('P8', 'L03', 2)");
        // S3 starts in December 2013, so a filter from 2014-01-01 excludes it although it ends
        // with the others.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount() +
             " (AccountID, AccountNo, ClientOrFactoryID, BeginDate, EndDate, TableCount, YSFTotalMoney, "
             "State, BussinssType, SrcMark, UpdateDateTime) values "
             "('S1', 'N1', 'L01', '2014-01-01', '2014-01-31', 1, 12.5, '0', '2', 'local', '2014-02-01 "
             "10:00'), "
             "('S2', 'N2', 'L02', '2014-01-01', '2014-01-31', 0, 0, '0', '2', 'local', '2014-02-01 10:00'), "
             "('S3', 'N3', 'L03', '2013-12-01', '2014-01-31', 0, 0, '0', '2', 'local', '2014-02-01 10:00')");
        // S1's later line is inserted first, so a result of XS9 before XT9 must come from ordering
        // and not from insertion.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount_Item() +
             " (ItemID, AccountID, TableCode, CreateDateTime, YSFTotalMoney) values "
             "('I1', 'S1', 'XT9', '2014-01-12', -3.2), ('I2', 'S1', 'XS9', '2014-01-05', 5), "
             "('I3', 'S3', 'XS8', '2014-01-05', 1), ('I4', 'S2', 'XS7', '2014-01-01', 1)");
    }
    void TearDown() override {
        // The login is global and would otherwise carry over into later tests. GoogleTest calls
        // TearDown after a skipped SetUp too; platform is then null and reset does nothing.
        wwwLogInUserOrPassCompress = QString();
        platform.reset();
        CheckUpAccountTest::TearDown();
    }
    // Takes complete SQL text with no bound values, so callers put table names and literals in
    // themselves. Within this class the name hides an inherited Exec.
    static void Exec(const QString& ASql) { DBAccess->ExcSql(ASql, TSqlParams{}, false); }
    // Gives the first column of the first row as text, so counts are compared as strings such as
    // "7". No row gives an empty string.
    static QString Scalar(const QString& ASql) {
        const auto rows = DBAccess->OpenDataSet(ASql, TSqlParams{});
        return rows->IsEmpty() ? QString() : rows->Fields(0).AsString();
    }
    // Reads the mark from the database, whereas ListState reads it from the list in memory.
    // Sending has to update both, so the tests compare both.
    QString StoredState(const QString& AId) {
        return Scalar("select State from " + DataTable->GetKX_CheckUpAccount() + " where AccountID = '" +
                      AId + "'");
    }
    // The sent-statement list and a selection of its rows.
    QString Send(const QStringList& AIds, TDataSetPtr& AList) {
        // Reloads AList without filters before sending, which lets a test inspect the list that
        // the send itself marked. The selection needs only the AccountID column.
        access.GetTotalDataBySearch(AList, "", "", "");
        Dataset selection({{"AccountID"}});
        for (const QString& id : AIds)
            selection.AppendRecord({id});
        return access.UpAccount(*AList, selection, 2);
    }
    QString ListState(Dataset& AList, const QString& AId) {
        // A row that is not in the list gives "missing", which cannot be mistaken for an empty
        // state.
        return AList.Locate("AccountID", {AId}) ? AList.FieldByName("State").AsString() : "missing";
    }
    // A received-statement list as the screen holds it.
    TDataSetPtr ReceivedList() {
        TDataSetPtr list;
        access.GetReceivedListLayout(list);
        return list;
    }
    // Valid only between SetUp and TearDown, while platform exists.
    PlatformSimulator& Sim() { return platform->sim; }

    std::unique_ptr<PlatformFixture> platform;
};

TEST_F(CheckUpExchangeTest, SendsMappedStatementsAndMarksThem) {
    Sim().setUrlReply("/checkSheet.html", kAccepted);
    TDataSetPtr list;
    // The result reads sent;not sent: S1 and S3 went out, and S2 was left because its only mapping
    // is as a supplier.
    EXPECT_EQ(Send({"S1", "S2", "S3"}, list), "2;1");
    EXPECT_EQ(StoredState("S1") + StoredState("S2") + StoredState("S3"), "101");
    EXPECT_EQ(ListState(*list, "S1") + ListState(*list, "S2") + ListState(*list, "S3"), "101");
    // L03 is mapped twice and still sent once.
    const auto requests = Sim().requests();
    ASSERT_EQ(requests.size(), 2u);
    const TRecordedRequest& first = requests[0];
    EXPECT_EQ(first.HttpMethod, "POST");
    EXPECT_EQ(first.value("callType"), "1");
    EXPECT_EQ(first.value("isCompress"), "1");
    QVXmlDocument doc;
    doc.readFromString(first.Message);
    const QVXmlNode sheet = doc.root().child(u"body").child(u"checkSheet");
    ASSERT_TRUE(sheet);
    // L01 is also mapped to P9 as a supplier. A client statement must go to P1, its client
    // mapping.
    EXPECT_EQ(sheet.attribute(u"fellowCompanyId"), "P1");
    EXPECT_EQ(sheet.attribute(u"erpCheckSheetNo"), "N1");
    // Amounts are sent as whole cents: 12.5 becomes 1250. Dates are sent as fourteen digits down
    // to the second.
    EXPECT_EQ(sheet.attribute(u"receivable"), "1250");
    EXPECT_EQ(sheet.attribute(u"checkBeginDate"), "20140101000000");
    EXPECT_EQ(sheet.attribute(u"checkEndDate"), "20140131000000");
    QStringList lines;
    for (const QVXmlNode& item : sheet.children(u"checkSheetItem"))
        lines << item.attribute(u"sheetNo") + '=' + item.attribute(u"receivable");
    // The lines go out by date, 5 January before 12 January, and a return keeps its sign: -3.2
    // becomes -320.
    EXPECT_EQ(lines, QStringList({"XS9=500", "XT9=-320"}));
    EXPECT_EQ(Scalar("select count(*) from " + DataTable->GetT_COMPANY_MAPPING()), "7");
}

TEST_F(CheckUpExchangeTest, NothingToSendWhenNoPartnerIsMappedOrNothingIsSelected) {
    Sim().setUrlReply("/checkSheet.html", kAccepted);
    TDataSetPtr list;
    // With no mapped partner in the selection the answer is "0;0", so the skipped S2 is not
    // counted here. An empty selection gives an empty string instead.
    EXPECT_EQ(Send({"S2"}, list), "0;0");
    EXPECT_EQ(Send({}, list), "");
    EXPECT_EQ(Sim().requestCount(), 0);
    // No request also means no entry in the message log.
    EXPECT_EQ(Scalar("select count(*) from " + DataTable->GetT_MSG_LOG()), "0");
}

TEST_F(CheckUpExchangeTest, APartnerNoLongerMatchedLosesItsClientMapping) {
    Sim().setUrlReply("/checkSheet.html", kUnmatched);
    TDataSetPtr list;
    // The statement counts as not sent and keeps state 0, so it can be sent again once the partner
    // is mapped anew.
    EXPECT_EQ(Send({"S1"}, list), "0;1");
    EXPECT_EQ(StoredState("S1"), "0");
    EXPECT_EQ(Scalar("select count(*) from " + DataTable->GetT_COMPANY_MAPPING() + " where RCOM_ID = 'P1'"),
              "0");
    // The supplier mapping of the same local id stays.
    EXPECT_EQ(Scalar("select count(*) from " + DataTable->GetT_COMPANY_MAPPING() + " where LCOM_ID = 'L01'"),
              "1");
}

TEST_F(CheckUpExchangeTest, AFailedThirdSendLeavesTheFirstTwoMarked) {
    // Turning L02's mapping into a client one makes all three statements sendable, so the third
    // request is the one for S3.
    Exec("update " + DataTable->GetT_COMPANY_MAPPING() + " set COM_TYPE = 2 where LCOM_ID = 'L02'");
    // The responder holds a reference to this counter: calls 1 and 2 are accepted and call 3 is
    // refused.
    int calls = 0;
    Sim().setUrlResponder("/checkSheet.html",
                          [&calls](const TRecordedRequest&) { return ++calls < 3 ? kAccepted : kRefused; });
    TDataSetPtr list;
    EXPECT_EQ(Send({"S1", "S2", "S3"}, list), "2;1");
    // Each statement is marked by its own answer. The refusal of S3 does not take back the marks
    // of S1 and S2, in the table or in the list.
    EXPECT_EQ(StoredState("S1") + StoredState("S2") + StoredState("S3"), "110");
    EXPECT_EQ(ListState(*list, "S1") + ListState(*list, "S2") + ListState(*list, "S3"), "110");
}

TEST_F(CheckUpExchangeTest, StoredListTakesTheMappingOfTheStatementsKind) {
    TDataSetPtr list;
    access.GetTotalDataBySearch(list, "L01", "", "");
    // L01 has two mappings, so a join on the id alone would return S1 twice. Matching the mapping
    // type to the statement's kind leaves one row, with P1's QQ.
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->FieldByName("QQ").AsString(), "q1");
    EXPECT_EQ(list->FieldByName("LCOM_ID").AsString(), "L01");
    // Contact data from the ERP client, bank data where the print reads it.
    EXPECT_EQ(list->FieldByName("LINKMAN").AsString(), "张三");
    EXPECT_EQ(list->FieldByName("COMPANY_SITE").AsString(), "工商银行");
    EXPECT_EQ(list->FieldByName("IMAGE_ID").AsString(), "6222-01");

    access.GetTotalDataBySearch(list, "", "2014-01-01", "2014-01-31");
    EXPECT_EQ(ColumnValues(*list, "AccountID"), QStringList({"S1", "S2"}));
    // All stored statements end on 31 January, so an end filter one day earlier finds none: a
    // statement has to lie within the period, not just overlap it.
    access.GetTotalDataBySearch(list, "", "", "2014-01-30");
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_THROW(access.GetTotalDataBySearch(list, "", "2014/01/01", ""), std::invalid_argument);
}

TEST_F(CheckUpExchangeTest, StoredLinesOfOneOrSeveralStatements) {
    TDataSetPtr lines;
    access.GetAccountDetailByAccountID(lines, "S1");
    EXPECT_EQ(ColumnValues(*lines, "TableCode"), QStringList({"XS9", "XT9"}));
    // This variant takes a ready list of quoted ids separated by commas and returns the lines of
    // all of them in one set.
    access.GetAccountDetailByAccountIDStr(lines, "'S3','S1'");
    EXPECT_EQ(ColumnValues(*lines, "TableCode"), QStringList({"XS8", "XS9", "XT9"}));
    // The condition inside the text must not widen the query. If it took effect, all four stored
    // lines would come back instead of none.
    access.GetAccountDetailByAccountIDStr(lines, "'S1'') or 1 = 1 --'");
    EXPECT_TRUE(lines->IsEmpty());
}

TEST_F(CheckUpExchangeTest, StoringStatementsReplacesTheirLinesAndDeletingTakesBoth) {
    TDataSetPtr statements;
    access.GetData(statements, DataTable->GetKX_CheckUpAccount(), TSqlFilter::Equal("AccountID", "S1"));
    // The edit changes only the set in memory; the table changes when StoreStatements is called.
    statements->Edit();
    statements->FieldByName("YSFTotalMoney").SetAsFloat(5);
    statements->Post();
    TDataSetPtr lines;
    // Only I2 is handed over as a line of S1, so I1 has to disappear from the table when S1 is
    // stored.
    access.GetData(lines, DataTable->GetKX_CheckUpAccount_Item(), TSqlFilter::Equal("ItemID", "I2"));
    access.StoreStatements(*statements, *lines, {"S1"});
    EXPECT_EQ(
        Scalar("select YSFTotalMoney from " + DataTable->GetKX_CheckUpAccount() + " where AccountID = 'S1'"),
        "5");
    // I1 was a line of S1 no longer given; the lines of other statements stay.
    access.GetData(lines, DataTable->GetKX_CheckUpAccount_Item(), {});
    lines->Sort("ItemID");
    EXPECT_EQ(ColumnValues(*lines, "ItemID"), QStringList({"I2", "I3", "I4"}));

    // Deleting S1 and S3 takes I2 and I3 with them. I4 belongs to S2 and has to stay, as does S2
    // itself.
    access.DeleteStatements({"S1", "S3"});
    access.GetData(lines, DataTable->GetKX_CheckUpAccount_Item(), {});
    EXPECT_EQ(ColumnValues(*lines, "ItemID"), QStringList({"I4"}));
    access.GetData(statements, DataTable->GetKX_CheckUpAccount(), {});
    EXPECT_EQ(ColumnValues(*statements, "AccountID"), QStringList({"S2"}));
}

// R1 comes from P8, which has mappings, and R2 from P7, which has none. R2 also lacks several
// attributes, so reading must cope with absent ones.
const QString kSheetList =
    QStringLiteral("<message><head successful=\"1\"/><body><checkSheetList>"
                   "<checkSheet checkSheetId=\"R1\" erpCheckSheetNo=\"E1\" erpCreateTime=\"20140205103000\" "
                   "fellowCompanyId=\"P8\" checkBeginDate=\"20140101000000\" checkEndDate=\"20140131000000\" "
                   "itemAmount=\"2\" "
                   "receivable=\"1250\" postscript=\"备注\"/>"
                   "<checkSheet checkSheetId=\"R2\" fellowCompanyId=\"P7\" checkBeginDate=\"20140201000000\" "
                   "checkEndDate=\"20140228000000\" receivable=\"7\"/>"
                   "</checkSheetList></body></message>");

TEST_F(CheckUpExchangeTest, ReceivedListIsCompletedFromTheMappedSupplier) {
    Sim().setUrlReply("/checkSheet.html", kSheetList);
    auto received = ReceivedList();
    // This row must be gone after the call, which shows that a download replaces the list instead
    // of adding to it.
    received->AppendRecord({"old"});
    access.GetAccountTotalByNet(*received, "", "", "", "", "");
    // Empty filters are left out of the query altogether rather than sent as empty parameters.
    EXPECT_EQ(Sim().lastRequest().RawQuery, "userName=trader&password=d1g3st");
    ASSERT_EQ(ColumnValues(*received, "AccountID"), QStringList({"R2", "R1"}));
    ASSERT_TRUE(received->Locate("AccountID", {"R1"}));
    // P8 is mapped to the supplier F01 and to the client L03: the supplier side counts.
    EXPECT_EQ(received->FieldByName("ClientOrFactoryID").AsString(), "F01");
    EXPECT_EQ(received->FieldByName("ClientOrFactoryName").AsString(), "供八");
    EXPECT_EQ(received->FieldByName("BussinssType").AsString(), "1");
    EXPECT_EQ(received->FieldByName("QQ").AsString(), "q8");
    // The contact comes from the ERP's supplier F01, as the platform company P8 has none.
    EXPECT_EQ(received->FieldByName("LINKMAN").AsString(), "王五");
    EXPECT_EQ(received->FieldByName("IMAGE_ID").AsString(), "6228-01");
    EXPECT_EQ(received->FieldByName("SrcMark").AsString(), "receive");
    EXPECT_EQ(received->FieldByName("DateArea").AsString(), "2014-01-01~2014-01-31");
    EXPECT_NEAR(received->FieldByName("YSFTotalMoney").AsFloat(), 1250, 1e-9);
    EXPECT_EQ(received->FieldByName("Memo").AsString(), "备注");
    ASSERT_TRUE(received->Locate("AccountID", {"R2"}));
    // Without a mapping the partner id stays empty, but the row is kept and still gets its mark
    // and period.
    EXPECT_EQ(received->FieldByName("ClientOrFactoryID").AsString(), "");
    EXPECT_EQ(received->FieldByName("SrcMark").AsString(), "receive");
    EXPECT_EQ(received->FieldByName("DateArea").AsString(), "2014-02-01~2014-02-28");

    // The "&" in the id must be encoded, otherwise the platform would read x=1 as a parameter of
    // its own. The dates are converted to the fourteen-digit form.
    access.GetAccountTotalByNet(*received, "P9&x=1", "2014-01-01", "2014-01-31", "2", "20");
    const TRecordedRequest request = Sim().lastRequest();
    EXPECT_EQ(request.value("fellowCompanyId"), "P9&x=1");
    EXPECT_EQ(request.value("sheetBeginDate"), "20140101000000");
    EXPECT_EQ(request.value("sheetEndDate"), "20140131000000");
    EXPECT_EQ(request.value("pageNo"), "2");
    EXPECT_EQ(request.value("pageSize"), "20");

    // The list still holds rows from the previous call, so a refusal has to clear it and not leave
    // old statements on show.
    Sim().setUrlReply("/checkSheet.html", kRefused);
    access.GetAccountTotalByNet(*received, "", "", "", "", "");
    EXPECT_TRUE(received->IsEmpty());
}

TEST_F(CheckUpExchangeTest, ReceivedStatementLinesCarryItsId) {
    // The statement id is part of the path. The items in the reply do not name their statement, so
    // the call has to write R1 into each line.
    Sim().setUrlReply("/checkSheet/R1.html",
                      "<message><head successful=\"1\"/><body><checkSheet checkSheetId=\"R1\" "
                      "fellowCompanyId=\"P9\" receivable=\"300\"><checkSheetItem sheetNo=\"GR1\" "
                      "sheetDate=\"20140103000000\" receivable=\"100\"/><checkSheetItem sheetNo=\"GR2\" "
                      "receivable=\"200\"/></checkSheet></body></message>");
    auto header = ReceivedList();
    access.GetAccountDetailByNet(*header, *detail, "R1", 1);
    ASSERT_EQ(header->RecordCount(), 1);
    // The header keeps the platform id P9 here, although P9 is mapped to L01; only the list
    // download resolves it to a local partner.
    EXPECT_EQ(header->FieldByName("ClientOrFactoryID").AsString(), "P9");
    EXPECT_EQ(ColumnValues(*detail, "TableCode"), QStringList({"GR1", "GR2"}));
    EXPECT_EQ(ColumnValues(*detail, "AccountID"), QStringList({"R1", "R1"}));
    EXPECT_EQ(ColumnValues(*detail, "YSFTotalMoney"), QStringList({"100", "200"}));

    // No reply is set for this id. The failed download leaves the header and both lines from R1 in
    // place, unlike the list download, which empties its set.
    access.GetAccountDetailByNet(*header, *detail, "missing", 1);
    EXPECT_EQ(header->RecordCount(), 1);
    EXPECT_EQ(detail->RecordCount(), 2);
}

TEST_F(CheckUpExchangeTest, DeleteReportsThePlatformsAnswer) {
    Sim().setUrlReply("/checkSheet.html", kAccepted);
    EXPECT_TRUE(access.DeleteAccount("2", "R1,R2"));
    const TRecordedRequest request = Sim().lastRequest();
    // The deletion travels as a _method parameter, while the ids and the type follow as form parts
    // in this order.
    EXPECT_EQ(request.value("_method"), "DELETE");
    EXPECT_EQ(request.value("isCompress"), "1");
    ASSERT_EQ(request.Parts.size(), 2);
    EXPECT_EQ(request.Parts[0].first, "checkSheetIds");
    EXPECT_EQ(request.Parts[0].second, "R1,R2");
    EXPECT_EQ(request.Parts[1].first, "checkSheetType");
    EXPECT_EQ(request.Parts[1].second, "2");
    Sim().setUrlReply("/checkSheet.html", kRefused);
    EXPECT_FALSE(access.DeleteAccount("2", "R1"));
    // The platform is set to accept again below, so the false result can only come from the
    // offline state.
    FInternetState = false;
    Sim().setUrlReply("/checkSheet.html", kAccepted);
    EXPECT_FALSE(access.DeleteAccount("2", "R1"));
}

} // namespace
} // namespace tessaro::test
