#pragma once

#include "WindowMessageDispatcher.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"

namespace tessaro {

/// Posts a message to a window at an interval until terminated, so that the window's thread, busy
/// with long work, keeps handling its messages. Not in the active-thread list: it is part of the GUI,
/// not a task.
class TProgressThread : public TBaseThread {
public:
    explicit TProgressThread(THandle ATarget, unsigned AMsg = WM_MAIN_PROGRESS_PUMP, int AIntervalMs = 100);

protected:
    void Run() override;

private:
    const THandle FTarget;
    const unsigned FMsg;
    const int FIntervalMs;
};

} // namespace tessaro
