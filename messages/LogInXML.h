#pragma once

#include "Definition.h"
#include "QVXMLBaseUtils.h"

namespace tessaro {

/// Reply of "user.logon".
class TLogInXML : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;

    /// Fills LogInInfo from the root's attributes (empty where one is missing); false, and LogInInfo
    /// unchanged, when the document has no root.
    bool LogInRet();
    /// The same into a record of the caller's; AInfo is untouched when the document has no root.
    bool LogInRet(TLogInInfo& AInfo) const;
};

} // namespace tessaro
