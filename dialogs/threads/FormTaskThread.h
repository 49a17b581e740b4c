#pragma once

#include "threads/BaseThread.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace tessaro {

/// One platform call of a form on a worker: the work runs on the thread, then the completion runs on
/// the receiver's (GUI) thread, unless the receiver is gone by then. A failing work is logged and still
/// completes, so a form never stays waiting.
class TFormTaskThread : public TBaseThread {
public:
    TFormTaskThread(QObject* AReceiver, std::function<void()> AWork, std::function<void()> ADone);

    /// Lists the task in the active-thread list under the caption and starts it.
    static void Launch(QObject* AReceiver, const QString& ACaption, std::function<void()> AWork,
                       std::function<void()> ADone);

protected:
    void Run() override;

private:
    QPointer<QObject> FReceiver;
    std::function<void()> FWork;
    std::function<void()> FDone;
};

} // namespace tessaro
