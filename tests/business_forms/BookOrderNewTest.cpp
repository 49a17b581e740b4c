/*
 * Drives the ordering form against a simulated platform and a cart kept per supplier. The form is
 * built through its registered factory with a parameter text that may name a supplier; with one it
 * requests a catalogue page, without one it offers recent suppliers. Later clicks send new
 * catalogue requests or change the cart, and the tests read the last recorded query, the form's
 * rows and the cart lines. Requests add up over a test, so waits and comparisons work with the
 * running count. Row arguments count from 0.
 */
#include "Fixtures.h"
#include "OrderingFixture.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingForms.h"
#include "ordering/fmBookOrderNew.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro::test {
namespace {

/// A catalogue page of ACount books B1..; the first AInCart are not in the cart (the test puts them).
QString Catalogue(int ACount, const QString& ADefaultOrder = QStringLiteral("localCreateTime")) {
    QString books;
    // Book i costs 10 + i, so B2 costs 12, the price the cart test uses for it. The second book
    // alone has a local code and the third alone is unpublished.
    for (int i = 1; i <= ACount; ++i)
        books += QStringLiteral("<book bookId=\"B%1\" qmlBookId=\"R%1\" isbn=\"97870000000%1\" price=\"%2\" "
                                "bookName=\"书%1\" publishComName=\"人民文学出版社\" invenAmount=\"9\" "
                                "unpublished=\"%3\" localBookCode=\"%4\"/>")
                     .arg(i)
                     .arg(10 + i)
                     .arg(i == 3 ? "1" : "0")
                     .arg(i == 2 ? "ZB02" : "");
    return "<message><head successful=\"1\"/><body><bookResult><books supplierId=\"S1\" defaultOrderBy=\"" +
           ADefaultOrder + "\">" + books + "</books></bookResult></body></message>";
}

// Holds the form under test and canned replies for the catalogue, the recommendation types and the
// recent suppliers. A test may replace a reply halfway, and the next request then gets the new
// one.
class BookOrderNewTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // The simulator replies are set just when the base set-up did not skip the test.
        if (IsSkipped())
            return;
        // Seventeen books fill one page exactly, as the form asks for a page size of 17.
        platform->sim.setUrlReply("/combook.html", Catalogue(17));
        platform->sim.setUrlReply(
            "/combookCommendType.html",
            "<message><head successful=\"1\"/><body><commendTypes>"
            "<commendType code=\"T1\" title=\"新书\"/><commendType code=\"T2\" title=\"畅销\"/>"
            "</commendTypes></body></message>");
        platform->sim.setRouterReply("lastcontact.suppliers.get", readFixture("recent-suppliers.xml"));
    }
    void TearDown() override {
        // Destroys the form while the base fixture is still up; left to the member's destructor,
        // this would happen after the base TearDown.
        form.reset();
        OrderingTest::TearDown();
    }
    /// Opened by its key as the main window does, with the parameter text.
    TfrmBookOrderNew& Open(const QString& AParam, int ACatalogueRequests = 1) {
        std::map<QString, TFormFactory> registry;
        RegisterOrderingForms(registry);
        // The new form is built before reset destroys the previous one. A test that opens twice
        // therefore has both alive for a moment, and the check below makes sure that the global
        // pointer ends on the new form.
        form.reset(dynamic_cast<TfrmBookOrderNew*>(registry.at("frmBookOrder")(nullptr, AParam)));
        EXPECT_EQ(frmBookOrderNew, form.get());
        form->show();
        // Waits for the suppliers request, the expected number of catalogue requests and an
        // enabled search button. The count covers the whole test, so a second opening has to ask
        // for one more than were already made.
        EXPECT_TRUE(WaitFor([&] {
            return Requests("/router") >= 1 && CatalogueRequests().size() >= size_t(ACatalogueRequests) &&
                   form->btnSearchBook->isEnabled();
        }));
        // Gives a surplus request time to arrive, which matters to tests that expect an exact
        // number or none.
        Pump(100);
        return *form;
    }
    std::vector<TRecordedRequest> CatalogueRequests() const { return RequestsAt("/combook.html"); }
    TRecordedRequest Last() const { return CatalogueRequests().back(); }
    static QString Key(const TRecordedRequest& ARequest, const QString& AName) {
        for (const auto& [name, value] : ARequest.Query)
            if (name == AName)
                return value;
        // A missing parameter reads differently from one sent empty, so an expected "" also proves
        // that the name was in the query.
        return QStringLiteral("<none>");
    }
    QString Amount(int ARow) const {
        const Dataset& rows = form->BookRows();
        // An empty text means that no amount is set for the row; removing a book from the cart
        // leaves "" here, not "0".
        return rows.ValueAt(ARow, rows.FieldIndex("ORDER_AMOUNT")).toString();
    }
    bool Ticked(int ARow) const {
        const Dataset& rows = form->BookRows();
        return rows.ValueAt(ARow, rows.FieldIndex("IsSelect")).toBool();
    }

    std::unique_ptr<TfrmBookOrderNew, TFormDeleter> form;
};

