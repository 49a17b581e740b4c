#include "SyncComposition.h"
#include "base/AccessManagerGlobals.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// Replaces the value of an attribute inside the first element that starts with AElementStart.
QString WithAttribute(QString AXml, const QString& AElementStart, const QString& AName,
                      const QString& AValue) {
    const qsizetype element = AXml.indexOf(AElementStart);
    EXPECT_GE(element, 0) << AElementStart.toStdString();
    const qsizetype end = AXml.indexOf(u'>', element);
    const qsizetype attribute = AXml.indexOf(" " + AName + "=\"", element);
    EXPECT_TRUE(attribute > element && attribute < end) << AName.toStdString();
    const qsizetype valueStart = attribute + AName.size() + 3;
    const qsizetype valueEnd = AXml.indexOf(u'"', valueStart);
    return AXml.replace(valueStart, valueEnd - valueStart, AValue);
}

class RoadFaultTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        if (IsSkipped())
            return;
        MapRoadPartnersAndBooks();
    }

    /// Ends the database session once, the first time the analysis marks a header of the table analysed.
    void KillSessionOnAnalysis(const std::string& ATable, const std::string& ATag) {
        Direct("create sequence zcd34.kill_" + ATag);
        Direct("create function zcd34.kill_" + ATag +
               "() returns trigger language plpgsql as $$ begin if nextval('zcd34.kill_" + ATag +
               "') = 1 then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
        Direct("create trigger kill_" + ATag + " before update on " + ATable +
               " for each row when (new.analysed = 1) execute function zcd34.kill_" + ATag + "()");
    }

    /// What a run leaves behind: the local states and the ERP documents made from downloads, line by line.
    std::string Outcome() const {
        return Scalar("select string_agg(order_id || ':' || coalesce(state, 0), ',' order by order_id) from "
                      "zcd34.kx_receive_order") +
               "|" +
               Scalar("select string_agg(allot_id || ':' || coalesce(state, 0), ',' order by allot_id) from "
                      "zcd34.kx_receive_allot") +
               "|" +
               Scalar(
                   "select string_agg(reject_id || ':' || coalesce(state, 0), ',' order by reject_id) from "
                   "zcd34.kx_receive_reject") +
               "|" +
               Scalar("select string_agg(p.receipts_class || '/' || p.c_id || '/' || i.h_id || '/' || "
                      "i.h_amount::numeric(20, 2), ',' order by p.receipts_class, i.h_id) from yw_px p join "
                      "yw_px_item i on i.px_id = p.px_id where p.memo like 'Tessaro数据%'") +
               "|" +
               Scalar(
                   "select string_agg(j.f_id || '/' || i.h_id || '/' || i.h_amount::numeric(20, 2), ',' "
                   "order by i.h_id) from yw_jh j join yw_jh_item i on i.jh_id = j.jh_id where j.memo like "
                   "'Tessaro数据%'");
    }

    /// ERP lines of downloaded documents that name no ERP book (a platform id, say).
    int ForeignBookLines() const {
        return Count("select count(*) from yw_px_item i join yw_px p on p.px_id = i.px_id where p.memo like "
                     "'Tessaro数据%' and i.h_id not in (select h_id from db_product)") +
               Count("select count(*) from yw_jh_item i join yw_jh j on j.jh_id = i.jh_id where j.memo like "
                     "'Tessaro数据%' and i.h_id not in (select h_id from db_product)");
    }
};

// The outcome of the road's documents after a clean download and creation run.
const std::string kCleanOutcome = "O1:2,O2:0,O3:0|A1:2,A2:0|T1:2,T2:0|XS/C001/B0001/2.00,XS/C001/B0002/2.00,"
                                  "XT/C001/B0001/-2.00|F001/B0001/2.00,F001/B0002/2.00";

