/*
 * Checks the rules for handling received orders, allots and returns, first as pure text and sum
 * functions, then against database tables and a simulated platform, and last through the workbench
 * window. The rules fixture seeds two orders of one partner and opens order O1 as a master and a
 * lines dataset; edits live in those datasets until a confirm, delete or save writes them to the
 * tables. The form fixture builds on it, hands such datasets to the window and records the message
 * boxes. Several services are globals, so tests that create them release them again, after the
 * forms and threads that use them.
 */
#include "matching/LoadOrderDealRules.h"

#include "BaseInfo.h"
#include "ClientBussiness.h"
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "PlatformFixture.h"
#include "QVXmlDocument.h"
#include "StockBussiness.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "company/ComMsgAcessUtils.h"
#include "database/uDBUtils.h"
#include "grid/QVGrid.h"
#include "matching/fmLoadOrderDeal.h"
#include "ordering/OrderAccessUtils.h"
#include "pickers/fmSelectClientByLocal.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaro::test {

/// Takes the addresses the desktop would open.
class BookPageCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this handler by its name at run time, so it has to remain a slot that
    // takes one QUrl.
    void open(const QUrl& AUrl) { urls << AUrl; }
};

namespace {

// ---- rules without data

TEST(LoadOrderDealTexts, TypedAmountsAreStoredOnlyWhenTheyAreNewNonNegativeNumbers) {
    struct Case {
        const char* text;
        TAmountTextAction action;
    };
    // The present amount is 4 in each case. An empty text and "0" ask for a recompute, "4" is
    // ignored because it changes nothing, and "5" alone is stored.
    for (const Case& c : {Case{"", TAmountTextAction::Recompute}, Case{"0", TAmountTextAction::Recompute},
                          Case{"abc", TAmountTextAction::Ignore}, Case{"1999870", TAmountTextAction::Ignore},
                          Case{"-3", TAmountTextAction::Ignore}, Case{"4", TAmountTextAction::Ignore},
                          Case{"5", TAmountTextAction::Store}}) {
        // Starting from -1 shows that the output is written only for Store; the other actions must
        // leave the caller's variable as it was.
        int value = -1;
        EXPECT_EQ(TLoadOrderDealRules::AmountTextAction(c.text, 4, value), c.action) << c.text;
        EXPECT_EQ(value, c.action == TAmountTextAction::Store ? 5 : -1) << c.text;
    }
}

TEST(LoadOrderDealTexts, CreatingIsBlockedByAnUnmatchedPartnerFirstThenByBooks) {
    EXPECT_EQ(TLoadOrderDealRules::CreateCheck(0, true, true), "客户未匹配, 匹配完后再操作！");
    // Kind 2 shares the customer wording with kind 0, while kind 1 speaks of a supplier. Where
    // both flags are set, the partner text wins, so the user is told of one obstacle at a time.
    EXPECT_EQ(TLoadOrderDealRules::CreateCheck(2, true, false), "客户未匹配, 匹配完后再操作！");
    EXPECT_EQ(TLoadOrderDealRules::CreateCheck(1, true, true), "供应商未匹配, 匹配完后再操作！");
    EXPECT_EQ(TLoadOrderDealRules::CreateCheck(1, false, true), "还有图书未匹配, 匹配完后再操作！");
    EXPECT_EQ(TLoadOrderDealRules::CreateCheck(0, false, false), "");
}

TEST(LoadOrderDealTexts, HeadAndCellTexts) {
    EXPECT_EQ(TLoadOrderDealRules::Kind(1).Title, " 进货单详情");
    EXPECT_EQ(TLoadOrderDealRules::Kind(2).AmountField, "REJECT_AMOUNT");
    EXPECT_EQ(TLoadOrderDealRules::ReportText(1, "P-7", "少2本"), "批销单(P-7)存在差错：少2本");
    EXPECT_EQ(TLoadOrderDealRules::ReportText(2, "R-1", "多1本"), "退货单(R-1)存在差错：多1本");
    EXPECT_EQ(TLoadOrderDealRules::AddressText("", "中山路1号"), "中山路1号");
    EXPECT_EQ(TLoadOrderDealRules::AddressText("南京", ""), "南京");
    EXPECT_EQ(TLoadOrderDealRules::AddressText("南京", "中山路1号"), "南京 中山路1号");
    EXPECT_EQ(TLoadOrderDealRules::PriceText(1250.5), "￥1,250.50");
    EXPECT_EQ(TLoadOrderDealRules::PriceText(25), "￥25.00");
    // The minus sign goes before the currency sign, not between it and the digits.
    EXPECT_EQ(TLoadOrderDealRules::PriceText(-3), "-￥3.00");
    EXPECT_EQ(TLoadOrderDealRules::DiscountText(0.6), "60%");
    // A discount may arrive as a number or as text: "0.755" gives 75.5% with its decimal kept, 0.6
    // gives 60% without one, and a null value gives an empty cell rather than 0%.
    EXPECT_EQ(TLoadOrderDealRules::DiscountText("0.755"), "75.5%");
    EXPECT_EQ(TLoadOrderDealRules::DiscountText(QVariant()), "");
    // The sum 0.1 + 0.2 is slightly above 0.3 in binary floating point, so this shows the rounding
    // to two places.
    EXPECT_EQ(TLoadOrderDealRules::MYText(0.1 + 0.2), "总码洋：￥0.30");
    EXPECT_EQ(TLoadOrderDealRules::MYText(125), "总码洋：￥125.00");
}

// DISCOUNT is a string field here, unlike the Float one in the window test, so the totals also
// have to cope with discounts held as text.
std::unique_ptr<Dataset> AllotLines() {
    auto lines = std::make_unique<Dataset>(std::vector<FieldDef>{{"ALLOT_ID", FieldType::String},
                                                                 {"ALLOT_ITEM_ID", FieldType::String},
                                                                 {"BOOK_ID", FieldType::String},
                                                                 {"RBOOKID", FieldType::String},
                                                                 {"PRICE", FieldType::Float},
                                                                 {"DISCOUNT", FieldType::String},
                                                                 {"AMOUNT", FieldType::Integer},
                                                                 {"IsProblem", FieldType::Integer}});
    return lines;
}

TEST(LoadOrderDealTexts, TotalsSumAmountTimesPriceAndDiscountAndKeepTheCurrentBook) {
    const auto owned = AllotLines();
    Dataset& lines = *owned;
    // Worked by hand: 4 × 25 + 2 × 12.5 = 125 for the list value, and 100 × 0.6 + 25 × 0.75 = 60 +
    // 18.75 = 78.75 for the discounted value.
    lines.LoadRecord({"A1", "1", "B1", "R1", 25.0, "0.6", 4, 1});
    lines.LoadRecord({"A1", "2", "B2", "R2", 12.5, "0.75", 2, 1});
    // Summing has to walk through the records, so the cursor is put on a known book first; the
    // last check shows that the walk brings it back there.
    lines.Locate("BOOK_ID", {"B2"});
    const TDealTotals totals = TLoadOrderDealRules::Totals(lines, "AMOUNT");
    EXPECT_EQ(TLoadOrderDealRules::CountText(totals.TotalCount), "总册数：6");
    EXPECT_EQ(TLoadOrderDealRules::MYText(totals.TotalMY), "总码洋：￥125.00");
    EXPECT_EQ(TLoadOrderDealRules::SYText(totals.TotalSY), "总实洋：￥78.75");
    EXPECT_EQ(lines.FieldByName("BOOK_ID").AsString(), "B2");
}

// ---- rules against the tables and the platform

class LoadOrderDealRulesTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here before the database is touched.
        if (IsSkipped())
            return;
        OrderAccess = std::make_unique<TOrderAccess>();
        BaseAccess = std::make_unique<TBaseAccess>();
        // O2 belongs to the same partner as O1. It is there to reveal statements that reach too
        // many orders or, where the whole partner is meant, too few.
        Exec(QStringLiteral(
                 "insert into %1 (ORDER_ID, NetClient_ID, IsClient, IsBook, State, TOTAL_MY) values "
                 "('O1', 'C9', 0, 1, 0, 100), ('O2', 'C9', 0, 1, 0, 50)")
                 .arg(DataTable->GetKX_RECEIVE_ORDER()));
        // Item id 1 occurs in both orders, so a line is identified only by order and item
        // together. The sums fit the heads: 4 × 10 + 3 × 20 = 100 for O1 and 5 × 10 = 50 for O2.
        Exec(QStringLiteral(
                 "insert into %1 (ORDER_ID, ITEM_ID, BOOK_ID, RBookID, PRICE, ORDER_AMOUNT, IsProblem) "
                 "values ('O1', '1', 'B1', 'R1', 10, 4, 1), ('O1', '2', 'B2', 'R2', 20, 3, 1), "
                 "('O2', '1', 'B1', 'R1', 10, 5, 1)")
                 .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
        master = DBAccess->OpenDataSetEx(
            QStringLiteral("select * from %1 where ORDER_ID = 'O1'").arg(DataTable->GetKX_RECEIVE_ORDER()));
        // Sorted by ITEM_ID, so that tests may rely on the first record being item 1 and on the
        // order of the ids sent to the platform.
        lines =
            DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 where ORDER_ID = 'O1' order by ITEM_ID")
                                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    }
    void TearDown() override {
        // Workers may still be using the services and the simulator, so they are waited for, up to
        // a minute each, before anything below is released. A thread that does not end in time
        // fails the test.
        for (const auto& thread : ActiveThreadList.Snapshot())
            EXPECT_TRUE(thread->wait(60000));
        ActiveThreadList.Purge();
        master.reset();
        lines.reset();
        platform.reset();
        OrderAccess.reset();
        BaseAccess.reset();
        ErpDBFixture::TearDown();
    }
    // Builds a new simulator on each call and destroys the previous one, so a reference from an
    // earlier call no longer holds. The amount update is accepted by default; a test that wants a
    // refusal sets another reply afterwards.
    PlatformSimulator& Platform() {
        platform = std::make_unique<PlatformFixture>();
        platform->sim.setRouterReply("receiveorder.bookamount.update", "<response successful=\"true\"/>");
        return platform->sim;
    }
    // Reads the table afresh instead of looking at the lines dataset, so it shows what was really
    // stored. A row reads order|item|amount, for example O1|1|4, and the rows of both orders are
    // listed.
    static QStringList Amounts() {
        const auto set = DBAccess->OpenDataSet(
            QStringLiteral("select ORDER_ID, ITEM_ID, ORDER_AMOUNT from %1 order by ORDER_ID, ITEM_ID")
                .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + "|" + set->Fields(1).AsString() + "|" +
                        QString::number(set->Fields(2).AsInteger());
        return rows;
    }
    // Posts into the open dataset only; the table keeps the old amount until ConfirmAmounts
    // succeeds. The cursor stays on the edited line. The assertion leaves just this helper, so the
    // calling test goes on after a failed lookup.
    void EditAmount(const QString& AItem, int AAmount) {
        ASSERT_TRUE(lines->Locate("ITEM_ID", {AItem}));
        lines->Edit();
        lines->FieldByName("ORDER_AMOUNT").SetAsInteger(AAmount);
        lines->Post();
    }

    // Null until Platform() is called, so a test that needs no platform starts none.
    std::unique_ptr<PlatformFixture> platform;
    std::unique_ptr<Dataset> master;
    std::unique_ptr<Dataset> lines;
};

TEST_F(LoadOrderDealRulesTest, ConfirmingWithoutAChangeSendsNothing) {
    PlatformSimulator& sim = Platform();
    // Having nothing to send counts as success, so the caller gets true without a request.
    EXPECT_TRUE(TLoadOrderDealRules::ConfirmAmounts(*master, *lines, 100));
    EXPECT_TRUE(sim.requestsTo("receiveorder.bookamount.update").empty());
}

TEST_F(LoadOrderDealRulesTest, ConfirmedAmountsGoToThePlatformThenTheTablesAndSurviveTheRevert) {
    PlatformSimulator& sim = Platform();
    // The new amounts give 6 × 10 + 1 × 20 = 80, which is the total passed to ConfirmAmounts and
    // later read back from the order head.
    EditAmount("1", 6);
    EditAmount("2", 1);
    EXPECT_TRUE(TLoadOrderDealRules::ConfirmAmounts(*master, *lines, 80));
    const auto sent = sim.requestsTo("receiveorder.bookamount.update");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().value("orderId"), "O1");
    // The two lists run in parallel: the first amount belongs to the first book id. Changing the
    // order of one without the other would give books the wrong amounts.
    EXPECT_EQ(sent.front().value("bookIds"), "R1,R2");
    EXPECT_EQ(sent.front().value("newAmounts"), "6,1");
    // O2 has an item 1 as well and must keep its 5, so the table update has to name the order and
    // not just the item.
    EXPECT_EQ(Amounts(), (QStringList{"O1|1|6", "O1|2|1", "O2|1|5"}));
    EXPECT_EQ(Value(QStringLiteral("select TOTAL_MY from %1 where ORDER_ID = 'O1'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "80");

    // A later edit that is not confirmed is the only one dropped on close.
    EditAmount("2", 9);
    // Reverting goes back to the last confirmed amounts, 6 and 1, and not to the 4 and 3 that were
    // loaded first. A successful confirm therefore has to move the baseline that a revert returns
    // to.
    TLoadOrderDealRules::RevertAmounts(*lines, "ORDER_AMOUNT");
    QStringList shown;
    for (lines->First(); !lines->Eof(); lines->Next())
        shown << lines->FieldByName("ORDER_AMOUNT").AsString();
    EXPECT_EQ(shown, (QStringList{"6", "1"}));
}

TEST_F(LoadOrderDealRulesTest, ARefusedOrProcessedOrderKeepsItsAmounts) {
    PlatformSimulator& sim = Platform();
    EditAmount("1", 6);
    // Replaces the default acceptance from Platform(). The platform is asked before the tables are
    // written, so a refusal leaves the stored 4 in place although the dataset already holds 6.
    sim.setRouterReply("receiveorder.bookamount.update", "<response successful=\"false\"/>");
    EXPECT_FALSE(TLoadOrderDealRules::ConfirmAmounts(*master, *lines, 80));
    EXPECT_EQ(Amounts(), (QStringList{"O1|1|4", "O1|2|3", "O2|1|5"}));

    // Without clearing, the request from the refused attempt would still be listed and the check
    // for no request would fail.
    sim.clearRequests();
    // Only the table is changed; master was opened earlier and still holds state 0. The refusal
    // thus depends on the state being read from the table at confirm time.
    Exec(QStringLiteral("update %1 set State = 2 where ORDER_ID = 'O1'")
             .arg(DataTable->GetKX_RECEIVE_ORDER()));
    EXPECT_FALSE(TLoadOrderDealRules::ConfirmAmounts(*master, *lines, 80));
    EXPECT_TRUE(sim.requestsTo("receiveorder.bookamount.update").empty());
    EXPECT_EQ(Amounts(), (QStringList{"O1|1|4", "O1|2|3", "O2|1|5"}));
}

TEST_F(LoadOrderDealRulesTest, ErpStockGoesToTheMatchedOrderLinesOnly) {
    StockBussiness = std::make_unique<erp::TStockBussiness>();
    // Item 1 is changed in both orders, which does no harm here because only the lines of O1 are
    // opened below.
    Exec(QStringLiteral("update %1 set BOOK_ID = 'B0001' where ITEM_ID = '1'")
             .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    Exec(QStringLiteral(
             "update %1 set BOOK_ID = 'B0002', IsProblem = 3 where ORDER_ID = 'O1' and ITEM_ID = '2'")
             .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    // The SQL above went past the open dataset, so it is opened again to pick up the new book ids.
    lines = DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 where ORDER_ID = 'O1' order by ITEM_ID")
                                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                                    {});
    // The cursor is parked on the second record so that a fill that failed to restore its position
    // would show up in the RecNo check.
    lines->SetRecNo(2);
    // An allot shows no stock.
    TLoadOrderDealRules::FillErpFigures(master.get(), *lines, 1);
    EXPECT_TRUE(lines->FieldByName("ErpStockAmount").IsNull());
    TLoadOrderDealRules::FillErpFigures(master.get(), *lines, 0);
    EXPECT_EQ(lines->RecNo(), 2);
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    EXPECT_EQ(lines->FieldByName("ErpStockAmount").AsInteger(), 28);
    // A proposed book of an unmatched line is not looked up.
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"2"}));
    EXPECT_TRUE(lines->FieldByName("ErpStockAmount").IsNull());
    // Without a matched line the ERP is not asked.
    Exec(QStringLiteral("update %1 set IsProblem = 2").arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    lines = DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 where ORDER_ID = 'O1' order by ITEM_ID")
                                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                                    {});
    TLoadOrderDealRules::FillErpFigures(master.get(), *lines, 0);
    for (lines->First(); !lines->Eof(); lines->Next())
        EXPECT_TRUE(lines->FieldByName("ErpStockAmount").IsNull());
    StockBussiness.reset();
}

TEST_F(LoadOrderDealRulesTest, DeletingALineLeavesTheSameLineIdOfAnotherOrder) {
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    // Deletes the line under the cursor, from the dataset and from the table; the Locate before it
    // is what chooses the line.
    TLoadOrderDealRules::DeleteLine(*lines, 0);
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(Amounts(), (QStringList{"O1|2|3", "O2|1|5"}));
    // What remains is 3 × 20 = 60. DeleteLine does not bring the order head up to date in this
    // sequence; the caller works out the totals and stores them with SaveMySy.
    const TDealTotals totals = TLoadOrderDealRules::Totals(*lines, "ORDER_AMOUNT");
    TLoadOrderDealRules::SaveMySy(*master, 0, totals.TotalMY, totals.TotalSY);
    EXPECT_EQ(Value(QStringLiteral("select TOTAL_MY from %1 where ORDER_ID = 'O1'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "60");
}

TEST_F(LoadOrderDealRulesTest, TheBookCheckClearsIsBookUnlessALineHasCodeTwoOrThree) {
    // Codes 2 and 3 keep the flag and code 4 clears it, while the other line stays at 1
    // throughout. One line with 2 or 3 is therefore enough to hold the order back.
    for (const int code : {2, 3, 4}) {
        // A round may clear the flag in the table and in the dataset, so both are set to 1 again;
        // otherwise a later round could pass on what an earlier one left.
        Exec(QStringLiteral("update %1 set IsBook = 1").arg(DataTable->GetKX_RECEIVE_ORDER()));
        master->Edit();
        master->FieldByName("IsBook").SetAsBoolean(true);
        master->Post();
        lines->First();
        lines->Edit();
        lines->FieldByName("IsProblem").SetAsInteger(code);
        lines->Post();
        TLoadOrderDealRules::CheckBookMapping(*master, *lines, 0);
        const QString expected = code == 4 ? "0" : "1";
        // The dataset and the table are compared separately, because the window reads the first
        // and a later load reads the second.
        EXPECT_EQ(master->FieldByName("IsBook").AsInteger(), code == 4 ? 0 : 1) << code;
        EXPECT_EQ(Value(QStringLiteral("select IsBook from %1 where ORDER_ID = 'O1'")
                            .arg(DataTable->GetKX_RECEIVE_ORDER())),
                  expected)
            << code;
    }
}

TEST_F(LoadOrderDealRulesTest, TheSamePartnerAgainLeavesTheStartDatesAlone) {
    const QString table = DataTable->GetKX_CONTEXT_PARAM();
    Exec(QStringLiteral("insert into %1 (Param_Name, Param_Value, Flag) values ('L1', 'x', 2)").arg(table));
    // The ids differ only in case and a leading blank, so they count as the same partner: the call
    // returns false and the stored row keeps its value.
    EXPECT_FALSE(TLoadOrderDealRules::MovePartnerStartDate("L1", " l1", 2));
    EXPECT_EQ(Value(QStringLiteral("select Param_Value from %1 where Param_Name = 'L1'").arg(table)), "x");
}

// ---- the workbench window

class LoadOrderDealFormTest : public LoadOrderDealRulesTest {
protected:
    // The form receives plain pointers, so both datasets must outlive it. The fields are assigned
    // before FormShow, which fills labels and grid from them. It is called directly and the window
    // is not put on screen, which is why callers ask isVisibleTo instead of isVisible. DocId and
    // NetPartnerId are not set here, so a test that needs them sets them itself.
    TFormPtr<TfrmLoadOrderDeal> Open(int AKind, Dataset& AMaster, Dataset& ALines, int AListState = 0) {
        auto form = NewForm<TfrmLoadOrderDeal>();
        form->DocKind = AKind;
        form->ListState = AListState;
        form->MasterData = &AMaster;
        form->DetailData = &ALines;
        form->IsClient = AMaster.FieldByName("IsClient").AsBoolean();
        form->IsBook = AMaster.FieldByName("IsBook").AsBoolean();
        form->TotalMYText = AMaster.FieldByName("TOTAL_MY").AsString();
        form->TotalSYText = AMaster.FieldByName("TOTAL_SY").AsString();
        form->NetPartnerName = "九号书店";
        form->FormShow();
        return form;
    }
    // Gives the text as the grid displays it, which can differ from the field value: a price gains
    // its currency sign and a stock figure may be left blank.
    static QString Cell(TfrmLoadOrderDeal& AForm, int ARow, const QString& AField) {
        return AForm.CellText(ARow, AField);
    }
    // Lives as long as the test, so it answers the boxes raised by the form and keeps them for
    // checking. Its default answer lets a confirmation go ahead, as the delete test shows.
    TMsgBoxAnswers boxes;
};

TEST_F(LoadOrderDealFormTest, AnAllotShowsItsTotalsPricesAndDiscountsWithUnmatchedLinesFirst) {
    Dataset master({{"ALLOT_ID", FieldType::String},
                    {"IsClient", FieldType::Integer},
                    {"IsBook", FieldType::Integer},
                    {"TOTAL_MY", FieldType::String},
                    {"TOTAL_SY", FieldType::String},
                    {"postscript", FieldType::String}});
    // IsClient and IsBook are both 1, which here means still unmatched; the partner picker test
    // sees IsClient become 0 after a match.
    master.LoadRecord({"A1", 1, 1, "125", "78.75", "加急"});
    Dataset lines({{"ALLOT_ID", FieldType::String},
                   {"ALLOT_ITEM_ID", FieldType::String},
                   {"RBookName", FieldType::String},
                   {"BOOK_NAME", FieldType::String},
                   {"BOOK_ID", FieldType::String},
                   {"ErpStockAmount", FieldType::String},
                   {"PRICE", FieldType::Float},
                   {"DISCOUNT", FieldType::Float},
                   {"PXDiscount", FieldType::Float},
                   {"AMOUNT", FieldType::Integer},
                   {"ErpActionTHAmount", FieldType::Integer},
                   {"ISBN", FieldType::String},
                   {"IsProblem", FieldType::Integer},
                   {"IsSelect", FieldType::Boolean},
                   {"logistics_no", FieldType::String},
                   {"Sort_Number", FieldType::String}});
    // The lines are loaded in the order of codes 1, 2, 3, the reverse of what the grid should
    // show, so the sorting has real work to do.
    lines.LoadRecord(
        {"A1", "1", "书一", "本地一", "B1", "0", 25.0, 0.6, QVariant(), 4, 0, "1", 1, true, "1", "1"});
    lines.LoadRecord({"A1", "2", "书二", "", "", "0", 12.5, 0.75, QVariant(), 2, 0, "2", 2, true, "2", "2"});
    // An amount of 0 adds nothing to the totals, yet the line still counts in the footer: three
    // lines but six copies.
    lines.LoadRecord({"A1", "3", "书三", "", "", "0", 10.0, 0.5, QVariant(), 0, 0, "3", 3, true, "3", "3"});
    auto form = Open(1, master, lines);
    EXPECT_EQ(form->lblFormTitle->text(), " 进货单详情");
    EXPECT_EQ(form->lblPartnerCaption->text(), "供应商:");
    EXPECT_EQ(form->lblLocalCaption->text(), "对应的本地供应商");
    EXPECT_EQ(form->lblStatus->text(), "|未匹配|");
    EXPECT_EQ(form->lblTotalCount->text(), "总册数：6");
    EXPECT_EQ(form->lblTotalMY->text(), "总码洋：￥125.00");
    EXPECT_EQ(form->lblTotalSY->text(), "总实洋：￥78.75");
    // For an allot the amounts cannot be edited; the button for reporting a quantity error takes
    // that place. Received orders have it the other way round.
    EXPECT_FALSE(form->btnEditAmount->isVisibleTo(form.get()));
    EXPECT_TRUE(form->btnErrorCount->isVisibleTo(form.get()));
    QStringList order;
    for (lines.First(); !lines.Eof(); lines.Next())
        order << lines.FieldByName("ALLOT_ITEM_ID").AsString() + "|" +
                     lines.FieldByName("BOOK_NAME").AsString();
    // Lines come out by falling problem code, 3, 2, 1, so the matched one is last. Empty local
    // names have been filled with the unmatched text in the dataset itself.
    EXPECT_EQ(order, (QStringList{"3|未匹配", "2|未匹配", "1|本地一"}));
    // Row 2 is the matched line, since the sorting moved it from the first place to the last.
    EXPECT_EQ(Cell(*form, 2, "PRICE"), "￥25.00");
    EXPECT_EQ(Cell(*form, 2, "DISCOUNT"), "60%");
    // The footer counts the lines under the ISBN and adds up the amounts.
    EXPECT_TRUE(form->grdBook->FooterVisible());
    EXPECT_EQ(form->grdBook->FooterText("ISBN"), "合计：3");
    EXPECT_EQ(form->grdBook->FooterText("AMOUNT"), "6");
    // Shown, the ERP title is 28 pixels wider than the platform title.
    form->resize(960, 620);
    form->show();
    // Column widths are read only after the events queued by resize and show have been handled;
    // before that the view may still have its earlier sizes.
    QApplication::processEvents();
    QApplication::processEvents();
    const QTableView* view = form->grdBook->View();
    const int net = form->grdBook->Model().ColumnOfField("RBookName");
    const int erp = form->grdBook->Model().ColumnOfField("BOOK_NAME");
    EXPECT_EQ(view->columnWidth(erp), view->columnWidth(net) + 28);
    form->hide();

    // The first click stops at the partner. The flag is then cleared in the form and in the master
    // record, so that the second click gets as far as the check for books. Neither click may set
    // DealResult.
    form->btnOkClick();
    form->IsClient = false;
    master.Edit();
    master.FieldByName("IsClient").SetAsInteger(0);
    master.Post();
    form->btnOkClick();
    ASSERT_EQ(boxes.Records().size(), 2u);
    EXPECT_EQ(boxes.Records()[0].Text, "供应商未匹配, 匹配完后再操作！");
    EXPECT_EQ(boxes.Records()[1].Text, "还有图书未匹配, 匹配完后再操作！");
    EXPECT_EQ(form->DealResult, 0);
}

TEST_F(LoadOrderDealFormTest, AnUnmatchedOrderLineShowsNoStock) {
    lines->First();
    lines->Edit();
    lines->FieldByName("IsProblem").SetAsInteger(2);
    // A real 0 is stored, so the empty cell checked below comes from the line being unmatched and
    // not from a null field.
    lines->FieldByName("ErpStockAmount").SetAsInteger(0);
    lines->Post();
    auto form = Open(0, *master, *lines);
    // Opening the form can reorder the records, so the cursor is set and the code checked again,
    // to be sure that row 0 is the unmatched line.
    lines->First();
    EXPECT_EQ(lines->FieldByName("IsProblem").AsInteger(), 2);
    EXPECT_EQ(Cell(*form, 0, "ErpStockAmount"), "");
    EXPECT_TRUE(form->btnEditAmount->isVisibleTo(form.get()));
    EXPECT_FALSE(form->btnErrorCount->isVisibleTo(form.get()));
}

TEST_F(LoadOrderDealFormTest, TheCreateButtonNamesTheErpDocumentItWrites) {
    struct Case {
        int kind;
        const char* orderType;
        TImgType normal;
        TImgType hover;
    };
    // For kind 0 the picture follows OrderType, and an empty type behaves like "0". Kinds 1 and 2
    // are tried with type "1" alone.
    const Case cases[] = {{0, "0", itOrderCreatePX, itOrderCreatePxFocuse},
                          {0, "1", itOrderCreateSD, itOrderCreateSDFocuse},
                          {0, "", itOrderCreatePX, itOrderCreatePxFocuse},
                          {1, "1", itJHCreateLocalJH, itJHCreateLocalJHFocuse},
                          {2, "1", itTHCreateLocalXT, itTHCreateLocalXTFocuse}};
    // OrderType is a global shared by the tests, so its value is kept here and put back after the
    // loop.
    const QString before = OrderType.get();
    for (const Case& c : cases) {
        OrderType = QString::fromLatin1(c.orderType);
        auto form = NewForm<TfrmLoadOrderDeal>();
        form->DocKind = c.kind;
        // No datasets are assigned in this test, so FormShow has to choose the picture from the
        // kind and the order type alone.
        form->FormShow();
        // Button icon and skin file are compared pixel by pixel. Both are converted to ARGB32
        // first, because QImage does not treat images of different formats as equal.
        const auto shown = [&] {
            return form->btnOk->icon()
                .pixmap(form->btnOk->iconSize())
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        };
        const auto skin = [&](TImgType AType) {
            return QImage(form->FormUI().GetPicPath(AType)).convertToFormat(QImage::Format_ARGB32);
        };
        // Two null images would compare equal, so a skin file that failed to load has to be ruled
        // out before the comparison means anything.
        ASSERT_FALSE(skin(c.normal).isNull()) << c.kind;
        EXPECT_EQ(shown(), skin(c.normal)) << c.kind << " " << c.orderType;
        // The hover picture is reached by sending the event directly, with no dependence on where
        // the mouse pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(form->btnOk, &enter);
        EXPECT_EQ(shown(), skin(c.hover)) << c.kind << " " << c.orderType;
        EXPECT_TRUE(form->btnOk->text().isEmpty()) << "the picture carries the caption";
    }
    OrderType = before;
}

TEST_F(LoadOrderDealFormTest, AnUnmatchedPartnerShowsItsPickerIconAndTheMessengerPictureFollowsWhatIsShown) {
    for (const bool unmatched : {true, false}) {
        auto form = NewForm<TfrmLoadOrderDeal>();
        form->IsClient = unmatched;
        form->NetPartnerName = "九号书店";
        form->PartnerQQ = "10009";
        // Uses a real show() here, because isVisible and the geometry checks below need a window
        // that is displayed and laid out.
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->imgSelect->isVisible(), unmatched);
        EXPECT_FALSE(form->imgSelect->icon().isNull());
        ASSERT_NE(form->imgQQ, nullptr) << unmatched;
        auto* row = qobject_cast<QBoxLayout*>(form->lblPartnerName->parentWidget()->layout());
        ASSERT_NE(row, nullptr);
        // The messenger picture follows the last item shown in the row: the picker icon when the
        // partner is unmatched, else the name. The cast gives both branches of the conditional one
        // pointer type.
        const QWidget* anchor = unmatched ? static_cast<QWidget*>(form->imgSelect) : form->lblPartnerName;
        // The layout index proves the order within the row and the geometry below proves the place
        // on screen; a row not yet laid out could pass the first check and fail the second.
        EXPECT_EQ(row->indexOf(form->imgQQ), row->indexOf(anchor) + 1) << unmatched;
        EXPECT_GT(form->imgQQ->geometry().left(), anchor->geometry().right()) << unmatched;
        if (!unmatched)
            continue;
        bool picked = false;
        // click() blocks while the picker is modal, so the closing step is queued first and runs
        // in the picker's own event loop. Result 7 closes it with nothing chosen. If another
        // window is active, the cast gives null and picked stays false.
        QTimer::singleShot(0, [&] {
            if (auto* picker = dynamic_cast<TfrmSelectClientByLocal*>(QApplication::activeModalWidget())) {
                picked = true;
                picker->done(7);
            }
        });
        form->imgSelect->click();
        EXPECT_TRUE(picked) << "the icon opens the partner picker";
    }
}

TEST_F(LoadOrderDealFormTest, ClosingWhileEditingDropsTheUnconfirmedAmount) {
    auto form = Open(0, *master, *lines);
    // The same button starts and confirms editing: this first click only switches the mode on, and
    // a second one would send the amounts.
    form->btnEditAmountClick();
    ASSERT_TRUE(form->Editing());
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    form->OnOrderCountSetText("abc");
    EXPECT_EQ(lines->FieldByName("ORDER_AMOUNT").AsInteger(), 4);
    // Unlike "abc", a usable number goes straight into the dataset and the totals follow: 7 × 10 +
    // 3 × 20 = 130.
    form->OnOrderCountSetText("7");
    EXPECT_EQ(lines->FieldByName("ORDER_AMOUNT").AsInteger(), 7);
    EXPECT_EQ(form->lblTotalMY->text(), "总码洋：￥130.00");
    // Closing without the second click takes the revert path, so item 1 goes back to the 4 it was
    // loaded with.
    form->done(7);
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    EXPECT_EQ(lines->FieldByName("ORDER_AMOUNT").AsInteger(), 4);
}

TEST_F(LoadOrderDealFormTest, ADeletedLineIsAskedForAndItsTotalsAreSavedOnClose) {
    auto form = Open(0, *master, *lines);
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"2"}));
    form->DeleteCurrentLine();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "确定需要删除？");
    // The new total reaches the order head when the form closes: with item 2 gone, 4 × 10 = 40 is
    // left of the former 100.
    form->done(7);
    EXPECT_EQ(Amounts(), (QStringList{"O1|1|4", "O2|1|5"}));
    EXPECT_EQ(Value(QStringLiteral("select TOTAL_MY from %1 where ORDER_ID = 'O1'")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "40");
}

