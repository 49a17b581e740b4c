/*
 * Runs the download and creation jobs against a simulated platform and a database, breaks one step
 * at a time and compares what is left with a clean run. A test builds a batch of orders, allots or
 * returns, may spoil its XML text, registers it as the reply, downloads first and creates
 * afterwards. It then reads the states, the ERP rows, the error log, the acknowledgements and the
 * desktop texts. Other faults come from triggers installed in the database or from statements that
 * the server refuses. The recurring claim is that a bad document is kept with its reason while its
 * neighbours go through unchanged.
 */
#include "SyncComposition.h"
#include "base/AccessManagerGlobals.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"
#include "ordering/OrderAccessUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// Replaces the value of an attribute inside the first element that starts with AElementStart.
QString WithAttribute(QString AXml, const QString& AElementStart, const QString& AName,
                      const QString& AValue) {
    // The first match is taken, so AElementStart has to reach as far as the element's id when a
    // batch holds several elements of the same name.
    const qsizetype element = AXml.indexOf(AElementStart);
    EXPECT_GE(element, 0) << AElementStart.toStdString();
    const qsizetype end = AXml.indexOf(u'>', element);
    // The leading space keeps a name from matching the end of a longer one: a search for Id does
    // not stop at itemId.
    const qsizetype attribute = AXml.indexOf(" " + AName + "=\"", element);
    // The attribute must lie before the element's closing bracket, since a hit further on would
    // belong to some later element.
    EXPECT_TRUE(attribute > element && attribute < end) << AName.toStdString();
    // The 3 covers the leading space, the equals sign and the opening quote. For price the value
    // starts 5 + 3 = 8 characters after the match.
    const qsizetype valueStart = attribute + AName.size() + 3;
    const qsizetype valueEnd = AXml.indexOf(u'"', valueStart);
    return AXml.replace(valueStart, valueEnd - valueStart, AValue);
}

/// Removes an attribute from the first element that starts with AElementStart.
QString WithoutAttribute(QString AXml, const QString& AElementStart, const QString& AName) {
    const qsizetype element = AXml.indexOf(AElementStart);
    EXPECT_GE(element, 0) << AElementStart.toStdString();
    const qsizetype end = AXml.indexOf(u'>', element);
    const qsizetype attribute = AXml.indexOf(" " + AName + "=\"", element);
    EXPECT_TRUE(attribute > element && attribute < end) << AName.toStdString();
    const qsizetype valueEnd = AXml.indexOf(u'"', attribute + AName.size() + 3);
    // Cuts from the space before the name up to and including the closing quote, so the
    // neighbouring attributes stay one space apart. For amount="2" that is 11 characters.
    return AXml.remove(attribute, valueEnd + 1 - attribute);
}

/// The batch with every document's lines taken out: headers only, as the message format allows.
QString HeadersOnly(QString AXml, const QString& AKind) {
    const QString open = "<" + AKind + "Items>";
    const QString close = "</" + AKind + "Items>";
    // A removal lies behind the opening tag, so from still points at that tag afterwards and from
    // + 1 is the right place to search on. The emptied Items element itself stays in the document.
    for (qsizetype from = AXml.indexOf(open); from >= 0; from = AXml.indexOf(open, from + 1)) {
        const qsizetype to = AXml.indexOf(close, from);
        AXml.remove(from + open.size(), to - from - open.size());
    }
    return AXml;
}

