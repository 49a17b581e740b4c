/*
 * Checks how downloaded orders, allots, client returns and handheld purchase returns become ERP
 * documents in a PostgreSQL test database. A test inserts local headers and lines into the zcd34
 * tables, loads them into a pair of datasets, hands these to a TCreateTableWork method and reads
 * back the yw_px, yw_jh or pre_sd rows, the local states and the reported ids. The globals
 * OrderType, JHType and OpDepartID steer a run; SetUp resets them, so a test has to set them after
 * Fresh, which rebuilds the database for one case and lets document numbers restart at 000001. Two
 * golden-file tests pin SQL text and written rows, and the closing StatementListTest cases use
 * neither fixture nor database.
 */
#include "CreateTableWork.h"

#include "CreateTableJH.h"
#include "CreateTablePurchaseTH.h"
#include "CreateTableXS.h"
#include "CreateTableXT.h"
#include "CutomerCreateTable.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "HandheldRight.h"
#include "MaxID.h"
#include "ReceiveTableXMLInfo.h"
#include "database/MsSqlDialect.h"
#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"

#include <QFile>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::erp {
namespace {

using test::ErpEdition;
namespace ErpEditions = test::ErpEditions;

// The two editions lie on either side of a version step in order receipts: kSdCases expects
// storage 0101 on the lines of kSd530 and a null storage on those of kSd520, while both put the
// quantity in h_pre_sd.
constexpr ErpEdition kSd530{"B.5.3", "5.3.0", "9.6", false};
constexpr ErpEdition kSd520{"B.5.2", "5.2.0", "9.6", false};

// Holds the rows and readers that the creation tests share. The inserting helpers write local
// documents that are open and matched unless told otherwise, and the amounts in them are picked so
// that a wrong source (header total, skipped line, other discount) gives a different figure in the
// ERP row.
class CreateTableWorkTest : public test::ErpDBFixture {
protected:
    void SetUp() override {
        test::ErpDBFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for here; without the check the lines below would go on to use MaxID and the database of
        // a skipped test.
        if (IsSkipped())
            return;
        // These are globals that outlive a test. Setting them here gives each case the same start:
        // type "0" makes sales from orders and GR receipts from allots, and tests of type "1"
        // override it afterwards.
        OrderType = "0";
        JHType = "0";
        OpDepartID = "";
        // Both waits become no-ops, so retries and code pauses cost no time. Setting the pause
        // again on each SetUp also drops a callback left by an earlier case, which matters because
        // the pause test installs one that refers to a vector local to its loop pass.
        MaxID->SetSleeper([](std::chrono::milliseconds) {});
        m_work.SetPause([](std::chrono::milliseconds) {});
        // The client's newest sale of B0001 at 0.6; it has never bought B0002.
        Direct("insert into yw_px (px_id, receipts_class, c_id, station_id, input_date) values "
               "('XS01-H003', 'XS', 'C001', '01', '2013-06-01 10:00:00')");
        // The 0.60 here is the discount that the history-based editions must find for B0001. B0002
        // has no history, so its line falls back to discount 1, which is how a sale of 100.00 and
        // 25.00 comes to 60.00 + 25.00 = 85.00.
        Direct("insert into yw_px_item (px_id, h_id, h_amount, h_discount, h_price) values "
               "('XS01-H003', 'B0001', 5, 0.60, 59.70)");
    }
    // Undoes the globals before the base class takes the database down, so that nothing set by one
    // test reaches the next. Fresh calls this as well, so it has to work in the middle of a test,
    // not just at its end.
    void TearDown() override {
        OrderType = "";
        JHType = "";
        OpDepartID = "";
        OnGetStrRemoteEventEx = {};
        test::ErpDBFixture::TearDown();
    }

    /// A fresh database under the edition, for one case of a table.
    bool Fresh(const ErpEdition& AEdition) {
        // The framework has already run SetUp once, so the first call throws that database away
        // and builds another; the last one is left to the framework's own TearDown. The edition is
        // chosen after SetUp, on the new state. A false result tells the caller to skip, because
        // GTEST_SKIP returns only from the function it stands in and would not leave the test from
        // here.
        TearDown();
        SetUp();
        if (IsSkipped())
            return false;
        UseEdition(AEdition);
        return true;
    }

    // The two lines are 4 x 25.00 and 2 x 12.50, so the header's 125.00 agrees with them, while
    // total_sy is left at 0 and cannot be the source of the net money. Only the second line has a
    // remark, which the message test relies on. AState 1 stands for a deleted order and AIsBook 1
    // for one with an unmatched book; both must keep the order from being created.
    void Order(const std::string& AId, const std::string& AClient = "C001", int AState = 0, int AIsBook = 0) {
        Direct("insert into zcd34.kx_receive_order (order_id, order_no, client_id, postscript, total_my, "
               "total_sy, isclient, isbook, state) values ('" +
               AId + "', 'C-" + AId + "', '" + AClient + "', '急', 125.00, 0, 0, " + std::to_string(AIsBook) +
               ", " + std::to_string(AState) + ")");
        OrderLine(AId, "1", "B0001", "25.00", "4", "1");
        OrderLine(AId, "2", "B0002", "12.50", "2", "2", "包好");
    }
    void OrderLine(const std::string& AId, const std::string& AItem, const std::string& ABook,
                   const std::string& APrice, const std::string& AAmount, const std::string& ASort,
                   const std::string& AMemo = "") {
        // isproblem 1 with detailstate 0 is the state of a line whose book is matched and which
        // has not been turned into an ERP line yet; a successful run moves detailstate to 2. The
        // item id doubles as the logistics number.
        Direct("insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
               "sort_number, logistics_no, memo, isproblem, detailstate) values ('" +
               AId + "', '" + AItem + "', '" + ABook + "', " + APrice + ", " + AAmount + ", '" + ASort +
               "', '" + AItem + "', '" + AMemo + "', 1, 0)");
    }

    // Two lines share B0001 but differ in discount: 2 at 0.6 and 3 at 0.5. The third has a null
    // discount, which has to be read as 1. The header totals disagree with the lines on purpose:
    // the lines give 298.50 + 109.90 = 408.40 list and 71.64 + 89.55 + 109.90 = 271.09 net.
    void Allot() {
        Direct("insert into zcd34.kx_receive_allot (allot_id, supplier_id, supplierErpAllotId, postscript, "
               "total_my, "
               "total_sy, isclient, isbook, state) values ('AL1', 'F001', 'GYS-1', '到货', 418.40, 250.00, "
               "0, 0, 0)");
        Direct("insert into zcd34.kx_receive_allot_item (allot_id, allot_item_id, book_id, price, amount, "
               "discount, "
               "logistics_no, isproblem, detailstate) values "
               "('AL1', '1', 'B0001', 59.70, 2, 0.6, '1', 1, 0), ('AL1', '2', 'B0001', 59.70, 3, 0.5, '2', "
               "1, 0), "
               "('AL1', '3', 'B0002', 109.90, 1, null, '3', 1, 0)");
    }
    // Covers the choices made for a counted return. R1 has a line with no confirmed discount (its
    // own 0.6 applies), one with book_state 1 that must be left out, and one with a negative count
    // and a confirmed discount of 0.5. The only line of R2 has book_state 2, so R2 ends up as a
    // document without lines.
    void Returns() {
        Direct("insert into zcd34.kx_receive_reject (reject_id, reject_no, clientErpRejectId, client_id, "
               "postscript, "
               "total_my, total_sy, isclient, isbook, state) values "
               "('R1', 'TH-1', 'KH-7', 'C001', '破损', 300.00, 180.00, 0, 0, 0), "
               "('R2', '', 'KH-8', 'C003', '', 10.00, 5.00, 0, 0, 0)");
        Direct("insert into zcd34.kx_receive_reject_item (reject_id, item_id, book_id, price, reject_amount, "
               "discount, confirm_amount, confirm_discount, book_state, logistics_no, isproblem, "
               "detailstate) values "
               "('R1', '1', 'B0001', 59.70, 3, 0.6, 2, '', 0, '1', 1, 0), "
               "('R1', '2', 'B0002', 109.90, 1, 0.6, 1, '', 1, '2', 1, 0), "
               "('R1', '3', 'B0003', 13.00, 1, 0.6, -2, '0.5', 0, '3', 1, 0), "
               "('R2', '1', 'B0002', 109.90, 1, 0.6, 1, '', 2, '1', 1, 0)");
    }
    // B0001 appears twice, with B0002 between, to show that lines of one book merge even when they
    // are not neighbours. The package total of 229.30 covers just 2 x 59.70 + 109.90, whereas all
    // three lines come to 289.00, so a header copied from the package would be noticed.
    void PurchaseReturn() {
        Direct("insert into zcd34.kx_send_reject (reject_id, reject_no, erp_supplier_id, memo, total_my, "
               "total_sy, "
               "total_status) values ('P1', 'R-9', 'F001', '备注', 229.30, 150.00, 0)");
        Direct("insert into zcd34.kx_send_reject_item (item_id, reject_id, lbook_id, price, reject_amount) "
               "values "
               "('1', 'P1', 'B0001', 59.70, 2), ('2', 'P1', 'B0002', 109.90, 1), ('3', 'P1', 'B0001', 59.70, "
               "1)");
    }

