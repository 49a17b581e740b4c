/*
 * Drives the road of received orders, allots and rejects, and the uploads going the other way,
 * against a simulated platform and a real database. The tests mostly queue documents with Deliver
 * or DeliverRoad, start jobs through RunJob with switches that choose the steps, then compare the
 * zcd34 tables, the ERP tables and the requests the simulator recorded. Faults are placed between
 * these steps, and a later clean run has to bring the data back to the invariant. Two tests start
 * this same program as a child process, so that a signal can end it while it works on the parent's
 * database.
 */
#include "AppTermination.h"
#include "ExitSignals.h"
#include "MaxID.h"
#include "QuillonParam.h"
#include "SyncComposition.h"
#include "base/AccessManagerGlobals.h"
#include "business/CreateTableUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/ReceivedDocuments.h"
#include "received/THAccessUtils.h"
#include "uMsgUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace tessaro::test {
namespace {

// Puts both sets of switches on one job, so a single run downloads and creates; RunRoad spreads
// the same switches over two jobs.
void FullSwitches(TAutoUpOrLoadThread& AJob) {
    DownloadSwitches(AJob);
    CreationSwitches(AJob);
}

// Adds the partner and book mappings to the base fixture, plus helpers that read back what was
// created, what is still owed and what was reported. Tests combine them freely, but
// KillSessionOnInsert creates fixed database names and so can be called once per database.
class SyncRoadTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so the flag is checked here
        // before the mappings are written.
        if (IsSkipped())
            return;
        MapRoadPartnersAndBooks();
    }
    /// Downloads, then creates, as two scheduler runs do.
    void RunRoad() {
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);
    }
    /// A fault on one call, then a clean download-and-create run and the invariant.
    void FaultThenRecover(const std::function<void()>& AFault) {
        // The documents are queued before the fault is placed, so the first RunRoad is the run
        // that meets it. The invariant is then checked as Midway, and in its default form only
        // after the clean runs.
        DeliverRoad();
        AFault();
        RunRoad();
        ExpectRoadInvariant(TStage::Midway);
        RunJob(FullSwitches);
        // Runs the creation once more over documents that are already created; the counts below
        // still have to be one of each kind.
        RunJob(CreationSwitches);
        ExpectRoadInvariant();
        // DeliverRoad brings three orders, two allots and two rejects, but only one of each kind
        // has both its partner and its books mapped, hence 1 in all three counts.
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_allot where state = 2"), 1);
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_reject where state = 2"), 1);
    }
    /// The creation reports still owed, per kind "id:type/result" in id order, kinds joined by "|".
    std::string Owed() const {
        // The word in the list serves as table suffix and as column prefix, so "order" reads
        // order_id from kx_receive_order. With order O1 owing type XS with result 1 and nothing
        // else owed, the text is "O1:XS/1||"; with no debt at all it is "||".
        std::string owed;
        for (const char* table : {"order", "allot", "reject"}) {
            if (std::string(table) != "order")
                owed += "|";
            // An aggregate over no rows gives null, which coalesce turns into an empty text so
            // that the bars keep their places.
            owed += Scalar(std::string("select coalesce(string_agg(") + table +
                           "_id || ':' || reporttype || '/' || reportresult, ',' order by " + table +
                           "_id), '') from zcd34.kx_receive_" + table + " where reportresult > 0");
        }
        return owed;
    }
    /// The ids of the creation reports (no acknowledgement token) sent to the path, in sending order, as
    /// "id/result".
    QStringList Reported(const QString& APath, const QString& AIdField) {
        QStringList reported;
        // Acknowledgements and creation reports share a path, and only the token tells them apart.
        // A request may name several ids: "O1,O2" with result code 1 adds "O1/1" and "O2/1", and a
        // request without ids adds nothing.
        for (const auto& r : RequestsTo(APath))
            if (Part(r, "ackToken").isEmpty())
                for (const QString& id : Part(r, AIdField).split(u',', Qt::SkipEmptyParts))
                    reported << id + '/' + Part(r, "resultCode");
        return reported;
    }
    /// Ends the database session that runs the statement, once, when the table gets its Nth row.
    void KillSessionOnInsert(const std::string& ATable, int ANth) {
        // A sequence counts outside the transaction that the kill rolls back.
        Direct("create sequence zcd34.kill_rows");
        // The trigger draws one number per inserted row and ends its own session when the number
        // equals ANth. With ANth 2 the first row passes and the second one kills; a retry draws 3
        // or more, so the trigger can stay in place during the recovery run.
        Direct("create function zcd34.kill_session() returns trigger language plpgsql as $$ begin "
               "if nextval('zcd34.kill_rows') = " +
               std::to_string(ANth) +
               " then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
        // The trigger fires for each row, so an insert of several rows in one statement is counted
        // row by row.
        Direct("create trigger kill_session before insert on " + ATable +
               " for each row execute function zcd34.kill_session()");
    }
};

