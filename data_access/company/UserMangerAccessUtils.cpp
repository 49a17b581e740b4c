/*
 * Manages the platform's users, the clients granted to them and the log-on log through router
 * calls, and prepares the empty datasets that hold the results. A caller first opens a dataset
 * with one of the Ini methods, then passes it to a query, which adds the parsed rows. Most calls
 * run through TracedPost, which logs the reply and filters out empty ones; the two grant-saving
 * methods and the log-on search call the router directly. Changes report success as a bool, while
 * queries return nothing and leave the dataset alone when the call or the reply fails.
 */
#include "company/UserMangerAccessUtils.h"

#include "CommonXMLInfo.h"
#include "UserInfoXML.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

namespace {

// Router POST with its trace entry, written whether or not the call succeeded.
bool TracedPost(const QString& AMethod, const TRouterParams& AParams, const QString& ARoutine,
                const QString& ATitle, QString& AReply) {
    const bool ok = access::RouterPost(AMethod, AParams, AReply);
    CreateLogInfoNoSql(ARoutine, ARoutine, ATitle, AReply);
    // An empty reply is turned into a failure here, so callers can hand AReply to a parser without
    // testing it again.
    return ok && !AReply.isEmpty();
}

// Adds one "code;message" entry per sub-error, so code 12 with message "name taken" becomes
// "12;name taken". The list is not cleared first: entries from an earlier call stay unless the
// caller empties it. A successful reply, or one without an error object, adds nothing.
void AddSubErrors(const TQVXMLBase& AReply, QStringList& AErrors) {
    if (AReply.IsSuccess() || !AReply.ErrorObject())
        return;
    for (const QVXmlNode& sub : AReply.ErrorObject()->SubErrors())
        AErrors << sub.attribute(u"code") + u';' + sub.attribute(u"message");
}

// Parses and judges the reply in one step, for callers that need only yes or no and pass on no
// error texts.
bool Successful(const QString& AReply, TXMLErrorClass AErrorClass) {
    const TCommResponseInfo info(AReply, AErrorClass);
    return info.CheckSuccessful();
}

// The condition 1 = 0 is never true, so the query yields the table's columns without any row. The
// dataset the pointer held before is released by the assignment.
void OpenLayout(std::unique_ptr<Dataset>& ADataSet, const QString& ATable) {
    ADataSet = DBAccess->OpenDataSetEx("SELECT * FROM " + ATable + " WHERE 1 = 0");
}

} // namespace

// False with nothing added to AErrors can mean that no reply arrived, so the caller needs a
// message of its own for that case.
bool TUserManager::AddUser(const TUserInfo& AUser, QStringList& AErrors) const {
    QString reply;
    if (!TracedPost(QStringLiteral("user.add"),
                    TRouterParams{{"userName", AUser.UserName},
                                  {"password", AUser.PassWord},
                                  {"realName", AUser.RealName},
                                  {"qq", AUser.QQ},
                                  {"mobile", AUser.Mobile},
                                  {"email", AUser.Email},
                                  {"roleIds", AUser.RoleIds}},
                    QStringLiteral("AddUser"), QStringLiteral("新增用户"), reply))
        return false;
    const TAddUserRspXML info(reply, ErrorClass<TAddUserErrorXML>);
    // Can run before the result is known to be good, because AddSubErrors does nothing for a
    // successful reply.
    AddSubErrors(info, AErrors);
    return info.IsSuccess();
}

bool TUserManager::UpdateUserInfo(const TUserInfo& AUser, QStringList& AErrors) const {
    QString reply;
    if (!TracedPost(QStringLiteral("user.update"),
                    TRouterParams{{"userId", AUser.UserId},
                                  {"realName", AUser.RealName},
                                  {"qq", AUser.QQ},
                                  {"mobile", AUser.Mobile},
                                  {"email", AUser.Email},
                                  {"roleIds", AUser.RoleIds}},
                    QStringLiteral("UpdateUserInfo"), QStringLiteral("更新用户信息"), reply))
        return false;
    const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
    // Success is judged by CheckSuccessful here, while AddSubErrors looks at IsSuccess. A reply
    // that passes the second but not the first therefore gives false without any error entry.
    if (info.CheckSuccessful())
        return true;
    AddSubErrors(info, AErrors);
    return false;
}

