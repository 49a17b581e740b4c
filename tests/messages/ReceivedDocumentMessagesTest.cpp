/*
 * Exercises the readers that turn order, allot and return replies into datasets, along with the
 * delete and status replies. Test XML, from a fixture file or built in place, goes into a reply
 * object together with an error handler; a fill method then appends header rows, line rows and,
 * for the lists, an acknowledgement token, and the tests compare these as text. The builder
 * functions supply empty datasets whose columns the readers look up by name, so a column a reader
 * writes must also stand in the builder. The ten-digit ISBN flag is shared state, which the
 * fixture class resets after each test.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "Dataset.h"
#include "Fixtures.h"
#include "ReceiveTableXMLInfo.h"
#include "RecordingDispatcher.h"
#include "TestData.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace tessaro {
namespace {

using test::MakeDataset;
using test::u;

// The header builders share these types. A Boolean column reads back as the text "True", which is
// what the row checks compare with.
const std::map<QString, FieldType> flags = {{"IsClient", FieldType::Boolean}, {"IsBook", FieldType::Boolean}};

// Each call gives a new, empty dataset, so rows never carry over from one case to the next.
// Leaving out a column that the order reader writes makes the fill throw EDatasetError, as the
// test with the missing "postscript" shows.
std::unique_ptr<Dataset> orderMain() {
    return MakeDataset({"order_id", "order_no", "CREATE_TIME", "CLIENT_ID", "NetClient_ID", "CLIENT_NAME",
                        "NetClient_Name", "Address", "Linkman", "Telephone", "City", "TOTAL_MY", "TOTAL_SY",
                        "postscript", "IsClient", "IsBook"},
                       flags);
}
// The quantity column is "order_amount" here, "amount" for allots and "reject_amount" for returns,
// so the three line builders cannot stand in for one another. Orders also need "memo".
std::unique_ptr<Dataset> orderDetail() {
    return MakeDataset({"order_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                        "StandISBN", "price", "order_amount", "discount", "author", "PublishComName",
                        "PublishDate", "LOGISTICS_NO", "memo", "Sort_Number"});
}
// Works on a copy of the shared type map, because the railway amount is an integer in allot
// headers alone. With that type the test can compare the stored value with a number and not just
// with its text.
std::unique_ptr<Dataset> rationMain() {
    auto types = flags;
    types["railway_Amount"] = FieldType::Integer;
    return MakeDataset({"ALLOT_ID",       "ALLOT_NO",      "CREATE_TIME",      "SUPPLIER_ID",
                        "NetSupplier_ID", "SUPPLIER_NAME", "NetSupplier_Name", "supplierErpAllotId",
                        "Address",        "Linkman",       "Telephone",        "City",
                        "TOTAL_MY",       "TOTAL_SY",      "postscript",       "IsClient",
                        "IsBook",         "Freight_Way",   "Freight_No",       "freight_Date",
                        "railway_Amount"},
                       types);
}
// No "memo": allot and return lines carry none.
std::unique_ptr<Dataset> rationDetail() {
    return MakeDataset({"allot_id", "Allot_Item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                        "StandISBN", "price", "amount", "discount", "author", "PublishComName", "PublishDate",
                        "LOGISTICS_NO", "Sort_Number"});
}
// Beside the usual header columns a return needs "clientErpRejectId", which the reply supplies
// separately from the return's own id and number: for R1 they are "C-TH-9", "R1" and "TH-1".
std::unique_ptr<Dataset> rejectMain() {
    return MakeDataset({"reject_id", "reject_no", "clientErpRejectId", "CREATE_TIME", "CLIENT_ID",
                        "NetClient_ID", "CLIENT_NAME", "NetClient_Name", "Address", "Linkman", "Telephone",
                        "City", "TOTAL_MY", "TOTAL_SY", "postscript", "IsClient", "IsBook"},
                       flags);
}
// Names its quantity "reject_amount" and, like the allot lines, has no "memo" column.
std::unique_ptr<Dataset> rejectDetail() {
    return MakeDataset({"reject_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                        "StandISBN", "price", "author", "PublishComName", "reject_amount", "discount",
                        "PublishDate", "LOGISTICS_NO", "Sort_Number"});
}

/// The text of a column in the row with this 0-based number.
QString at(Dataset& data, int row, const char* column) {
    // Record numbers start at 1, so row 0 is record 1. The cursor is left on that record, and a
    // later direct FieldByName on the same dataset reads from there unless SetRecNo is called
    // first.
    data.SetRecNo(row + 1);
    return data.FieldByName(u(column)).AsString();
}

/// Expects the columns of one row to hold these texts.
void expectRow(Dataset& data, int row, const std::vector<std::pair<const char*, const char*>>& cells) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong column of the
    // row. The comparison is on text, which makes "1" and "1.00" different values.
    for (const auto& [column, value] : cells)
        EXPECT_EQ(at(data, row, column), u(value)) << "row " << row << ", column " << column;
}

// Google Test builds a new fixture object for each test, so each test gets its own dispatcher
// installation, held as a member until the object is destroyed after TearDown.
class ReceivedDocuments : public ::testing::Test {
protected:
    // The flag is global and outlives the test. Without this reset, a test that leaves it true
    // would turn the ISBN texts expected by later tests into their ten-digit form.
    void TearDown() override { IsISBNTo10 = false; }
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

// Follows one list reply through a complete fill: the token, three headers, and the two lines that
// both belong to O1. Headers without lines must still be stored.
TEST_F(ReceivedDocuments, OrderListFillsOneMainRowPerOrderAndOneDetailRowPerItem) {
    const TQueryReceiveOrderInfo reply(readFixture("receive-orders.xml"),
                                       ErrorClass<TQueryReceiveOrderInfoError>);
    auto main = orderMain();
    auto detail = orderDetail();
    QString token;
    reply.GetOrderInfo(main.get(), detail.get(), token);

    // The token is an output argument, filled by the same call that fills the rows.
    EXPECT_EQ(token, u("ACK-7"));
    ASSERT_EQ(main->RecordCount(), 3); // O2 has no items, O3 an empty item list
    expectRow(*main, 0,
              {{"order_id", "O1"},
               {"order_no", "NO-1"},
               {"CREATE_TIME", "2024-03-05 14:30:15"},
               {"CLIENT_ID", "C9"},
               {"NetClient_ID", "C9"},
               {"CLIENT_NAME", "新华书店"},
               {"NetClient_Name", "新华书店"},
               {"Address", "长安街1号"},
               {"Linkman", "王五"},
               {"Telephone", "010-1234"},
               {"City", "北京  海淀"},
               {"TOTAL_MY", "123.45"},
               {"TOTAL_SY", "98.76"},
               {"postscript", "尽快发货"},
               {"IsClient", "True"},
               {"IsBook", "True"}});
    // City keeps two spaces between its two parts even when a part is empty. O1 gives "北京  海淀", O2
    // just the two spaces, and O3 "上海" followed by them, so trimming the result would break these
    // rows.
    expectRow(*main, 1, {{"order_id", "O2"}, {"City", "  "}, {"IsClient", "True"}, {"IsBook", "True"}});
    expectRow(*main, 2, {{"order_id", "O3"}, {"City", "上海  "}});

    // ASSERT stops the test here if the count is wrong, since the row checks below would otherwise
    // move to records that do not exist.
    ASSERT_EQ(detail->RecordCount(), 2);
    // The order_id of a line is the id of the order that encloses it. One value may also fill two
    // columns: B1 goes to both Book_ID and RBookID, and the title to both name columns.
    expectRow(*detail, 0,
              {{"order_id", "O1"},
               {"item_id", "I1"},
               {"Book_ID", "B1"},
               {"RBookID", "B1"},
               {"Book_Name", "红楼梦"},
               {"RBookName", "红楼梦"},
               {"StandISBN", "9787020002207"},
               {"price", "35.50"}, // hundredths become yuan
               {"order_amount", "3"},
               {"discount", "1.00"}, // whatever the reply says
               {"author", "曹雪芹"},
               {"PublishComName", "人民文学"},
               {"PublishDate", "1996-01-01"},
               {"LOGISTICS_NO", "L-1"},
               {"memo", "加急"},
               {"Sort_Number", "1"}});
    // The second line has no publish date and no memo to show. Both columns stay empty rather than
    // receiving a default date, while the fixed discount is still written.
    expectRow(*detail, 1, {{"order_id", "O1"}, {"discount", "1.00"}, {"PublishDate", ""}, {"memo", ""}});
    // Browse means that no insert is left open: the last row of each dataset was posted before the
    // call returned.
    EXPECT_EQ(main->State(), DatasetState::Browse);
    EXPECT_EQ(detail->State(), DatasetState::Browse);
}

// Separates the two ISBN columns: one is converted according to the global flag, the other repeats
// the text of the reply whatever the flag says.
TEST_F(ReceivedDocuments, IsbnColumnFollowsTheTenDigitFlagAndStandIsbnKeepsTheReply) {
    // For the first case the ten-digit check is computed from 702000220: the weights 10 down to 2
    // give 70+16+8+6 = 100, 100 mod 11 is 1, and 11-1 = 10 is written as X. The last case goes the
    // other way, from ten digits to thirteen, with a new check digit of 5 in place of 1.
    const struct {
        bool to10;
        int row;
        const char* isbn;
        const char* stand;
    } cases[] = {
        {true, 0, "702000220X", "9787020002207"},
        {false, 0, "9787020002207", "9787020002207"},
        {false, 1, "9787020008155", "7020008151"},
    };
    const TQueryReceiveOrderInfo reply(readFixture("receive-orders.xml"),
                                       ErrorClass<TQueryReceiveOrderInfoError>);
    // The reply is built once, before the flag is set, and still gives different ISBN texts. The
    // conversion therefore happens while the datasets are filled and not while the XML is read.
    for (const auto& c : cases) {
        IsISBNTo10 = c.to10;
        // The fill appends, so new datasets are needed in each round to keep the row numbers of
        // the table valid.
        auto main = orderMain();
        auto detail = orderDetail();
        QString token;
        reply.GetOrderInfo(main.get(), detail.get(), token);
        EXPECT_EQ(at(*detail, c.row, "ISBN"), u(c.isbn)) << c.to10 << " row " << c.row;
        EXPECT_EQ(at(*detail, c.row, "StandISBN"), u(c.stand));
    }
}

// Covers four replies without an "orders" container: an order placed directly under the root, an
// error reply, an empty text and a bare XML declaration. The first does carry an ackToken, yet it
// is not taken over, so a caller never acknowledges a list from which no rows were read.
TEST_F(ReceivedDocuments, ListWithoutItsContainerLeavesDatasetsAndTokenUntouched) {
    for (const char* xml : {"<r ackToken=\"new\"><order orderId=\"O1\"/></r>",
                            "<error code=\"9\" message=\"busy\"/>", "", "<?xml version=\"1.0\"?>"}) {
        const TQueryReceiveOrderInfo reply(u(xml), ErrorClass<TQueryReceiveOrderInfoError>);
        auto main = orderMain();
        auto detail = orderDetail();
        // Starts with a non-empty token, because an empty one could not show whether the call had
        // overwritten it.
        QString token = u("kept");
        reply.GetOrderInfo(main.get(), detail.get(), token);
        EXPECT_EQ(token, u("kept")) << xml;
        EXPECT_TRUE(main->IsEmpty()) << xml;
        EXPECT_TRUE(detail->IsEmpty()) << xml;
    }
}

// The reply itself is complete here, so it is the null header dataset that stops the work. Lines
// are not stored on their own and the token stays as it was, which keeps the caller from
// acknowledging orders it has no headers for.
TEST_F(ReceivedDocuments, ListWithoutMainDatasetDoesNothing) {
    const TQueryReceiveOrderInfo reply(readFixture("receive-orders.xml"),
                                       ErrorClass<TQueryReceiveOrderInfoError>);
    auto detail = orderDetail();
    QString token = u("kept");
    reply.GetOrderInfo(nullptr, detail.get(), token);
    EXPECT_EQ(token, u("kept"));
    EXPECT_TRUE(detail->IsEmpty());
}

// Runs the list path for allots, whose headers add freight columns and a typed railway amount. Two
// columns may again share one source value, as SUPPLIER_ID and NetSupplier_ID both hold S1.
TEST_F(ReceivedDocuments, AllotListMapsFreightAndRailwayAmount) {
    const TQueryReceiveRationInfo reply(readFixture("receive-allots.xml"), ErrorClass<TXMLErrorMessage>);
    auto main = rationMain();
    auto detail = rationDetail();
    QString token;
    reply.GetRationInfoData(main.get(), detail.get(), token);

    EXPECT_EQ(token, u("ACK-ALLOT"));
    // Three allots with a single line between them: headers are stored whether or not they have
    // lines.
    ASSERT_EQ(main->RecordCount(), 3);
    expectRow(*main, 0,
              {{"ALLOT_ID", "A1"},
               {"ALLOT_NO", "PX-1"},
               {"CREATE_TIME", "2024-04-10 10:11:12"},
               {"SUPPLIER_ID", "S1"},
               {"NetSupplier_ID", "S1"},
               {"SUPPLIER_NAME", "人民文学出版社"},
               {"NetSupplier_Name", "人民文学出版社"},
               {"supplierErpAllotId", "ERP-PX-1"},
               {"Address", "朝内大街166号"},
               {"Linkman", "李四"},
               {"Telephone", "010-6500"},
               {"City", "北京  东城"},
               {"TOTAL_MY", "500.00"},
               {"TOTAL_SY", "325.00"},
               {"postscript", "已发货"},
               {"IsClient", "True"},
               {"IsBook", "True"},
               {"Freight_Way", "汽运"},
               {"Freight_No", "YD-88"},
               {"freight_Date", "2024-04-11"}});
    // An integer, or 0 for text that is none and for a missing attribute.
    main->SetRecNo(1);
    // Compares the QVariant itself and not its text, so a railway amount stored as the string "12"
    // is told apart by type as far as QVariant comparison allows.
    EXPECT_EQ(main->FieldByName("railway_Amount").Value(), QVariant(12));
    main->SetRecNo(2);
    EXPECT_EQ(main->FieldByName("railway_Amount").Value(), QVariant(0));
    main->SetRecNo(3);
    EXPECT_EQ(main->FieldByName("railway_Amount").Value(), QVariant(0));
    // A freight date the third allot does not give stays empty; no substitute date is written.
    EXPECT_EQ(at(*main, 2, "freight_Date"), u(""));

    ASSERT_EQ(detail->RecordCount(), 1);
    // Allot lines take their discount from the reply, here 0.65, whereas order lines hold 1.00
    // regardless. The price is scaled in the same way in both: 3550 hundredths become 35.50.
    expectRow(*detail, 0,
              {{"allot_id", "A1"},
               {"Allot_Item_id", "AI1"},
               {"Book_ID", "B1"},
               {"RBookID", "B1"},
               {"Book_Name", "红楼梦"},
               {"RBookName", "红楼梦"},
               {"ISBN", "9787020002207"},
               {"StandISBN", "9787020002207"},
               {"price", "35.50"},
               {"amount", "10"},
               {"discount", "0.65"},
               {"author", "曹雪芹"},
               {"PublishComName", "人民文学"},
               {"PublishDate", "1996-01-01"},
               {"LOGISTICS_NO", "L-1"},
               {"Sort_Number", "1"}});
}

// Checks the columns that are particular to returns, and that the scaling of amounts, the two-part
// city and the true flags work as they do for orders and allots.
TEST_F(ReceivedDocuments, RejectListMapsReturnColumns) {
    const TQueryReceiveRejectInfo reply(readFixture("receive-rejects.xml"), ErrorClass<TXMLErrorMessage>);
    auto main = rejectMain();
    auto detail = rejectDetail();
    QString token;
    reply.GetRejectInfo(main.get(), detail.get(), token);

    EXPECT_EQ(token, u("ACK-REJECT"));
    ASSERT_EQ(main->RecordCount(), 1);
    expectRow(*main, 0,
              {{"reject_id", "R1"},
               {"reject_no", "TH-1"},
               {"clientErpRejectId", "C-TH-9"},
               {"CREATE_TIME", "2024-05-01 08:30:00"},
               {"CLIENT_ID", "C9"},
               {"NetClient_ID", "C9"},
               {"CLIENT_NAME", "新华书店"},
               {"NetClient_Name", "新华书店"},
               {"City", "北京  海淀"},
               {"TOTAL_MY", "71.00"},
               {"TOTAL_SY", "46.15"},
               {"postscript", "破损退回"},
               {"IsClient", "True"},
               {"IsBook", "True"}});
    ASSERT_EQ(detail->RecordCount(), 1);
    // The return quantity lands in "reject_amount", and the discount is the one sent, as with
    // allots. The line gets R1 from the return that encloses it.
    expectRow(*detail, 0,
              {{"reject_id", "R1"},
               {"item_id", "RI1"},
               {"Book_ID", "B1"},
               {"RBookName", "红楼梦"},
               {"price", "35.50"},
               {"reject_amount", "2"},
               {"discount", "0.65"},
               {"PublishDate", "1996-01-01"},
               {"LOGISTICS_NO", "L-1"},
               {"Sort_Number", "1"}});
}

// Detail replies have a flatter shape than list replies: the items stand directly under their
// document. Each block checks the lines first and then that the header method of the same reply
// adds no row.
TEST_F(ReceivedDocuments, DetailRepliesReadItemsDirectlyUnderEachDocument) {
    {
        const TQueryReceiveOrderDetailInfo reply(readFixture("receive-order-detail.xml"),
                                                 ErrorClass<TXMLErrorMessage>);
        auto detail = orderDetail();
        reply.GetDetailData(detail.get());
        // The item under an "orderItems" wrapper is not read.
        ASSERT_EQ(detail->RecordCount(), 2);
        // Although this reply is read by a different method, the order rule stays the same: the
        // discount is 1.00.
        expectRow(*detail, 0,
                  {{"order_id", "O1"}, {"item_id", "I1"}, {"discount", "1.00"}, {"memo", "加急"}});
        expectRow(*detail, 1, {{"order_id", "O1"}, {"item_id", "I2"}});

        auto main = orderMain();
        // The header method can be called on a detail reply, but it leaves the dataset empty.
        // Callers must take headers from the list reply.
        reply.GetOrderInfo(main.get());
        EXPECT_TRUE(main->IsEmpty());
    }
    {
        const TQueryReceiveRationDetailInfo reply(readFixture("receive-allot-detail.xml"),
                                                  ErrorClass<TXMLErrorMessage>);
        auto detail = rationDetail();
        reply.GetRationDetailInfo(detail.get());
        ASSERT_EQ(detail->RecordCount(), 2);
        // The discount is written as a plain number without padding, "0.7" and not "0.70", while
        // prices keep two decimals.
        expectRow(*detail, 1,
                  {{"allot_id", "A1"}, {"Allot_Item_id", "AI2"}, {"amount", "4"}, {"discount", "0.7"}});
        auto main = rationMain();
        reply.GetRationInfo(main.get());
        EXPECT_TRUE(main->IsEmpty());
    }
    {
        const TQueryReceiveRejectDetailInfo reply(readFixture("receive-reject-detail.xml"),
                                                  ErrorClass<TXMLErrorMessage>);
        auto detail = rejectDetail();
        reply.GetDetailData(detail.get());
        ASSERT_EQ(detail->RecordCount(), 2);
        // The reply holds lines of two returns. Each row carries the id of its own parent, R1 for
        // RI1 and R2 for RI2, so the id has to be taken anew for each document.
        expectRow(*detail, 0, {{"reject_id", "R1"}, {"item_id", "RI1"}, {"PublishDate", "1996-01-01"}});
        expectRow(*detail, 1, {{"reject_id", "R2"}, {"item_id", "RI2"}, {"reject_amount", "1"}});
        auto main = rejectMain();
        reply.GetRejectInfo(main.get());
        EXPECT_TRUE(main->IsEmpty());
    }
}

// Pins what is left behind when a fill throws: rows posted earlier stay, the row in progress is
// cancelled, and the dataset returns to Browse so that it can be used again.
TEST_F(ReceivedDocuments, RowThatCannotBeFilledIsCancelledAndTheFailureReachesTheCaller) {
    const TQueryReceiveOrderInfo reply(readFixture("receive-orders.xml"),
                                       ErrorClass<TQueryReceiveOrderInfoError>);
    QString token;

    // Has all the header columns except "postscript". The first order already fails, so no row at
    // all may remain.
    auto noPostscript = MakeDataset({"order_id", "order_no", "CREATE_TIME", "CLIENT_ID", "NetClient_ID",
                                     "CLIENT_NAME", "NetClient_Name", "Address", "Linkman", "Telephone",
                                     "City", "TOTAL_MY", "TOTAL_SY", "IsClient", "IsBook"});
    EXPECT_THROW(reply.GetOrderInfo(noPostscript.get(), nullptr, token), EDatasetError);
    EXPECT_EQ(noPostscript->State(), DatasetState::Browse);
    EXPECT_TRUE(noPostscript->IsEmpty());

    // The main row is whole; the line that lacks a column is dropped.
    auto main = orderMain();
    // Has all the line columns except "memo". The header of O1 is posted before its lines are
    // read, which is why it survives the failure of its first line.
    auto noMemo = MakeDataset({"order_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN",
                               "StandISBN", "price", "order_amount", "discount", "author", "PublishComName",
                               "PublishDate", "LOGISTICS_NO", "Sort_Number"});
    EXPECT_THROW(reply.GetOrderInfo(main.get(), noMemo.get(), token), EDatasetError);
    // One header and not three: the exception ends the whole fill, so O2 and O3 are not reached.
    EXPECT_EQ(main->RecordCount(), 1);
    EXPECT_EQ(noMemo->State(), DatasetState::Browse);
    EXPECT_TRUE(noMemo->IsEmpty());

    // A creation time that is no date: the rows before it stay.
    const TQueryReceiveOrderInfo bad(u(R"(<r><orders><order orderId="O1" createTime="20240101000000"/>
                                       <order orderId="O2" createTime="20241399000000"/></orders></r>)"),
                                     ErrorClass<TQueryReceiveOrderInfoError>);
    // O1 has the valid time 20240101000000 and is posted. O2 has month 13 and day 99, so the
    // conversion throws while its row is open; that row is cancelled and one record remains. The
    // null line dataset is accepted here, unlike a null header dataset.
    auto rows = orderMain();
    EXPECT_THROW(bad.GetOrderInfo(rows.get(), nullptr, token), EConvertError);
    EXPECT_EQ(rows->State(), DatasetState::Browse);
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(at(*rows, 0, "order_id"), u("O1"));
}

// Fixes the scales used by allot replies: amounts are divided by 100 and shown with two decimals,
// discounts are divided by 10,000,000 and shown as the shortest number.
TEST_F(ReceivedDocuments, MoneyPricesAndDiscountsAreKeptInYuanAndFractions) {
    // 3550 gives 35.50 and 7500000 gives 0.75. A very small discount switches to exponent form, so
    // 123 becomes "1.23e-05". An empty price counts as 0.00, but an empty or absent discount
    // counts as 1, meaning the full price. Blanks and leading zeros are ignored, and attribute
    // names match in either case.
    const struct {
        const char* attributes; // of the allot line
        const char* price;
        const char* discount;
    } cases[] = {
        {R"(price="3550" discount="7500000")", "35.50", "0.75"},
        {R"(price="5" discount="10000000")", "0.05", "1"},
        {R"(price="-120" discount="123")", "-1.20", "1.23e-05"},
        {R"(price="" discount="")", "0.00", "1"},
        {R"(price=" 0042 ")", "0.42", "1"},
        {R"(PRICE="100" DISCOUNT="2500000")", "1.00", "0.25"},
    };
    for (const auto& c : cases) {
        const TQueryReceiveRationInfo reply(
            u(R"(<r><allots><allot allotId="A1" my="" sy=" 99 "><allotItems><allotItem itemId="I1" )") +
                u(c.attributes) + u("/></allotItems></allot></allots></r>"),
            ErrorClass<TXMLErrorMessage>);
        auto main = rationMain();
        auto detail = rationDetail();
        QString token;
        reply.GetRationInfoData(main.get(), detail.get(), token);
        // The header amounts are the same in each round: an empty "my" becomes 0.00, and " 99 " is
        // trimmed and becomes 0.99.
        expectRow(*main, 0, {{"TOTAL_MY", "0.00"}, {"TOTAL_SY", "0.99"}});
        ASSERT_EQ(detail->RecordCount(), 1) << c.attributes;
        expectRow(*detail, 0, {{"price", c.price}, {"discount", c.discount}});
    }
}

// One value that does not read never sinks the reply: its column stays empty and the header carries the
// value as sent, for the store to refuse that document alone.
TEST_F(ReceivedDocuments, AValueThatIsNoNumberIsKeptAsSentWithItsHeader) {
    // Each case spoils one value, either in the second line of the first return or in its header,
    // and names the text expected in DataError.
    struct TCase {
        const char* line;   // attributes of the second line
        const char* header; // attributes of the header
        const char* unread; // what the header carries
    };
    // The carried text is the column name, a tab and the value. The name is that of the dataset
    // column, so "amount" is reported as "reject_amount" and "my" as "TOTAL_MY"; an empty amount
    // is not reported. In the last case the digits do form a number, so the price is carried after
    // scaling by 100, with all its digits, and not in hundredths.
    const TCase cases[] = {
        {R"(price="abc")", "", "price\tabc"},
        {R"(price="NaN")", "", "price\tNaN"},
        {R"(price="Infinity")", "", "price\tInfinity"},
        {R"(discount="7折")", "", "discount\t7折"},
        {R"(discount="NaN")", "", "discount\tNaN"},
        {R"(amount="")", R"(my="Infinity")", "TOTAL_MY\tInfinity"},
        {R"(amount="x2")", "", "reject_amount\tx2"},
        {R"(price="999999999999999999999999")", "", "price\t9999999999999999999999.99"},
    };
    // Each reply has two returns: R1 with a good line RI1 and the spoiled line RI2, then R2 with
    // the good line RJ1. This shows that trouble in one line touches neither its neighbour nor the
    // next document.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        const TQueryReceiveRejectInfo reply(
            u(R"(<r><rejects><reject rejectId="R1" )") + u(c.header) +
                u(R"(><rejectItems><rejectItem itemId="RI1" price="100"/><rejectItem itemId="RI2" )") +
                u(c.line) +
                u(R"(/></rejectItems></reject><reject rejectId="R2"><rejectItems><rejectItem itemId="RJ1" price="100"/>)"
                  R"(</rejectItems></reject></rejects></r>)"),
            ErrorClass<TXMLErrorMessage>);
        // Typed as the local tables are: the money and quantity columns are numbers.
        auto headerTypes = flags;
        headerTypes["TOTAL_MY"] = headerTypes["TOTAL_SY"] = FieldType::Bcd;
        // Built here because the shared header builder has neither the DataError column nor
        // numeric totals.
        auto main =
            MakeDataset({"reject_id", "reject_no", "clientErpRejectId", "CREATE_TIME", "CLIENT_ID",
                         "NetClient_ID", "CLIENT_NAME", "NetClient_Name", "Address", "Linkman", "Telephone",
                         "City", "TOTAL_MY", "TOTAL_SY", "postscript", "IsClient", "IsBook", "DataError"},
                        headerTypes);
        // Numeric columns matter to this test: text columns would accept "abc" as it is, and
        // nothing would need to be carried in the header.
        auto detail = MakeDataset(
            {"reject_id", "item_id", "Book_ID", "RBookID", "Book_Name", "RBookName", "ISBN", "StandISBN",
             "price", "author", "PublishComName", "reject_amount", "discount", "PublishDate", "LOGISTICS_NO",
             "Sort_Number"},
            {{"price", FieldType::Bcd}, {"reject_amount", FieldType::Bcd}, {"discount", FieldType::Bcd}});
        QString token;
        // A value that is no number must not throw, in contrast to a missing column or an
        // impossible creation time, which end the fill.
        ASSERT_NO_THROW(reply.GetRejectInfo(main.get(), detail.get(), token));
        ASSERT_EQ(main->RecordCount(), 2);
        ASSERT_EQ(detail->RecordCount(), 3) << "every line is kept";
        // Letter case is ignored, so "NaN" and "nan" both pass; the column name, the tab and the
        // remaining characters must still agree.
        EXPECT_EQ(at(*main, 0, "DataError").compare(u(c.unread), Qt::CaseInsensitive), 0)
            << at(*main, 0, "DataError").toStdString();
        EXPECT_EQ(at(*main, 1, "DataError"), u("")) << "the sound document carries nothing";
        // A numeric column drops trailing zeros, so 100 hundredths read back as "1" here and not
        // as the "1.00" of an untyped column.
        expectRow(*detail, 0, {{"item_id", "RI1"}, {"price", "1"}});
    }
}

// The attribute value is read without regard to case, and an absent attribute, an error reply or
// an empty text all count as not successful. A caller thus needs an explicit yes before treating a
// document as deleted.
TEST_F(ReceivedDocuments, DeleteRepliesReadSuccessfulAndDefaultToFalse) {
    const struct {
        QString xml;
        bool successful;
    } cases[] = {
        {readFixture("order-delete.xml"), true},
        {u("<r successful=\"TRUE\"/>"), true},
        {u("<r successful=\"false\"/>"), false},
        {u("<r/>"), false},
        {u("<error code=\"5\" message=\"denied\"/>"), false},
        {u(""), false},
    };
    for (const auto& c : cases) {
        TDeleteReceiveOrderInfo order(c.xml, ErrorClass<TXMLErrorMessage>);
        EXPECT_EQ(order.Successful, c.successful) << c.xml.toStdString();
        EXPECT_EQ(order.CheckSuccess(), c.successful);
        const TDeleteReceiveRationInfo allot(c.xml, ErrorClass<TXMLErrorMessage>);
        EXPECT_EQ(allot.Successful, c.successful) << c.xml.toStdString();
    }
    // IsSuccess follows another rule than Successful: a reply without the attribute passes, and an
    // error reply fails. The two are not interchangeable, since "<r/>" gives true here and false
    // above.
    EXPECT_TRUE(TDeleteReceiveRejectInfo(u("<r/>"), ErrorClass<TXMLErrorMessage>).IsSuccess());
    EXPECT_FALSE(
        TDeleteReceiveRejectInfo(u("<error code=\"5\"/>"), ErrorClass<TXMLErrorMessage>).IsSuccess());
}

// The two lists belong together by position: entry n of StatusList is the status of entry n of
// IdList. Comparing them as a pair checks the contents, the order and the equal length at once.
TEST_F(ReceivedDocuments, StatusListsPairIdsAndStatusesInDocumentOrder) {
    using Lists = std::pair<QStringList, QStringList>;
    // Takes the common base type, so one helper serves all the status replies below.
    auto lists = [](const TTableStatusBase& reply) { return Lists{reply.IdList, reply.StatusList}; };
    const QString orders = readFixture("receive-order-status.xml");
    const QString sentOrders = readFixture("sent-order-status.xml");
    const QString allots = readFixture("allot-status.xml");
    const QString rejects = readFixture("reject-status.xml");
    const auto error = ErrorClass<TXMLErrorMessage>;

    EXPECT_EQ(lists(TReceiveOrderStatus(orders, error)), Lists({"O1", "O2"}, {"2", "5"}));
    EXPECT_EQ(lists(TReceiveRationStatus(allots, error)), Lists({"A1", "A2"}, {"1", "3"}));
    // Two reply types read the same allot text and must agree, so a change to how allot statuses
    // are read concerns both.
    EXPECT_EQ(lists(TUpPxStatus(allots, error)), Lists({"A1", "A2"}, {"1", "3"}));
    EXPECT_EQ(lists(TReceiveRejectStatus(rejects, error)), Lists({"R1", "R2"}, {"1", "4"}));
    // The sent-order and sent-return lists read the containers under the root themselves.
    EXPECT_EQ(lists(TUpOrderStatus(sentOrders, error)), Lists({"SO1", "SO2"}, {"1", "3"}));
    // The container in this fixture has no id or status of its own, so one blank entry results,
    // although the returns inside it do have both. The next check puts the attributes on the
    // container and gets them back.
    EXPECT_EQ(lists(TUpRejectStatus(rejects, error)), Lists({""}, {""}));
    EXPECT_EQ(lists(TUpRejectStatus(u("<r><rejects rejectId=\"R5\" status=\"2\"/></r>"), error)),
              Lists({"R5"}, {"2"}));

    // Without a container the lists have no entries at all, which differs from the single blank
    // entry above.
    for (const char* xml : {"<r/>", "<error code=\"1\" message=\"x\"/>", ""}) {
        EXPECT_EQ(lists(TReceiveOrderStatus(u(xml), error)), Lists()) << xml;
        EXPECT_EQ(lists(TUpPxStatus(u(xml), error)), Lists()) << xml;
        EXPECT_EQ(lists(TUpRejectStatus(u(xml), error)), Lists()) << xml;
        EXPECT_EQ(lists(TUpOrderStatus(u(xml), error)), Lists()) << xml;
    }
}

} // namespace
} // namespace tessaro