// Adds to the shared fixture the mapped partners and books, a session kill that strikes once, and
// text snapshots of what a run leaves in the database.
class RoadFaultTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        // A skip in the base set-up returns here normally, so without this check the mapping would
        // run without the set-up it relies on.
        if (IsSkipped())
            return;
        MapRoadPartnersAndBooks();
    }

    /// Ends the database session once, the first time the analysis marks a header of the table analysed.
    void KillSessionOnAnalysis(const std::string& ATable, const std::string& ATag) {
        // The count is kept in a sequence because nextval is not undone by a rollback. Ending the
        // session aborts its transaction, so a counter in a table row would fall back and the kill
        // would strike again; here the next update draws 2 and passes.
        Direct("create sequence zcd34.kill_" + ATag);
        Direct("create function zcd34.kill_" + ATag +
               "() returns trigger language plpgsql as $$ begin if nextval('zcd34.kill_" + ATag +
               "') = 1 then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
        // The condition and the update event leave the insert of the rows alone, so the store can
        // commit and just the analysis is lost. ATag keeps the names apart when several tables get
        // such a trigger.
        Direct("create trigger kill_" + ATag + " before update on " + ATable +
               " for each row when (new.analysed = 1) execute function zcd34.kill_" + ATag + "()");
    }

    /// What a run leaves behind: the local states and the ERP documents made from downloads, line by line.
    std::string Outcome() const {
        // A null state reads as 0 and the rows are sorted inside string_agg, so two runs can be
        // compared as plain text. The parts between the bars are orders, allots, returns, the
        // yw_px lines and the yw_jh lines. The ERP parts are narrowed by the memo's prefix, which
        // leaves out rows that have another origin.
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

    /// The ERP document made from one downloaded order or allot, without its number: header money,
    /// quantity and line count, then each line's book, quantity, price and discount. Empty when none.
    std::string ErpRowsOf(const QString& AKind, const QString& AId) const {
        const std::string id = AId.toStdString();
        // The casts fix the number of decimals, so equal amounts stored with different scales give
        // the same text. The order of the four header parts matters: the money test splits them at
        // the slashes and uses them by position.
        const std::string header =
            "total_money::numeric(20, 2) || '/' || h.real_money::numeric(20, 2) || '/' || "
            "h.total_amount::numeric(20, 0) || '/' || h.total_count::numeric(20, 0)";
        const std::string line =
            "i.h_id || '/' || i.h_amount::numeric(20, 0) || '/' || i.h_price::numeric(20, 2) "
            "|| '/' || i.h_discount::numeric(20, 2)";
        // An order's document is found through its link row in kx_order_pxd; other kinds are
        // looked up in yw_jh, by a source code made of ERP- and the id.
        if (AKind == u"order")
            return Scalar(
                "select h." + header + " || ':' || (select string_agg(" + line +
                ", ',' order by i.sort_number) from yw_px_item i where i.px_id = h.px_id) from yw_px h "
                "join zcd34.kx_order_pxd l on l.pxd_id = h.px_id where l.order_id = '" +
                id + "'");
        return Scalar("select h." + header + " || ':' || (select string_agg(" + line +
                      ", ',' order by i.sort_number) from yw_jh_item i where i.jh_id = h.jh_id) from yw_jh h "
                      "where h.source_code = 'ERP-" +
                      id + "'");
    }

    /// ERP lines of downloaded documents that name no ERP book (a platform id, say).
    int ForeignBookLines() const {
        // The two counts are added, so the expected 0 covers the lines in yw_px and in yw_jh at
        // once.
        return Count("select count(*) from yw_px_item i join yw_px p on p.px_id = i.px_id where p.memo like "
                     "'Tessaro数据%' and i.h_id not in (select h_id from db_product)") +
               Count("select count(*) from yw_jh_item i join yw_jh j on j.jh_id = i.jh_id where j.memo like "
                     "'Tessaro数据%' and i.h_id not in (select h_id from db_product)");
    }
};

// The outcome of the road's documents after a clean download and creation run.
const std::string kCleanOutcome = "O1:2,O2:0,O3:0|A1:2,A2:0|T1:2,T2:0|XS/C001/B0001/2.00,XS/C001/B0002/2.00,"
                                  "XT/C001/B0001/-2.00|F001/B0001/2.00,F001/B0002/2.00";

// In the expected text O1, A1 and T1 reach state 2 and the other documents stay at 0. The order
// lines appear as XS with 2.00, the return line as XT with -2.00, and the allot lines under F001.
TEST_F(RoadFaultTest, ACleanRunGivesTheOutcomeTheFaultsAreComparedWith) {
    DeliverRoad();
    RunJob(DownloadSwitches);
    RunJob(CreationSwitches);
    EXPECT_EQ(Outcome(), kCleanOutcome);
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, DocumentsStoredButNotAnalysedAreNeverClaimedUntilARunAnalysesThem) {
    // The triggers go in before anything is delivered. Each ends one session, so all three kinds
    // are stored first and then lose their analysis.
    KillSessionOnAnalysis("zcd34.kx_receive_order", "o");
    KillSessionOnAnalysis("zcd34.kx_receive_allot", "a");
    KillSessionOnAnalysis("zcd34.kx_receive_reject", "r");
    DeliverRoad();
    RunJob(DownloadSwitches);
    // Asserted rather than expected, since the checks that follow mean nothing unless the rows are
    // stored and still unanalysed. The numbers 3, 2 and 2 match the documents listed in
    // kCleanOutcome.
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_order where analysed = 0"), 3)
        << "the store committed, the analysis did not";
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_allot where analysed = 0"), 2);
    ASSERT_EQ(Count("select count(*) from zcd34.kx_receive_reject where analysed = 0"), 2);

    // A creator that gets the stored rows as they are claims none of them.
    TDataSetPtr d1, d2, d3, d4, documents, items;
    // Only documents and items are used further on; d1 to d4 merely take the remaining results of
    // the call.
    OrderAccess->GetLoadOrderDataEx(d1, d2, d3, d4, documents, items);
    ASSERT_FALSE(documents->IsEmpty());
    // Called directly and not through a job, because a job would analyse the stored rows first and
    // so hide whether the creator itself respects the mark.
    CreateTableWork->CreateTableXS(*documents, *items, nullptr);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where state = 2"), 0);
    EXPECT_EQ(Count("select count(*) from yw_px where memo like 'Tessaro数据%'"), 0);
    ExpectRoadInvariant(TStage::Midway);

    // The next run analyses them from their stored rows and creates exactly what a clean run creates.
    RunJob(CreationSwitches);
    // No second download is needed: the stored rows are enough, and the sequences now stand past
    // 1, so the triggers let the analysis through.
    EXPECT_EQ(Outcome(), kCleanOutcome);
    EXPECT_EQ(ForeignBookLines(), 0);
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order where analysed = 0"), 0);
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, OnePoisonDocumentIsKeptWithItsReasonWhileTheRestOfItsBatchGoesOn) {
    // A case spoils one attribute in the middle document of three. The field's spelling matters:
    // the stored reason is compared in lower case, but the search in the error log respects case,
    // so field must be written as the log writes it.
    struct TCase {
        const char* name;
        const char* kind;
        const char* attribute; // on the poison document's first line
        const char* value;
        const char* field; // named by the reason
    };
    // The sign that counts as wrong depends on the kind: orders and allots refuse a negative
    // quantity, while a return refuses a positive one.
    const TCase cases[] = {
        {"price of 24 digits", "order", "price", "123456789012345678901234", "price"},
        {"quantity of 20 digits", "order", "amount", "12345678901234567890", "ORDER_AMOUNT"},
        {"negative order quantity", "order", "amount", "-5", "ORDER_AMOUNT"},
        {"negative allot quantity", "allot", "amount", "-10", "AMOUNT"},
        {"return line with a positive quantity", "reject", "amount", "2", "REJECT_AMOUNT"},
        {"empty line id", "order", "itemId", "", "ITEM_ID"},
    };
    // The round number is part of the ids and the token, so the rounds can share the tables
    // without meeting each other's documents.
    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString tag = QString::number(round);
        const QString poison = "P" + tag;
        const QString partner = QString::fromLatin1(c.kind) == u"allot" ? "PF1" : "PC1";
        // The poison document stands between two sound ones. A failure that rolls back earlier
        // work would show in the first, and one that stops the batch would show in the last.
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
        // Registered after Deliver, so the spoiled text is the reply that counts. The id ending in
        // -1 picks the document's first line and leaves its second one sound.
        sim().setRouterReply(method,
                             WithAttribute(batch, "<" + item + " itemId=\"" + poison + "-1\"",
                                           QString::fromLatin1(c.attribute), QString::fromLatin1(c.value)));
        if (QString::fromLatin1(c.attribute) == u"itemId") // a line without an id cannot be stored
            delivered.OrderLines.removeAll(poison + "/" + poison + "-1");
        sim().clearRequests();
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);
        // The second creation run shows that a refused document is neither created on a later
        // attempt nor logged again: the error log below must still hold one entry for it.
        RunJob(CreationSwitches);

        const std::string table = kind == u"order"   ? "zcd34.kx_receive_order"
                                  : kind == u"allot" ? "zcd34.kx_receive_allot"
                                                     : "zcd34.kx_receive_reject";
        const std::string key = kind == u"order" ? "order_id" : kind == u"allot" ? "allot_id" : "reject_id";
        // A state that was not set reads as 0; 2 stands for a document that has been created.
        const auto state = [&](const QString& AId) {
            return Scalar("select coalesce(state, 0) from " + table + " where " + key + " = '" +
                          AId.toStdString() + "'");
        };
        EXPECT_EQ(state("G" + tag + "a"), "2") << "the sound documents are created";
        EXPECT_EQ(state("G" + tag + "b"), "2");
        EXPECT_EQ(state(poison), "0") << "the poison document is kept, never created";
        const std::string reason = Scalar("select lower(dataerror) from " + table + " where " + key + " = '" +
                                          poison.toStdString() + "'");
        // The reason was put into lower case by the query, so the field and the document id are
        // lowered as well before the search.
        EXPECT_NE(reason.find(QString::fromLatin1(c.field).toLower().toStdString()), std::string::npos)
            << reason;
        EXPECT_NE(reason.find(poison.toLower().toStdString()), std::string::npos) << reason;
        EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%" +
                        poison.toStdString() + "%" + c.field + "%'"),
                  1)
            << "one error-log entry names the document and the field";
        // The pattern catches exponent notation: the price of 24 digits would otherwise appear as
        // something like 1.23e+23.
        EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%" +
                        poison.toStdString() + "%e+%'"),
                  0)
            << "a value is named in digits, as it was sent";
        const QString ackPath = kind == u"order"   ? "/orderDone.html"
                                : kind == u"allot" ? "/allotDone.html"
                                                   : "/rejectDone.html";
        const QString ackField = kind == u"order" ? "orderId" : kind == u"allot" ? "allotId" : "rejectId";
        QStringList acknowledged;
        // Requests to this path without an ackToken are passed over, because they confirm no
        // batch.
        for (const auto& r : RequestsTo(ackPath))
            if (!Part(r, "ackToken").isEmpty())
                acknowledged << Part(r, ackField);
        // The expected list has one element with three ids joined by commas, so a second
        // acknowledgement or one split by document would fail. The poison id is among them because
        // its document is stored too.
        EXPECT_EQ(acknowledged, QStringList{"G" + tag + "a," + poison + ",G" + tag + "b"})
            << "the batch is acknowledged once";
        EXPECT_EQ(ForeignBookLines(), 0);
        // The reply stays registered for its method, so without this a later round of another kind
        // would download this batch again.
        sim().setRouterReply(method, QStringLiteral("<empty/>"));
    }
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, MoneyThatDisagreesWithItselfNeverReachesTheErp) {
    // One change to the middle document. The line flag also decides whether the change is repeated
    // when the document is sent again without its lines.
    struct TEdit {
        bool line; // on the document's first line, else on its header
        const char* attribute;
        const char* value; // null: the attribute is left out
    };
    struct TCase {
        const char* name;
        const char* kind;
        // Money is written in cents and a discount times 10^7, so -3800 becomes -38.00 and
        // 750000000 becomes 75 in the value expected below.
        std::vector<TEdit> edits; // of the middle document, whose lines list R1 and R2
        // Spelling counts here as well, since the searches respect case. TOTAL_SY belongs to the
        // limit case: 400000000000.00 times 2 copies is 800 billion, and a discount of 2 doubles
        // it to 1.6 trillion net.
        const char* field;        // named by the refusal; empty: the document is sound
        const char* value;        // as the platform sent it, in yuan
    };
    // Unchanged, the middle document has two lines of 2 copies at 25.00, which gives 100.00 at
    // list price and 60.00 net. Totals may differ by one cent a line, so by 2 cents here: 10002
    // and 5998 pass, while 10003 and 6003 are refused. The net total is held against the lines for
    // allots but not for orders, where even 1 cent is accepted.
    const TCase cases[] = {
        {"negative price of an order line", "order", {{true, "price", "-3800"}}, "price", "-38.00"},
        {"negative price of an allot line", "allot", {{true, "price", "-3800"}}, "price", "-38.00"},
        {"negative list-price total of an order", "order", {{false, "my", "-7600"}}, "total_my", "-76.00"},
        {"negative net total of an allot", "allot", {{false, "sy", "-6000"}}, "total_sy", "-60.00"},
        {"allot totals against its lines",
         "allot",
         {{false, "my", "86300"}, {false, "sy", "51780"}},
         "total_my",
         "863.00"},
        {"allot net total against its lines", "allot", {{false, "sy", "6003"}}, "total_sy", "60.03"},
        {"order list-price total against its lines", "order", {{false, "my", "10003"}}, "total_my", "100.03"},
        {"return totals against its lines", "reject", {{false, "my", "-86300"}}, "total_my", "-863.00"},
        {"a positive return header over negative lines",
         "reject",
         {{false, "my", "10000"}, {false, "sy", "6000"}},
         "total_my",
         "100.00"},
        // A value that is no number refuses its document alone, named as sent.
        {"NaN as an order price", "order", {{true, "price", "NaN"}}, "price", "NaN"},
        {"Infinity as an allot price", "allot", {{true, "price", "Infinity"}}, "price", "Infinity"},
        {"NaN as an allot total", "allot", {{false, "sy", "NaN"}}, "total_sy", "NaN"},
        {"Infinity as an order total", "order", {{false, "my", "Infinity"}}, "total_my", "Infinity"},
        {"NaN as an allot discount", "allot", {{true, "discount", "NaN"}}, "discount", "NaN"},
        {"Infinity as a return discount", "reject", {{true, "discount", "Infinity"}}, "discount", "Infinity"},
        // No quantity is a quantity of none.
        {"an empty allot quantity", "allot", {{true, "amount", ""}}, "amount", ""},
        {"a missing order quantity", "order", {{true, "amount", nullptr}}, "order_amount", ""},
        // Discounts are fractions of the list price (sent times 10^7).
        {"a discount of 75", "allot", {{true, "discount", "750000000"}}, "discount", "75"},
        {"a discount of -0.5", "reject", {{true, "discount", "-5000000"}}, "discount", "-0.5"},
        {"a discount of 2.0", "allot", {{true, "discount", "20000000"}}, "discount", "2"},
        {"a discount of 1e9", "allot", {{true, "discount", "10000000000000000"}}, "discount", "1000000000"},
        // The document's money, net of its discounts, must fit what the ERP keeps.
        {"the money limit counts the discount",
         "allot",
         {{true, "price", "40000000000000"}, {true, "discount", "20000000"}},
         "TOTAL_SY",
         ""},
        {"a cent a line is rounding", "allot", {{false, "my", "10002"}, {false, "sy", "5998"}}, "", ""},
        {"an order's net total is not its lines' (they carry no discount)",
         "order",
         {{false, "sy", "1"}},
         "",
         ""},
        {"price 0 on an order",
         "order",
         {{true, "price", "0"}, {false, "my", "5000"}, {false, "sy", "3000"}},
         "",
         ""},
        {"price 0 on an allot",
         "allot",
         {{true, "price", "0"}, {false, "my", "5000"}, {false, "sy", "3000"}},
         "",
         ""},
    };
    // This helper and the next two treat a kind that is neither order nor allot as a return, so a
    // new kind needs its own branch in all three.
    const auto batchOf = [](const QString& AKind, const QString& AToken, const QList<TTestDocument>& ADocs) {
        return AKind == u"order"   ? OrderBatch(AToken, ADocs)
               : AKind == u"allot" ? AllotBatch(AToken, ADocs)
                                   : RejectBatch(AToken, ADocs);
    };
    const auto tableOf = [](const QString& AKind) -> std::string {
        return AKind == u"order"   ? "zcd34.kx_receive_order"
               : AKind == u"allot" ? "zcd34.kx_receive_allot"
                                   : "zcd34.kx_receive_reject";
    };
    const auto keyOf = [](const QString& AKind) -> std::string {
        return AKind == u"order" ? "order_id" : AKind == u"allot" ? "allot_id" : "reject_id";
    };
    const auto partnerOf = [](const QString& AKind) { return AKind == u"allot" ? "PF1" : "PC1"; };

    // The clean run the faults are compared with: the same three documents, as sent.
    QHash<QString, std::string> clean;
    // Returns get no clean rows, which is why the comparisons further down leave out the kind
    // reject.
    for (const QString& kind : {QStringLiteral("order"), QStringLiteral("allot")}) {
        const QString c = kind.left(1).toUpper();
        const QList<TTestDocument> documents = {{c + "a", partnerOf(kind), {"R1"}},
                                                {c + "p", partnerOf(kind), {"R1", "R2"}},
                                                {c + "b", partnerOf(kind), {"R2"}}};
        Deliver(kind, "TOK-" + c, documents);
        sim().setRouterReply("receive" + kind + ".increment.get", batchOf(kind, "TOK-" + c, documents));
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);
        for (const TTestDocument& d : documents) {
            // The key is the kind and the last letter of the id, for instance orderp for the
            // middle order. ErpRowsOf leaves out the document's number, so these rows can be
            // compared with those of documents that have other ids.
            clean[kind + d.Id.right(1)] = ErpRowsOf(kind, d.Id);
            // An empty text here would later equal the empty text of a document that was not
            // created, so the clean rows must exist.
            ASSERT_FALSE(clean[kind + d.Id.right(1)].empty()) << d.Id.toStdString();
        }
        sim().setRouterReply("receive" + kind + ".increment.get", QStringLiteral("<empty/>"));
    }

    int round = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QString::number(++round);
        const QString kind = QString::fromLatin1(c.kind);
        const QString poison = "M" + tag;
        const QList<TTestDocument> documents = {{"G" + tag + "a", partnerOf(kind), {"R1"}},
                                                {poison, partnerOf(kind), {"R1", "R2"}},
                                                {"G" + tag + "b", partnerOf(kind), {"R2"}}};
        Deliver(kind, "TOK-" + tag, documents);
        // Both element starts carry the id, such as orderItem itemId="M1-1", so the edit lands in
        // the middle document and not in the first one of the batch.
        const QString item = kind + "Item itemId=\"" + poison + "-1\"";
        const QString head = kind + " " + kind + "Id=\"" + poison + "\"";
        QString batch = batchOf(kind, "TOK-" + tag, documents);
        const auto edited = [&](QString AXml, bool ALines) {
            for (const TEdit& e : c.edits) {
                // A batch cut down to its headers has no lines left, and WithAttribute would
                // report the missing element as a failure. Header edits still apply.
                if (e.line && !ALines)
                    continue;
                const QString at = "<" + (e.line ? item : head);
                AXml = e.value ? WithAttribute(AXml, at, QString::fromLatin1(e.attribute),
                                               QString::fromUtf8(e.value))
                               : WithoutAttribute(AXml, at, QString::fromLatin1(e.attribute));
            }
            return AXml;
        };
        batch = edited(batch, true);
        sim().setRouterReply("receive" + kind + ".increment.get", batch);
        // The desktop texts pile up over the rounds, so their number is taken before the jobs and
        // only what comes after it is looked at.
        const qsizetype toasts = DesktopTexts().size();
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);

        const std::string table = tableOf(kind);
        const std::string key = keyOf(kind);
        const auto state = [&](const QString& AId) {
            return Scalar("select coalesce(state, 0) from " + table + " where " + key + " = '" +
                          AId.toStdString() + "'");
        };
        EXPECT_EQ(state("G" + tag + "a"), "2") << "one bad document never blocks the others";
        EXPECT_EQ(state("G" + tag + "b"), "2");
        // The filter keeps the texts about downloading, so that a text from the creation run does
        // not disturb the exact comparison.
        const QStringList toast = DesktopTexts().mid(toasts).filter(QStringLiteral("下载"));
        const std::string kindName = kind == u"order" ? "报订单" : kind == u"allot" ? "进货单" : "退货单";
        if (kind != u"reject") {
            // The neighbours are compared row by row with the clean run, since a state of 2 alone
            // would not show a changed price or quantity.
            EXPECT_EQ(ErpRowsOf(kind, "G" + tag + "a"), clean[kind + "a"]);
            EXPECT_EQ(ErpRowsOf(kind, "G" + tag + "b"), clean[kind + "b"]);
        }
        // An empty field marks a case whose document is sound. Such a case needs at least one
        // edit, because front() is read below.
        if (*c.field == 0) {
            EXPECT_EQ(state(poison), "2") << "a sound document is created";
            EXPECT_EQ(Scalar("select coalesce(dataerror, '') from " + table + " where " + key + " = '" +
                             poison.toStdString() + "'"),
                      "");
            if (QString::fromLatin1(c.edits.front().value) == u"0") {
                // The header takes the money of the lines written: the free copies add no money.
                const QStringList header =
                    QString::fromStdString(clean[kind + "b"]).section(u':', 0, 0).split(u'/');
                // The poison document's lines are those of the clean run, with the first price set
                // to 0.00; the 7 is the length of /25.00/. Its header takes the money of the clean
                // document that has R2 alone, because just that line still costs something, but it
                // counts 4 copies and 2 lines.
                QString lines = QString::fromStdString(clean[kind + "p"]).section(u':', 1);
                lines.replace(lines.indexOf(u"/25.00/"), 7, QStringLiteral("/0.00/"));
                EXPECT_EQ(QString::fromStdString(ErpRowsOf(kind, poison)),
                          header[0] + "/" + header[1] + "/4/2:" + lines);
            } else if (kind != u"reject") {
                // This also covers the order sent with a net total of 0.01: its ERP rows must
                // equal the clean ones.
                EXPECT_EQ(ErpRowsOf(kind, poison), clean[kind + "p"]) << "the lines decide the money";
            }
            // The three documents are counted together and the text has no second part about
            // faulty data.
            EXPECT_EQ(toast, QStringList{"已成功下载 3 笔 我收到的" + QString::fromStdString(kindName) +
                                         ", 请查收!"});
            continue;
        }
        EXPECT_EQ(state(poison), "0") << "the refused document is kept, never created";
        EXPECT_EQ(ErpRowsOf(kind, poison), "");
        const auto reasonOf = [&] {
            return Scalar("select coalesce(dataerror, '') from " + table + " where " + key + " = '" +
                          poison.toStdString() + "'");
        };
        const std::string reason = reasonOf();
        // An empty value is named by its field alone.
        const std::string named =
            std::string(c.field) + (*c.value ? std::string(" 值 ") + c.value : "") + ":";
        // The text looked for reads like "price 值 -38.00:", or "amount:" when the value is empty.
        // The closing colon keeps a value of 2 from matching one that merely begins with 2.
        EXPECT_NE(reason.find(named), std::string::npos) << reason;
        EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%" +
                        poison.toStdString() + "%" + named + "%'"),
                  1)
            << "one error-log entry names the document, the field and the value as sent";
        // The batch of three splits into 2 downloads and 1 refusal, so the user learns of both in
        // one text.
        EXPECT_EQ(toast, QStringList{"已成功下载 2 笔 我收到的" + QString::fromStdString(kindName) +
                                     ", 请查收! 另有 1 笔数据有误, 未能生成单据, 请查看错误日志"});
        EXPECT_EQ(ForeignBookLines(), 0);

        // Delivered again without its lines, the refused document stays refused and is never created.
        const QList<TTestDocument> again = {documents[1]};
        // Where the edit was on a line, the header sent now is sound by itself, so nothing in this
        // second delivery would justify a refusal. The earlier one has to hold because the stored
        // lines are still the refused ones.
        sim().setRouterReply("receive" + kind + ".increment.get",
                             edited(HeadersOnly(batchOf(kind, "TOK-" + tag + "h", again), kind), false));
        RunJob(DownloadSwitches);
        RunJob(CreationSwitches);
        EXPECT_EQ(state(poison), "0") << "a header alone never clears a refusal";
        EXPECT_EQ(ErpRowsOf(kind, poison), "");
        EXPECT_NE(reasonOf(), "") << "the refusal is kept";
        // The item table has the header table's name with _item added. Both lines must remain, for
        // R1 and for R2, since a delivery without lines must not be read as an order to delete
        // them.
        EXPECT_EQ(Count("select count(*) from " + table.substr(0, table.size()) + "_item where " + key +
                        " = '" + poison.toStdString() + "'"),
                  2)
            << "the lines stored the first time stay";
        sim().setRouterReply("receive" + kind + ".increment.get", QStringLiteral("<empty/>"));
    }
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, ADocumentWithoutIdIsNamedInTheErrorLogAndTheRestIsStored) {
    const QList<TTestDocument> documents = {{"G1", "PC1", {"R1"}}, {"NOID", "PC1", {"R2"}}};
    // Only G1 is passed to Deliver, because the document without an id is not going to be stored;
    // the reply registered next holds both.
    Deliver("order", "TOK", {documents[0]});
    sim().setRouterReply(
        "receiveorder.increment.get",
        WithAttribute(OrderBatch("TOK", documents), "<order orderId=\"NOID\"", "orderId", ""));
    RunJob(DownloadSwitches);
    RunJob(CreationSwitches);
    EXPECT_EQ(
        Scalar("select string_agg(order_id || ':' || coalesce(state, 0), ',') from zcd34.kx_receive_order"),
        "G1:2");
    // Lines stored under an empty order id would belong to no document, so none may be left
    // behind.
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order_item where coalesce(order_id, '') = ''"), 0);
    // The edit emptied orderId and nothing else, so the number NO-NOID is still there to name the
    // document.
    EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%NO-NOID%'"), 1)
        << "the document is named by its number";
    ExpectRoadInvariant();
}

