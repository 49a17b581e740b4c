/*
 * Drives the received-order list form through creation, matching, refresh and deletion against the
 * test database. Each test inserts orders, lets SearchData read them into ListData, ticks rows and
 * calls the form's own handlers. Message boxes are answered and recorded by TMsgBoxAnswers, while
 * modal windows are handled by a callback that must be registered with WhenModal before the call
 * that opens them. The matching wizard is replaced through the ReceivedSetMatchInfo hook, which
 * the fixture saves and restores. Outcomes are read from the boxes, the list, the recorded window
 * messages and the tables.
 */
#include "CreateTableWork.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "ModalSupport.h"
#include "RecordingDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmShowModal.h"
#include "database/uDBUtils.h"
#include "matching/fmLoadOrderDeal.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "received/ReceivedDocuments.h"
#include "received/fmLoadOrder.h"
#include "threads/BaseThread.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <string>

namespace tessaro::test {
namespace {

/// The order list over the test cluster: boxes answered through the seam, the special box closed when
/// it shows, window messages recorded.
class ReceivedOrderFormTest : public ErpDBFixture {
protected:
    // The access objects and the box answers are set up before the form, so that they are there
    // from its creation on. The current matching hook is saved because a test may replace it.
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        OrderType = "0";
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        auto work = std::make_unique<erp::TCreateTableWork>();
        work->SetPause([](std::chrono::milliseconds) {});
        CreateTableWork = std::move(work);
        OrderAccess = std::make_unique<TOrderAccess>();
        BaseAccess = std::make_unique<TBaseAccess>();
        boxes = std::make_unique<TMsgBoxAnswers>();
        savedMatch = ReceivedSetMatchInfo;
        form.reset(RunFormCreate(new TfrmLoadOrder(nullptr, {})));
    }
    // The form goes first, while the objects it works with still exist. The hook is restored
    // because a test's replacement captures the fixture and must not outlive it.
    void TearDown() override {
        form.reset();
        boxes.reset();
        ReceivedSetMatchInfo = savedMatch;
        ActiveThreadList.StopAllAndWait(10000);
        OrderAccess.reset();
        BaseAccess.reset();
        CreateTableWork.reset();
        OrderType = "";
        ErpDBFixture::TearDown();
    }

    // Inserts an open order with two lines. AIsClient 1 makes an order that is not ready until its
    // partner has been matched.
    void Order(const std::string& AId, int AIsClient = 0) {
        Direct("insert into zcd34.kx_receive_order (order_id, order_no, client_id, total_my, total_sy, "
               "isclient, "
               "isbook, state, create_time) values ('" +
               AId + "', 'C-" + AId + "', 'C001', 125.00, 0, " + std::to_string(AIsClient) +
               ", 0, 0, '2013-06-01 10:00:00')");
        for (const char* item : {"1", "2"})
            Direct(
                "insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
                "sort_number, logistics_no, isproblem, detailstate) values ('" +
                AId + "', '" + item + "', 'B0001', 25.00, 4, '" + item + "', '" + item + "', 1, 0)");
    }
    void TickAll() { form->CheckAll(true); }
    // The texts of the answered boxes in recorded order. The special success box is not among
    // them; its text lands in the field special.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    int ErpDocuments() const {
        return std::stoi(Scalar("select count(*) from yw_px where receipts_class = 'XS'"));
    }
    /// Closes the next special box, keeping its main line.
    void CloseSpecialBox() {
        WhenModal([this](QWidget* ABox) {
            // The text is taken before the box closes, and the box is closed even when the label
            // is not found.
            if (auto* label = ABox->findChild<QLabel*>(QStringLiteral("lblMessage")))
                special = label->text();
            static_cast<QDialog*>(ABox)->done(6);
        });
    }

    std::unique_ptr<TMsgBoxAnswers> boxes;
    TSetMatchInfo savedMatch;
    TFormPtr<TfrmLoadOrder> form;
    QString special;
};

