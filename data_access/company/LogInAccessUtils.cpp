/*
 * Performs the platform login and reports it as one of three results. The request leaves through
 * the OnPostStrRemoteByLoargeEventEx callback, and an accepted reply is passed to ChangeLogInInfo
 * before LoggedIn is returned.
 */
#include "company/LogInAccessUtils.h"

#include "LogInXML.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"

namespace tessaro {

int TLogInAccess::LogIn(const QString& AUserName, const QString& APassWord) const {
    QStringList names{
        QStringLiteral("userName"),   QStringLiteral("password"),      QStringLiteral("osName"),
        QStringLiteral("osVersion"),  QStringLiteral("erpName"),       QStringLiteral("erpVersion"),
        QStringLiteral("pluginName"), QStringLiteral("pluginVersion"), QStringLiteral("macAddr")};
    // Paired with the names by position, nine entries each.
    QStringList values{AUserName,
                       APassWord,
                       UserEnvir.OSName,
                       UserEnvir.OSVersion,
                       UserEnvir.ERPName,
                       UserEnvir.ERPVersion,
                       UserEnvir.PluginName,
                       UserEnvir.PluginVersion,
                       QString()};
    QString reply;
    bool ok = false;
    int result = LogInResult::Failed;
    // Without an assigned callback ok stays false, so the result remains Failed.
    if (OnPostStrRemoteByLoargeEventEx)
        OnPostStrRemoteByLoargeEventEx(QStringLiteral("user.logon"), names, values, reply, ok, true, {});
    if (ok) {
        // A parse error raised here leaves the method at once: the login information is unchanged
        // and the log entry below is not written.
        const TLogInXML login(reply, ErrorClass<TXMLErrorMessage>);
        // Filled locally first, so a reply that fails LogInRet never reaches the shared login
        // information.
        TLogInInfo info;
        if (login.IsSuccess() && login.LogInRet(info)) {
            ChangeLogInInfo(info);
            result = LogInResult::LoggedIn;
        } else {
            result = LogInResult::Refused;
        }
    }
    // The reply carries the session id; the request, with the password digest, is never written.
    CreateLogInfoNoSql(QStringLiteral("LongInfRet"), QStringLiteral("LongInfRet"), QStringLiteral("登录返回"),
                       MaskSecrets(reply));
    return result;
}

std::unique_ptr<TLogInAccess> LogInAccess;

} // namespace tessaro
