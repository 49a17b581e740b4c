/*
 * These tests drive the upload of sales, returns to suppliers and purchase orders from the ERP
 * database to the platform. A document passes through three stages: a query fills a page with the
 * due documents and their lines, a last check drops those marked since, and the upload sends the
 * rest and records a mark when the platform accepts. That mark feeds back into the queries and
 * counts, so an accepted document is no longer due. The queries also depend on globals for the
 * sales and return rules, the setup date, the partner purview and the online flag, which the
 * fixture sets before a test or restores after it.
 */
#include "ErpHookFixture.h"
#include "OrderBusiness.h"
#include "PXBusiness.h"
#include "QuillonParam.h"
#include "RecordNames.h"
#include "THBusiness.h"
#include "TestData.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uFunctionUitls_Purview.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaro::erp::test {
namespace {

// The page count column is missing here because its spelling differs: sales say "PageCount",
// orders and returns "pagecount", and the comparison is case-sensitive. Each expected list
// therefore splices it in between this list and the tail.
const QStringList kBookColumns = {"h_name",   "h_publish_date", "h_writer", "h_type", "pub_id",
                                  "pub_name", "h_isbn",         "kb_id",    "zz_id",  "h_banci"};
// Continues the line columns after the page count. What follows this tail differs per document
// kind, so each check appends its own ending.
const QStringList kBookTail = {"h_package_ammount", "inside_id", "h_input_date", "RBOOK_ID", "Ext_ISBN",
                               "h_price",           "h_amount",  "h_discount",   "h_id"};

// The whole lists are compared, so order, case, repeats and blanks all matter. The document id
// stands twice in each main list, and each line list holds an empty name that keeps its position;
// dropping either would shift every later column.
TEST(OutgoingFieldsTest, ColumnRecordsNameTheErpColumnsByPosition) {
    const TPXBusiness px;
    EXPECT_EQ(Names(*px.UpMainFields), (QStringList{"px_id",
                                                    "IsSelect",
                                                    "input_date",
                                                    "C_DepartMent",
                                                    "total_amount",
                                                    "real_money",
                                                    "total_money",
                                                    "px_id",
                                                    "IsClient",
                                                    "Memo",
                                                    "Code",
                                                    "MarkFlag",
                                                    "Order_ID",
                                                    "RCOM_ID",
                                                    "RCompany_Name",
                                                    "Consignment_style_name",
                                                    "transport_number",
                                                    "stock_date",
                                                    "train_pack",
                                                    "PostScript"}));
    // For sales, h_discount occurs twice, once inside the shared tail and again after px_id, so a
    // lookup by name cannot tell the two positions apart.
    const QStringList pxLines = kBookColumns + QStringList{"PageCount"} + kBookTail +
                                QStringList{"", "px_id", "h_discount", "Sort_Number"};
    EXPECT_EQ(Names(*px.UpDetailFields), pxLines);
    const TOrderBusiness order;
    // Orders and returns share these main columns and differ in the id alone, bd_id against jh_id,
    // which is put in front of both halves.
    const QStringList supplierMain = {"IsSelect",     "input_date", "f_department",
                                      "total_amount", "real_money", "total_money"};
    const QStringList supplierTail = {"IsClient", "Memo", "MarkFlag", "RCOM_ID", "RCompany_Name"};
    EXPECT_EQ(Names(*order.UpMainFields),
              (QStringList{"bd_id"} + supplierMain + QStringList{"bd_id"} + supplierTail));
    EXPECT_EQ(Names(*order.UpDetailFields),
              (kBookColumns + QStringList{"pagecount"} + kBookTail + QStringList{"", "bd_id"}));
    const TTHBusiness th;
    EXPECT_EQ(Names(*th.UpMainFields),
              (QStringList{"jh_id"} + supplierMain + QStringList{"jh_id"} + supplierTail));
    EXPECT_EQ(Names(*th.UpDetailFields), (kBookColumns + QStringList{"pagecount"} + kBookTail +
                                          QStringList{"", "jh_id", "ActionTHAmount"}));
}

/// Documents per sales rule (all of mapped client C001 unless named otherwise):
/// XS01-H001 approved, out of stock, modified 2013-03-01; XS01-H002 the same, 2013-05-01;
/// XS02-A approved and paid, not out of stock; XS02-B paid only; XS03 of the unmapped client C003;
/// XS00 modified before the installation.
class OutgoingDocumentsTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        // A skip raised in the base SetUp ends just that function, so without this return the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // XS00, modified in 2012, lies before this date, which is why it appears in none of the
        // expected lists although it is approved and has both arrear flags set.
        QVSetUpDateTime = "2013-01-01 00:00:00";
        ChangeSessionID("S-42");
        // Gives the sales already in the database a modification date equal to their input date,
        // so the start dates and date ranges used below have known results.
        Exec("update yw_px set last_mod_date = input_date");
        Exec("insert into yw_px (px_id, receipts_class, c_id, input_date, is_verify, stock_arrear, "
             "money_arrear, "
             "transport_number, last_mod_date) values ('XS02-A', 'XS', 'C001', '2013-06-01 00:00:00', 1, 0, "
             "1, "
             "'T-1', '2013-06-01 00:00:00'), ('XS02-B', 'XS', 'C001', '2013-06-01 00:00:00', 0, 0, 1, null, "
             "'2013-06-01 00:00:00'), ('XS03', 'XS', 'C003', '2013-06-01 00:00:00', 1, 1, 1, null, "
             "'2013-06-01 "
             "00:00:00'), ('XS00', 'XS', 'C001', '2012-06-01 00:00:00', 1, 1, 1, null, '2012-06-01 "
             "00:00:00')");
        // B0002 has the lower sort number, so the expected line order B0002, B0001 differs from
        // the order of the book ids.
        Exec("insert into yw_px_item (px_id, h_id, h_amount, h_price, h_discount, sort_number) values "
             "('XS02-A', "
             "'B0002', 2, 109.90, 0.7, '20'), ('XS02-A', 'B0001', 1, 59.70, 0.7, '30')");
        Exec(QStringLiteral(
                 "insert into %1 (COMPANY_ID, COMPANY_NAME, Company_Type, QQ) values ('PC001', '海淀', 2, "
                 "'12345'), ('PF001', '人文社', 1, null)")
                 .arg(DataTable->GetT_COMPANY()));
        // C001 and F001 are the mapped partners. C003 gets no row, so XS03 stays out of the lists
        // even though it is approved and has both arrear flags set.
        Exec(QStringLiteral(
                 "insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name) values ('PC001', 'C001', 2, "
                 "'海淀'), ('PF001', 'F001', 1, '人文社')")
                 .arg(DataTable->GetT_COMPANY_MAPPING()));
        // One book gets two platform ids: R1 without a partner, and RF1 for supplier PF001. Sales
        // lines must show R1 and lines for that supplier RF1. B0002 stays unmapped, so its lines
        // carry an empty id.
        Map("B0001", "R1");
        Map("B0001", "RF1", "PF001");
    }
    // These globals outlive the fixture object, so a rule, purview or offline flag left behind
    // would change the result of whichever test runs next.
    void TearDown() override {
        QVSetUpDateTime.clear();
        FYHPXArrear = 0;
        FYHTHArrear = 0;
        PublishPurview(std::nullopt);
        FInternetState = true;
        ChangeSessionID("");
        ErpHookFixture::TearDown();
    }
    // Slot 4 is the page and slot 5 its size, both as text; left empty, they ask for the full
    // list. Number1 picks the mark state. Slots 0 to 3 and Number2 hold search conditions and are
    // filled by the search test.
    static TQryUPFields Query(int AState = 0, const QString& APage = {}, const QString& ASize = {}) {
        TQryUPFields q;
        q.Number1 = AState;
        q[4] = APage;
        q[5] = ASize;
        return q;
    }
    // Owns the four datasets that the queries fill by reference. Holding them through pointers
    // lets a page be returned by value while each dataset keeps its address.
    struct TPage {
        std::unique_ptr<Dataset> main = std::make_unique<Dataset>(), detail = std::make_unique<Dataset>(),
                                 emptyMain = std::make_unique<Dataset>(), copy = std::make_unique<Dataset>();
    };
    // The business object is a temporary that is gone when this returns, so the filled datasets
    // have to stay readable without it.
    static TPage PXPage(const TQryUPFields& AQuery) {
        TPage page;
        TPXBusiness().GetUpPXData(*page.main, *page.detail, *page.emptyMain, *page.copy, AQuery, false);
        return page;
    }
    // AKind is stored as Flag and tells a supplier's start date (1) from a client's (2). It only
    // inserts, so a caller that repeats a partner must delete the old rows first.
    static void PartnerStart(const QString& APartner, int AKind, const QString& AStart) {
        Exec(QStringLiteral("insert into %1 (Param_Name, Param_Value, Flag) values (:n, :v, :k)")
                 .arg(DataTable->GetKX_CONTEXT_PARAM()),
             TSqlParams{APartner, AStart, AKind});
    }
    // Inserts a mark and does not replace one. A document that already has a mark needs an update,
    // as in the final check test.
    static void MarkPX(const QString& AId, int AMark) {
        Exec(QStringLiteral("insert into %1 (px_id, MarkFlag) values (:i, :m)").arg(DataTable->GetKX_PX()),
             TSqlParams{AId, AMark});
    }
};

