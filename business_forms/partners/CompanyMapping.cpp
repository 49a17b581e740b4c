/*
 * Carries out the partner matches by pairing a database write with what must follow it. The writes
 * go through a temporary TCompanyMappingAccess; matches and joins then pass the outcome to Settle,
 * which starts the maintenance run, while cancellations refresh the affected screens and ask the
 * main window to recount. Kind 1 stands for suppliers and 2 for clients throughout.
 */
#include "partners/CompanyMapping.h"

#include "WindowMessageDispatcher.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmUpOrLoadFunction.h"
#include "partners/CompanyMappingAccessUtils.h"
#include "partners/PartnerListRules.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

namespace tessaro {

namespace {

/// Starts the settling run of a start date the committed write renewed.
TMappingResult Settle(const TMappingWrite& AWrite, int AKind) {
    // Refusal is tested first, so a refused match never starts a run.
    if (AWrite.Refused)
        return TMappingResult::AlreadyMatched;
    // An empty partner means that no start date was renewed, and the match is still reported as
    // Done.
    if (!AWrite.StartDatePartner.isEmpty())
        TMatchMaintenance{AWrite.StartDatePartner, AKind}.Start();
    return TMappingResult::Done;
}

} // namespace

// Skips Settle, so no maintenance run is started from here.
void TCompanyMapping::MatchDownloadPartner(const QString& ANetId, const QString& ANetName,
                                           const QString& ALocalId, int APartnerFlag) {
    TCompanyMappingAccess().ReplaceNetRows(ANetId, ANetName, ALocalId, APartnerFlag);
}

TMappingResult TCompanyMapping::MatchClient(const QString& ALocalId, const QString& ANetId,
                                            const QString& ANetName, const QString& APrevNetId) {
    return Settle(TCompanyMappingAccess().MatchClient(ALocalId, ANetId, ANetName, APrevNetId), 2);
}

TMappingResult TCompanyMapping::MatchSupplier(const QString& ALocalId, const QString& ANetId,
                                              const QString& ANetName, const QString& APrevNetId) {
    return Settle(TCompanyMappingAccess().MatchSupplier(ALocalId, ANetId, ANetName, APrevNetId), 1);
}

void TCompanyMapping::JoinSupplier(const QString& ALocalId, const QString& ANetId, const QString& ANetName) {
    // The result is dropped because the method returns nothing; Settle is called for the run it
    // may start.
    Settle(TCompanyMappingAccess().JoinSupplier(ALocalId, ANetId, ANetName), 1);
}

void TCompanyMapping::AcceptClient(const QString& ANetId, const QString& ANetName, const QString& ALocalId) {
    Settle(TCompanyMappingAccess().AcceptClient(ANetId, ANetName, ALocalId), 2);
}

void TCompanyMapping::CancelClient(const QString& ALocalId, const QString& ANetId) {
    // The write comes first so that the refreshed forms read the new state; if it throws, neither
    // refresh nor recount happens.
    TCompanyMappingAccess().Cancel(2, ALocalId, ANetId);
    RefreshFormByName(QStringLiteral("frmLoadOrder"));
    RefreshFormByName(QStringLiteral("frmLoadTH"));
    SendToMainForm(WM_RECOUNT_CLIENT_NOMATCH);
}

void TCompanyMapping::CancelSupplier(const QString& ALocalId, const QString& ANetId) {
    TCompanyMappingAccess().Cancel(1, ALocalId, ANetId);
    RefreshFormByName(QStringLiteral("frmLoadRation"));
    SendToMainForm(WM_RECOUNT_SUPPLIER_NOMATCH);
}

void TCompanyMapping::SetUpSaleData(const QStringList& ANetIds, bool AAllow) {
    TCompanyMappingAccess().SetUpSaleData(ANetIds, AAllow);
}

QString TCompanyMapping::LocalIdOf(const QString& ANetId, int AKind) {
    return TCompanyMappingAccess().LocalIdOf(ANetId, AKind);
}

} // namespace tessaro
