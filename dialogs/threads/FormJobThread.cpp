#include "threads/FormJobThread.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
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
    // The loop also ends when the program does: the job is then asked to end after the item in hand.
    if (!thread->isFinished())
        thread->Terminate();
    thread->wait();
    if (thread->Failure())
        std::rethrow_exception(thread->Failure());
}

namespace {

// Eats the clicks and keys meant for one widget's window (the widget and what it holds, not the boxes
// it opens, which are windows of their own).
class TInputEater : public QObject {
public:
    explicit TInputEater(QWidget* AWidget) : FWidget(AWidget) {}

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(AWatched);
        return FWidget && widget && (widget == FWidget || FWidget->isAncestorOf(widget));
    }

private:
    QPointer<QWidget> FWidget;
};

} // namespace

TButtonsOff::TButtonsOff(QWidget* AWidget)
    : FWidget(AWidget), FInputEater(std::make_unique<TInputEater>(AWidget)) {
    for (QAbstractButton* button : AWidget->findChildren<QAbstractButton*>())
        if (button->isEnabled()) {
            button->setEnabled(false);
            FButtons << button;
        }
}

TButtonsOff::~TButtonsOff() {
    if (FWidget && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(FInputEater.get());
        QCoreApplication::processEvents();
    }
    FInputEater.reset();
    for (const QPointer<QAbstractButton>& button : FButtons)
        if (button)
            button->setEnabled(true);
}

} // namespace tessaro
