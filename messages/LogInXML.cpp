#include "LogInXML.h"

#include "Definition.h"

namespace tessaro {

bool TLogInXML::LogInRet() {
    const QVXmlNode r = root();
    if (!r)
        return false;
    LogInInfo.companyId = r.attribute(u"companyId");
    LogInInfo.sessionId = r.attribute(u"sessionId");
    LogInInfo.companyType = r.attribute(u"companyType");
    LogInInfo.companyName = r.attribute(u"companyName");
    LogInInfo.userId = r.attribute(u"userId");
    LogInInfo.isAdmin = r.attribute(u"isAdmin");
    LogInInfo.isP2P = r.attribute(u"isP2P");
    return true;
}

} // namespace tessaro
