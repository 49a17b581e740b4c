/*
 * Builds a test double of the trading platform's synchronisation and checks what the program does
 * with it. Test documents are turned into increment replies, served by a simulator, fetched and
 * processed by real job threads, and finally compared with the database rows and the recorded
 * requests. The composition works through process-wide globals, so it has to outlive every worker
 * and is torn down before the simulator. Delivering a batch also records its ids and line keys,
 * and the closing invariant check measures the database against that record.
 */
#include "SyncComposition.h"

#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "text/PassDigest.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUrlQuery>

namespace tessaro::test {

namespace {

// Upper limit for one WaitForWorkers call; reaching it records a test failure instead of blocking
// the run.
constexpr int kJobTimeoutMs = 120000;

QString Escaped(const QString& AText) {
    return AText.toHtmlEscaped();
}

/// The lines of one document: each book once, two copies at 25.00 and a discount of 0.6; a return line
/// counts its copies negative, as the platform sends them.
QString Lines(const QString& AElement, const TTestDocument& ADocument) {
    // Only the element name decides the sign here, and Batch makes the same comparison for the
    // totals, so a changed return element name has to be changed in both places.
    const QString amount = AElement == u"rejectItem" ? QStringLiteral("-2") : QStringLiteral("2");
    QString xml;
    // Item ids are the document id plus a 1-based position: O1 with books R1 and R2 gives O1-1 and
    // O1-2. TDelivered::Add rebuilds the same ids, so the two numberings must stay in step.
    for (int i = 0; i < ADocument.Books.size(); ++i)
        xml +=
            QStringLiteral("<%1 itemId=\"%2-%3\" qmlBookId=\"%4\" bookName=\"书%4\" isbn=\"9787020002207\" "
                           "price=\"2500\" amount=\"%5\" discount=\"6000000\" orderNo=\"%3\"/>")
                .arg(AElement, Escaped(ADocument.Id))
                .arg(i + 1)
                .arg(Escaped(ADocument.Books[i]), amount);
    return xml;
}

// The leading space lets the result follow the root element name directly; an empty token leaves
// no trace, not even an empty attribute.
QString TokenAttribute(const QString& AToken) {
    return AToken.isEmpty() ? QString() : QStringLiteral(" ackToken=\"%1\"").arg(Escaped(AToken));
}

/// The element names and document attributes of one kind of increment reply.
struct TBatchShape {
    const char* root;
    const char* list;
    const char* document;
    const char* idAttribute;
    const char* items;
    const char* item;
    // Formatted by itself before it joins the document element, so its placeholders are numbered
    // independently. It is read as UTF-8 because it holds Chinese text, unlike the Latin-1 element
    // names.
    const char* attributes; ///< %1 the id, %2 the partner
};

// The totals of a document are its lines': a return's are negative, as its copies are.
QString Batch(const TBatchShape& AShape, const QString& AToken, const QList<TTestDocument>& ADocuments) {
    QString xml = QStringLiteral("<%1%2><%3>").arg(AShape.root, TokenAttribute(AToken), AShape.list);
    const qsizetype sign = QString::fromLatin1(AShape.item) == u"rejectItem" ? -1 : 1;
    // Totals follow from two copies at 2500 per book: my is 5000 and sy is 3000, which is 5000 at
    // a discount of 0.6. O1 with two books therefore gets 10000 and 6000, and the return T1 with
    // one book gets -5000 and -3000.
    for (const TTestDocument& d : ADocuments)
        xml += QStringLiteral("<%1 %2=\"%3\" ").arg(AShape.document, AShape.idAttribute, Escaped(d.Id)) +
               QString::fromUtf8(AShape.attributes).arg(Escaped(d.Id), Escaped(d.Partner)) +
               QStringLiteral(" my=\"%1\" sy=\"%2\"><%3>")
                   .arg(sign * d.Books.size() * 5000)
                   .arg(sign * d.Books.size() * 3000)
                   .arg(AShape.items) +
               Lines(QString::fromLatin1(AShape.item), d) +
               QStringLiteral("</%1></%2>").arg(AShape.items, AShape.document);
    return xml + QStringLiteral("</%1></%2>").arg(AShape.list, AShape.root);
}

} // namespace

QString OrderBatch(const QString& AToken, const QList<TTestDocument>& ADocuments) {
    return Batch({"receiveOrderIncrementGetResponse", "orders", "order", "orderId", "orderItems", "orderItem",
                  "orderNo=\"NO-%1\" createTime=\"20240305143015\" clientId=\"%2\" clientName=\"平台%2\" "
                  "postscript=\"急\""},
                 AToken, ADocuments);
}

// The partner is the supplier here, whereas orders and returns carry it as the client; MapPartner
// needs the matching type.
QString AllotBatch(const QString& AToken, const QList<TTestDocument>& ADocuments) {
    return Batch({"receiveAllotIncrementGetResponse", "allots", "allot", "allotId", "allotItems", "allotItem",
                  "allotNo=\"PX-%1\" allotTime=\"20240410101112\" supplierId=\"%2\" supplierName=\"平台%2\" "
                  "supplierErpAllotNo=\"ERP-%1\" postscript=\"已发货\""},
                 AToken, ADocuments);
}

QString RejectBatch(const QString& AToken, const QList<TTestDocument>& ADocuments) {
    return Batch({"receiveRejectIncrementGetResponse", "rejects", "reject", "rejectId", "rejectItems",
                  "rejectItem",
                  "rejectNo=\"TH-%1\" clientErpRejectNo=\"KH-%1\" createTime=\"20240501083000\" "
                  "clientId=\"%2\" clientName=\"平台%2\" postscript=\"破损\""},
                 AToken, ADocuments);
}

QString AcceptedReply() {
    return QStringLiteral("<message><head successful=\"1\" errorCode=\"\"/><body/></message>");
}

// The composition is created first because the console settings are made through it. The remaining
// state lives in globals, so two instances must not overlap: the destructor of one would clear the
// settings of the other.
SyncComposition::SyncComposition(const QString& APlatformUrl, const QString& ASessionId)
    : FSessionId(ASessionId), FDigest(getPass(QString::fromLatin1(kPassword))) {
    FComposition = ComposeApplication();
    TApplicationConsole& console = FComposition->Console();
    console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
    console.SetWWW(APlatformUrl);
    console.SetTimeouts({2000, 1});
    www = APlatformUrl;
    LogInPassWord = FDigest;
    ChangeSessionID(FSessionId);
    // Both login queries must carry the same digest and session id as LogInPassWord and
    // ChangeSessionID received; they differ only in the isCompress flag.
    wwwLogInUserOrPass = "?userName=trader&password=" + FDigest + "&sessionId=" + FSessionId;
    wwwLogInUserOrPassCompress =
        "?userName=trader&password=" + FDigest + "&isCompress=1&sessionId=" + FSessionId;
    SetWindowMessageDispatcher(dispatcher);
    OnShowMessageEvent = nullptr;
    // DesktopTexts filters on this same handle, so texts sent to another target are not returned
    // by it.
    SetMainFormHandle(kMainWindow);
    LogInInfo.companyType = QStringLiteral("2");
    OrderType = QStringLiteral("0");
    JHType = QStringLiteral("0");
    IsStopAllThread = false;
    hMutex.Open();
}

// Workers are awaited before anything is taken away, since they may still use the mutex, the
// dispatcher, the login globals or the composition. The string globals end up empty; earlier
// values are not put back.
SyncComposition::~SyncComposition() {
    WaitForWorkers();
    hMutex.Close();
    OnShowMessageEvent = nullptr;
    SetWindowMessageDispatcher(nullptr);
    SetMainFormHandle(0);
    LogInInfo.companyType.clear();
    OrderType = QString();
    JHType = QString();
    ChangeSessionID(QString());
    LogInPassWord.clear();
    wwwLogInUserOrPass = QString();
    wwwLogInUserOrPassCompress = QString();
    FComposition.reset();
    www.clear();
}

// O1 can be matched completely, O2 fails on partner PC9 and O3 on book R7.
const QList<TTestDocument> kRoadOrders = {
    {"O1", "PC1", {"R1", "R2"}}, {"O2", "PC9", {"R1"}}, {"O3", "PC1", {"R7"}}};
const QList<TTestDocument> kRoadAllots = {{"A1", "PF1", {"R1", "R2"}}, {"A2", "PF9", {"R1"}}};
// Both returns come from the mapped partner PC1; T2 fails on book R8 alone.
const QList<TTestDocument> kRoadRejects = {{"T1", "PC1", {"R1"}}, {"T2", "PC1", {"R8"}}};

// Switches are only turned on and nothing is turned off, so this can be combined with
// CreationSwitches on one job.
void DownloadSwitches(TAutoUpOrLoadThread& AJob) {
    AJob.Options.IsLoadOrderData = AJob.Options.IsLoadRationData = AJob.Options.IsLoadTHData = true;
    AJob.Options.IsNotifyOrderData = AJob.Options.IsNotifyRationData = AJob.Options.IsNotifyTHData = true;
}

void CreationSwitches(TAutoUpOrLoadThread& AJob) {
    AJob.Options.IsLoadOrderTable = AJob.Options.IsLoadRationTable = AJob.Options.IsLoadTHTable = true;
}

// The switches are applied before Launch takes ownership of the job; afterwards the returned
// pointer is only compared with null. A refused launch ends this function through the assertion,
// but the calling test carries on unless it checks for a fatal failure.
void RunJob(const std::function<void(TAutoUpOrLoadThread&)>& ASwitches) {
    auto job = std::make_unique<TAutoUpOrLoadThread>();
    ASwitches(*job);
    TBaseThread* started = ActiveThreadList.Launch(std::move(job));
    ASSERT_NE(started, nullptr) << "the launch was refused";
    WaitForWorkers();
}

// Polls every 10 ms and purges before each look, because the end condition is an empty thread
// list. Threads that a job adds to the list before it leaves are awaited as well.
void WaitForWorkers() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kJobTimeoutMs) {
        ActiveThreadList.Purge();
        if (ActiveThreadList.Snapshot().empty())
            return;
        QThread::msleep(10);
    }
    // A non-fatal failure: the caller continues although threads may still be running.
    ADD_FAILURE() << "workers still run after " << kJobTimeoutMs << " ms";
}