TEST_F(LoadOrderDealFormTest, AQuantityErrorGoesToThePlatformAndThePartner) {
    PlatformSimulator& sim = Platform();
    // The report goes out in two requests, one to the platform and one to the partner. Both need
    // an accepting reply, or the success box awaited below would not be the one that appears.
    platform->sim.setUrlReply("/allotDone.html", "<message><head successful=\"1\"/><body/></message>");
    platform->sim.setUrlReply("/message.html", "<message><head successful=\"1\"/><body/></message>");
    ComMsgAcess = std::make_unique<TComMsgAcess>();
    LogInInfo.userId = "U1";
    SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
    Dataset master({{"ALLOT_ID", FieldType::String},
                    {"supplierErpAllotId", FieldType::String},
                    {"IsClient", FieldType::Integer},
                    {"IsBook", FieldType::Integer},
                    {"TOTAL_MY", FieldType::String},
                    {"TOTAL_SY", FieldType::String},
                    {"postscript", FieldType::String}});
    // The two ids serve different ends: A1 identifies the allot in the request, while P-7 is the
    // number quoted in the text people read.
    master.LoadRecord({"A1", "P-7", 0, 0, "0", "0", ""});
    // The dataset has fields but no records; the report is made from the head and the typed text
    // and needs no lines.
    Dataset allotLines({{"ALLOT_ID", FieldType::String},
                        {"ALLOT_ITEM_ID", FieldType::String},
                        {"BOOK_NAME", FieldType::String},
                        {"AMOUNT", FieldType::Integer},
                        {"IsProblem", FieldType::Integer},
                        {"IsSelect", FieldType::Boolean},
                        {"Sort_Number", FieldType::String}});
    // The callback runs while a box is open. For the memo box it types the text first, and then 6
    // accepts the box; the other boxes are just accepted with 6.
    TMsgBoxAnswers typing([](const TMsgBoxRecord& ABox) {
        if (ABox.BoxKind == TMsgBoxRecord::Kind::Memo)
            frmMemo->mmoText->setPlainText("少2本");
        return 6;
    });
    auto form = NewForm<TfrmLoadOrderDeal>();
    // The form is filled by hand because this test needs DocId and NetPartnerId, the allot to
    // report on and the partner to notify, before FormShow runs.
    form->DocKind = 1;
    form->DocId = "A1";
    form->NetPartnerId = "F9";
    form->MasterData = &master;
    form->DetailData = &allotLines;
    form->FormShow();
    form->btnErrorCountClick();

    QElapsedTimer timer;
    timer.start();
    // The success box is the second record and arrives after the click has returned, so events are
    // pumped until it shows up. The ten second limit turns a missing reply into a failed count
    // instead of a hang.
    while (typing.Records().size() < 2 && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    for (const auto& thread : ActiveThreadList.Snapshot())
        thread->wait(10000);
    QApplication::processEvents();
    ASSERT_EQ(typing.Records().size(), 2u);
    EXPECT_EQ(typing.Records()[0].Title, "图书数量差错汇报");
    EXPECT_EQ(typing.Records()[1].Text, "发送成功。");
    const auto done = sim.requestsTo("/allotDone.html");
    ASSERT_EQ(done.size(), 1u);
    QHash<QString, QByteArray> parts;
    // The parts arrive as name and data pairs; the hash lets the checks look them up without
    // depending on their order.
    for (const auto& [name, data] : done.front().Parts)
        parts.insert(name, data);
    EXPECT_EQ(parts.value("allotId"), "A1");
    EXPECT_EQ(parts.value("resultCode"), "4");
    EXPECT_EQ(parts.value("postscript"), QStringLiteral("批销单(P-7)存在差错：少2本").toUtf8());
    const auto sent = sim.requestsTo("/message.html");
    ASSERT_EQ(sent.size(), 1u);
    QVXmlDocument doc;
    // Parsing the message compares the attribute values themselves, whatever escaping or attribute
    // order the XML text uses.
    doc.readFromString(sent.front().Message);
    const QVXmlNode message = doc.root().child(u"body").child(u"sendMessage");
    EXPECT_EQ(message.attribute(u"fellowCompanyId"), "F9");
    EXPECT_EQ(message.attribute(u"content"), "批销单(P-7)存在差错：少2本");
    // The form goes first, while the dispatcher and the messaging service it may still use exist.
    // The globals are cleared after it, so that the next test starts without them.
    form.reset();
    SetWindowMessageDispatcher(nullptr);
    ComMsgAcess.reset();
    LogInInfo.userId.clear();
}

TEST_F(LoadOrderDealFormTest, APartnerChosenInThePickerMovesTheStartDatesAndFillsThePartnersDocuments) {
    ClientBussiness = std::make_unique<erp::TClientBussiness>();
    FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    AnalysisData = std::make_unique<erp::TAnalysisData>();
    const QString context = DataTable->GetKX_CONTEXT_PARAM();
    // No where clause: both orders of partner C9 start as unmatched with the local id OLD, so the
    // result can show whether the whole partner was changed or only the open order.
    Exec(QStringLiteral("update %1 set IsClient = 1, CLIENT_ID = 'OLD'")
             .arg(DataTable->GetKX_RECEIVE_ORDER()));
    Exec(
        QStringLiteral("insert into %1 (Param_Name, Param_Value, Flag) values ('OLD', 'x', 2)").arg(context));
    // Opened over both orders, unlike in SetUp, so that updating the partner's other order in the
    // dataset could lose the cursor; it is checked later that the cursor is still on O1.
    master = DBAccess->OpenDataSetEx(
        QStringLiteral("select * from %1 order by ORDER_ID").arg(DataTable->GetKX_RECEIVE_ORDER()), {});
    ASSERT_TRUE(master->Locate("ORDER_ID", {"O1"}));
    auto form = Open(0, *master, *lines);
    form->LocalPartnerId = "OLD";
    form->NetPartnerId = "C9";
    EXPECT_EQ(form->lblStatus->text(), "|未匹配|");
    // Queued before the click below, which does not return until the picker closes. The timer
    // fires inside the picker's event loop and plays the user: search, then accept.
    QTimer::singleShot(0, [] {
        // The picker asks for its own confirmation, which the box seam gives.
        QApplication::processEvents();
        if (auto* picker = dynamic_cast<TfrmSelectClientByLocal*>(QApplication::activeModalWidget())) {
            picker->cxedtName->setText("海淀");
            picker->btnSearchClick();
            picker->imgOKClick();
        }
    });
    form->btnSelectClientClick();
    EXPECT_EQ(form->edtLocalPartner->text(), "海淀图书城");
    EXPECT_EQ(form->lblStatus->text(), "| 已匹配 |");
    EXPECT_EQ(form->LocalPartnerId, "C001");
    EXPECT_EQ(master->FieldByName("ORDER_ID").AsString(), "O1");
    // Both orders carry the new local id and a cleared IsClient, although only O1 was open. The
    // inner order by makes the joined text comparable.
    EXPECT_EQ(Value(QStringLiteral(
                        "select string_agg(ORDER_ID || ':' || CLIENT_ID || ':' || IsClient, ',' order by "
                        "ORDER_ID) from %1")
                        .arg(DataTable->GetKX_RECEIVE_ORDER())),
              "O1:C001:0,O2:C001:0");
    EXPECT_EQ(Value(QStringLiteral("select LCOM_ID from %1 where RCOM_ID = 'C9' and COM_TYPE = 2")
                        .arg(DataTable->GetT_COMPANY_MAPPING())),
              "C001");
    // Expecting one entry shows that the row of OLD was moved to C001 with its flag and not
    // copied: a row left under OLD would appear in the list.
    EXPECT_EQ(
        Value(QStringLiteral("select string_agg(Param_Name || '/' || Flag, ',') from %1 where Param_Name in "
                             "('OLD', 'C001')")
                  .arg(context)),
        "C001/2");
    // Workers are waited for here and not left to TearDown, because the ERP services are released
    // a few lines below, before TearDown runs.
    form.reset();
    for (const auto& thread : ActiveThreadList.Snapshot())
        EXPECT_TRUE(thread->wait(60000));
    ActiveThreadList.Purge();
    AnalysisData.reset();
    ClientBussiness.reset();
    FactoryBussiness.reset();
}

TEST_F(LoadOrderDealFormTest, TheBookPageAddressCarriesTheIdAsOneSegment) {
    BookPageCatcher catcher;
    // While this handler is set, http addresses go to the catcher and no browser opens. It is
    // unset further down, before the catcher goes out of scope.
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    const QString savedWww = TempWWW;
    TempWWW = "http://platform.test";
    lines->First();
    lines->Edit();
    // A blank and a slash are the characters that matter: unescaped, the slash would split the id
    // into two path segments.
    lines->FieldByName("RBookID").SetAsString("a b/c");
    lines->Post();
    lines->Next();
    lines->Edit();
    // An id of blanks only has no page, so this row must open nothing; that is why two calls yield
    // one address.
    lines->FieldByName("RBookID").SetAsString(" ");
    lines->Post();
    auto form = Open(0, *master, *lines);
    for (int row = 0; row < lines->RecordCount(); ++row)
        form->OpenBookPage(row);
    QDesktopServices::unsetUrlHandler("http");
    TempWWW = savedWww;
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toString(QUrl::FullyEncoded), "http://platform.test/book/item/a%20b%2Fc.html");
}

