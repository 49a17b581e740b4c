/*
 * Tests the received and sent subscription sheets, the dialog that turns a sheet into orders, and
 * the rule that derives a sheet's state from the orders sent. SubscriptionTest adds the access
 * objects and default platform answers to the ordering fixture; ReceivedSheetsTest and
 * SentSheetsTest build on it and each open their list by its registry key. A test sets the
 * simulator's answers, registers handlers for the modal windows to come, calls the form's handlers
 * directly, and then checks the recorded requests, the message boxes, the cart tables and the
 * form. Handlers must be registered before the call that opens the window, since that call returns
 * only after the window has closed.
 */
#include "Fixtures.h"
#include "OrderingFixture.h"
#include "boxes/fmShowModalEx.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmBookEditShow.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingForms.h"
#include "ordering/OrderingRules.h"
#include "ordering/fmBookOrder.h"
#include "ordering/fmBookOrderNew.h"
#include "ordering/fmLookOrderBook.h"
#include "subscription/SubscriptionForms.h"
#include "subscription/SubscriptionRules.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/fmAddZD.h"
#include "subscription/fmReceiveZD.h"
#include "subscription/fmSendZD.h"
#include "subscription/fmSendZDDetail.h"
#include "subscription/fmZDToOrder.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace tessaro::test {
namespace {

const QString kAccepted = QStringLiteral("<response successful=\"true\"/>");
// A well-formed answer that says no, as opposed to the error document of StatusRefused.
const QString kRefused = QStringLiteral("<response successful=\"false\"/>");
/// A status update the platform answers with an error.
QString StatusRefused() {
    return PlatformSimulator::errorDocument("40", "状态不可改");
}

// Take gets the sheet's supplier, the supplier of an order just sent and the choice made in the
// result box. For S1 with "0" followed by S2 with "1" the outcome stays at state 2 and flag 1: the
// later order of another supplier changes neither. The supplier is compared without regard to
// case, as the entry "s1" shows.
TEST(SubscriptionRulesTest, AnOrderOfTheSheetsSupplierDecidesWhateverCameAfter) {
    struct Entry {
        const char* supplier;
        const char* choice;
    };
    // The state is empty when nothing was sent, "1" when only other suppliers got orders and "2"
    // once the sheet's own supplier got one. The flag follows the own supplier's choice: "0" gives
    // 1, "1" gives 2 and an empty choice gives 0.
    struct Case {
        std::vector<Entry> sent;
        const char* state;
        int flag;
    };
    for (const Case& c : std::vector<Case>{{{}, "", 0},
                                           {{{"S1", "0"}}, "2", 1},
                                           {{{"s1", "1"}}, "2", 2},
                                           {{{"S1", ""}}, "2", 0},
                                           {{{"S2", "1"}}, "1", 0},
                                           {{{"S1", "0"}, {"S2", "1"}}, "2", 1},
                                           {{{"S2", ""}, {"S1", "1"}}, "2", 2}}) {
        // A new outcome for each case, since Take accumulates; the case without entries checks the
        // starting values.
        TSheetOrderOutcome outcome;
        for (const Entry& e : c.sent)
            outcome.Take("S1", e.supplier, e.choice);
        EXPECT_EQ(outcome.State, QString::fromLatin1(c.state)) << c.sent.size();
        EXPECT_EQ(outcome.CloseFlag, c.flag) << c.sent.size();
    }
}

/// Sheet lines: Q1/B1 红楼梦 (unpublished, stock 15) and Q2/B2 呐喊 (stock 0).
QString SheetLines() {
    // The second line has no author, publisher or publishing date, so loading must also cope with
    // missing attributes.
    return "<aforderGetResponse><aforder><aforderItems>"
           "<aforderItem itemId=\"I1\" bookId=\"B1\" isbn=\"7301046065\" bookName=\"红楼梦\" "
           "unpublished=\"1\" "
           "qmlBookId=\"Q1\" price=\"25.5\" publishCompany=\"人民文学出版社\" publishDate=\"20230105\" "
           "inventAmount=\"15\" author=\"曹雪芹\"/>"
           "<aforderItem itemId=\"I2\" bookId=\"B2\" isbn=\"9787020002207\" bookName=\"呐喊\" "
           "qmlBookId=\"Q2\" "
           "price=\"10\" inventAmount=\"0\"/>"
           "</aforderItems></aforder></aforderGetResponse>";
}

/// A page of received sheets: A<i> from the supplier S<i> in the given states.
QString ReceivedSheets(const QStringList& AStates, int ATotal) {
    // ATotal is independent of the rows given: three states with a total of 40 make a short page
    // that still counts as three pages of 17. An empty state list gives an answer without rows.
    QString xml = QString("<receiveAforderQueryResponse totalResult=\"%1\"><aforders>").arg(ATotal);
    for (int i = 0; i < AStates.size(); ++i)
        xml +=
            QString(
                "<aforder aforderId=\"A%1\" supplierId=\"S%1\" aforderNo=\"ZD%1\" aforderTitle=\"征订%1\" "
                "supplierName=\"社%1\" postscript=\"留言%1\" status=\"%2\" createTime=\"20240916000000\"/>")
                .arg(i + 1)
                .arg(AStates[i]);
    return xml + "</aforders></receiveAforderQueryResponse>";
}

/// The real console against the test platform, the local schema with the cart, the access objects of
/// the sheets and boxes answered through the seam.
class SubscriptionTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be asked for again here
        // before the simulator is used.
        if (IsSkipped())
            return;
        // The forms reach the platform and the tables through these global objects, so they must
        // exist before a form is made.
        ZDAccess = std::make_unique<TZDAccess>();
        BaseAccess = std::make_unique<TBaseAccess>();
        BookEditAccess = std::make_unique<TBookEditAccessBase>();
        // Defaults for the tests; setting a reply again for the same method replaces it, which is
        // how a test turns an accepted update into a refused one.
        sim().setRouterReply("receiveaforder.get", SheetLines());
        sim().setRouterReply("receiveaforder.status.update", kAccepted);
        sim().setUrlReply("/sendOrder.html", kOrderAccepted);
    }
    void TearDown() override {
        // The dialog goes first, while the access objects and the simulator it works with still
        // exist.
        dialog.reset();
        ZDAccess.reset();
        BaseAccess.reset();
        BookEditAccess.reset();
        OrderingTest::TearDown();
    }
    // Returns copies of the requests for one router method in the order they were recorded, so
    // back() is the latest. Requests add up over the whole test; a test that wants to know what
    // one step sent compares the size before and after it.
    std::vector<TRecordedRequest> Router(const QString& AMethod) const {
        std::vector<TRecordedRequest> found;
        for (const TRecordedRequest& r : platform->sim.requests())
            if (r.RouterMethod == AMethod)
                found.push_back(r);
        return found;
    }
    /// The to-order dialog for sheet A1 of supplier S1, shown without waiting and loaded.
    TfrmZDtoOrder& OpenDialog() {
        // The fixture holds one dialog. A further call replaces it, so a reference taken from an
        // earlier call must not be used afterwards.
        dialog = NewForm<TfrmZDtoOrder>(nullptr, QVariant(0));
        dialog->AforderId = "A1";
        dialog->Title = "春季征订";
        dialog->SupplierName = "S1名";
        dialog->SupplierId = "S1";
        dialog->QQ = "12345";
        dialog->Postscript = "欢迎订购";
        dialog->show();
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(WaitFor([&] { return !dialog->Lines().IsEmpty(); }));
        return *dialog;
    }
    // Rows count from 0 here, while SetRecNo, as used in Tick, counts from 1.
    static QString Cell(const Dataset& ARows, int ARow, const char* AField) {
        return ARows.ValueAt(ARow, ARows.FieldIndex(QString::fromLatin1(AField))).toString();
    }
    // ARBook is the sheet line's qmlBookId, such as Q1, not its bookId. The join keeps items under
    // headers of another state out of the result.
    QString CartStock(const QString& ARBook) const {
        return Value("select i.BooKStock from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() + " i join " +
                         DataTable->GetKX_RECEIVE_ORDER() +
                         " h on h.ORDER_ID = i.ORDER_ID where h.State = 20000 and i.RBookID = :p1",
                     TSqlParams{ARBook});
    }
    /// Orders in the viewer: for each supplier the page is sent and the result box answered with the
    /// link (-1 closes the box); AThen ends the viewer when it is still open.
    void OrderInViewer(std::vector<std::pair<QString, int>> APages,
                       std::function<void(TfrmLookOrderBook*)> AThen = {}) {
        // The handler runs after this function has returned, when the viewer appears, so the pages
        // and AThen are captured by value.
        WhenModalOf<TfrmLookOrderBook>([APages, AThen](TfrmLookOrderBook* viewer) {
            // Waits until there is a tab for each entry of the page list; from then on an index in
            // the list can be used as the index of the tab.
            WaitFor([viewer] { return viewer->cxpgcntrl->count() == viewer->PageList().size(); });
            for (const auto& [supplier, link] : APages) {
                // An entry is a text divided by semicolons whose second part is the supplier id.
                // The loop finds the tab by that id, so a test need not know the order of the
                // pages.
                for (int tab = 0; tab < viewer->PageList().size(); ++tab)
                    if (viewer->PageList().at(tab).section(u';', 1, 1) == supplier)
                        viewer->cxpgcntrl->setCurrentIndex(tab);
                // Has to be set before the order is sent, because the click below returns only
                // once the result box has been closed. A negative link ends the box with 7 without
                // choosing a link.
                WhenModalOf<TfrmShowModalEx>([link](TfrmShowModalEx* box) {
                    if (link < 0)
                        box->done(7);
                    else
                        QTest::mouseClick(box->Links().at(link), Qt::LeftButton);
                });
                viewer->btnOrderNowClick();
            }
            // A link in the result box may already have closed the viewer; AThen is left out in
            // that case.
            if (AThen && viewer->isVisible())
                AThen(viewer);
        });
    }

    TFormPtr<TfrmZDtoOrder> dialog;
};

