#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tessaro {

/// Turns TERM, INT and HUP into a call on the GUI thread, so that an end asked for from outside runs
/// the program's own exit instead of cutting it off. One instance at a time; the signals get their
/// earlier handling back when it is destroyed.
class TExitSignals : public QObject {
public:
    explicit TExitSignals(std::function<void()> AOnSignal, QObject* AParent = nullptr);
    ~TExitSignals() override;
    TExitSignals(const TExitSignals&) = delete;
    TExitSignals& operator=(const TExitSignals&) = delete;

    /// Replaces what a signal does from now on.
    void SetOnSignal(std::function<void()> AOnSignal);

private:
    struct TState;
    void Drain();

    std::function<void()> FOnSignal;
    std::unique_ptr<TState> FState;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

} // namespace tessaro
