#include "OrderingFixture.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingForms.h"
#include "ordering/OrderingRules.h"
#include "ordering/fmBookOrder.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace tessaro::test {
namespace {

/// A catalogue page of ACount books B1.. with the reply's supplier summary.
QString Catalogue(int ACount, const QString& ASupplier = QStringLiteral("S1"),
                  const QString& ADefaultOrder = QStringLiteral("localCreateTime_desc")) {
    // Book i has the ids Bi and Ri and the price 10 + i, so B2 costs 12, the price the cart test
    // stores for it. The third book is the one marked unpublished.
    QString books;
    for (int i = 1; i <= ACount; ++i)
        books += QStringLiteral("<book bookId=\"B%1\" qmlBookId=\"R%1\" isbn=\"97870000000%1\" price=\"%2\" "
                                "bookName=\"书%1\" publishComName=\"人民文学出版社\" invenAmount=\"9\" "
                                "unpublished=\"%3\"/>")
                     .arg(i)
                     .arg(10 + i)
                     .arg(i == 3 ? "1" : "0");
    // The supplier summary is fixed at 17 and 4 whatever ACount is. The second name contains a
    // comma, so a summary split at each comma would break it.
    return "<message><head successful=\"1\"/><body><bookResult><Suppliers>"
           "<Supplier SupplierId=\"S1\" SupplierName=\"甲社\" MatchBookAmount=\"17\"/>"
           "<Supplier SupplierId=\"S2\" SupplierName=\"乙,社\" MatchBookAmount=\"4\"/></Suppliers>"
           "<books supplierId=\"" +
           ASupplier + "\" defaultOrderBy=\"" + ADefaultOrder + "\">" + books +
           "</books></bookResult></body></message>";
}

/// A page of subscription sheets: the rows' states in order; row i is "A<i>".
QString Sheets(const QStringList& AStates) {
    // Sheets belong to supplier P1, not to S1 or S2 of the catalogue, and are numbered from 1, so
    // row index 0 is sheet A1.
    QString rows;
    for (int i = 0; i < AStates.size(); ++i)
        rows += QStringLiteral("<aforder aforderId=\"A%1\" aforderNo=\"Z%1\" aforderTitle=\"春季征订%1\" "
                               "supplierId=\"P1\" supplierName=\"甲社\" createTime=\"20140305102030\" "
                               "status=\"%2\"/>")
                    .arg(i + 1)
                    .arg(AStates[i]);
    return "<message><head successful=\"1\"/><body><aforderList>" + rows + "</aforderList></body></message>";
}

// Entries end at semicolons; the id runs to the first comma and the count follows the last, so
// "S2,乙,社,4" keeps the name 乙,社. The entry with an empty id is dropped, and "S3,丙" stays with an
// empty count, leaving three of four.
TEST(BookOrderRules, SupplierSummary) {
    const auto entries = ParseSupplierSummary(QStringLiteral("S1,甲社,17;S2,乙,社,4;,无号,1;S3,丙"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Id, "S1");
    EXPECT_EQ(entries[0].Name, "甲社");
    EXPECT_EQ(entries[0].Count, "17");
    EXPECT_EQ(entries[1].Name, "乙,社");
    EXPECT_EQ(entries[1].Count, "4");
    EXPECT_EQ(entries[2].Id, "S3");
    EXPECT_EQ(entries[2].Name, "丙");
    EXPECT_EQ(entries[2].Count, "");
    EXPECT_TRUE(ParseSupplierSummary(QString()).empty());
}

TEST(BookOrderRules, SheetStateAfterTheSheetToOrderDialog) {
    // An empty next means that the state stays as it is. An unseen sheet becomes "1" when the
    // dialog ends without a result, result "2" turns "0" or "1" into "2", and an ordered sheet
    // never goes back.
    struct Case {
        const char* state;
        const char* result;
        const char* next;
    };
    for (const Case& c : std::vector<Case>{{"0", "", "1"},
                                           {"0", "2", "2"},
                                           {"1", "", ""},
                                           {"1", "1", ""},
                                           {"1", "2", "2"},
                                           {"2", "", ""},
                                           {"2", "1", ""}})
        EXPECT_EQ(SheetStateAfterOrder(c.state, c.result), QString::fromLatin1(c.next))
            << c.state << "/" << c.result;
    EXPECT_EQ(SheetStateText("0"), "未查看");
    EXPECT_EQ(SheetStateText("1"), "已查看");
    EXPECT_EQ(SheetStateText("2"), "已报订");
}

// The pair holds the sort button's index and its arrow. The _desc suffix makes the arrow
// descending, a bare key ascending, and a key that belongs to no button gives index -1.
TEST(BookOrderRules, DefaultKeysShowTheirOwnDirection) {
    EXPECT_EQ(BookOrderDefaultSortPicture("price"), std::make_pair(2, TSortPicture::Ascending));
    EXPECT_EQ(BookOrderDefaultSortPicture("localBookCodeForSort_desc"),
              std::make_pair(3, TSortPicture::Descending));
    EXPECT_EQ(BookOrderDefaultSortPicture("other").first, -1);
}

// Owns the form and the records of its two callbacks. The callbacks capture the fixture, so the
// form must not outlive it; TearDown therefore releases the form before the base part.
class BookOrderTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        if (IsSkipped())
            return;
        // These are the successful defaults. A test that needs a refusal, an empty page or other
        // rows replaces the reply for that address before the click that sends the request.
        sim().setUrlReply("/combook.html", Catalogue(17));
        sim().setUrlReply("/combookCommendType.html",
                          "<message><head successful=\"1\"/><body><commendTypes>"
                          "<commendType code=\"T1\" title=\"新书\"/><commendType code=\"T2\" title=\"畅销\"/>"
                          "</commendTypes></body></message>");
        sim().setUrlReply("/aforder.html", Sheets({"0", "1", "2", "0"}));
        sim().setUrlReply("/aforder/updateStatus.html", kOrderAccepted);
        sim().setUrlReply("/aforder/delete.html", kOrderAccepted);
        sim().setUrlReply("/sendOrder.html", "<message><head successful=\"1\"/><body><sendOrders>"
                                             "</sendOrders></body></message>");
    }
    void TearDown() override {
        form.reset();
        OrderingTest::TearDown();
    }
    /// Opened by its key as the main window does.
    TfrmBookOrder& Open() {
        // The first callback plays the supplier picker: it notes the show type and always chooses
        // S2. The second plays the modal dialogs: it notes key and parameter and returns
        // modalResult, which a test may change between calls.
        std::map<QString, TFormFactory> registry;
        RegisterOrderingForms(
            registry,
            [this](QWidget*, int AShowType, QString& AId, QString& AName) {
                pickerShowTypes.push_back(AShowType);
                AId = QStringLiteral("S2");
                AName = QStringLiteral("乙,社");
                return 1;
            },
            [this](QWidget*, const QString& AKey, const QVariant& AParam) {
                modalKeys << AKey;
                modalParam = AParam;
                return modalResult;
            });
        // The registry is local and is needed just for this one creation; the form itself passes
        // to the fixture with its own deleter.
        form.reset(dynamic_cast<TfrmBookOrder*>(registry.at("TfrmBookOrder")(nullptr, QVariant())));
        EXPECT_EQ(frmBookOrder, form.get());
        form->show();
        Pump(100);
        return *form;
    }
    static QString Key(const TRecordedRequest& ARequest, const QString& AName) {
        for (const auto& [name, value] : ARequest.Query)
            if (name == AName)
                return value;
        for (const auto& [name, value] : ARequest.Parts)
            if (name == AName)
                return QString::fromUtf8(value);
        return QStringLiteral("<none>");
    }
    // Needs at least one request at the address, since back() on an empty list is undefined. Tests
    // that expect none check the list itself.
    TRecordedRequest Last(const QString& APath) const { return RequestsAt(APath).back(); }
    // ARow counts from 0. The value is read by position, so the current record does not move.
    QString Amount(int ARow) const {
        const Dataset& rows = form->BookRows();
        return rows.ValueAt(ARow, rows.FieldIndex("ORDER_AMOUNT")).toString();
    }
    // Lists the states in row order, which lets one comparison show both the changed row and that
    // its neighbours were left alone.
    QStringList SheetStates() const {
        QStringList states;
        const Dataset& list = *form->SheetList();
        for (int row = 0; row < list.RecordCount(); ++row)
            states << list.ValueAt(row, list.FieldIndex("TOTAL_STATUS")).toString();
        return states;
    }
    // Record numbers start at 1, hence ARow + 1. The ticked row becomes the current record, and
    // earlier ticks stay, so calls add up.
    void TickSheet(int ARow) {
        Dataset& list = *form->SheetList();
        list.SetRecNo(ARow + 1);
        EditRow(list, [&] { list.FieldByName("IsSelect").SetAsBoolean(true); });
    }