TEST_F(SubscriptionTest, TheDialogShowsTheSheetWithTheCartsCountsAndTheSheetsStock) {
    // Put into the cart before the dialog opens, as the counts are read during loading.
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    TfrmZDtoOrder& form = OpenDialog();
    EXPECT_EQ(form.lblFormTitle->text(), "征订单转报订单");
    EXPECT_EQ(form.lblTitle->text(), "标题：春季征订");
    EXPECT_EQ(form.lblSupplier->text(), "供应商：S1名");
    EXPECT_EQ(form.mmoPostscript->toPlainText(), "欢迎订购");
    EXPECT_NE(form.imgQQ, nullptr);
    // A fatal check, since front() on an empty result would be undefined.
    ASSERT_EQ(Router("receiveaforder.get").size(), 1u);
    EXPECT_EQ(Router("receiveaforder.get").front().value("aforderId"), "A1");
    const Dataset& lines = form.Lines();
    ASSERT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(Cell(lines, 0, "TempNum"), "5");
    // A book that is not in the cart shows an empty cell, not a 0.
    EXPECT_EQ(Cell(lines, 1, "TempNum"), "");
    EXPECT_EQ(Cell(lines, 0, "inventamount"), "15");
    // The unpublished line carries its picture.
    EXPECT_EQ(form.GridImgCount(), 1);
}

// The typed text goes through the amount rule, and the cell and the cart must agree after each
// entry. Text that is no valid amount leaves both as they were, while 0 or an empty text clears
// the cell and takes the line out of the cart.
TEST_F(SubscriptionTest, TypedCountsGoToTheCartByTheAmountRule) {
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    TfrmZDtoOrder& form = OpenDialog();
    struct Case {
        const char* typed;
        const char* cell;
        const char* cart;
    };
    // The cases build on each other, so their order matters. The count starts at 5: "abc" and "-2"
    // keep it, " 7 " is trimmed to 7, and "0" empties it. The second "abc" therefore finds an
    // empty cell and leaves it empty, and "3" puts the book back into the cart.
    for (const Case& c : std::vector<Case>{{"abc", "5", "Q1/B1=5"},
                                           {"-2", "5", "Q1/B1=5"},
                                           {"1999870", "1999870", "Q1/B1=1999870"},
                                           {" 7 ", "7", "Q1/B1=7"},
                                           {"0", "", ""},
                                           {"abc", "", ""},
                                           {"3", "3", "Q1/B1=3"},
                                           {"", "", ""}}) {
        form.OnZDOrederCountSetText(0, QString::fromUtf8(c.typed));
        EXPECT_EQ(Cell(form.Lines(), 0, "TempNum"), QString::fromUtf8(c.cell)) << c.typed;
        EXPECT_EQ(CartLines("S1").join(u' '), QString::fromUtf8(c.cart)) << c.typed;
    }
    // The sheet's stock reaches the cart line.
    form.OnZDOrederCountSetText(0, "2");
    EXPECT_EQ(CartStock("Q1"), "15");
    // Taking the line out and putting it back during the cases must not leave more than one header
    // for the supplier.
    EXPECT_EQ(CartHeaders("S1"), "1");
}

TEST_F(SubscriptionTest, EnterInTheCountEndsTheEntryOnTheNextLine) {
    TfrmZDtoOrder& form = OpenDialog();
    QTableView* view = form.cxgrdZDToOrder->View();
    // The column is looked up by its field name, so the test does not depend on the order of the
    // columns.
    const QModelIndex count = view->model()->index(0, form.cxgrdZDToOrder->Model().ColumnOfField("TempNum"));
    view->setCurrentIndex(count);
    view->edit(count);
    // The editor exists only after edit() has opened it, and is found as a child of the view.
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("4");
    // Return must do two things: write the count, which creates the cart line for Q1, and move the
    // current cell from row 0 to row 1.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(CartLines("S1"), QStringList{"Q1/B1=4"});
    EXPECT_EQ(view->currentIndex().row(), 1);
}

