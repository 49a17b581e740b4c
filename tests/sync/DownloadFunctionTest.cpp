/*
 * Calls the three download functions and their two helpers and follows a batch from reply to
 * storage, acknowledgement and analysis. The load functions get empty datasets from the access
 * objects and either fetch a reply from the simulated platform or take one passed in.
 * Acknowledgement and analysis go on in workers, so tests call WaitForWorkers before they look at
 * requests or tables. The connection state is a global that must be set back after an offline
 * case.
 */
#include "SyncComposition.h"
#include "base/AccessManagerGlobals.h"
#include "fmUpOrLoadFunction.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "uMsgUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class DownloadFunctionTest : public SyncRoadFixture {
protected:
    struct Datasets {
        TDataSetPtr main, detail;
    };
    // The access call fills four datasets, but the load functions take two; the other two are
    // dropped on return.
    static Datasets Orders() {
        Datasets d;
        TDataSetPtr third, fourth;
        OrderAccess->GetLoadOrderData(d.main, d.detail, third, fourth);
        return d;
    }
    static Datasets Allots() {
        Datasets d;
        TDataSetPtr third, fourth;
        PXAccess->GetLoadRationData(d.main, d.detail, third, fourth, nullptr);
        return d;
    }
    static Datasets Rejects() {
        Datasets d;
        TDataSetPtr third, fourth;
        THAccess->GetLoadRejectData(d.main, d.detail, third, fourth, nullptr);
        return d;
    }
    using TLoad = int (*)(Dataset&, Dataset&, const QString&, const TAnalysisProgressEvent&);
    // An empty AReply makes the function fetch from the simulator; a given one is used as it
    // stands. The datasets are chosen by comparing the function pointer, and anything but
    // LoadOrder and LoadRation is treated as returns.
    static int Load(TLoad AFunction, const QString& AReply = {}) {
        const QString kind = AFunction == &LoadOrder    ? "order"
                             : AFunction == &LoadRation ? "allot"
                                                        : "reject";
        Datasets d = kind == u"order" ? Orders() : kind == u"allot" ? Allots() : Rejects();
        const int result = AFunction(*d.main, *d.detail, AReply, {});
        WaitForWorkers();
        return result;
    }
};

TEST_F(DownloadFunctionTest, ABatchIsStoredAcknowledgedInReplyOrderAndAnalysed) {
    MapPartner("PC1", "C001", 2);
    MapBook("B0001", "R1");
    // O2 comes before O1 so that the acknowledgement "O2,O1" proves reply order and not sorted
    // order. O1 uses the mapped partner and book, O2 neither, and the book listed twice in O1 must
    // stay two lines.
    Deliver("order", "T-ORDERS", {{"O2", "PC9", {"R9"}}, {"O1", "PC1", {"R1", "R1"}}});
    Datasets d = Orders();
    EXPECT_EQ(LoadOrder(*d.main, *d.detail), kLoadReplyRead);
    // The main dataset is already full when LoadOrder returns; only the checks below need the
    // workers to be done.
    EXPECT_EQ(d.main->RecordCount(), 2);
    WaitForWorkers();

    const auto acks = RequestsTo("/orderDone.html");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(Part(acks[0], "orderId"), "O2,O1");
    EXPECT_EQ(Part(acks[0], "resultCode"), "1");
    EXPECT_EQ(Part(acks[0], "ackToken"), "T-ORDERS");
    EXPECT_EQ(Part(acks[0], "postscript"), "");
    EXPECT_TRUE(acks[0].Target.contains("isCompress=1")) << acks[0].Target.toStdString();
    // The flags read 0 when a match was found and 1 when it is missing: O1 gives 0/0 with its
    // client id, and O2 gives 1/1.
    EXPECT_EQ(Scalar("select isclient || '/' || isbook || '/' || client_id from zcd34.kx_receive_order where "
                     "order_id = 'O1'"),
              "0/0/C001");
    EXPECT_EQ(Scalar("select isclient || '/' || isbook from zcd34.kx_receive_order where order_id = 'O2'"),
              "1/1");
    // One line of O2 and two of O1.
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order_item"), 3);
    EXPECT_EQ(
        Count("select count(*) from zcd34.t_msg_log where message_type = 'receiveOrder' and log_id like "
              "'receiveOrder%'"),
        1);
    ExpectRoadInvariant(TStage::Midway);
}

