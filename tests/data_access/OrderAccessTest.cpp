/*
 * Checks the order access object against a test database and a simulated platform, so both the SQL
 * effects and the outgoing requests can be inspected. A test first writes orders and lines through
 * the add helpers, then calls the access object, and finally reads the result datasets or the
 * stored tables back. Platform operations need a reply registered in the simulator before the
 * call, and the last request and the request count show what was sent. The connection flag and the
 * published purview are shared state that changes what later calls in the same test return.
 */
#include "ConvertError.h"
#include "Fixtures.h"
#include "ReceiveAccessFixture.h"
#include "TestData.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uFunctionUitls_Purview.h"

#include <QSet>

namespace tessaro::test {
namespace {

// The status and amount updates need no more than successful="true" on the root element to count
// as accepted, so one bare reply serves both request names.
const QString kAccepted = QStringLiteral("<response successful=\"true\"/>");

class OrderAccessTest : public ReceiveAccessFixture {
protected:
    // A skip raised inside the base SetUp only leaves that function, so the flag has to be tested
    // here before the table names are fetched.
    void SetUp() override {
        ReceiveAccessFixture::SetUp();
        if (IsSkipped())
            return;
        orders = DataTable->GetKX_RECEIVE_ORDER();
        items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    }

    // State is a QVariant so that a test can store NULL, which the loads and the search treat
    // differently from 0. The defaults describe a new order of client C1.
    void addOrder(const QString& id, const QString& created, const QVariant& state = 0,
                  const QString& client = "C1", const QString& name = "新华书店",
                  const QString& orderNo = "NO") const {
        access.InsertData(orders,
                          {"ORDER_ID", "CREATE_TIME", "State", "NetClient_ID", "CLIENT_NAME", "ORDER_NO"},
                          {id, created, state, client, name, orderNo});
    }
    // Line ids need not be unique across orders, and the book order test relies on that.
    // DetailState can be NULL for the same reason as the order state.
    void addLine(const QString& order, const QString& item, const QVariant& state = 0,
                 const QString& rbook = "B1", int amount = 1) const {
        access.InsertData(items, {"ORDER_ID", "ITEM_ID", "DetailState", "RBookID", "ORDER_AMOUNT"},
                          {order, item, state, rbook, amount});
    }
    // The returned Page owns all five datasets, so results of several searches can be held side by
    // side.
    Page search(const TTableSearchCondition& condition) {
        Page p;
        access.GetOrderData(p.layout1, p.lineLayout, p.layout3, p.rows, p.lines, condition);
        return p;
    }

