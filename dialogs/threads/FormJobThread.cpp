#include "threads/FormJobThread.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QWidget>
#include <memory>

namespace tessaro {

TFormJobThread::TFormJobThread(std::function<void()> AJob) : FJob(std::move(AJob)) {}

void TFormJobThread::Run() {
    try {
        FJob();
    } catch (...) {
        // Handed to the form, which reports it where the user waits for the result.
        FFailure = std::current_exception();
    }
}

void RunFormJob(const QString& ACaption, std::function<void()> AJob) {
    auto thread = std::make_unique<TFormJobThread>(std::move(AJob));
    thread->SetCaption(ACaption);
    thread->SetName(ACaption);
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->Start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (thread->Failure())
        std::rethrow_exception(thread->Failure());
}

TButtonsOff::TButtonsOff(QWidget* AWidget) {
    for (QAbstractButton* button : AWidget->findChildren<QAbstractButton*>())
        if (button->isEnabled()) {
            button->setEnabled(false);
            FButtons << button;
        }
}

TButtonsOff::~TButtonsOff() {
    for (const QPointer<QAbstractButton>& button : FButtons)
        if (button)
            button->setEnabled(true);
}

} // namespace tessaro
