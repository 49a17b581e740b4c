/*
 * Ends the program once, through an installed handler or the default one, and keeps the single
 * deadline that the waits on the way out share. The handler and the deadline are guarded by
 * handlerLock; the terminating flag is atomic.
 */
#include "AppTermination.h"

#include "threads/BaseThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace tessaro {

namespace {

constexpr int kStopWaitMs = 5000;

std::mutex handlerLock;
TTerminateHandler handler;
std::atomic<bool> terminating{false};
std::optional<QDeadlineTimer> stopDeadline; // under handlerLock

void DefaultTerminate() {
    ActiveThreadList.StopAllAndWait(StopWaitLeftMs());
    // Leaves every event loop, modal dialogs' included.
    QCoreApplication::exit(0);
}

} // namespace

void TerminateApplication() {
    // The exchange lets just one of several simultaneous callers through.
    if (terminating.exchange(true))
        return;
    TTerminateHandler current;
    {
        // The handler is copied and run outside the lock, because DefaultTerminate takes the same
        // lock in StopWaitLeftMs and would deadlock.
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
    stopDeadline.reset();
}

void StartStopWait() {
    std::lock_guard lock(handlerLock);
    stopDeadline = QDeadlineTimer(kStopWaitMs);
}

int StopWaitLeftMs() {
    std::lock_guard lock(handlerLock);
    if (!stopDeadline)
        stopDeadline = QDeadlineTimer(kStopWaitMs);
    // 1200 ms after the start about 3800 are left; once expired, 0.
    return static_cast<int>(std::max<qint64>(0, stopDeadline->remainingTime()));
}

} // namespace tessaro
