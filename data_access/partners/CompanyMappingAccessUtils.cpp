/*
 * Keeps the table that pairs local partners with platform companies, along with the start dates
 * and downloaded document headers that depend on a pair. Most writes run as a lambda inside
 * InTransaction, which hands them a TMappingWriter bound to the transaction's session, so mapping
 * rows, headers and dates change together or not at all. The usual order is to delete old rows
 * while remembering their pairs, reset the headers of those pairs, insert the new row and write
 * the start date. The caller gets the result after the commit. The two lookups at the end only
 * read.
 */
#include "partners/CompanyMappingAccessUtils.h"

#include "database/SqlDialect.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <functional>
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

// Kind 1 uses the allot table with its supplier columns; every other value gets the order and
// reject tables with their client columns. A new kind would therefore fall in with the clients
// unless it is given its own branch.
std::vector<TDocTable> DocTables(int AKind) {
    if (AKind == 1)
        return {{DataTable->GetKX_RECEIVE_ALLOT(), "SUPPLIER_ID", "SUPPLIER_NAME", "NetSupplier_ID",
                 "NetSupplier_Name"}};
    return {
        {DataTable->GetKX_RECEIVE_ORDER(), "CLIENT_ID", "CLIENT_NAME", "NetClient_ID", "NetClient_Name"},
        {DataTable->GetKX_RECEIVE_REJECT(), "CLIENT_ID", "CLIENT_NAME", "NetClient_ID", "NetClient_Name"}};
}

// The same company id can have both supplier and client rows, so the kind belongs in every filter
// on an id.
TSqlFilter KindRows(const QString& AColumn, const QString& AValue, int AKind) {
    return TSqlFilter::Equal(AColumn, AValue) && TSqlFilter::Equal("COM_TYPE", AKind);
}

/// The writes of one mapping change on the session of its transaction.
class TMappingWriter {
public:
    TMappingWriter(soci::session& ASession, const SqlDialect& ADialect)
        : FSession(ASession), FDialect(ADialect) {}

    /// Gives the partner's unprocessed headers back to the analysis (the platform's partner again,
    /// IsClient on); with a platform id only those of that platform partner. Processed, deleted and cart
    /// headers and every line stay as they are.
    void ResetDownloads(int AKind, const QString& ALocalId, const QString& ANetId = {}) const {
        for (const TDocTable& t : DocTables(AKind)) {
            // A header without a State counts as 0 and is included. For example, a header with
            // CLIENT_ID L1, NetClient_ID N7 and a null State ends up with CLIENT_ID N7 and
            // IsClient 1, while one with State 1 is left alone. Afterwards the header no longer
            // carries L1, so a second call for L1 doesn't find it.
            TSqlFilter rows =
                TSqlFilter::Equal(t.Id, ALocalId) && TSqlFilter::Equal(TSqlColumn::NullAs("State", 0), 0);
            if (!ANetId.isEmpty())
                rows = rows && TSqlFilter::Equal(t.NetId, ANetId);
            Run(TAccessBase::UpdateStatements(
                FDialect, t.Table,
                TSqlAssignments().Set("IsClient", 1).SetColumn(t.Id, t.NetId).SetColumn(t.Name, t.NetName),
                rows));
        }
    }

    /// Deletes the rows of the kind whose column holds the value and returns the pairs they held.
    std::vector<TPair> DeleteRows(int AKind, const QString& AColumn, const QString& AValue) const {
        std::vector<TPair> removed;
        const TSqlFilter rows = KindRows(AColumn, AValue, AKind);
        // The pairs must be read before the delete, with the same filter and on the same session;
        // afterwards nothing would tell which documents to reset.
        for (const TSqlBatchItem& select :
             TAccessBase::SelectStatements(FDialect, Mapping(), QStringLiteral("LCOM_ID, RCOM_ID"), rows)) {
            const auto found = DBAccess->OpenDataSet(FSession, select.Sql, select.Params);
            for (found->First(); !found->Eof(); found->Next())
                removed.push_back(
                    {found->Fields(0).AsString().trimmed(), found->Fields(1).AsString().trimmed()});
        }
        Run(TAccessBase::DeleteStatements(FDialect, Mapping(), rows));
        return removed;
    }