// Rule 0 takes the sales with stock_arrear set, rule 1 the approved ones, and rule 2 the paid
// ones: XS02-B is due there without approval, while the approved XS01-H002 is not.
TEST_F(OutgoingDocumentsTest, SalesRuleAndPartnerStartChooseTheDueDocuments) {
    const struct {
        int rule;
        bool start;
        QStringList due;
    } cases[] = {
        {0, false, {"XS01-H001", "XS01-H002"}},
        {0, true, {"XS01-H002"}},
        {1, true, {"XS01-H002", "XS02-A"}},
        {2, true, {"XS02-A", "XS02-B"}},
    };
    for (const auto& c : cases) {
        // Clears the start dates of the previous case, since PartnerStart only adds rows.
        Exec(
            QStringLiteral("delete from %1 where Param_Name = 'C001'").arg(DataTable->GetKX_CONTEXT_PARAM()));
        // The client's start date hides XS01-H001; a supplier row under the same id does not count.
        PartnerStart("C001", 1, "2014-01-01 00:00:00");
        // The date falls between the two XS01 sales, modified 2013-03-01 and 2013-05-01, so it
        // removes the first and keeps the second.
        if (c.start)
            PartnerStart("C001", 2, "2013-04-01 00:00:00");
        FYHPXArrear = c.rule;
        const TPage page = PXPage(Query());
        EXPECT_EQ(ColumnValues(*page.main, "px_id"), c.due) << c.rule << c.start;
        // The count must agree with the unpaged list under the same rule and start date.
        EXPECT_EQ(TPXBusiness().GetPxCount(), c.due.size()) << c.rule << c.start;
    }
}