    /// The caller's view: every header and line of the kind, as a download form loads them.
    struct Loaded {
        // The datasets are owned here and have to outlive the creation call, which takes them by
        // reference and removes the rows it has dealt with.
        std::unique_ptr<Dataset> main, detail;
    };
    // There is no filter, so deleted, unmatched and finished documents are loaded too. It is the
    // creator that must leave those alone, and OnlyOpenMatchedDocumentsAreCreated depends on this.
    static Loaded Load(const QString& AMain, const QString& ADetail) {
        return {DBAccess->OpenDataSetEx("SELECT * FROM " + AMain),
                DBAccess->OpenDataSetEx("SELECT * FROM " + ADetail)};
    }
    static Loaded Orders() {
        return Load(DataTable->GetKX_RECEIVE_ORDER(), DataTable->GetKX_RECEIVE_ORDER_ITEM());
    }

    /// The rows of a query, each as its columns joined by "|" (NULL as "-"), rows joined by "\n".
    std::string Rows(const std::string& AColumns, const std::string& AFrom) const {
        // The column list is cut at every comma, so an expression with a comma inside cannot be
        // passed; that is why callers write "substring(x from 1 for 6)" and not the three-argument
        // form. The coalesce is needed because concat_ws leaves nulls out, which would shift the
        // later columns. Empty text stays empty, so "||" and "|-|" mean different things.
        QStringList cols = QString::fromStdString(AColumns).split(u',');
        for (QString& c : cols)
            c = "coalesce((" + c.trimmed() + ")::text, '-')";
        return Scalar("select string_agg(r, E'\\n') from (select concat_ws('|', " +
                      cols.join(", ").toStdString() + ") as r from " + AFrom + ") x");
    }
    // The text goes straight after "from", so it may carry joins and a where clause as well as a
    // table name.
    int Count(const std::string& AFrom) const { return std::stoi(Scalar("select count(*) from " + AFrom)); }

    // One object serves all the cases of a test, since Fresh renews the database but not this
    // member. A case must therefore not depend on ids left by the one before it.
    TCreateTableWork m_work;
};

// The last entry is a comparison, which comes back as "true". It checks that the two dates were
// stamped alike without pinning the time of the run.
const char* const kPxHeader =
    "px_id, station_id, c_id, receipts_class, total_money, real_money, total_amount, "
    "total_count, memo, o_id_operator, d_id, o_id_input, i_class_id, sale_style_id, "
    "sell_reason, input_date = stock_date";
// Only the first six characters of the exclusive code are compared; the tables below list the
// prefix expected for each edition, or "-" where the line gets no code.
const char* const kPxLines =
    "px_id, h_id, h_amount, h_discount, h_price, s_id, sort_number, substring(itemexclusivecode from 1 for "
    "6), real_money_item, listing_amount, h_price_real";

// One edition with the values in which its sales differ; the rest of the expected rows is common
// to all cases and is spelled out in the test. Texts are in the form that Rows returns, so "-"
// means null.
struct XsCase {
    const char* name;
    ErpEdition edition;
    const char* discount; ///< of B0001; B0002 has none anywhere
    const char* realMoney;
    const char* headerTail; ///< sale_style_id and sell_reason
    const char* code;       ///< exclusive-code prefix of the lines
    const char* money1;     ///< real_money_item of the lines
    const char* money2;
    // SQL run after the database has been rebuilt and before the order is inserted. Empty means
    // there is nothing to run.
    const char* setup = "";
};

// The fixture gives the discount sources different values, so the figure tells which one was used:
// 0.60 is the seeded sale, 0.66 to 0.68 come from the editions' own lookups. realMoney follows
// from it as 100.00 x discount + 25.00, for example 68.00 + 25.00 = 93.00 for "U". In the last
// case "E" loses its own lookup and must arrive at 0.67, the same figure as "A", rather than fail.
const XsCase kXsCases[] = {
    {"low", ErpEditions::Low, "0.6000000", "85.0000", "-|-", "-", "-", "-"},
    {"general", ErpEditions::General, "0.6000000", "85.0000", "01|*", "-", "-", "-"},
    {"A", ErpEditions::A, "0.6700000", "92.0000", "01|*", "-", "-", "-"},
    {"E", ErpEditions::E, "0.6600000", "91.0000", "01|*", "-", "-", "-"},
    {"F", ErpEditions::F, "0.6600000", "91.0000", "01|*", "-", "-", "-"},
    {"U", ErpEditions::U, "0.6800000", "93.0000", "-|*", "XS1279", "68.0000", "25.0000"},
    {"X", ErpEditions::X, "0.6800000", "93.0000", "-|*", "XS1279", "68.0000", "25.0000"},
    // A raising three-argument function falls back to the five-argument one.
    {"E falls back", ErpEditions::E, "0.6700000", "92.0000", "01|*", "-", "-", "-",
     "create or replace function dbo.uf_GetClientPxDiscount(station citext, client citext, book citext) "
     "returns citext language plpgsql as $$ begin raise exception 'no such form'; end $$"},
};

TEST_F(CreateTableWorkTest, OrdersBecomeSalesDocumentsInEveryEdition) {
    for (const XsCase& c : kXsCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(c.edition))
            GTEST_SKIP();
        // Has to come after Fresh, since a function replaced earlier would have gone with the old
        // database.
        if (*c.setup)
            Direct(c.setup);
        Order("O1");
        Loaded data = Orders();
        ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
        EXPECT_EQ(m_work.XSIDs(), "O1");
        // The number is made of the class XS, the station 01 and a counter of six digits.
        // total_amount is the 4 + 2 copies, total_count the 2 lines. The memo joins a fixed
        // prefix, the order number and the postscript.
        EXPECT_EQ(Rows(kPxHeader, "yw_px where px_id = 'XS01000001'"),
                  std::string("XS01000001|01|C001|XS|125.0000|") + c.realMoney +
                      "|6.0000|2.0000|Tessaro数据 C-O1 急|0002|01|0002|0001|" + c.headerTail + "|true");
        // Line numbering starts at 20 and goes up by 10. B0002 has no discount in any source and
        // gets 1.0000000, not null, so its money is the full 25.00.
        EXPECT_EQ(Rows(kPxLines, "yw_px_item where px_id = 'XS01000001' order by sort_number"),
                  std::string("XS01000001|B0001|4.0000|") + c.discount + "|25.0000|0101|20|" + c.code + "|" +
                      c.money1 + "|-|-\nXS01000001|B0002|2.0000|1.0000000|12.5000|0101|30|" + c.code + "|" +
                      c.money2 + "|-|-");
        EXPECT_EQ(Rows("order_id, pxd_id", "zcd34.kx_order_pxd"), "O1|XS01000001");
        EXPECT_EQ(Rows("state, updatedatetime is not null", "zcd34.kx_receive_order"), "2|true");
        EXPECT_EQ(Rows("detailstate", "zcd34.kx_receive_order_item order by item_id"), "2\n2");
        // A created document is taken out of the caller's datasets, so a form bound to them shows
        // only what is still to be done.
        EXPECT_TRUE(data.main->IsEmpty());
        EXPECT_TRUE(data.detail->IsEmpty());
    }
}

TEST_F(CreateTableWorkTest, EachExclusiveCodeWaitsTheCodePauseUnlessItIsSwitchedOff) {
    using std::chrono::milliseconds;
    // Three settings are tried, and for 0 the recorder must not be called at all; a call with a
    // wait of zero would also fail the comparison.
    for (const milliseconds pause : {milliseconds(10), milliseconds(25), milliseconds(0)}) {
        SCOPED_TRACE(pause.count());
        if (!Fresh(ErpEditions::U))
            GTEST_SKIP();
        // The vector belongs to one pass of the loop while m_work keeps the callback. Fresh
        // replaces the callback at the start of the next pass, before anything can call it.
        std::vector<milliseconds> waits;
        m_work.SetPause([&waits](milliseconds AWait) { waits.push_back(AWait); });
        m_work.SetCodePause(pause);
        Order("O1");
        Loaded data = Orders();
        ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
        // One exclusive code per line: two lines, two pauses.
        EXPECT_EQ(waits, pause.count() ? std::vector<milliseconds>(2, pause) : std::vector<milliseconds>());
    }
}

// Expected values of an order receipt (pre_sd). The important difference is where the quantity
// goes: into h_amount for some editions and into h_pre_sd for the others, with the unused column
// null.
struct SdCase {
    const char* name;
    ErpEdition edition;
    const char* lines; ///< h_amount, h_pre_sd, s_id, exclusive-code prefix, real_money_item of the first line
    const char* saleStyle;
    int messages;
};

// Only the "U" and "X" rows have exclusive codes, and these are also the only ones that leave a
// message, because a message is keyed by the code of its line. Their 68.0000 is 4 x 25.00 at 0.68.
// The low edition alone among those without codes has no sale style.
const SdCase kSdCases[] = {
    {"low", ErpEditions::Low, "4.0000|-|-|-|-", "-", 0},
    {"A", ErpEditions::A, "4.0000|-|-|-|-", "01", 0},
    {"U", ErpEditions::U, "-|4.0000|0101|SD1152|68.0000", "-", 1},
    {"X", ErpEditions::X, "-|4.0000|0101|SD1152|68.0000", "-", 1},
    {"above 5.2.3", kSd530, "-|4.0000|0101|-|-", "01", 0},
    {"5.2.0", kSd520, "-|4.0000|-|-|-", "01", 0},
    {"10.0", ErpEditions::Ten, "-|4.0000|0101|-|-", "01", 0}, // numbers, not texts, are compared
};