    void Delete(int AKind, const QString& AColumn, const QString& AValue) const {
        Run(TAccessBase::DeleteStatements(FDialect, Mapping(), KindRows(AColumn, AValue, AKind)));
    }

    /// Resets the documents of every removed pair other than the one written again.
    void ResetRemovedPairs(int AKind, const std::vector<TPair>& ARemoved, const QString& ALocal,
                           const QString& ANet) const {
        // Ids are compared without case. If (L1, N7) and (L1, N9) were removed and (L1, N9) is
        // written again, only the headers of L1 from N7 are reset. A pair with a blank platform id
        // resets all unprocessed headers of its local partner, because ResetDownloads then drops
        // that condition.
        for (const TPair& pair : ARemoved)
            if (!pair.Local.isEmpty() && !SamePair(pair, ALocal, ANet))
                ResetDownloads(AKind, pair.Local, pair.Net);
    }

    // The platform id comes first here, whereas most public methods take the local id first; both
    // are strings, so a swap would compile. AUpSaleData is 1 or 0 for a decided permission, or an
    // empty QVariant where a match leaves it undecided.
    void Insert(const QString& ANetId, const QString& ALocalId, int AKind, const QString& ANetName,
                const QVariant& AUpSaleData) const {
        DBAccess->DoExcSql(
            FSession,
            QStringLiteral("INSERT INTO %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) "
                           "VALUES (:r, :l, :t, :n, :u)")
                .arg(Mapping()),
            false, {ANetId, ALocalId, AKind, ANetName, AUpSaleData});
    }

    // Selects a constant because only the existence of a row matters.
    bool HasNetRow(const QString& ANetId, int AKind) const {
        for (const TSqlBatchItem& select : TAccessBase::SelectStatements(
                 FDialect, Mapping(), QStringLiteral("1"), KindRows("RCOM_ID", ANetId, AKind)))
            if (!DBAccess->OpenDataSet(FSession, select.Sql, select.Params)->IsEmpty())
                return true;
        return false;
    }

    /// Writes today's server date as the partner's start date; the partner, or empty for a blank id.
    QString NewStartDate(const QString& APartnerId, int AKind) const {
        const QString id = APartnerId.trimmed();
        if (!id.isEmpty())
            SavePartnerStartDate(FSession, id, static_cast<TPartnerKind>(AKind), GetServerDate());
        return id;
    }

    void DeleteStartDate(const QString& APartnerId, int AKind) const {
        const QString id = APartnerId.trimmed();
        if (!id.isEmpty())
            DeletePartnerStartDate(FSession, id, static_cast<TPartnerKind>(AKind));
    }

private:
    static bool SamePair(const TPair& APair, const QString& ALocal, const QString& ANet) {
        return APair.Local.compare(ALocal, Qt::CaseInsensitive) == 0 &&
               APair.Net.compare(ANet, Qt::CaseInsensitive) == 0;
    }
    // Statements run in list order on the writer's own session, which keeps them inside the open
    // transaction.
    void Run(const QList<TSqlBatchItem>& AItems) const {
        for (const TSqlBatchItem& item : AItems)
            DBAccess->DoExcSql(FSession, item.Sql, false, item.Params);
    }

    // Both are references into the pooled connection, so a writer must not outlive the
    // InTransaction call that made it.
    soci::session& FSession;
    const SqlDialect& FDialect;
};

// Blanks around the ids and case don't count: " n7" and "N7" are the same partner. A blank
// previous id differs from any real one, so a first match gets a start date.
bool Differs(const QString& ANetId, const QString& APrevNetId) {
    return ANetId.trimmed().compare(APrevNetId.trimmed(), Qt::CaseInsensitive) != 0;
}

