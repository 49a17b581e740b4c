#pragma once

#include "threads/BaseThread.h"

#include <QList>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

class QAbstractButton;
class QWidget;

namespace tessaro {

/// One job of a form (a platform call, a file to write) on a worker thread. The job touches no widget.
class TFormJobThread : public TBaseThread {
public:
    explicit TFormJobThread(std::function<void()> AJob);
    /// What the job raised, if anything.
    std::exception_ptr Failure() const { return FFailure; }

protected:
    void Run() override;

private:
    std::function<void()> FJob;
    std::exception_ptr FFailure;
};

/// Runs the job on a TFormJobThread and returns once the thread has ended, serving the events of the
/// GUI meanwhile; what the job raised is raised again here.
void RunFormJob(const QString& ACaption, std::function<void()> AJob);

/// Turns every enabled button of the widget off while it lives and back on after. The clicks and keys
/// the widget's window was given meanwhile (held back while a form job runs) are dropped before the
/// buttons come back, so that none of them starts the action again.
class TButtonsOff {
public:
    explicit TButtonsOff(QWidget* AWidget);
    ~TButtonsOff();
    TButtonsOff(const TButtonsOff&) = delete;
    TButtonsOff& operator=(const TButtonsOff&) = delete;

private:
    QList<QPointer<QAbstractButton>> FButtons;
    QPointer<QWidget> FWidget;
    std::unique_ptr<QObject> FInputEater;
};

} // namespace tessaro
