/*
 * Hands window messages to whichever dispatcher is currently installed, held in a shared pointer
 * behind a mutex. The free functions fetch that dispatcher and call its public methods. These turn
 * away zero targets and empty form names, and sends also once shutdown has begun, before the
 * virtual Do methods deliver. Shutdown does not stop a post, which waits for no result.
 */
#include "WindowMessageDispatcher.h"

#include <mutex>

namespace tessaro {
namespace {

std::mutex dispatcherMutex;
std::shared_ptr<TWindowMessageDispatcher> currentDispatcher;

} // namespace

bool TWindowMessageDispatcher::Post(THandle target, const TWindowMessage& message) {
    return target != 0 && DoPost(target, message);
}

qintptr TWindowMessageDispatcher::Send(THandle target, const TWindowMessage& message) {
    if (target == 0 || IsShuttingDown())
        return 0;
    return DoSend(target, message);
}

qintptr TWindowMessageDispatcher::SendToForm(const QString& formName, const TWindowMessage& message) {
    if (formName.isEmpty() || IsShuttingDown())
        return 0;
    return DoSendToForm(formName, message);
}

void TWindowMessageDispatcher::BeginShutdown() {
    // exchange returns the previous value, so OnShutdown runs once even when two threads call this
    // together. The flag is set first, so a sender arriving while the waiting ones are released
    // already gets 0.
    if (!FShuttingDown.exchange(true))
        OnShutdown();
}

void SetWindowMessageDispatcher(std::shared_ptr<TWindowMessageDispatcher> dispatcher) {
    const std::lock_guard lock(dispatcherMutex);
    currentDispatcher = std::move(dispatcher);
}

std::shared_ptr<TWindowMessageDispatcher> GetWindowMessageDispatcher() {
    const std::lock_guard lock(dispatcherMutex);
    // The returned copy keeps the dispatcher alive for the caller's whole delivery, even if
    // another thread replaces it meanwhile. The lock ends here, so a receiver may itself send
    // messages.
    return currentDispatcher;
}

bool PostWindowMessage(THandle target, unsigned msg, qintptr wParam, qintptr lParam) {
    const auto dispatcher = GetWindowMessageDispatcher();
    return dispatcher && dispatcher->Post(target, TWindowMessage{msg, wParam, lParam, {}, {}});
}

qintptr SendWindowMessage(THandle target, const TWindowMessage& message) {
    const auto dispatcher = GetWindowMessageDispatcher();
    return dispatcher ? dispatcher->Send(target, message) : 0;
}

qintptr SendWindowMessageToForm(const QString& formName, const TWindowMessage& message) {
    const auto dispatcher = GetWindowMessageDispatcher();
    return dispatcher ? dispatcher->SendToForm(formName, message) : 0;
}

} // namespace tessaro