TEST_F(SubscriptionTest, ABookNameOpensTheReadOnlyPopupOfThePlatformsRecord) {
    // The popup's record comes from the platform by the line's bookId, B1, so the answer must be
    // in place before the name is clicked.
    sim().setRouterReply("combook.get", readFixture("combook-get.xml"));
    TfrmZDtoOrder& form = OpenDialog();
    form.ShowImgDetail(0, form.mapToGlobal(QPoint(40, 120)));
    ASSERT_EQ(Router("combook.get").size(), 1u);
    EXPECT_EQ(Router("combook.get").front().value("bookId"), "B1");
    ASSERT_NE(frmBookEditShow, nullptr);
    EXPECT_EQ(frmBookEditShow->Mode, 3);
    // The popup belongs to the dialog, although it is also reached through a global pointer.
    EXPECT_EQ(frmBookEditShow->parent(), &form);
    ASSERT_EQ(form.Book().RecordCount(), 1);
    EXPECT_EQ(Cell(form.Book(), 0, "BOOK_NAME"), "红楼梦");
    frmBookEditShow->close();
}

// A count that is still in its editor must be written before the viewer opens; otherwise the
// viewer would be built from a cart without it.
TEST_F(SubscriptionTest, ACountStillBeingTypedReachesTheCartBeforeTheViewer) {
    TfrmZDtoOrder& form = OpenDialog();
    QTableView* view = form.cxgrdZDToOrder->View();
    const QModelIndex count = view->model()->index(1, form.cxgrdZDToOrder->Model().ColumnOfField("TempNum"));
    view->setCurrentIndex(count);
    view->edit(count);
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // No key is pressed after this, so the editor stays open and the text is not yet in the
    // dataset or the cart.
    editor->setText("6");
    QStringList seen;
    WhenModalOf<TfrmLookOrderBook>([&seen](TfrmLookOrderBook* viewer) {
        // Read inside the handler, so it is the cart as it stood when the viewer opened and not
        // after the dialog had finished.
        seen = CartLines("S1");
        viewer->reject();
    });
    form.btnOrderBookClick();
    EXPECT_EQ(seen, QStringList{"Q2/B2=6"});
    // Rejecting the viewer also ends the dialog, with 7.
    EXPECT_EQ(form.result(), 7);
}

TEST_F(SubscriptionTest, DeletingALineTakesTheBookFromTheCartButNotFromTheSheet) {
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    TfrmZDtoOrder& form = OpenDialog();
    // The answer 7 declines the question. Emptying the function further down brings back the
    // default answer, which lets the deletion go on.
    answer = [](const TMsgBoxRecord&) { return 7; };
    form.cxtvZDToOrderDeletePropertiesButtonClick(0);
    EXPECT_EQ(form.Lines().RecordCount(), 2);
    answer = {};
    form.cxtvZDToOrderDeletePropertiesButtonClick(0);
    // One box for the declined attempt and one for the accepted one; the first left both lines in
    // place.
    ASSERT_EQ(boxes->Records().size(), 2u);
    EXPECT_EQ(boxes->Records().back().Text, "\r\n  确定需要删除？");
    EXPECT_EQ(boxes->Records().back().Icon, int(itIcoQues));
    EXPECT_EQ(form.Lines().RecordCount(), 1);
    EXPECT_TRUE(CartLines("S1").isEmpty());
    // The deleted line was the unpublished one, so its picture must be gone as well.
    EXPECT_EQ(form.GridImgCount(), 0);
    // Row 0 is now the second book. With it the last line goes, and the dialog has to show its
    // text for an empty list.
    form.cxtvZDToOrderDeletePropertiesButtonClick(0);
    EXPECT_TRUE(form.Lines().IsEmpty());
    EXPECT_TRUE(form.lblEmpty->isVisibleTo(&form));
    EXPECT_EQ(form.lblEmpty->text(), "没有查询条件的数据！\r\n\r\n");

    // Loading the sheet again brings both lines back, as deleting touched the dialog and the cart
    // but not the sheet on the platform. The count of the first book stays empty because its cart
    // line is gone.
    TfrmZDtoOrder& again = OpenDialog();
    ASSERT_EQ(again.Lines().RecordCount(), 2);
    EXPECT_EQ(Cell(again.Lines(), 0, "TempNum"), "");
}

// Runs the dialog through the ways the viewer can end. After an order to the sheet's supplier,
// link 0 closes the dialog with 6 and link 1 leaves it open. An order to S2 alone gives state 1,
// but S1 followed by S2 stays at 2. Without an order the state is empty and the viewer's own end,
// 7 or 9, becomes the dialog's result.
TEST_F(SubscriptionTest, WhatTheViewerReportsSetsTheSheetsStateAndTheResult) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> pages; // supplier, result-box link
        int viewerEnd;                              // 0 none, 7 title bar, 9 back to ordering
        int result;                                 // the dialog's modal result; 0 still open
        const char* state;
    };
    const std::vector<Case> cases = {
        {"own supplier, look at it", {{"S1", 0}}, 0, 6, "2"},
        {"own supplier, go on", {{"S1", 1}}, 0, 0, "2"},
        {"another supplier only", {{"S2", 1}}, 0, 0, "1"},
        {"own then another", {{"S1", -1}, {"S2", 1}}, 0, 0, "2"},
        {"back to ordering", {}, 9, 9, ""},
        {"closed by the title bar", {}, 7, 7, ""},
    };
    for (const Case& c : cases) {
        // Both suppliers get a cart line in each case, so the viewer has a page for S1 and one for
        // S2.
        PutInCart("S1", "Q1", "B1", 25.5, "5");
        PutInCart("S2", "R21", "B21", 10, "2");
        TfrmZDtoOrder& form = OpenDialog();
        // Called only if the viewer is still open after the pages have been sent; the cases with
        // viewerEnd 0 do nothing in it.
        OrderInViewer(c.pages, [&c](TfrmLookOrderBook* viewer) {
            if (c.viewerEnd == 9) {
                // The tab in front when the user goes back decides which supplier is returned. S2
                // is chosen because it differs from the sheet's own supplier S1.
                for (int tab = 0; tab < viewer->PageList().size(); ++tab)
                    if (viewer->PageList().at(tab).section(u';', 1, 1) == "S2")
                        viewer->cxpgcntrl->setCurrentIndex(tab);
                viewer->btnReturnComOrderClick();
            } else if (c.viewerEnd == 7) {
                viewer->reject();
            }
        });
        form.btnOrderBookClick();
        EXPECT_EQ(form.ResultState, QString::fromLatin1(c.state)) << c.name;
        // A dialog that is still open has no result to compare, so it counts as 0.
        EXPECT_EQ(form.isVisible() ? 0 : form.result(), c.result) << c.name;
        // In the cases that go on, the user continues in this dialog, so it must be fully visible
        // again after the viewer.
        EXPECT_EQ(form.windowOpacity(), 1.0) << c.name;
        if (c.viewerEnd == 9) {
            EXPECT_EQ(form.ReturnSupplierId, "S2");
            EXPECT_EQ(form.ReturnSupplierName, "S2名");
        }
        // A sent page left the cart; the counts were read again.
        if (!c.pages.empty() && c.pages.front().first == "S1") {
            EXPECT_EQ(Cell(form.Lines(), 0, "TempNum"), "") << c.name;
        }
        // Empties the cart for the next case, items before the headers they refer to. Lines left
        // over would mix with the counts put in at the top of the loop.
        Exec("delete from " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        Exec("delete from " + DataTable->GetKX_RECEIVE_ORDER());
    }
}

