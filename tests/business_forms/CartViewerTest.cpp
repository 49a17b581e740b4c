/*
 * Checks the cart window along its whole path, from stored cart rows to the order that reaches the
 * platform. The first tests run texts through the parsing rules alone. The fixture then fills
 * carts for three suppliers in the database, opens the viewer on them and drives its buttons and
 * pages. Outcomes are read back from the form's state and modal result, the cart rows, the
 * requests recorded by the simulated platform and the messages to the main window. Rows that a
 * page should show must be in the cart before the viewer opens, because an open page does not pick
 * up later ones.
 */
#include "OrderingFixture.h"
#include "QVXmlDocument.h"
#include "boxes/fmShowModalEx.h"
#include "database/uDBUtils.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "ordering/OrderAccessUtils.h"
#include "ordering/OrderingRules.h"
#include "ordering/fmLookOrderBook.h"
#include "ordering/fmOrderBookGrid.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <thread>

namespace tessaro::test {
namespace {

// The table pins the edges of the rule: 2147483647, the largest signed 32-bit value, is still
// stored, and one more is rejected. Blank text and "00" remove the line just as "0" does. Any sign
// is rejected, even the plus in "+3", while spaces around a number are ignored.
TEST(OrderingRulesTest, AmountsFollowOneRule) {
    struct Case {
        const char* text;
        TAmountAction action;
    };
    for (const Case c : {Case{"1", TAmountAction::Store}, Case{" 7 ", TAmountAction::Store},
                         Case{"1999870", TAmountAction::Store}, Case{"2147483647", TAmountAction::Store},
                         Case{"2147483648", TAmountAction::Reject}, Case{"0", TAmountAction::Remove},
                         Case{"00", TAmountAction::Remove}, Case{"", TAmountAction::Remove},
                         Case{"  ", TAmountAction::Remove}, Case{"-3", TAmountAction::Reject},
                         Case{"+3", TAmountAction::Reject}, Case{"abc", TAmountAction::Reject},
                         Case{"1.5", TAmountAction::Reject}})
        EXPECT_EQ(CheckOrderAmount(QString::fromUtf8(c.text)), c.action) << c.text;
}

// The id ends at the first semicolon. A last part made of digits is taken as the QQ, and any other
// last part belongs to the name: "S1;甲;乙;88" gives the name "甲;乙" and the QQ "88", while "S1;甲;乙"
// gives the same name and no QQ. Without an id or a name there is no supplier.
TEST(OrderingRulesTest, SupplierTextsKeepASemicolonInTheName) {
    struct Case {
        const char* text;
        bool valid;
        const char* id;
        const char* name;
        const char* qq;
    };
    for (const Case c : {Case{"S1;甲;123", true, "S1", "甲", "123"},
                         Case{"S1;甲;乙", true, "S1", "甲;乙", ""}, Case{"S1;甲", true, "S1", "甲", ""},
                         Case{"S1;甲;", true, "S1", "甲", ""}, Case{"S1;甲;乙;88", true, "S1", "甲;乙", "88"},
                         Case{"S1", false, "", "", ""}, Case{";甲;1", false, "", "", ""},
                         Case{"S1;;1", false, "", "", ""}, Case{"  ", false, "", "", ""}}) {
        const auto supplier = ParseSupplierText(QString::fromUtf8(c.text));
        // A wrong outcome ends the test here, so the continue below passes over only texts that
        // are meant to fail, and an empty optional is not dereferenced.
        ASSERT_EQ(supplier.has_value(), c.valid) << c.text;
        if (!supplier)
            continue;
        EXPECT_EQ(supplier->Id, QString::fromUtf8(c.id)) << c.text;
        EXPECT_EQ(supplier->Name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(supplier->QQ, QString::fromUtf8(c.qq)) << c.text;
    }
}

// States 1 and 2 share one text, as do 3 to 5. A state without a text of its own, such as "7",
// comes back unchanged. A discount is a fraction shown as a percentage, so "0.7" must give "70%"
// and not "7%".
TEST(OrderingRulesTest, StateAndDiscountTexts) {
    for (const auto& [state, text] : std::vector<std::pair<QString, QString>>{{"0", "未处理"},
                                                                              {"1", "处理中"},
                                                                              {"2", "处理中"},
                                                                              {"3", "已配货"},
                                                                              {"4", "已配货"},
                                                                              {"5", "已配货"},
                                                                              {"7", "7"},
                                                                              {"", ""}})
        EXPECT_EQ(SendOrderStateText(state), text) << state.toStdString();
    EXPECT_EQ(DiscountText("0.65"), "65%");
    EXPECT_EQ(DiscountText("0.7"), "70%");
    EXPECT_EQ(DiscountText(""), "");
}

/// A cart of the user "trader" with pages for three suppliers; S2 has the lines of 2 × 10.00 and
/// 3 × 20.50.
class CartViewerTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // A skip in the base class returns only from its own SetUp, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        // The suppliers' pages come out in the order S1, S2, S3, and the tests below rely on the
        // tab indices 0, 1 and 2.
        PutInCart("S1", "R11", "B11", 8, "1");
        PutInCart("S2", "R21", "B21", 10, "2");
        PutInCart("S2", "R22", "B22", 20.5, "3");
        PutInCart("S3", "R31", "B31", 5, "4");
        // Orders are accepted by default; a test that wants a refusal replaces this reply before
        // it sends.
        platform->sim.setUrlReply("/sendOrder.html", kOrderAccepted);
    }
    void TearDown() override {
        // The form is destroyed before the base class takes down the set-up it was working with.
        viewer.reset();
        OrderingTest::TearDown();
    }
    /// The viewer shown without waiting, its pages built.
    TfrmLookOrderBook& Open(const QString& ASupplier, int AKind = 1) {
        // A second call in one test replaces the earlier form, so a reference returned before must
        // not be used any more.
        viewer = NewForm<TfrmLookOrderBook>(nullptr, QVariant(0));
        // Kind, show type and supplier are set before show(), so they are in place when the pages
        // are built.
        viewer->OrderKind = AKind;
        viewer->ShowType = 2;
        viewer->SupplierId = ASupplier;
        viewer->show();
        // The tabs have caught up once there is one for each entry of the page list. For an empty
        // cart both sides are 0 and the wait ends at once.
        EXPECT_TRUE(WaitFor([&] { return viewer->cxpgcntrl->count() == viewer->PageList().size(); }));
        return *viewer;
    }
    // Looked up anew on each call, so after a tab is hidden it gives the page that is active then.
    // It needs an active page, since the pointer is dereferenced unchecked.
    TFrameQV& Page() { return *viewer->ActivePage(); }
    /// Sends the active page and answers the result box with the link (-1: closes it without one).
    void OrderNow(int ALink) {
        WhenModalOf<TfrmShowModalEx>([this, ALink](TfrmShowModalEx* box) {
            // Copied while the box is still open, because the test compares the text after the box
            // has gone.
            resultText = box->lblMessage->text();
            if (ALink < 0)
                box->done(7);
            else
                QTest::mouseClick(box->Links().at(ALink), Qt::LeftButton);
        });
        // The box runs modally inside this call, so the handler above has to be registered first;
        // otherwise nothing would answer it.
        viewer->btnOrderNowClick();
        Pump(50);
    }
    std::vector<TRecordedRequest> Orders() const { return RequestsAt("/sendOrder.html"); }
    // The caller supplies the document, which keeps it available next to the returned nodes; one
    // test goes on to read the order's own attributes from it.
    static std::vector<QVXmlNode> Items(const TRecordedRequest& ARequest, QVXmlDocument& ADoc) {
        ADoc.readFromString(ARequest.Message);
        return ADoc.root().child(u"body").child(u"order").children(u"orderItem");
    }