TEST_F(CreateTableWorkTest, OrderTypeOneMakesOrderReceipts) {
    for (const SdCase& c : kSdCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(c.edition))
            GTEST_SKIP();
        // Type "1" sends the order to pre_sd in place of yw_px. It is set after Fresh, whose SetUp
        // would otherwise put it back to "0".
        OrderType = "1";
        Order("O1");
        Loaded data = Orders();
        ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
        EXPECT_EQ(
            Rows("sd_id, receipts_class, c_id, station_id, station_id_aim, total_money, total_amount, "
                 "total_count, memo, o_id_operator, d_id, o_id_input, sale_style_id, sd_date = input_date",
                 "pre_sd"),
            std::string("SD01000001|SD|C001|01|01|125.0000|6.0000|2.0000|Tessaro数据 C-O1 急|0002|01|0002|") +
                c.saleStyle + "|true");
        // Sort number 20 picks the B0001 line, the first one written.
        EXPECT_EQ(Rows("h_amount, h_pre_sd, s_id, substring(itemexclusivecode from 1 for 6), real_money_item",
                       "pre_sd_item where sort_number = '20'"),
                  c.lines);
        // Generated numbers begin with XS010 as long as the counter is short, whereas the seeded
        // history has ids such as XS01-H003. The pattern therefore counts new sales without the
        // history, and other tests use it in the same way.
        EXPECT_EQ(Count("yw_px where px_id like 'XS010%'"), 0);
        // Only the line with a remark leaves a message, keyed by its exclusive code.
        EXPECT_EQ(Count("db_dj_message d join pre_sd_item i on i.itemexclusivecode = d.itemexclusivecode "
                        "where d.dj_message = '包好' and d.h_id = 'B0002' and d.dj_id = 'SD01000001'"),
                  c.messages);
        // The join above finds the message that belongs to the line with a remark; the plain count
        // proves that the line without one left nothing in the table.
        EXPECT_EQ(Count("db_dj_message"), c.messages);
    }
}

// An unknown type is refused as a whole: the result is false, one entry goes to the error log, and
// the order keeps state 0, so a later run under a valid type can still create it.
TEST_F(CreateTableWorkTest, AnOrderTypeOtherThanZeroOrOneCreatesNothing) {
    OrderType = "7";
    Order("O1");
    Loaded data = Orders();
    EXPECT_FALSE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    EXPECT_EQ(m_work.XSIDs(), "");
    EXPECT_EQ(Count("yw_px where px_id like 'XS010%'") + Count("pre_sd"), 0);
    EXPECT_EQ(Count("zcd34.t_error_log"), 1);
    EXPECT_EQ(Scalar("select state from zcd34.kx_receive_order"), "0");
}

// Pins what a database error in the middle of a run does. O1 was committed before and stays, O2 is
// rolled back completely, and O3 is not attempted. The trigger fires on the link row so that the
// failure comes late, when header and lines have been written and there is something to roll back.
TEST_F(CreateTableWorkTest, AFailingDocumentLeavesNothingAndEndsTheRun) {
    Order("O1");
    Order("O2");
    Order("O3");
    // Raises on the link row, after the document's ERP rows were written.
    Direct("create function zcd34.refuse_link() returns trigger language plpgsql as $$ begin "
           "if new.order_id = 'O2' then raise exception 'link refused'; end if; return new; end $$");
    Direct("create trigger refuse_link before insert on zcd34.kx_order_pxd for each row execute function "
           "zcd34.refuse_link()");
    Loaded data = Orders();
    // The result is true as soon as a document was created, even though the run stopped early. A
    // caller has to look at XSIDs to learn which ones.
    EXPECT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    EXPECT_EQ(m_work.XSIDs(), "O1");
    EXPECT_EQ(Rows("px_id, memo", "yw_px where px_id like 'XS010%'"), "XS01000001|Tessaro数据 C-O1 急");
    EXPECT_EQ(Count("yw_px_item where px_id <> 'XS01000001' and px_id like 'XS010%'"), 0);
    // The counter stands at 1, not 2: the number is drawn in the document's own transaction, so O2
    // gives its number back and the sequence has no gap.
    EXPECT_EQ(Scalar("select last_no from erp_code_counter where receipts_class = 'XS'"), "1");
    EXPECT_EQ(Rows("order_id, state", "zcd34.kx_receive_order order by order_id"), "O1|2\nO2|0\nO3|0");
    EXPECT_EQ(Rows("detailstate", "zcd34.kx_receive_order_item where order_id = 'O2'"), "0\n0");
    EXPECT_EQ(Rows("order_id", "zcd34.kx_order_pxd"), "O1");
    EXPECT_EQ(Rows("messagetitle, log_id like 'DoCreateTable%'", "zcd34.t_error_log"),
              "生成本地批销单XS|true");
}

// Both threads start from datasets that list all twenty orders, as two workstations would after
// loading at the same time. What keeps an order from being created twice has to be the claim in
// the database, since neither dataset knows about the other run.
TEST_F(CreateTableWorkTest, TwoCreatorsAtOnceCreateEachDocumentOnce) {
    QSet<QString> all;
    for (int i = 1; i <= 20; ++i) {
        const std::string id = (i < 10 ? "O0" : "O") + std::to_string(i);
        Order(id);
        all.insert(QString::fromStdString(id));
    }
    Loaded first = Orders();
    Loaded second = Orders();
    QString ids1, ids2;
    std::thread a([&] {
        m_work.CreateTableXS(*first.main, *first.detail, nullptr);
        // The ids are kept per thread, so they must be read inside the thread that ran the
        // creation. The last check of the test shows the other side: the main thread, which shares
        // m_work, reads an empty text.
        ids1 = m_work.XSIDs();
    });
    std::thread b([&] {
        m_work.CreateTableXS(*second.main, *second.detail, nullptr);
        ids2 = m_work.XSIDs();
    });
    a.join();
    b.join();
    EXPECT_EQ(Count("yw_px where px_id like 'XS010%'"), 20);
    EXPECT_EQ(Count("zcd34.kx_order_pxd"), 20);
    // A thread that won no order reports an empty text, and without SkipEmptyParts that would
    // split into one empty id and spoil the comparison with the full set.
    const QStringList list1 = ids1.split(u',', Qt::SkipEmptyParts);
    const QStringList list2 = ids2.split(u',', Qt::SkipEmptyParts);
    QSet<QString> seen(list1.cbegin(), list1.cend());
    for (const QString& id : list2)
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
    // The loop above shows that the two lists do not overlap, and the union equals all the ids, so
    // each order was reported by exactly one thread.
    seen.unite(QSet<QString>(list2.cbegin(), list2.cend()));
    EXPECT_EQ(seen, all);
    EXPECT_EQ(m_work.XSIDs(), ""); // this thread created nothing
}

// The state column alone does not decide whether an order is new. Once an ERP document exists for
// it, a second run with the order open again must write no rows, yet it sets the state back to 2
// and reports the id as if it had been created now.
TEST_F(CreateTableWorkTest, ADocumentIsCreatedOnceEver) {
    Order("O1");
    Loaded data = Orders();
    ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    // A re-download sets it open again.
    Direct("update zcd34.kx_receive_order set state = 0");
    Direct("update zcd34.kx_receive_order_item set detailstate = 0");
    Loaded again = Orders();
    EXPECT_TRUE(m_work.CreateTableXS(*again.main, *again.detail, nullptr));
    EXPECT_EQ(m_work.XSIDs(), "O1");
    EXPECT_EQ(Count("yw_px where px_id like 'XS010%'"), 1);
    EXPECT_EQ(Count("yw_px_item where px_id like 'XS010%'"), 2);
    EXPECT_EQ(Scalar("select state from zcd34.kx_receive_order"), "2");
}

// Of the three loaded orders only O1 is open and matched. The others are passed over without
// ending the run and without a change to their state.
TEST_F(CreateTableWorkTest, OnlyOpenMatchedDocumentsAreCreated) {
    Order("O1");
    Order("O2", "C001", 1);    // deleted by the user
    Order("O3", "C001", 0, 1); // a book not matched
    Loaded data = Orders();
    EXPECT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    EXPECT_EQ(m_work.XSIDs(), "O1");
    EXPECT_EQ(Rows("order_id, state", "zcd34.kx_receive_order order by order_id"), "O1|2\nO2|1\nO3|0");
    EXPECT_EQ(Count("yw_px where px_id like 'XS010%'"), 1);

    Loaded none = Orders();
    // With no rows to work on, the result is false and the ids of the previous run are cleared, so
    // XSIDs describes the latest call and not a sum of several.
    none.main->EmptyDataSet();
    none.detail->EmptyDataSet();
    EXPECT_FALSE(m_work.CreateTableXS(*none.main, *none.detail, nullptr));
    EXPECT_EQ(m_work.XSIDs(), "");
}