TEST_F(RoadFaultTest, AStoreThatFailsIsNeverShownAsADownload) {
    // The trigger refuses the lines and not the headers, so the test shows whether a header can
    // remain without its lines.
    Direct(
        "create function zcd34.refuse_lines() returns trigger language plpgsql as $$ begin raise exception "
        "'refused'; end $$");
    Direct("create trigger refuse_lines before insert on zcd34.kx_receive_order_item for each row execute "
           "function zcd34.refuse_lines()");
    Deliver("order", "TOK", kRoadOrders);
    // Only the switches for orders are set, so no text about another kind can appear and the list
    // of desktop texts can be compared exactly.
    RunJob([](TAutoUpOrLoadThread& t) {
        t.Options.IsLoadOrderData = true;
        t.Options.IsNotifyOrderData = true;
    });
    EXPECT_EQ(DesktopTexts(), QStringList{"下载报订单异常"});
    EXPECT_EQ(Count("select count(*) from zcd34.t_error_log where message like '%数据库拒绝执行:%refused%'"),
              1)
        << "the trigger's refusal is named as one, not as a syntax error";
    // An acknowledgement would tell the platform that the orders were taken although no row of
    // them exists.
    EXPECT_TRUE(RequestsTo("/orderDone.html").empty());
    // The headers go back together with the lines that were refused.
    EXPECT_EQ(Count("select count(*) from zcd34.kx_receive_order"), 0);
}