// An id or line that is delivered again is kept once, since a repeated delivery must still lead to
// a single stored row. Any kind other than "order" and "allot" counts as a return, as in Deliver.
void TDelivered::Add(const QString& AKind, const QList<TTestDocument>& ADocuments) {
    QStringList& ids = AKind == u"order" ? Orders : AKind == u"allot" ? Allots : Rejects;
    QStringList& lines = AKind == u"order" ? OrderLines : AKind == u"allot" ? AllotLines : RejectLines;
    for (const TTestDocument& d : ADocuments) {
        if (!ids.contains(d.Id))
            ids << d.Id;
        for (int i = 0; i < d.Books.size(); ++i) {
            // The key joins document id and item id, such as O1/O1-1. The invariant check splits
            // it at the slash, so document ids must not contain one.
            const QString line = d.Id + '/' + d.Id + '-' + QString::number(i + 1);
            if (!lines.contains(line))
                lines << line;
        }
    }
}

// If the base fixture skips the test, platform and road stay null, and TearDown copes with that
// because resetting an empty pointer does nothing.
void SyncRoadFixture::SetUp() {
    ErpDBFixture::SetUp();
    if (IsSkipped())
        return;
    // The simulator must exist first, as the composition is given its base URL.
    platform = std::make_unique<PlatformFixture>();
    road = std::make_unique<SyncComposition>(platform->sim.baseUrl(), SessionIdOfRun());
    sim().setUrlReplyBytes("/currTime.html", "20131201120000");
    for (const char* path : {"/orderDone.html", "/allotDone.html", "/rejectDone.html"})
        sim().setUrlReply(path, AcceptedReply());
    // Each kind starts with an empty increment reply, so a job that downloads all kinds also gets
    // an answer for those a test never delivers.
    for (const char* method :
         {"receiveorder.increment.get", "receiveallot.increment.get", "receivereject.increment.get"})
        sim().setRouterReply(method, QStringLiteral("<empty/>"));
}

