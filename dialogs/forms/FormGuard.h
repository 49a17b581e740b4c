#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace tessaro {

/// Runs an event handler so that no exception leaves it: a failure is written to the error log (the
/// handler's name and a random number) and its text shown in a warning box titled "提示". True when
/// the handler ran through.
bool RunGuarded(const QString& AHandler, const std::function<void()>& AHandlerBody);

/// Marks an action of a form as running for its scope. An action that sends to the platform or writes the
/// database serves the GUI's events while its call runs, so a second click, a key or a timer can reach it
/// again: that second start finds Started() false and must do nothing.
class TFormAction {
public:
    TFormAction(QWidget* AForm, const QString& AAction);
    ~TFormAction();
    TFormAction(const TFormAction&) = delete;
    TFormAction& operator=(const TFormAction&) = delete;

    bool Started() const { return FStarted; }

private:
    QPointer<QWidget> FForm;
    QByteArray FProperty;
    bool FStarted = false;
};

} // namespace tessaro