bool TUserManager::DeleteData(const QString& AUserIds) const {
    // Trimming serves the test only: a list of blanks is refused, while any other list is sent
    // exactly as given.
    if (AUserIds.trimmed().isEmpty())
        return false;
    QString reply;
    // The && matters: the reply is parsed only after TracedPost has confirmed that there is one.
    return TracedPost(QStringLiteral("user.delete"), TRouterParams{{"userIds", AUserIds}},
                      QStringLiteral("DeleteUserData"), QStringLiteral("删除用户信息"), reply) &&
           Successful(reply, ErrorClass<TCommResponseInfoErr>);
}

bool TUserManager::UpdateUserState(const QString& AUserIds, const QString& AStatus) const {
    QString reply;
    return TracedPost(QStringLiteral("user.status.update"),
                      TRouterParams{{"userIds", AUserIds}, {"status", AStatus}},
                      QStringLiteral("UpdateUserState"), QStringLiteral("更新用户状态"), reply) &&
           Successful(reply, ErrorClass<TCommResponseInfoErr>);
}

// The password rule is not applied here, since the value is already a digest. CheckUserPassWord
// has to be run on the typed text before the digest is made.
bool TUserManager::ReSetPassWord(const QString& AUserIds, const QString& ANewPassWord) const {
    if (AUserIds.isEmpty() || ANewPassWord.isEmpty())
        return false;
    QString reply;
    return TracedPost(QStringLiteral("user.password.reset"),
                      TRouterParams{{"userIds", AUserIds}, {"newPassword", ANewPassWord}},
                      QStringLiteral("ReSetPassWord"), QStringLiteral("重置用户密码"), reply) &&
           Successful(reply, ErrorClass<TCommResponseInfoErr>);
}

// Gives no sign of failure: after a failed call or an error reply the dataset is as it was, which
// looks the same as a page without users.
void TUserManager::QueryUserInfo(Dataset& ADataSet, const TUserCondition& ACondition) const {
    QString reply;
    if (!TracedPost(QStringLiteral("user.query"),
                    TRouterParams{{"realName", ACondition.RealName},
                                  {"userName", ACondition.UserName},
                                  {"pageNo", ACondition.PageNo},
                                  {"pageSize", ACondition.PageSize}},
                    QStringLiteral("QueryUserInfo"), QStringLiteral("查询用户信息"), reply))
        return;
    const TQueryUserInfoXML info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetUserInfo(ADataSet);
}

void TUserManager::GetUserInfoById(const QString& AUserId, Dataset& ADataSet) const {
    if (AUserId.isEmpty())
        return;
    QString reply;
    if (!TracedPost(QStringLiteral("user.get"), TRouterParams{{"userId", AUserId}},
                    QStringLiteral("GetUserInfo"), QStringLiteral("据userId获取一个用户数据"), reply))
        return;
    const TGetUserInfoXML info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetUserInfo(ADataSet);
}

// The search condition is read through its accessor methods, and paging is left to the caller:
// each call fetches the one page named in it.
void TUserManager::GetUserClient(Dataset& ADataSet, const QString& AUserId,
                                 const TCompanySearchCondition& ACondition) const {
    QString reply;
    if (!TracedPost(QStringLiteral("user.client.query"),
                    TRouterParams{{"userId", AUserId},
                                  {"clientName", ACondition.ClientName()},
                                  {"pageNo", ACondition.PageNo()},
                                  {"pageSize", ACondition.PageSize()},
                                  {"province", ACondition.Province()},
                                  {"city", ACondition.City()}},
                    QStringLiteral("GetUserClient"), QStringLiteral("取分配的客户"), reply))
        return;
    const TGetDistributionClient info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetDistriClient(ADataSet);
}

// Delegates to the overload above so that both share the parameters, the log entry and the
// parsing.
void TUserManager::GetUserClient(Dataset& ADataSet, const TCompanySearchCondition& ACondition) const {
    GetUserClient(ADataSet, QString(), ACondition);
}

bool TUserManager::SaveDistriClient(const QString& AUserId, const QString& AClientIds,
                                    const QString& AAll) const {
    QString reply;
    // Bypasses TracedPost, so this method writes no trace entry and has to test for an empty reply
    // itself.
    if (!access::RouterPost(
            QStringLiteral("user.client.grant"),
            TRouterParams{{"userId", AUserId}, {"isGrantedAll", AAll}, {"clientIds", AClientIds}}, reply) ||
        reply.isEmpty())
        return false;
    return Successful(reply, ErrorClass<TXMLErrorMessage>);
}

