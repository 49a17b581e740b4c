#pragma once

#include "threads/BaseThread.h"

namespace tessaro {

/// The data-reset task of the 8-minute timer. It resets nothing of its own: the timer's clean-up of the
/// active-thread list is the useful half of the reset.
class TReSetDataThread : public TBaseThread {
public:
    TReSetDataThread() {
        SetCaption(QStringLiteral("重置数据"));
        SetName(QStringLiteral("ReSetDataThread"));
    }
};

} // namespace tessaro
