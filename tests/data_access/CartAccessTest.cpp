/*
 * Tests the local cart, kept as order headers and lines in state 20000, and its traffic with the
 * platform, which a simulator answers. Most tests append catalogue rows to a shared data set, put
 * the row under the cursor into a cart by supplier and amount, and read the tables back with SQL.
 * The user is the global LogInUserName, so switching it shows that carts stay apart. Two tests run
 * a pair of threads against one cart. The rest cover sending an order, searching the catalogue and
 * fetching recommendation types.
 */
#include "AccessTestSupport.h"
#include "ConvertError.h"
#include "MessageRows.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "subscription/ZDAccessUtils.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace tessaro::test {
namespace {

const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
const QString kRefused = QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");

// The local cart of the platform user "trader"; the catalogue rows stand in for a search page.
class CartAccessTest : public AccessTest {
protected:
    // Logs the user in by setting globals, without a request. The query text becomes the start of
    // the request addresses, which is why userName, password and isCompress lead the keys in the
    // search test.
    void SetUp() override {
        AccessTest::SetUp();
        if (IsSkipped())
            return;
        LogInUserName = QStringLiteral("trader");
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        // NoRow fetches the columns of the line table without any record, so the catalogue rows
        // have the same layout as stored lines.
        reader.GetData(books, DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlFilter::NoRow());
    }
    void TearDown() override {
        // The login globals are shared with the other tests of the program and have to be emptied
        // before the base class cleans up.
        LogInUserName.clear();
        wwwLogInUserOrPassCompress = QString();
        AccessTest::TearDown();
    }

