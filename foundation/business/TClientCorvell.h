#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "Definition.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// The platform side of partnerships with clients (invitation codes, partner lists, open requests),
/// ending partnerships of either kind, and the local search copy of the ERP's clients.
///
/// The invitation operations work on the partner forms' client lists, which hold the caller's
/// selection, id and name columns and the fixed columns IsSelect, RCOM_ID, Code, IsTemp, UpState and
/// ExpireTime.
class TClientCorvell : public TBusinessBase {
public:
    TClientCorvell();
    ~TClientCorvell() override;

    /// Column names of client rows; this class sets members 1, 4 and 9 to 14, the adapter the others.
    TNoMatchClient NoMatchClientFields;

    // Data hooks, filled by the ERP adapter. Datasets handed back become the caller's.
    virtual QString DoSearchClientData(const TQryClientFields& AFields);
    virtual QString DoSearchNoClientData(const TQryClientFields& AFields);
    virtual void GetClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition);
    virtual void GetNoMatchClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition);
    virtual void GetMatchClientData(std::unique_ptr<Dataset>& AData, const QString& AText);
    /// ERP clients with their mapping; the columns of members 0 and 2 among them.
    virtual void GetClientDataByLocal(std::unique_ptr<Dataset>& AData, const QString& ACondition);
    /// Whether an ERP client changed from the mark (inclusive; none: no lower bound) to now.
    virtual bool CheckClientInfoChange(const QString& AMark, const QString& ANow);
    virtual void GetClientSrc(std::unique_ptr<Dataset>& AData);
    virtual void GetClientInfoBySrc(std::unique_ptr<Dataset>& AData, const QString& ASourceID);

    QString SearchClientData(const TQryClientFields& AFields);
    QString SearchNoClientData(const TQryClientFields& AFields);

    /// Ends a partnership with a client or a supplier; sub-error codes of an error reply go to the list.
    bool CancelJoin(const QString& APartnerID, TCompanyType AKind, bool AForce, QStringList& AErrorCodes);
    /// Asks for invitation codes for the clients (ids and names joined by ",") and writes them into the
    /// selected rows of the list.
    TGetInviteCode CreateInviteCode(Dataset& AData, const QString& AIDs, const QString& ANames,
                                    const QString& AIDField);
    /// Applies a reply of "fellow.invitecode.get" to the list; false for an empty or unusable reply.
    bool UpdateClientInviteCodeStatus(Dataset& AData, const QString& AReply, const QString& AIDField);
    /// The selected clients that need a new code, as comma lists; false when a selected client still
    /// holds a valid code (it is left out).
    bool GetSelectCreInviteId(Dataset& AData, const QString& ASelectField, const QString& AIDField,
                              const QString& ANameField, QString& AIDs, QString& ANames);
    /// The selected clients' ids whose codes are cancelled; 0 when a selected client has no platform
    /// partner, else 1.
    int GetSelectCancelInviteId(Dataset& AData, const QString& ASelectField, const QString& AIDField,
                                QString& AIDs);
    /// The platform's partner companies of the condition's kind, appended to the dataset.
    void GetClientByNet(Dataset& AData, TCompanySearchCondition& ACondition);
    /// The same as id and name lists, which are replaced.
    void GetClientByNet(QStringList& AIDs, QStringList& ANames, TCompanySearchCondition& ACondition);
    /// Clients whose partnership request is still open, appended to the dataset.
    void GetNoAcceptClientByNet(Dataset& AData, TCompanySearchCondition& ACondition);
    /// Accepts or refuses a client's request.
    bool NotifyNoAcceptRet(const QString& AClientID, const QString& AAcceptStatus);
    /// Every stored platform partner company.
    void IniCompanyData(std::unique_ptr<Dataset>& AData);
    /// Replaces the client rows of t_erp_company with the ERP's clients when they changed.
    void SynErpClientByChange();
};

extern std::unique_ptr<TClientCorvell> ClientBussiness;

} // namespace tessaro