// The composition goes first: its destructor waits for workers that may still call the simulator
// or the database.
void SyncRoadFixture::TearDown() {
    road.reset();
    platform.reset();
    ErpDBFixture::TearDown();
}

void SyncRoadFixture::MapPartner(const QString& APlatformId, const QString& AErpId, int AType) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY_MAPPING() +
                         " (RCOM_ID, LCOM_ID, COM_TYPE) VALUES (:p1, :p2, :p3)",
                     {APlatformId, AErpId, AType});
}

// The ERP id comes first here, while MapPartner takes the platform id first; both are strings, so
// swapped arguments compile.
void SyncRoadFixture::MapBook(const QString& AErpBook, const QString& APlatformBook,
                              const QString& ACompany) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_BOOK_MAPPING() +
                         " (LBOOK_ID, RBOOK_ID, Company_ID, Flag) VALUES (:p1, :p2, :p3, '1')",
                     {AErpBook, APlatformBook, ACompany});
}

// PC9, PF9, R7 and R8 stay unmapped on purpose, which leaves O1, A1 and T1 as the only documents
// that match fully.
void SyncRoadFixture::MapRoadPartnersAndBooks() {
    MapPartner("PC1", "C001", 2);
    MapPartner("PF1", "F001", 1);
    MapBook("B0001", "R1");
    MapBook("B0002", "R2");
}

