/*
 * Copies the logon reply's root attributes into a session record, by default the global LogInInfo,
 * field by field and without a lock.
 */
#include "LogInXML.h"

#include "Definition.h"

namespace tessaro {

bool TLogInXML::LogInRet() {
    return LogInRet(LogInInfo);
}

bool TLogInXML::LogInRet(TLogInInfo& AInfo) const {
    const QVXmlNode r = root();
    if (!r)
        return false;
    // Missing attributes overwrite too, so nothing survives from an earlier logon.
    AInfo.companyId = r.attribute(u"companyId");
    AInfo.sessionId = r.attribute(u"sessionId");
    AInfo.companyType = r.attribute(u"companyType");
    AInfo.companyName = r.attribute(u"companyName");
    AInfo.userId = r.attribute(u"userId");
    AInfo.isAdmin = r.attribute(u"isAdmin");
    AInfo.isP2P = r.attribute(u"isP2P");
    return true;
}

} // namespace tessaro