TEST_F(LoadOrderDealFormTest, AReturnedBookMatchIsStoredOnlyWhenItHasThreeParts) {
    auto form = Open(0, *master, *lines);
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"2"}));
    // Plays the matching window's answer: the text carries book id, name and price separated by
    // semicolons, and LParam tells whether a match was made, with 1 for yes.
    const auto send = [&](const char* AText, qintptr ALParam) {
        TWindowMessage message;
        message.Msg = WM_RETURN_MATCH_BOOK_INFO;
        message.LParam = ALParam;
        message.WText = QString::fromUtf8(AText);
        SendWindowMessage(form->Handle(), message);
    };
    SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
    // The four columns are joined into one text for a single comparison. The price is multiplied
    // by ten and cast to a whole number, so 12.5 reads 125 however many decimals the column holds.
    const QString line2 = QStringLiteral("select BOOK_ID || '|' || BOOK_NAME || '|' || (PRICE * 10)::int || "
                                         "'|' || IsProblem from %1 where "
                                         "ORDER_ID = 'O1' and ITEM_ID = '2'")
                              .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM());
    const QString before = Value(line2);
    // Three messages that must change nothing: a complete text with LParam 0, a text with two
    // parts, and an empty one. The row is compared only after all three have been sent.
    send("B9;新书;12.5", 0);
    send("B9;新书", 1);
    send("", 1);
    EXPECT_EQ(Value(line2), before);
    send("B9;新书;12.5", 1);
    SetWindowMessageDispatcher(nullptr);
    EXPECT_EQ(Value(line2), "B9|新书|125|1");
    // The open dataset has to follow the table, since the grid shows the dataset. The cursor is
    // still on item 2 from the Locate at the start.
    EXPECT_EQ(lines->FieldByName("BOOK_ID").AsString(), "B9");
}