TEST_F(SubscriptionTest, TheDialogOpensByItsKeyAndReturnsTheState) {
    std::map<QString, TSubscriptionDialogOpener> registry;
    RegisterSubscriptionDialogs(registry);
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    WhenModalOf<TfrmZDtoOrder>([this](TfrmZDtoOrder* form) {
        WaitFor([form] { return !form->Lines().IsEmpty(); });
        // Registered from inside the outer handler: the dialog is already running here, and the
        // viewer opens with the next call.
        OrderInViewer({{"S1", 0}});
        form->btnOrderBookClick();
    });
    // The parameters are taken by position: sheet id, title, supplier name, supplier id and an
    // empty text. The return value is the sheet's state as a number, here 2 because S1 got an
    // order.
    EXPECT_EQ(registry.at("TfrmZDtoOrder")(nullptr, QVariantList{"A1", "春季征订", "S1名", "S1", QString()}),
              2);
    EXPECT_EQ(frmZDToOrder, nullptr);

    // Closed at once without an order, so the state is empty and the opener returns 0.
    WhenModalOf<TfrmZDtoOrder>([](TfrmZDtoOrder* form) { form->reject(); });
    EXPECT_EQ(OpenZDtoOrder(nullptr, QVariantList{"A1", "春季征订", "S1名", "S1", QString()}), 0);
}

TEST_F(SubscriptionTest, TheOrderingFormsSheetTabOpensTheDialogByItsKey) {
    // A1 is new and A2 is already ordered, which gives one sheet whose state may move and one
    // whose state must stay.
    const QString sheets =
        "<message><head successful=\"1\"/><body><aforderList>"
        "<aforder aforderId=\"A1\" aforderNo=\"Z1\" aforderTitle=\"春季征订\" supplierId=\"S1\" "
        "supplierName=\"S1名\" createTime=\"20140305102030\" status=\"0\"/>"
        "<aforder aforderId=\"A2\" aforderNo=\"Z2\" aforderTitle=\"秋季征订\" supplierId=\"S1\" "
        "supplierName=\"S1名\" createTime=\"20140305102030\" status=\"2\"/>"
        "</aforderList></body></message>";
    sim().setUrlReply("/aforder.html", sheets);
    sim().setUrlReply("/aforder/updateStatus.html", kOrderAccepted);
    sim().setUrlReply("/combook.html", "<message><head successful=\"1\"/><body><bookResult><books "
                                       "supplierId=\"S1\"></books></bookResult></body></message>");
    std::map<QString, TSubscriptionDialogOpener> dialogs;
    RegisterSubscriptionDialogs(dialogs);
    std::map<QString, TFormFactory> forms;
    // The ordering form asks for the dialog by key, and this function looks it up in the other
    // registry. The lambda refers to dialogs, which is declared before the form and so outlives
    // it.
    RegisterOrderingForms(forms, {},
                          [&dialogs](QWidget* AParent, const QString& AKey, const QVariant& AParam) {
                              return dialogs.at(AKey)(AParent, AParam);
                          });
    std::unique_ptr<TfrmBookOrder, TFormDeleter> ordering(
        dynamic_cast<TfrmBookOrder*>(forms.at("TfrmBookOrder")(nullptr, QVariant())));
    ordering->show();
    Pump(100);
    ordering->btnSearchZDClick();
    ASSERT_EQ(ordering->SheetList()->RecordCount(), 2);
    const auto state = [&](int ARow) { return Cell(*ordering->SheetList(), ARow, "TOTAL_STATUS"); };

    // Closed without ordering: seen.
    WhenModalOf<TfrmZDtoOrder>([](TfrmZDtoOrder* dialog) {
        WaitFor([dialog] { return !dialog->Lines().IsEmpty(); });
        dialog->reject();
    });
    // Returns only after the dialog has been closed by the handler above, so the request and the
    // new state can be checked right away.
    ordering->ToOrder(0);
    ASSERT_EQ(RequestsAt("/aforder/updateStatus.html").size(), 1u);
    const TRecordedRequest update = RequestsAt("/aforder/updateStatus.html").back();
    // Looks among the parts of a multipart request first and then among its plain parameters, so
    // the check holds for either way of sending.
    const auto part = [&update](const char* AName) {
        for (const auto& [name, value] : update.Parts)
            if (name == QLatin1String(AName))
                return QString::fromUtf8(value);
        return update.value(QString::fromLatin1(AName));
    };
    EXPECT_EQ(part("aforderId"), "A1");
    EXPECT_EQ(part("status"), "1");
    EXPECT_EQ(state(0), "1");

    // Ordered already: an order in the dialog changes nothing.
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    WhenModalOf<TfrmZDtoOrder>([this](TfrmZDtoOrder* dialog) {
        WaitFor([dialog] { return !dialog->Lines().IsEmpty(); });
        OrderInViewer({{"S1", 0}});
        dialog->btnOrderBookClick();
    });
    ordering->ToOrder(1);
    // Still the one request from the first sheet: for a sheet with state 2, even an order to its
    // own supplier sends no update.
    EXPECT_EQ(RequestsAt("/aforder/updateStatus.html").size(), 1u);
    EXPECT_EQ(state(1), "2");
}

/// The received sheets opened by their key: A1 "0", A2 "1", A3 "2" of 40 sheets (three pages).
class ReceivedSheetsTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        if (IsSkipped())
            return;
        // Three rows out of 40 sheets; at 17 to a page this makes three pages.
        sim().setRouterReply("receiveaforder.query", ReceivedSheets({"0", "1", "2"}, 40));
        sim().setRouterReply("receiveaforder.delete", kAccepted);
        // Gives S2 a QQ number, which the list joins to row 1.
        Exec("INSERT INTO " + DataTable->GetT_COMPANY() +
             " (COMPANY_ID, COMPANY_NAME, QQ) VALUES ('S2', '社2', '888')");
    }
    void TearDown() override {
        // The list is destroyed before the base class drops the access objects it uses.
        list.reset();
        SubscriptionTest::TearDown();
    }
    TfrmReceiveZD& Open() {
        std::map<QString, TFormFactory> registry;
        // Takes the place of the supplier picker: it notes the show type asked for, hands back S9
        // through the two reference parameters and returns 1 for a supplier chosen.
        RegisterSubscriptionForms(registry, [this](QWidget*, int AShowType, QString& AId, QString& AName) {
            pickerShowTypes.push_back(AShowType);
            AId = "S9";
            AName = "社九";
            return 1;
        });
        list.reset(dynamic_cast<TfrmReceiveZD*>(registry.at("frmReceiveZD")(nullptr, QVariant("0"))));
        EXPECT_EQ(frmReceiveZD, list.get());
        // Counted before show, because a test may open the list more than once and an earlier
        // query must not end the wait below.
        const size_t asked = Router("receiveaforder.query").size();
        list->show();
        EXPECT_TRUE(WaitFor([&] {
            // The query alone is not enough: the list has to be filled and the search button
            // enabled again before a test can go on.
            return Router("receiveaforder.query").size() > asked && list->List() &&
                   list->btnSearchZD->isEnabled();
        }));
        return *list;
    }
    // Needs at least one recorded query, which Open has made sure of.
    TRecordedRequest LastQuery() const { return Router("receiveaforder.query").back(); }
    QStringList States() const {
        QStringList states;
        for (int row = 0; row < list->List()->RecordCount(); ++row)
            states << Cell(*list->List(), row, "total_status");
        return states;
    }
    // Makes the row current and changes its tick inside an edit; the tick goes into the dataset
    // without passing through the grid.
    void Tick(int ARow) {
        list->List()->SetRecNo(ARow + 1);
        EditRow(*list->List(), [&] { list->List()->FieldByName("IsSelect").SetAsBoolean(true); });
    }
    QString PageBar() const {
        return list->PageBar.lblCurPage->text() + "/" + list->PageBar.lblTotalPage->text();
    }

    std::unique_ptr<TfrmReceiveZD, TFormDeleter> list;
    std::vector<int> pickerShowTypes;
};