    std::vector<int> pickerShowTypes;
    QStringList modalKeys;
    QVariant modalParam;
    // Zero unless a test sets it; the form receives this as the result of the modal dialog.
    int modalResult = 0;
    std::unique_ptr<TfrmBookOrder, TFormDeleter> form;
};

TEST_F(BookOrderTest, OpensOnTheCatalogueTabAndLoadsNothing) {
    TfrmBookOrder& ordering = Open();
    EXPECT_EQ(ordering.windowTitle(), "图书报订");
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->currentIndex(), 0);
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->tabText(0), " 根据供应商图书报订 ");
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->tabText(1), "根据供应商征订单报订");
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->tabText(2), "     我发出的报订单      ");
    // Opening must cost no request: the catalogue and the sheets wait for a search, the sent
    // orders for their tab.
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_FALSE(ordering.cbbRecommendFilter->isEnabled());
    EXPECT_FALSE(ordering.cxbtnNextPage->isEnabled());
    EXPECT_FALSE(ordering.Sheets().DeleteButton->isEnabled());
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(ordering.edtEndPublishDate->text(), today);
    EXPECT_EQ(ordering.Sheets().EndBox->text(), today);
    // The supplier boxes cannot be typed into, so the name shown cannot drift from the supplier id
    // behind it.
    for (QLineEdit* box : {ordering.cxedtSupplier, ordering.Sheets().SupplierBox,
                           ordering.frmSendOrderTab->Page().SupplierBox})
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();

    // The message with wParam 1 brings the sent orders forward, which loads them.
    EXPECT_EQ(SendWindowMessage(ordering.Handle(), TWindowMessage{WM_CART_REFRESH_CLOSE, 2, 0, {}, {}}), 0);
    // With wParam 2 the message is answered with 0 but the tab stays; only the next one, with
    // wParam 1, switches to it.
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->currentIndex(), 0);
    SendWindowMessage(ordering.Handle(), TWindowMessage{WM_CART_REFRESH_CLOSE, 1, 0, {}, {}});
    EXPECT_EQ(ordering.cxpgcntrlBookOrder->currentIndex(), 2);
    ASSERT_EQ(RequestsAt("/sendOrder.html").size(), 1u);
    // The boxes show dates as yyyy-MM-dd, but the request carries them without dashes.
    EXPECT_EQ(Key(Last("/sendOrder.html"), "endCreateDate"), QDate::currentDate().toString("yyyyMMdd"));
}