    TOrderAccess access;
    QString orders;
    QString items;
};

// A00 to A44 get the seconds i / 2, so A24 and A25 share second 12. Page 1 must end between them,
// which works only if equal times are ordered by a second, stable key; otherwise an order could
// show up on two pages or on none.
TEST_F(OrderAccessTest, PagesCoverEveryOrderOnceNewestFirstEvenWithinOneSecond) {
    // Two orders per second, so page boundaries fall inside a second.
    for (int i = 0; i < 45; ++i) {
        const QString id = QString("A%1").arg(i, 2, 10, QChar('0'));
        addOrder(id, QString("2024-03-05 10:00:%1").arg(i / 2, 2, 10, QChar('0')));
        addLine(id, "I" + id);
    }
    // This is the newest order but has state 1, so it must not take a place on page 1 of the
    // search for new orders.
    addOrder("DEL", "2024-03-05 11:00:00", 1);
    QStringList seen;
    // 45 orders at 20 per page give 20, 20 and 5. The fourth page lies past the end and must come
    // back empty instead of repeating the last one.
    const int expected[] = {20, 20, 5, 0};
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        Page result = search(page(p));
        ASSERT_EQ(result.rows->RecordCount(), expected[p - 1]);
        const QStringList pageIds = ColumnValues(*result.rows, "ORDER_ID");
        EXPECT_EQ(ColumnValues(*result.lines, "ORDER_ID"), pageIds); // one line each, indexed alike
        // The first two datasets carry columns only; the found records are in rows and lines.
        EXPECT_EQ(result.layout1->RecordCount(), 0);
        EXPECT_EQ(result.lineLayout->RecordCount(), 0);
        EXPECT_NE(result.layout3->FindField("QQ"), nullptr);
        EXPECT_NE(result.layout3->FindField("Status"), nullptr);
        seen += pageIds;
    }
    // The page sizes already add up to 45, so 45 distinct ids prove that none was repeated and
    // none was left out.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 45);
    // Newest first: page 1 holds the 20 newest.
    Page first = search(page(1));
    // Sorting by id puts the oldest order of the page first. The 20 newest are A25 to A44, so A25
    // also shows that the higher id wins within second 12.
    first.rows->Sort("ORDER_ID");
    EXPECT_EQ(ColumnValues(*first.rows, "ORDER_ID").first(), "A25");
}

// The rows sit right at the day limits: D0 one second before 5 March, D1 at its first instant, D2
// half a second before its end and D3 at the next midnight. N has a NULL state and P is processed,
// so the searches for new orders must leave both out.
TEST_F(OrderAccessTest, SearchTermsAndDateBounds) {
    addOrder("D0", "2012-03-04 23:59:59", 0, "C1", "新华书店", "NO-7");
    addOrder("D1", "2012-03-05 00:00:00", 0, "C1", "书城", "NO-17");
    addOrder("D2", "2012-03-05 23:59:59.5", 0, "C1", "新华书店", "X");
    addOrder("D3", "2012-03-06 00:00:00", 0, "C1", "新华_书店", "X");
    addOrder("N", "2012-03-05 12:00:00", QVariant());
    addOrder("P", "2012-03-05 12:00:00", 2);
    struct Case {
        const char* name;
        TTableSearchCondition condition;
        QStringList expected;
    };
    // The page size of 50 keeps paging from cutting a result, so a missing id can only come from
    // the condition under test.
    auto c = [](auto fill) {
        TTableSearchCondition condition = page(1, 50);
        fill(condition);
        return condition;
    };
    // Ids are compared in sequence, so within one page the rows stand in ascending order although
    // pages are cut newest first. The name " 华书 " is trimmed before matching. "华_店" finds 新华书店,
    // with one character in the gap, but not 新华_书店, which has two. An unreadable begin date is
    // ignored while an unreadable end date matches nothing. State 7 returns the same orders as the
    // default state 0, without N and P.
    const Case cases[] = {
        {"begin day", c([](auto& s) { s.BeginDate = "2012-03-05"; }), {"D1", "D2", "D3"}},
        {"end day includes the whole day", c([](auto& s) { s.EndDate = "2012-03-05"; }), {"D0", "D1", "D2"}},
        {"unreadable begin does not restrict",
         c([](auto& s) { s.BeginDate = "kein"; }),
         {"D0", "D1", "D2", "D3"}},
        {"unreadable end leaves nothing", c([](auto& s) { s.EndDate = "kein"; }), {}},
        {"company contains", c([](auto& s) { s.CompanyName = " 华书 "; }), {"D0", "D2"}},
        {"underscore is a wildcard", c([](auto& s) { s.CompanyName = "华_店"; }), {"D0", "D2"}},
        {"order number contains", c([](auto& s) { s.TableNo = "NO-"; }), {"D0", "D1"}},
        {"processed", c([](auto& s) { s.State = 2; }), {"P"}},
        {"a null state is not new to the search", c([](auto& s) { s.State = 7; }), {"D0", "D1", "D2", "D3"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Page result = search(k.condition);
        EXPECT_EQ(ColumnValues(*result.rows, "ORDER_ID"), k.expected);
    }
    TTableSearchCondition bad = page(1);
    bad.PageSize = "zwanzig";
    Page none;
    // The pointer is filled beforehand so that the null found after the exception proves the
    // outputs are reset before the page size is converted.
    none.rows = std::make_unique<Dataset>();
    EXPECT_THROW(access.GetOrderData(none.layout1, none.lineLayout, none.layout3, none.rows, none.lines, bad),
                 EConvertError);
    EXPECT_EQ(none.rows, nullptr);
}

// Unlike the paged search, the load counts a NULL state as new, for orders and lines alike. N0
// therefore hands over L1 but not L2, whose own state is 1, and L4 stays behind together with its
// order D.
TEST_F(OrderAccessTest, LoadsHandNewOrdersWithNullStateAndTheirNewLines) {
    addOrder("N0", "2024-01-01 00:00:00", 0);
    addOrder("NN", "2024-01-01 00:00:00", QVariant());
    addOrder("D", "2024-01-01 00:00:00", 1);
    addOrder("OTHER", "2024-01-01 00:00:00", 0, "C2");
    addLine("N0", "L1", 0);
    addLine("N0", "L2", 1);
    addLine("NN", "L3", QVariant());
    addLine("D", "L4", 0);
    addLine("OTHER", "L5", 0);
    TDataSetPtr o1, l1, o2, l2, newOrders, newLines;
    access.GetLoadOrderDataEx(o1, l1, o2, l2, newOrders, newLines);
    EXPECT_EQ(ColumnValues(*newOrders, "ORDER_ID"), QStringList({"N0", "NN", "OTHER"}));
    EXPECT_EQ(ColumnValues(*newLines, "ITEM_ID"), QStringList({"L1", "L3", "L5"}));
    // The first four outputs are empty layouts; new records arrive only in the last two.
    EXPECT_EQ(o1->RecordCount() + l1->RecordCount() + o2->RecordCount() + l2->RecordCount(), 0);
    EXPECT_NE(l2->FindField("ORDER_AMOUNT"), nullptr);

    // The purview restricts the loads and the search alike.
    PublishPurview(TPurview{false, {"C1"}});
    // With client C1 alone visible, OTHER drops out and so does its line L5, so the line query has
    // to apply the purview as well.
    access.GetLoadOrderDataEx(o1, l1, o2, l2, newOrders, newLines);
    EXPECT_EQ(ColumnValues(*newOrders, "ORDER_ID"), QStringList({"N0", "NN"}));
    EXPECT_EQ(ColumnValues(*newLines, "ITEM_ID"), QStringList({"L1", "L3"}));
    Page result = search(page(1));
    // NN is visible under the purview but missing here because its state is NULL.
    EXPECT_EQ(ColumnValues(*result.rows, "ORDER_ID"), QStringList({"N0"}));

    // An empty filter would select the whole order table, so it is refused with an exception.
    EXPECT_THROW(access.GetOrderData(newOrders, TSqlFilter()), std::invalid_argument);
    // The filtered read ignores DetailState: L2 with state 1 is returned next to L1.
    access.GetOrderItemData(newLines, TSqlFilter::Equal("ORDER_ID", "N0"));
    EXPECT_EQ(newLines->RecordCount(), 2);
}

// Both orders hold a line L1 for book B1, so an update keyed by line or book alone would hit the
// wrong order too.
TEST_F(OrderAccessTest, TheBookOrderIsMarkedUnmatchedAndEditedLinesAreWrittenBackByOrderAndLine) {
    addOrder("10000", "2024-01-01 00:00:00");
    addOrder("O1", "2024-01-01 00:00:00");
    addLine("10000", "L1", 0, "B1", 1);
    addLine("O1", "L1", 0, "B1", 1);
    access.MarkBookOrderUnmatched();
    // The call takes no id, yet only order 10000 gets IsBook = 1; O1 is the control.
    EXPECT_EQ(ColumnValues(*read(orders, TSqlFilter::Equal("IsBook", 1)), "ORDER_ID"),
              QStringList({"10000"}));

    TDataSetPtr empty, emptyLines;
    access.GetEmptyOrderData(empty, emptyLines);
    // The empty datasets still carry their columns, as the field lookup on the next line shows.
    EXPECT_EQ(empty->RecordCount() + emptyLines->RecordCount(), 0);
    EXPECT_NE(emptyLines->FindField("ITEM_ID"), nullptr);

    // Line ids repeat across documents: only the edited line of its own order changes.
    TDataSetPtr lines = read(items, TSqlFilter::Equal("ORDER_ID", "10000"));
    // The change is posted to the dataset in memory only; SaveOrderLines is what carries it into
    // the table.
    lines->Edit();
    lines->FieldByName("ORDER_AMOUNT").SetAsInteger(5);
    lines->Post();
    access.SaveOrderLines(*lines);
    // Searching by the new amount finds any line that was changed by mistake, since O1 would then
    // be listed as well.
    EXPECT_EQ(ColumnValues(*read(items, TSqlFilter::Equal("ORDER_AMOUNT", 5)), "ORDER_ID"),
              QStringList({"10000"}));
    // Still two lines, so the save updated the existing record and did not insert a copy.
    EXPECT_EQ(read(items)->RecordCount(), 2);
}

// SetStatus turns state 0 into "1", 1 into "11" and 2 into "2", and returns the ids of the
// processed rows joined by commas. A platform reply may then overwrite single values.
TEST_F(OrderAccessTest, DisplayStatusFromStateAndFromThePlatformReply) {
    addOrder("S1", "2024-01-01 00:00:04", 0);
    addOrder("S2", "2024-01-01 00:00:03", 2);
    addOrder("S3", "2024-01-01 00:00:02", 1);
    addOrder("S4", "2024-01-01 00:00:01", 2);
    TDataSetPtr rows = read(orders);
    rows->AddField("Status", FieldType::String); // the list's in-memory column
    // Creation times run against the ids, so without this sort the expected lists would depend on
    // the order in which the table is read.
    rows->Sort("ORDER_ID");
    EXPECT_EQ(access.SetStatus(*rows, 0), "S2,S4");
    EXPECT_EQ(ColumnValues(*rows, "Status"), QStringList({"1", "2", "11", "2"}));

    // Ids match without regard to case and the first entry counts: "s1" gives row S1 the status 3,
    // and the later 5 is ignored. The blank status for S2 leaves its "2" in place, and rows the
    // reply does not name keep theirs.
    access.GetReceiveOrderStatus("<r><receiveOrders><receiveOrder orderId=\"s1\" status=\"3\"/><receiveOrder "
                                 "orderId=\"S1\" status=\"5\"/>"
                                 "<receiveOrder orderId=\"S2\" status=\"\"/></receiveOrders></r>",
                                 *rows);
    EXPECT_EQ(ColumnValues(*rows, "Status"), QStringList({"3", "2", "11", "2"}));
    // An empty reply has to be accepted quietly and must change no row.
    access.GetReceiveOrderStatus("", *rows);
    EXPECT_EQ(ColumnValues(*rows, "Status"), QStringList({"3", "2", "11", "2"}));
}

// The platform status and the local State are separate codes. Accepting an order sends "2" but
// leaves the table alone, while rosSendPx sends "3" and then sets State and DetailState to 2. R3
// with line L4 is never sent with rosSendPx and must stay unmarked.
TEST_F(OrderAccessTest, StatusReportsAndTheLocalProcessedMark) {
    addOrder("R1", "2024-01-01 00:00:00");
    addOrder("R2", "2024-01-01 00:00:00");
    addOrder("R3", "2024-01-01 00:00:00");
    addLine("R1", "L1");
    addLine("R1", "L2");
    addLine("R2", "L3");
    addLine("R3", "L4");
    PlatformSimulator& sim = platform->sim;
    sim.setRouterReply("receiveorder.status.update", kAccepted);

    EXPECT_TRUE(access.UpdateReceiveUpdate("R1,R2", rosHasAccept));
    EXPECT_EQ(sim.lastRequest().value("status"), "2");
    EXPECT_EQ(sim.lastRequest().value("orderIds"), "R1,R2");
    EXPECT_EQ(read(orders, TSqlFilter::Equal("State", 2))->RecordCount(), 0);

    // The local mark must follow the platform: after a refusal the orders stay open, so the report
    // can be sent again.
    sim.setRouterReply("receiveorder.status.update", PlatformSimulator::errorDocument("E1", "拒绝"));
    EXPECT_FALSE(access.UpdateReceiveUpdate("R1,R2", rosSendPx));
    EXPECT_EQ(read(orders, TSqlFilter::Equal("State", 2))->RecordCount(), 0);

    sim.setRouterReply("receiveorder.status.update", kAccepted);
    EXPECT_TRUE(access.UpdateReceiveUpdate("R1,R2", rosSendPx));
    EXPECT_EQ(sim.lastRequest().value("status"), "3");
    TDataSetPtr done = read(orders, TSqlFilter::Equal("State", 2));
    EXPECT_EQ(ColumnValues(*done, "ORDER_ID"), QStringList({"R1", "R2"}));
    // All orders of one call share one time stamp, so removing duplicates must leave a single
    // entry.
    QStringList stamps = ColumnValues(*done, "UpdateDateTime");
    stamps.removeDuplicates();
    EXPECT_EQ(stamps.size(), 1);
    // Two missing stamps would also collapse into one entry, hence the separate test for NULL.
    EXPECT_FALSE(done->FieldByName("UpdateDateTime").IsNull());
    EXPECT_EQ(ColumnValues(*read(items, TSqlFilter::Equal("DetailState", 2)), "ITEM_ID"),
              QStringList({"L1", "L2", "L3"}));

    // An id cannot smuggle in a parameter of its own.
    EXPECT_TRUE(access.UpdateReceiveUpdate("R3;status=11", rosHasAccept));
    // The semicolon and the equals sign arrive as part of the id value, and the status stays the
    // one the caller chose.
    EXPECT_EQ(sim.lastRequest().value("orderIds"), "R3;status=11");
    EXPECT_EQ(sim.lastRequest().value("status"), "2");
    // Blanks between commas are not ids, so the list counts as empty and the call reports failure.
    EXPECT_FALSE(access.DoUpdateReceiveUpdate(" , "));
}

// UpdateOrderAmount sends the request, DoUpdateOrderAmount writes the local amounts and the total.
// Both refuse incomplete input before they have any effect.
TEST_F(OrderAccessTest, AmountChangesReportedAndWrittenOnlyWhenComplete) {
    addOrder("M1", "2024-01-01 00:00:00");
    addLine("M1", "L1", 0, "B1", 3);
    addLine("M1", "L2", 0, "B2", 4);
    PlatformSimulator& sim = platform->sim;
    sim.setRouterReply("receiveorder.bookamount.update", kAccepted);
    EXPECT_FALSE(access.UpdateOrderAmount("M1", "B1,B2", ""));
    // The missing amounts must be noticed before sending, so the simulator has seen no request.
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_TRUE(access.UpdateOrderAmount("M1", "B1,B2", "5,6"));
    EXPECT_EQ(sim.lastRequest().value("newAmounts"), "5,6");
    EXPECT_EQ(sim.lastRequest().value("bookIds"), "B1,B2");

    struct Case {
        const char* name;
        QStringList amounts;
        QString total;
        bool result;
    };
    // In the second case the 5 for B1 is valid and only the amount for B2 is not. B1 must still
    // keep 3, so all values have to be checked before the first one is written.
    const Case refused[] = {
        {"short amount list", {"5"}, "99", false},
        {"amount not a number", {"5", "sechs"}, "99", false},
        {"total not a number", {"5", "6"}, "viel", false},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(access.DoUpdateOrderAmount("M1", c.total, {"B1", "B2"}, c.amounts));
        EXPECT_EQ(ColumnValues(*read(items), "ORDER_AMOUNT"), QStringList({"3", "4"}));
    }
    // Books and amounts pair up by position, B1 with 5 and B2 with 6. The total is stored as given
    // and not calculated from the amounts.
    EXPECT_TRUE(access.DoUpdateOrderAmount("M1", "12.5", {"B1", "B2"}, {"5", "6"}));
    EXPECT_EQ(ColumnValues(*read(items), "ORDER_AMOUNT"), QStringList({"5", "6"}));
    EXPECT_DOUBLE_EQ(read(orders)->FieldByName("TOTAL_MY").AsFloat(), 12.5);
}

TEST_F(OrderAccessTest, OfflineEveryPlatformOperationFailsWithoutARequest) {
    // The flag is global, and the second half of the test needs it set back to true.
    FInternetState = false;
    EXPECT_FALSE(access.UpdateReceiveUpdate("R1", rosSendPx));
    EXPECT_FALSE(access.UpdateOrderAmount("R1", "B1", "1"));
    EXPECT_FALSE(access.DeleteReceiveOrder("R1"));
    EXPECT_EQ(platform->sim.requestCount(), 0);
    FInternetState = true;
    // Even online an empty id list must not reach the platform.
    EXPECT_FALSE(access.DeleteReceiveOrder(""));
    EXPECT_EQ(platform->sim.requestCount(), 0);
    platform->sim.setRouterReply("order.receive.delete", readFixture("order-delete.xml"));
    // No orders were stored here, so the result depends on the platform reply and not on local
    // records.
    EXPECT_TRUE(access.DeleteReceiveOrder("R1,R2"));
    EXPECT_EQ(platform->sim.lastRequest().value("orderIds"), "R1,R2");
}

// P2 already has a mark with flag 1 and P3 has none, so withdrawing both covers changing an
// existing mark and adding a new one.
TEST_F(OrderAccessTest, WithdrawnPurchaseOrdersLeaveTheListsAndAreMarked) {
    const QString marks = DataTable->GetKX_Order();
    access.InsertData(marks, {"Order_ID", "MarkFlag"}, {"P2", 1});
    // Builds fresh lists for each round, since CancelUpData removes records from the datasets it
    // is given. Every document has two lines, so leaving one behind would show.
    auto lists = [] {
        auto docs = std::make_unique<Dataset>();
        docs->AddField("IsSelect", FieldType::Boolean);
        docs->AddField("bd_id", FieldType::String);
        auto lines = std::make_unique<Dataset>();
        lines->AddField("bd_id", FieldType::String);
        lines->AddField("book", FieldType::String);
        for (const char* id : {"P1", "P2", "P3"}) {
            docs->AppendRecord({false, id});
            lines->AppendRecord({id, "x"});
            lines->AppendRecord({id, "y"});
        }
        return std::pair{std::move(docs), std::move(lines)};
    };
    auto [docs, lines] = lists();
    // Nothing is selected, so the lists and the stored mark must stay as they are.
    access.CancelUpData(*docs, *lines);
    EXPECT_EQ(docs->RecordCount(), 3);
    EXPECT_EQ(lines->RecordCount(), 6);
    EXPECT_EQ(read(marks)->RecordCount(), 1);

    auto [docs2, lines2] = lists();
    for (const char* id : {"P2", "P3"}) {
        // Locate moves the current record, and the edit that follows applies to that record.
        docs2->Locate("bd_id", {id});
        docs2->Edit();
        docs2->FieldByName("IsSelect").SetAsBoolean(true);
        docs2->Post();
    }
    access.CancelUpData(*docs2, *lines2);
    EXPECT_EQ(ColumnValues(*docs2, "bd_id"), QStringList({"P1"}));
    EXPECT_EQ(ColumnValues(*lines2, "bd_id"), QStringList({"P1", "P1"}));
    TDataSetPtr stored = read(marks);
    stored->Sort("Order_ID");
    // P2 appears once, so its flag went from 1 to 4 in place instead of gaining a second record.
    EXPECT_EQ(ColumnValues(*stored, "Order_ID"), QStringList({"P2", "P3"}));
    EXPECT_EQ(ColumnValues(*stored, "MarkFlag"), QStringList({"4", "4"}));
}

TEST_F(OrderAccessTest, DetailsEmptyTheDatasetsAndLogTheRequest) {
    TDataSetPtr o1, l1, o2, l2;
    access.GetLoadOrderData(o1, l1, o2, l2);
    // A record is put into each dataset first, because emptying them could not be seen otherwise.
    o2->AppendRecord({"X"});
    l2->AppendRecord({"X", "Y"});
    access.GetReceiveOrderDataDetail(*o2, *l2, "X");
    EXPECT_EQ(o2->RecordCount() + l2->RecordCount(), 0);
    TDataSetPtr log = read(DataTable->GetT_MSG_LOG());
    // The log is read by its first record below, so the test must stop here if there is none.
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_TRUE(log->FieldByName("LOG_ID").AsString().startsWith("receiveOrderDetailInfo"));
    EXPECT_EQ(log->FieldByName("MessageTitle").AsString(), "下载报订单明细");
}

} // namespace
} // namespace tessaro::test