TEST_F(ReceivedSheetsTest, TheFirstLoadAsksPageOneOfAllSheets) {
    TfrmReceiveZD& form = Open();
    const TRecordedRequest query = LastQuery();
    // The platform is sent the unused conditions as empty parameters. Checking has() as well as
    // the value tells an empty parameter from one that was left out.
    for (const auto& [name, value] : std::vector<std::pair<QString, QString>>{{"supplierId", ""},
                                                                              {"beginCreateTime", ""},
                                                                              {"endCreateTime", ""},
                                                                              {"status", ""},
                                                                              {"pageNo", "1"},
                                                                              {"pageSize", "17"}}) {
        EXPECT_TRUE(query.has(name)) << name.toStdString();
        EXPECT_EQ(query.value(name), value) << name.toStdString();
    }
    EXPECT_EQ(States(), (QStringList{"0", "1", "2"}));
    const TDatasetTableModel& model = form.cxgrdZDBook->Model();
    // Read through the table model, because the date is shortened for display: 20240916000000 is
    // shown as 2024-09-16.
    EXPECT_EQ(model.data(model.index(0, model.ColumnOfField("create_time"))).toString(), "2024-09-16");
    // 40 sheets at 17 to a page are 17, 17 and 6, hence three pages.
    EXPECT_EQ(PageBar(), "1/3");
    EXPECT_FALSE(form.PageBar.btnPrePage->isEnabled());
    EXPECT_TRUE(form.PageBar.btnNextPage->isEnabled());
    EXPECT_TRUE(form.PageBar.btnOk->isEnabled());
    EXPECT_TRUE(form.btnDeleteZD->isEnabled());
    // The known supplier S2 carries its messenger picture.
    EXPECT_EQ(Cell(*form.List(), 1, "QQ"), "888");
    EXPECT_EQ(form.GridImgCount(), 1);

    // Without results the page bar shows 0/0 and the actions that need rows are switched off.
    sim().setRouterReply("receiveaforder.query", ReceivedSheets({}, 0));
    form.btnSearchZDClick();
    EXPECT_EQ(PageBar(), "0/0");
    EXPECT_EQ(form.lblEmptyZD->text(), "对不起，没有查到您要的征订单数据！\r\n\r\n");
    EXPECT_FALSE(form.btnDeleteZD->isEnabled());
    EXPECT_FALSE(form.btnSetAlreadyLookZD->isEnabled());
    EXPECT_FALSE(form.cxchkCheckAllZD->isEnabled());
}

TEST_F(ReceivedSheetsTest, FiltersAndPagesReachThePlatform) {
    TfrmReceiveZD& form = Open();
    form.PageBar.edtPage->setText("2");
    form.btnOkClick();
    EXPECT_EQ(LastQuery().value("pageNo"), "2");
    // The page box is cleared once the page has been asked for.
    EXPECT_TRUE(form.PageBar.edtPage->text().isEmpty());
    form.PageBar.edtPage->setText("3");
    QTest::keyClick(form.PageBar.btnOk, Qt::Key_Return);
    EXPECT_EQ(LastQuery().value("pageNo"), "3");
    EXPECT_EQ(PageBar(), "3/3");
    // The fourth entry of the filter stands for state 2. A new filter starts at page 1 again,
    // although page 3 was open.
    form.cbbQuickFilterZD->setCurrentIndex(3);
    form.cbbQuickFilterZDPropertiesChange();
    EXPECT_EQ(LastQuery().value("pageNo"), "1");
    EXPECT_EQ(LastQuery().value("status"), "2");
    EXPECT_EQ(PageBar(), "1/3");

    // One more than the last page: the form answers with a box and must not ask the platform.
    form.PageBar.edtPage->setText("4");
    const size_t asked = Router("receiveaforder.query").size();
    form.btnOkClick();
    EXPECT_EQ(Texts().last(), "当前页数不能超过 3页。");
    EXPECT_EQ(Router("receiveaforder.query").size(), asked);

    form.btnSelectFactoryZDClick();
    EXPECT_EQ(pickerShowTypes, std::vector<int>{3});
    EXPECT_EQ(form.cxedtSupplierZD->text(), "社九");
    // The date is sent without its dashes, the empty start date stays empty, and the state filter
    // set earlier still applies to this search.
    form.cxdtdEndDataZD->setText("2024-09-30");
    form.btnSearchZDClick();
    EXPECT_EQ(LastQuery().value("supplierId"), "S9");
    EXPECT_EQ(LastQuery().value("endCreateTime"), "20240930");
    EXPECT_EQ(LastQuery().value("beginCreateTime"), "");
    EXPECT_EQ(LastQuery().value("status"), "2");
    // Clearing the supplier's name must also drop the id S9 that was remembered with it; leaving
    // the field is what does so.
    form.cxedtSupplierZD->clear();
    form.cxedtSupplierZDExit();
    form.btnSearchZDClick();
    EXPECT_EQ(LastQuery().value("supplierId"), "");
}

TEST_F(ReceivedSheetsTest, MarkingAsSeenLeavesOrderedSheetsAlone) {
    TfrmReceiveZD& form = Open();
    form.btnSetAlreadyLookZDClick();
    EXPECT_EQ(Texts().last(), "\r\n您没有选择任何可操作资源！");
    // Row 2 is already ordered. Ticked alone it leaves nothing to mark, so a second box appears
    // and no request is sent.
    Tick(2);
    form.btnSetAlreadyLookZDClick();
    EXPECT_EQ(Texts().size(), 2);
    EXPECT_TRUE(Router("receiveaforder.status.update").empty());

    // Row 0 is ticked in addition to row 2, which keeps its tick from before.
    Tick(0);
    sim().setRouterReply("receiveaforder.status.update", StatusRefused());
    // When the platform refuses, the states stay as they are. The ticks stay too, which lets the
    // next click send the same choice again.
    form.btnSetAlreadyLookZDClick();
    EXPECT_EQ(States(), (QStringList{"0", "1", "2"}));
    sim().setRouterReply("receiveaforder.status.update", kAccepted);
    form.btnSetAlreadyLookZDClick();
    const TRecordedRequest update = Router("receiveaforder.status.update").back();
    // Only A1 is sent although A3 is ticked as well, since marking an ordered sheet as seen would
    // take its state back.
    EXPECT_EQ(update.value("aforderIds"), "A1");
    EXPECT_EQ(update.value("status"), "1");
    EXPECT_EQ(States(), (QStringList{"1", "1", "2"}));
    // A successful update clears the ticks, including that of the ordered row it left out.
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(form.List()->ValueAt(row, form.List()->FieldIndex("IsSelect")).toBool()) << row;
}