// Follows the road without faults in three runs: one that only downloads, one that creates, and
// one that finds nothing left to do.
TEST_F(SyncRoadTest, DocumentsAreDownloadedAcknowledgedAnalysedThenCreatedAndReported) {
    DeliverRoad();
    RunJob([](TAutoUpOrLoadThread& t) {
        DownloadSwitches(t);
        t.Options.IsGetDealInfo = true;
    });
    // The acknowledgements carry the token and every id in reply order.
    const struct {
        const char* path;
        const char* field;
        const char* ids;
        const char* token;
    } acks[] = {{"/orderDone.html", "orderId", "O1,O2,O3", "TOK-O"},
                {"/allotDone.html", "allotId", "A1,A2", "TOK-A"},
                {"/rejectDone.html", "rejectId", "T1,T2", "TOK-R"}};
    for (const auto& a : acks) {
        const auto sent = RequestsTo(a.path);
        // This must be an ASSERT, because the lines after it read sent[0], which an empty list
        // does not have.
        ASSERT_EQ(sent.size(), 1u) << a.path;
        EXPECT_EQ(Part(sent[0], a.field), a.ids);
        EXPECT_EQ(Part(sent[0], "ackToken"), a.token);
        EXPECT_EQ(Part(sent[0], "resultCode"), "1");
    }
    EXPECT_EQ(DesktopTexts(), (QStringList{"已成功下载 3 笔 我收到的报订单, 请查收!",
                                           "已成功下载 2 笔 我收到的进货单, 请查收!",
                                           "已成功下载 2 笔 我收到的退货单, 请查收!"}));
    // The counters give the documents not yet created, so they equal the downloaded numbers here
    // and drop by one of each kind after the creation run.
    EXPECT_EQ(LastCount(WM_ORDER_COUNT), 3);
    EXPECT_EQ(LastCount(WM_RATION_COUNT), 2);
    EXPECT_EQ(LastCount(WM_TH_COUNT), 2);
    // Each order is shown as its id and two flag digits, isclient then isbook. Only 00 is ready
    // for creation; a 1 in either digit keeps the order at state 0, as the next run shows for O2
    // and O3.
    EXPECT_EQ(Scalar("select string_agg(order_id || ':' || isclient || isbook, ',' order by order_id) from "
                     "zcd34.kx_receive_order"),
              "O1:00,O2:10,O3:01");
    // The first job had no creation switches, so no order may have reached state 2 yet.
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 0);

    // The acknowledgements went to the same paths as the reports to come, so the record is emptied
    // to let the size checks below count reports alone.
    sim().clearRequests();
    messages().Clear();
    RunJob(CreationSwitches);
    EXPECT_EQ(Scalar("select string_agg(order_id || ':' || state, ',' order by order_id) from "
                     "zcd34.kx_receive_order"),
              "O1:2,O2:0,O3:0");
    EXPECT_EQ(Scalar("select string_agg(allot_id || ':' || state, ',' order by allot_id) from "
                     "zcd34.kx_receive_allot"),
              "A1:2,A2:0");
    EXPECT_EQ(Scalar("select string_agg(reject_id || ':' || state, ',' order by reject_id) from "
                     "zcd34.kx_receive_reject"),
              "T1:2,T2:0");
    // An order finds its ERP document through the link table kx_order_pxd, while an allot keeps
    // the number of its yw_jh row in its own column erp_jh_no.
    EXPECT_EQ(
        Scalar("select c_id || '/' || receipts_class from yw_px p join zcd34.kx_order_pxd l on l.pxd_id = "
               "p.px_id where l.order_id = 'O1'"),
        "C001/XS");
    EXPECT_EQ(Scalar("select f_id from yw_jh j join zcd34.kx_receive_allot a on a.erp_jh_no = j.jh_id"),
              "F001");
    EXPECT_EQ(
        Count("select count(*) from yw_jh_item j join zcd34.kx_receive_allot a on a.erp_jh_no = j.jh_id"), 2);
    const struct {
        const char* path;
        const char* field;
        const char* ids;
    } reports[] = {{"/orderDone.html", "orderId", "O1"},
                   {"/allotDone.html", "allotId", "A1"},
                   {"/rejectDone.html", "rejectId", "T1"}};
    for (const auto& r : reports) {
        const auto sent = RequestsTo(r.path);
        ASSERT_EQ(sent.size(), 1u) << r.path;
        EXPECT_EQ(Part(sent[0], r.field), r.ids);
        EXPECT_EQ(Part(sent[0], "resultCode"), "1");
        EXPECT_EQ(Part(sent[0], "ackToken"), "");
    }
    EXPECT_EQ(DesktopTexts(),
              (QStringList{"已成功生成 1 笔 批销单, 请查收!", "已成功生成 1 笔 进货单, 请查收!",
                           "已成功生成 1 笔 退货单, 请查收!"}));
    // One document of each kind was created, so the counters go from 3, 2 and 2 to 2, 1 and 1.
    EXPECT_EQ(LastCount(WM_ORDER_COUNT), 2);
    EXPECT_EQ(LastCount(WM_RATION_COUNT), 1);
    EXPECT_EQ(LastCount(WM_TH_COUNT), 1);
    QStringList refreshed;
    for (const auto& e : messages().Entries())
        if (e.kind == RecordingDispatcher::Kind::SendToForm && e.message.Msg == WM_REFRESH_DATA)
            refreshed << e.formName;
    // Each kind that created something refreshes its own form, in the same order as the texts
    // above.
    EXPECT_EQ(refreshed, (QStringList{"frmLoadOrder", "frmLoadRation", "frmLoadTH"}));
    EXPECT_EQ(Owed(), "||") << "the accepted reports owe nothing";
    ExpectRoadInvariant();

    // Nothing new: no creation call, no empty report, no message; the counters still come.
    sim().clearRequests();
    messages().Clear();
    RunJob(CreationSwitches);
    // Zero requests needs both conditions of this run: the download switches are off and no report
    // is owed from the run before.
    EXPECT_EQ(sim().requestCount(), 0);
    EXPECT_TRUE(DesktopTexts().isEmpty());
    EXPECT_EQ(LastCount(WM_ORDER_COUNT), 2);
    ExpectRoadInvariant();
}

