#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "database/uDBUtils.h"
#include "matching/uTableFuncUtils.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tessaro {

/// The kind of a downloaded batch, which selects the document code of its acknowledgement.
enum class TEnum { ORDER_DONE, ALLOT_DONE, REJECT_DONE };

/// Results of the download functions.
inline constexpr int kLoadNoReply = 0;     ///< no reply (failed call, offline, empty text, early failure)
inline constexpr int kLoadErrorReply = 1;  ///< the platform's error reply
inline constexpr int kLoadReplyRead = 2;   ///< a valid reply, possibly without documents
inline constexpr int kLoadStoreFailed = 3; ///< a valid reply whose documents could not be stored

// The increment downloads. Each asks the platform for the batch addressed to the trader (or takes AReply
// as the platform's reply when it is not empty), logs it, appends its documents to the caller's datasets,
// stores them, acknowledges the batch and analyses it. They never raise; failures are logged.

/// Received orders into datasets with the columns of KX_RECEIVE_ORDER and its items.
int LoadOrder(Dataset& AMainData, Dataset& ADetailData, const QString& AReply = {},
              const TAnalysisProgressEvent& AProgress = {});
/// Received allots into datasets with the columns of KX_RECEIVE_ALLOT and its items.
int LoadRation(Dataset& AMainData, Dataset& ADetailData, const QString& AReply = {},
               const TAnalysisProgressEvent& AProgress = {});
/// Received client returns into datasets with the columns of KX_RECEIVE_REJECT and its items.
int LoadTH(Dataset& AMainData, Dataset& ADetailData, const QString& AReply = {},
           const TAnalysisProgressEvent& AProgress = {});

/// Starts the report of a received batch (result code 1 with the token); the caller does not wait.
void LoadOrderAck(TEnum AKind, const QString& AIds, const QString& AAckToken);
/// The values of the column in dataset order, joined by ","; empty for an empty dataset.
void GetOrderId(Dataset& ADataSet, const QString& AFieldName, QString& AIds);
/// The "ackToken" of the named child of "body" when "head" says successful="1"; otherwise empty.
void GetAckToken(const QString& AReply, const QString& AElement, QString& AToken);

/// The maintenance a new partner mapping asks for: the mode-1 run over the partner's older documents.
struct TMatchMaintenance {
    QString PartnerId;
    /// 1 supplier, 2 client.
    int PartnerFlag = 0;

    /// Starts the run (no stop-all or caption check). Call it once the start-date row is committed.
    void Start() const;
};

/// After a new partner mapping: writes the partner's start-date row (today's server date, flag
/// APartnerFlag) in its own transaction, then starts the mode-1 maintenance. False, with nothing written
/// or started, when the trimmed id is empty. The connection takes no part.
bool CreateContextParamByMatch(TADOConnection* AConn, const QString& APartnerId, int APartnerFlag);
/// The same row written on the caller's session, inside its transaction; the caller starts the returned
/// maintenance after its commit. Nothing for an empty id (nothing written).
std::optional<TMatchMaintenance> CreateContextParamByMatch(soci::session& ASession, const QString& APartnerId,
                                                           int APartnerFlag);

/// When a mapping is removed: deletes the partner's start-date rows of that flag and those without a
/// flag; nothing for an empty id.
void DeleteContextParamByMatch(TADOConnection* AConn, const QString& APartnerId, int APartnerFlag);
/// The same on the caller's session, inside its transaction.
void DeleteContextParamByMatch(soci::session& ASession, const QString& APartnerId, int APartnerFlag);

// Matching after a download. Kind: 0 orders, 1 allots, 2 returns.

/// The id column of a downloaded document of the kind ("Order_ID", "Allot_ID", "Reject_ID").
QString MatchIdField(int AType);
/// The downloaded-document table of the kind.
QString MatchMainTable(int AType);

/// The current row's partner is matched: IsClient off, the local partner id and name (left in edit).
void SetMatchedPartner(Dataset& AMainData, int AType, const QString& ALocalId, const QString& ALocalName);
/// Carries a new partner mapping to every row of the platform partner ANetId (trimmed, any case): IsClient
/// off and the local partner id and name, in the dataset and, for documents not yet processed, in the
/// table (only these three columns). The cursor ends on the document AOrderId.
void SetOtherClient(Dataset& AMainData, int AType, const QString& AOrderId, const QString& ANetId,
                    const QString& ALocalId, const QString& ALocalName);