TEST_F(LoadOrderDealFormTest, TheDeleteColumnAndTheDiagnosticChord) {
    // The delete column is bound to ITEM_ID, so that field's column tells whether deleting is
    // offered; its cells show the word for delete and not the id.
    const auto deleteShown = [](TfrmLoadOrderDeal& AForm) {
        return !AForm.grdBook->View()->isColumnHidden(AForm.grdBook->Model().ColumnOfField("ITEM_ID"));
    };
    {
        // List state 2 takes away both the delete column and the create button. The block ends
        // this form's life before a second one is opened on the same two datasets.
        auto processed = Open(0, *master, *lines, 2);
        EXPECT_FALSE(deleteShown(*processed));
        EXPECT_FALSE(processed->btnOk->isVisibleTo(processed.get()));
    }
    auto form = Open(0, *master, *lines);
    EXPECT_TRUE(deleteShown(*form));
    EXPECT_EQ(Cell(*form, 0, "ITEM_ID"), "删除");
    const int bookIdColumn = form->grdBook->Model().ColumnOfField("BOOK_ID");
    ASSERT_GE(bookIdColumn, 0);
    EXPECT_TRUE(form->grdBook->View()->isColumnHidden(bookIdColumn));
    // The full chord Ctrl+Alt+Shift+D is sent to the grid's view, where the key press is caught,
    // and it uncovers the hidden book id column.
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QApplication::sendEvent(form->grdBook->View(), &chord);
    EXPECT_FALSE(form->grdBook->View()->isColumnHidden(bookIdColumn));
    // Ctrl+D alone must not act as the chord: the column that is now shown has to stay shown.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(form->grdBook->View(), &plain);
    EXPECT_FALSE(form->grdBook->View()->isColumnHidden(bookIdColumn));
}

