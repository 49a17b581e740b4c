/*
 * Defines the process-wide session globals and the company-type tests; only the two window handles
 * are atomic.
 */
#include "Definition.h"

namespace tessaro {

std::atomic<THandle> MainFormHandle{0};
std::atomic<THandle> LogInFormHandle{0};
TLogInInfo LogInInfo;
// Position is the meaning here: index 1 is "CS" and index 7 "OT", so an inserted entry would shift
// the codes after it.
const TPDAMemo PDAMemo = {QString(),
                          QStringLiteral("CS"),
                          QStringLiteral("CT"),
                          QStringLiteral("YS"),
                          QStringLiteral("PE"),
                          QStringLiteral("DE"),
                          QStringLiteral("NB"),
                          QStringLiteral("OT")};
QString ERPVersion;
QString InternalVersion;
QString VersionSerial;
bool IsLowVersion = false;
QString ErpAppType;

// The match is on text, not number: " 1 " passes, "01" does not.
bool IsPublisher(const QString& ACompanyType) {
    return ACompanyType.trimmed() == u"1";
}

bool IsWholesaler(const QString& ACompanyType) {
    return ACompanyType.trimmed() == u"2";
}

bool IsRetailStore(const QString& ACompanyType) {
    return ACompanyType.trimmed() == u"3";
}

} // namespace tessaro