TEST_F(RoadFaultTest, AServerRefusalIsTitledByWhatTheServerSaid) {
    // The primary key and the NOT NULL column serve the two cases on integrity, and the row with
    // id 1 is there to be repeated.
    Direct("create table zcd34.refusals (id integer primary key, note text not null)");
    Direct("insert into zcd34.refusals values (1, 'one')");
    Direct("create function zcd34.refuse() returns trigger language plpgsql as $$ begin raise exception "
           "'not today'; end $$");
    // It fires on updates alone, so the two insert cases reach the table's own constraints.
    Direct("create trigger refuse before update on zcd34.refusals for each row execute function "
           "zcd34.refuse()");
    // A role belongs to the whole server and not to a database, so it may be left from an earlier
    // run; creating it without the check would then fail. It needs no login because the case
    // switches to it with SET ROLE.
    Direct(
        "do $$ begin if not exists (select from pg_roles where rolname = 'tessaro_nobody') then create role "
        "tessaro_nobody nologin; end if; end $$");
    // The causes differ on purpose. 1e30 has 31 digits before the point where numeric(20, 7) has
    // room for 13, and repeat asks for 2^30 bytes, more than PostgreSQL allows in one value. SET
    // LOCAL ROLE ends with its transaction, so the cases after it have their usual rights. The
    // case after the ended connection expects a syntax error, so the connection must be back by
    // then.
    const struct {
        const char* name;
        const char* sql;
        const char* title;
    } cases[] = {
        {"a value out of range", "SELECT CAST(1e30 AS numeric(20, 7))", "数据错误"},
        {"a key twice", "INSERT INTO zcd34.refusals VALUES (1, 'again')", "数据完整性错误"},
        {"a value missing", "INSERT INTO zcd34.refusals (id) VALUES (2)", "数据完整性错误"},
        {"a trigger", "UPDATE zcd34.refusals SET note = 'two'", "数据库拒绝执行"},
        {"no right", "SET LOCAL ROLE tessaro_nobody; SELECT * FROM zcd34.refusals", "数据库权限不足"},
        {"too much at once", "SELECT repeat('x', 1073741824)", "数据库资源不足"},
        {"the connection ends", "SELECT pg_terminate_backend(pg_backend_pid())", "数据库连接失败"},
        {"the statement itself", "SELEC 1", "执行语法错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DBAccess->ExcSql(QString::fromUtf8(c.sql), true);
            // Reached when no exception was thrown, which would otherwise let the case pass
            // without a check.
            ADD_FAILURE() << "the server took it";
        } catch (const EDBError& e) {
            // The colon is part of the comparison, so a longer title that merely begins with the
            // same words does not pass.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.title) + ":"))
                << e.Message().toStdString();
        }
    }
    // The role was granted nothing and owns nothing, so no dependency holds up the drop.
    Direct("drop role if exists tessaro_nobody");
}

} // namespace
} // namespace tessaro::test