// The dataset is a snapshot that may be out of date when the creation starts. The claim reads the
// header again from the database, so the new client C003 is the one written, although the caller
// still holds C001. The changed total of 130 has no effect. The last two columns are empty text
// for this client; nulls would show as "-".
TEST_F(CreateTableWorkTest, AClientChangedBeforeTheClaimIsTheOneWritten) {
    Order("O1");
    Loaded data = Orders();
    // The workbench re-maps the client after the caller loaded the order.
    Direct("update zcd34.kx_receive_order set client_id = 'C003', total_my = 130");
    ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    EXPECT_EQ(Rows("c_id, total_money, o_id_operator, d_id", "yw_px where px_id = 'XS01000001'"),
              "C003|125.0000||")
        << "the money is the lines', whatever the header says";
}

// Follows one order from the downloaded XML to the ERP rows to catch a factor of 100 applied twice
// or not at all. The message has price 2500 and total 12500; the local tables must hold 25.00 and
// 125.00, and the sale must show the same units.
TEST_F(CreateTableWorkTest, AnOrderDownloadedInHundredthsIsCreatedInYuan) {
    const QString xml = QStringLiteral(
        "<receiveOrderIncrementGetResponse ackToken=\"A\"><orders><order orderId=\"O1\" orderNo=\"C-O1\" "
        "createTime=\"20261226100000\" clientId=\"N1\" clientName=\"书城\" my=\"12500\" sy=\"8500\" "
        "postscript=\"急\"><orderItems><orderItem itemId=\"1\" qmlBookId=\"Q1\" bookName=\"红楼梦\" "
        "isbn=\"9787020002207\" price=\"2500\" amount=\"4\" orderNo=\"1\"/><orderItem itemId=\"2\" "
        "qmlBookId=\"Q2\" bookName=\"词典\" isbn=\"9787100124508\" price=\"1250\" amount=\"2\" "
        "orderNo=\"2\"/></orderItems></order></orders></receiveOrderIncrementGetResponse>");
    // The condition 1 = 0 gives a dataset with the table's columns and no rows, which the XML
    // reader then fills.
    auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER() + " WHERE 1 = 0");
    auto detail =
        DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " WHERE 1 = 0");
    QString token;
    TQueryReceiveOrderInfo(xml, ErrorClass<TXMLErrorMessage>).GetOrderInfo(main.get(), detail.get(), token);
    ASSERT_TRUE(DBAccess->SaveDataSet(*main, DataTable->GetKX_RECEIVE_ORDER(), "ORDER_ID", true));
    ASSERT_TRUE(
        DBAccess->SaveDataSet(*detail, DataTable->GetKX_RECEIVE_ORDER_ITEM(), "ORDER_ID;ITEM_ID", true));
    EXPECT_EQ(Rows("total_my", "zcd34.kx_receive_order"), "125.0000000");
    EXPECT_EQ(Rows("price", "zcd34.kx_receive_order_item order by item_id"), "25.0000000\n12.5000000");
    // What the analysis leaves: the client and the books matched, the document analysed.
    Direct("update zcd34.kx_receive_order set client_id = 'C001', isclient = 0, isbook = 0, analysed = 1, "
           "state = 0");
    // The creation needs book ids, not the ids from the message, so the two lines are mapped to
    // the books used elsewhere. From here on the order equals the one built by Order, and the
    // expected 125.00 and 85.00 are the same.
    Direct("update zcd34.kx_receive_order_item set book_id = case item_id when '1' then 'B0001' else 'B0002' "
           "end, isproblem = 1, detailstate = 0");
    Loaded data = Orders();
    ASSERT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
    EXPECT_EQ(Rows("total_money, real_money, total_amount", "yw_px where px_id = 'XS01000001'"),
              "125.0000|85.0000|6.0000");
    EXPECT_EQ(Rows("h_price, h_discount", "yw_px_item where px_id = 'XS01000001' order by sort_number"),
              "25.0000|0.6000000\n12.5000|1.0000000");
}

// Allots

struct JhCase {
    const char* name;
    ErpEdition edition;
    const char* jhType;
    const char* header; ///< receipts_class, sale_style_id, buy_reason
    const char* stock;  ///< of the B0001 line
    const char* code;
    const char* money; ///< real_money_item of the merged B0001 line
};

// Type "1" changes the receipt class, and with it the number's prefix, from GR to YD and sends
// both lines to storage 0102. In the "U" case only the B0001 line goes to 0102 and B0002 stays in
// 0101, so storage is chosen line by line. "U" is also the only one here with codes and line
// money.
const JhCase kJhCases[] = {
    {"general", ErpEditions::General, "0", "GR|01|*", "0101", "-", "-"},
    {"low", ErpEditions::Low, "0", "GR|-|-", "0101", "-", "-"},
    {"U", ErpEditions::U, "0", "GR|01|*", "0102", "GR1743", "161.1900"},
    {"pre-ordered", ErpEditions::General, "1", "YD|01|*", "0102", "-", "-"},
};

TEST_F(CreateTableWorkTest, AllotsBecomePurchaseReceiptsWithLinesOfOneBookMerged) {
    for (const JhCase& c : kJhCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(c.edition))
            GTEST_SKIP();
        JHType = c.jhType;
        OpDepartID = "";
        Allot();
        Loaded data = Load(DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM());
        ASSERT_TRUE(m_work.CreateTableJH(*data.main, *data.detail, nullptr));
        EXPECT_EQ(m_work.JHIDs(), "AL1");
        // The prefix of the number is the receipt class, so it changes with the type; 01 is the
        // station and 000001 the first number of the fresh counter.
        const std::string no = std::string(c.jhType[0] == '1' ? "YD" : "GR") + "01000001";
        EXPECT_EQ(
            Rows("jh_id, f_id, total_money, real_money, memo, o_id_operator, d_id, o_id_input, i_class_id, "
                 "source_code, total_amount, total_count, receipts_class, sale_style_id, buy_reason",
                 "yw_jh where jh_id = '" + no + "'"),
            // The header's money is its lines': the allot's own totals (418.40, 250.00) are off them.
            no + "|F001|408.4000|271.0900|Tessaro数据 GYS-1 到货|0002|01|0002|0001|GYS-1|6.0000|2.0000|" +
                c.header);
        // The merged B0001 line has 5 copies and keeps the discount of its first allot line, but
        // its money is the sum of the parts: 2 x 59.70 x 0.6 + 3 x 59.70 x 0.5 = 161.19.
        // Multiplying the merged columns would give 179.10. The next line has sort number 40, not
        // 30, because the allot line that was merged away still used up a number.
        EXPECT_EQ(
            Rows("h_id, h_amount, h_discount, h_price, s_id, h_amount_factory, h_discount_factory, "
                 "h_price_factory, sort_number, substring(itemexclusivecode from 1 for 6), real_money_item",
                 "yw_jh_item where jh_id = '" + no + "' order by sort_number"),
            std::string("B0001|5.0000|0.6000000|59.7000|") + c.stock + "|5.0000|0.6000000|59.7000|20|" +
                c.code + "|" + c.money + "\nB0002|1.0000|1.0000000|109.9000|" +
                (c.jhType[0] == '1' ? "0102" : "0101") + "|1.0000|1.0000000|109.9000|40|" + c.code + "|" +
                (*c.code == '-' ? "-" : "109.9000"));
        // The number of the receipt is written back to the allot together with state 2.
        EXPECT_EQ(Rows("erp_jh_no, state", "zcd34.kx_receive_allot"), no + "|2");
        EXPECT_EQ(Rows("detailstate", "(select distinct detailstate from zcd34.kx_receive_allot_item) d"),
                  "2");
    }
}

// Line money is price x quantity x discount in decimal, halves rounded away from zero: the line keeps
// four decimals, the header the sum of the lines in cents.
struct MoneyCase {
    // In these cases all allot lines are of B0001, so a single ERP line results, and lineMoney is
    // the one value that the query returns.
    const char* name;
    const char* price;
    int lines; ///< allot lines of B0001, merged into one ERP line
    const char* amount;
    const char* discount;
    const char* lineMoney; ///< real_money_item
    const char* header;    ///< total_money|real_money
};

// The prices are ones where binary arithmetic goes wrong: 1.005 and 2.675 are stored slightly too
// low, and rounding them as doubles gives 1.00 and 2.67. Seven copies make 417.90 x 0.65 =
// 271.635, which becomes 271.64 in the header. The hundred lines show that parts are added before
// rounding: 100 x 38.805 = 3880.50, where rounding each to 38.81 first would give 3881.00.
const MoneyCase kMoneyCases[] = {
    {"half a cent at a discount", "59.70", 1, "1", "0.65", "38.8050", "59.7000|38.8100"},
    {"1.005", "1.005", 1, "1", "1", "1.0050", "1.0100|1.0100"},
    {"2.675", "2.675", 1, "1", "1", "2.6750", "2.6800|2.6800"},
    {"8.345", "8.345", 1, "1", "1", "8.3450", "8.3500|8.3500"},
    {"seven copies", "59.70", 1, "7", "0.65", "271.6350", "417.9000|271.6400"},
    {"seven-decimal discount", "13.00", 1, "3", "0.5555555", "21.6667", "39.0000|21.6700"},
    {"no discount", "25.00", 1, "4", "1", "100.0000", "100.0000|100.0000"},
    {"a hundred lines", "59.70", 100, "1", "0.65", "3880.5000", "5970.0000|3880.5000"},
};