TEST_F(OutgoingDocumentsTest, APageCarriesItsLinesAnEmptyTwinAndACopy) {
    FYHPXArrear = 1;
    // Ten rows are enough for all three due sales, so page 1 holds the full set.
    const TPage page = PXPage(Query(0, "1", "10"));
    EXPECT_EQ(ColumnValues(*page.main, "px_id"), (QStringList{"XS01-H001", "XS01-H002", "XS02-A"}));
    EXPECT_EQ(ColumnValues(*page.main, "RCOM_ID"), QStringList(3, "PC001"));
    EXPECT_EQ(ColumnValues(*page.main, "QQ"), QStringList(3, "12345"));
    EXPECT_EQ(ColumnValues(*page.main, "IsClient"), QStringList(3, "1"));
    // Rows come in id order, so the last one is XS02-A, the sale that was given a transport
    // number.
    page.main->Last();
    EXPECT_EQ(page.main->FieldByName("transport_number").AsString(), "T-1");
    // Lines follow the order of their documents. XS02-A appears twice because it has two lines.
    EXPECT_EQ(ColumnValues(*page.detail, "PX_ID"),
              (QStringList{"XS01-H001", "XS01-H002", "XS02-A", "XS02-A"}));
    EXPECT_EQ(ColumnValues(*page.detail, "H_id"), (QStringList{"B0001", "B0001", "B0002", "B0001"}));
    // Only the trader's own mapping gives the lines their platform id.
    EXPECT_EQ(ColumnValues(*page.detail, "RBOOK_ID"), (QStringList{"R1", "R1", "", "R1"}));
    EXPECT_EQ(ColumnValues(*page.detail, "pub_name"),
              (QStringList{"人民文学", "人民文学", "商务印书馆", "人民文学"}));
    // The twin has the columns of the main dataset but no rows.
    EXPECT_TRUE(page.emptyMain->IsEmpty());
    EXPECT_EQ(page.emptyMain->FieldNames(), page.main->FieldNames());
    // The copy repeats the lines, not the documents, so it is compared with the detail dataset.
    EXPECT_EQ(ColumnValues(*page.copy, "PX_ID"), ColumnValues(*page.detail, "PX_ID"));
}

