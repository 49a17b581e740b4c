/*
 * Routes messages to windows by handle. A send runs at once when the target lives on the calling
 * thread; otherwise it travels as a call event while the sender blocks on a shared state. FWaiting
 * lists those states, so that shutdown can release the senders with 0.
 */
#include "QtWindowMessageDispatcher.h"

#include "threads/MainFormBase.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace tessaro {

TQtWindowMessageDispatcher::TQtWindowMessageDispatcher() : FGuiAnchor(std::make_unique<QObject>()) {
    if (QCoreApplication::instance())
        FGuiAnchor->moveToThread(QCoreApplication::instance()->thread());
    // The anchor has no procedure, so a plain message to it yields 0; it serves as the address for
    // calls that must run on the GUI thread.
    FGuiHandle = WindowRegistry().Register(FGuiAnchor.get(), {});
}

TQtWindowMessageDispatcher::~TQtWindowMessageDispatcher() {
    BeginShutdown();
    WindowRegistry().Unregister(FGuiHandle);
}

bool TQtWindowMessageDispatcher::DoPost(THandle target, const TWindowMessage& message) {
    return WindowRegistry().PostTo(target, new TWindowMessageEvent(message));
}

qintptr TQtWindowMessageDispatcher::DoSend(THandle target, const TWindowMessage& message) {
    // An empty result also covers an unknown handle; CallAndWait then fails to post and returns 0.
    if (const auto here = WindowRegistry().CallHere(target, message))
        return *here;
    return CallAndWait(target,
                       [target, message] { return WindowRegistry().CallHere(target, message).value_or(0); });
}

qintptr TQtWindowMessageDispatcher::DoSendToForm(const QString& formName, const TWindowMessage& message) {
    // The form is looked up inside the call, because the tab strip may be read on the GUI thread
    // only.
    auto call = [formName, message]() -> qintptr {
        const THandle handle = WindowRegistry().HandleOf(FindTabFormByName(formName));
        return handle ? WindowRegistry().CallHere(handle, message).value_or(0) : 0;
    };
    // Waiting here on the GUI thread would block the very thread that has to run the call.
    if (FGuiAnchor->thread() == QThread::currentThread())
        return call();
    return CallAndWait(FGuiHandle, call);
}

qintptr TQtWindowMessageDispatcher::CallAndWait(THandle AHandle, std::function<qintptr()> ACall) {
    auto state = std::make_shared<TWindowCallEvent::TState>();
    {
        const std::lock_guard lock(FMutex);
        FWaiting.push_back(state);
    }
    // Shutdown may have begun before the state was listed; it would not release it then.
    if (IsShuttingDown() || !WindowRegistry().PostTo(AHandle, new TWindowCallEvent(state, std::move(ACall))))
        state->Complete(0);
    const qintptr result = state->Wait();
    const std::lock_guard lock(FMutex);
    FWaiting.erase(std::remove(FWaiting.begin(), FWaiting.end(), state), FWaiting.end());
    return result;
}

void TQtWindowMessageDispatcher::OnShutdown() {
    const std::lock_guard lock(FMutex);
    // The queued events hold their own reference to the state; one that runs later finds it
    // completed and its result is ignored.
    for (const auto& state : FWaiting)
        state->Complete(0);
}

QObject* FindTabFormByName(const QString& AFormName) {
    const auto* host = dynamic_cast<const TFormHost*>(MainFormInfo.PageControl.data());
    if (!host || AFormName.isEmpty())
        return nullptr;
    // The first match in tab order wins, and a page's own name goes before the names inside it.
    for (QObject* page : host->FormPages()) {
        if (!page)
            continue;
        if (page->objectName() == AFormName)
            return page;
        if (auto* inner = page->findChild<QObject*>(AFormName, Qt::FindChildrenRecursively))
            return inner;
    }
    return nullptr;
}

} // namespace tessaro
