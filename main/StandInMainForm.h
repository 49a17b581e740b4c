#pragma once

#include "Definition.h"
#include "uUpdateHandling.h"

#include <QMainWindow>

namespace tessaro {

class TApplicationConsole;

/// A plain main window titled "Tessaro" that stands in for the real one: it registers as the main
/// window when shown, shows the platform's error texts and leaves updates and expired sessions to
/// TUpdateHandling.
class TStandInMainForm : public QMainWindow {
public:
    explicit TStandInMainForm(TApplicationConsole& AConsole, QWidget* AParent = nullptr);
    ~TStandInMainForm() override;

    THandle Handle() const { return FHandle; }
    TUpdateHandling& UpdateHandling() { return FUpdateHandling; }

    /// The logout request (nothing is sent offline), then the end of the program in all cases.
    void LogoutAndTerminate();
    /// The exit; the running-task check comes with the real main window.
    void Exit();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    qintptr WndProc(const TWindowMessage& AMessage);

    THandle FHandle = 0;
    TUpdateHandling FUpdateHandling;
};

} // namespace tessaro
