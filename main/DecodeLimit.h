#pragma once

#include <QtGlobal>

namespace tessaro {

/// The decode limit of the URL-style replies in bytes, from the parameter file (Service/ReplyLimitMB, whole
/// megabytes); blank, unreadable or below 1 gives DefaultDecodeLimit (64 MB).
qsizetype ReadDecodeLimit();

} // namespace tessaro