    TFormPtr<TfrmLookOrderBook> viewer;
    QString resultText;
};

// The supplier is asked for as "s2" and tab 1 still opens, so the match ignores case.
TEST_F(CartViewerTest, OpensOnTheSuppliersPageWithItsTotals) {
    TfrmLookOrderBook& form = Open("s2");
    EXPECT_EQ(form.lblFormTitle->text(), "报订已选图书");
    ASSERT_EQ(form.cxpgcntrl->count(), 3);
    EXPECT_EQ(form.cxpgcntrl->currentIndex(), 1);
    EXPECT_EQ(form.cxpgcntrl->tabText(1), " S2名 ");
    EXPECT_TRUE(Page().isVisible());
    EXPECT_FALSE(form.PageOf(0)->isVisible());
    // Copies are counted here, not rows: 2 + 3 = 5 in two rows, and 2 × 10.00 + 3 × 20.50 = 81.50.
    EXPECT_EQ(Page().lblTotalCount->text(), "5");
    EXPECT_EQ(Page().lblTotalMY->text(), "￥81.50");
    EXPECT_EQ(Page().cxgrdOrder->Model().rowCount(), 2);
    EXPECT_TRUE(form.btnOrderNow->isEnabled());
    EXPECT_FALSE(form.btnSelectZDBook->isVisible());
}

TEST_F(CartViewerTest, AnEmptyCartLeavesOnlyClosing) {
    // With a null supplier the carts of all suppliers go, whereas an id such as "S1" clears just
    // that one.
    OrderAccess->DeleteAllBookOrder(QString());
    TfrmLookOrderBook& form = Open("");
    EXPECT_TRUE(form.lblEmpty->isVisible());
    EXPECT_EQ(form.lblEmpty->text(), "不存在已选图书！");
    EXPECT_FALSE(form.btnReturnComOrder->isEnabled());
    EXPECT_FALSE(form.btnDeleteAllBook->isEnabled());
    EXPECT_FALSE(form.btnOrderNow->isEnabled());
}

TEST_F(CartViewerTest, TheViewerReadsOnlyTheUsersOwnCarts) {
    // The cart is stored under the user logged in at that moment, so the name is switched for one
    // row and set back before the viewer reads.
    LogInUserName = "other";
    PutInCart("S9", "R91", "B91", 1, "1");
    LogInUserName = "trader";
    TfrmLookOrderBook& form = Open("S1");
    EXPECT_EQ(form.cxpgcntrl->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(form.cxpgcntrl->tabToolTip(i), "S9");
}

TEST_F(CartViewerTest, AnOrderCarriesThePageAtTheServersTimeAndEmptiesItsCart) {
    // The database server runs in a zone far from the workstation's.
    Exec("ALTER DATABASE \"" + QString::fromStdString(m_db->name()) +
         "\" SET timezone TO 'Pacific/Kiritimati'");
    // A database's time zone setting applies only to sessions started after it, so the existing
    // connections are dropped first.
    DBConnManager->DelAllConn();
    // Ten characters reach from the year to the hour, which is enough to tell the two zones apart
    // without tripping over the minutes between this reading and the order.
    const QString serverHour = GetDateTimeStr(GetServerDate(), false).left(10);
    TfrmLookOrderBook& form = Open("S2");
    Page().mmoPostscript->setPlainText("尽快发货");
    OrderNow(1);
    ASSERT_EQ(Orders().size(), 1u);
    const TRecordedRequest order = Orders().front();
    EXPECT_TRUE(order.RawQuery.endsWith("&callType=1&orderType=2")) << order.RawQuery.toStdString();
    QVXmlDocument doc;
    const auto items = Items(order, doc);
    ASSERT_EQ(items.size(), 2u);
    const QVXmlNode head = doc.root().child(u"body").child(u"order");
    EXPECT_EQ(head.attribute(u"supplierId"), "S2");
    EXPECT_EQ(head.attribute(u"postscript"), "尽快发货");
    const QString sent = head.attribute(u"orderTime");
    EXPECT_EQ(sent.left(10), serverHour) << sent.toStdString();
    // The order's hour must also differ from the workstation's, or the check above could pass with
    // the local clock.
    EXPECT_NE(sent.left(10), QDateTime::currentDateTime().toString("yyyyMMddHH")) << sent.toStdString();
    EXPECT_EQ(resultText, "\r\n你已经成功向 S2名 发送了一笔报订单.");
    EXPECT_TRUE(CartLines("S2").isEmpty());
    EXPECT_EQ(CartHeaders("S2"), "0");
    // Sending one supplier's page must leave the other carts as they were.
    EXPECT_EQ(CartLines("S1"), QStringList{"R11/B11=1"});
    // "继续新增报订单" closes the viewer with 6 and tells what was sent.
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(form.result(), 6);
    EXPECT_TRUE(form.CartChanged);
    EXPECT_EQ(form.SentSuppliers, (std::vector<TfrmLookOrderBook::TSentSupplier>{{"S2", "1"}}));
    EXPECT_TRUE(mainMessages.empty());
}

// The first link closes the viewer with 6 just as the second does; the difference is the recorded
// "0" and the one message that names the form to open.
TEST_F(CartViewerTest, LookingAtTheSentOrdersAsksTheMainWindowForThem) {
    TfrmLookOrderBook& form = Open("S1");
    OrderNow(0);
    EXPECT_EQ(form.result(), 6);
    EXPECT_EQ(form.SentSuppliers, (std::vector<TfrmLookOrderBook::TSentSupplier>{{"S1", "0"}}));
    ASSERT_EQ(mainMessages.size(), 1u);
    EXPECT_EQ(mainMessages[0].Msg, WM_OPEN_FORM_BY_NAME);
    EXPECT_EQ(mainMessages[0].LText.value_or(""), "frmSendOrder");
}

TEST_F(CartViewerTest, ClosingTheResultBoxHidesTheSentTabOnly) {
    TfrmLookOrderBook& form = Open("S3");
    OrderNow(-1);
    EXPECT_TRUE(form.isVisible());
    // The tab is hidden and not removed, so the indices of the other pages stay valid and S3 is
    // still number 2.
    EXPECT_FALSE(form.cxpgcntrl->isTabVisible(2));
    EXPECT_EQ(form.VisibleTabCount(), 2);
    EXPECT_TRUE(Page().isVisible());
    form.done(7);
    // No link was chosen, so the supplier is recorded with an empty text beside its id.
    EXPECT_EQ(form.SentSuppliers, (std::vector<TfrmLookOrderBook::TSentSupplier>{{"S3", ""}}));
}

TEST_F(CartViewerTest, ARefusedOrderLeavesCartAndPage) {
    platform->sim.setUrlReply("/sendOrder.html", kOrderRefused);
    TfrmLookOrderBook& form = Open("S2");
    // Called directly and not through OrderNow, because a refusal is reported in a plain message
    // box and the result box with links does not appear.
    form.btnOrderNowClick();
    EXPECT_TRUE(Texts().contains("\r\n报订失败！"));
    EXPECT_EQ(CartLines("S2"), (QStringList{"R21/B21=2", "R22/B22=3"}));
    EXPECT_TRUE(Page().isVisible());
    EXPECT_EQ(Page().PageLines().RecordCount(), 2);
    EXPECT_TRUE(Page().SentSupplier.isEmpty());
    form.done(7);
    EXPECT_TRUE(form.SentSuppliers.empty());
}

TEST_F(CartViewerTest, OnlyLinesStillInTheCartAreSentAndNewOnesStay) {
    TfrmLookOrderBook& form = Open("S2");
    // Cleared on the page, and one more put in at another station after the page was read.
    Page().OnOrderCountSetText(0, "0");
    PutInCart("S2", "R23", "B23", 1, "9");
    // Only R22 counts: R21 was cleared, and the page does not know of R23, which was stored after
    // it was read.
    EXPECT_EQ(Page().lblTotalCount->text(), "3");
    OrderNow(-1);
    ASSERT_EQ(Orders().size(), 1u);
    QVXmlDocument doc;
    const auto items = Items(Orders().front(), doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].attribute(u"qmlBookId"), "R22");
    EXPECT_EQ(items[0].attribute(u"amount"), "3");
    // The sent line leaves the cart, but R23 was not part of the order and has to survive with its
    // 9 copies.
    EXPECT_EQ(CartLines("S2"), QStringList{"R23/B23=9"});
    EXPECT_TRUE(form.isVisible());
}

// The page still shows R11 when the button is clicked, but the cart no longer holds it. No request
// may go out; the stale tab is hidden and the viewer stays open for the other suppliers.
TEST_F(CartViewerTest, APageWhoseLinesLeftTheCartSendsNothing) {
    TfrmLookOrderBook& form = Open("S1");
    OrderAccess->DeleteAllBookOrder("S1");
    form.btnOrderNowClick();
    Pump(50);
    EXPECT_TRUE(Orders().empty());
    EXPECT_FALSE(form.cxpgcntrl->isTabVisible(0));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(CartViewerTest, TwoSendersOfOnePageGiveOneOrder) {
    // The first station's reply is slow; the second station's send waits for the cart's lock.
    platform->sim.injectFault(TFault::Delay, 1, "/sendOrder.html", 600);
    auto header = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_RECEIVE_ORDER() +
                                              " where State = 20000 and NetClient_ID = :p1",
                                          TSqlParams{QStringLiteral("S2")});
    auto lines = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                             " where DetailState = 20000 and ORDER_ID = :p1",
                                         TSqlParams{header->FieldByName("ORDER_ID").AsString()});
    // Each thread gets data sets of its own, filled with the same rows, as two stations that had
    // read the same cart would have.
    auto header2 = header->CloneLayout();
    auto lines2 = lines->CloneLayout();
    CopyDataSet(*header, *header2);
    CopyDataSet(*lines, *lines2);
    for (Dataset* set : {header.get(), header2.get()})
        EditRow(*set, [set] { set->FieldByName("CREATE_TIME").SetAsString("2014-03-05 10:20:30"); });
    // Each thread writes only its own element, and both are joined before the results are read, so
    // no lock is needed.
    std::vector<TCartSendResult> results(2);
    std::thread first([&] { results[0] = OrderAccess->SendCartOrder("S2", *header, *lines); });
    // The second sender starts once the platform has the first request. The delayed reply keeps
    // the first one in the middle of its send, so the two really overlap.
    WaitFor([&] { return Requests("/sendOrder.html") >= 1; }, 3000);
    std::thread second([&] { results[1] = OrderAccess->SendCartOrder("S2", *header2, *lines2); });
    first.join();
    second.join();
    EXPECT_EQ(results[0], TCartSendResult::Sent);
    // By the time the second sender gets the lock the lines are gone, so it reports an empty cart
    // and sends no second order.
    EXPECT_EQ(results[1], TCartSendResult::Empty);
    EXPECT_EQ(Orders().size(), 1u);
    EXPECT_TRUE(CartLines("S2").isEmpty());
    EXPECT_EQ(CartHeaders("S2"), "0");
}