TEST_F(CreateTableWorkTest, LineMoneyIsRoundedInDecimal) {
    for (const MoneyCase& c : kMoneyCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(ErpEditions::U))
            GTEST_SKIP();
        const std::string header = c.header;
        // The expected header text is cut at its bar into the list and the net total, which also
        // serve as the allot's own totals.
        const std::string list = header.substr(0, header.find('|'));
        const std::string net = header.substr(header.find('|') + 1);
        Direct("insert into zcd34.kx_receive_allot (allot_id, supplier_id, supplierErpAllotId, postscript, "
               "total_my, total_sy, isclient, isbook, state) values ('AL1', 'F001', 'GYS-1', '', " +
               list + ", " + net + ", 0, 0, 0)");
        // The item number keeps the lines distinct while the book stays the same, so they are
        // merged by book.
        for (int i = 1; i <= c.lines; ++i)
            Direct(
                "insert into zcd34.kx_receive_allot_item (allot_id, allot_item_id, book_id, price, amount, "
                "discount, logistics_no, isproblem, detailstate) values ('AL1', '" +
                std::to_string(i) + "', 'B0001', " + c.price + ", " + c.amount + ", " + c.discount + ", '" +
                std::to_string(i) + "', 1, 0)");
        Loaded data = Load(DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM());
        ASSERT_TRUE(m_work.CreateTableJH(*data.main, *data.detail, nullptr));
        EXPECT_EQ(Rows("total_money, real_money", "yw_jh where jh_id = 'GR01000001'"), header);
        EXPECT_EQ(Rows("real_money_item", "yw_jh_item where jh_id = 'GR01000001'"), c.lineMoney);
    }
}

// A returned copy is negative money, rounded away from zero as a sale is.
TEST_F(CreateTableWorkTest, ANegativeReturnLineRoundsAwayFromZero) {
    // Edition "U" is used because it writes real_money_item, and the handheld right makes the
    // confirmed amount count. Each line is 59.70 x -1 x 0.65 = -38.805. The header adds the lines
    // after rounding each to cents, so it is 2 x -38.81 = -77.62 and not the -77.61 stored in the
    // downloaded header.
    UseEdition(ErpEditions::U);
    test::GrantHandheld(true);
    Direct("insert into zcd34.kx_receive_reject (reject_id, reject_no, clientErpRejectId, client_id, "
           "postscript, total_my, total_sy, isclient, isbook, state) values "
           "('R1', 'TH-1', 'KH-7', 'C001', '', -119.40, -77.61, 0, 0, 0)");
    Direct("insert into zcd34.kx_receive_reject_item (reject_id, item_id, book_id, price, reject_amount, "
           "discount, confirm_amount, confirm_discount, book_state, logistics_no, isproblem, detailstate) "
           "values ('R1', '1', 'B0001', 59.70, -1, 0.65, -1, '', 0, '1', 1, 0), "
           "('R1', '2', 'B0003', 59.70, -1, 0.65, -1, '', 0, '2', 1, 0)");
    Loaded data = Load(DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM());
    ASSERT_TRUE(m_work.CreateTableXT(*data.main, *data.detail, nullptr));
    // The right is switched off again by the test, since neither SetUp nor TearDown of this class
    // touches it and later tests expect to start without it.
    test::GrantHandheld(false);
    EXPECT_EQ(Rows("total_money, real_money", "yw_px where receipts_class = 'XT'"), "-119.4000|-77.6200");
    EXPECT_EQ(Rows("real_money_item", "yw_px_item where px_id like 'XT%' order by sort_number"),
              "-38.8050\n-38.8050");
}

// Client returns

struct XtCase {
    const char* name;
    ErpEdition edition;
    // The three values are tested as one text because an edition fills either the first two, the
    // third or none of them.
    const char* tail1;          ///< exclusive-code prefix, real_money_item, h_price_real of the B0001 line
    const char* tail3;          ///< the same of the B0003 line
    const char* stock = "0101"; ///< of the B0001 line: "U" and "X" ask for the operator's storage
};

// The "E" figure of 37.0140 equals 59.70 x 0.62, the purchase discount that the purchase return
// test also expects for B0001; B0003 has no such figure and stays null. The "U" amounts are 2 x
// 59.70 x 0.6 = 71.64 and -2 x 13.00 x 0.5 = -13.00.
const XtCase kXtCases[] = {
    {"E", ErpEditions::E, "-|-|37.0140", "-|-|-"},
    {"general", ErpEditions::General, "-|-|-", "-|-|-"},
    {"low", ErpEditions::Low, "-|-|-", "-|-|-"},
    {"U", ErpEditions::U, "XT1831|71.6400|-", "XT1831|-13.0000|-", "0102"},
};

TEST_F(CreateTableWorkTest, ClientReturnsCountedOnHandheldsBecomeSalesReturns) {
    for (const XtCase& c : kXtCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(c.edition))
            GTEST_SKIP();
        test::GrantHandheld(true);
        Returns();
        Loaded data = Load(DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM());
        ASSERT_TRUE(m_work.CreateTableXT(*data.main, *data.detail, nullptr));
        EXPECT_EQ(m_work.XTIDs(), "R1,R2");
        // R1 comes to 2 x 59.70 - 2 x 13.00 = 93.40 list and 71.64 - 13.00 = 58.64 net. Its amount
        // is 2 - 2 = 0 while its line count is 2. R2 loses its only line and still gets a header
        // with zeros, a number and state 2, so it does not come up again in later runs.
        EXPECT_EQ(Rows("px_id, c_id, receipts_class, total_money, real_money, memo, o_id_operator, d_id, "
                       "o_id_input, "
                       "i_class_id, total_amount, total_count",
                       "yw_px where receipts_class = 'XT' order by px_id"),
                  // The money of the lines written, counted copies at confirmed discounts, skipped lines
                  // left out: not the downloaded totals (300.00 / 180.00 and 10.00 / 5.00).
                  "XT01000001|C001|XT|93.4000|58.6400|Tessaro数据 KH-7 Tessaro单号:TH-1 "
                  "破损|0002|01|0002|0001|0.0000|"
                  "2.0000\n"
                  "XT01000002|C003|XT|0.0000|0.0000|Tessaro数据 KH-8|0002||0002|0001|0.0000|0.0000");
        // The skipped B0002 line takes no sort number, so B0003 follows with 30. Its
        // listing_amount is a positive 2 although the quantity is -2. The first line has its own
        // discount because no confirmed one was entered; the second shows the confirmed 0.5 in
        // place of 0.6.
        EXPECT_EQ(Rows("h_id, h_amount, h_discount, h_price, s_id, sort_number, listing_amount, "
                       "substring(itemexclusivecode from 1 for 6), real_money_item, h_price_real",
                       "yw_px_item where px_id like 'XT%' order by px_id, sort_number"),
                  std::string("B0001|2.0000|0.6000000|59.7000|") + c.stock + "|20|2.0000|" + c.tail1 +
                      "\nB0003|-2.0000|0.5000000|13.0000|0101|30|2.0000|" + c.tail3);
        EXPECT_EQ(Rows("reject_id, erp_reject_no, state", "zcd34.kx_receive_reject order by reject_id"),
                  "R1|XT01000001|2\nR2|XT01000002|2");
    }
    test::GrantHandheld(false);
}

// Handheld purchase returns

TEST_F(CreateTableWorkTest, HandheldPurchaseReturnsBecomePurchaseReturns) {
    // There is no Fresh here: the database that SetUp built is used with the edition the base
    // fixture leaves.
    PurchaseReturn();
    Loaded data = Load(DataTable->GetKX_Send_Reject(), DataTable->GetKX_Send_Reject_Item());
    ASSERT_TRUE(m_work.CreateTablePurchaseJH(*data.main, *data.detail, nullptr));
    EXPECT_EQ(m_work.PurchaseTHIDs(), "P1");
    // Three copies of B0001 at 0.62 are 111.042, which counts as 111.04 in the header, and B0002
    // at full price adds 109.90, together 220.94. There is no source number for this kind, so
    // source_code is empty text.
    EXPECT_EQ(
        Rows("jh_id, f_id, receipts_class, total_money, real_money, memo, o_id_operator, d_id, source_code, "
             "total_amount, total_count",
             "yw_jh where receipts_class = 'JT'"),
        // The lines' money at the supplier's purchase discount, not the package totals (229.30 / 150.00).
        "JT01000001|F001|JT|289.0000|220.9400|Tessaro数据  Tessaro单号:R-9 备注|0002|01||4.0000|2.0000");
    // The supplier's newest verified purchase of B0001 was at 0.62; it never bought B0002.
    EXPECT_EQ(Rows("h_id, h_amount, h_discount, s_id, sort_number", "yw_jh_item where jh_id = 'JT01000001' "
                                                                    "order by sort_number"),
              "B0001|3.0000|0.6200000|0101|20\nB0002|1.0000|1.0000000|0101|30");
    // This table has names of its own, total_status and update_time, where the received documents
    // have state and updatedatetime.
    EXPECT_EQ(Rows("erp_reject_no, total_status, update_time is not null", "zcd34.kx_send_reject"),
              "JT01000001|2|true");
}

