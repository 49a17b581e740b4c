#include "AppTermination.h"

#include "threads/BaseThread.h"

#include <QCoreApplication>
#include <atomic>
#include <mutex>

namespace tessaro {

namespace {

constexpr int kStopWaitMs = 5000;

std::mutex handlerLock;
TTerminateHandler handler;
std::atomic<bool> terminating{false};

void DefaultTerminate() {
    ActiveThreadList.StopAllAndWait(kStopWaitMs);
    // Leaves every event loop, modal dialogs' included.
    QCoreApplication::exit(0);
}

} // namespace

void TerminateApplication() {
    if (terminating.exchange(true))
        return;
    TTerminateHandler current;
    {
        std::lock_guard lock(handlerLock);
        current = handler;
    }
    current ? current() : DefaultTerminate();
}

bool ApplicationTerminating() {
    return terminating.load();
}

void SetTerminateHandler(TTerminateHandler AHandler) {
    std::lock_guard lock(handlerLock);
    handler = std::move(AHandler);
    terminating = false;
}

} // namespace tessaro
