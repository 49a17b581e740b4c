/*
 * Posts one fixed message to one window from a worker thread, sleeping after each post, so a stop
 * request can take one interval to be noticed.
 */
#include "threads/ProgressThread.h"

namespace tessaro {

TProgressThread::TProgressThread(THandle ATarget, unsigned AMsg, int AIntervalMs)
    : FTarget(ATarget), FMsg(AMsg), FIntervalMs(AIntervalMs) {
    SetCaption(QStringLiteral("进度"));
    SetName(QStringLiteral("TProgressThread"));
}

void TProgressThread::Run() {
    while (!Terminated()) {
        PostWindowMessage(FTarget, FMsg);
        QThread::msleep(static_cast<unsigned long>(FIntervalMs));
    }
}

} // namespace tessaro
