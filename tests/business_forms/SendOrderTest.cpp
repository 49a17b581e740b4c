/*
 * Tests for the list of sent orders and its detail form, run against a simulated platform that
 * answers with prepared XML. SetUp installs a page of four orders, and Open builds the form
 * through the registry and waits for the first load. A test then changes the reply, calls a
 * handler of the form and reads back the recorded query or the state of the page. Loads are GET
 * and deletions POST at the same address, so the two are told apart by method. After Open the
 * results are checked right after the call, so the handlers must be finished when they return.
 */
#include "OrderingFixture.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingForms.h"
#include "ordering/fmSendOrder.h"
#include "ordering/fmSendOrderDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessaro::test {
namespace {

/// A page of sent orders: the rows' states in order; row i is "O<i>".
QString SentOrders(const QStringList& AStates, int AFirst = 1) {
    // Numbering starts at AFirst, so by default the row at index 0 is O1 and the one at index 3 is
    // O4. State "3" also gets sendOrderType 3, the others 1.
    QString rows;
    for (int i = 0; i < AStates.size(); ++i)
        rows +=
            QStringLiteral("<order orderId=\"O%1\" orderNo=\"N%1\" supplierId=\"P1\" supplierName=\"甲社\" "
                           "my=\"125.5\" sy=\"80.25\" totalAmount=\"12\" postscript=\"急\" "
                           "createTime=\"20140305102030\" status=\"%2\" sendOrderType=\"%3\"/>")
                .arg(AFirst + i)
                .arg(AStates[i])
                .arg(AStates[i] == u"3" ? "3" : "1");
    return "<message><head successful=\"1\"/><body><sendOrders>" + rows + "</sendOrders></body></message>";
}

class SendOrderTest : public OrderingTest {
protected:
    void SetUp() override {
        OrderingTest::SetUp();
        // A skip in the base class ends only its own SetUp, so this one has to stop itself.
        if (IsSkipped())
            return;
        platform->sim.setUrlReply("/sendOrder.html", SentOrders({"0", "1", "3", "7"}));
    }
    void TearDown() override {
        // The form goes first, while what the base class set up for it still exists.
        form.reset();
        OrderingTest::TearDown();
    }
    /// Opened by its key as the main window does.
    TfrmSendOrder& Open() {
        std::map<QString, TFormFactory> registry;
        RegisterOrderingForms(registry);
        form.reset(dynamic_cast<TfrmSendOrder*>(registry.at("frmSendOrder")(nullptr, QVariant())));
        EXPECT_EQ(frmSendOrder, form.get());
        form->show();
        // A recorded request does not yet mean that the reply was taken in, so the search button
        // must be enabled again too.
        EXPECT_TRUE(
            WaitFor([&] { return ListRequests().size() == 1 && form->Page().SearchButton->isEnabled(); }));
        return *form;
    }
    // Leaves out deletions, which go to the same address and would otherwise count as loads.
    std::vector<TRecordedRequest> ListRequests() const {
        std::vector<TRecordedRequest> found;
        for (const TRecordedRequest& r : RequestsAt("/sendOrder.html"))
            if (r.HttpMethod == u"GET")
                found.push_back(r);
        return found;
    }
    static QString Key(const TRecordedRequest& ARequest, const QString& AName) {
        for (const auto& [name, value] : ARequest.Query)
            if (name == AName)
                return value;
        return QStringLiteral("<none>");
    }
    // ARow counts from 0 and record numbers from 1, so Tick(1) marks the second record, O2.
    void Tick(int ARow) {
        Dataset& list = *form->List();
        list.SetRecNo(ARow + 1);
        EditRow(list, [&] { list.FieldByName("IsSelect").SetAsBoolean(true); });
    }