/// Runs the writes in one transaction on a pooled session.
template <class F> auto InTransaction(F AWrites) {
    // Declared before the transaction and so destroyed after it: the transaction has ended by the
    // time the session goes back to the pool. An exception from the writes skips Commit.
    const TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    const TMappingWriter writer(conn.Session(), conn.Dialect());
    if constexpr (std::is_void_v<decltype(AWrites(writer))>) {
        AWrites(writer);
        transaction.Commit();
    } else {
        // The result is held until Commit has succeeded, so a caller never receives a
        // StartDatePartner for a date that wasn't stored. Writes that return nothing take the
        // branch above, since a void result can't be held.
        auto result = AWrites(writer);
        transaction.Commit();
        return result;
    }
}

} // namespace

void TCompanyMappingAccess::ReplaceNetRows(const QString& ANetId, const QString& ANetName,
                                           const QString& ALocalId, int AKind) const {
    // Touches the mapping table alone, with no reset of documents and no start date, so the plain
    // Delete is enough. The ids are used as passed, without the trimming done by the match
    // methods.
    InTransaction([&](const TMappingWriter& AWriter) {
        AWriter.Delete(AKind, QStringLiteral("RCOM_ID"), ANetId);
        AWriter.Insert(ANetId, ALocalId, AKind, ANetName, AKind == 2 ? 0 : 1);
    });
}

TMappingWrite TCompanyMappingAccess::MatchClient(const QString& ALocalId, const QString& ANetId,
                                                 const QString& ANetName, const QString& APrevNetId) const {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](const TMappingWriter& AWriter) {
        TMappingWrite write;
        // Checked before the first write, so the commit that follows a refusal has nothing to
        // store.
        if (AWriter.HasNetRow(net, 2)) {
            write.Refused = true;
            return write;
        }
        // DeleteRows runs first, as an argument, and Insert has to follow it, or the new row would
        // be deleted with the old ones. With L1 on N7 and N9 being matched, the row (N7, L1) goes,
        // the unprocessed headers of L1 from N7 are reset, and (N9, L1) is added.
        AWriter.ResetRemovedPairs(2, AWriter.DeleteRows(2, QStringLiteral("LCOM_ID"), local), local, net);
        AWriter.Insert(net, local, 2, ANetName, QVariant());
        if (Differs(net, APrevNetId))
            write.StartDatePartner = AWriter.NewStartDate(local, 2);
        return write;
    });
}

TMappingWrite TCompanyMappingAccess::MatchSupplier(const QString& ALocalId, const QString& ANetId,
                                                   const QString& ANetName, const QString& APrevNetId) const {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](const TMappingWriter& AWriter) {
        TMappingWrite write;
        if (AWriter.HasNetRow(net, 1)) {
            write.Refused = true;
            return write;
        }
        // Nothing is deleted first, unlike for clients: a local supplier may be paired with
        // several platform suppliers, and its existing pairs and their documents stay valid.
        AWriter.Insert(net, local, 1, ANetName, QVariant());
        if (Differs(net, APrevNetId))
            write.StartDatePartner = AWriter.NewStartDate(local, 1);
        return write;
    });
}

TMappingWrite TCompanyMappingAccess::JoinSupplier(const QString& ALocalId, const QString& ANetId,
                                                  const QString& ANetName) const {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](const TMappingWriter& AWriter) {
        // Rows are removed by platform id, so other platform suppliers of the same local supplier
        // keep theirs. If net was already paired with local, that pair is written again below and
        // its headers aren't reset.
        AWriter.ResetRemovedPairs(1, AWriter.DeleteRows(1, QStringLiteral("RCOM_ID"), net), local, net);
        AWriter.Insert(net, local, 1, ANetName, 1);
        AWriter.DeleteStartDate(local, 1);
        return TMappingWrite{false, AWriter.NewStartDate(local, 1)};
    });
}