TEST_F(ReceivedSheetsTest, DeletingAsksAndReloads) {
    TfrmReceiveZD& form = Open();
    form.btnDeleteZDClick();
    EXPECT_EQ(Texts().last(), "\r\n请选择要删除的征订单！");
    form.cxchkCheckAllZD->setChecked(true);
    // Called by hand because setting the check state in code is not a click.
    form.cxchkCheckAllZDClick();
    // Declines the question, so no delete request may be sent.
    answer = [](const TMsgBoxRecord&) { return 7; };
    form.btnDeleteZDClick();
    EXPECT_EQ(Texts().last(), "确定删除所选征订单？");
    EXPECT_TRUE(Router("receiveaforder.delete").empty());
    answer = {};
    form.btnDeleteZDClick();
    EXPECT_EQ(Router("receiveaforder.delete").back().value("aforderIds"), "A1,A2,A3");
    EXPECT_EQ(Texts().last(), "\r\n删除成功。");
    sim().setRouterReply("receiveaforder.delete", kRefused);
    // The successful delete reloaded the list, so its new rows have to be ticked again before the
    // next attempt.
    form.cxchkCheckAllZDClick();
    form.btnDeleteZDClick();
    EXPECT_EQ(Texts().last(), "\r\n删除失败。");
    // One query from Open and two more by the time both deletes have been answered.
    EXPECT_EQ(Router("receiveaforder.query").size(), 3u);
}

// Closing the dialog without an order marks a sheet as seen, but only from state 0. Row 0 sends a
// 1 and keeps its 0 if the platform refuses; rows 1 and 2 send nothing, as their state is already
// 1 or 2.
TEST_F(ReceivedSheetsTest, TheToOrderDialogMovesTheStateOnlyForward) {
    struct Case {
        int row;
        bool accepted;
        const char* sent; // the state sent, empty for none
        const char* row_state;
    };
    for (const Case& c : std::vector<Case>{
             {0, false, "1", "0"}, {0, true, "1", "1"}, {1, true, "", "1"}, {2, true, "", "2"}}) {
        // Opened anew for each case, so the states start again at 0, 1 and 2 whatever the case
        // before changed.
        TfrmReceiveZD& form = Open();
        sim().setRouterReply("receiveaforder.status.update", c.accepted ? kAccepted : StatusRefused());
        const size_t updates = Router("receiveaforder.status.update").size();
        WhenModalOf<TfrmZDtoOrder>([](TfrmZDtoOrder* dialog) {
            WaitFor([dialog] { return !dialog->Lines().IsEmpty(); });
            dialog->btnReturnClick();
        });
        const int shown = Texts().size();
        form.cxtvBookDataColumnNemoPropertiesButtonClick(c.row);
        // A refused update is not reported to the user: no box may appear, even in the first case.
        EXPECT_EQ(Texts().size(), shown);
        const auto sent = Router("receiveaforder.status.update");
        if (QString::fromLatin1(c.sent).isEmpty()) {
            EXPECT_EQ(sent.size(), updates) << c.row;
        } else {
            ASSERT_EQ(sent.size(), updates + 1) << c.row;
            EXPECT_EQ(sent.back().value("aforderIds"), QString("A%1").arg(c.row + 1));
            EXPECT_EQ(sent.back().value("status"), QString::fromLatin1(c.sent));
        }
        EXPECT_EQ(Cell(*form.List(), c.row, "total_status"), QString::fromLatin1(c.row_state)) << c.row;
    }
}

TEST_F(ReceivedSheetsTest, AnOrderOfTheSheetsSupplierMarksItOrdered) {
    TfrmReceiveZD& form = Open();
    // The cart line belongs to S2, the supplier of row 1, so that the viewer has a page for the
    // sheet's own supplier.
    PutInCart("S2", "Q1", "B1", 25.5, "5");
    WhenModalOf<TfrmZDtoOrder>([this](TfrmZDtoOrder* dialog) {
        WaitFor([dialog] { return !dialog->Lines().IsEmpty(); });
        EXPECT_EQ(dialog->SupplierId, "S2");
        // The number comes from the company row inserted in SetUp, as the platform's answer for
        // the sheet has none.
        EXPECT_EQ(dialog->QQ, "888");
        EXPECT_EQ(dialog->Postscript, "留言2");
        OrderInViewer({{"S2", 0}});
        dialog->btnOrderBookClick();
    });
    form.cxtvBookDataColumnNemoPropertiesButtonClick(1);
    // A sheet already seen moves from 1 to 2.
    EXPECT_EQ(Router("receiveaforder.status.update").back().value("status"), "2");
    EXPECT_EQ(States(), (QStringList{"0", "2", "2"}));
}

/// The main window's tab strip holding one form.
class OneTabStrip : public QObject, public TFormHost {
public:
    explicit OneTabStrip(QObject* AForm) : FForm(AForm) {}
    QList<QObject*> FormPages() const override { return {FForm}; }

private:
    // Not owned. The form must outlive the strip, which the test ensures by declaring the form
    // first.
    QObject* FForm;
};

TEST_F(ReceivedSheetsTest, GoingBackToOrderingHandsTheSupplierToTheOrderingForm) {
    sim().setUrlReply("/combook.html", "<message><head successful=\"1\"/><body><bookResult><books "
                                       "supplierId=\"S1\" defaultOrderBy=\"localCreateTime\"></books>"
                                       "</bookResult></body></message>");
    sim().setRouterReply("lastcontact.suppliers.get", readFixture("recent-suppliers.xml"));
    std::map<QString, TFormFactory> ordering;
    RegisterOrderingForms(ordering);
    std::unique_ptr<TfrmBookOrderNew, TFormDeleter> orderForm(
        dynamic_cast<TfrmBookOrderNew*>(ordering.at("frmBookOrder")(nullptr, QString())));
    orderForm->show();
    Pump(200);
    OneTabStrip strip(orderForm.get());
    MainFormInfo.PageControl = &strip;
    // Clears the global pointer on leaving the test, also when a fatal assertion ends it early.
    // Declared after the strip, it is destroyed first, so the pointer does not outlast the strip.
    struct TReset {
        ~TReset() { MainFormInfo.PageControl = nullptr; }
    } reset;

    TfrmReceiveZD& form = Open();
    PutInCart("S1", "Q1", "B1", 25.5, "5");
    PutInCart("S3", "R31", "B31", 5, "1");
    WhenModalOf<TfrmZDtoOrder>([this](TfrmZDtoOrder* dialog) {
        WaitFor([dialog] { return !dialog->Lines().IsEmpty(); });
        // No page is sent; the viewer is left from the page of S1.
        OrderInViewer({}, [](TfrmLookOrderBook* viewer) {
            for (int tab = 0; tab < viewer->PageList().size(); ++tab)
                if (viewer->PageList().at(tab).section(u';', 1, 1) == "S1")
                    viewer->cxpgcntrl->setCurrentIndex(tab);
            viewer->btnReturnComOrderClick();
        });
        dialog->btnOrderBookClick();
    });
    // Row 2 is a sheet of S3, but the viewer was left from the page of S1. The ordering form must
    // therefore get S1, the supplier of that page and not the one of the sheet.
    form.cxtvBookDataColumnNemoPropertiesButtonClick(2);
    EXPECT_EQ(orderForm->SupplierId(), "S1");
    // The open form took the supplier and answered 0, so the main window was asked as well.
    std::vector<TWindowMessage> opened;
    // Other messages may have reached the main window too, so only those that open the ordering
    // form are counted.
    for (const TWindowMessage& message : mainMessages)
        if (message.Msg == WM_OPEN_BOOK_ORDER)
            opened.push_back(message);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].WParam, 11);
    // The text carries the supplier's id and name, divided by a semicolon.
    EXPECT_EQ(opened[0].LText.value_or(""), "S1;S1名");
}

