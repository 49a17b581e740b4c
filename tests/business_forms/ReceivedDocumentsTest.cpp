/*
 * Runs the creation pass, the soft delete and the tick helpers of received orders against the test
 * database. Each test inserts orders with Order, reads them back with Load, which ticks every row,
 * and passes the two datasets to TReceivedDocuments. The loaded list is a copy, so a later direct
 * update plays the part of another station and the list does not see it. Results are checked
 * through the returned count and ids, and through fresh queries on the tables.
 */
#include "received/ReceivedDocuments.h"

#include "CreateTableWork.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"

#include <gtest/gtest.h>
#include <string>

namespace tessaro::test {
namespace {

/// Received orders of the ERP test client C001, created through the real creator.
class ReceivedDocumentsTest : public ErpDBFixture {
protected:
    // Prepares the globals the creator works with. A skipped fixture returns early, before any of
    // them is touched. The sleeper and the pause are replaced by empty functions so that waits
    // cost the tests no time.
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        OrderType = "0";
        JHType = "0";
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        auto work = std::make_unique<erp::TCreateTableWork>();
        work->SetPause([](std::chrono::milliseconds) {});
        CreateTableWork = std::move(work);
        BaseAccess = std::make_unique<TBaseAccess>();
    }
    // Threads are stopped first, so that none still runs when the globals it might use are
    // destroyed. The base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        ActiveThreadList.StopAllAndWait(10000);
        BaseAccess.reset();
        CreateTableWork.reset();
        OrderType = "";
        JHType = "";
        ErpDBFixture::TearDown();
    }

    // Inserts an order whose number is its id with a C- prefix, plus two lines numbered 1 and 2.
    // The flags isclient and isbook are 0, which is what the Ready filter asks for; AState lets a
    // test start from an order that is already past state 0.
    void Order(const std::string& AId, int AState = 0) {
        Direct("insert into zcd34.kx_receive_order (order_id, order_no, client_id, total_my, total_sy, "
               "isclient, "
               "isbook, state) values ('" +
               AId + "', 'C-" + AId + "', 'C001', 125.00, 0, 0, 0, " + std::to_string(AState) + ")");
        for (const char* item : {"1", "2"})
            Direct(
                "insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
                "sort_number, logistics_no, isproblem, detailstate) values ('" +
                AId + "', '" + item + "', 'B0001', 25.00, 4, '" + item + "', '" + item + "', 1, 0)");
    }
    /// Every order and line, the orders ticked as a list would have them.
    void Load(TDataSetPtr& AList, TDataSetPtr& ALines) {
        AList = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER() +
                                        " ORDER BY order_id");
        ALines = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        // The tick is a field of the list alone, so it is added when the query does not bring it.
        if (!AList->FindField("IsSelect"))
            AList->AddField("IsSelect", FieldType::Boolean);
        for (AList->First(); !AList->Eof(); AList->Next()) {
            AList->Edit();
            AList->FieldByName("IsSelect").SetAsBoolean(true);
            AList->Post();
        }
    }
    // A row is ready when it is ticked and neither IsClient nor IsBook is set.
    static TReceivedDocuments::TRowFilter Ready() {
        return [](const Dataset& ARows) {
            return ARows.FieldByName("IsSelect").AsBoolean() && !ARows.FieldByName("IsClient").AsBoolean() &&
                   !ARows.FieldByName("IsBook").AsBoolean();
        };
    }
    // Tests compare this count with one taken beforehand, so documents already in the table do not
    // disturb them.
    int ErpDocuments() const {
        return std::stoi(Scalar("select count(*) from yw_px where receipts_class = 'XS'"));
    }
    std::string State(const std::string& AId) const {
        return Scalar("select state from zcd34.kx_receive_order where order_id = '" + AId + "'");
    }
};

TEST_F(ReceivedDocumentsTest, CountsOnlyTheDocumentsTheCreatorMade) {
    const int before = ErpDocuments();
    Order("O1");
    Order("O2");
    Order("O3");
    TDataSetPtr list, lines;
    Load(list, lines);
    // Another station creates O3 after the list was read.
    Direct("update zcd34.kx_receive_order set state = 2 where order_id = 'O3'");
    QString ids;
    // O3 is still ticked and ready in the list, yet it is missing from both the count and the ids,
    // because its state in the table has moved on.
    EXPECT_EQ(TReceivedDocuments::CreatePass(0, *list, *lines, Ready(), ids), 2);
    EXPECT_EQ(ids, "O1,O2");
    EXPECT_EQ(ErpDocuments() - before, 2);
    // A second pass finds nothing left to make and makes nothing twice.
    Load(list, lines);
    // Load has ticked every row again, so the zero does not come from missing ticks.
    EXPECT_EQ(TReceivedDocuments::CreatePass(0, *list, *lines, Ready(), ids), 0);
    EXPECT_EQ(ErpDocuments() - before, 2);
}

TEST_F(ReceivedDocumentsTest, APassWithoutRowsCallsNoCreator) {
    Order("O1");
    TDataSetPtr list, lines;
    Load(list, lines);
    // The old value shows that the pass clears the ids even when no row matches.
    QString ids = "stale";
    EXPECT_EQ(TReceivedDocuments::CreatePass(
                  0, *list, *lines, [](const Dataset&) { return false; }, ids),
              0);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(State("O1"), "0");
    // The list must come back without a filter, with its one row visible again.
    EXPECT_FALSE(list->Filtered());
    EXPECT_EQ(list->RecordCount(), 1);
}

TEST_F(ReceivedDocumentsTest, SoftDeleteMarksOpenDocumentsAndTheirLinesOnly) {
    Order("O1");
    Order("O2");
    Order("O3", 2);
    // O1 is open and becomes 1. O3 is named too, but its state 2 keeps it and its lines unchanged,
    // while O2 was not named.
    TReceivedDocuments::SoftDelete(0, {"O1", "O3"});
    EXPECT_EQ(State("O1"), "1");
    EXPECT_EQ(State("O2"), "0");
    EXPECT_EQ(State("O3"), "2");
    EXPECT_EQ(
        Scalar("select count(*) from zcd34.kx_receive_order where order_id = 'O1' and updatedatetime is "
               "not null"),
        "1");
    EXPECT_EQ(Scalar("select string_agg(order_id || ':' || detailstate, ',' order by order_id, item_id) from "
                     "zcd34.kx_receive_order_item"),
              "O1:1,O1:1,O2:0,O2:0,O3:0,O3:0");
    // Nothing selected never reaches the database.
    EXPECT_NO_THROW(TReceivedDocuments::SoftDelete(0, {}));
}

TEST_F(ReceivedDocumentsTest, TickedIdsAndWorkCopyFollowTheTicks) {
    Order("O1");
    Order("O2");
    TDataSetPtr list, lines;
    Load(list, lines);
    // Load sorts by order_id, so the first row is O1, and unticking it leaves O2 alone.
    list->First();
    list->Edit();
    list->FieldByName("IsSelect").SetAsBoolean(false);
    list->Post();
    EXPECT_EQ(TickedIds(*list, "ORDER_ID"), QStringList{"O2"});
    // The work copy starts without fields, so the ORDER_ID read below was put there by FillWork.
    Dataset work;
    TReceivedDocuments::FillWork(
        *list, work, [](const Dataset& ARows) { return ARows.FieldByName("IsSelect").AsBoolean(); });
    ASSERT_EQ(work.RecordCount(), 1);
    EXPECT_EQ(work.FieldByName("ORDER_ID").AsString(), "O2");
}

} // namespace
} // namespace tessaro::test
