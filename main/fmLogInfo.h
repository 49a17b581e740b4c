#pragma once

#include "fmLogViewBase.h"

namespace tessaro {

/// The message-log viewer: platform exchanges of T_MSG_LOG, searched by their title.
class TfrmLogInfo : public TfrmLogViewBase {
public:
    explicit TfrmLogInfo(QWidget* AOwner = nullptr);
};

} // namespace tessaro