TMappingWrite TCompanyMappingAccess::AcceptClient(const QString& ANetId, const QString& ANetName,
                                                  const QString& ALocalId) const {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    return InTransaction([&](const TMappingWriter& AWriter) {
        // Both sides must be free, as the applicant may belong to another local client and the
        // chosen client to another platform company. With (L2, N9) and (L1, N7) stored, accepting
        // N9 for L1 removes both and resets L2's headers from N9 and L1's from N7. The second
        // delete no longer sees rows taken by the first, so no pair is listed twice.
        std::vector<TPair> removed = AWriter.DeleteRows(2, QStringLiteral("RCOM_ID"), net);
        for (TPair& pair : AWriter.DeleteRows(2, QStringLiteral("LCOM_ID"), local))
            removed.push_back(std::move(pair));
        AWriter.ResetRemovedPairs(2, removed, local, net);
        AWriter.Insert(net, local, 2, ANetName, 0);
        return TMappingWrite{false, AWriter.NewStartDate(local, 2)};
    });
}

void TCompanyMappingAccess::Cancel(int AKind, const QString& ALocalId, const QString& ANetId) const {
    const QString local = ALocalId.trimmed();
    const QString net = ANetId.trimmed();
    InTransaction([&](const TMappingWriter& AWriter) {
        std::vector<TPair> removed = AWriter.DeleteRows(AKind, QStringLiteral("RCOM_ID"), net);
        // Added by hand so that the given partner's start date and documents are handled even if
        // no mapping row exists any more.
        removed.push_back({local, net});
        QStringList done;
        for (const TPair& pair : removed) {
            // Handles each local partner once, ignoring case: several removed rows may name it,
            // and the pair added above usually repeats one of them.
            if (pair.Local.isEmpty() || done.contains(pair.Local, Qt::CaseInsensitive))
                continue;
            done << pair.Local;
            AWriter.DeleteStartDate(pair.Local, AKind);
            // Called without a platform id, so all unprocessed headers of the partner are reset,
            // not just those from net.
            AWriter.ResetDownloads(AKind, pair.Local);
        }
    });
}

void TCompanyMappingAccess::SetUpSaleData(const QStringList& ANetIds, bool AAllow) const {
    QStringList ids;
    for (const QString& id : ANetIds)
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    // With no ids left there is nothing to update, so no connection is taken and no IN filter is
    // built over an empty list.
    if (ids.isEmpty())
        return;
    const TPooledConn conn;
    const QList<TSqlBatchItem> items =
        UpdateStatements(conn.Dialect(), Mapping(), TSqlAssignments().Set("IsUpSaleData", AAllow ? 1 : 0),
                         TSqlFilter::Equal("COM_TYPE", 1) && TSqlFilter::In("RCOM_ID", ids));
    TSessionTransaction transaction(conn.Session());
    // The update may come as several statements; they share one transaction, so the permission
    // changes for all given suppliers or for none.
    DBAccess->ExcSqlBatch(conn.Session(), conn.Dialect(), items);
    transaction.Commit();
}

QString TCompanyMappingAccess::LocalIdOf(const QString& ANetId, int AKind) const {
    TDataSetPtr rows;
    GetDataEx(rows, Mapping(), QStringLiteral("LCOM_ID"), KindRows("RCOM_ID", ANetId.trimmed(), AKind));
    if (!rows || rows->IsEmpty())
        return {};
    // No sort order is requested, so if several rows match, which one comes first is up to the
    // database.
    rows->First();
    return rows->Fields(0).AsString().trimmed();
}

void TCompanyMappingAccess::GetClientPairs(TDataSetPtr& ARows) const {
    // The platform id is column 0 and the local id column 1, the reverse of the select in
    // DeleteRows; this matters to callers that read by index.
    GetDataEx(ARows, Mapping(), QStringLiteral("RCOM_ID, LCOM_ID"), TSqlFilter::Equal("COM_TYPE", 2));
}

} // namespace tessaro
