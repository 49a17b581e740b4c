#pragma once

#include <QString>
#include <memory>
#include <mutex>

namespace tessaro {

/// A value percent-encoded for a web address (query value or path segment), so that it cannot add or
/// change a part of the address.
QString UrlEncoded(const QString& AValue);

/// The platform's web addresses that carry the login query.
class TURLUtils {
public:
    /// Keeps the user name and password digest of the login query.
    void InitURLParam(const QString& AUserName, const QString& APassDigest);
    /// "?userName=..&password=..", both values percent-encoded.
    QString LoginQuery() const;
    /// The help page: Param/Service "PublicWWW" (www when blank) + "/help.html".
    QString GetHelpURL() const;
    /// www + "/logout.html" + the login query.
    QString GetLogoutUrl() const;

private:
    mutable std::mutex m_mutex;
    QString m_userName;
    QString m_passDigest;
};

/// Filled by the composition root.
extern std::unique_ptr<TURLUtils> URLManager;

} // namespace tessaro