// With three due sales and size 2, page 1 holds two, page 2 the remaining one and page 3 none.
// Page 0 gives the same rows as page 1, and empty page and size give all three.
TEST_F(OutgoingDocumentsTest, PagesFollowTheIdOrder) {
    FYHPXArrear = 1;
    const struct {
        const char* page;
        const char* size;
        QStringList ids;
    } cases[] = {{"1", "2", {"XS01-H001", "XS01-H002"}},
                 {"0", "2", {"XS01-H001", "XS01-H002"}},
                 {"2", "2", {"XS02-A"}},
                 {"3", "2", {}},
                 {"2", "1", {"XS01-H002"}},
                 {"", "", {"XS01-H001", "XS01-H002", "XS02-A"}}};
    for (const auto& c : cases) {
        const TPage page = PXPage(Query(0, c.page, c.size));
        EXPECT_EQ(ColumnValues(*page.main, "px_id"), c.ids) << c.page << '/' << c.size;
        // A page past the end still opens its line dataset with columns, so code that reads field
        // names works without rows.
        if (c.ids.isEmpty()) {
            EXPECT_TRUE(page.detail->IsEmpty());
            EXPECT_GT(page.detail->FieldCount(), 0);
        }
    }
    // After page 1 the size is required, for orders and returns too; their upload lists ask for page 1
    // without a size, which lists every document.
    EXPECT_THROW(PXPage(Query(0, "2", "")), std::invalid_argument);
    TPage page;
    EXPECT_NO_THROW(TOrderBusiness().GetUpOrderData(*page.main, *page.detail, *page.emptyMain, *page.copy,
                                                    Query(0, "1", ""), false));
    EXPECT_NO_THROW(TTHBusiness().GetUpTHData(*page.main, *page.detail, *page.emptyMain, *page.copy,
                                              Query(0, "1", ""), false));
    EXPECT_THROW(TOrderBusiness().GetUpOrderData(*page.main, *page.detail, *page.emptyMain, *page.copy,
                                                 Query(0, "2", ""), false),
                 std::invalid_argument);
    // One entry for two calls: the page 1 call logs nothing, while the refused one is logged and
    // its exception still reaches the caller.
    EXPECT_EQ(ErrorLog("GetUpOrderData").size(), 1);
    // The single entry belongs to the refused page 2 without a size, so none of the paging cases
    // above was logged, not even the empty page 3.
    EXPECT_EQ(ErrorLog("GetUpPXData"), QStringList{QStringLiteral("GetUpPXData|取上传批销单数据")});
}

// The state asked for is not the mark itself: state 0 lists unmarked sales, state 1 finds the one
// marked 4, and state 2 the one marked 2.
TEST_F(OutgoingDocumentsTest, StateFiltersAndTheCountExcludeHandledDocuments) {
    FYHPXArrear = 1;
    MarkPX("XS01-H001", 4);
    MarkPX("XS01-H002", 2);
    const struct {
        int state;
        QStringList ids;
    } cases[] = {{0, {"XS02-A"}}, {1, {"XS01-H001"}}, {2, {"XS01-H002"}}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnValues(*PXPage(Query(c.state)).main, "px_id"), c.ids) << c.state;
    // Of the three due sales, only the unmarked XS02-A counts. Marking it 3 then brings the count
    // to 0, so that mark also takes a sale off the list.
    EXPECT_EQ(TPXBusiness().GetPxCount(), 1);
    MarkPX("XS02-A", 3);
    EXPECT_EQ(TPXBusiness().GetPxCount(), 0);
}

// Wildcards and quotes in a condition must match as plain characters: "%" and "XS0_" find nothing,
// although as patterns they would match. The id matches on a part, as "H00" shows. Both date
// bounds are inclusive: XS01-H002, dated 2013-05-01, is found with that day as the start and as
// the end.
TEST_F(OutgoingDocumentsTest, SearchConditionsTakeValuesAsLiterals) {
    FYHPXArrear = 1;
    const struct {
        const char* partner;
        const char* from;
        const char* to;
        const char* id;
        int transport;
        QStringList ids;
    } cases[] = {
        {"海淀", "", "", "", 0, {"XS01-H001", "XS01-H002", "XS02-A"}},
        {"%", "", "", "", 0, {}},
        {"", "2013-05-01", "", "", 0, {"XS01-H002", "XS02-A"}},
        {"", "", "2013-05-01", "", 0, {"XS01-H001", "XS01-H002"}},
        {"", "", "", "H00", 0, {"XS01-H001", "XS01-H002"}},
        {"", "", "", "XS0_", 0, {}},
        {"", "", "", "' or '1'='1", 0, {}},
        {"", "", "", "", 1, {"XS02-A"}},
    };
    for (const auto& c : cases) {
        TQryUPFields q = Query();
        q[0] = QString::fromUtf8(c.partner);
        q[1] = c.from;
        q[2] = c.to;
        q[3] = c.id;
        // With 1, the list keeps the sales that have a transport number, here XS02-A alone; 0
        // applies no such condition.
        q.Number2 = c.transport;
        EXPECT_EQ(ColumnValues(*PXPage(q).main, "px_id"), c.ids)
            << c.partner << c.from << c.to << c.id << c.transport;
    }
}

