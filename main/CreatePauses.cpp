/*
 * Reads two pause lengths and hands them to the global numbering and creation objects. It has to
 * run after these exist: an object that is missing is passed over and its parameter is not read.
 */
#include "CreatePauses.h"

#include "CreateTableWork.h"
#include "MaxID.h"
#include "business/CreateTableUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "settings/uFunctionUitls_Param.h"

#include <algorithm>
#include <chrono>

namespace tessaro {

namespace {

// Negative numbers count as no pause and text that is not a whole number gives ADefault: with a
// default of 200, "-5" gives 0 ms and "abc" gives 200 ms.
std::chrono::milliseconds PauseValue(QStringView AName, int ADefault) {
    try {
        bool ok = false;
        const int value = ReadParamValue(u"OtherSet", AName).trimmed().toInt(&ok);
        return std::chrono::milliseconds(ok ? std::max(0, value) : ADefault);
    } catch (const std::exception& e) {
        // An unreadable parameter file is the start check's business; the pauses keep their defaults.
        CreateErrorLogInfo(nullptr, LogKey("ApplyCreatePauses"), QStringLiteral("ApplyCreatePauses"),
                           AName.toString(), QString::fromUtf8(e.what()), false);
        return std::chrono::milliseconds(ADefault);
    }
}

} // namespace

void ApplyCreatePauses() {
    if (erp::MaxID)
        erp::MaxID->SetPause(PauseValue(u"CreateNumberPause", 200));
    // The cast gives null for an empty pointer and for another implementation, which then keeps
    // its own pause.
    if (auto* work = dynamic_cast<erp::TCreateTableWork*>(CreateTableWork.get()))
        work->SetCodePause(PauseValue(u"CreateCodePause", 10));
}

} // namespace tessaro
