#pragma once

#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// Results of TLogInAccess::LogIn.
namespace LogInResult {
inline constexpr int Failed = 0;   ///< no usable call: offline or the transport gave up
inline constexpr int LoggedIn = 1; ///< LogInInfo holds the account
inline constexpr int Refused = 2;  ///< the platform answered with an error reply, or with nothing
} // namespace LogInResult

/// The platform login ("user.logon").
class TLogInAccess : public TNetAccessBase {
public:
    /// Sends the user name, the password digest and the client description. On success LogInInfo is
    /// replaced as one step and its session id handed on (OnSetSessionIDEvent). Raises EXmlParseError for
    /// a reply that is not XML.
    int LogIn(const QString& AUserName, const QString& APassWord) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TLogInAccess> LogInAccess;

} // namespace tessaro