TEST_F(SyncRoadTest, TheCompanyTypeSelectsTheKindsOfTheRoad) {
    // Type 1 receives orders and rejects but no allots, and type 3 receives allots only. The same
    // full delivery is queued for both, so the differences come from the company type.
    const struct {
        const char* type;
        int orders, allots, rejects;
    } cases[] = {{"1", 3, 0, 2}, {"3", 0, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Without this cleaning the three orders of the first case would still be there when the
        // second one expects none.
        Direct("delete from zcd34.kx_receive_order_item; delete from zcd34.kx_receive_order; delete from "
               "zcd34.kx_receive_allot_item; delete from zcd34.kx_receive_allot; delete from "
               "zcd34.kx_receive_reject_item; delete from zcd34.kx_receive_reject");
        LogInInfo.companyType = c.type;
        DeliverRoad();
        RunJob(DownloadSwitches);
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), c.orders);
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_allot"), c.allots);
        EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_reject"), c.rejects);
    }
}

TEST_F(SyncRoadTest, OfflineTheDownloadsChangeNothingAndShowOnlyWhatIsAskedFor) {
    DeliverRoad();
    // The documents are already queued, so empty tables and a request count of 0 show that the job
    // did not even ask for them.
    FInternetState = false;
    RunJob(FullSwitches);
    EXPECT_TRUE(DesktopTexts().isEmpty());
    // Only the three IsShowNo switches differ from the run before, so the texts checked below come
    // from them and not from being offline as such.
    RunJob([](TAutoUpOrLoadThread& t) {
        FullSwitches(t);
        t.Options.IsShowNoOrderData = t.Options.IsShowNoRationData = t.Options.IsShowNoTHData = true;
    });
    // The flag is global and has to be set back, or the code that runs after this point would
    // still count as offline.
    FInternetState = true;
    EXPECT_EQ(DesktopTexts(), (QStringList{"没有报订单可下载", "没有进货单可下载", "没有退货单可下载"}));
    EXPECT_EQ(sim().requestCount(), 0);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order") +
                  Count("select count(*) from zcd34.kx_receive_allot") +
                  Count("select count(*) from zcd34.kx_receive_reject"),
              0);
}

// Faults on the way in: each ends with a clean run and the invariant.

TEST_F(SyncRoadTest, AnIncrementCallAnsweredWith500) {
    // Only the order download is hit, yet FaultThenRecover ends by asking for one created document
    // of every kind. The next three tests do the same with other faults and calls.
    FaultThenRecover([this] { sim().injectFault(TFault::Http500, 5, "receiveorder.increment.get"); });
}

TEST_F(SyncRoadTest, AnIncrementCallWhoseConnectionIsReset) {
    FaultThenRecover([this] { sim().injectFault(TFault::ConnectionReset, 5, "receiveallot.increment.get"); });
}

TEST_F(SyncRoadTest, AnIncrementReplyCutShort) {
    FaultThenRecover([this] { sim().injectFault(TFault::TruncatedGzip, 1, "receivereject.increment.get"); });
}

TEST_F(SyncRoadTest, AnIncrementReplyThatIsNoXml) {
    FaultThenRecover([this] { sim().injectFault(TFault::MalformedXml, 1, "receiveorder.increment.get"); });
}

TEST_F(SyncRoadTest, ABatchDeliveredAgainAfterItsAcknowledgementWasLost) {
    FaultThenRecover([this] {
        for (const char* path : {"/orderDone.html", "/allotDone.html", "/rejectDone.html"})
            sim().injectFault(TFault::Http500, 1, path);
    });
    // The platform never heard of the batch, so it delivers it again after the documents were created.
    RunJob(FullSwitches);
    // Goes over the same documents yet again. If a repeated delivery put O1 back to state 0, one
    // of these runs would create a second ERP document for it.
    RunJob(FullSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
}

TEST_F(SyncRoadTest, AStatusReportThatFails) {
    DeliverRoad();
    // The download has to finish before the faults are placed, because its acknowledgements use
    // the same paths as the status reports.
    RunJob(DownloadSwitches);
    for (const char* path : {"/orderDone.html", "/allotDone.html", "/rejectDone.html"})
        sim().injectFault(TFault::Http500, 5, path);
    RunJob(CreationSwitches);
    // The second run meets documents that are created but not reported. It may try the report
    // again, but it must not create the document again.
    RunJob(CreationSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
}

// A created document's report is owed until the platform accepted it.

TEST_F(SyncRoadTest, AReportNotAcceptedStaysOwedAndTheNextRunSendsItOnce) {
    const QString refused = "<message><head successful=\"0\" errorCode=\"9\"/><body/></message>";
    const QStringList paths = {"/orderDone.html", "/allotDone.html", "/rejectDone.html"};
    // Three ways for a report to miss acceptance: an answer with successful 0, a platform that is
    // down, and a program that is offline. Each repair undoes its own fault, because the rest of
    // the round and the download of the next one need a working platform.
    const struct {
        const char* name;
        std::function<void()> fault;
        std::function<void()> repair;
    } cases[] = {
        {"refused",
         [&] {
             for (const QString& path : paths)
                 sim().setUrlReply(path, refused);
         },
         [&] {
             for (const QString& path : paths)
                 sim().setUrlReply(path, AcceptedReply());
         }},
        {"platform unreachable", [this] { sim().stop(); }, [this] { sim().start(); }},
        {"offline", [] { FInternetState = false; }, [] { FInternetState = true; }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh documents each round; those of the rounds before are processed and paid.
        const QString n = QString::number(++round);
        Deliver("order", "TOK-O" + n, {{"O" + n, "PC1", {"R1"}}});
        Deliver("allot", "TOK-A" + n, {{"A" + n, "PF1", {"R1"}}});
        Deliver("reject", "TOK-R" + n, {{"T" + n, "PC1", {"R1"}}});
        RunJob(DownloadSwitches);
        // The fault comes after the download, which itself needs the platform, so only the
        // creation run is affected.
        c.fault();
        RunJob(CreationSwitches);
        c.repair();
        // All three place marks take the round number, so round 2 expects
        // "O2:XS/1|A2:GR/1|T2:XT/1". Documents of earlier rounds would show up here if their debt
        // had not been cleared.
        EXPECT_EQ(Owed(), QString("O%1:XS/1|A%1:GR/1|T%1:XT/1").arg(n).toStdString());

        // The next run, even one that creates nothing, pays every debt once.
        sim().clearRequests();
        // The job only asks for the order count, with neither download nor creation switches, so
        // the requests seen below can only be payments of old debts.
        RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsGetOrderCount = true; });
        EXPECT_EQ(Reported("/orderDone.html", "orderId"), QStringList{"O" + n + "/1"});
        EXPECT_EQ(Reported("/allotDone.html", "allotId"), QStringList{"A" + n + "/1"});
        EXPECT_EQ(Reported("/rejectDone.html", "rejectId"), QStringList{"T" + n + "/1"});
        EXPECT_EQ(Owed(), "||");
        ExpectRoadInvariant();

        sim().clearRequests();
        RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsGetOrderCount = true; });
        EXPECT_EQ(sim().requestCount(), 0) << "a report accepted is never sent again";
    }
}