TEST_F(DownloadFunctionTest, EveryKindStoresItsDocumentsAndAcknowledgesThemToItsOwnPage) {
    const struct {
        TLoad load;
        const char* kind;
        const char* path;
        const char* idField;
        const char* logType;
        std::string count;
    } cases[] = {
        {&LoadOrder, "order", "/orderDone.html", "orderId", "receiveOrder", "zcd34.kx_receive_order_item"},
        {&LoadRation, "allot", "/allotDone.html", "allotId", "LoadRation", "zcd34.kx_receive_allot_item"},
        {&LoadTH, "reject", "/rejectDone.html", "rejectId", "LoadTH", "zcd34.kx_receive_reject_item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        sim().clearRequests();
        // Gives ORDER1, ALLOT1 and REJECT1, so each kind is told apart by its id in the
        // acknowledgement.
        const QString id = QString(c.kind).toUpper() + "1";
        Deliver(c.kind, "T", {{id, "P1", {"R1", "R2"}}});
        EXPECT_EQ(Load(c.load), kLoadReplyRead);
        EXPECT_EQ(Count("select count(*) from " + c.count), 2);
        const auto acks = RequestsTo(c.path);
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_EQ(Part(acks[0], c.idField), id);
        EXPECT_EQ(Count("select count(*) from zcd34.t_msg_log where message_type = '" +
                        std::string(c.logType) + "'"),
                  1);
    }
    // The allot log row has the type LoadRation, but its log id begins with receiveAllot and ends
    // in digits only.
    EXPECT_EQ(Count("select count(*) from zcd34.t_msg_log where log_id ~ '^receiveAllot[0-9]+$'"), 1);
    ExpectRoadInvariant(TStage::Midway);
}

// An acknowledgement needs a token: O5 is stored without one and nothing is sent. Returns differ
// from the other kinds in that an empty batch with a token is still acknowledged, with an empty id
// list.
TEST_F(DownloadFunctionTest, EmptyBatchesAndMissingTokens) {
    const struct {
        const char* name;
        TLoad load;
        QString reply;
        int stored;
        int acks;
        const char* ackIds;
    } cases[] = {
        {"orders without documents", &LoadOrder, OrderBatch("T", {}), 0, 0, ""},
        {"allots without documents", &LoadRation, AllotBatch("T", {}), 0, 0, ""},
        {"returns without documents still acknowledge", &LoadTH, RejectBatch("T", {}), 0, 1, ""},
        {"documents without a token", &LoadOrder, OrderBatch("", {{"O5", "P1", {"R1"}}}), 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim().clearRequests();
        Direct("delete from zcd34.kx_receive_order");
        EXPECT_EQ(Load(c.load, c.reply), kLoadReplyRead);
        // The sum over all three tables also catches a document stored as the wrong kind.
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order") +
                      Count("select count(*) from zcd34.kx_receive_allot") +
                      Count("select count(*) from zcd34.kx_receive_reject"),
                  c.stored);
        const auto requests = sim().requests();
        // The replies are passed in, so nothing is fetched and each recorded request must be an
        // acknowledgement. The assertion also guards the index below.
        ASSERT_EQ(static_cast<int>(requests.size()), c.acks) << "a passed reply calls nothing else";
        if (c.acks) {
            // The returns case is the only one that expects an acknowledgement, so its id field is
            // fixed here; another kind would need its own.
            EXPECT_EQ(Part(requests[0], "rejectId"), c.ackIds);
        }
    }
}

// In all four cases nothing is stored or acknowledged. Malformed XML gives the same result as no
// reply, but it alone leaves a row in the error log.
TEST_F(DownloadFunctionTest, NoReplyAnErrorReplyAndAnUnreadableReply) {
    const struct {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
        int result;
        int errors;
    } cases[] = {
        {"offline", [](PlatformSimulator&) { FInternetState = false; }, kLoadNoReply, 0},
        {"HTTP 500",
         [](PlatformSimulator& s) { s.injectFault(TFault::Http500, 5, "receiveorder.increment.get"); },
         kLoadNoReply, 0},
        {"error reply",
         [](PlatformSimulator& s) {
             s.setRouterReply("receiveorder.increment.get",
                              PlatformSimulator::errorDocument("40", "参数错误"));
         },
         kLoadErrorReply, 0},
        {"malformed XML",
         [](PlatformSimulator& s) { s.injectFault(TFault::MalformedXml, 1, "receiveorder.increment.get"); },
         kLoadNoReply, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Direct("delete from zcd34.t_error_log");
        // A good order is set up first and the fault is laid over it, so an empty table is due to
        // the fault and not to an empty batch.
        Deliver("order", "T", {{"O1", "P1", {"R1"}}});
        c.arrange(sim());
        EXPECT_EQ(Load(&LoadOrder), c.result);
        FInternetState = true;
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), 0);
        EXPECT_TRUE(RequestsTo("/orderDone.html").empty());
        EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message_type = 'LoadOrder'"), c.errors);
        bool told = false;
        for (const auto& e : messages().Entries())
            told |= e.message.Msg == WM_PLATFORM_ERROR_TEXT && e.target == SyncComposition::kMainWindow;
        // Only the error reply may reach the main window; being offline, HTTP 500 and unreadable
        // XML stay silent there.
        EXPECT_EQ(told, c.result == kLoadErrorReply) << "the error object tells the user of an error reply";
        messages().Clear();
    }
}