TEST_F(CartViewerTest, TheTestSupplierIsNeverSent) {
    PutInCart("T0", "R01", "B01", 1, "1");
    // The reserved name marks the supplier, not its id, so the name is written into the stored
    // header before the viewer reads it.
    Exec("update " + DataTable->GetKX_RECEIVE_ORDER() + " set NetClient_Name = :p1 where NetClient_ID = 'T0'",
         TSqlParams{TfrmLookOrderBook::kTestSupplierName});
    TfrmLookOrderBook& form = Open("T0");
    EXPECT_EQ(form.cxpgcntrl->tabText(form.cxpgcntrl->currentIndex()).trimmed(), "测试默认供应商");
    form.btnOrderNowClick();
    EXPECT_TRUE(Orders().empty());
    EXPECT_EQ(CartLines("T0"), QStringList{"R01/B01=1"});
}

TEST_F(CartViewerTest, AmountsTypedOnAPage) {
    Open("S2");
    struct Case {
        const char* text;
        QStringList cart;
        const char* cell;
        const char* copies;
    };
    // The cases build on each other and must keep this order. Rejected texts leave the 2 copies
    // alone, 1999870 then gives 1999870 + 3 = 1999873, and "0" takes the line out of the cart
    // while its row stays on the page with an empty amount.
    const std::vector<Case> cases = {
        {"abc", {"R21/B21=2", "R22/B22=3"}, "2", "5"},
        {"-3", {"R21/B21=2", "R22/B22=3"}, "2", "5"},
        {"1999870", {"R21/B21=1999870", "R22/B22=3"}, "1999870", "1999873"},
        {"0", {"R22/B22=3"}, "", "3"},
    };
    for (const Case& c : cases) {
        Page().OnOrderCountSetText(0, QString::fromUtf8(c.text));
        EXPECT_EQ(CartLines("S2"), c.cart) << c.text;
        EXPECT_EQ(Page().PageLines().ValueAt(0, Page().PageLines().FieldIndex("ORDER_AMOUNT")).toString(),
                  QString::fromUtf8(c.cell))
            << c.text;
        EXPECT_EQ(Page().lblTotalCount->text(), c.copies) << c.text;
    }
    EXPECT_TRUE(Page().Changed);
}

