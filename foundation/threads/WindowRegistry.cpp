/*
 * Maps handles to windows and carries messages across threads. Each registered window gets a
 * mailbox child object, which Qt destroys with the window and which removes its own entry from the
 * map. Posted events reach the mailbox through the event loop of the window's thread, while
 * CallHere goes to it directly. For a blocking send, the event and the sender share a TState: Run
 * or the event's destructor completes it, and Wait returns the result.
 */
#include "WindowRegistry.h"

#include <QCoreApplication>
#include <QThread>

namespace tessaro {

/// Lives as a child of its window, on the window's thread, and receives that window's messages.
class TWindowMailbox : public QObject {
public:
    TWindowMailbox(TWindowRegistry& ARegistry, THandle AHandle, TWindowProc AProc, QObject* AWindow)
        : QObject(AWindow), FRegistry(ARegistry), FHandle(AHandle), FProc(std::move(AProc)) {}
    // After Unregister the entry is already gone and Forget does nothing; when the window dies
    // first, this call removes it.
    ~TWindowMailbox() override { FRegistry.Forget(FHandle, this); }

    qintptr Deliver(const TWindowMessage& AMessage) {
        // A procedure must not throw into the event loop; the forms log their own failures first.
        try {
            return FProc ? FProc(AMessage) : 0;
        } catch (...) {
            return 0;
        }
    }
    THandle Handle() const { return FHandle; }
    const QObject* Window() const { return parent(); }

protected:
    bool event(QEvent* AEvent) override {
        if (AEvent->type() == TWindowMessageEvent::EventType()) {
            Deliver(static_cast<TWindowMessageEvent*>(AEvent)->Message);
            return true;
        }
        if (AEvent->type() == TWindowCallEvent::EventType()) {
            // The queued call carries its own target, so the mailbox's procedure is not involved
            // here.
            static_cast<TWindowCallEvent*>(AEvent)->Run();
            return true;
        }
        return QObject::event(AEvent);
    }

private:
    TWindowRegistry& FRegistry;
    const THandle FHandle;
    TWindowProc FProc;
};

THandle TWindowRegistry::Register(QObject* AWindow, TWindowProc AProc) {
    if (!AWindow)
        return 0;
    THandle handle = 0;
    {
        const std::lock_guard lock(FMutex);
        // Incremented before use: the first handle is 1, which keeps 0 free to mean "no window".
        handle = ++FLastHandle;
    }
    auto* mailbox = new TWindowMailbox(*this, handle, std::move(AProc), AWindow); // owned by the window
    const std::lock_guard lock(FMutex);
    FWindows.emplace(handle, mailbox);
    return handle;
}

void TWindowRegistry::Unregister(THandle AHandle) {
    TWindowMailbox* mailbox = nullptr;
    {
        const std::lock_guard lock(FMutex);
        const auto it = FWindows.find(AHandle);
        if (it == FWindows.end())
            return;
        mailbox = it->second;
        // Once the entry is erased, new posts to the handle fail. The mailbox is deleted after the
        // lock is released, because its destructor calls Forget, which takes the same
        // non-recursive mutex and would deadlock.
        FWindows.erase(it);
    }
    // Deleting the mailbox drops its pending events, which releases their senders.
    if (mailbox->thread() == QThread::currentThread())
        delete mailbox;
    else
        mailbox->deleteLater();
}

void TWindowRegistry::Forget(THandle AHandle, const TWindowMailbox* AMailbox) {
    const std::lock_guard lock(FMutex);
    const auto it = FWindows.find(AHandle);
    if (it != FWindows.end() && it->second == AMailbox)
        FWindows.erase(it);
}

THandle TWindowRegistry::HandleOf(const QObject* AWindow) const {
    if (!AWindow)
        return 0;
    const std::lock_guard lock(FMutex);
    // A linear scan, as the map is keyed by handle. For a window registered twice, either handle
    // may come back, since the map has no order.
    for (const auto& [handle, mailbox] : FWindows)
        if (mailbox->Window() == AWindow)
            return handle;
    return 0;
}

bool TWindowRegistry::IsRegistered(THandle AHandle) const {
    const std::lock_guard lock(FMutex);
    return FWindows.contains(AHandle);
}

bool TWindowRegistry::PostTo(THandle AHandle, QEvent* AEvent) {
    // Owns the event until it is queued. It is declared before the lock, so a refused event is
    // destroyed after the lock is released; for a call event that destruction completes the sender
    // with 0.
    std::unique_ptr<QEvent> event(AEvent);
    // Posting under the lock: the mailbox cannot be destroyed meanwhile, its destructor takes the lock.
    const std::lock_guard lock(FMutex);
    const auto it = FWindows.find(AHandle);
    if (it == FWindows.end())
        return false;
    // Qt's queue takes ownership of the event, hence the release.
    QCoreApplication::postEvent(it->second, event.release());
    return true;
}

std::optional<qintptr> TWindowRegistry::CallHere(THandle AHandle, const TWindowMessage& AMessage) {
    TWindowMailbox* mailbox = nullptr;
    {
        const std::lock_guard lock(FMutex);
        const auto it = FWindows.find(AHandle);
        if (it == FWindows.end() || it->second->thread() != QThread::currentThread())
            return std::nullopt;
        // The procedure runs outside the lock, so it may itself post, send or register without
        // deadlocking.
        mailbox = it->second;
    }
    // Same thread: nothing else can destroy the mailbox before the call returns.
    return mailbox->Deliver(AMessage);
}

TWindowRegistry& WindowRegistry() {
    static TWindowRegistry registry;
    return registry;
}

QEvent::Type TWindowMessageEvent::EventType() {
    // Registered once per process, on first use; the two event classes get different numbers,
    // which is what makes the casts in the mailbox valid.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TWindowMessageEvent::TWindowMessageEvent(TWindowMessage AMessage)
    : QEvent(EventType()), Message(std::move(AMessage)) {}

QEvent::Type TWindowCallEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

TWindowCallEvent::TWindowCallEvent(std::shared_ptr<TState> AState, std::function<qintptr()> ACall)
    : QEvent(EventType()), FState(std::move(AState)), FCall(std::move(ACall)) {}

TWindowCallEvent::~TWindowCallEvent() {
    // Has no effect after a normal Run, because the state keeps its first result.
    FState->Complete(0);
}

void TWindowCallEvent::Run() {
    qintptr result = 0;
    try {
        result = FCall ? FCall() : 0;
    } catch (...) {
        // A call that throws still has to complete the state, or its sender would wait forever.
        result = 0;
    }
    FState->Complete(result);
}

void TWindowCallEvent::TState::Complete(qintptr AResult) {
    {
        const std::lock_guard lock(FMutex);
        // The first completion wins: if Run stores 7, the 0 from the event's destructor is dropped
        // and the sender gets 7.
        if (FCompleted)
            return;
        FCompleted = true;
        FResult = AResult;
    }
    FDone.notify_all();
}

qintptr TWindowCallEvent::TState::Wait() {
    std::unique_lock lock(FMutex);
    // The flag is tested before sleeping, so a completion that came before Wait is not missed, and
    // a spurious wake-up goes back to sleep.
    FDone.wait(lock, [this] { return FCompleted; });
    return FResult;
}

void ServePendingSends() {
    // With a null receiver Qt takes the events of all objects on the calling thread. The type
    // filter leaves posted messages, paints and timers queued, so a waiting thread runs only the
    // sends.
    QCoreApplication::sendPostedEvents(nullptr, TWindowCallEvent::EventType());
}

} // namespace tessaro
