#pragma once

#include "logs/uFunctionUitls_Log.h"

#include <QString>
#include <exception>

namespace tessaro {

// Older names of LogKey and FailureText, kept while some forms still call them.

inline QString RandomLogId(const QString& APrefix) {
    return LogKey(APrefix);
}

inline QString ExceptionText(const std::exception& AError) {
    return FailureText(AError);
}

} // namespace tessaro
