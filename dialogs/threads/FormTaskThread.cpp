#include "threads/FormTaskThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

namespace tessaro {

TFormTaskThread::TFormTaskThread(QObject* AReceiver, std::function<void()> AWork, std::function<void()> ADone)
    : FReceiver(AReceiver), FWork(std::move(AWork)), FDone(std::move(ADone)) {}

void TFormTaskThread::Launch(QObject* AReceiver, const QString& ACaption, std::function<void()> AWork,
                             std::function<void()> ADone) {
    auto thread = std::make_unique<TFormTaskThread>(AReceiver, std::move(AWork), std::move(ADone));
    thread->SetCaption(ACaption);
    thread->SetName(ACaption);
    // Unguarded: a form that waits for its answer must get one, even while other tasks are stopped.
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void TFormTaskThread::Run() {
    try {
        if (FWork)
            FWork();
    } catch (const std::exception& e) {
        DoException(QString::fromUtf8(e.what()));
    }
    // The receiver is looked at on the GUI thread, where it is freed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver = FReceiver, done = FDone] {
            if (receiver && done)
                done();
        },
        Qt::QueuedConnection);
}

} // namespace tessaro