TEST_F(BookOrderTest, ASearchWithoutASupplierTakesTheFirstOfTheSummary) {
    TfrmBookOrder& ordering = Open();
    // The blanks around the keyword must reach the server unchanged. The prices are normalised:
    // 12.5 is sent as 12.50 while its box keeps the typed text, and 0 counts as no limit, so it is
    // sent empty and its box is cleared.
    ordering.cxedtcomplexCond->setText(QStringLiteral(" 红楼 "));
    ordering.edtBeginPrice->setText("12.5");
    ordering.edtEndPrice->setText("0");
    ordering.btnSearchBookClick();
    const TRecordedRequest request = Last("/combook.html");
    EXPECT_EQ(Key(request, "supplierId"), "");
    EXPECT_EQ(Key(request, "keyWord"), " 红楼 ");
    EXPECT_EQ(Key(request, "beginPrice"), "12.50");
    EXPECT_EQ(Key(request, "endPrice"), "");
    EXPECT_EQ(ordering.edtBeginPrice->text(), "12.5");
    EXPECT_EQ(ordering.edtEndPrice->text(), "");

    // No supplier was sent, so the form takes over S1 from the reply, and its label is the one
    // marked as chosen.
    EXPECT_EQ(ordering.SupplierId(), "S1");
    EXPECT_EQ(ordering.cxedtSupplier->text(), "甲社");
    ASSERT_EQ(ordering.SupplierLabels().size(), 2u);
    EXPECT_EQ(ordering.SupplierLabels()[0]->text(), "甲社(17)");
    EXPECT_EQ(ordering.SupplierLabels()[1]->text(), "乙,社(4)");
    EXPECT_EQ(ordering.SupplierLabels()[1]->objectName(), "Label1");
    EXPECT_TRUE(ordering.SupplierLabels()[0]->property("chosen").toBool());
    EXPECT_FALSE(ordering.SupplierLabels()[1]->property("chosen").toBool());
    // The reply names localCreateTime_desc as its default order, which belongs to button 0 with a
    // descending arrow.
    EXPECT_EQ(ordering.SortPicture(0), TSortPicture::Descending);
    EXPECT_TRUE(ordering.cbbRecommendFilter->isEnabled());
    // Two types came from the server; the third entry is the first one, which stands for no type.
    EXPECT_EQ(ordering.cbbRecommendFilter->count(), 3);
    EXPECT_EQ(ordering.lblPageNo->text(), "1");
    EXPECT_TRUE(ordering.cxbtnNextPage->isEnabled());

    // A label click asks page 1 of that supplier in the default order; the labels stay.
    sim().setUrlReply("/combook.html", Catalogue(4, "S2"));
    ordering.LabelComClick(ordering.SupplierLabels()[1]);
    EXPECT_EQ(Key(Last("/combook.html"), "supplierId"), "S2");
    // An empty orderBy asks for the server's default order.
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "");
    EXPECT_EQ(ordering.SupplierName(), "乙,社");
    EXPECT_EQ(ordering.SupplierLabels().size(), 2u);
    EXPECT_TRUE(ordering.SupplierLabels()[1]->property("chosen").toBool());
}