// The same batch is loaded twice with local states changed in between. The second load must
// neither double the 2 orders and 3 lines nor set the states 2 and 1 back.
TEST_F(DownloadFunctionTest, ADocumentDeliveredAgainIsStoredOnceAndKeepsItsLocalState) {
    Deliver("order", "T1", {{"O1", "P1", {"R1", "R2"}}, {"O2", "P1", {"R1"}}});
    ASSERT_EQ(Load(&LoadOrder), kLoadReplyRead);
    Direct("update zcd34.kx_receive_order set state = 2 where order_id = 'O1'");
    Direct("update zcd34.kx_receive_order set state = 1 where order_id = 'O2'");
    ASSERT_EQ(Load(&LoadOrder), kLoadReplyRead);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), 2);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order_item"), 3);
    EXPECT_EQ(Scalar("select string_agg(order_id || '=' || state, ',' order by order_id) from "
                     "zcd34.kx_receive_order"),
              "O1=2,O2=1");
}

TEST(DownloadHelpersTest, GetOrderIdJoinsAColumnInDatasetOrder) {
    Dataset data({{"ORDER_ID", FieldType::String, 20}});
    // The old text must be gone even when the dataset has no rows.
    QString ids = "stale";
    GetOrderId(data, "ORDER_ID", ids);
    EXPECT_EQ(ids, "");
    for (const char* id : {"B", "A", "C"})
        data.AppendRecord({id});
    // The column is found although its case differs from the definition, and the ids keep the row
    // order instead of being sorted.
    GetOrderId(data, "order_id", ids);
    EXPECT_EQ(ids, "B,A,C");
}

// Spaces around the success flag are ignored. A flag of 0, a missing flag, another element name,
// broken XML and an empty reply all give an empty token.
TEST(DownloadHelpersTest, GetAckTokenReadsTheTokenOfASuccessfulReplyOnly) {
    const struct {
        const char* reply;
        const char* token;
    } cases[] = {
        {"<message><head successful=\" 1 \"/><body><orders ackToken=\"T9\"/></body></message>", "T9"},
        {"<message><head successful=\"0\"/><body><orders ackToken=\"T9\"/></body></message>", ""},
        {"<message><head/><body><orders ackToken=\"T9\"/></body></message>", ""},
        {"<message><head successful=\"1\"/><body><allots ackToken=\"T9\"/></body></message>", ""},
        {"<message><head successful=\"1\"><body>", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Starting from a stale value shows that a failed read clears the token instead of leaving
        // the previous one.
        QString token = "stale";
        GetAckToken(c.reply, "orders", token);
        EXPECT_EQ(token, c.token) << c.reply;
    }
}

} // namespace
} // namespace tessaro::test
