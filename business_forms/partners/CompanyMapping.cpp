#include "partners/CompanyMapping.h"

#include "SqlFilter.h"
#include "WindowMessageDispatcher.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmUpOrLoadFunction.h"
#include "partners/PartnerListRules.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <optional>
#include <utility>
#include <vector>

namespace tessaro {

namespace {

QString Mapping() {
    return DataTable->GetT_COMPANY_MAPPING();
}

/// A (local, platform) pair a writer removed.
struct TPair {
    QString Local;
    QString Net;
};

/// The downloaded-document headers of a kind that carry the partner.
struct TDocTable {
    QString Table;
    QString Id, Name, NetId, NetName;
};

std::vector<TDocTable> DocTables(int AKind) {
    if (AKind == 1)
        return {{DataTable->GetKX_RECEIVE_ALLOT(), "SUPPLIER_ID", "SUPPLIER_NAME", "NetSupplier_ID",
                 "NetSupplier_Name"}};
    return {
        {DataTable->GetKX_RECEIVE_ORDER(), "CLIENT_ID", "CLIENT_NAME", "NetClient_ID", "NetClient_Name"},
        {DataTable->GetKX_RECEIVE_REJECT(), "CLIENT_ID", "CLIENT_NAME", "NetClient_ID", "NetClient_Name"}};
}

/// Gives the partner's unprocessed headers back to the analysis (the platform's partner again, IsClient
/// on); with a platform id only those of that platform partner. Processed, deleted and cart headers
/// and every line stay as they are.
void ResetDownloads(soci::session& ASession, int AKind, const QString& ALocalId, const QString& ANetId = {}) {
    for (const TDocTable& t : DocTables(AKind)) {
        QString sql = QStringLiteral("UPDATE %1 SET IsClient = 1, %2 = %3, %4 = %5 WHERE %2 = :l AND "
                                     "(State = 0 OR State IS NULL)")
                          .arg(t.Table, t.Id, t.NetId, t.Name, t.NetName);
        TSqlParams params{ALocalId};
        if (!ANetId.isEmpty()) {
            sql += QStringLiteral(" AND %1 = :r").arg(t.NetId);
            params << ANetId;
        }
        DBAccess->DoExcSql(ASession, sql, false, params);
    }
}

/// Deletes the rows of the kind that meet the condition on the column and returns the pairs they held.
std::vector<TPair> DeleteRows(soci::session& ASession, int AKind, const QString& AColumn,
                              const QString& AValue) {
    std::vector<TPair> removed;
    const auto rows = DBAccess->OpenDataSet(
        ASession,
        QStringLiteral("SELECT LCOM_ID, RCOM_ID FROM %1 WHERE %2 = :v AND COM_TYPE = :t")
            .arg(Mapping(), AColumn),
        {AValue, AKind});
    for (rows->First(); !rows->Eof(); rows->Next())
        removed.push_back({rows->Fields(0).AsString().trimmed(), rows->Fields(1).AsString().trimmed()});
    DBAccess->DoExcSql(
        ASession, QStringLiteral("DELETE FROM %1 WHERE %2 = :v AND COM_TYPE = :t").arg(Mapping(), AColumn),
        false, {AValue, AKind});
    return removed;
}

bool SamePair(const TPair& APair, const QString& ALocal, const QString& ANet) {
    return APair.Local.compare(ALocal, Qt::CaseInsensitive) == 0 &&
           APair.Net.compare(ANet, Qt::CaseInsensitive) == 0;
}

/// Resets the documents of every removed pair other than the one written again.
void ResetRemovedPairs(soci::session& ASession, int AKind, const std::vector<TPair>& ARemoved,
                       const QString& ALocal, const QString& ANet) {
    for (const TPair& pair : ARemoved)
        if (!pair.Local.isEmpty() && !SamePair(pair, ALocal, ANet))
            ResetDownloads(ASession, AKind, pair.Local, pair.Net);
}

void Insert(soci::session& ASession, const QString& ANetId, const QString& ALocalId, int AKind,
            const QString& ANetName, const QVariant& AUpSaleData) {
    DBAccess->DoExcSql(
        ASession,
        QStringLiteral("INSERT INTO %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) "
                       "VALUES (:r, :l, :t, :n, :u)")
            .arg(Mapping()),
        false, {ANetId, ALocalId, AKind, ANetName, AUpSaleData});
}

bool HasNetRow(soci::session& ASession, const QString& ANetId, int AKind) {
    return !DBAccess
                ->OpenDataSet(
                    ASession,
                    QStringLiteral("SELECT 1 FROM %1 WHERE RCOM_ID = :r AND COM_TYPE = :t").arg(Mapping()),
                    {ANetId, AKind})
                ->IsEmpty();
}

bool Differs(const QString& ANetId, const QString& APrevNetId) {
    return ANetId.trimmed().compare(APrevNetId.trimmed(), Qt::CaseInsensitive) != 0;
}

/// Runs the writes in one transaction on a pooled session and starts the settling run after the commit.
template <class F> auto InTransaction(F AWrites) {
    std::optional<TMatchMaintenance> maintenance;
    using R = decltype(AWrites(std::declval<soci::session&>(), maintenance));
    if constexpr (std::is_void_v<R>) {
        {
            const TPooledConn conn;
            TSessionTransaction transaction(conn.Session());
            AWrites(conn.Session(), maintenance);
            transaction.Commit();
        }
        if (maintenance)
            maintenance->Start();
    } else {
        R result;
        {
            const TPooledConn conn;
            TSessionTransaction transaction(conn.Session());
            result = AWrites(conn.Session(), maintenance);
            transaction.Commit();
        }
        if (maintenance)
            maintenance->Start();
        return result;
    }
}

/// The cancel of either kind; returns nothing to refresh until it committed.
void Cancel(int AKind, const QString& ALocalId, const QString& ANetId) {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>&) {
        std::vector<TPair> removed = DeleteRows(ASession, AKind, QStringLiteral("RCOM_ID"), net);
        removed.push_back({local, net});
        QStringList done;
        for (const TPair& pair : removed) {
            if (pair.Local.isEmpty() || done.contains(pair.Local, Qt::CaseInsensitive))
                continue;
            done << pair.Local;
            DeleteContextParamByMatch(ASession, pair.Local, AKind);
            ResetDownloads(ASession, AKind, pair.Local);
        }
    });
}

} // namespace

