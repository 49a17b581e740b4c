#pragma once

#include "database/uDBUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QString>
#include <exception>

namespace tessaro {

/// A log id: the prefix followed by a random number, so that entries of one routine stay apart.
inline QString RandomLogId(const QString& APrefix) {
    return APrefix + QString::number(GetRandomCount(1));
}

/// The message of a failure as the logs show it: the database layer's own text, else what().
inline QString ExceptionText(const std::exception& AError) {
    if (const auto* db = dynamic_cast<const EDBError*>(&AError))
        return db->Message();
    return QString::fromUtf8(AError.what());
}

} // namespace tessaro