// The purview names partners by platform id, PC001, and not by the ERP client id C001. It applies
// to the list and the count alike, and publishing a new one replaces the last.
TEST_F(OutgoingDocumentsTest, PurviewLimitsThePartners) {
    FYHPXArrear = 1;
    PublishPurview(TPurview{false, {"PC002"}});
    EXPECT_TRUE(PXPage(Query()).main->IsEmpty());
    EXPECT_EQ(TPXBusiness().GetPxCount(), 0);
    PublishPurview(TPurview{false, {"PC001"}});
    EXPECT_EQ(TPXBusiness().GetPxCount(), 3);
}

TEST_F(OutgoingDocumentsTest, FinalCheckDropsEveryDocumentThatMayNotBeSent) {
    FYHPXArrear = 1;
    // The page is loaded before any mark is set, so it still holds all three sales when the check
    // runs. This stands for documents handled elsewhere between listing and sending.
    TPage page = PXPage(Query());
    MarkPX("XS01-H001", 2);
    MarkPX("XS02-A", 4);
    TPXBusiness px;
    // The check deletes rows from the dataset it is given and returns how many it removed. Mark 2
    // drops XS01-H001, while XS02-A with mark 4 may still be sent.
    EXPECT_EQ(px.CheckUpPXData(*page.main), 1);
    EXPECT_EQ(ColumnValues(*page.main, "px_id"), (QStringList{"XS01-H002", "XS02-A"}));
    // When none may be sent, none stays.
    MarkPX("XS01-H002", 3);
    // XS02-A already has a mark row from above, so it is updated here and not inserted again.
    Exec(QStringLiteral("update %1 set MarkFlag = 2 where px_id = 'XS02-A'").arg(DataTable->GetKX_PX()));
    EXPECT_EQ(px.CheckUpPXData(*page.main), 2);
    EXPECT_TRUE(page.main->IsEmpty());
}

TEST_F(OutgoingDocumentsTest, CodeTablesFollowTheErpEdition) {
    // One row per reason class. A table read from dz_reason must be limited to its class,
    // otherwise the record count of 1 checked below would be 3.
    Exec("insert into dz_reason (reason_id, reason_name, reason_class) values ('1', '16开', 'dz_kaiben'), "
         "('2', "
         "'平装', 'dz_zhuangzhen'), ('3', '第一版', 'BAN_CI')");
    Exec(QStringLiteral("insert into %1 (LCODE, LCODENAME, Flag) values ('1', '一版', 2)")
             .arg(DataTable->GetKX_CODE_MAPPING()));
    // Format and edition codes choose their source separately: E and F take the format from the
    // kb_id table but the edition from dz_reason. The version serial matters too, since edition A
    // yields LCODE with serial "A" and reason_id with an empty one.
    const struct {
        ErpEdition edition;
        const char* serial;
        const char* format;
        const char* edition_;
    } cases[] = {
        {ErpEditions::Low, "U", "kb_id", "LCODE"},       {ErpEditions::A, "A", "kb_id", "LCODE"},
        {ErpEditions::General, "9.6", "kb_id", "LCODE"}, {ErpEditions::U, "U", "reason_id", "reason_id"},
        {ErpEditions::X, "X", "reason_id", "reason_id"}, {ErpEditions::E, "E", "kb_id", "reason_id"},
        {ErpEditions::F, "F", "kb_id", "reason_id"},     {ErpEditions::A, "", "kb_id", "reason_id"}};
    for (const auto& c : cases) {
        UseEdition(c.edition);
        VersionSerial = c.serial;
        const TPXBusiness::TCodeTables codes = TPXBusiness::GetBookZKBData();
        // This has to be an ASSERT, because the lines after it dereference the tables.
        ASSERT_TRUE(codes.FormatCodes && codes.BindingCodes && codes.EditionCodes) << c.serial;
        // The name of the first column reveals which table was opened. Case is ignored on both
        // sides.
        EXPECT_EQ(codes.FormatCodes->Fields(0).FieldName().toLower(), QString::fromLatin1(c.format).toLower())
            << c.serial;
        EXPECT_EQ(codes.EditionCodes->Fields(0).FieldName().toLower(),
                  QString::fromLatin1(c.edition_).toLower())
            << c.serial;
        EXPECT_EQ(codes.EditionCodes->RecordCount(), 1) << c.serial;
    }
    // A table that cannot be opened is left out.
    Exec("alter table dz_reason rename to dz_reason_gone");
    // Under this edition all three code tables depend on dz_reason, so with it renamed each comes
    // back null and no exception leaves the call.
    UseEdition(ErpEditions::U);
    VersionSerial = "U";
    const TPXBusiness::TCodeTables codes = TPXBusiness::GetBookZKBData();
    EXPECT_FALSE(codes.FormatCodes || codes.BindingCodes || codes.EditionCodes);
}