TEST_F(SyncRoadTest, AHandMadeCreationOwesItsOwnResultCodeAndAWorkerReportsIt) {
    DeliverRoad();
    RunJob(DownloadSwitches);
    sim().clearRequests();
    // The kinds 0, 1 and 2 stand for order, allot and reject. The expected codes differ from the 1
    // that a scheduled creation owes: 3 for an order, 2 for an allot and for a reject.
    const struct {
        int kind;
        const char* path;
        const char* field;
        const char* reported;
    } cases[] = {{0, "/orderDone.html", "orderId", "O1/3"},
                 {1, "/allotDone.html", "allotId", "A1/2"},
                 {2, "/rejectDone.html", "rejectId", "T1/2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the last two data sets, documents and items, go on to the creation; the numbered
        // ones just fill the other parameters.
        TDataSetPtr d1, d2, d3, d4, d5, documents, items;
        if (c.kind == 0)
            OrderAccess->GetLoadOrderDataEx(d1, d2, d3, d4, documents, items);
        else if (c.kind == 1)
            PXAccess->GetLoadRationDataEx(d1, d2, d3, d4, d5, documents, items, nullptr);
        else
            THAccess->GetLoadRejectDataEx(d1, d2, d3, d4, d5, documents, items, nullptr);
        QString ids;
        // The filter keeps rows with both flags false. Of O1, O2 and O3 only O1 is left, which is
        // why the pass is expected to give 1.
        EXPECT_EQ(TReceivedDocuments::CreatePass(
                      c.kind, *documents, *items,
                      [](const Dataset& ARows) {
                          return !ARows.FieldByName("IsClient").AsBoolean() &&
                                 !ARows.FieldByName("IsBook").AsBoolean();
                      },
                      ids),
                  1);
        // The report is sent by a worker, so the requests may only be read once the workers are
        // done.
        WaitForWorkers();
        EXPECT_EQ(Reported(c.path, c.field), QStringList{c.reported});
    }
    EXPECT_EQ(Owed(), "||");
    // The hand-made passes used the codes 3 and 2; if one of them stayed set on this thread, later
    // scheduled creations would owe the wrong code.
    EXPECT_EQ(CreateTableWork->ReportResult(), 1) << "the thread's later creations owe 1 again";
    ExpectRoadInvariant();
}

TEST_F(SyncRoadTest, TwoSendersAtOnceSendAnOwedReportOnce) {
    Deliver("order", "TOK", kRoadOrders);
    RunJob(DownloadSwitches);
    // A refusal is the way to make a debt here: the creation run creates O1, its report is turned
    // down, and the debt stays for the two senders to compete over.
    sim().setUrlReply("/orderDone.html", "<message><head successful=\"0\"/><body/></message>");
    RunJob(CreationSwitches);
    ASSERT_EQ(Owed(), "O1:XS/1||");
    sim().clearRequests();
    // A slow acceptance keeps the first sender between its read and its clear.
    sim().setUrlResponder("/orderDone.html", [](const TRecordedRequest&) {
        QThread::msleep(300);
        return AcceptedReply();
    });
    // Both threads read the same debt within the 300 ms of the slow answer. Unless one waits for
    // the other, the second still sees O1 as owed, and the list below gets "O1/1" twice.
    std::thread other([] { SendOwedReports(); });
    SendOwedReports();
    other.join();
    EXPECT_EQ(Reported("/orderDone.html", "orderId"), QStringList{"O1/1"});
    EXPECT_EQ(Owed(), "||");
}

TEST_F(SyncRoadTest, TheDatabaseSessionEndsWhileABatchIsStored) {
    // The kill comes at the second item row, when one item row has already been inserted, so the
    // session ends in the middle of the batch and not before it.
    KillSessionOnInsert("zcd34.kx_receive_order_item", 2);
    DeliverRoad();
    RunJob(DownloadSwitches);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), 0) << "the batch is stored whole or not";
    EXPECT_TRUE(RequestsTo("/orderDone.html").empty()) << "no acknowledgement of a batch that is not stored";
    ExpectRoadInvariant(TStage::Midway);
    // No acknowledgement went out, so the platform delivers the batch again. The trigger is still
    // there, but its sequence is past 2 and the rows go through.
    RunJob(FullSwitches);
    RunJob(CreationSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
}