TEST_F(RoadFaultTest, ACleanRunGivesTheOutcomeTheFaultsAreComparedWith) {
    DeliverRoad();
    RunJob(DownloadSwitches);
    RunJob(CreationSwitches);
    EXPECT_EQ(Outcome(), kCleanOutcome);
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, DocumentsStoredButNotAnalysedAreNeverClaimedUntilARunAnalysesThem) {
    KillSessionOnAnalysis("zcd34.kx_receive_order", "o");
    KillSessionOnAnalysis("zcd34.kx_receive_allot", "a");
    KillSessionOnAnalysis("zcd34.kx_receive_reject", "r");
    DeliverRoad();
    RunJob(DownloadSwitches);
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_order where analysed = 0"), 3)
        << "the store committed, the analysis did not";
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_allot where analysed = 0"), 2);
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_reject where analysed = 0"), 2);

    // A creator that gets the stored rows as they are claims none of them.
    TDataSetPtr d1, d2, d3, d4, documents, items;
    OrderAccess->GetLoadOrderDataEx(d1, d2, d3, d4, documents, items);
    ASSERT_FALSE(documents->IsEmpty());
    CreateTableWork->CreateTableXS(*documents, *items, nullptr);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 0);
    EXPECT_EQ(Count("select count(*) from yw_px where memo like 'Tessaro数据%'"), 0);
    ExpectRoadInvariant(TStage::Midway);

    // The next run analyses them from their stored rows and creates exactly what a clean run creates.
    RunJob(CreationSwitches);
    EXPECT_EQ(Outcome(), kCleanOutcome);
    EXPECT_EQ(ForeignBookLines(), 0);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where analysed = 0"), 0);
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, OnePoisonDocumentIsKeptWithItsReasonWhileTheRestOfItsBatchGoesOn) {
    struct TCase {
        const char* name;
        const char* kind;
        const char* attribute; // on the poison document's first line
        const char* value;
        const char* field; // named by the reason
    };
    const TCase cases[] = {
        {"price of 24 digits", "order", "price", "123456789012345678901234", "price"},
        {"quantity of 20 digits", "order", "amount", "12345678901234567890", "ORDER_AMOUNT"},
        {"negative order quantity", "order", "amount", "-5", "ORDER_AMOUNT"},
        {"negative allot quantity", "allot", "amount", "-10", "AMOUNT"},
        {"return line with a positive quantity", "reject", "amount", "2", "REJECT_AMOUNT"},
        {"empty line id", "order", "itemId", "", "ITEM_ID"},
    };
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString tag = QString::number(round);
        const QString poison = "P" + tag;
        const QString partner = QString::fromLatin1(c.kind) == u"allot" ? "PF1" : "PC1";
        const QList<TTestDocument> documents = {{"G" + tag + "a", partner, {"R1"}},
                                                {poison, partner, {"R1", "R2"}},
                                                {"G" + tag + "b", partner, {"R2"}}};
        const QString kind = QString::fromLatin1(c.kind);
        Deliver(kind, "TOK-" + tag, documents);
        const QString item = kind == u"order" ? "orderItem" : kind == u"allot" ? "allotItem" : "rejectItem";
        const QString method = "receive" + kind + ".increment.get";
        const QString batch = kind == u"order"   ? OrderBatch("TOK-" + tag, documents)
                              : kind == u"allot" ? AllotBatch("TOK-" + tag, documents)
                                                 : RejectBatch("TOK-" + tag, documents);
        sim().setRouterReply(method,
                             WithAttribute(batch, "<" + item + " itemId=\"" + poison + "-1\"",
                                           QString::fromLatin1(c.attribute), QString::fromLatin1(c.value)));
        if (QString::fromLatin1(c.attribute) == u"itemId") // a line without an id cannot be stored
            delivered.OrderLines.removeAll(poison + "/" + poison + "-1");
        sim().clearRequests();
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);
        RunJob(CreationSwitches);

        const std::string table = kind == u"order"   ? "zcd34.kx_receive_order"
                                  : kind == u"allot" ? "zcd34.kx_receive_allot"
                                                     : "zcd34.kx_receive_reject";
        const std::string key = kind == u"order" ? "order_id" : kind == u"allot" ? "allot_id" : "reject_id";
        const auto state = [&](const QString& AId) {
            return Scalar("select coalesce(state, 0) from " + table + " where " + key + " = '" +
                          AId.toStdString() + "'");
        };
        EXPECT_EQ(state("G" + tag + "a"), "2") << "the sound documents are created";
        EXPECT_EQ(state("G" + tag + "b"), "2");
        EXPECT_EQ(state(poison), "0") << "the poison document is kept, never created";
        const std::string reason = Scalar("select lower(dataerror) from " + table + " where " + key + " = '" +
                                          poison.toStdString() + "'");
        EXPECT_NE(reason.find(QString::fromLatin1(c.field).toLower().toStdString()), std::string::npos)
            << reason;
        EXPECT_NE(reason.find(poison.toLower().toStdString()), std::string::npos) << reason;
        EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%" +
                        poison.toStdString() + "%" + c.field + "%'"),
                  1)
            << "one error-log entry names the document and the field";
        const QString ackPath = kind == u"order"   ? "/orderDone.html"
                                : kind == u"allot" ? "/allotDone.html"
                                                   : "/rejectDone.html";
        const QString ackField = kind == u"order" ? "orderId" : kind == u"allot" ? "allotId" : "rejectId";
        QStringList acknowledged;
        for (const auto& r : RequestsTo(ackPath))
            if (!Part(r, "ackToken").isEmpty())
                acknowledged << Part(r, ackField);
        EXPECT_EQ(acknowledged, QStringList{"G" + tag + "a," + poison + ",G" + tag + "b"})
            << "the batch is acknowledged once";
        EXPECT_EQ(ForeignBookLines(), 0);
        sim().setRouterReply(method, QStringLiteral("<empty/>"));
    }
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, ADocumentWithoutIdIsNamedInTheErrorLogAndTheRestIsStored) {
    const QList<TTestDocument> documents = {{"G1", "PC1", {"R1"}}, {"NOID", "PC1", {"R2"}}};
    Deliver("order", "TOK", {documents[0]});
    sim().setRouterReply(
        "receiveorder.increment.get",
        WithAttribute(OrderBatch("TOK", documents), "<order orderId=\"NOID\"", "orderId", ""));
    RunJob(DownloadSwitches);
    RunJob(CreationSwitches);
    EXPECT_EQ(
        Scalar("select string_agg(order_id || ':' || coalesce(state, 0), ',') from zcd34.kx_receive_order"),
        "G1:2");
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order_item where coalesce(order_id, '') = ''"), 0);
    EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%NO-NOID%'"), 1)
        << "the document is named by its number";
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, AStoreThatFailsIsNeverShownAsADownload) {
    Direct(
        "create function zcd34.refuse_lines() returns trigger language plpgsql as $$ begin raise exception "
        "'refused'; end $$");
    Direct("create trigger refuse_lines before insert on zcd34.kx_receive_order_item for each row execute "
           "function zcd34.refuse_lines()");
    Deliver("order", "TOK", kRoadOrders);
    RunJob([](TAutoUpOrLoadThread& t) {
        t.Options.IsLoadOrderData = true;
        t.Options.IsNotifyOrderData = true;
    });
    EXPECT_EQ(DesktopTexts(), QStringList{"下载报订单异常"});
    EXPECT_TRUE(RequestsTo("/orderDone.html").empty());
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), 0);
}

TEST_F(RoadFaultTest, AValueTheServerRefusesIsReportedAsADataError) {
    try {
        DBAccess->OpenDataSet(QStringLiteral("SELECT CAST(1e30 AS numeric(20, 7)) AS v"));
        FAIL() << "the overflow was not raised";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("数据错误"))) << e.Message().toStdString();
    }
    try {
        DBAccess->OpenDataSet(QStringLiteral("SELEC 1"));
        FAIL() << "the syntax error was not raised";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("执行语法错误"))) << e.Message().toStdString();
    }
}

} // namespace
} // namespace tessaro::test