void SyncRoadFixture::DeliverRoad() {
    Deliver("order", "TOK-O", kRoadOrders);
    Deliver("allot", "TOK-A", kRoadAllots);
    Deliver("reject", "TOK-R", kRoadRejects);
}

// The batch is recorded when it is offered, not when a job fetches it. The record grows with each
// call, so a final check also expects the documents of earlier batches.
void SyncRoadFixture::Deliver(const QString& AKind, const QString& AToken,
                              const QList<TTestDocument>& ADocuments) {
    if (AKind == u"order")
        sim().setRouterReply("receiveorder.increment.get", OrderBatch(AToken, ADocuments));
    else if (AKind == u"allot")
        sim().setRouterReply("receiveallot.increment.get", AllotBatch(AToken, ADocuments));
    else
        sim().setRouterReply("receivereject.increment.get", RejectBatch(AToken, ADocuments));
    delivered.Add(AKind, ADocuments);
}

// Compares with both the URL path and the router method, so one helper serves both protocols. The
// result holds copies in recorded order.
std::vector<TRecordedRequest> SyncRoadFixture::RequestsTo(const QString& APathOrMethod) {
    std::vector<TRecordedRequest> matching;
    for (const TRecordedRequest& r : sim().requests())
        if (r.Path == APathOrMethod || r.RouterMethod == APathOrMethod)
            matching.push_back(r);
    return matching;
}

// The first field of that name wins; a missing field and an empty one both give an empty string.
QString SyncRoadFixture::Part(const TRecordedRequest& ARequest, const QString& AName) {
    for (const auto& [name, data] : ARequest.Parts)
        if (name == AName)
            return QString::fromUtf8(data);
    return {};
}

// A message without text still adds an empty entry, so the list length equals the number of
// messages.
QStringList SyncRoadFixture::DesktopTexts() {
    QStringList texts;
    for (const auto& e : messages().Entries())
        if (e.message.Msg == WM_DESKTOP_MESSAGE && e.target == SyncComposition::kMainWindow)
            texts << e.message.WText.value_or(QString());
    return texts;
}

// Only posted messages count, not sent ones; -1 means that none was posted.
int SyncRoadFixture::LastCount(unsigned AMsg) {
    int value = -1;
    for (const auto& e : messages().Entries())
        if (e.kind == RecordingDispatcher::Kind::Post && e.message.Msg == AMsg)
            value = static_cast<int>(e.message.WParam);
    return value;
}

// Rests on the -1 of LastCount, so it suits counters that never post a negative value.
bool SyncRoadFixture::Posted(unsigned AMsg) {
    return LastCount(AMsg) != -1;
}

// An empty result reads as 0; text that is not a number makes std::stoi throw.
int SyncRoadFixture::Count(const std::string& ASql) const {
    const std::string value = Scalar(ASql);
    return value.empty() ? 0 : std::stoi(value);
}

namespace {

/// The tables of one kind and how its ERP documents are found.
struct TKindTables {
    const char* header;
    const char* lines;
    // The id column must have this name in both the header and the line table, as the line query
    // uses it too.
    const char* key;
    const char* lineKey;
    const char* reportPath;
    // Name of the multipart field that holds the reported ids, separated by commas.
    const char* reportId;
    const char* erpOfDocument;   // ERP documents of one processed document; %1 is the id
    const char* erpFromDownload; // every ERP document made from a download
};

// The order of orders, allots and returns must match the arrays in ExpectRoadInvariant, which are
// read with the same index. Orders reach their ERP documents through a link table, while the other
// two kinds store the ERP number in the header row.
const TKindTables kKinds[] = {
    {"zcd34.kx_receive_order", "zcd34.kx_receive_order_item", "order_id", "item_id", "/orderDone.html",
     "orderId",
     "select count(*) from yw_px p join zcd34.kx_order_pxd l on l.pxd_id = p.px_id where l.order_id = '%1'",
     "select count(*) from yw_px where receipts_class in ('XS', 'SD') and memo like 'Tessaro数据%'"},
    {"zcd34.kx_receive_allot", "zcd34.kx_receive_allot_item", "allot_id", "allot_item_id", "/allotDone.html",
     "allotId",
     "select count(*) from yw_jh j join zcd34.kx_receive_allot a on a.erp_jh_no = j.jh_id where a.allot_id = "
     "'%1'",
     "select count(*) from yw_jh where memo like 'Tessaro数据%'"},
    {"zcd34.kx_receive_reject", "zcd34.kx_receive_reject_item", "reject_id", "item_id", "/rejectDone.html",
     "rejectId",
     "select count(*) from yw_px p join zcd34.kx_receive_reject r on r.erp_reject_no = p.px_id where "
     "r.reject_id = '%1'",
     "select count(*) from yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'"},
};

} // namespace

