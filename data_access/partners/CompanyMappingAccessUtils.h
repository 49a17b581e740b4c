#pragma once

#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// What a write of the partner mapping came to.
struct TMappingWrite {
    /// The platform company already had a row of its kind (written by another writer meanwhile); nothing
    /// was written.
    bool Refused = false;
    /// The local partner whose start date was written anew; its settling run is the caller's to start,
    /// now that the write is committed. Empty when no start date was written.
    QString StartDatePartner;
};

/// T_COMPANY_MAPPING and what hangs on a mapping: the partners' start dates and the unprocessed downloaded
/// documents that go back to the analysis when a pair is removed. Each write is one transaction; a failure
/// raises with nothing changed. Kinds: 1 supplier, 2 client.
class TCompanyMappingAccess : public TAccessBase {
public:
    /// The platform company's rows of that kind are replaced by one row; suppliers may report sales data,
    /// clients not.
    void ReplaceNetRows(const QString& ANetId, const QString& ANetName, const QString& ALocalId,
                        int AKind) const;
    /// Refused when the platform client has a row; else the local client's client rows are replaced by
    /// (net, local, 2, name), with a start date when the platform id differs from APrevNetId.
    TMappingWrite MatchClient(const QString& ALocalId, const QString& ANetId, const QString& ANetName,
                              const QString& APrevNetId) const;
    /// Refused when the platform supplier has a row; else one row (net, local, 1, name) with no reporting
    /// permission beside any other, with a start date when the platform id differs from APrevNetId.
    TMappingWrite MatchSupplier(const QString& ALocalId, const QString& ANetId, const QString& ANetName,
                                const QString& APrevNetId) const;
    /// The platform supplier's rows are replaced by (net, local, 1, name, 1); the start date is written anew.
    TMappingWrite JoinSupplier(const QString& ALocalId, const QString& ANetId, const QString& ANetName) const;
    /// The applicant's and the chosen client's client rows are replaced by (net, local, 2, name, 0) with a
    /// new start date.
    TMappingWrite AcceptClient(const QString& ANetId, const QString& ANetName, const QString& ALocalId) const;
    /// Removes the rows of the platform company of that kind, with the start dates of every local partner
    /// they named; those partners' unprocessed downloaded documents go back to the analysis.
    void Cancel(int AKind, const QString& ALocalId, const QString& ANetId) const;
    /// Sets the reporting permission of the platform suppliers' supplier rows; client rows keep theirs.
    void SetUpSaleData(const QStringList& ANetIds, bool AAllow) const;

    /// The local partner matched to the platform company in that kind; empty when none.
    QString LocalIdOf(const QString& ANetId, int AKind) const;
    /// RCOM_ID and LCOM_ID of every client row, read-only.
    void GetClientPairs(TDataSetPtr& ARows) const;
};

} // namespace tessaro
