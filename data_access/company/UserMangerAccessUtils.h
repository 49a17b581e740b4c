#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// A log-on log search.
struct TLogOnLogSearchCondition {
    QString BeginLogonTime, EndLogonTime;
    QString LogonIp;
    QString UserName;
    QString PageNo, PageSize;
    int TotalResult = 0; // set by the search
};

/// The company's platform users, their client grants and the log-on log, and the local password rule.
/// Every reader appends to the caller's dataset; nothing is stored locally.
class TUserManager : public TAccessBase {
public:
    /// Creates the user (PassWord carries the digest); an error reply adds "code;message" per sub-error.
    bool AddUser(const TUserInfo& AUser, QStringList& AErrors) const;
    /// Changes everything but the log-on name and the password.
    bool UpdateUserInfo(const TUserInfo& AUser, QStringList& AErrors) const;
    /// False without a call when the ids are blank.
    bool DeleteData(const QString& AUserIds) const;
    bool UpdateUserState(const QString& AUserIds, const QString& AStatus) const;
    /// Sets the password digest of the users; false without a call for empty ids or password.
    bool ReSetPassWord(const QString& AUserIds, const QString& ANewPassWord) const;
    void QueryUserInfo(Dataset& ADataSet, const TUserCondition& ACondition) const;
    /// Nothing for an empty id.
    void GetUserInfoById(const QString& AUserId, Dataset& ADataSet) const;
    /// The clients granted to the user.
    void GetUserClient(Dataset& ADataSet, const QString& AUserId,
                       const TCompanySearchCondition& ACondition) const;
    /// The clients of the logged-in user.
    void GetUserClient(Dataset& ADataSet, const TCompanySearchCondition& ACondition) const;
    bool SaveDistriClient(const QString& AUserId, const QString& AClientIds, const QString& AAll) const;
    /// The users in charge of a client.
    void GetUserByClinet(Dataset& ADataSet, const QString& AClientCompanyId) const;
    bool SaveDistriUserByClient(const QString& AClientCompanyId, const QString& AUserIds) const;
    void SearchLogOnLog(Dataset& ADataSet, TLogOnLogSearchCondition& ACondition) const;

    /// The empty user list with IsSelect, SelfMatch, UpState and Memo.
    void IniUserData(std::unique_ptr<Dataset>& ADataSet) const;
    void IniUserData(std::unique_ptr<Dataset>& ADataSet1, std::unique_ptr<Dataset>& ADataSet2) const;
    void IniCompanyData(std::unique_ptr<Dataset>& ADataSet1, std::unique_ptr<Dataset>& ADataSet2) const;
    void IniUserLogOnLogData(std::unique_ptr<Dataset>& ADataSet) const;
    /// 6 to 50 characters, each an ASCII letter, a digit or "_".
    static bool CheckUserPassWord(const QString& APassWord);
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TUserManager> UserManagerAccess;

} // namespace tessaro