// Waits for the workers first, so that rows and requests no longer change during the comparison.
// All failures are non-fatal, so one call reports every breach in all three kinds.
void SyncRoadFixture::ExpectRoadInvariant(TStage AStage) {
    const bool final = AStage == TStage::Final;
    WaitForWorkers();
    const QStringList* ids[] = {&delivered.Orders, &delivered.Allots, &delivered.Rejects};
    const QStringList* lines[] = {&delivered.OrderLines, &delivered.AllotLines, &delivered.RejectLines};
    for (int k = 0; k < 3; ++k) {
        const TKindTables& t = kKinds[k];
        SCOPED_TRACE(t.header);
        const std::string header = t.header;
        // Midway a document may be missing, never doubled.
        const auto expectOnce = [final](int ACount, const std::string& AWhat) {
            if (final)
                EXPECT_EQ(ACount, 1) << "stored once: " << AWhat;
            else
                EXPECT_LE(ACount, 1) << "stored at most once: " << AWhat;
        };
        for (const QString& id : *ids[k])
            expectOnce(
                Count("select count(*) from " + header + " where " + t.key + " = '" + id.toStdString() + "'"),
                id.toStdString());
        for (const QString& line : *lines[k]) {
            // O1/O1-1 becomes the document key O1 and the line key O1-1.
            const QStringList parts = line.split(u'/');
            expectOnce(Count("select count(*) from " + std::string(t.lines) + " where " + t.key + " = '" +
                             parts[0].toStdString() + "' and " + t.lineKey + " = '" + parts[1].toStdString() +
                             "'"),
                       line.toStdString());
        }
        // Processed documents and ERP documents pair one to one.
        const std::string processed = "select " + std::string(t.key) + " from " + header + " where State = 2";
        // Equal totals alone are not enough: with two processed documents, one having two ERP
        // documents and the other none, both counts are 2. The loop below catches that case, and
        // the total catches ERP documents that belong to no processed one.
        const int processedCount = Count("select count(*) from " + header + " where State = 2");
        EXPECT_EQ(Count(t.erpFromDownload), processedCount) << "one ERP document per processed document";
        {
            // The rowset stays open on its own session while Count runs further queries inside the
            // loop.
            soci::session session(soci::postgresql, m_db->connectionString());
            soci::rowset<std::string> rows = session.prepare << processed;
            for (const std::string& id : rows)
                EXPECT_EQ(
                    Count(QString::fromLatin1(t.erpOfDocument).arg(QString::fromStdString(id)).toStdString()),
                    1)
                    << "ERP document of " << id;
        }
        if (final) {
            // A null State counts as unprocessed, but null match flags count as unmatched, so rows
            // that were never matched are not held against the run. Rows with a DataError are left
            // out too.
            EXPECT_EQ(
                Count("select count(*) from " + header +
                      " where coalesce(State, 0) = 0 and coalesce(IsClient, 1) = 0 and coalesce(IsBook, 1) "
                      "= 0 and coalesce(DataError, '') = ''"),
                0)
                << "every fully matched document is processed";
        }
        // Marks on the platform side follow the data: acknowledged documents are stored, reported ones
        // processed.
        for (const TRecordedRequest& r : RequestsTo(QString::fromLatin1(t.reportPath))) {
            // Acknowledgements and creation reports share one path, and only the token tells them
            // apart. With a token the document merely has to be stored; without one it must also
            // have State 2.
            const bool ack = !Part(r, "ackToken").isEmpty();
            // A value such as "O1,O2" is checked id by id; an empty or missing field gives nothing
            // to check.
            for (const QString& id : Part(r, QString::fromLatin1(t.reportId)).split(u',', Qt::SkipEmptyParts))
                EXPECT_EQ(Count("select count(*) from " + header + " where " + t.key + " = '" +
                                id.toStdString() + "'" + (ack ? "" : " and State = 2")),
                          1)
                    << (ack ? "acknowledged but not stored: " : "reported but not processed: ")
                    << id.toStdString();
        }
    }
}

} // namespace tessaro::test