TEST_F(SyncRoadTest, TheDatabaseSessionEndsWhileERPDocumentsAreCreated) {
    // All three orders use a mapped partner and mapped books, so each of them can be created and
    // only the kill holds some back.
    const QList<TTestDocument> orders = {{"O1", "PC1", {"R1"}}, {"O2", "PC1", {"R2"}}, {"O3", "PC1", {"R1"}}};
    Deliver("order", "TOK", orders);
    RunJob(DownloadSwitches);
    // The trigger is set on the ERP table after the download, so it counts created documents: the
    // first is written and the second ends the session.
    KillSessionOnInsert("yw_px", 2);
    RunJob(CreationSwitches);
    ExpectRoadInvariant(TStage::Midway);
    // The order created before the kill keeps its state, which shows that each document is saved
    // on its own and not with the whole run.
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 1);
    RunJob(CreationSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 3);
    QStringList reported;
    for (const auto& r : RequestsTo("/orderDone.html"))
        if (Part(r, "ackToken").isEmpty())
            reported += Part(r, "orderId").split(u',');
    // The reports come from two runs and may be grouped in different ways, so only the set of ids
    // is compared. A duplicate would still show up as an extra entry.
    reported.sort();
    EXPECT_EQ(reported, (QStringList{"O1", "O2", "O3"})) << "each created document is reported";
}

TEST_F(SyncRoadTest, ACreationStepAndAHandMadeCreationAtTheSameTime) {
    QList<TTestDocument> orders;
    // The number is padded to two digits, so 3 gives "O03" and 12 gives "O12".
    for (int i = 1; i <= 12; ++i)
        orders.append({QString("O%1").arg(i, 2, 10, QChar('0')), "PC1", {"R1", "R2"}});
    Deliver("order", "TOK", orders);
    RunJob(DownloadSwitches);
    std::atomic<bool> handDone{false};
    // The hand thread reads its own list of documents first and creates from it afterwards.
    // Meanwhile the scheduled run may have created some of them, so both sides can hold the same
    // order, and the invariant has to be true all the same.
    std::thread hand([&handDone] {
        TDataSetPtr d1, d2, d3, d4, documents, items;
        OrderAccess->GetLoadOrderDataEx(d1, d2, d3, d4, documents, items);
        CreateTableWork->CreateTableXS(*documents, *items, nullptr);
        handDone = true;
    });
    RunJob(CreationSwitches);
    hand.join();
    EXPECT_TRUE(handDone);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 12);
}

// Uploads of the trader's own documents and stock.

TEST_F(SyncRoadTest, OutgoingDocumentsAreMarkedSentOnlyOnceThePlatformAcceptedThem) {
    // This value and FYHPXArrear are globals outside the fixture, so both are set back at the end
    // of the test. The documents inserted below are dated June 2013, after this start.
    QVSetUpDateTime = "2013-01-01 00:00:00";
    erp::FYHPXArrear = 1;
    Direct("update yw_px set last_mod_date = input_date");
    Direct("insert into zcd34.t_company (COMPANY_ID, COMPANY_NAME, Company_Type) values ('PC1', '海淀', 2), "
           "('PF1', '人文社', 1)");
    Direct("update zcd34.t_company_mapping set RCompany_Name = 'x'");
    // JT01 is expected to go out as a reject and BD01 as an order. Each gets one item, and the
    // books of both items are mapped below.
    Direct(
        "insert into yw_jh (jh_id, receipts_class, f_id, input_date, is_verify, stock_arrear, last_mod_date) "
        "values ('JT01', 'JT', 'F001', '2013-06-01 00:00:00', 1, 1, '2013-06-01 00:00:00')");
    Direct("insert into yw_jh_item (jh_id, h_id, h_amount, sort_number) values ('JT01', 'B0001', 2, '20')");
    Direct("insert into pre_bd (bd_id, receipts_class, f_id, input_date, is_verify, last_mod_date) values "
           "('BD01', 'BD', 'F001', '2013-06-01 00:00:00', 1, '2013-06-01 00:00:00')");
    Direct("insert into pre_bd_item (bd_id, h_id, h_amount, sort_number) values ('BD01', 'B0002', 3, '20')");
    MapBook("B0001", "RF1", "PF1");
    MapBook("B0002", "RF2", "PF1");
    // Gives the marked allots, rejects and orders as three lists with bars between them: "||" when
    // nothing is marked, and an ending of "|JT01|BD01" once the reject and the order are sent.
    const auto marks = [this] {
        return Scalar("select coalesce(string_agg(px_id, ',' order by px_id), '') from zcd34.kx_px where "
                      "markflag = 2") +
               "|" +
               Scalar("select coalesce(string_agg(jh_id, ','), '') from zcd34.kx_jh where markflag = 2") +
               "|" +
               Scalar(
                   "select coalesce(string_agg(order_id, ','), '') from zcd34.kx_order where markflag = 2");
    };
    const auto upload = [](TAutoUpOrLoadThread& t) {
        t.Options.IsUpPXTable = t.Options.IsUpTHTable = t.Options.IsUpOrderTable = true;
    };
    const QString refused = "<message><head successful=\"0\" errorCode=\"500\"/><body/></message>";

    // In the first round the platform refuses all three kinds. Neither the document marks nor the
    // upload times may move, so that the second round still finds the same documents to send.
    sim().setRouterReply("allot.upload",
                         PlatformSimulator::errorDocument("isv.allot-upload-service-error", "x"));
    sim().setUrlReply("/sendReject.html", refused);
    sim().setUrlReply("/sendOrder.html", refused);
    RunJob(upload);
    EXPECT_EQ(marks(), "||");
    EXPECT_EQ(Scalar("select param_value from zcd34.kx_context_param where param_name = 'SEND_ALLOT_HW'"),
              "");
    EXPECT_EQ(Scalar("select param_value from zcd34.kx_context_param where param_name = 'SEND_REJECT_HW'"),
              "");
    EXPECT_TRUE(DesktopTexts().isEmpty());

    sim().clearRequests();
    sim().setRouterReply("allot.upload", "<response successful=\"true\"/>");
    sim().setUrlReply("/sendReject.html", AcceptedReply());
    sim().setUrlReply("/sendOrder.html", AcceptedReply());
    RunJob(upload);
    QStringList sentAllots;
    for (const auto& r : RequestsTo("allot.upload"))
        sentAllots << r.value("allotId");
    const std::string allMarks = marks();
    // A bar at position 0 would mean that the first list, the one with the allots, is empty.
    EXPECT_FALSE(allMarks.rfind("|", 0) == 0) << "some allot was sent: " << allMarks;
    // Cuts off everything before the first bar, because the number of allots depends on the data
    // of the fixture and is not fixed here.
    EXPECT_EQ(allMarks.substr(allMarks.find('|')), "|JT01|BD01");
    EXPECT_EQ(static_cast<int>(RequestsTo("allot.upload").size()),
              Count("select count(*) from zcd34.kx_px where markflag = 2"))
        << "one accepted request per marked allot";
    // The marks carry the database server's time of the upload.
    for (const char* row : {"SEND_ALLOT_HW", "SEND_REJECT_HW"})
        EXPECT_EQ(
            Count("select count(*) from zcd34.kx_context_param where param_name = '" + std::string(row) +
                  "' and cast(param_value as timestamp) between now() - interval '5 minutes' and now()"),
            1)
            << row;
    // One text per kind. The two with known numbers are compared word by word; the allot text is
    // covered only by the total of 3.
    EXPECT_EQ(DesktopTexts().size(), 3) << DesktopTexts().join("; ").toStdString();
    EXPECT_TRUE(DesktopTexts().contains("已成功发送 1 笔 退货单, 请确认!"));
    EXPECT_TRUE(DesktopTexts().contains("已成功发送 1 笔 报订单, 请确认!"));
    QVSetUpDateTime.clear();
    erp::FYHPXArrear = 0;
}