void TCompanyMapping::MatchDownloadPartner(const QString& ANetId, const QString& ANetName,
                                           const QString& ALocalId, int APartnerFlag) {
    InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>&) {
        DBAccess->DoExcSql(
            ASession, QStringLiteral("DELETE FROM %1 WHERE RCOM_ID = :r AND COM_TYPE = :t").arg(Mapping()),
            false, {ANetId, APartnerFlag});
        Insert(ASession, ANetId, ALocalId, APartnerFlag, ANetName, APartnerFlag == 2 ? 0 : 1);
    });
}

TMappingResult TCompanyMapping::MatchClient(const QString& ALocalId, const QString& ANetId,
                                            const QString& ANetName, const QString& APrevNetId) {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>& AMaintenance) {
        if (HasNetRow(ASession, net, 2))
            return TMappingResult::AlreadyMatched;
        const std::vector<TPair> removed = DeleteRows(ASession, 2, QStringLiteral("LCOM_ID"), local);
        ResetRemovedPairs(ASession, 2, removed, local, net);
        Insert(ASession, net, local, 2, ANetName, QVariant());
        if (Differs(net, APrevNetId))
            AMaintenance = CreateContextParamByMatch(ASession, local, 2);
        return TMappingResult::Done;
    });
}

TMappingResult TCompanyMapping::MatchSupplier(const QString& ALocalId, const QString& ANetId,
                                              const QString& ANetName, const QString& APrevNetId) {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>& AMaintenance) {
        if (HasNetRow(ASession, net, 1))
            return TMappingResult::AlreadyMatched;
        Insert(ASession, net, local, 1, ANetName, QVariant());
        if (Differs(net, APrevNetId))
            AMaintenance = CreateContextParamByMatch(ASession, local, 1);
        return TMappingResult::Done;
    });
}