/// Tells the platform which suppliers may see the stock reports: mode 1 allows the ids, 2 stops them, any
/// other sends both fields empty. False for empty ids or any failure; never raises.
bool UpAllowOrStopFactoryer(TADOConnection* AConn, const QString& AIds, int AMode);
/// When no line of the current line's document needs the book dialog any more (IsProblem 2, 3, 4),
/// turns IsBook of the current main row off and stores it (unprocessed documents only); with ALocate
/// the main dataset then moves to that document.
void CheckDetailComplete(Dataset& AMainData, Dataset& ADetailData, int AType, bool ALocate);
/// Whether a dataset sorted ascending by the column holds the value (case-insensitive).
bool CheckHasBookMap(Dataset& ADataSet, const QString& AValue, const QString& AFieldName);
/// Fills "h_output_discount" of the books without one from their earliest ERP sales line ("1.00" when
/// none) and, unless AFlag, sets "UpState" and clears "IsSelect". Always true.
bool UpBookDiscount(Dataset& ABooks, bool AFlag);
/// The state step alone: unless AFlag, "UpState" is "已发布" for mapped books or books in AIds, else
/// "未发布"; "IsSelect" is cleared. Always true.
bool UpBookDiscountEX(Dataset& ABooks, const QStringList* AIds, bool AFlag);

/// The job controller: the one place through which the main window, its timers and handlers and a few
/// forms start background work. Each guarded launcher starts at most one thread of its kind (check and
/// registration are one step of the active-thread list) and none while the stop-all flag is set. The
/// controller keeps no reference to the threads it starts. Launchers may be called from any thread.
class TMainFormFunc : public QObject, public TMainFormBase {
public:
    /// Creates the home-page message thread, which lives with the main program.
    using TThreadFactory = std::function<std::unique_ptr<TBaseThread>()>;

    explicit TMainFormFunc(QObject* AParent = nullptr);
    ~TMainFormFunc() override;

    /// Set by the composition root; while unset AutoLoadMsgCaution starts nothing and logs once.
    void SetMsgCautionThreadFactory(TThreadFactory AFactory);

    void AutoUpStock() override;
    void AutoUpBook() override;
    void AutoUpBookByJH() override;
    void AutoUpBookType() override;
    void AutoStandBookISBN() override;
    void AutoUpPublish() override;
    void AutoUpSaleData() override;
    void CheckOtherSet() override;
    void AutoUpLimitBook() override;
    void AutoLoadDownBook() override;
    void AutoLoadMsgCaution() override;
    void AutoSynCompanyInfo() override;

    void AutoLoadOrder();
    void AutoLoadJH();
    void AutoLoadTH();
    /// AFlag True resets the rights download mark first (a full download).
    void AutoLoadPruView(bool AFlag);
    /// 1 suppliers, any other kind clients.
    void AutoLoadFactoryORClient(int AKind);
    void LoadPuttJointInfo();
    /// Unguarded: starts also while the stop-all flag is set.
    void BookMatchByGreen(const QString& ASupplierId);
    /// Unguarded; the answer goes to AHandle.
    void LoadTableStatus(const QString& AIds, TLoadTableStatusType AKind, THandle AHandle);
    /// Unguarded; the answer goes to AHandle.
    void B2CLoadBookType(const QString& ABookIds, const QString& AIsbns, THandle AHandle);
    void AutoLoadCompanyMessage();
    /// The version check: reports to the main window and, when non-zero, to AReplyHandle.
    void AutoCheckUpdate(THandle AReplyHandle, bool AShowNoUpdate, bool AIsQuiet);

    /// True when the KX_OtherSet row of ASetName holds a date on the database server's current day;
    /// False otherwise, also when the query fails (logged).
    static bool CheckIsDo(TADOConnection* AConn, const QString& ASetName);

private:
    TThreadFactory FMsgCautionFactory;
    std::atomic<bool> FMsgCautionMissingLogged{false};
};

/// The one job controller; created by the main window when it is first shown, freed with it.
extern QPointer<TMainFormFunc> MainFormFunc;

} // namespace tessaro