// Replaces the stock with 2500 mapped rows and sets an old start mark, so that one upload needs
// several requests and a failure between them can be seen in the mark.
class StockRoadTest : public SyncRoadTest {
protected:
    void SetUp() override {
        SyncRoadTest::SetUp();
        if (IsSkipped())
            return;
        Direct("delete from db_stocks_amount");
        // The ids run from S00001 to S02500. The amount i % 50 + 1 stays between 1 and 50 and is
        // never zero: 49 gives 50, and 50 gives 1. The changes lie one second apart, from 00:00:01
        // to 00:41:40, all later than the start mark set below.
        Direct("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'S' || "
               "lpad(i::text, 5, "
               "'0'), '0101', i % 50 + 1, timestamp '2013-06-01' + i * interval '1 second' from "
               "generate_series(1, 2500) i");
        // Uses the same padded numbering as the stock rows, so each of the 2500 books has its
        // mapping.
        Direct("insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'S' || "
               "lpad(i::text, 5, '0'), 'Q' || i, '', '6' from generate_series(1, 2500) i");
        Direct("update zcd34.kx_context_param set param_value = '2013-01-01 00:00:00' where param_name = "
               "'SEND_BOOK_INVENTORY_HW'");
    }
    /// Rows per stock request, in order.
    std::vector<int> Batches() {
        std::vector<int> rows;
        // The space after the tag name matters: it keeps a longer name such as "<books" from being
        // counted as a row.
        for (const auto& r : RequestsTo("/stock.html"))
            rows.push_back(static_cast<int>(r.Message.count("<book ")));
        return rows;
    }
    std::string Mark() const {
        return Scalar(
            "select param_value from zcd34.kx_context_param where param_name = 'SEND_BOOK_INVENTORY_HW'");
    }
    int MarkedBooks() const { return Count("select count(*) from zcd34.kx_bookstock"); }
};

TEST_F(StockRoadTest, StockGoesInBatchesOfAThousandAndTheMarkFollowsTheLastOne) {
    sim().setUrlReply("/stock.html", AcceptedReply());
    RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsUpStockInfo = true; });
    // 2500 rows make two full batches and a rest of 500.
    EXPECT_EQ(Batches(), (std::vector<int>{1000, 1000, 500}));
    EXPECT_NE(Mark(), "2013-01-01 00:00:00");
    EXPECT_FALSE(Mark().empty());
}

TEST_F(StockRoadTest, AFailingSecondBatchLeavesTheRestUnsentAndNoMark) {
    std::atomic<int> calls{0};
    sim().setUrlResponder("/stock.html", [&calls](const TRecordedRequest&) {
        // The first call counts to 1 and is accepted, the second to 2 and is refused. A third call
        // would be accepted again, so a job that went on after the refusal would show a third
        // entry in Batches.
        return ++calls == 2 ? QString("<message><head successful=\"0\" errorCode=\"500\"/><body/></message>")
                            : AcceptedReply();
    });
    RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsUpStockInfo = true; });
    EXPECT_EQ(Batches(), (std::vector<int>{1000, 1000})) << "the last 1500 rows were never sent";
    EXPECT_EQ(Mark(), "2013-01-01 00:00:00");
    EXPECT_EQ(MarkedBooks(), 0) << "no per-book mark ahead of an unfinished pass";

    // The next run starts again from the same point.
    sim().clearRequests();
    sim().setUrlResponder("/stock.html", [](const TRecordedRequest&) { return AcceptedReply(); });
    RunJob([](TAutoUpOrLoadThread& t) { t.Options.IsUpStockInfo = true; });
    EXPECT_EQ(Batches(), (std::vector<int>{1000, 1000, 500}));
    EXPECT_NE(Mark(), "2013-01-01 00:00:00");
    // The first thousand rows go out in both runs, because the mark had not moved. The marks per
    // book appear only now, after a pass that reached its end.
    EXPECT_EQ(MarkedBooks(), 2500);
}