    // Appends a catalogue line and leaves the cursor on it.
    Dataset& book(const QString& rbook, const QString& bookId, const QString& name = "书名") {
        // Rows pile up over a test. A later call with *books therefore uses the row appended last,
        // until the cursor is moved.
        AppendRow(*books, [&] {
            books->FieldByName("RBookID").SetAsString(rbook);
            books->FieldByName("Book_ID").SetAsString(bookId);
            books->FieldByName("RBookName").SetAsString(name);
            books->FieldByName("ISBN").SetAsString("9787000000001");
            books->FieldByName("PRICE").SetAsFloat(12.5);
            books->FieldByName("PublishDate").SetAsString("2014-03-01");
            books->FieldByName("Memo").SetAsString("2014-02-01 10:00:00");
            books->FieldByName("BooKStock").SetAsString("40");
        });
        return *books;
    }
    // Expects true even where nothing changes, such as an amount of 0 for a book the cart does not
    // hold. Refused amounts raise instead and are tested without this helper.
    void set(const QString& supplier, const QString& amount, Dataset& source, bool sheet = false) {
        EXPECT_TRUE(cart.SetOrderNum(supplier, supplier + "名", amount, source, sheet));
    }
    static QString scalar(const QString& sql) {
        const auto rows = DBAccess->OpenDataSet(sql, TSqlParams{});
        // No row gives an empty text, which differs from a count of "0".
        return rows->IsEmpty() ? QString() : rows->Fields(0).AsString();
    }
    // Without a condition this counts the carts of all users, not just those of the current one.
    static QString headers(const QString& where = "1 = 1") {
        return scalar("select count(*) from " + DataTable->GetKX_RECEIVE_ORDER() + " where " + where);
    }
    // "RBookID/Book_ID=amount" of every cart line of the user and supplier, sorted.
    static QStringList lines(const QString& supplier, const QString& user = "trader") {
        // Joins over the header because user and supplier stand there and not on the line. A line
        // or header in another state than 20000 is left out, as is a line without header;
        // orphanLines looks for the latter.
        const auto rows = DBAccess->OpenDataSet(
            "select i.RBookID, i.Book_ID, i.ORDER_AMOUNT from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                " i join " + DataTable->GetKX_RECEIVE_ORDER() +
                " h on h.ORDER_ID = i.ORDER_ID where h.State = 20000 and i.DetailState = 20000 and "
                "h.Operator = :p1 and h.NetClient_ID = :p2 order by 1, 2",
            TSqlParams{user, supplier});
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->Fields(0).AsString() + '/' + rows->Fields(1).AsString() + '=' +
                       rows->Fields(2).AsString();
        return out;
    }
    // An empty source in the catalogue layout, every column text.
    static std::unique_ptr<Dataset> textBook() {
        // The order of these names is the order of values in AppendRecord: the first four are
        // Book_ID, RBookID, ISBN and PRICE, and the seventh is PublishDate.
        std::vector<FieldDef> layout;
        for (const char* name :
             {"Book_ID", "RBookID", "ISBN", "PRICE", "RBookName", "Author", "PublishDate", "PublishComName",
              "LOGISTICS_NO", "PackageSize", "Memo", "BooKStock", "UnPublished"})
            layout.push_back({name});
        return std::make_unique<Dataset>(layout);
    }
    // Finds lines whose header is gone. A cart has to lose both together, or such lines would stay
    // in the table unseen by lines().
    static QString orphanLines() {
        return scalar("select count(*) from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                      " where ORDER_ID not in (select ORDER_ID from " + DataTable->GetKX_RECEIVE_ORDER() +
                      ")");
    }

    // The object under test. It keeps no user of its own as far as these tests go: changing
    // LogInUserName between two calls is enough to change the cart.
    TOrderAccess cart;
    TAccessBase reader;
    TDataSetPtr books;
};

// Follows one cart from first amount to last: the first amount creates header and line, the next
// updates the line, and 0 removes the line and with it the header.
TEST_F(CartAccessTest, AmountsMakeChangeAndEndTheCart) {
    set("S1", "3", book("R1", "B1", "初名"));
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=3"}));
    const auto header =
        DBAccess->OpenDataSet("select * from " + DataTable->GetKX_RECEIVE_ORDER(), TSqlParams{});
    ASSERT_EQ(header->RecordCount(), 1);
    EXPECT_EQ(header->FieldByName("State").AsString(), "20000");
    EXPECT_EQ(header->FieldByName("DetailMemo").AsString(), "图书报订用");
    EXPECT_EQ(header->FieldByName("Operator").AsString(), "trader");
    EXPECT_EQ(header->FieldByName("NetClient_Name").AsString(), "S1名");
    EXPECT_EQ(header->FieldByName("ORDER_ID").AsString().size(), 36);

    // A second amount changes only the amount; the line keeps the columns it was put in with.
    EditRow(*books, [&] { books->FieldByName("RBookName").SetAsString("改名"); });
    set("S1", "5", *books);
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=5"}));
    EXPECT_EQ(scalar("select RBookName from " + DataTable->GetKX_RECEIVE_ORDER_ITEM()), "初名");

    set("S1", "0", *books);
    // R1 was the only line, so the header has to go too; an empty cart is not kept.
    EXPECT_EQ(headers(), "0");
    EXPECT_EQ(scalar("select count(*) from " + DataTable->GetKX_RECEIVE_ORDER_ITEM()), "0");
}

// The user and the supplier together choose the cart. The same book R2 ends up in three carts with
// amounts 2, 1 and 7, and no call may touch the amount of another.
TEST_F(CartAccessTest, OneCartPerUserAndSupplier) {
    EXPECT_EQ(cart.GetBookOrderCount(), "0");
    set("S1", "3", book("R1", "B1"));
    set("S1", "2", book("R2", "B2"));
    set("S2", "1", *books);
    LogInUserName = "other";
    set("S1", "7", *books);
    LogInUserName = "trader";

    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=3", "R2/B2=2"}));
    EXPECT_EQ(lines("S2"), QStringList({"R2/B2=1"}));
    EXPECT_EQ(lines("S1", "other"), QStringList({"R2/B2=7"}));
    EXPECT_EQ(headers("Operator = 'trader'"), "2");
    // Lines, not copies, and only the user's own.
    EXPECT_EQ(cart.GetBookOrderCount(), "3");
    TDataSetPtr carts;
    TDataSetPtr cartLines;
    cart.GetUserCarts(carts, cartLines);
    EXPECT_EQ(carts->RecordCount(), 2);
    EXPECT_GE(carts->FieldIndex("QQ"), 0);
    EXPECT_EQ(cartLines->RecordCount(), 3);

    // Removing a book the cart does not hold changes nothing; nor does an empty amount.
    set("S1", "0", book("R9", "B9"));
    set("S1", "", *books);
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=3", "R2/B2=2"}));
    // Two carts of trader and one of the other user; asking to remove R9 made no header and
    // dropped none.
    EXPECT_EQ(headers(), "3");
}

// The last argument of SetOrderNum tells that the source is a subscription sheet, whose columns
// have other names: qml_book_id goes to RBookID, inventamount to BooKStock and temp_book to
// UnPublished.
TEST_F(CartAccessTest, SheetLinesUseTheirOwnColumns) {
    TZDAccess sheets;
    TDataSetPtr sheet;
    sheets.IniItemData(sheet);
    AppendRow(*sheet, [&] {
        sheet->FieldByName("book_id").SetAsString("B7");
        sheet->FieldByName("qml_book_id").SetAsString("R7");
        sheet->FieldByName("book_name").SetAsString("征订书");
        sheet->FieldByName("price").SetAsFloat(8.8);
        sheet->FieldByName("publish_name").SetAsString("出版社");
        sheet->FieldByName("logistics_no").SetAsString("L7");
        sheet->FieldByName("packgesize").SetAsString("20");
        sheet->FieldByName("inventamount").SetAsString("99");
        sheet->FieldByName("temp_book").SetAsString("1");
        // Both layouts have a column of this name, but the sheet's text must not be carried over;
        // the expected list holds an empty Memo.
        sheet->FieldByName("Memo").SetAsString("not a cart memo");
    });
    set("S1", "4", *sheet, true);
    const auto line =
        DBAccess->OpenDataSet("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlParams{});
    ASSERT_EQ(line->RecordCount(), 1);
    const QStringList expected = {
        "RBookID=R7",      "BOOK_ID=B7",       "RBookName=征订书", "PRICE=8.8",     "PublishComName=出版社",
        "LOGISTICS_NO=L7", "PackageSize=20",   "BooKStock=99",     "UnPublished=1", "Memo=",
        "ORDER_AMOUNT=4",  "DetailState=20000"};
    for (const QString& pair : expected) {
        const QString column = pair.section('=', 0, 0);
        // Compares the whole "column=value" text, so that a failure names the column as well as
        // the value.
        EXPECT_EQ(column + '=' + line->FieldByName(column).AsString(), pair);
    }
    // No publishing date is NULL, never a made-up date.
    EXPECT_TRUE(line->FieldByName("PublishDate").IsNull());
}

// Covers how texts and missing values reach typed columns. A value that cannot be converted has to
// raise before anything is written, so the cart stays as it was.
TEST_F(CartAccessTest, ValuesAreConvertedBeforeTheyAreWritten) {
    EditRow(book("R1", "B1"), [&] {
        // Cleared fields are NULL rather than empty or zero, and have to arrive as NULL in the
        // stored line.
        books->FieldByName("PRICE").Clear();
        books->FieldByName("PublishDate").Clear();
    });
    set("S1", " 2 ", *books);
    const auto line =
        DBAccess->OpenDataSet("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlParams{});
    EXPECT_TRUE(line->FieldByName("PRICE").IsNull());
    EXPECT_TRUE(line->FieldByName("PublishDate").IsNull());
    // The amount was given as " 2 ": blanks around the number are dropped, unlike the text after
    // it in "3 本", which is refused.
    EXPECT_EQ(line->FieldByName("ORDER_AMOUNT").AsString(), "2");

    // Refused values change nothing, neither the amount nor a new book.
    for (const QString amount : {"2.5", "abc", "1e3", "3 本"}) {
        SCOPED_TRACE(amount.toStdString());
        EXPECT_THROW(cart.SetOrderNum("S1", "S1名", amount, *books, false), EConvertError);
        // Appends a book that is not in the cart; a refused amount must not create its line
        // either.
        EXPECT_THROW(cart.SetOrderNum("S1", "S1名", amount, book("R2", "B2"), false), EConvertError);
    }
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=2"}));

    // Texts are read as the server would read them.
    auto texts = textBook();
    // Price and date are given as text here and have to be stored as a number and a date; the
    // other columns stay empty texts.
    texts->AppendRecord({"B4", "R4", "", "9.90", "", "", "2015-06-07", "", "", "", "", "", ""});
    set("S1", "1", *texts);
    const auto typed = DBAccess->OpenDataSet(
        "select PRICE, PublishDate from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " where RBookID = 'R4'",
        TSqlParams{});
    EXPECT_DOUBLE_EQ(typed->FieldByName("PRICE").AsFloat(), 9.9);
    EXPECT_EQ(typed->FieldByName("PublishDate").AsDateTime().date(), QDate(2015, 6, 7));
    // R4 is already in the cart, where a new amount changes nothing but the amount. The unreadable
    // price still raises, and the amount stays 1 instead of becoming 5.
    EditRow(*texts, [&] { texts->FieldByName("PRICE").SetAsString("九元"); });
    EXPECT_THROW(cart.SetOrderNum("S1", "S1名", "5", *texts, false), EConvertError);
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=2", "R4/B4=1"}));
}

// The pairs overlap on purpose: R1 and B2 each occur twice, so comparing the two columns
// separately would give another result than comparing them row by row.
TEST_F(CartAccessTest, RemovalTakesEachRowsOwnBook) {
    for (const auto& [rbook, bookId] :
         {std::pair{"R1", "B1"}, {"R1", "B2"}, {"R2", "B2"}, {"R3", "B3"}, {"R3", "B4"}})
        set("S1", "1", book(rbook, bookId));
    // Deletion needs just these two columns from the data set it is given. With the rows below,
    // four of the five lines go.
    Dataset sent({{"RBookID"}, {"Book_ID"}});
    sent.AppendRecord({"R1", "B1"});
    sent.AppendRecord({"R2", "B2"});
    sent.AppendRecord({"R3", ""}); // no Book_ID: every line of R3
    cart.DeleteBookOrder("S1", sent);
    // (R1,B2) was not sent and stays, although R1 and B2 each were.
    EXPECT_EQ(lines("S1"), QStringList({"R1/B2=1"}));

    Dataset last({{"RBookID"}, {"Book_ID"}});
    last.AppendRecord({"R1", "B2"});
    // S9 has no cart at all; the call must neither raise nor reach the same book in the cart of
    // S1.
    cart.DeleteBookOrder("S9", last); // another supplier's cart: nothing
    EXPECT_EQ(lines("S1"), QStringList({"R1/B2=1"}));
    cart.DeleteBookOrder("S1", last);
    // The last line has gone, so the header is dropped just as it is after an amount of 0.
    EXPECT_EQ(headers(), "0");
}

// A supplier name empties that one cart, an empty name empties the user's remaining carts. In both
// cases the lines have to go along with their headers.
TEST_F(CartAccessTest, EmptyingCartsLeavesOtherUsersAlone) {
    set("S1", "1", book("R1", "B1"));
    set("S2", "1", *books);
    set("S3", "1", *books);
    LogInUserName = "other";
    set("S1", "1", *books);
    LogInUserName = "trader";

    cart.DeleteAllBookOrder("S2");
    EXPECT_EQ(lines("S2"), QStringList());
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=1"}));
    cart.DeleteAllBookOrder("");
    EXPECT_EQ(headers("Operator = 'trader'"), "0");
    // The other user's cart is with the same supplier and holds the same book, so only the user
    // name keeps it from being deleted.
    EXPECT_EQ(lines("S1", "other"), QStringList({"R1/B1=1"}));
    EXPECT_EQ(orphanLines(), "0");
    // Calling it again without any cart must not raise.
    cart.DeleteAllBookOrder(""); // nothing left: nothing happens
}

// Writes the cart's amounts into rows that are on display. R3 is only in the other user's cart, so
// its row has to stay blank although the amount 9 is in the table.
TEST_F(CartAccessTest, CatalogueAndSheetLinesShowTheCart) {
    set("S1", "3", book("R1", "B1"));
    set("S1", "6", book("R2", "B2"));
    LogInUserName = "other";
    set("S1", "9", book("R3", "B3"));
    LogInUserName = "trader";

    // Starts from the middle row: the result must cover row 1 as well, not just the rows from the
    // cursor onwards.
    books->SetRecNo(2);
    cart.ShowBookOrderCount("S1", *books);
    EXPECT_EQ(ColumnValues(*books, "ORDER_AMOUNT"), QStringList({"3", "6", ""}));
    EXPECT_EQ(ColumnValues(*books, "IsSelect"), QStringList({"1", "1", ""}));

    TZDAccess sheets;
    TDataSetPtr sheet;
    sheets.IniItemData(sheet);
    // Another order than in the cart, so that amounts have to be found by book and not by
    // position.
    for (const auto& [rbook, bookId] : {std::pair{"R2", "B2"}, {"R3", "B3"}, {"R1", "B1"}})
        AppendRow(*sheet, [&] {
            sheet->FieldByName("qml_book_id").SetAsString(rbook);
            sheet->FieldByName("book_id").SetAsString(bookId);
            // Left over from an earlier display. R3 is not in the cart, so its value must be
            // cleared and not merely skipped.
            sheet->FieldByName("TempNum").SetAsString("old");
        });
    cart.ShowBookOrderCountByZD("S1", *sheet);
    // Filling in the amounts ends on the first row, while the appending before it had left the
    // cursor further down.
    EXPECT_EQ(sheet->RecNo(), 1);
    EXPECT_EQ(ColumnValues(*sheet, "TempNum"), QStringList({"6", "", "3"}));
}

TEST_F(CartAccessTest, TwoStationsOfOneUserKeepOneCart) {
    // Each station toggles its own book of the same supplier, so the header is made and dropped
    // over and over under both; the first ends on an amount, the second on none.
    const auto station = [](const QString& rbook, int rounds) {
        // Each thread has its own source row and its own access object; the shared data set of the
        // fixture has one cursor and is not used here.
        auto source = textBook();
        source->AppendRecord({"B" + rbook, rbook, "", "", "", "", "", "", "", "", "", "", ""});
        TOrderAccess access;
        // Even rounds set the amount i + 1, odd rounds take the book out. With 61 rounds the last
        // i is 60 and leaves 61; with 60 rounds the last i is 59 and leaves nothing.
        for (int i = 0; i < rounds; ++i)
            access.SetOrderNum("S1", "S1名", i % 2 == 0 ? QString::number(i + 1) : "0", *source, false);
    };
    std::thread first([&] { EXPECT_NO_THROW(station("RA", 61)); });
    std::thread second([&] { EXPECT_NO_THROW(station("RB", 60)); });
    // Both threads must be joined before the tables are read, and a std::thread destroyed unjoined
    // would end the program.
    first.join();
    second.join();
    EXPECT_EQ(headers(), "1");
    // Were a header dropped while the other station was adding its line, that line would be left
    // here without a cart.
    EXPECT_EQ(orphanLines(), "0");
    EXPECT_EQ(lines("S1"), QStringList({"RA/BRA=61"}));
}

TEST_F(CartAccessTest, TwoWritersOfOneBookLeaveOneLine) {
    // Both stations put the same book in the same cart over and over, each now and then taking it out
    // again, so that header and line are made afresh under both: no index keeps the line single, only
    // the header's lock does.
    const auto station = [](int first, int rounds) {
        auto source = textBook();
        source->AppendRecord({"BRX", "RX", "", "", "", "", "", "", "", "", "", "", ""});
        TOrderAccess access;
        // Each seventh round removes the book. The last round is i = 79, and 79 % 7 is 2, so both
        // stations end on an amount: 1 + 79 = 80 and 1000 + 79 = 1079.
        for (int i = 0; i < rounds; ++i)
            access.SetOrderNum("S1", "S1名", i % 7 == 6 ? "0" : QString::number(first + i), *source, false);
    };
    std::thread first([&] { EXPECT_NO_THROW(station(1, 80)); });
    std::thread second([&] { EXPECT_NO_THROW(station(1000, 80)); });
    first.join();
    second.join();
    EXPECT_EQ(headers(), "1");
    EXPECT_EQ(orphanLines(), "0");
    const QStringList left = lines("S1");
    // A second line would mean that both stations found no line and each inserted one.
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    // Which station finishes last is open, so both final amounts are accepted. Any other number
    // would be a write that came through after a later one.
    EXPECT_TRUE(left.front() == "RX/BRX=80" || left.front() == "RX/BRX=1079") << left.front().toStdString();
}

// Sends header and lines as one message and checks address, query and XML. Neither an accepted nor
// a refused upload removes the cart; that is left to the caller.
TEST_F(CartAccessTest, SendingACartIsOneOrderUpload) {
    set("S1", "3", book("R1", "B1"));
    set("S1", "2", book("R2", ""));
    TDataSetPtr header, items;
    reader.GetData(header, DataTable->GetKX_RECEIVE_ORDER(), TSqlFilter::Equal("State", 20000));
    reader.GetData(items, DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlFilter::Equal("DetailState", 20000));
    // The query gives no fixed order, while the checks below expect R1 as the first item and R2 as
    // the second.
    items->Sort("RBookID");
    EditRow(*header, [&] {
        // Changed in the data set only and not saved, so the postscript in the message proves that
        // the header passed in is what gets sent.
        header->FieldByName("POSTSCRIPT").SetAsString("尽快发货");
        header->FieldByName("CREATE_TIME").SetAsString("2014-03-05 10:20:30");
    });

    sim().sim.setUrlReply("/sendOrder.html", kAccepted);
    EXPECT_TRUE(cart.DoUpBookOrder(*header, *items));
    ASSERT_EQ(sim().sim.requestCount(), 1);
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Path, "/sendOrder.html");
    // The login part comes first in the query, so only the end is compared.
    EXPECT_TRUE(request.RawQuery.endsWith("&callType=1&orderType=2")) << request.RawQuery.toStdString();
    QVXmlDocument doc;
    doc.readFromString(request.Message);
    const std::vector<QVXmlNode> orders = doc.root().child(u"body").children(u"order");
    // Needs to be an ASSERT, since orders[0] is read right after it.
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].attribute(u"supplierId"), "S1");
    EXPECT_EQ(orders[0].attribute(u"supplierName"), "S1名");
    EXPECT_EQ(orders[0].attribute(u"postscript"), "尽快发货");
    // The attributes stand in the order of the upload's field list.
    const QRegularExpression names(QStringLiteral("\\s([A-Za-z]+)=\""));
    // Cuts the message down to the first item: from its opening tag up to the next "/>". Otherwise
    // the names would be collected once more for the second item.
    const QString itemText = request.Message.mid(request.Message.indexOf("<orderItem"));
    QStringList attributes;
    for (auto m = names.globalMatch(itemText.left(itemText.indexOf("/>"))); m.hasNext();)
        attributes << m.next().captured(1);
    EXPECT_EQ(attributes, QStringList({"qmlBookId",       "amount",         "isbn",        "bookName",
                                       "price",           "discount",       "erpBookId",   "author",
                                       "publishComCode",  "codeErpCatalog", "publishDate", "binding",
                                       "format",          "edition",        "pageNum",     "publishComName",
                                       "localCreateTime", "localBookCode",  "packageSize", "orderNo",
                                       "bookId",          "unpublished"}));
    const std::vector<QVXmlNode> items0 = orders[0].children(u"orderItem");
    ASSERT_EQ(items0.size(), 2u);
    EXPECT_EQ(items0[0].attribute(u"qmlBookId"), "R1");
    EXPECT_EQ(items0[0].attribute(u"amount"), "3");
    // The cart's Book_ID travels as bookId; erpBookId is sent too, but empty.
    EXPECT_EQ(items0[0].attribute(u"erpBookId"), "");
    EXPECT_EQ(items0[0].attribute(u"bookId"), "B1");
    EXPECT_EQ(items0[1].attribute(u"qmlBookId"), "R2");