void TCompanyMapping::JoinSupplier(const QString& ALocalId, const QString& ANetId, const QString& ANetName) {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>& AMaintenance) {
        const std::vector<TPair> removed = DeleteRows(ASession, 1, QStringLiteral("RCOM_ID"), net);
        ResetRemovedPairs(ASession, 1, removed, local, net);
        Insert(ASession, net, local, 1, ANetName, 1);
        DeleteContextParamByMatch(ASession, local, 1);
        AMaintenance = CreateContextParamByMatch(ASession, local, 1);
    });
}

void TCompanyMapping::AcceptClient(const QString& ANetId, const QString& ANetName, const QString& ALocalId) {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    InTransaction([&](soci::session& ASession, std::optional<TMatchMaintenance>& AMaintenance) {
        std::vector<TPair> removed = DeleteRows(ASession, 2, QStringLiteral("RCOM_ID"), net);
        for (TPair& pair : DeleteRows(ASession, 2, QStringLiteral("LCOM_ID"), local))
            removed.push_back(std::move(pair));
        ResetRemovedPairs(ASession, 2, removed, local, net);
        Insert(ASession, net, local, 2, ANetName, 0);
        AMaintenance = CreateContextParamByMatch(ASession, local, 2);
    });
}

void TCompanyMapping::CancelClient(const QString& ALocalId, const QString& ANetId) {
    Cancel(2, ALocalId, ANetId);
    RefreshFormByName(QStringLiteral("frmLoadOrder"));
    RefreshFormByName(QStringLiteral("frmLoadTH"));
    SendToMainForm(WM_RECOUNT_CLIENT_NOMATCH);
}

void TCompanyMapping::CancelSupplier(const QString& ALocalId, const QString& ANetId) {
    Cancel(1, ALocalId, ANetId);
    RefreshFormByName(QStringLiteral("frmLoadRation"));
    SendToMainForm(WM_RECOUNT_SUPPLIER_NOMATCH);
}

void TCompanyMapping::SetUpSaleData(const QStringList& ANetIds, bool AAllow) {
    QStringList ids;
    for (const QString& id : ANetIds)
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    if (ids.isEmpty())
        return;
    const TPooledConn conn;
    // The value and the kind take two of the engine's markers.
    const QList<TSqlFragment> parts =
        TSqlFilter::In(QStringLiteral("RCOM_ID"), ids).RenderChunks(conn.Dialect().maxBoundParameters() - 2);
    QList<TSqlBatchItem> items;
    for (const TSqlFragment& part : parts) {
        TSqlParams params{AAllow ? 1 : 0, 1};
        params += part.Params;
        items.append(
            {NumberSqlMarkers(
                 QStringLiteral("UPDATE %1 SET IsUpSaleData = ? WHERE COM_TYPE = ? AND ").arg(Mapping()) +
                 part.Sql),
             params});
    }
    TSessionTransaction transaction(conn.Session());
    DBAccess->ExcSqlBatch(conn.Session(), conn.Dialect(), items);
    transaction.Commit();
}

QString TCompanyMapping::LocalIdOf(const QString& ANetId, int AKind) {
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("SELECT LCOM_ID FROM %1 WHERE RCOM_ID = :r AND COM_TYPE = :t").arg(Mapping()),
        {ANetId.trimmed(), AKind});
    if (rows->IsEmpty())
        return {};
    rows->First();
    return rows->Fields(0).AsString().trimmed();
}

} // namespace tessaro