TEST_F(BookOrderNewTest, OpenedWithoutASupplierItShowsTheChoiceAndAsksNoCatalogue) {
    TfrmBookOrderNew& ordering = Open("", 0);
    // Without a supplier the choice panel takes the place of the grid.
    EXPECT_TRUE(ordering.qvpnlSelectCompany->isVisible());
    EXPECT_FALSE(ordering.cxgrdBook->isVisible());
    EXPECT_TRUE(CatalogueRequests().empty());
    // Two of the four recent suppliers have an id and a name.
    ASSERT_EQ(ordering.SupplierLabels().size(), 2u);
    EXPECT_EQ(ordering.SupplierLabels()[0]->text(), " 人民文学出版社 ");
    EXPECT_EQ(ordering.SupplierLabels()[0]->objectName(), "Label0");
}

// The last part counts as the QQ number when it is numeric: "S1;甲;123" gives the name 甲 and 123.
// In "S1;甲;乙" the last part is text, so it stays in the name, separator included, and the number
// is empty.
TEST_F(BookOrderNewTest, ASupplierTextShowsItsFirstPage) {
    struct Case {
        const char* param;
        const char* name;
        const char* qq;
    };
    for (const Case c : {Case{"S1;甲;123", "甲", "123"}, Case{"S1;甲;乙", "甲;乙", ""}}) {
        // The second case runs after the first one's request, so the count to wait for is taken
        // from the running total.
        TfrmBookOrderNew& ordering = Open(QString::fromUtf8(c.param), int(CatalogueRequests().size()) + 1);
        EXPECT_FALSE(ordering.qvpnlSelectCompany->isVisible()) << c.param;
        EXPECT_EQ(ordering.SupplierId(), "S1") << c.param;
        EXPECT_EQ(ordering.SupplierName(), QString::fromUtf8(c.name)) << c.param;
        EXPECT_EQ(ordering.SupplierQQ(), QString::fromUtf8(c.qq)) << c.param;
        EXPECT_EQ(ordering.lblSupplierName->text(), u' ' + QString::fromUtf8(c.name) + u' ') << c.param;
        EXPECT_EQ(Key(Last(), "pageNo"), "1") << c.param;
        EXPECT_EQ(Key(Last(), "supplierId"), "S1") << c.param;
        EXPECT_EQ(ordering.cxgrdBook->Model().rowCount(), 17) << c.param;
        EXPECT_EQ(ordering.lblPageNo->text(), "1") << c.param;
        // The two types of the reply come after a leading label for all types.
        ASSERT_EQ(ordering.TypeLabels().size(), 3u);
        EXPECT_EQ(ordering.TypeLabels()[0]->text(), " 全部类型 ");
    }
}