    // A refused order leaves the cart as it was.
    sim().sim.setUrlReply("/sendOrder.html", kRefused);
    EXPECT_FALSE(cart.DoUpBookOrder(*header, *items));
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=3", "R2/=2"}));
    // Without a connection the upload returns false and does not raise.
    FInternetState = false;
    EXPECT_FALSE(cart.DoUpBookOrder(*header, *items));
}

// Some values carry blanks at their ends, to show where the reader trims them. The second book has
// no price, dates or stock, so missing attributes are covered too.
const QString kCatalogue = QStringLiteral(
    "<message><head successful=\"1\"/><body><bookResult>"
    "<Suppliers><Supplier SupplierId=\" S1 \" SupplierName=\"甲\" MatchBookAmount=\"12\"/>"
    "<Supplier SupplierId=\"S2\" SupplierName=\" 乙\" MatchBookAmount=\"3 \"/></Suppliers>"
    "<books supplierId=\" S1 \" defaultOrderBy=\" createTime desc \">"
    "<book bookId=\"B1\" qmlBookId=\"R1\" isbn=\"9787500000001\" price=\"12.50\" bookName=\"书一\" "
    "publishDate=\"20140301\" localCreateTime=\"20140201103000\" invenAmount=\"40\" pageNum=\"300\"/>"
    "<book bookId=\"B2\" qmlBookId=\"R2\" bookName=\"书二\"/>"
    "</books></bookResult></body></message>");

// A search fills four things at once: the supplier summary, the search record, a cart header for
// the supplier and the book rows. The rows are tied to that header by id and state.
TEST_F(CartAccessTest, CatalogueSearchSendsEveryKeyAndStampsACart) {
    sim().sim.setUrlReply("/combook.html", kCatalogue);
    TDataSetPtr suppliers;
    reader.GetData(suppliers, DataTable->GetKX_RECEIVE_ORDER(), TSqlFilter::NoRow());
    TBookOrderRecord search;
    search.KeyWord = "a&b=c 中";
    search.BeginCreateTime = "2014-01-01";
    search.EndCreateTime = "2014-02-01";
    search.BeginPrice = "1.00";
    search.PageNo = "1";
    search.PageSize = "20";
    QString match = "old";
    ASSERT_TRUE(cart.GetOrderBook(search, *suppliers, *books, match));

    const TRecordedRequest request = sim().sim.lastRequest();
    QStringList keys;
    // Criteria that were left empty are sent as well, so the list holds more keys than the test
    // has set.
    for (const auto& [name, value] : request.Query)
        keys << name;
    EXPECT_EQ(keys, QStringList({"userName",       "password",         "isCompress",     "keyWord",
                                 "supplierId",     "bookName",         "isbn",           "erpBookCode",
                                 "publishCompany", "beginPublishDate", "endPublishDate", "beginCreateTime",
                                 "endCreateTime",  "author",           "beginPrice",     "endPrice",
                                 "codeErpCatalog", "commendType",      "pageNo",         "pageSize",
                                 "orderBy"}));
    // Unescaped, the & would end the value at "a" and start a key named b. The full text coming
    // back shows that it was encoded.
    EXPECT_EQ(request.value("keyWord"), "a&b=c 中");
    EXPECT_EQ(request.value("beginCreateTime"), "2014-01-01");
    EXPECT_EQ(request.value("endCreateTime"), "2014-02-01");
    EXPECT_EQ(request.value("orderBy"), "");

    // One "id,name,amount" entry for each supplier, joined by semicolons and trimmed. The earlier
    // content "old" is replaced, not extended.
    EXPECT_EQ(match, "S1,甲,12;S2,乙,3");
    EXPECT_EQ(search.SupplierId, "S1");
    // No order was asked for, so the trimmed default from the reply is written back into the
    // search record.
    EXPECT_EQ(search.OrderBy, "createTime desc");
    ASSERT_EQ(suppliers->RecordCount(), 1);
    const QString id = suppliers->FieldByName("ORDER_ID").AsString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(suppliers->FieldByName("Operator").AsString(), "trader");
    EXPECT_EQ(suppliers->FieldByName("State").AsString(), "20000");
    // Unlike the search record, the header keeps the id with its blanks as received.
    EXPECT_EQ(suppliers->FieldByName("NetClient_ID").AsString(), " S1 ");
    EXPECT_EQ(ColumnValues(*books, "ORDER_ID"), QStringList({id, id}));
    EXPECT_EQ(ColumnValues(*books, "DetailState"), QStringList({"20000", "20000"}));
    EXPECT_EQ(ColumnValues(*books, "RBookID"), QStringList({"R1", "R2"}));
    // The reply's 20140201103000 becomes a readable date and time. The value belongs to B1, so the
    // cursor stands on the first book after the search.
    EXPECT_EQ(books->FieldByName("Memo").AsString(), "2014-02-01 10:30:00");
    EXPECT_EQ(books->FieldByName("BooKStock").AsString(), "40");
    EXPECT_EQ(books->FieldByName("PageCount").AsString(), "300");

    // A chosen order stays; the catalogue lines go straight into the cart.
    search.OrderBy = "price";
    cart.GetOrderBook(search, *suppliers, *books, match);
    EXPECT_EQ(sim().sim.lastRequest().value("orderBy"), "price");
    EXPECT_EQ(search.OrderBy, "price");
    // The cart takes the row under the cursor, so the test moves to R1 itself before adding it.
    books->First();
    set("S1", "2", *books);
    EXPECT_EQ(lines("S1"), QStringList({"R1/B1=2"}));
}

// Both a server error and a missing connection must give false and leave the match text, the
// search record and the two data sets as they were.
TEST_F(CartAccessTest, FailedSearchChangesNothing) {
    TDataSetPtr suppliers;
    reader.GetData(suppliers, DataTable->GetKX_RECEIVE_ORDER(), TSqlFilter::NoRow());
    TBookOrderRecord search;
    search.SupplierId = "S1";
    QString match = "old";
    sim().sim.injectFault(TFault::Http500, 5);
    EXPECT_FALSE(cart.GetOrderBook(search, *suppliers, *books, match));
    FInternetState = false;
    // A good reply is ready this time, so the lost connection is what makes the search fail.
    sim().sim.setUrlReply("/combook.html", kCatalogue);
    EXPECT_FALSE(cart.GetOrderBook(search, *suppliers, *books, match));
    EXPECT_EQ(match, "old");
    EXPECT_EQ(search.SupplierId, "S1");
    EXPECT_EQ(search.OrderBy, "");
    EXPECT_TRUE(suppliers->IsEmpty());
    EXPECT_TRUE(books->IsEmpty());
}

// The text form trims codes and titles, while the list form keeps them as received, as in " c2"
// and "t2 ". Both append to what the caller passes in.
TEST_F(CartAccessTest, RecommendationTypesInBothForms) {
    sim().sim.setUrlReply("/combookCommendType.html",
                          "<message><head successful=\"1\"/><body><commendTypes>"
                          "<commendType code=\"c1\" title=\"t1\"/><commendType code=\" c2\" title=\"t2 \"/>"
                          "</commendTypes></body></message>");
    QString text;
    EXPECT_TRUE(cart.GetComBookType("S&1", text));
    EXPECT_EQ(text, "c1,t1;c2,t2");
    EXPECT_EQ(sim().sim.lastRequest().value("supplierId"), "S&1");
    EXPECT_TRUE(cart.GetComBookType("S1", text));
    // The second call adds to the first result, with a semicolon between them and without removing
    // duplicates. A caller who wants a fresh list has to clear the text first.
    EXPECT_EQ(text, "c1,t1;c2,t2;c1,t1;c2,t2");
    QStringList codes{"c0"}, titles{"t0"};
    EXPECT_TRUE(cart.GetComBookType("S1", codes, titles));
    EXPECT_EQ(codes, QStringList({"c0", "c1", " c2"}));
    EXPECT_EQ(titles, QStringList({"t0", "t1", "t2 "}));

    // A successful reply without any types counts as failure, and the caller's text is not
    // touched.
    sim().sim.setUrlReply("/combookCommendType.html", "<message><head successful=\"1\"/><body/></message>");
    text = "kept";
    EXPECT_FALSE(cart.GetComBookType("S1", text));
    EXPECT_EQ(text, "kept");
}

// The picker gets columns without rows and fills them itself, so appending has to work without a
// table behind it.
TEST_F(CartAccessTest, SupplierPickerLayoutIsEmptyAndEditable) {
    TDataSetPtr fellows;
    cart.GetFellowOfSupplierDataSet(fellows);
    ASSERT_TRUE(fellows);
    EXPECT_TRUE(fellows->IsEmpty());
    // Gives a single value for a row with more columns; it lands in the first one, COMPANY_ID.
    fellows->AppendRecord({"P1"});
    EXPECT_EQ(fellows->FieldByName("COMPANY_ID").AsString(), "P1");
    EXPECT_NE(fellows->FindField("Company_Type"), nullptr);
}

} // namespace
} // namespace tessaro::test