void TUserManager::GetUserByClinet(Dataset& ADataSet, const QString& AClientCompanyId) const {
    QString reply;
    // The fellowType must stay the same as in SaveDistriUserByClient, otherwise the users read
    // here would not be the ones saved there.
    if (!TracedPost(QStringLiteral("fellow.manager.get"),
                    TRouterParams{{"fellowCompanyId", AClientCompanyId}, {"fellowType", "2"}},
                    QStringLiteral("GetUserByClinet"), QStringLiteral("取客户的负责人"), reply))
        return;
    const TGetDistriUserByClient info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetDistriUserByClient(ADataSet);
}

bool TUserManager::SaveDistriUserByClient(const QString& AClientCompanyId, const QString& AUserIds) const {
    QString reply;
    if (!access::RouterPost(
            QStringLiteral("fellow.manager.update"),
            TRouterParams{{"fellowCompanyId", AClientCompanyId}, {"fellowType", "2"}, {"userIds", AUserIds}},
            reply) ||
        reply.isEmpty())
        return false;
    return Successful(reply, ErrorClass<TCommResponseInfoErr>);
}

// The condition is not const because the search writes the total back into it.
void TUserManager::SearchLogOnLog(Dataset& ADataSet, TLogOnLogSearchCondition& ACondition) const {
    QString reply;
    if (!access::RouterGet(QStringLiteral("user.logonlog.query"),
                           TRouterParams{{"userName", ACondition.UserName},
                                         {"logonIp", ACondition.LogonIp},
                                         {"beginLogonTime", ACondition.BeginLogonTime},
                                         {"endLogonTime", ACondition.EndLogonTime},
                                         {"pageNo", ACondition.PageNo},
                                         {"pageSize", ACondition.PageSize}},
                           reply) ||
        reply.isEmpty())
        return;
    const TUserLogOnLog info(reply, ErrorClass<TXMLErrorMessage>);
    if (!info.IsSuccess())
        return;
    info.GetData(ADataSet);
    // Set only after a successful reply. On every earlier return the previous total remains, so a
    // caller reusing the condition must not take it for the result of the new search.
    ACondition.TotalResult = info.GetTotalResult();
}

void TUserManager::IniUserData(std::unique_ptr<Dataset>& ADataSet) const {
    // The join exists only to lend the four working columns of the temp table to the user columns;
    // with no rows selected, it never has to match anything.
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT a.*, t.IsSelect, t.SelfMatch, t.UpState, t.Memo FROM " + DataTable->GetT_UserInfo() +
        " a LEFT JOIN " + DataTable->GetKX_Temp() + " t ON t.TempUniqueID = a.UserID WHERE 1 = 0");
}

// Opens two separate datasets, so filling one leaves the other empty. Unlike the overload above,
// neither gets the four working columns.
void TUserManager::IniUserData(std::unique_ptr<Dataset>& ADataSet1,
                               std::unique_ptr<Dataset>& ADataSet2) const {
    OpenLayout(ADataSet1, DataTable->GetT_UserInfo());
    OpenLayout(ADataSet2, DataTable->GetT_UserInfo());
}

void TUserManager::IniCompanyData(std::unique_ptr<Dataset>& ADataSet1,
                                  std::unique_ptr<Dataset>& ADataSet2) const {
    OpenLayout(ADataSet1, DataTable->GetT_COMPANY());
    OpenLayout(ADataSet2, DataTable->GetT_COMPANY());
}

void TUserManager::IniUserLogOnLogData(std::unique_ptr<Dataset>& ADataSet) const {
    OpenLayout(ADataSet, DataTable->GetT_Logon_Log());
}

// Needs no instance and changes nothing. "abc_1" fails with 5 characters, "abc_12" passes with 6,
// and "abc-12" fails because of the hyphen.
bool TUserManager::CheckUserPassWord(const QString& APassWord) {
    if (APassWord.size() < 6 || APassWord.size() > 50)
        return false;
    for (const QChar c : APassWord) {
        const char16_t u = c.unicode();
        // Explicit ranges keep the rule to ASCII; QChar::isLetterOrNumber would also let accented
        // letters and Chinese characters through.
        const bool ok =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Holds null until it is assigned, so no caller may use it before then.
std::unique_ptr<TUserManager> UserManagerAccess;

} // namespace tessaro