TEST_F(BookOrderNewTest, EachRangeOfTheConditionsKeepsItsTwoBoxesSideBySide) {
    TfrmBookOrderNew& ordering = Open("S1;甲");
    // The panel is shown and events are pumped first, because the layout has to run before the
    // geometries mean anything.
    ordering.pnlCondition->show();
    Pump(50);
    const struct {
        QLineEdit* from;
        QLineEdit* to;
    } ranges[] = {{ordering.edtBeginPrice, ordering.edtEndPrice},
                  {ordering.edtBeginPublishDate, ordering.edtEndPublishDate},
                  {ordering.edtBeginCreateTime, ordering.edtEndCreateTime}};
    for (const auto& range : ranges) {
        const QRect from = range.from->geometry();
        const QRect to = range.to->geometry();
        EXPECT_EQ(to.top(), from.top()) << range.from->objectName().toStdString();
        // The "to" box follows its "from" box, only its "至" between them.
        int between = 0;
        for (const QWidget* other : ordering.pnlCondition->findChildren<QLineEdit*>())
            if (other->geometry().top() == from.top() && other->geometry().left() > from.left() &&
                other->geometry().left() < to.left())
                ++between;
        EXPECT_GT(to.left(), from.right()) << range.from->objectName().toStdString();
        EXPECT_EQ(between, 0) << range.from->objectName().toStdString();
    }
}

TEST_F(BookOrderNewTest, TheCatalogueRequestCarriesEveryConditionInOrder) {
    TfrmBookOrderNew& ordering = Open("S1;甲");
    EXPECT_EQ(Key(Last(), "keyWord"), "");
    // Collects the names in the order they were sent, since the order is part of what is checked.
    const QStringList keys = [&] {
        QStringList names;
        for (const auto& [name, value] : Last().Query)
            names << name;
        return names;
    }();
    const QStringList expected{"keyWord",         "supplierId",     "bookName",         "isbn",
                               "erpBookCode",     "publishCompany", "beginPublishDate", "endPublishDate",
                               "beginCreateTime", "endCreateTime",  "author",           "beginPrice",
                               "endPrice",        "codeErpCatalog", "commendType",      "pageNo",
                               "pageSize",        "orderBy"};
    // Compares just the last 18 names, so parameters sent ahead of the conditions do not matter
    // here.
    EXPECT_EQ(keys.mid(keys.size() - expected.size()), expected);
    EXPECT_EQ(Key(Last(), "pageSize"), "17");

    // The box opens with a hint, which is sent as an empty keyword. Clearing the flag makes the
    // next text count as typed.
    ordering.cxedtKeyWord->setProperty("hint", false);
    ordering.cxedtKeyWord->setText("  活着 ");
    ordering.edtBookName->setText(" 书 ");
    ordering.edtBeginPublishDate->setText("2014-03-01");
    struct Price {
        const char* typed;
        const char* sent;
        const char* left;
    };
    // Zero, a negative number and plain text are sent empty and also wiped from the box. A valid
    // 12.5 is sent with two decimals as 12.50, while the box keeps what was typed.
    for (const Price p :
         {Price{"0", "", ""}, Price{"-5", "", ""}, Price{"abc", "", ""}, Price{"12.5", "12.50", "12.5"}}) {
        ordering.edtBeginPrice->setText(p.typed);
        ordering.btnSearchBookClick();
        EXPECT_EQ(Key(Last(), "beginPrice"), p.sent) << p.typed;
        EXPECT_EQ(ordering.edtBeginPrice->text(), p.left) << p.typed;
    }
    // The keyword is trimmed, but the book name goes out with its spaces.
    EXPECT_EQ(Key(Last(), "keyWord"), "活着");
    EXPECT_EQ(Key(Last(), "bookName"), " 书 ");
    EXPECT_EQ(Key(Last(), "beginPublishDate"), "20140301");
    EXPECT_EQ(Key(Last(), "endPublishDate"), "");

    const size_t before = CatalogueRequests().size();
    // The begin date is still 2014-03-01 from above, so an end in February reverses the range. The
    // search then returns false, shows a message and sends no request.
    ordering.edtEndPublishDate->setText("2014-02-01");
    EXPECT_FALSE(ordering.SearchData("1", "17", ""));
    EXPECT_EQ(Texts().last(), "\n\r出版日期项起始日期不能超过结束日期！");
    EXPECT_EQ(CatalogueRequests().size(), before);
}