TEST_F(BookOrderTest, SortingPagingAndTheRecommendationBox) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchBookClick();
    ordering.cxbtnNextPageClick();
    ordering.cxbtnNextPageClick();
    EXPECT_EQ(ordering.lblPageNo->text(), "3");
    // Sorting on page 3 must start again at page 1. The first click on a button sorts ascending, a
    // second click on the same button turns it round, and another button begins ascending again.
    ordering.SortButtonClick(2);
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "price");
    EXPECT_EQ(Key(Last("/combook.html"), "pageNo"), "1");
    EXPECT_EQ(ordering.lblPageNo->text(), "1");
    EXPECT_EQ(ordering.CurrentPage(), 1);
    ordering.SortButtonClick(2);
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "price_desc");
    EXPECT_EQ(ordering.SortPicture(2), TSortPicture::Descending);
    ordering.SortButtonClick(3);
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "localBookCodeForSort");

    // A type chosen in the box searches in the default order and the next page keeps it.
    ordering.cbbRecommendFilter->setCurrentIndex(2);
    // Entry 0 means no type, so index 2 is the second type, T2. The earlier sort key must not leak
    // into this search or into its next page.
    EXPECT_EQ(Key(Last("/combook.html"), "commendType"), "T2");
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "");
    ordering.cxbtnNextPageClick();
    EXPECT_EQ(Key(Last("/combook.html"), "pageNo"), "2");
    EXPECT_EQ(Key(Last("/combook.html"), "orderBy"), "");
    ordering.cbbRecommendFilter->setCurrentIndex(0);
    EXPECT_EQ(Key(Last("/combook.html"), "commendType"), "");

    // The picker names the supplier and the box's return to its first entry searches.
    const size_t before = RequestsAt("/combook.html").size();
    ordering.cbbRecommendFilter->setCurrentIndex(1);
    ordering.btnSelectFactoryClick();
    EXPECT_EQ(pickerShowTypes, std::vector<int>{3});
    EXPECT_EQ(ordering.cxedtSupplier->text(), "乙,社");
    EXPECT_EQ(RequestsAt("/combook.html").size(), before + 2);
    EXPECT_EQ(Key(Last("/combook.html"), "supplierId"), "S2");

    // An empty page shows the notice in place of rows, clears the page number and blocks the next
    // page.
    sim().setUrlReply("/combook.html", Catalogue(0));
    ordering.btnSearchBookClick();
    EXPECT_TRUE(ordering.lblEmptyBook->isVisibleTo(&ordering));
    EXPECT_EQ(ordering.lblEmptyBook->text(), TfrmBookOrderNew::kEmptyResult);
    EXPECT_FALSE(ordering.cxbtnNextPage->isEnabled());
    EXPECT_EQ(ordering.lblPageNo->text(), "");
}

