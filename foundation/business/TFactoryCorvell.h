#pragma once

#include "CommonXMLInfo.h"
#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BuinessBase.h"
#include "platform/BusinessParamUtils.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace tessaro {

/// The platform side of partnerships with suppliers, and the local search copy of the ERP's suppliers.
class TFactoryCorvell : public TBusinessBase {
public:
    TFactoryCorvell();
    ~TFactoryCorvell() override;

    /// Column names of supplier rows; this class sets members 1 and 6 to 10, the adapter the others.
    TFactoryinfo FactoryInfoFields;

    // Data hooks, filled by the ERP adapter. Datasets handed back become the caller's.
    /// Filter condition for a supplier search.
    virtual QString DoSearchFactoryData(const TQryFactoryinfoFields& AFields);
    /// Filter condition for a search of unmatched suppliers.
    virtual QString DoSearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields);
    virtual void GetFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                                const QString& ACondition);
    /// ERP suppliers without a platform mapping.
    virtual void GetNoMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& ACondition);
    /// Suppliers mapped to the given platform partners.
    virtual void GetMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& AText);
    /// ERP suppliers whose name contains the text.
    virtual void GetLocalSupplier(std::unique_ptr<Dataset>& AData, const QString& AName);
    /// ERP suppliers with their mapping; the first dataset has the columns of members 0 and 2.
    virtual void GetLocalFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                                     const QString& ACondition);
    /// Whether an ERP supplier changed from the mark (inclusive; none: no lower bound) to now.
    virtual bool CheckFactoryInfoChange(const QString& AMark, const QString& ANow);
    /// Suppliers with books in purchase-return plans.
    virtual void PDAGetJhRejectPlan(std::unique_ptr<Dataset>& AData, const QString& AFilter1,
                                    const QString& AFilter2, const QString& AFilter3);
    /// ERP suppliers without a return plan.
    virtual void PDAGetFactoryData(std::unique_ptr<Dataset>& AData, const QString& AName, bool AFlag);

    QString SearchFactoryData(const TQryFactoryinfoFields& AFields);
    QString SearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields);

    /// Confirms a partnership with the company that issued the code; on an error reply its sub-error
    /// codes are appended to the list.
    bool EnsureInvite(const QString& AInviteCode, QStringList& AErrorCodes);
    /// Reads the company that issued the code into the record.
    bool InPutInvite(const QString& AInviteCode, QStringList& AErrorCodes, TCompanyInfo& ACompany);
    /// COMPANY_ID and COMPANY_NAME of every stored platform partner; empty on a failure (logged).
    void GetBussinessPartner(std::unique_ptr<Dataset>& AData);
    /// Replaces the supplier rows of t_erp_company with the ERP's suppliers when they changed.
    void SynErpFactoryByChange();
};

/// How one kind of ERP partner is copied into t_erp_company.
struct TErpCompanyCopy {
    QString MarkName;    ///< high-water row in KX_CONTEXT_PARAM
    QString CompanyType; ///< "1" suppliers, "2" clients
    QString IDField;     ///< id column of the rows
    QString NameField;   ///< name column of the rows
    std::function<bool(const QString& AMark, const QString& ANow)> Changed;
    /// Opens the partner rows; a null dataset counts as none.
    std::function<std::unique_ptr<Dataset>()> Rows;
};

/// The copy: when the kind changed since its mark and the ERP has partners of it, one transaction
/// replaces the kind's rows and moves the mark. With a change but no partner nothing is touched.
void SynErpCompanyByChange(const TErpCompanyCopy& ACopy);

/// The insert statements of a copy, many rows per statement; the rows (id, name) are trimmed and the
/// initials taken from the name.
QList<TSqlBatchItem> ErpCompanyInserts(Dataset& AData, const QString& AIDField, const QString& ANameField,
                                       const QString& ACompanyType);

/// A router call's reply for the partner operations: empty when the slot failed. With APost the call
/// is a POST with the up-error flag, else a GET.
QString PartnerRouterCall(const QString& AMethod, const TRouterParams& AParams, bool APost);

/// Appends the "code" of every sub-error of the reply's error object to the list.
void AppendSubErrorCodes(const TQVXMLBase& AReply, QStringList& AErrorCodes);

/// Logs a reply that is not well-formed XML under the routine; callers then report failure.
void LogMalformedReply(const QString& ARoutine, const QString& ATitle, const std::exception& AError);

extern std::unique_ptr<TFactoryCorvell> FactoryBussiness;

} // namespace tessaro