TEST_F(BookOrderNewTest, SortingTypesAndPaging) {
    TfrmBookOrderNew& ordering = Open("S1;甲");
    // The reply's default order shows on its button; the form's key stays empty.
    EXPECT_EQ(ordering.SortPicture(0), TSortPicture::Descending);
    EXPECT_EQ(ordering.SortKey(), "");
    // The first click on a sort button sorts ascending and a second on the same button adds
    // "_desc". Clicking another button starts that one ascending and returns the old one to
    // neutral.
    ordering.SortButtonClick(2);
    EXPECT_EQ(Key(Last(), "orderBy"), "price");
    EXPECT_EQ(ordering.SortPicture(2), TSortPicture::Ascending);
    EXPECT_EQ(ordering.SortPicture(0), TSortPicture::Neutral);
    ordering.SortButtonClick(2);
    EXPECT_EQ(Key(Last(), "orderBy"), "price_desc");
    ordering.SortButtonClick(1);
    EXPECT_EQ(Key(Last(), "orderBy"), "publishDate");
    EXPECT_EQ(ordering.SortPicture(2), TSortPicture::Neutral);

    ordering.cxbtnNextPageClick();
    ordering.cxbtnNextPageClick();
    EXPECT_EQ(Key(Last(), "pageNo"), "3");
    EXPECT_EQ(ordering.lblPageNo->text(), "3");
    // A type click from page 3: page 1 in the platform's order, and the next page keeps that order.
    ordering.TypeLabelClick(1);
    EXPECT_EQ(Key(Last(), "commendType"), "T1");
    EXPECT_EQ(Key(Last(), "pageNo"), "1");
    EXPECT_EQ(Key(Last(), "orderBy"), "");
    EXPECT_EQ(ordering.lblPageNo->text(), "1");
    ordering.cxbtnNextPageClick();
    EXPECT_EQ(Key(Last(), "pageNo"), "2");
    EXPECT_EQ(Key(Last(), "orderBy"), "");
    // Label 0 removes the type filter and goes back to page 1, so the next-page click below lands
    // on page 2.
    ordering.TypeLabelClick(0);
    EXPECT_EQ(Key(Last(), "commendType"), "");

    // Past the last page: an empty page, its number, and no next page; back leads to the last page.
    platform->sim.setUrlReply("/combook.html", Catalogue(0));
    ordering.cxbtnNextPageClick();
    EXPECT_EQ(ordering.lblPageNo->text(), "2");
    EXPECT_TRUE(ordering.lblEmptyBook->isVisible());
    EXPECT_EQ(ordering.lblEmptyBook->text(), TfrmBookOrderNew::kEmptyResult);
    EXPECT_FALSE(ordering.cxbtnNextPage->isEnabled());
    platform->sim.setUrlReply("/combook.html", Catalogue(17));
    ordering.cxbtnPrePageClick();
    EXPECT_EQ(Key(Last(), "pageNo"), "1");
    EXPECT_FALSE(ordering.lblEmptyBook->isVisible());
}

TEST_F(BookOrderNewTest, TheCatalogueGridShowsTheIsbnBeforeThePublisherAndItsTickAndBookNameAnswerClicks) {
    TfrmBookOrderNew& ordering = Open("S1;甲;");
    EXPECT_EQ(Captions(*ordering.cxgrdBook),
              QStringList({"", "图书名称", "ISBN/自编码", "定价", "出版社", "库存", "报订数量"}));
    // Ticking orders one copy and counts the book, without opening its popup.
    ClickCell(*ordering.cxgrdBook, 1, "IsSelect");
    EXPECT_TRUE(Ticked(1));
    EXPECT_EQ(Amount(1), "1");
    EXPECT_EQ(ordering.BookCount(), "1");
    EXPECT_EQ(BookPopups(ordering), 0);
    // A click on the name opens the popup and moves the dataset to that row without ticking it.
    // Grid row 2 is record 3 because RecNo counts from 1.
    ClickCell(*ordering.cxgrdBook, 2, "RBookName");
    EXPECT_EQ(BookPopups(ordering), 1);
    EXPECT_EQ(ordering.BookRows().RecNo(), 3);
    EXPECT_FALSE(Ticked(2));
}