TEST_F(BookOrderTest, CartAmountsThroughTheForm) {
    // The cart line exists before the search, so the amount 5 must be merged into the row of B2,
    // which has index 1. BookCount then gives "1" because it counts titles, not copies.
    PutInCart("S1", "R2", "B2", 12, "5");
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchBookClick();
    EXPECT_EQ(Amount(1), "5");
    EXPECT_EQ(ordering.BookCount(), "1");
    // The cases run in order on one cart, so each expected cart includes the effect of those
    // before it. Text and negative numbers are refused and the old amount returns, whereas "0" and
    // an empty text both remove the line and leave the cell blank.
    struct Case {
        int row;
        const char* typed;
        QStringList cart;
        const char* cell;
    };
    for (const Case& c : std::vector<Case>{{0, "2", {"R1/B1=2", "R2/B2=5"}, "2"},
                                           {1, "abc", {"R1/B1=2", "R2/B2=5"}, "5"},
                                           {1, "-3", {"R1/B1=2", "R2/B2=5"}, "5"},
                                           {1, "1999870", {"R1/B1=2", "R2/B2=1999870"}, "1999870"},
                                           {1, "0", {"R1/B1=2"}, ""},
                                           {0, "", {}, ""}}) {
        ordering.OrderAmountSetText(c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(CartLines("S1"), c.cart) << c.typed;
        EXPECT_EQ(Amount(c.row), QString::fromUtf8(c.cell)) << c.typed;
    }
    EXPECT_EQ(ordering.BookCount(), "0");
    EXPECT_FALSE(ordering.lblBookCount->isEnabled());
}

TEST_F(BookOrderTest, TheCatalogueGridShowsThePublisherBeforeTheIsbnAndABookNameOpensItsDetail) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchBookClick();
    // The tick column has an empty caption, so it is the first entry of the list.
    EXPECT_EQ(Captions(*ordering.cxgrdBook),
              QStringList({"", "图书名称", "出版社", "ISBN", "定价", "库存", "报订数量"}));
    // The tick of this grid has no use: a click on it leaves the cart and the rows alone.
    ClickCell(*ordering.cxgrdBook, 1, "IsTemp");
    EXPECT_EQ(BookPopups(ordering), 0);
    EXPECT_EQ(ordering.BookCount(), "0");
    ClickCell(*ordering.cxgrdBook, 2, "RBookName");
    EXPECT_EQ(BookPopups(ordering), 1);
    // The click also moves the current record: row index 2 is record 3.
    EXPECT_EQ(ordering.BookRows().RecNo(), 3);
}