TEST_F(LoadOrderDealFormTest, ConfirmedAmountsGoOutOnAWorkerWhileTheDialogWaits) {
    PlatformSimulator& sim = Platform();
    // The reply is held back for longer than the 200 ms of the timer below, so the timer fires
    // while the request is still under way.
    sim.injectFault(TFault::Delay, 1, "receiveorder.bookamount.update", 600);
    auto form = Open(0, *master, *lines);
    form->btnEditAmountClick();
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    form->OnOrderCountSetText("6");
    struct Seen {
        bool busy = false, closeOff = false, stillOpen = false;
    } seen;
    // This can run only if the event loop keeps turning during the wait. It tries to close the
    // form in mid-request; a result still at 0 means that done(7) was turned down while busy.
    QTimer::singleShot(200, form.get(), [&] {
        seen.busy = form->Busy();
        seen.closeOff = !form->btnClose->isEnabled();
        form->done(7);
        seen.stillOpen = form->result() == 0;
    });
    // The second click confirms the amounts and returns only when the worker has finished. That is
    // why the values in seen are complete on the next line and the form is already usable again.
    form->btnEditAmountClick();
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.closeOff);
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->btnClose->isEnabled());
    EXPECT_FALSE(form->Editing());
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "修改成功。");
    EXPECT_EQ(Amounts(), (QStringList{"O1|1|6", "O1|2|3", "O2|1|5"}));
}

