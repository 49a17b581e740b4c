#pragma once

#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// Handheld users in kx_pda_user, which the handheld application reads to check its log-ons. Passwords
/// are stored as their MD5 digest (the form that application compares) and never leave this class:
/// failures raise EDBError with the digest masked, after an error-log entry.
class TPDAUserAccess : public TAccessBase {
public:
    /// Adds an active user whose id and creation time come from the server.
    void PDAAddUserInfo(const QString& AUserName, const QString& APassWord, const QString& AErpUserId) const;
    /// Sets the log-on and shown name and the ERP operator.
    bool PDAUpdateUserInfo(const QString& AUserId, const QString& AErpUserId, const QString& AName) const;
    /// Sets the password of the listed users (comma-separated, bare or quoted).
    bool PDAUpdateUserPassWord(const QString& AUserIds, const QString& APassWord) const;
    /// Marks the listed users deleted (status "2"); the rows stay.
    bool PDADeleteUserInfo(const QString& AUserIds) const;
    /// The active users whose user_name contains the filter ("%" and "_" are wildcards), with IsSelect and
    /// SelfMatch; password is always empty. The second text is not used.
    void PDAGetUserManage(std::unique_ptr<Dataset>& ADataSet, const QString& AUserName,
                          const QString& AUnused) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TPDAUserAccess> PDAUserAccess;

} // namespace tessaro
