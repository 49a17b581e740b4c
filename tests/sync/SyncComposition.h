#pragma once

#include "ApplicationComposition.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "PlatformFixture.h"
#include "RecordingDispatcher.h"
#include "uThreadUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace tessaro::test {

/// One document of a test batch: its platform id, the platform partner and one line per platform book.
struct TTestDocument {
    QString Id;
    QString Partner;
    QStringList Books;
};

/// Increment replies as the platform sends them; an empty token leaves the attribute out.
QString OrderBatch(const QString& AToken, const QList<TTestDocument>& ADocuments);
QString AllotBatch(const QString& AToken, const QList<TTestDocument>& ADocuments);
QString RejectBatch(const QString& AToken, const QList<TTestDocument>& ADocuments);
/// The reply of an accepted URL-protocol call.
QString AcceptedReply();

/// The headless composition of the program: the real composition root with its console pointed at a test
/// platform, a logged-in trader (session id, password digest, login query), a recording dispatcher in place
/// of the windows (the platform's error texts reach it too), a main-window handle and an open navigation
/// gate; no message box. Restores what it set.
class SyncComposition {
public:
    static constexpr THandle kMainWindow = 4242;
    static constexpr const char* kPassword = "Tr4der-Pa55!";
    static constexpr const char* kDefaultSessionId = "SESSION-7f3a9c0042";

    explicit SyncComposition(const QString& APlatformUrl, const QString& ASessionId = kDefaultSessionId);
    ~SyncComposition();
    SyncComposition(const SyncComposition&) = delete;
    SyncComposition& operator=(const SyncComposition&) = delete;

    const QString& SessionId() const { return FSessionId; }
    /// The digest of kPassword that the login query carries.
    const QString& Digest() const { return FDigest; }
    std::shared_ptr<RecordingDispatcher> dispatcher = std::make_shared<RecordingDispatcher>();

private:
    std::unique_ptr<TApplicationComposition> FComposition;
    QString FSessionId;
    QString FDigest;
};

/// The road's documents: per kind one fully matched document, one of an unmatched partner and (for orders
/// and returns) one with an unmatched book.
extern const QList<TTestDocument> kRoadOrders;
extern const QList<TTestDocument> kRoadAllots;
extern const QList<TTestDocument> kRoadRejects;

/// Job switches: download every kind (with its notices), create every kind.
void DownloadSwitches(TAutoUpOrLoadThread& AJob);
void CreationSwitches(TAutoUpOrLoadThread& AJob);

/// Runs one job thread to its end as its launchers start it, then waits for the reports it started.
void RunJob(const std::function<void(TAutoUpOrLoadThread&)>& ASwitches);
/// Waits until every listed worker thread has ended.
void WaitForWorkers();

/// What the platform delivered in a test, per kind: document ids and (document, item) line keys.
struct TDelivered {
    QStringList Orders, Allots, Rejects;
    QStringList OrderLines, AllotLines, RejectLines;
    void Add(const QString& AKind, const QList<TTestDocument>& ADocuments);
};

/// The road fixture: the local and ERP schemas with their sample rows, the test platform and the headless
/// composition; a wholesaler (company type "2", which takes every kind of document).
class SyncRoadFixture : public ErpDBFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The session id of the composition; a fixture may choose another.
    virtual QString SessionIdOfRun() const { return SyncComposition::kDefaultSessionId; }

    PlatformSimulator& sim() { return platform->sim; }
    RecordingDispatcher& messages() { return *road->dispatcher; }

    /// Maps a platform partner to an ERP one (1 supplier, 2 client).
    static void MapPartner(const QString& APlatformId, const QString& AErpId, int AType);
    /// Maps a platform book to an ERP book.
    static void MapBook(const QString& AErpBook, const QString& APlatformBook, const QString& ACompany = {});
    /// Maps the road's partners (PC1 to client C001, PF1 to supplier F001) and books (R1, R2 to B0001,
    /// B0002).
    static void MapRoadPartnersAndBooks();
    /// Serves the road's documents of every kind.
    void DeliverRoad();
    /// Serves the batch on the increment method of the kind ("order", "allot", "reject") and records it.
    void Deliver(const QString& AKind, const QString& AToken, const QList<TTestDocument>& ADocuments);

    std::vector<TRecordedRequest> RequestsTo(const QString& APathOrMethod);
    /// A multipart field of a request as text.
    static QString Part(const TRecordedRequest& ARequest, const QString& AName);
    /// The desktop texts sent to the main window, in order.
    QStringList DesktopTexts();
    /// The last value posted with each counter message.
    int LastCount(unsigned AMsg);
    bool Posted(unsigned AMsg);

    /// A number read directly from the database.
    int Count(const std::string& ASql) const;

    /// Midway: after a fault, before the run that recovers; Final: after it.
    enum class TStage { Midway, Final };
    /// The invariant every fault case ends with: each delivered document and line is stored exactly once
    /// (midway: at most once); each processed document has exactly one ERP document and each ERP document
    /// made from a download belongs to one processed document; every document acknowledged or reported to
    /// the platform is stored (and, for a creation report, processed). Finally, every fully matched
    /// document is processed.
    void ExpectRoadInvariant(TStage AStage = TStage::Final);

    std::unique_ptr<PlatformFixture> platform;
    std::unique_ptr<SyncComposition> road;
    TDelivered delivered;
};

} // namespace tessaro::test