/// A page of sent sheets Z<first>.. of ATotal.
QString SentSheets(int AFirst, int ACount, int ATotal) {
    // The rows count up from AFirst, so 35 and 6 give Z35 to Z40. With a count of 0 the page has
    // no rows but still reports ATotal, as a page past the end does.
    QString xml = QString("<sendAforderQueryResponse totalResult=\"%1\"><aforders>").arg(ATotal);
    for (int i = AFirst; i < AFirst + ACount; ++i)
        xml += QString("<aforder aforderId=\"Z%1\" aforderNo=\"ZD%1\" aforderTitle=\"秋季征订%1\" "
                       "postscript=\"附言%1\" createTime=\"20240916000000\"/>")
                   .arg(i);
    return xml + "</aforders></sendAforderQueryResponse>";
}

/// The sent sheets opened by their key, with the sheet detail and the book selection behind seams.
class SentSheetsTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        if (IsSkipped())
            return;
        // A full first page of 40 sheets. The same rows come back for any page number until a test
        // sets another answer.
        sim().setRouterReply("sendaforder.query", SentSheets(1, 17, 40));
        sim().setRouterReply("sendaforder.delete", kAccepted);
    }
    void TearDown() override {
        list.reset();
        SubscriptionTest::TearDown();
    }
    TfrmSendZD& Open() {
        std::map<QString, TFormFactory> registry;
        RegisterSubscriptionForms(registry);
        list.reset(dynamic_cast<TfrmSendZD*>(registry.at("frmSendZD")(nullptr, QVariant("0"))));
        EXPECT_EQ(frmSendZD, list.get());
        // Set after the form is made and before it is shown. The call is noted as mode, title,
        // postscript, id and number joined by bars, and the result is whatever the test has put
        // into detailResult.
        list->OpenSendZDDetail = [this](QWidget*, int AMode, const QString& ATitle,
                                        const QString& APostscript, const QString& AId, const QString& ANo) {
            details << QStringList{QString::number(AMode), ATitle, APostscript, AId, ANo}.join(u'|');
            return detailResult;
        };
        // Counts how often the book selection is made. The label is a child of the tab sheet,
        // which therefore deletes it.
        list->CreateAddZD = [this](QWidget* ASheet) {
            ++created;
            auto* form = new QLabel(QStringLiteral("选书"), ASheet);
            form->setObjectName("frmAddZD");
            return form;
        };
        const size_t asked = Router("sendaforder.query").size();
        list->show();
        EXPECT_TRUE(WaitFor([&] {
            return Router("sendaforder.query").size() > asked && list->List() && list->btnSearch->isEnabled();
        }));
        return *list;
    }
    TRecordedRequest LastQuery() const { return Router("sendaforder.query").back(); }
    QString PageBar() const {
        return list->PageBar.lblCurPage->text() + "/" + list->PageBar.lblTotalPage->text();
    }

    std::unique_ptr<TfrmSendZD, TFormDeleter> list;
    QStringList details;
    // 7 means closed without a change; with 6 from a copied sheet the list loads again.
    int detailResult = 7;
    int created = 0;
};

TEST_F(SentSheetsTest, TheFirstShowListsPageOneWithoutConditions) {
    TfrmSendZD& form = Open();
    EXPECT_EQ(form.cxpgZDInfo->currentIndex(), 0);
    EXPECT_FALSE(form.cxpgZDInfo->tabBar()->isVisible());
    const TRecordedRequest query = LastQuery();
    for (const auto& [name, value] : std::vector<std::pair<QString, QString>>{{"aforderNo", ""},
                                                                              {"aforderTitle", ""},
                                                                              {"beginCreateTime", ""},
                                                                              {"endCreateTime", ""},
                                                                              {"pageNo", "1"},
                                                                              {"pageSize", "17"}}) {
        EXPECT_TRUE(query.has(name)) << name.toStdString();
        EXPECT_EQ(query.value(name), value) << name.toStdString();
    }
    EXPECT_EQ(form.List()->RecordCount(), 17);
    EXPECT_EQ(PageBar(), "1/3");
    EXPECT_TRUE(form.btnDel->isEnabled());

    // The number is sent without the spaces around it.
    form.cxedtTableNo->setText(" ZD1 ");
    // The title looks like a second condition. It must arrive whole as the title, and the number
    // must still be ZD1.
    form.cxedtTableName->setText("秋季;aforderNo=X");
    form.cxdtEnd->setText("2024-09-30");
    QTest::keyClick(form.cxedtTableName, Qt::Key_Return);
    EXPECT_EQ(LastQuery().value("aforderNo"), "ZD1");
    EXPECT_EQ(LastQuery().value("aforderTitle"), "秋季;aforderNo=X");
    EXPECT_EQ(LastQuery().value("beginCreateTime"), "");
    EXPECT_EQ(LastQuery().value("endCreateTime"), "20240930");

    sim().setRouterReply("sendaforder.query", SentSheets(1, 0, 0));
    form.btnSearchClick();
    EXPECT_EQ(PageBar(), "0/0");
    EXPECT_FALSE(form.btnDel->isEnabled());
    EXPECT_FALSE(form.PageBar.btnOk->isEnabled());
}