// Extends ADocumentIsCreatedOnceEver to the other three kinds through a member pointer. All cases
// share one database, so each query for ERP rows has to be limited to its own receipt class.
TEST_F(CreateTableWorkTest, EveryKindIsCreatedOnceEver) {
    using TCreate = bool (TCreateTableWork::*)(Dataset&, Dataset&, TProgressDisplay*);
    const struct {
        const char* name;
        std::function<void()> fill;
        TCreate create;
        QString main, detail;
        const char* reopen;
        // What follows "from" in a count of the ERP documents. The allot case adds a pattern on
        // the number, which keeps GR receipts with other kinds of ids out of the count.
        const char* erp;
        TCreateTableKind kind;
        const char* ids;
    } cases[] = {
        {"allot", [this] { Allot(); }, &TCreateTableWork::CreateTableJH, DataTable->GetKX_RECEIVE_ALLOT(),
         DataTable->GetKX_RECEIVE_ALLOT_ITEM(), "update zcd34.kx_receive_allot set state = 0",
         "yw_jh where receipts_class = 'GR' and jh_id like 'GR010%'", TCreateTableKind::JH, "AL1"},
        {"client return", [this] { Returns(); }, &TCreateTableWork::CreateTableXT,
         DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(),
         "update zcd34.kx_receive_reject set state = 0", "yw_px where receipts_class = 'XT'",
         TCreateTableKind::XT, "R1,R2"},
        {"purchase return", [this] { PurchaseReturn(); }, &TCreateTableWork::CreateTablePurchaseJH,
         DataTable->GetKX_Send_Reject(), DataTable->GetKX_Send_Reject_Item(),
         "update zcd34.kx_send_reject set total_status = 0", "yw_jh where receipts_class = 'JT'",
         TCreateTableKind::PurchaseTH, "P1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        Loaded first = Load(c.main, c.detail);
        ASSERT_TRUE((m_work.*c.create)(*first.main, *first.detail, nullptr));
        // The figure is taken after the first run and not fixed, because the number of documents
        // depends on the kind: the client returns make two, the others one.
        const int created = Count(c.erp);
        // Only the header is opened again and the lines keep their finished state. The second run
        // must still succeed and report the same ids, this time without a new ERP document.
        Direct(c.reopen);
        Loaded again = Load(c.main, c.detail);
        EXPECT_TRUE((m_work.*c.create)(*again.main, *again.detail, nullptr));
        EXPECT_EQ(m_work.CreatedIDs(c.kind), c.ids);
        EXPECT_EQ(Count(c.erp), created);
    }
}

// Whatever fed it (a store that let a value through, a handheld, a form), each creator checks the money it
// is about to write and creates nothing of a document with a poisoned line; the run goes on.
TEST_F(CreateTableWorkTest, EachCreatorRefusesAPoisonedLineAndGoesOn) {
    using TCreate = bool (TCreateTableWork::*)(Dataset&, Dataset&, TProgressDisplay*);
    const struct {
        const char* name;
        std::function<void()> fill;
        // Changes one stored line by direct SQL after fill, so the bad value gets past whatever
        // checks stand in front of the tables and only the creator can stop it.
        const char* poison;
        TCreate create;
        QString main, detail;
        const char* document;
        const char* reason; // in the document's DataError (when its table keeps one) and the error log
        const char* state;  // of the poisoned document afterwards
        const char* erp;    // the ERP documents of the run
        // The id of the document that should survive, or empty when the poisoned one is alone. The
        // test takes from it both the expected result of the call and the expected count, 1 or 0.
        const char* created;
    } cases[] = {
        {"sales, a negative price",
         [this] {
             Order("O1");
             Order("O2");
         },
         "update zcd34.kx_receive_order_item set price = -38 where order_id = 'O1' and item_id = '1'",
         &TCreateTableWork::CreateTableXS, DataTable->GetKX_RECEIVE_ORDER(),
         DataTable->GetKX_RECEIVE_ORDER_ITEM(), "O1", "价格 -38: 价格不能为负数",
         "select state from zcd34.kx_receive_order where order_id = 'O1'",
         "yw_px where receipts_class = 'XS' and memo like 'Tessaro数据%'", "O2"},
        {"purchase, a discount above 1", [this] { Allot(); },
         "update zcd34.kx_receive_allot_item set discount = 2 where allot_item_id = '1'",
         &TCreateTableWork::CreateTableJH, DataTable->GetKX_RECEIVE_ALLOT(),
         DataTable->GetKX_RECEIVE_ALLOT_ITEM(), "AL1", "折扣 2: 折扣必须在 0 到 1 之间",
         "select state from zcd34.kx_receive_allot", "yw_jh where memo like 'Tessaro数据%'", ""},
        {"client return, a negative discount", [this] { Returns(); },
         "update zcd34.kx_receive_reject_item set discount = -0.5 where reject_id = 'R1' and item_id = '1'",
         &TCreateTableWork::CreateTableXT, DataTable->GetKX_RECEIVE_REJECT(),
         DataTable->GetKX_RECEIVE_REJECT_ITEM(), "R1", "折扣 -0.5: 折扣必须在 0 到 1 之间",
         "select state from zcd34.kx_receive_reject where reject_id = 'R1'",
         "yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'", "R2"},
        {"client return counted on a handheld, a confirmed discount of 75",
         [this] {
             test::GrantHandheld(true);
             Returns();
         },
         "update zcd34.kx_receive_reject_item set confirm_discount = '75' where reject_id = 'R1' and item_id "
         "= "
         "'3'",
         &TCreateTableWork::CreateTableXT, DataTable->GetKX_RECEIVE_REJECT(),
         DataTable->GetKX_RECEIVE_REJECT_ITEM(), "R1", "折扣 75: 折扣必须在 0 到 1 之间",
         "select state from zcd34.kx_receive_reject where reject_id = 'R1'",
         "yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'", "R2"},
        {"handheld purchase return, a negative package price", [this] { PurchaseReturn(); },
         "update zcd34.kx_send_reject_item set price = -59.70 where item_id = '2'",
         &TCreateTableWork::CreateTablePurchaseJH, DataTable->GetKX_Send_Reject(),
         DataTable->GetKX_Send_Reject_Item(), "P1", "价格 -59.7: 价格不能为负数",
         "select total_status from zcd34.kx_send_reject",
         "yw_jh where receipts_class = 'JT' and memo like 'Tessaro数据%'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(ErpEditions::General))
            GTEST_SKIP();
        c.fill();
        Direct(c.poison);
        Loaded data = Load(c.main, c.detail);
        // Unlike the database error in AFailingDocumentLeavesNothingAndEndsTheRun, a refused value
        // concerns one document only. The run continues, so O2 is created after O1 was refused,
        // and the result is false only where nothing else was there to create.
        EXPECT_EQ((m_work.*c.create)(*data.main, *data.detail, nullptr), *c.created != 0);
        EXPECT_EQ(Count(c.erp), *c.created ? 1 : 0) << "nothing of the poisoned document, the rest created";
        EXPECT_EQ(Scalar(c.state), "0") << "rolled back: kept, not claimed";
        const std::string document = c.document;
        // The pattern asks for the document's id followed by the reason, in a single entry, so
        // that the log says which document was refused and why.
        EXPECT_EQ(Count("zcd34.t_error_log where message like '%" + document + "%" + c.reason + "%'"), 1);
        // The purchase return table has no dataerror column, so for that kind the error log is the
        // only record and the checks below do not apply.
        if (c.main != DataTable->GetKX_Send_Reject()) {
            const std::string reason =
                Scalar("select coalesce(dataerror, '') from " + c.main.toStdString() + " where " +
                       (c.main == DataTable->GetKX_RECEIVE_ORDER()   ? "order_id"
                        : c.main == DataTable->GetKX_RECEIVE_ALLOT() ? "allot_id"
                                                                     : "reject_id") +
                       " = '" + document + "'");
            EXPECT_NE(reason.find(c.reason), std::string::npos) << "kept with its reason: " << reason;
            // Its reason keeps it from every later run.
            Loaded again = Load(c.main, c.detail);
            (m_work.*c.create)(*again.main, *again.detail, nullptr);
            EXPECT_EQ(Count(c.erp), *c.created ? 1 : 0);
        }
    }
    // The handheld case switches the right on and Fresh does not switch it off, so it is taken
    // back once after the loop.
    test::GrantHandheld(false);
}

// Guards against a query per line or per document slipping in. Only the difference between two
// runs is compared, so the fixed costs of a run cancel out and may change without breaking the
// test.
TEST_F(CreateTableWorkTest, EachFurtherDocumentCostsItsTransactionAndTwoCommands) {
    // Begin, claim and read, the number with every write, commit: the rest belongs to the run.
    const auto commandsFor = [&](const std::vector<std::string>& AIds) {
        Direct("delete from zcd34.kx_receive_order_item");
        Direct("delete from zcd34.kx_receive_order");
        for (const std::string& id : AIds)
            Order(id);
        Loaded data = Orders();
        ResetDBCommandCount();
        EXPECT_TRUE(m_work.CreateTableXS(*data.main, *data.detail, nullptr));
        return GetDBCommandCount();
    };
    commandsFor({"O1"}); // the first run also reads the link settings
    const long long one = commandsFor({"O2"});
    const long long three = commandsFor({"O3", "O4", "O5"});
    // Three orders are two more than one, and a further order costs four commands: begin, claim
    // with read, number with writes, commit. Hence 2 x 4 = 8.
    EXPECT_EQ(three - one, 2 * 4);
    EXPECT_EQ(m_work.XSIDs(), "O3,O4,O5");
    EXPECT_EQ(Rows("order_id, pxd_id", "zcd34.kx_order_pxd order by order_id"),
              "O1|XS01000001\nO2|XS01000002\nO3|XS01000003\nO4|XS01000004\nO5|XS01000005");
}

// Compares SQL Server text without such a server, because the dialect object only builds strings.
// A changed claim or drawing command shows up as a difference from the stored script.
TEST_F(CreateTableWorkTest, SqlServerCommandsOfTheCreationMatchTheGoldenFile) {
    const MsSqlDialect dialect;
    Dataset main, detail;
    // The creators are made with empty datasets and null pointers, which is enough as they are
    // asked only for the text of their claim command.
    TCreateTableXS xs(main, detail, nullptr, nullptr, "XS");
    TCreateTableJH jh(main, detail, nullptr, nullptr, "GR");
    TCreateTableXT xt(main, detail, nullptr, nullptr);
    TCreateTablePurchaseTH jt(main, detail, nullptr, nullptr, "JT");
    QString script;
    // The loop goes through the base class pointer, so each kind supplies its own tables and
    // columns to the same call.
    for (const auto& [name, creator] : {std::pair<const char*, const TCutomerCreateTable*>{"XS", &xs},
                                        {"GR", &jh},
                                        {"XT", &xt},
                                        {"JT", &jt}}) {
        const TSqlBatchItem claim = creator->DocumentClaimCommand(dialect, "O1", "2024-01-02 03:04:05");
        script += QString("-- claim and read %1 (%2 values)\n%3\nGO\n\n")
                      .arg(name)
                      .arg(claim.Params.size())
                      .arg(claim.Sql);
    }
    UseEdition(ErpEditions::General);
    // A small document with the cases that matter for the text: a header, two lines of one table
    // that can share an insert, and an update that writes the number back. The mark stands
    // wherever the number belongs, as it is not known until the command runs.
    TStatementList writes;
    writes.Insert("yw_px", {"px_id", "c_id"}, {TStatementList::NumberMark(), QStringLiteral("C001")});
    writes.Insert("yw_px_item", {"px_id", "h_id"}, {TStatementList::NumberMark(), QStringLiteral("B1")});
    writes.Insert("yw_px_item", {"px_id", "h_id"}, {TStatementList::NumberMark(), QStringLiteral("B2")});
    writes.Add("UPDATE t SET no = :no WHERE id = :id", {TStatementList::NumberMark(), QStringLiteral("O1")});
    // The writes are passed to the command that draws the number and refer to it by a server-side
    // name. That saves a round trip, and it is why number and writes count as one command in the
    // test above.
    const TSqlBatchItem drawing =
        TMaxID::DrawingCommand(dialect, "XS", "01", writes.Items(dialect, TMaxID::NumberRef(dialect)));
    script +=
        QString("-- number and writes (%1 values)\n%2\nGO\n").arg(drawing.Params.size()).arg(drawing.Sql);
    // To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/QuillonTests --gtest_filter='*Golden*'
    QFile file(QStringLiteral(TESSARO_GOLDEN_DIR) + "/CreationCommands.mssql.sql");
    // With the variable set, the script is stored and the test ends without comparing anything, so
    // such a run proves nothing about the text.
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), script);
}

