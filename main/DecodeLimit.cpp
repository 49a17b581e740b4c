#include "DecodeLimit.h"

#include "ComUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro {

qsizetype ReadDecodeLimit() {
    constexpr qsizetype megabyte = 1024 * 1024;
    try {
        bool ok = false;
        const qlonglong value = ReadParamValue(u"Service", u"ReplyLimitMB").trimmed().toLongLong(&ok);
        // Above 1 TB the value is a typing error, not a limit.
        if (ok && value >= 1 && value <= 1024 * 1024)
            return static_cast<qsizetype>(value) * megabyte;
    } catch (const std::exception& e) {
        // An unreadable parameter file is the start check's business; the limit keeps its default.
        CreateErrorLogInfo(nullptr, LogKey("ReadDecodeLimit"), QStringLiteral("ReadDecodeLimit"),
                           QStringLiteral("ReplyLimitMB"), QString::fromUtf8(e.what()), false);
    }
    return DefaultDecodeLimit;
}

} // namespace tessaro