TEST_F(SentSheetsTest, DeletingTheWholeLastPageShowsThePageBeforeIt) {
    TfrmSendZD& form = Open();
    // The last of three pages: after 17 and 17 sheets it holds the remaining six.
    sim().setRouterReply("sendaforder.query", SentSheets(35, 6, 40));
    form.PageBar.edtPage->setText("3");
    QTest::keyClick(form.PageBar.edtPage, Qt::Key_Return);
    EXPECT_EQ(LastQuery().value("pageNo"), "3");
    EXPECT_EQ(PageBar(), "3/3");

    form.btnDelClick();
    EXPECT_EQ(Texts().last(), "请选择要删除的征订单!");
    TickAll(*form.List(), true);
    // Once the six are deleted, 34 sheets are left, exactly two pages of 17. Page 3 is now empty
    // and page 2 holds Z18 to Z34, so the list must end up there and not on an empty page.
    sim().setRouterResponder("sendaforder.query", [](const TRecordedRequest& ARequest) {
        return ARequest.value("pageNo") == "3" ? SentSheets(1, 0, 34) : SentSheets(18, 17, 34);
    });
    form.btnDelClick();
    EXPECT_EQ(Router("sendaforder.delete").back().value("aforderIds"), "Z35,Z36,Z37,Z38,Z39,Z40");
    EXPECT_EQ(Texts().last(), "删除成功。");
    EXPECT_EQ(LastQuery().value("pageNo"), "2");
    EXPECT_EQ(PageBar(), "2/2");
    EXPECT_EQ(form.List()->RecordCount(), 17);
    EXPECT_TRUE(form.PageBar.btnPrePage->isEnabled());
    EXPECT_FALSE(form.PageBar.btnNextPage->isEnabled());

    // A refused delete keeps the list as it is: the box reports the failure and no new query
    // follows.
    sim().setRouterReply("sendaforder.delete", kRefused);
    TickAll(*form.List(), true);
    const size_t asked = Router("sendaforder.query").size();
    form.btnDelClick();
    EXPECT_EQ(Texts().last(), "删除失败。");
    EXPECT_EQ(boxes->Records().back().Icon, int(itIcoOk));
    EXPECT_EQ(Router("sendaforder.query").size(), asked);
}

TEST_F(SentSheetsTest, TheSheetTickedInTheGridIsTheOneDeleted) {
    TfrmSendZD& form = Open();
    QTableView* view = form.cxgrdSendZD->View();
    // Row 1 is the sheet Z2; a row other than the first shows that the ticked row counts and not
    // the top one.
    const QModelIndex tick = view->model()->index(1, form.cxgrdSendZD->Model().ColumnOfField("IsSelect"));
    // A click on the row's check box, as the user ticks it.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(tick);
    // The style works out a place for the check box only if the option says that the cell has one.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    // Fatal, because without the tick the delete below would check nothing about the chosen row.
    ASSERT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    form.btnDelClick();
    ASSERT_FALSE(Router("sendaforder.delete").empty());
    EXPECT_EQ(Router("sendaforder.delete").back().value("aforderIds"), "Z2");
}

TEST_F(SentSheetsTest, ViewingAndCopyingOpenTheDetail) {
    TfrmSendZD& form = Open();
    form.PageBar.btnNextPage->click();
    EXPECT_EQ(LastQuery().value("pageNo"), "2");
    // Viewing passes mode 3 with the data of the row. It is still Z2 on page 2, because the
    // simulator returns the same rows for both pages.
    form.cxgrdtvSendZDColumnMemoPropertiesButtonClick(1);
    EXPECT_EQ(details, QStringList{"3|秋季征订2|附言2|Z2|ZD2"});
    detailResult = 6;
    form.cxgrdtvSendZDColumnMemoPropertiesButtonClick(0);
    const size_t asked = Router("sendaforder.query").size();
    // The first load and the change of page. Viewing does not reload the list even when the detail
    // returns 6.
    EXPECT_EQ(asked, 2u);

    detailResult = 7;
    // Copying passes mode 1. Closed with 7 it leaves the list alone; closed with 6 it means a new
    // sheet, so the list is read again from page 1.
    form.cxgrdtvSendZDColumn1PropertiesButtonClick(0);
    EXPECT_EQ(details.last(), "1|秋季征订1|附言1|Z1|ZD1");
    EXPECT_EQ(Router("sendaforder.query").size(), asked);
    detailResult = 6;
    form.cxgrdtvSendZDColumn1PropertiesButtonClick(0);
    EXPECT_EQ(Router("sendaforder.query").size(), asked + 1);
    EXPECT_EQ(LastQuery().value("pageNo"), "1");
    EXPECT_EQ(PageBar(), "1/3");
}

TEST_F(SentSheetsTest, TheNewSheetTabKeepsItsBookSelectionAndASentSheetReloadsTheList) {
    TfrmSendZD& form = Open();
    form.cxButton2->click();
    EXPECT_EQ(form.cxpgZDInfo->currentIndex(), 1);
    ASSERT_NE(form.AddZDForm(), nullptr);
    EXPECT_EQ(form.AddZDForm()->parentWidget(), form.tsAddZD);
    form.cxpgZDInfo->setCurrentIndex(0);
    // Going to the tab a second time must show the selection made before, so the counter stays at
    // 1.
    form.cxButton2Click();
    EXPECT_EQ(created, 1);

    const size_t asked = Router("sendaforder.query").size();
    EXPECT_EQ(
        SendWindowMessageToForm("frmSendZD", TWindowMessage{WM_REFRESH_DATA, 0, 0, {}, QStringLiteral("0")}),
        0); // no tab strip here
    // Sent straight to the form's handle, the message arrives: the form returns to the list tab
    // and reads page 1. Exactly one more query also shows that the attempt by name above did not
    // reach it.
    SendWindowMessage(form.Handle(), TWindowMessage{WM_REFRESH_DATA, 0, 0, {}, QStringLiteral("0")});
    EXPECT_EQ(form.cxpgZDInfo->currentIndex(), 0);
    EXPECT_EQ(Router("sendaforder.query").size(), asked + 1);
    EXPECT_EQ(LastQuery().value("pageNo"), "1");
}

TEST_F(SentSheetsTest, TheRealBookSelectionAndDetailAreHosted) {
    sim().setRouterReply("combook.query",
                         "<combookQueryResponse totalResult=\"0\"><combooks/></combookQueryResponse>");
    sim().setRouterReply("commendbook.commendtype.get", readFixture("commend-types.xml"));
    sim().setRouterReply("sendaforder.get", readFixture("aforder-items.xml"));
    std::map<QString, TFormFactory> registry;
    RegisterSubscriptionForms(registry);
    // Made here and not through Open, which would replace the detail and the book selection. It
    // also shows that the form is registered under its type name.
    list.reset(dynamic_cast<TfrmSendZD*>(registry.at("TfrmSendZD")(nullptr, QVariant("0"))));
    list->show();
    ASSERT_TRUE(WaitFor([&] { return list->List() != nullptr; }));

    list->cxButton2Click();
    auto* books = dynamic_cast<TfrmAddZD*>(list->AddZDForm());
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(frmAddZD, books);
    // The return button of the hosted form has to bring the outer form back to its list.
    books->cxbtnReturnClick();
    EXPECT_EQ(list->cxpgZDInfo->currentIndex(), 0);

    // Starts at a value the detail does not report here, so a handler that never ran would show up
    // in the check of the mode.
    int mode = -1;
    QString shown;
    WhenModalOf<TfrmSendZDDetail>([&](TfrmSendZDDetail* detail) {
        mode = detail->Mode;
        shown = detail->AforderId;
        detail->reject();
    });
    list->cxgrdtvSendZDColumnMemoPropertiesButtonClick(0);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(shown, "Z1");
}

} // namespace
} // namespace tessaro::test