// Every row a creation writes, pinned for a table of documents: the claimed local headers and lines, the
// ERP headers and lines and the link rows, for each kind, three line counts and each discount source.
struct PinnedCase {
    // Names the section in the golden file as well as the trace, so renaming a case changes the
    // stored text.
    const char* name;
    ErpEdition edition;
    char kind;                      ///< 'S' orders, 'A' allots, 'R' client returns, 'P' purchase returns
    const char* documentType = "0"; ///< OrderType of orders, JHType of allots
};

// The cases cover the four kinds, both document types where there are two, and editions with and
// without exclusive codes, since these decide which columns and tables are filled.
const PinnedCase kPinnedCases[] = {
    {"sales, discounts from history", ErpEditions::General, 'S'},
    {"sales, discounts by function", ErpEditions::A, 'S'},
    {"sales, discounts by procedure", ErpEditions::U, 'S'},
    {"sales, low edition", ErpEditions::Low, 'S'},
    {"order receipts", kSd530, 'S', "1"},
    {"order receipts, exclusive codes", ErpEditions::U, 'S', "1"},
    {"allots", ErpEditions::General, 'A'},
    {"allots, exclusive codes", ErpEditions::U, 'A'},
    {"pre-ordered allots", ErpEditions::General, 'A', "1"},
    {"client returns", ErpEditions::General, 'R'},
    {"client returns, exclusive codes", ErpEditions::U, 'R'},
    {"purchase returns", ErpEditions::General, 'P'},
};