TEST_F(OutgoingDocumentsTest, LastDiscountsComeFirstPerClientAndBook) {
    Dataset data;
    // The lists are passed as SQL text, with each id already in single quotes and separated by
    // commas.
    QString books = "'B0001','B0002'";
    QString clients = "'C001'";
    TPXBusiness().GetPXDiscount(data, books, clients);
    EXPECT_EQ(ColumnValues(data, "h_id"), (QStringList{"B0001", "B0001", "B0001", "B0002"}));
    data.First();
    // Within one client and book the newest sale comes first, so the current discount is the first
    // row of each group: 0.7 before the older 0.65.
    EXPECT_EQ(data.FieldByName("h_discount").AsFloat(), 0.7); // XS02-A, 2013-06-01
    data.Next();
    EXPECT_EQ(data.FieldByName("h_discount").AsFloat(), 0.65);
    // An id without its quotes is refused with an exception.
    QString bad = "B0001";
    EXPECT_THROW(TPXBusiness().GetPXDiscount(data, bad, clients), std::invalid_argument);
}

// B0001 was sold 21 times; less 5 returned and 3 accepted, 13 remain. B0002 gives 2 - 4 - 1 = -3,
// and a negative result is kept, not raised to zero.
TEST_F(OutgoingDocumentsTest, ReturnableAmountIsSoldLessReturnedLessAcceptedReturns) {
    // C001 bought B0001 10 + 10 + 1, B0002 2 (XS02-A); a destroyed sale does not count.
    Exec("insert into yw_px (px_id, receipts_class, c_id, is_destroy) values ('XT01', 'XT', 'C001', 0), "
         "('XT02', "
         "'XT', 'C001', 0), ('XS09', 'XS', 'C001', 1), ('XS10', 'XS', 'C003', 0)");
    Exec(
        "insert into yw_px_item (px_id, h_id, h_amount) values ('XT01', 'B0001', -5), ('XT01', 'B0002', -4), "
        "('XT02', 'B0002', -1), ('XS09', 'B0001', 100), ('XS10', 'B0003', 5)");
    // Of the four return lines below, I1 alone counts. I2 has check_state 0, I3 has DetailState 1,
    // and I4 belongs to the return of client C003.
    Exec(QStringLiteral("insert into %1 (REJECT_ID, CLIENT_ID) values ('R1', 'C001'), ('R2', 'C003')")
             .arg(DataTable->GetKX_RECEIVE_REJECT()));
    Exec(QStringLiteral(
             "insert into %1 (REJECT_ID, ITEM_ID, BOOK_ID, confirm_amount, check_state, DetailState) values "
             "('R1', 'I1', 'B0001', 3, 1, 0), ('R1', 'I2', 'B0001', 50, 0, 0), ('R1', 'I3', 'B0001', 50, "
             "1, 1), ('R2', 'I4', 'B0001', 7, 1, 0)")
             .arg(DataTable->GetKX_RECEIVE_REJECT_ITEM()));
    Dataset data;
    // Spaces around the list are accepted. B0003 is asked for but gets no row, because only C003
    // bought it.
    QString books = " 'B0001','B0002','B0003' ";
    QString clients = "'C001'";
    TTHBusiness().GetTHAmount(data, books, clients);
    EXPECT_EQ(ColumnValues(data, "H_ID"), (QStringList{"B0001", "B0002"}));
    EXPECT_EQ(ColumnValues(data, "ActionTHAmount"), (QStringList{"13", "-3"}));
    // Two more returned copies take B0002 from -3 to -5, which shows that the reused dataset is
    // filled afresh.
    Exec("insert into yw_px_item (px_id, h_id, h_amount) values ('XT02', 'B0002', -2)");
    TTHBusiness().GetTHAmount(data, books, clients);
    EXPECT_EQ(ColumnValues(data, "ActionTHAmount"), (QStringList{"13", "-5"}));
}

