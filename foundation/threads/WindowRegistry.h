#pragma once

#include "WindowMessageDispatcher.h"

#include <QEvent>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tessaro {

/// What a window does with a message; the result is what a send returns.
using TWindowProc = std::function<qintptr(const TWindowMessage&)>;

class TWindowMailbox;

/// Handles of the process's windows. A handle is never 0 and never reused; a window destroyed or
/// unregistered stops receiving at once. Callable from any thread.
class TWindowRegistry {
public:
    /// Gives the window a new handle; its messages run AProc on the window's thread. The registration
    /// ends when the window is destroyed.
    THandle Register(QObject* AWindow, TWindowProc AProc);
    /// Ends the registration; pending messages to the handle are dropped, waiting senders get 0.
    void Unregister(THandle AHandle);
    /// The handle of a registered window, 0 when it has none.
    THandle HandleOf(const QObject* AWindow) const;
    bool IsRegistered(THandle AHandle) const;

    /// Queues the event for the handle's window; false (event deleted) when the handle is unknown.
    bool PostTo(THandle AHandle, QEvent* AEvent);
    /// Runs the window's procedure on the calling thread when the window lives there; nullopt when the
    /// handle is unknown or the window lives on another thread.
    std::optional<qintptr> CallHere(THandle AHandle, const TWindowMessage& AMessage);

private:
    friend class TWindowMailbox;
    void Forget(THandle AHandle, const TWindowMailbox* AMailbox);

    mutable std::mutex FMutex;
    std::unordered_map<THandle, TWindowMailbox*> FWindows;
    THandle FLastHandle = 0;
};

/// The process's registry.
TWindowRegistry& WindowRegistry();

/// A message for a window, posted.
class TWindowMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit TWindowMessageEvent(TWindowMessage AMessage);
    const TWindowMessage Message;
};

/// A call waiting for its result on another thread. Destroying an event that never ran (its window went
/// away) completes it with 0, so the waiting sender is released.
class TWindowCallEvent : public QEvent {
public:
    struct TState;
    static QEvent::Type EventType();
    TWindowCallEvent(std::shared_ptr<TState> AState, std::function<qintptr()> ACall);
    ~TWindowCallEvent() override;
    void Run();

private:
    std::shared_ptr<TState> FState;
    std::function<qintptr()> FCall;
};

struct TWindowCallEvent::TState {
    void Complete(qintptr AResult);
    /// Blocks until completed; the result.
    qintptr Wait();

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FCompleted = false;
    qintptr FResult = 0;
};

/// Runs the sends waiting for the calling thread's windows; a thread that blocks while others may send
/// to it calls this in its wait loop.
void ServePendingSends();

} // namespace tessaro