// The job killed in the middle of a run: a child process runs it, the parent kills it with SIGKILL.

constexpr const char* kChildDb = "TESSARO_SYNC_CHILD_DB";
constexpr const char* kChildUrl = "TESSARO_SYNC_CHILD_URL";

/// The child's database, login and ERP settings, as the parent's fixture set them.
void UseTheParentsDatabase() {
    // The using declaration makes UseDatabase public in this local type, so a plain function can
    // call it without being a test of that fixture.
    struct Session : DBSessionFixture {
        using DBSessionFixture::UseDatabase;
    };
    Session::UseDatabase(qEnvironmentVariable(kChildDb));
    LogInInfo.companyId = "AB12CD34";
    DataTable->SetDataBaseName("");
    DBConnManager = std::make_unique<TDBConnManager>();
    UseErpStation();
    UseErpEditionGlobals(ErpEditions::General);
}

/// Runs a disabled child test of this program against the parent's database and platform.
void StartChild(QProcess& AChild, const char* ATest, const std::string& ADatabase, const QString& AUrl,
                const QString& AHome) {
    // The child inherits the whole environment of the parent and gets three values on top: the
    // database name, the platform address and the home directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildDb, QString::fromStdString(ADatabase));
    env.insert(kChildUrl, AUrl);
    env.insert("TESSARO_HOME", AHome);
    AChild.setProcessEnvironment(env);
    // Lets the output of the child appear in the output of the parent, where a failed check in the
    // child can be read.
    AChild.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same executable with a filter for one test. That test is marked disabled, so an
    // ordinary run leaves it out and the extra flag is needed here. The call returns at once;
    // callers wait for the start themselves.
    AChild.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", QString("--gtest_filter=SyncChildProcess.") + ATest});
}

// Started by the kill test only.
TEST(SyncChildProcess, DISABLED_RunsOneCreationJob) {
    UseTheParentsDatabase();
    // The child has no simulator of its own. It talks to the one in the parent, which therefore
    // records the child's requests too.
    SyncComposition road(qEnvironmentVariable(kChildUrl));
    RunJob(FullSwitches);
}