TEST_F(OutgoingDocumentsTest, ReturnsAndOrdersOfMappedSuppliers) {
    // JT02 has stock_arrear 0, so it is due under rule 1 but not rule 0. JT03 belongs to F002,
    // which has no mapping, and stays out under both.
    Exec("insert into yw_jh (jh_id, receipts_class, f_id, input_date, is_verify, stock_arrear, "
         "last_mod_date) values "
         "('JT01', 'JT', 'F001', '2013-06-01 00:00:00', 1, 1, '2013-06-01 00:00:00'), ('JT02', 'JT', 'F001', "
         "'2013-06-02 00:00:00', 1, 0, '2013-06-02 00:00:00'), ('JT03', 'JT', 'F002', '2013-06-03 00:00:00', "
         "1, 1, "
         "'2013-06-03 00:00:00')");
    Exec("insert into yw_jh_item (jh_id, h_id, h_amount, sort_number) values ('JT01', 'B0001', 2, '20')");
    // BD02 is not approved, so BD01 is the one order that is due.
    Exec("insert into pre_bd (bd_id, receipts_class, f_id, input_date, is_verify, last_mod_date) values "
         "('BD01', "
         "'BD', 'F001', '2013-06-01 00:00:00', 1, '2013-06-01 00:00:00'), ('BD02', 'BD', 'F001', '2013-06-01 "
         "00:00:00', 0, '2013-06-01 00:00:00')");
    Exec("insert into pre_bd_item (bd_id, h_id, h_amount, sort_number) values ('BD01', 'B0001', 3, '20')");
    const struct {
        int rule;
        QStringList ids;
    } cases[] = {{0, {"JT01"}}, {1, {"JT01", "JT02"}}};
    for (const auto& c : cases) {
        FYHTHArrear = c.rule;
        TPage page;
        TTHBusiness().GetUpTHData(*page.main, *page.detail, *page.emptyMain, *page.copy, Query(0, "1", "10"),
                                  false);
        EXPECT_EQ(ColumnValues(*page.main, "jh_id"), c.ids) << c.rule;
        EXPECT_EQ(TTHBusiness().GetTHCount(), c.ids.size());
        // Lines carry the platform id under which this supplier knows the book.
        EXPECT_EQ(ColumnValues(*page.detail, "RBOOK_ID"), QStringList{"RF1"});
    }
    TPage page;
    TOrderBusiness().GetUpOrderData(*page.main, *page.detail, *page.emptyMain, *page.copy,
                                    Query(0, "1", "10"), false);
    EXPECT_EQ(ColumnValues(*page.main, "bd_id"), QStringList{"BD01"});
    EXPECT_EQ(ColumnValues(*page.main, "RCompany_Name"), QStringList{"人文社"});
    EXPECT_EQ(ColumnValues(*page.detail, "h_amount"), QStringList{"3"});
    EXPECT_EQ(TOrderBusiness().GetOrderCount(), 1);
    // The mark is set after the order page was loaded. The count drops to 0 at once, while the
    // loaded page keeps its row until the final check removes it.
    Exec(QStringLiteral("insert into %1 (Order_ID, MarkFlag) values ('BD01', 2)")
             .arg(DataTable->GetKX_Order()));
    EXPECT_EQ(TOrderBusiness().GetOrderCount(), 0);
    EXPECT_EQ(TOrderBusiness().CheckUpOrderData(*page.main), 1);
}