TEST_F(BookOrderTest, UpAndDownInTheAmountEditorStoreAndMoveTheEditor) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchBookClick();
    QTableView* view = ordering.cxgrdBook->View();
    const int column = ordering.cxgrdBook->Model().ColumnOfField("ORDER_AMOUNT");
    // The editor is looked up afresh on each call, because moving to another row closes one editor
    // and opens another; a kept pointer could be stale.
    const auto editor = [view] { return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex())); };
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, column));
    view->edit(view->currentIndex());
    ASSERT_NE(editor(), nullptr);
    // An empty typed text leaves the editor as it is. Down stores 3 in row 0 and 4 in row 1 and
    // reaches row 2, then Up returns to row 1 without an amount for row 2, so the cart ends with
    // two lines.
    struct Step {
        Qt::Key key;
        const char* typed;
        int row;
    };
    for (const Step& s :
         std::vector<Step>{{Qt::Key_Down, "3", 1}, {Qt::Key_Down, "4", 2}, {Qt::Key_Up, "", 1}}) {
        QLineEdit* box = editor();
        ASSERT_NE(box, nullptr);
        if (*s.typed)
            box->setText(s.typed);
        QKeyEvent press(QEvent::KeyPress, s.key, Qt::NoModifier);
        // The key goes to the editor, not to the view, since the editor has to store its text
        // before the move.
        QApplication::sendEvent(box, &press);
        // The row may change before the new editor is there, so both are awaited; otherwise the
        // next step could find no box to type in.
        ASSERT_TRUE(WaitFor([&] { return editor() != nullptr && view->currentIndex().row() == s.row; }, 2000))
            << s.row;
        EXPECT_EQ(view->currentIndex().column(), column);
    }
    EXPECT_EQ(CartLines("S1"), (QStringList{"R1/B1=3", "R2/B2=4"}));
    // At the first row Up closes the editor and goes nowhere.
    view->setCurrentIndex(view->model()->index(0, column));
    view->edit(view->currentIndex());
    ASSERT_NE(editor(), nullptr);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(editor(), &up);
    Pump(50);
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(BookOrderTest, SheetSearchFiltersAndPaging) {
    TfrmBookOrder& ordering = Open();
    // Unlike the sent orders, the sheets do not load when their tab comes forward.
    ordering.cxpgcntrlBookOrder->setCurrentIndex(1);
    EXPECT_TRUE(RequestsAt("/aforder.html").empty());
    ordering.Sheets().BeginBox->setText("2014-03-01");
    ordering.btnSearchZDClick();
    TRecordedRequest request = Last("/aforder.html");
    EXPECT_EQ(Key(request, "beginDate"), "20140301");
    EXPECT_EQ(Key(request, "endDate"), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(Key(request, "status"), "");
    EXPECT_EQ(Key(request, "pageSize"), "19");
    EXPECT_EQ(SheetStates(), (QStringList{"0", "1", "2", "0"}));
    EXPECT_EQ(ordering.Sheets().PageLabel->text(), "1");
    EXPECT_TRUE(ordering.btnSetAlreadyLookZD->isEnabled());

    // The filter's entries are one ahead of the states: entry 1 sends "0", entry 3 sends "2", and
    // entry 0 sends an empty status for all sheets. The begin date must survive each change.
    struct Case {
        int filter;
        const char* sent;
    };
    for (const Case& c : std::vector<Case>{{3, "2"}, {1, "0"}, {0, ""}}) {
        ordering.Sheets().FilterBox->setCurrentIndex(c.filter);
        ordering.cbbQuickFilterZDChange();
        EXPECT_EQ(Key(Last("/aforder.html"), "status"), c.sent) << c.filter;
        EXPECT_EQ(Key(Last("/aforder.html"), "beginDate"), "20140301");
    }

    sim().setUrlReply("/aforder.html", Sheets({}));
    ordering.btnNextPageZDClick();
    // The page number still advances to 2 although the page turns out empty; the buttons then go
    // off because there is nothing to page through or delete.
    EXPECT_EQ(Key(Last("/aforder.html"), "pageNo"), "2");
    EXPECT_EQ(ordering.Sheets().EmptyLabel->text(), "对不起，没有查到您要的征订单数据！\r\n\r\n");
    EXPECT_FALSE(ordering.Sheets().NextButton->isEnabled());
    EXPECT_FALSE(ordering.Sheets().DeleteButton->isEnabled());
    // A broken connection must reach the user as a message, in contrast to a refused change of
    // state, which stays silent.
    sim().injectFault(TFault::ConnectionReset, 10, "/aforder.html");
    ordering.btnSearchZDClick();
    ASSERT_FALSE(Texts().isEmpty());
    EXPECT_EQ(Texts().last(), "\r\n查询征订单列表服务失败");
}

TEST_F(BookOrderTest, DeletingAndMarkingSheets) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchZDClick();
    // With no tick, both buttons give the same message and neither sends a request.
    ordering.btnDeleteZDClick();
    ordering.btnSetAlreadyLookZDClick();
    EXPECT_EQ(Texts(), (QStringList{"\r\n您没有选择任何可操作资源！", "\r\n您没有选择任何可操作资源！"}));
    EXPECT_TRUE(RequestsAt("/aforder/delete.html").empty());
    EXPECT_TRUE(RequestsAt("/aforder/updateStatus.html").empty());

    // Only the ordered sheet is ticked: nothing to mark.
    TickSheet(2);
    ordering.btnSetAlreadyLookZDClick();
    EXPECT_EQ(Texts().size(), 3);
    EXPECT_TRUE(RequestsAt("/aforder/updateStatus.html").empty());

    // A1 joins the still ticked A3. Only A1 is sent, because A3 is already ordered and marking it
    // as seen would set it back.
    TickSheet(0);
    ordering.btnSetAlreadyLookZDClick();
    ASSERT_EQ(RequestsAt("/aforder/updateStatus.html").size(), 1u);
    EXPECT_EQ(Key(Last("/aforder/updateStatus.html"), "aforderId"), "A1");
    EXPECT_EQ(Key(Last("/aforder/updateStatus.html"), "status"), "1");
    EXPECT_EQ(SheetStates(), (QStringList{"1", "1", "2", "0"}));

    // A refusal changes nothing and says nothing.
    TickSheet(3);
    sim().setUrlReply("/aforder/updateStatus.html", kOrderRefused);
    const int boxes = Texts().size();
    ordering.btnSetAlreadyLookZDClick();
    EXPECT_EQ(SheetStates(), (QStringList{"1", "1", "2", "0"}));
    EXPECT_EQ(Texts().size(), boxes);

    // Deleting takes no question; a failure keeps the rows.
    sim().setUrlReply("/aforder/delete.html", kOrderRefused);
    // A refused delete adds one message and keeps all four rows with their ticks, so the second
    // attempt needs no new selection.
    ordering.btnDeleteZDClick();
    EXPECT_EQ(Texts().size(), boxes + 1);
    EXPECT_EQ(Texts().last(), "\r\n删除所选征订单记录失败");
    EXPECT_EQ(ordering.SheetList()->RecordCount(), 4);
    sim().setUrlReply("/aforder/delete.html", kOrderAccepted);
    ordering.btnDeleteZDClick();
    // The ids go out in one request, joined by commas in row order. A1 is included because marking
    // it as seen did not clear its tick.
    EXPECT_EQ(Key(Last("/aforder/delete.html"), "aforderId"), "A1,A3,A4");
    EXPECT_EQ(ordering.SheetList()->RecordCount(), 1);
    EXPECT_EQ(ordering.SheetList()->FieldByName("ORDER_ID").AsString(), "A2");
}