TEST_F(ReceivedOrderFormTest, CreatesTheReadyOrdersAndThoseTheWizardCompleted) {
    const int before = ErpDocuments();
    Order("O1");
    // O2 starts out not ready, so it can be counted only if the wizard step completes it.
    Order("O2", 1);
    Order("O3");
    auto dispatcher = RecordingDispatcher::Install();
    // A handle other than 0 stands in for the main window, so that the messages meant for it can
    // be recorded; it is set back to 0 at the end.
    MainFormHandle = 77;
    form->SearchData(true);
    ASSERT_EQ(form->ListData->RecordCount(), 3);
    TickAll();
    // Another station creates O3 once the list is read; in the wizard the user then matches O2's partner.
    Direct("update zcd34.kx_receive_order set state = 2 where order_id = 'O3'");
    // Stands in for the wizard. It changes both the table and the loaded row, since the list is a
    // copy and would otherwise still show O2 as not ready.
    ReceivedSetMatchInfo = [this](Dataset& AList, Dataset&, Dataset&, int) {
        Direct("update zcd34.kx_receive_order set isclient = 0 where order_id = 'O2'");
        ASSERT_TRUE(AList.Locate("ORDER_ID", {"O2"}));
        AList.Edit();
        AList.FieldByName("IsClient").SetAsBoolean(false);
        AList.Post();
    };
    // Must be armed before the click, which does not return until the modal box has been closed.
    CloseSpecialBox();
    form->btnCreateBatchClick();
    EXPECT_EQ(special, "成功生成 2 笔本地批销单");
    // O1 was ready, O2 became ready through the wizard, and O3 was refused because its state had
    // changed, so two of the three ticked orders count.
    EXPECT_EQ(form->CreatedCount, 2);
    EXPECT_EQ(ErpDocuments() - before, 2);
    EXPECT_EQ(Texts(), QStringList{"\r\n  确认生成本地批销单？"});
    std::vector<unsigned> messages;
    for (const auto& entry : dispatcher->Entries())
        messages.push_back(entry.message.Msg);
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_MAIN_PROGRESS_START), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), WM_RECOUNT_ORDER), messages.end());
    // The end of the progress must be the last message, after the recount, or the main window
    // would be left showing work in progress.
    EXPECT_EQ(messages.back(), WM_MAIN_PROGRESS_END);
    MainFormHandle = 0;
}

TEST_F(ReceivedOrderFormTest, NothingTickedSaysSoAndEndsTheProgress) {
    Order("O1");
    auto dispatcher = RecordingDispatcher::Install();
    MainFormHandle = 77;
    form->SearchData(true);
    // SearchData leaves the rows unticked, so the click finds nothing to work on. The progress end
    // must be sent on this early way out too.
    form->btnCreateBatchClick();
    EXPECT_EQ(Texts(), QStringList{"请选择要处理的报订单！"});
    ASSERT_FALSE(dispatcher->Entries().empty());
    EXPECT_EQ(dispatcher->Entries().back().message.Msg, WM_MAIN_PROGRESS_END);
    EXPECT_EQ(Scalar("select state from zcd34.kx_receive_order where order_id = 'O1'"), "0");
    MainFormHandle = 0;
}

TEST_F(ReceivedOrderFormTest, ARefreshWhileTheWorkbenchIsOpenIsServedAfterItCloses) {
    Order("O1");
    form->SearchData(true);
    ASSERT_EQ(form->ListData->RecordCount(), 1);
    // Stays -1 if the workbench never opens, which fails the check below.
    int listedWhileOpen = -1;
    // Runs while the workbench is open: it adds an order, sends the form a refresh and notes the
    // row count before closing. The count must still be 1, as the refresh may not replace the rows
    // under the open window.
    WhenModal([&](QWidget* ABox) {
        Order("O2");
        WindowRegistry().CallHere(form->Handle(), {WM_REFRESH_DATA, 0, 0, {}, {}});
        listedWhileOpen = form->ListData->RecordCount();
        static_cast<TfrmLoadOrderDeal*>(ABox)->done(7);
    });
    form->MatchData();
    EXPECT_EQ(listedWhileOpen, 1);
    // The postponed refresh is served from the event loop, so O2 appears only once events have
    // been processed.
    QApplication::processEvents();
    EXPECT_EQ(form->ListData->RecordCount(), 2);
}

TEST_F(ReceivedOrderFormTest, DeleteMarksTheTickedOrdersAndDropsTheirRows) {
    Order("O1");
    Order("O2");
    form->SearchData(true);
    // Just O1 is ticked, so O2 has to survive both in the list and in the table.
    ASSERT_TRUE(form->ListData->Locate("ORDER_ID", {"O1"}));
    form->ListData->Edit();
    form->ListData->FieldByName("IsSelect").SetAsBoolean(true);
    form->ListData->Post();
    EXPECT_TRUE(form->DeleteTable());
    EXPECT_EQ(Texts(), QStringList{"确定删除所选报订单？"});
    // The row leaves the list although the table keeps the order, marked with state 1.
    EXPECT_EQ(form->ListData->RecordCount(), 1);
    EXPECT_EQ(Scalar("select string_agg(order_id || ':' || state, ',' order by order_id) from "
                     "zcd34.kx_receive_order"),
              "O1:1,O2:0");
}

TEST_F(ReceivedOrderFormTest, AFailingDeleteKeepsTheRowsListed) {
    Order("O1");
    form->SearchData(true);
    form->CheckAll(true);
    // Without this column the update of the lines fails in the database, which makes the delete
    // raise an error.
    Direct("alter table zcd34.kx_receive_order_item rename column detailstate to detailstate_gone");
    EXPECT_ANY_THROW(form->DeleteTable());
    // The name is put back before the checks. The expectation above does not end the test when it
    // fails, so this line is reached either way.
    Direct("alter table zcd34.kx_receive_order_item rename column detailstate_gone to detailstate");
    EXPECT_EQ(form->ListData->RecordCount(), 1);
    // State 0 shows that the order itself was not left marked when its lines could not be.
    EXPECT_EQ(Scalar("select state from zcd34.kx_receive_order where order_id = 'O1'"), "0");
}

} // namespace
} // namespace tessaro::test