    std::unique_ptr<TfrmSendOrder, TFormDeleter> form;
};

TEST_F(SendOrderTest, TheFirstViewIsPageOneOfAllOrdersUpToToday) {
    TfrmSendOrder& list = Open();
    const TRecordedRequest first = ListRequests().front();
    EXPECT_EQ(Key(first, "supplierId"), "");
    EXPECT_EQ(Key(first, "fromCreateDate"), "");
    EXPECT_EQ(Key(first, "endCreateDate"), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(Key(first, "status"), "");
    EXPECT_EQ(Key(first, "pageNo"), "1");
    EXPECT_EQ(Key(first, "pageSize"), "19");
    EXPECT_EQ(list.windowTitle(), "我发出的报订单");
    EXPECT_EQ(list.Page().PageLabel->text(), "1");
    // The default page has four orders, and its single order of type 3 accounts for the one image
    // expected below.
    EXPECT_EQ(list.Page().Grid->Model().rowCount(), 4);
    EXPECT_TRUE(list.Page().DeleteButton->isEnabled());
    EXPECT_FALSE(list.Page().PreviousButton->isEnabled());
    // The order placed on another's behalf carries its mark on the order number.
    EXPECT_EQ(list.GridImgCount(), 1);
}

TEST_F(SendOrderTest, PagingPastTheLastPageShowsTheEmptyText) {
    TfrmSendOrder& list = Open();
    platform->sim.setUrlReply("/sendOrder.html", SentOrders({}));
    list.btnNextPageSOClick();
    // The page number advances although the page is empty, so the previous button has to stay
    // usable as the way back, while the buttons that need rows or a further page are off.
    EXPECT_EQ(Key(ListRequests().back(), "pageNo"), "2");
    EXPECT_EQ(list.Page().PageLabel->text(), "2");
    EXPECT_TRUE(list.Page().EmptyLabel->isVisible());
    EXPECT_EQ(list.Page().EmptyLabel->text(), "对不起，没有查到您要的我发出的报订单数据！\r\n\r\n");
    EXPECT_FALSE(list.Page().NextButton->isEnabled());
    EXPECT_FALSE(list.Page().DeleteButton->isEnabled());
    EXPECT_FALSE(list.Page().CheckAllBox->isEnabled());
    EXPECT_TRUE(list.Page().PreviousButton->isEnabled());
    platform->sim.setUrlReply("/sendOrder.html", SentOrders({"0"}));
    list.btnPrePageSOClick();
    EXPECT_EQ(Key(ListRequests().back(), "pageNo"), "1");
    EXPECT_EQ(list.CurrentPage(), 1);
    EXPECT_FALSE(list.Page().PreviousButton->isEnabled());
}

TEST_F(SendOrderTest, TheQuickFilterKeepsTheDatesOfTheLastSearch) {
    TfrmSendOrder& list = Open();
    // The date is typed but not searched for yet. Changing the filter sends the new status with
    // the dates of the last search, here an empty begin; only the search button takes the typed
    // date, as 20140301000000.
    list.Page().BeginBox->setText("2014-03-01");
    list.Page().FilterBox->setCurrentIndex(1);
    list.cbbQuickFilterSOChange();
    EXPECT_EQ(Key(ListRequests().back(), "status"), "undo");
    EXPECT_EQ(Key(ListRequests().back(), "fromCreateDate"), "");
    list.btnSearchSOClick();
    EXPECT_EQ(Key(ListRequests().back(), "fromCreateDate"), "20140301000000");
    EXPECT_EQ(Key(ListRequests().back(), "status"), "undo");
}

TEST_F(SendOrderTest, TheSupplierFieldIsFilledOnlyByThePicker) {
    TfrmSendOrder& list = Open();
    EXPECT_TRUE(list.Page().SupplierBox->isReadOnly());
    // Stands in for the picker dialog: ID and name come back through the reference parameters, and
    // 1 reports a choice.
    list.SelectFactoryByNet = [](QWidget*, int AShowType, QString& AId, QString& AName) {
        EXPECT_EQ(AShowType, 3);
        AId = "P1";
        AName = "甲社";
        return 1;
    };
    list.btnSelectFactorySOClick();
    EXPECT_EQ(list.Page().SupplierBox->text(), "甲社");
    // Choosing a supplier sends nothing by itself; the ID goes out with the next search. Clearing
    // it works the same way.
    EXPECT_EQ(ListRequests().size(), 1u);
    list.btnSearchSOClick();
    EXPECT_EQ(Key(ListRequests().back(), "supplierId"), "P1");
    list.btnClearSupplierSOClick();
    list.btnSearchSOClick();
    EXPECT_EQ(Key(ListRequests().back(), "supplierId"), "");
}

TEST_F(SendOrderTest, DeletingTickedOrders) {
    TfrmSendOrder& list = Open();
    list.btnDeleteSOClick();
    EXPECT_EQ(Texts().last(), "\r\n请选择要删除的报订单！");
    // With nothing ticked there is a message but no request: the single one counted is the load
    // made by Open.
    EXPECT_EQ(RequestsAt("/sendOrder.html").size(), 1u);

    Tick(1);
    Tick(3);
    EXPECT_EQ(list.GetSendOrderIDString(), "O2,O4");
    // The refusal must leave all four rows and their ticks in place, since the second attempt
    // below deletes without ticking again.
    platform->sim.setUrlReply("/sendOrder.html",
                              "<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");
    list.btnDeleteSOClick();
    EXPECT_EQ(Texts().last(), "\r\n删除所选发出的报订单失败！");
    EXPECT_EQ(list.List()->RecordCount(), 4);

    platform->sim.setUrlReply("/sendOrder.html", kOrderAccepted);
    list.btnDeleteSOClick();
    // The last text is still the question, so a successful deletion shows no further message.
    EXPECT_EQ(Texts().last(), "\r\n  确认删除所选报订单？");
    const TRecordedRequest deletion = RequestsAt("/sendOrder.html").back();
    EXPECT_EQ(deletion.HttpMethod, "POST");
    // The POST is the last request, so the list was not loaded again; the two rows were taken out
    // of the data set at hand.
    EXPECT_EQ(list.List()->RecordCount(), 2);
    EXPECT_EQ(list.GetSendOrderIDString(), "");
    EXPECT_EQ(list.Page().PageLabel->text(), "1");
}

TEST_F(SendOrderTest, TheDetailShowsTheOrderAndItsLines) {
    // The replies hold just the order's ID, number and lines. Supplier, totals and postscript
    // checked below must therefore come from the row of the list.
    platform->sim.setUrlReply(
        "/sendOrder/O1.html",
        "<message><head successful=\"1\"/><body><SendOrder orderId=\"O1\" orderNo=\"N1\">"
        "<OrderItem itemId=\"I1\" qmlBookId=\"R1\" price=\"12.5\" bookName=\"书一\" amount=\"2\" "
        "discount=\"0.7\" unpublished=\"1\"/>"
        "<OrderItem itemId=\"I2\" qmlBookId=\"R2\" bookName=\"书二\" amount=\"1\"/>"
        "</SendOrder></body></message>");
    platform->sim.setUrlReply(
        "/sendOrder/O2.html",
        "<message><head successful=\"1\"/><body><SendOrder orderId=\"O2\" orderNo=\"N2\"/>"
        "</body></message>");
    TfrmSendOrder& list = Open();
    struct Case {
        int row;
        int lines;
        bool failed;
    };
    // The order of the cases matters: message texts add up, so the order without a failure has to
    // come first.
    for (const Case c : {Case{0, 2, false}, Case{1, 0, true}}) {
        // Registered before ViewOrder, which does not return until the dialog is closed.
        WhenModalOf<TfrmSendOrderDetail>([this, c](TfrmSendOrderDetail* detail) {
            EXPECT_EQ(detail->lblFormTitle->text(), "查看报订单");
            EXPECT_EQ(detail->lblOrderNo->text(), QString("N%1").arg(c.row + 1));
            EXPECT_EQ(detail->lblSupplier->text(), "甲社");
            EXPECT_EQ(detail->lblTotalMY->text(), "￥125.50");
            EXPECT_EQ(detail->lblTotalAmount->text(), "12");
            EXPECT_EQ(detail->mmoPostscript->toPlainText(), "急");
            EXPECT_TRUE(detail->mmoPostscript->isReadOnly());
            EXPECT_EQ(detail->cxgrdDetail->Model().rowCount(), c.lines);
            if (c.lines > 0) {
                const int discount = detail->cxgrdDetail->Model().ColumnOfField("DISCOUNT");
                // The discount arrives as the fraction 0.7 and is shown as a percentage.
                EXPECT_EQ(detail->cxgrdDetail->Model().index(0, discount).data().toString(), "70%");
                // One of the two lines is marked unpublished, and it gets the one image.
                EXPECT_EQ(detail->GridImgCount(), 1);
            }
            // An order without lines is reported as a failure even though the reply's head says it
            // was successful.
            EXPECT_EQ(Texts().contains("\r\n获取发出的报订单详情失败！"), c.failed);
            // Ends the modal dialog; without it ViewOrder would keep waiting.
            detail->btnReturn->click();
            EXPECT_EQ(detail->result(), 7);
        });
        list.ViewOrder(c.row);
    }
}

} // namespace
} // namespace tessaro::test