// The mark may be written only after the platform has accepted. A refused or offline sale must
// stay unmarked, or it would drop out of the due list without having been sent.
TEST_F(OutgoingDocumentsTest, AnAcceptedAllotIsMarkedARefusedOrOfflineOneIsNot) {
    FYHPXArrear = 1;
    const struct {
        const char* name;
        bool online;
        QString reply;
        const char* mark;
    } cases[] = {
        {"accepted", true, "<response successful=\"true\"/>", "2"},
        {"refused", true,
         PlatformSimulator::errorDocument("isv.allot-upload-service-error:STOCK", "no stock"), ""},
        {"offline", false, "<response successful=\"true\"/>", ""},
    };
    for (const auto& c : cases) {
        // Without this, the mark from the accepted case would hide XS01-H001 and the next page of
        // size 1 would start with XS01-H002.
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetKX_PX()));
        sim.setRouterReply("allot.upload", c.reply);
        FInternetState = c.online;
        TPXBusiness px;
        TPage page;
        px.GetUpPXData(*page.main, *page.detail, *page.emptyMain, *page.copy, Query(0, "1", "1"), false);
        ASSERT_EQ(ColumnValues(*page.main, "px_id"), QStringList{"XS01-H001"});
        // Starts at -1 so that the 0 checked below must have been written by the upload.
        int dropped = -1;
        // The upload should return true exactly in the cases that expect a mark.
        EXPECT_EQ(px.UpPxData(*page.main, *page.detail, dropped, "2", false, nullptr), *c.mark != 0)
            << c.name;
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(Value(QStringLiteral("select MarkFlag from %1 where px_id = 'XS01-H001'")
                            .arg(DataTable->GetKX_PX())),
                  c.mark)
            << c.name;
    }
    // Three cases but two requests: when offline, nothing is sent.
    EXPECT_EQ(RequestsTo("allot.upload").size(), 2u);
}

} // namespace
} // namespace tessaro::erp::test

namespace tessaro::erp::test {
namespace {

// The unnamed namespace opened again here is the same one within this source file, so the fixture
// above is visible.
TEST_F(OutgoingDocumentsTest, AcceptedReturnsAndOrdersAreMarkedWithTheirLines) {
    Exec("insert into yw_jh (jh_id, receipts_class, f_id, input_date, is_verify, stock_arrear, "
         "last_mod_date) values "
         "('JT01', 'JT', 'F001', '2013-06-01 00:00:00', 1, 1, '2013-06-01 00:00:00')");
    Exec("insert into yw_jh_item (jh_id, h_id, h_amount, sort_number) values ('JT01', 'B0001', 2, '20')");
    Exec("insert into pre_bd (bd_id, receipts_class, f_id, input_date, is_verify, last_mod_date) values "
         "('BD01', "
         "'BD', 'F001', '2013-06-01 00:00:00', 1, '2013-06-01 00:00:00')");
    Exec("insert into pre_bd_item (bd_id, h_id, h_amount, sort_number) values ('BD01', 'B0002', 3, '20')");
    const QString accepted = "<message><head successful=\"1\" errorCode=\"\"/><body/></message>";
    const QString refused = "<message><head successful=\"0\" errorCode=\"500\"/><body/></message>";
    // The refusal comes first because it leaves both documents unmarked and still due. After an
    // acceptance they would be marked, and the second round would find nothing to send.
    for (const QString& reply : {refused, accepted}) {
        const bool ok = reply == accepted;
        sim.setUrlReply("/sendReject.html", reply);
        sim.setUrlReply("/sendOrder.html", reply);
        int dropped = -1;
        TTHBusiness th;
        TPage returns;
        th.GetUpTHData(*returns.main, *returns.detail, *returns.emptyMain, *returns.copy, Query(0, "1", "10"),
                       false);
        EXPECT_EQ(th.UpTHData(*returns.main, *returns.detail, dropped, "1", false, nullptr), ok);
        EXPECT_EQ(
            Value(QStringLiteral("select MarkFlag from %1 where jh_id = 'JT01'").arg(DataTable->GetKX_JH())),
            ok ? "2" : "");
        TOrderBusiness order;
        TPage orders;
        order.GetUpOrderData(*orders.main, *orders.detail, *orders.emptyMain, *orders.copy,
                             Query(0, "1", "10"), false);
        EXPECT_EQ(order.UpOrderData(*orders.main, *orders.detail, dropped, "1", false, nullptr), ok);
        EXPECT_EQ(Value(QStringLiteral("select MarkFlag from %1 where Order_ID = 'BD01'")
                            .arg(DataTable->GetKX_Order())),
                  ok ? "2" : "");
    }
    const auto sent = RequestsTo("/sendReject.html");
    // Both rounds reached the platform, so back() below is the accepted request.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent.back().Message.contains("JT01")) << sent.back().Message.toStdString();
    // The message names the supplier by its platform id PF001, to which the ERP id F001 is mapped.
    EXPECT_TRUE(sent.back().Message.contains("PF001"));
    const auto orders = RequestsTo("/sendOrder.html");
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_TRUE(orders.back().Message.contains("BD01"));
    // The order type travels in the request target and not in the message body.
    EXPECT_TRUE(orders.back().Target.contains("orderType=1")) << orders.back().Target.toStdString();
}

} // namespace
} // namespace tessaro::erp::test