// Started by the stop test only: the creation job as the scheduler launches it, and the program's own
// handling of TERM, INT and HUP, until a signal ends the event loop.
TEST(SyncChildProcess, DISABLED_RunsTheCreationUntilASignal) {
    UseTheParentsDatabase();
    SyncComposition road(qEnvironmentVariable(kChildUrl));
    // The handler is in place before the job starts. Without it a TERM that arrives early would
    // end the process by the default action and not through the event loop.
    const TExitSignals exitSignals([] { TerminateApplication(); });
    auto job = std::make_unique<TAutoUpOrLoadThread>();
    CreationSwitches(*job);
    // The list takes over the job. If it gives back null the test stops here, since exec would
    // otherwise wait for a signal with no job running.
    ASSERT_NE(ActiveThreadList.Launch(std::move(job)), nullptr);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(SyncRoadTest, TheJobKilledInTheMiddleOfARunThenANewRun) {
    QList<TTestDocument> orders;
    for (int i = 1; i <= 6; ++i)
        orders.append({QString("O%1").arg(i), "PC1", {"R1"}});
    Deliver("order", "TOK", orders);
    RunJob(DownloadSwitches);
    // Each ERP document takes a while, so that the kill lands between two of them.
    Direct("create function zcd34.slow() returns trigger language plpgsql as $$ begin perform pg_sleep(0.4); "
           "return new; end $$");
    Direct("create trigger slow before insert on yw_px for each row execute function zcd34.slow()");

    QProcess child;
    StartChild(child, "DISABLED_RunsOneCreationJob", m_db->name(), sim().baseUrl(), platform->home.path());
    ASSERT_TRUE(child.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    // The parent reads through its own connection and so sees only what the child has committed.
    // It looks every 20 ms until two orders are done, and gives up after a minute.
    while (Count("select count(*) from zcd34.kx_receive_order where state = 2") < 2 &&
           clock.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_LT(clock.elapsed(), 60000) << "the child created nothing";
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    const int createdBeforeKill = Count("select count(*) from zcd34.kx_receive_order where state = 2");
    EXPECT_LT(createdBeforeKill, 6) << "the kill came too late to land in the middle";
    ExpectRoadInvariant(TStage::Midway);

    // The delay is only needed for the child; the new run in this process creates the rest at
    // normal speed.
    Direct("drop trigger slow on yw_px");
    RunJob(FullSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 6);
    // Those created before the kill were reported by the new run, the others after their creation.
    QStringList reported = Reported("/orderDone.html", "orderId");
    // The child and the new run talked to the same simulator, so an order reported by both would
    // stand in this list twice.
    reported.sort();
    EXPECT_EQ(reported, (QStringList{"O1/1", "O2/1", "O3/1", "O4/1", "O5/1", "O6/1"}))
        << "every created document reported once, none twice";
    EXPECT_EQ(Owed(), "||");
}

// TERM in the middle of a long creation run: the run ends after the document in hand, the program by
// itself; nothing is half-written, and the next run creates the rest and reports every document once.
TEST_F(SyncRoadTest, ATermEndsALongCreationRunAfterTheDocumentInHand) {
    constexpr int kDocuments = 300;
    QList<TTestDocument> orders;
    QStringList expected;
    for (int i = 1; i <= kDocuments; ++i) {
        orders.append({QString("O%1").arg(i), "PC1", {"R1"}});
        expected << QString("O%1/1").arg(i);
    }
    // Both lists are sorted as text, where "O10/1" comes before "O2/1"; what matters is that both
    // use the same order.
    expected.sort();
    Deliver("order", "TOK", orders);
    RunJob(DownloadSwitches);
    // All 300 orders have to be ready for creation, otherwise the run would be shorter than
    // planned and might end before the signal.
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_order where isclient = 0 and isbook = 0"),
              kDocuments);
    // Removes the acknowledgement of the download, so that the later check for an empty list
    // concerns the reports alone.
    sim().clearRequests();
    // A document takes a fifth of a second: the whole run would take a minute.
    Direct("create function zcd34.slow() returns trigger language plpgsql as $$ begin perform pg_sleep(0.2); "
           "return new; end $$");
    Direct("create trigger slow before insert on yw_px for each row execute function zcd34.slow()");
    const auto created = [this] {
        return Count("select count(*) from zcd34.kx_receive_order where state = 2");
    };

    QProcess child;
    StartChild(child, "DISABLED_RunsTheCreationUntilASignal", m_db->name(), sim().baseUrl(),
               platform->home.path());
    ASSERT_TRUE(child.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (created() < 3 && clock.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_GE(created(), 3) << "the child created nothing";
    // This number is taken just before the signal and can be out of date when it arrives, which is
    // part of the reason for the tolerance of 3 further down.
    const int createdAtTerm = created();
    clock.restart();
    ::kill(static_cast<pid_t>(child.processId()), SIGTERM);
    ASSERT_TRUE(child.waitForFinished(120000)) << "the program did not end after TERM";
    const qint64 stopMs = clock.elapsed();
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    std::printf("TERM to exit: %lld ms, %d documents created before TERM\n", static_cast<long long>(stopMs),
                createdAtTerm);
    // Qt gives CrashExit for a process ended by a signal. NormalExit with code 0 therefore means
    // that the event loop returned and the checks in the child test passed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by itself, not by the signal";
    EXPECT_EQ(child.exitCode(), 0);
    const int createdAtExit = created();
    // The document in hand when the signal came, and a few more for a slow signal delivery; never the run.
    EXPECT_LE(createdAtExit - createdAtTerm, 3)
        << createdAtTerm << " before TERM, " << createdAtExit << " after";
    ExpectRoadInvariant(TStage::Midway);
    EXPECT_TRUE(RequestsTo("/orderDone.html").empty()) << "on a stop the reports stay owed";

    // The next start.
    Direct("drop trigger slow on yw_px");
    erp::MaxID->SetPause(std::chrono::milliseconds(0)); // the numbering pauses would take a minute
    // Creation alone is enough, because the batch was stored and acknowledged before the child
    // started. The run has both to create the remaining orders and to pay the debts the child
    // left.
    RunJob(CreationSwitches);
    ExpectRoadInvariant();
    EXPECT_EQ(created(), kDocuments);
    QStringList reported = Reported("/orderDone.html", "orderId");
    reported.sort();
    EXPECT_EQ(reported, expected) << "every created document reported once, none twice";
    EXPECT_EQ(Owed(), "||");
}

// No secret reaches a log, a trace file or an error report, also with a short session id.

class SecretsRoadTest : public SyncRoadTest {
protected:
    QString SessionIdOfRun() const override { return QStringLiteral("k3Y9zQ"); }
};

TEST_F(SecretsRoadTest, NoSecretIsWrittenAnywhereAlongTheRoad) {
    DeliverRoad();
    RunRoad();
    // Failures write error reports too.
    sim().injectFault(TFault::MalformedXml, 1, "receiveorder.increment.get");
    sim().setUrlReply("/errorReport.html", AcceptedReply());
    // A platform that names the session in its answer.
    sim().setRouterReply("receiveallot.increment.get",
                         PlatformSimulator::errorDocument("27", "会话 " + road->SessionId() + " 已失效"));
    // This run meets both prepared answers, the broken order reply and the allot error that quotes
    // the session id, so the failure paths write their logs before the scan.
    RunJob(FullSwitches);
    ExpectRoadInvariant();

    // Collects the traces, the two log tables and the bodies of the error reports into one text,
    // which is then searched once per secret.
    QString written = platform->traces();
    // Each column has its own coalesce, because joining a text with null gives null in SQL and the
    // aggregate would silently leave that row out of the scan.
    for (const char* table : {"zcd34.t_msg_log", "zcd34.t_error_log"})
        written += QString::fromStdString(Scalar(
            std::string("select coalesce(string_agg(coalesce(log_id, '') || ' ' || coalesce(message, ''), ' "
                        "'), '') from ") +
            table));
    int reports = 0;
    // A report's envelope carries the session as every request does; what it reports must not.
    for (const auto& r : RequestsTo("/errorReport.html")) {
        const qsizetype body = r.Message.indexOf("<body");
        // Without a body the position is -1 and the envelope would not be cut off, so the session
        // id it carries would count as a find.
        ASSERT_NE(body, -1) << r.Message.toStdString();
        written += r.Message.mid(body);
        ++reports;
    }
    // With no report at all the loop above would add nothing, and the search would pass without
    // having looked at any.
    EXPECT_GT(reports, 0) << "the scan covers an error report";
    EXPECT_FALSE(written.isEmpty());
    for (const QString& secret : {road->SessionId(), road->Digest(), QString(SyncComposition::kPassword),
                                  QString(PlatformSimulator::TestSecret)}) {
        const qsizetype at = written.indexOf(secret);
        // Shows up to 400 characters around the find, starting 200 before it: a find at 500 shows
        // 300 to 700. The lower limit of 0 covers a find near the start, such as 50, where the
        // subtraction would go below zero.
        EXPECT_EQ(at, -1) << "found in the logs: " << secret.toStdString() << " in "
                          << written.mid(std::max<qsizetype>(0, at - 200), 400).toStdString();
    }
}

} // namespace
} // namespace tessaro::test
