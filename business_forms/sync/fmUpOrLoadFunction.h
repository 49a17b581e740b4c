#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "database/uDBUtils.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uTableFuncUtils.h"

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
inline constexpr int kLoadNoReply = 0;    ///< no reply (failed call, offline, empty text, early failure)
inline constexpr int kLoadErrorReply = 1; ///< the platform's error reply
inline constexpr int kLoadReplyRead = 2;  ///< a valid reply, possibly without documents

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