TEST_F(BookOrderTest, TheSheetToOrderDialogMovesTheSheetOn) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchZDClick();
    ordering.ToOrder(0);
    EXPECT_EQ(modalKeys, QStringList{"TfrmZDtoOrder"});
    // The dialog's parameter is a positional list: sheet id, title, supplier name, supplier id and
    // an empty text.
    EXPECT_EQ(modalParam.toList(), (QVariantList{"A1", "春季征订1", "甲社", "P1", QString()}));
    EXPECT_EQ(SheetStates(), (QStringList{"1", "1", "2", "0"}));
    EXPECT_EQ(Key(Last("/aforder/updateStatus.html"), "status"), "1");

    // Sheets already seen or ordered need no update when the dialog ends with 0, nor does the
    // ordered one with 1, so the request count stays at the one from the first sheet.
    ordering.ToOrder(1);
    ordering.ToOrder(2);
    modalResult = 1;
    ordering.ToOrder(2);
    EXPECT_EQ(RequestsAt("/aforder/updateStatus.html").size(), 1u);
    // Result 2 takes the fourth sheet straight from "0" to "2" in a single request, without
    // passing through "1".
    modalResult = 2;
    ordering.ToOrder(3);
    EXPECT_EQ(SheetStates(), (QStringList{"1", "1", "2", "2"}));
    EXPECT_EQ(Key(Last("/aforder/updateStatus.html"), "aforderId"), "A4");
    EXPECT_EQ(Key(Last("/aforder/updateStatus.html"), "status"), "2");
}