// Builds the same three documents for each case, runs the creation and compares a dump of the
// tables with a stored one. It finds changes in columns that the other tests do not look at.
TEST_F(CreateTableWorkTest, EveryKindWritesTheRowsItWroteBefore) {
    // Documents of 1, 5 and 20 lines; books, amounts and remarks cycle, so that lines of one book meet.
    const struct {
        const char* id;
        const char* partner;
        int lines;
    } documents[] = {{"D01", "C001", 1}, {"D05", "C003", 5}, {"D20", "C001", 20}};
    const char* const books[] = {"B0001", "B0002", "B0003"};
    const char* const prices[] = {"59.70", "109.90", "13.00"};
    const char* const discounts[] = {"0.60", "0.55", "0.70"};
    QString script;
    for (const PinnedCase& c : kPinnedCases) {
        SCOPED_TRACE(c.name);
        if (!Fresh(c.edition))
            GTEST_SKIP();
        OrderType = c.kind == 'S' ? c.documentType : "0";
        JHType = c.kind == 'A' ? c.documentType : "0";
        // Set in both directions for each case, so the right given to a client return case does
        // not carry over to the next one.
        test::GrantHandheld(c.kind == 'R');
        // A second book of the client's history, so that two books take their discount from it.
        Direct("insert into yw_px (px_id, receipts_class, c_id, station_id, input_date) values "
               "('XS01-H004', 'XS', 'C001', '01', '2013-06-02 10:00:00')");
        Direct("insert into yw_px_item (px_id, h_id, h_amount, h_discount, h_price) values "
               "('XS01-H004', 'B0003', 5, 0.55, 13.00)");
        for (const auto& d : documents) {
            const std::string id = d.id;
            // Allots and purchase returns need a supplier, so they share F001; the other kinds
            // take the client of the document.
            const std::string partner = c.kind == 'A' || c.kind == 'P' ? "F001" : d.partner;
            // Plain doubles are enough here, as these totals only fill the downloaded header,
            // formatted to two decimals below.
            double listTotal = 0, netTotal = 0;
            for (int i = 0; i < d.lines; ++i) {
                const std::string item = std::to_string(i + 1);
                const std::string book = books[i % 3];
                const std::string price = prices[i % 3];
                const std::string discount = discounts[i % 3];
                const std::string amount = std::to_string(i % 4 + 1);
                const std::string memo = i % 3 == 1 ? "包好" : "";
                listTotal += std::stod(price) * (i % 4 + 1);
                netTotal += std::stod(price) * (i % 4 + 1) * std::stod(discount);
                switch (c.kind) {
                case 'S':
                    OrderLine(id, item, book, price, amount, item, memo);
                    break;
                case 'A':
                    Direct(
                        "insert into zcd34.kx_receive_allot_item (allot_id, allot_item_id, book_id, price, "
                        "amount, discount, logistics_no, isproblem, detailstate) values ('" +
                        id + "', '" + item + "', '" + book + "', " + price + ", " + amount + ", " + discount +
                        ", '" + item + "', 1, 0)");
                    break;
                case 'R':
                    // Handheld values cycle too: the count is i % 4, but -1 when i % 5 is 4; the
                    // confirmed discount is empty for even i and 0.5 for odd i; book_state is i %
                    // 3. Index 0 gives a line with count 0, and index 9 gives -1 with discount 0.5
                    // and book_state 0, a negative line that is not skipped. Zero, negative and
                    // skipped lines thus all appear in D20.
                    Direct("insert into zcd34.kx_receive_reject_item (reject_id, item_id, book_id, price, "
                           "reject_amount, discount, confirm_amount, confirm_discount, book_state, "
                           "logistics_no, isproblem, detailstate) values ('" +
                           id + "', '" + item + "', '" + book + "', " + price + ", " + amount + ", " +
                           discount + ", " + std::to_string(i % 5 == 4 ? -1 : i % 4) + ", '" +
                           (i % 2 == 0 ? "" : "0.5") + "', " + std::to_string(i % 3) + ", '" + item +
                           "', 1, 0)");
                    break;
                default:
                    // The document id is put in front of the item id, so line ids do not repeat
                    // over the three documents; the other kinds use the bare item number.
                    Direct("insert into zcd34.kx_send_reject_item (item_id, reject_id, lbook_id, price, "
                           "reject_amount) values ('" +
                           id + "-" + item + "', '" + id + "', '" + book + "', " + price + ", " + amount +
                           ")");
                    break;
                }
            }
            char totals[80];
            std::snprintf(totals, sizeof totals, "%.2f, %.2f", listTotal, netTotal);
            switch (c.kind) {
            case 'S':
                Direct("insert into zcd34.kx_receive_order (order_id, order_no, client_id, postscript, "
                       "total_my, total_sy, isclient, isbook, state) values ('" +
                       id + "', 'C-" + id + "', '" + partner + "', '急', " + totals + ", 0, 0, 0)");
                break;
            case 'A':
                Direct("insert into zcd34.kx_receive_allot (allot_id, supplier_id, supplierErpAllotId, "
                       "postscript, total_my, total_sy, isclient, isbook, state) values ('" +
                       id + "', '" + partner + "', 'GYS-" + id + "', '到货', " + totals + ", 0, 0, 0)");
                break;
            case 'R':
                Direct("insert into zcd34.kx_receive_reject (reject_id, reject_no, clientErpRejectId, "
                       "client_id, postscript, total_my, total_sy, isclient, isbook, state) values ('" +
                       id + "', 'TH-" + id + "', 'KH-" + id + "', '" + partner + "', '破损', " + totals +
                       ", 0, 0, 0)");
                break;
            default:
                Direct("insert into zcd34.kx_send_reject (reject_id, reject_no, erp_supplier_id, memo, "
                       "total_my, total_sy, total_status) values ('" +
                       id + "', 'R-" + id + "', '" + partner + "', '备注', " + totals + ", 0)");
                break;
            }
        }
        bool created = false;
        // The local tables of the kind, dumped before the ERP tables to record the claimed states
        // and the numbers written back.
        QStringList local;
        switch (c.kind) {
        // The braces keep the datasets of a case within it. Ids are reported in the order D01,
        // D05, D20, which the text comparison checks too.
        case 'S': {
            Loaded data = Orders();
            created = m_work.CreateTableXS(*data.main, *data.detail, nullptr);
            EXPECT_EQ(m_work.XSIDs(), "D01,D05,D20");
            local = {"zcd34.kx_receive_order", "zcd34.kx_receive_order_item", "zcd34.kx_order_pxd"};
            break;
        }
        case 'A': {
            Loaded data = Load(DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM());
            created = m_work.CreateTableJH(*data.main, *data.detail, nullptr);
            EXPECT_EQ(m_work.JHIDs(), "D01,D05,D20");
            local = {"zcd34.kx_receive_allot", "zcd34.kx_receive_allot_item"};
            break;
        }
        case 'R': {
            Loaded data = Load(DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM());
            created = m_work.CreateTableXT(*data.main, *data.detail, nullptr);
            EXPECT_EQ(m_work.XTIDs(), "D01,D05,D20");
            local = {"zcd34.kx_receive_reject", "zcd34.kx_receive_reject_item"};
            break;
        }
        default: {
            Loaded data = Load(DataTable->GetKX_Send_Reject(), DataTable->GetKX_Send_Reject_Item());
            created = m_work.CreateTablePurchaseJH(*data.main, *data.detail, nullptr);
            EXPECT_EQ(m_work.PurchaseTHIDs(), "D01,D05,D20");
            local = {"zcd34.kx_send_reject", "zcd34.kx_send_reject_item"};
            break;
        }
        }
        EXPECT_TRUE(created);
        script += QString("== %1\n").arg(c.name);
        // The same ERP tables are dumped for all kinds, also those a kind should not touch, so a
        // row in the wrong table shows up. A row becomes one JSON text and the rows are sorted by
        // it, so neither the physical order nor the order of writing matters. Values that begin
        // with today's date are replaced, as they would differ on another day.
        for (const QString& table : local + QStringList{"yw_px", "yw_px_item", "pre_sd", "pre_sd_item",
                                                        "yw_jh", "yw_jh_item", "db_dj_message"}) {
            // Each row as its columns, today's times as "now" (the run stamps them).
            const std::string rows = Scalar(
                "select string_agg(r, E'\\n' order by r) from (select (select jsonb_object_agg(k, case when "
                "v::text like '\"' || to_char(current_date, 'YYYY-MM-DD') || '%' then '\"now\"'::jsonb else "
                "v end) from jsonb_each(to_jsonb(t)) e(k, v))::text as r from " +
                table.toStdString() + " t) x");
            script += "-- " + table + "\n" + QString::fromStdString(rows) + "\n";
        }
    }
    test::GrantHandheld(false);
    // To accept a reviewed change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/QuillonTests
    // --gtest_filter='*RowsItWroteBefore*'
    QFile file(QStringLiteral(TESSARO_GOLDEN_DIR) + "/CreationRows.txt");
    // As with the command script, this mode rewrites the stored rows and returns before the
    // comparison.
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a failure to one short message; EXPECT_EQ would print
    // both dumps in full.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()) == script) << "the rows of a creation changed";
}

// A TStatementList collects statements before the document number is known, with a mark in its
// place. Items then either writes a server-side name into the SQL or binds a number that is known
// by now.
TEST(StatementListTest, TheNumberMarkIsWrittenAsTheDrawnNumberOrBoundOnceKnown) {
    TStatementList list;
    list.Insert("yw_px", {"px_id", "memo"}, {TStatementList::NumberMark(), QStringLiteral("a:b")});
    // The text has two traps for a parser of parameters: the colon inside the quoted 'it:s' and
    // the double colon of the cast. Neither may be taken for a parameter. Values belong to the
    // names in order of appearance: the mark to :no, 7 to :a and O1 to :id.
    list.Add("UPDATE t SET x = 'it:s', no = :no WHERE a::text = :a AND id = :id",
             {TStatementList::NumberMark(), 7, QStringLiteral("O1")});
    const MsSqlDialect dialect;

    // With a name given, the mark disappears from the values and @code stands in the text. The
    // remaining parameters keep their names, so the memo is still :v1 although there is no :v0 any
    // more.
    const QList<TSqlBatchItem> drawn = list.Items(dialect, "@code");
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0].Sql, "INSERT INTO yw_px (px_id, memo) VALUES (@code, :v1)");
    EXPECT_EQ(drawn[0].Params, TSqlParams({QStringLiteral("a:b")}));
    EXPECT_EQ(drawn[1].Sql, "UPDATE t SET x = 'it:s', no = @code WHERE a::text = :a AND id = :id");
    EXPECT_EQ(drawn[1].Params, TSqlParams({7, QStringLiteral("O1")}));

    // With the number itself given, the text stays as it was added and the mark's place in the
    // list is taken by the number, so the order of the values is unchanged.
    const QList<TSqlBatchItem> bound = list.Items(dialect, {}, "XS0001");
    EXPECT_EQ(bound[1].Sql, "UPDATE t SET x = 'it:s', no = :no WHERE a::text = :a AND id = :id");
    EXPECT_EQ(bound[1].Params, TSqlParams({QStringLiteral("XS0001"), 7, QStringLiteral("O1")}));

    // With neither a name nor a number there is nothing to put in place of the mark, so the call
    // has to throw.
    EXPECT_THROW(list.Items(dialect), EDBError) << "a mark never reaches the server as a value";
}

// Consecutive inserts into one table with the same columns are joined into one statement of many
// rows, up to the number of parameters that SQL Server accepts in a command.
TEST(StatementListTest, InsertsOfOneTableShareCommandsWithinTheParameterLimit) {
    TStatementList list;
    list.Insert("yw_px", {"px_id"}, {QStringLiteral("X1")});
    // The count is chosen to meet the limit: 300 rows of 7 values are exactly 2100 parameters. The
    // joined insert must stay below that, so it stops at 299 rows, or 2093 values, and the last
    // row goes into a command of its own.
    for (int i = 0; i < 300; ++i)
        list.Insert("yw_px_item",
                    {"px_id", "h_id", "h_amount", "h_discount", "h_price", "s_id", "sort_number"},
                    {QStringLiteral("X1"), QString::number(i), 1.0, 1.0, 2.5, QStringLiteral("0101"),
                     QString::number(20 + 10 * i)});
    list.Add("UPDATE t SET a = :a WHERE b = :b", {1, 2});
    const QList<TSqlBatchItem> items = list.Items(MsSqlDialect());
    ASSERT_EQ(items.size(), 4); // header, 299 + 1 lines under 2100 parameters, update
    EXPECT_EQ(items[0].Sql, "INSERT INTO yw_px (px_id) VALUES (:v0)");
    EXPECT_EQ(items[1].Params.size(), 299 * 7);
    // The names run on from row to row, so the second row starts at :v7; starting again at :v0
    // would bind the first row's values twice.
    EXPECT_TRUE(
        items[1].Sql.startsWith("INSERT INTO yw_px_item (px_id, h_id, h_amount, h_discount, h_price, s_id, "
                                "sort_number) VALUES (:v0, :v1, :v2, :v3, :v4, :v5, :v6), (:v7"));
    EXPECT_EQ(items[2].Params.size(), 7);
    // An update is passed through as it is and comes after the inserts, which shows that joining
    // rows keeps the order of the statements.
    EXPECT_EQ(items[3].Sql, "UPDATE t SET a = :a WHERE b = :b");
}

} // namespace
} // namespace tessaro::erp