TEST_F(LoadOrderDealFormTest, MatchedOrderLinesShowTheirErpStock) {
    StockBussiness = std::make_unique<erp::TStockBussiness>();
    Exec(QStringLiteral("update %1 set BOOK_ID = 'B0001' where ITEM_ID = '1'")
             .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    Exec(QStringLiteral(
             "update %1 set BOOK_ID = 'B0002', IsProblem = 3 where ORDER_ID = 'O1' and ITEM_ID = '2'")
             .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()));
    lines = DBAccess->OpenDataSetEx(QStringLiteral("select * from %1 where ORDER_ID = 'O1' order by ITEM_ID")
                                        .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
                                    {});
    // Nothing calls FillErpFigures here; the figure has to come from opening the form, which fills
    // the stock column for a received order by itself.
    auto form = Open(0, *master, *lines);
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"1"}));
    EXPECT_EQ(lines->FieldByName("ErpStockAmount").AsInteger(), 28);
    // A proposed book of an unmatched line is not looked up.
    ASSERT_TRUE(lines->Locate("ITEM_ID", {"2"}));
    EXPECT_TRUE(lines->FieldByName("ErpStockAmount").IsNull());
    // The form is released before the stock service that it was opened with, and the global is
    // left empty for the next test.
    form.reset();
    StockBussiness.reset();
}

} // namespace
} // namespace tessaro::test

#include "LoadOrderDealRulesTest.moc"
