#pragma once

#include "Dataset.h"
#include "database/uDBUtils.h"
#include "uTableFuncUtils.h"

#include <QString>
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

} // namespace tessaro
