#pragma once

#include "fmLogViewBase.h"

namespace tessaro {

/// The error-log viewer: entries of T_Error_LOG, searched by their message.
class TfrmErrorInfo : public TfrmLogViewBase {
public:
    explicit TfrmErrorInfo(QWidget* AOwner = nullptr);
};

} // namespace tessaro