TEST_F(BookOrderNewTest, TheCartThroughTheForm) {
    // The cart is filled before the form opens, so the loaded page has to pick up the amount 5 and
    // the tick from it.
    PutInCart("S1", "R2", "B2", 12, "5");
    TfrmBookOrderNew& ordering = Open("S1;S1名");
    EXPECT_EQ(Amount(1), "5");
    EXPECT_TRUE(Ticked(1));
    EXPECT_EQ(ordering.BookCount(), "1");

    ordering.TickRow(0, true);
    EXPECT_EQ(CartLines("S1"), (QStringList{"R1/B1=1", "R2/B2=5"}));
    // Ticking a row that is already in the cart must keep its 5 copies and not reset them to 1.
    ordering.TickRow(1, true);
    EXPECT_EQ(CartLines("S1"), (QStringList{"R1/B1=1", "R2/B2=5"}));
    // Unticking removes the cart line and empties the amount cell.
    ordering.TickRow(0, false);
    EXPECT_EQ(CartLines("S1"), QStringList{"R2/B2=5"});
    EXPECT_EQ(Amount(0), "");
    struct Case {
        const char* typed;
        QStringList cart;
        const char* cell;
    };
    // The cases run in order on the same row. "abc" and "-3" are refused and the cell returns to
    // 5, 1999870 is accepted as it is, and 0 takes the book out of the cart.
    for (const Case& c : std::vector<Case>{{"abc", {"R2/B2=5"}, "5"},
                                           {"-3", {"R2/B2=5"}, "5"},
                                           {"1999870", {"R2/B2=1999870"}, "1999870"},
                                           {"0", {}, ""}}) {
        ordering.OrderAmountSetText(1, QString::fromUtf8(c.typed));
        EXPECT_EQ(CartLines("S1"), c.cart) << c.typed;
        EXPECT_EQ(Amount(1), QString::fromUtf8(c.cell)) << c.typed;
    }
    EXPECT_EQ(ordering.BookCount(), "0");
    // The cart is empty at this point, so ordering stops at a message.
    ordering.OrderSelectBook(0);
    EXPECT_EQ(Texts().last(), "\r\n您没有已选图书,请先选择要报订的图书！");

    // Puts the whole page of 17 into the cart, the unpublished third book included.
    ordering.CheckAllClick(true);
    EXPECT_EQ(CartLines("S1").size(), 17);
    EXPECT_EQ(ordering.BookCount(), "17");
    EXPECT_TRUE(ordering.lblBookCount->isEnabled());
}

TEST_F(BookOrderNewTest, ASupplierHandedToTheOpenFormIsSelectedWithoutASecondSearch) {
    TfrmBookOrderNew& ordering = Open("", 0);
    const qintptr answer = SendWindowMessageToForm(
        "frmBookOrderNew", TWindowMessage{WM_REFRESH_DATA, 11, 0, {}, QStringLiteral("S1;甲;123")});
    // No tab strip here: the form takes the message directly.
    EXPECT_EQ(answer, 0);
    const qintptr direct = SendWindowMessage(
        ordering.Handle(), TWindowMessage{WM_REFRESH_DATA, 11, 0, {}, QStringLiteral("S1;甲;123")});
    EXPECT_EQ(direct, 0);
    EXPECT_EQ(ordering.SupplierId(), "S1");
    EXPECT_FALSE(ordering.qvpnlSelectCompany->isVisible());
    // The supplier text was sent twice, yet there is one catalogue request.
    EXPECT_EQ(CatalogueRequests().size(), 1u);
    // With 5 in place of 11 the same message leaves the supplier alone, although its text names
    // S2.
    SendWindowMessage(ordering.Handle(), TWindowMessage{WM_REFRESH_DATA, 5, 0, {}, QStringLiteral("S2;乙")});
    EXPECT_EQ(ordering.SupplierId(), "S1");
}

} // namespace
} // namespace tessaro::test
