#pragma once

#include <QString>
#include <QStringList>

namespace tessaro {

/// What a match asked of the mapping came to.
enum class TMappingResult {
    Done,
    /// The platform company already has a row of its kind (written by another writer meanwhile); nothing
    /// was written.
    AlreadyMatched,
};

/// The partner screens' writes of T_COMPANY_MAPPING. Each operation is one transaction over the mapping
/// rows, the partners' start dates and the downloaded documents that must go back to the analysis; the
/// settling run of a new start date starts only after the commit, and a failure raises with nothing
/// changed. Kinds: 1 supplier, 2 client.
class TCompanyMapping {
public:
    /// The partner of a downloaded document: the platform company's rows of that kind are replaced by
    /// one row; suppliers may report sales data, clients not.
    static void MatchDownloadPartner(const QString& ANetId, const QString& ANetName, const QString& ALocalId,
                                     int APartnerFlag);
    /// Hand match of a local client: its client rows are replaced by (net, local, 2, name); a start date
    /// when the platform id differs from APrevNetId. Refused when the platform client has a row.
    static TMappingResult MatchClient(const QString& ALocalId, const QString& ANetId, const QString& ANetName,
                                      const QString& APrevNetId);
    /// Hand match of a local supplier: one row (net, local, 1, name) with no reporting permission, added
    /// beside any other; a start date when the platform id differs from APrevNetId. Refused when the
    /// platform supplier has a row.
    static TMappingResult MatchSupplier(const QString& ALocalId, const QString& ANetId,
                                        const QString& ANetName, const QString& APrevNetId);
    /// Joint through an invite code: the platform supplier's rows are replaced by (net, local, 1, name, 1)
    /// and the local supplier's start date is written anew.
    static void JoinSupplier(const QString& ALocalId, const QString& ANetId, const QString& ANetName);
    /// An accepted client application: the applicant's and the chosen client's client rows are replaced by
    /// (net, local, 2, name, 0) with a new start date.
    static void AcceptClient(const QString& ANetId, const QString& ANetName, const QString& ALocalId);
    /// Ends a client's match: the rows of the platform client go, with the start dates of every local
    /// client they named, whose unprocessed downloaded orders and returns go back to the analysis. Then
    /// "frmLoadOrder" and "frmLoadTH" are refreshed and the main window recounts.
    static void CancelClient(const QString& ALocalId, const QString& ANetId);
    /// The same for a supplier and its downloaded allots ("frmLoadRation", supplier recount).
    static void CancelSupplier(const QString& ALocalId, const QString& ANetId);
    /// Sets the reporting permission of the platform suppliers' supplier rows; client rows keep theirs.
    static void SetUpSaleData(const QStringList& ANetIds, bool AAllow);

    /// The local partner matched to the platform company in that kind; empty when none.
    static QString LocalIdOf(const QString& ANetId, int AKind);
};

} // namespace tessaro
