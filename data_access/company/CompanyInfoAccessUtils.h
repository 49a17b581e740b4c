#pragma once

#include "CompanyServiceXMLInfo.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// The outcome of a registration.
enum class TEnumAddCompanyRet {
    RetDefault,        // no answer, or accepted without a new company
    RetSuccess,        // the company was created
    RetInvalidImgCode, // the picture verification code was wrong
    RetCheckError,     // the registration data were rejected
};

/// Registration of a new company and the company profile on the platform; touches no local table.
class TCompanyInfoAccess : public TNetAccessBase {
public:
    /// "company.add" with the user name, the password digest, the typed code and the picture's token.
    TEnumAddCompanyRet DoAddCompany(const QString& AUserName, const QString& APassWordDigest,
                                    const QString& AVerifyImageCode, const QString& AVerifyImageToken,
                                    const TCompanyInfoStruct& AProfile) const;
    /// Reads that company's profile into AProfile; false (AProfile unchanged) for an empty id, a failed
    /// call or a reply about another company.
    bool DoGetCompany(const QString& ACompanyId, TCompanyInfoStruct& AProfile) const;
    /// Sends the editable members of the logged-in company's profile; true when confirmed.
    bool DoUpdateCompany(const TCompanyInfoStruct& AProfile) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TCompanyInfoAccess> CompanyInfoAccess;

} // namespace tessaro
