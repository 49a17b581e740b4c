/*
 * Runs the three increment downloads (orders, allots, returns) through one routine, Download, and
 * keeps the partner start dates in step with partner mappings. Each download is described by a
 * TDownloadKind, which supplies the platform method, the reader, the store, the acknowledgement
 * and the analysis, while Download fixes their order. Acknowledgements and partner maintenance run
 * on background threads that are handed to ActiveThreadList and not waited for. In both halves the
 * database work is finished before the step that depends on it starts.
 */
#include "fmUpOrLoadFunction.h"

#include "CommonXMLInfo.h"
#include "ReceiveTableXMLInfo.h"
#include "base/AccessCallUtils.h"
#include "base/AccessManagerGlobals.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "threads/BaseThread.h"
#include "uThreadUtils_TableStatus.h"
#include "uThreadUtils_UpData.h"

#include <functional>
#include <memory>

namespace tessaro {

namespace {

using TReadReply =
    std::function<bool(const QString& AReply, Dataset& AMain, Dataset& ADetail, QString& AToken)>;
using TStoreBatch = std::function<void(Dataset& AMain, Dataset& ADetail)>;
using TMakeAnalysis = std::function<std::unique_ptr<TLoadTableAnalysisBase>()>;

/// What differs between the three downloads.
struct TDownloadKind {
    QString Method;
    // A function rather than a text, because the kinds are static: each download must build its
    // own log key when it runs.
    std::function<QString()> LogId;
    QString LogType;
    QString LogTitle;
    TReadReply Read;
    TStoreBatch Store;
    // The column of the main dataset whose values are sent as the document ids of the
    // acknowledgement.
    QString AckIdField;
    TEnum AckKind;
    TMakeAnalysis Analysis;
    // When set, a valid reply that leaves the main dataset empty ends the download before the
    // store, the acknowledgement and the analysis.
    bool StopOnEmptyBatch;
    QString ErrorRoutine;
    QString ErrorTitle;
};

// Binds a reply class and one of its member functions into the common reader signature. The
// success test comes first, so an error reply returns false before the datasets are touched.
template <class TReply, class TReader> TReadReply ReaderOf(TReader AReader) {
    return [AReader](const QString& AReply, Dataset& AMain, Dataset& ADetail, QString& AToken) {
        const TReply reply(AReply, ErrorClass<TXMLErrorMessage>);
        if (!reply.IsSuccess())
            return false;
        (reply.*AReader)(&AMain, &ADetail, AToken);
        return true;
    };
}

// Returns a maker instead of an object, so each download gets a new analysis with its own book and
// partner sources and shares no state with an earlier one.
template <class TAnalysis> TMakeAnalysis AnalysisOf() {
    return [] {
        return std::make_unique<TAnalysis>(std::make_unique<TBookBussinessSource>(),
                                           std::make_unique<TPartnerBussinessSource>());
    };
}

int Download(const TDownloadKind& AKind, Dataset& AMainData, Dataset& ADetailData, const QString& AReply,
             const TAnalysisProgressEvent& AProgress) {
    // Holds the outcome of the last stage reached, because the catch below falls through to the
    // final return. An exception while reading gives 0, one inside the store gives 3, and one in
    // the acknowledgement or analysis still gives 2, since the documents are stored by then.
    int result = kLoadNoReply;
    try {
        QString reply = AReply;
        // A reply passed in by the caller skips the network call but takes the same path from here
        // on.
        if (reply.isEmpty() && !access::RouterGet(AKind.Method, TRouterParams(QString()), reply))
            return result;
        // Logged before the test for empty text, so a successful call that brought nothing also
        // leaves an entry.
        CreateLogInfo(nullptr, AKind.LogId(), AKind.LogType, AKind.LogTitle, reply);
        if (reply.isEmpty())
            return result;
        QString token;
        if (!AKind.Read(reply, AMainData, ADetailData, token))
            return kLoadErrorReply;
        if (AKind.StopOnEmptyBatch && AMainData.IsEmpty())
            return kLoadReplyRead;
        // A download is good only once its store committed.
        result = kLoadStoreFailed;
        // The acknowledgement closes the batch on the platform, so it follows the committed store.
        AKind.Store(AMainData, ADetailData);
        result = kLoadReplyRead;
        // Without a token there is nothing to acknowledge, but the stored documents are still
        // analysed.
        if (!token.isEmpty()) {
            QString ids;
            GetOrderId(AMainData, AKind.AckIdField, ids);
            LoadOrderAck(AKind.AckKind, ids, token);
        }
        AKind.Analysis()->AnalysisData(AMainData, ADetailData, AProgress);
    } catch (const std::exception& e) {
        LogFailure(AKind.ErrorRoutine, AKind.ErrorTitle, e);
    }
    return result;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The store lambda reads OrderAccess when it runs, not when the kind is built.
const TDownloadKind& OrderKind() {
    static const TDownloadKind kind{
        QStringLiteral("receiveorder.increment.get"),
        [] { return LogKey("receiveOrder"); },
        QStringLiteral("receiveOrder"),
        QStringLiteral("下载报订单"),
        ReaderOf<TQueryReceiveOrderInfo>(&TQueryReceiveOrderInfo::GetOrderInfo),
        [](Dataset& AMain, Dataset& ADetail) { OrderAccess->SaveLoadOrderData(AMain, ADetail); },
        QStringLiteral("ORDER_ID"),
        TEnum::ORDER_DONE,
        AnalysisOf<TLoadOrderAnalysis>(),
        true,
        QStringLiteral("LoadOrder"),
        QStringLiteral("下载报订单")};
    return kind;
}

const TDownloadKind& RationKind() {
    static const TDownloadKind kind{
        QStringLiteral("receiveallot.increment.get"),
        // This key has always carried two numbers.
        [] { return LogKey(LogKey("receiveAllot")); }, QStringLiteral("LoadRation"),
        QStringLiteral("下载进货单"),
        ReaderOf<TQueryReceiveRationInfo>(&TQueryReceiveRationInfo::GetRationInfoData),
        [](Dataset& AMain, Dataset& ADetail) { PXAccess->SaveLoadRationData(AMain, ADetail); },
        QStringLiteral("ALLOT_ID"), TEnum::ALLOT_DONE, AnalysisOf<TLoadAllotAnalysis>(), true,
        QStringLiteral("LoadRation"), QStringLiteral("下载配货单")};
    return kind;
}

// Differs from the other two in StopOnEmptyBatch: a returns reply without documents still goes
// through the store and, if it carries a token, is acknowledged with an empty id list.
const TDownloadKind& RejectKind() {
    static const TDownloadKind kind{
        QStringLiteral("receivereject.increment.get"),
        [] { return LogKey("receiveReject"); },
        QStringLiteral("LoadTH"),
        QStringLiteral("下载退货单"),
        ReaderOf<TQueryReceiveRejectInfo>(&TQueryReceiveRejectInfo::GetRejectInfo),
        [](Dataset& AMain, Dataset& ADetail) { THAccess->SaveLoadRejectData(AMain, ADetail); },
        QStringLiteral("Reject_ID"),
        TEnum::REJECT_DONE,
        AnalysisOf<TLoadRejectAnalysis>(),
        false,
        QStringLiteral("LoadTH"),
        QStringLiteral("下载退货单")};
    return kind;
}

} // namespace

int LoadOrder(Dataset& AMainData, Dataset& ADetailData, const QString& AReply,
              const TAnalysisProgressEvent& AProgress) {
    return Download(OrderKind(), AMainData, ADetailData, AReply, AProgress);
}

int LoadRation(Dataset& AMainData, Dataset& ADetailData, const QString& AReply,
               const TAnalysisProgressEvent& AProgress) {
    return Download(RationKind(), AMainData, ADetailData, AReply, AProgress);
}

int LoadTH(Dataset& AMainData, Dataset& ADetailData, const QString& AReply,
           const TAnalysisProgressEvent& AProgress) {
    return Download(RejectKind(), AMainData, ADetailData, AReply, AProgress);
}

// The document code has to match the kind of the ids, as the thread receives only this code, the
// ids and the token.
void LoadOrderAck(TEnum AKind, const QString& AIds, const QString& AAckToken) {
    auto thread = std::make_unique<TTableStatusThread>();
    switch (AKind) {
    case TEnum::ORDER_DONE:
        thread->DocType = QStringLiteral("XS");
        break;
    case TEnum::ALLOT_DONE:
        thread->DocType = QStringLiteral("GR");
        break;
    case TEnum::REJECT_DONE:
        thread->DocType = QStringLiteral("XT");
        break;
    }
    thread->ResultCode = 1;
    thread->DocIds = AIds;
    thread->AckToken = AAckToken;
    // Launched unguarded, so neither the stop-all flag nor an acknowledgement still under way
    // holds this one back.
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void GetOrderId(Dataset& ADataSet, const QString& AFieldName, QString& AIds) {
    QStringList ids;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        ids << ADataSet.FieldByName(AFieldName).AsString();
    // The walk moves the caller's cursor, which ends on the first row and not where it stood
    // before. Two rows with the ids 7 and 8 give "7,8".
    ADataSet.First();
    AIds = ids.join(u',');
}

void GetAckToken(const QString& AReply, const QString& AElement, QString& AToken) {
    AToken.clear();
    try {
        QVXmlDocument document;
        document.readFromString(AReply);
        const QVXmlNode root = document.root();
        // Only "1" counts as success here. The token was cleared on entry, so leaving at this
        // point cannot hand back an old one.
        if (!root || root.child(u"head").attribute(u"successful").trimmed() != u"1")
            return;
        AToken = root.child(u"body").child(AElement).attribute(u"ackToken");
    } catch (const std::exception&) {
        // An unreadable reply carries no token.
        AToken.clear();
    }
}

// Partner start dates after a mapping changes.

void TMatchMaintenance::Start() const {
    auto thread = std::make_unique<TUpDataThread>();
    thread->PartnerId = PartnerId;
    thread->DealType = 1;
    thread->PartnerKind = PartnerFlag;
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

std::optional<TMatchMaintenance> CreateContextParamByMatch(soci::session& ASession, const QString& APartnerId,
                                                           int APartnerFlag) {
    const QString id = APartnerId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    // The flag is cast without a range check, so the caller must pass a valid partner kind. The
    // row becomes permanent only with the caller's commit.
    SavePartnerStartDate(ASession, id, static_cast<TPartnerKind>(APartnerFlag), GetServerDate());
    return TMatchMaintenance{id, APartnerFlag};
}

bool CreateContextParamByMatch(TADOConnection*, const QString& APartnerId, int APartnerFlag) {
    // Tested before a connection is taken; it also guarantees that the inner call returns a value,
    // which the unconditional Start below relies on.
    if (APartnerId.trimmed().isEmpty())
        return false;
    std::optional<TMatchMaintenance> maintenance;
    {
        // The inner block ends the transaction and gives up the connection before the thread
        // starts. If the write or the commit throws, Start is not reached.
        const TPooledConn conn;
        TSessionTransaction transaction(conn.Session());
        maintenance = CreateContextParamByMatch(conn.Session(), APartnerId, APartnerFlag);
        transaction.Commit();
    }
    // The run reads the row, so it starts only once the row is committed.
    maintenance->Start();
    return true;
}

void DeleteContextParamByMatch(soci::session& ASession, const QString& APartnerId, int APartnerFlag) {
    const QString id = APartnerId.trimmed();
    if (!id.isEmpty())
        DeletePartnerStartDate(ASession, id, static_cast<TPartnerKind>(APartnerFlag));
}

void DeleteContextParamByMatch(TADOConnection*, const QString& APartnerId, int APartnerFlag) {
    if (APartnerId.trimmed().isEmpty())
        return;
    // Opens no transaction of its own, unlike the creating overload: there is one delete call and
    // no run that waits for a commit.
    const TPooledConn conn;
    DeleteContextParamByMatch(conn.Session(), APartnerId, APartnerFlag);
}

} // namespace tessaro