TEST_F(CartViewerTest, DeletingLinesAndWholeCarts) {
    TfrmLookOrderBook& form = Open("S1");
    // 7 declines the question, so the line must stay. Once the answer is cleared the fixture
    // confirms, and the same call deletes it.
    answer = [](const TMsgBoxRecord&) { return 7; };
    Page().DeleteLine(0);
    EXPECT_EQ(CartLines("S1"), QStringList{"R11/B11=1"});
    answer = nullptr;
    Page().DeleteLine(0);
    EXPECT_EQ(Texts().last(), "\r\n  确定需要删除?");
    EXPECT_TRUE(CartLines("S1").isEmpty());
    EXPECT_EQ(CartHeaders("S1"), "0");
    EXPECT_FALSE(form.cxpgcntrl->isTabVisible(0));
    EXPECT_TRUE(form.isVisible());

    // Delete all on the two pages left; the last closes the viewer with 6.
    form.cxpgcntrl->setCurrentIndex(1);
    form.btnDeleteAllBookClick();
    EXPECT_EQ(Texts().last(), "\r\n   确定要删除本单所有图书？");
    EXPECT_TRUE(CartLines("S2").isEmpty());
    EXPECT_TRUE(form.isVisible());
    // The form's active page sits inside its tab page, so its parent leads to the tab that must be
    // current before the next delete.
    form.cxpgcntrl->setCurrentIndex(form.cxpgcntrl->indexOf(form.ActivePage()->parentWidget()));
    form.btnDeleteAllBookClick();
    EXPECT_TRUE(CartLines("S3").isEmpty());
    EXPECT_EQ(form.result(), 6);
    EXPECT_TRUE(form.CartChanged);
}