TEST_F(BookOrderTest, ARefusedStateAfterTheSheetToOrderDialogKeepsTheRow) {
    TfrmBookOrder& ordering = Open();
    ordering.btnSearchZDClick();
    sim().setUrlReply("/aforder/updateStatus.html", kOrderRefused);
    const int shown = Texts().size();
    // The local state follows the server: the update is sent once, but the row stays at "0"
    // because it was refused, and no message appears.
    ordering.ToOrder(0);
    EXPECT_EQ(RequestsAt("/aforder/updateStatus.html").size(), 1u);
    EXPECT_EQ(SheetStates(), (QStringList{"0", "1", "2", "0"}));
    EXPECT_EQ(Texts().size(), shown);
}

TEST_F(BookOrderTest, TheSentOrderTabDeletesWithoutAQuestion) {
    // Must be set before the tab is chosen, since switching to it loads the list at once.
    sim().setUrlReply("/sendOrder.html",
                      "<message><head successful=\"1\"/><body><sendOrders>"
                      "<order orderId=\"O1\" orderNo=\"N1\" supplierId=\"P1\" supplierName=\"甲社\" "
                      "createTime=\"20140305102030\" status=\"0\"/>"
                      "<order orderId=\"O2\" orderNo=\"N2\" supplierId=\"P1\" supplierName=\"甲社\" "
                      "createTime=\"20140305102030\" status=\"1\"/></sendOrders></body></message>");
    TfrmBookOrder& ordering = Open();
    ordering.cxpgcntrlBookOrder->setCurrentIndex(2);
    TfrmSendOrder& sent = *ordering.frmSendOrderTab;
    ASSERT_EQ(sent.List()->RecordCount(), 2);
    // The box is only set here. The search brings unticked rows while the box stays checked, so
    // the delete below finds nothing selected; calling the box's click handler afterwards is what
    // ticks the rows.
    sent.Page().CheckAllBox->setChecked(true);
    sent.btnSearchSOClick();
    EXPECT_TRUE(sent.Page().CheckAllBox->isChecked());

    sent.btnDeleteSOClick();
    ASSERT_EQ(boxes->Records().size(), 1u);
    EXPECT_EQ(boxes->Records().back().Text, "\r\n您没有选择任何可操作资源！");
    EXPECT_EQ(boxes->Records().back().Icon, int(itIcoQues));
    sent.cxchkCheckAllSOClick();
    // Listing and deleting share one address, so this reply now answers the delete; the rows
    // already loaded are not affected.
    sim().setUrlReply("/sendOrder.html", kOrderRefused);
    sent.btnDeleteSOClick();
    EXPECT_EQ(Texts().last(), "\r\n删除所选我发出的报订单记录失败");
    sim().setUrlReply("/sendOrder.html", kOrderAccepted);
    sent.btnDeleteSOClick();
    EXPECT_EQ(sent.List()->RecordCount(), 0);
    // The first box carries a question icon but is no question, so the check looks at the kind of
    // box instead of its icon.
    for (const TMsgBoxRecord& box : boxes->Records())
        EXPECT_NE(box.BoxKind, TMsgBoxRecord::Kind::Question);
    sim().injectFault(TFault::ConnectionReset, 10, "/sendOrder.html");
    sent.btnSearchSOClick();
    ASSERT_FALSE(Texts().isEmpty());
    EXPECT_EQ(Texts().last(), "\r\n查询我发出的报订单服务失败");
}

} // namespace
} // namespace tessaro::test
