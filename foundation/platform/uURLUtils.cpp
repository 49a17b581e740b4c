/*
 * Builds the addresses of the platform's help and logout pages, the latter with the user name and
 * password digest that InitURLParam stored under the mutex.
 */
#include "platform/uURLUtils.h"

#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QUrl>

namespace tessaro {

std::unique_ptr<TURLUtils> URLManager;

QString UrlEncoded(const QString& AValue) {
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

void TURLUtils::InitURLParam(const QString& AUserName, const QString& APassDigest) {
    std::lock_guard lock(m_mutex);
    m_userName = AUserName;
    m_passDigest = APassDigest;
}

// Both values go into one arg call. The name "a/b" is encoded as "a%2Fb", and a second, chained
// call would put the digest into its "%2".
QString TURLUtils::LoginQuery() const {
    std::lock_guard lock(m_mutex);
    // Encoded so that a user name cannot add or change a parameter of the address.
    return QStringLiteral("?userName=%1&password=%2").arg(UrlEncoded(m_userName), UrlEncoded(m_passDigest));
}

QString TURLUtils::GetHelpURL() const {
    QString base = ReadParamValue(u"Service", u"PublicWWW").trimmed();
    if (base.isEmpty())
        base = www;
    // The path added below brings its own slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/help.html");
}

QString TURLUtils::GetLogoutUrl() const {
    return www + QStringLiteral("/logout.html") + LoginQuery();
}

} // namespace tessaro