TEST_F(CartViewerTest, BackToOrderingAndClosing) {
    TfrmLookOrderBook& form = Open("S3", 0);
    EXPECT_EQ(form.lblFormTitle->text(), "查看已选图书");
    form.btnReturnComOrderClick();
    EXPECT_EQ(form.result(), 9);
    EXPECT_EQ(form.ReturnSupplierId, "S3");
    EXPECT_EQ(form.ReturnSupplierName, "S3名");
    EXPECT_FALSE(form.CartChanged);

    TfrmLookOrderBook& again = Open("S1");
    // Rejecting the dialog ends with 7, the same result as closing it, and not with Qt's usual 0.
    again.reject();
    EXPECT_EQ(again.result(), 7);
}

TEST_F(CartViewerTest, TheCartButtonHandsTheSupplierToTheOrderingForm) {
    // Registered first because the viewer runs modally inside OpenLookOrderBook. The handler waits
    // for all three pages, as tab 1 can only be chosen once it exists.
    WhenModalOf<TfrmLookOrderBook>([this](TfrmLookOrderBook* form) {
        WaitFor([form] { return form->cxpgcntrl->count() == 3; });
        form->cxpgcntrl->setCurrentIndex(1);
        form->btnReturnComOrderClick();
    });
    EXPECT_EQ(OpenLookOrderBook(nullptr, QVariant()), 9);
    ASSERT_EQ(mainMessages.size(), 1u);
    EXPECT_EQ(mainMessages[0].Msg, WM_OPEN_BOOK_ORDER);
    EXPECT_EQ(mainMessages[0].WParam, 11);
    // The text has the "id;name" form that ParseSupplierText accepts.
    EXPECT_EQ(mainMessages[0].LText.value_or(""), "S2;S2名");
}

} // namespace
} // namespace tessaro::test
