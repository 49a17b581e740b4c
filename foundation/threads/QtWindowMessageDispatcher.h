#pragma once

#include "WindowMessageDispatcher.h"
#include "threads/WindowRegistry.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

/// The dispatcher over the window registry: a post queues an event for the window's thread; a send on
/// the window's thread calls it directly, from another thread it queues the call and waits for the
/// result. Form sends search the tab strip of MainFormInfo on the GUI thread. Create it on the GUI
/// thread.
class TQtWindowMessageDispatcher : public TWindowMessageDispatcher {
public:
    TQtWindowMessageDispatcher();
    ~TQtWindowMessageDispatcher() override;

protected:
    bool DoPost(THandle target, const TWindowMessage& message) override;
    qintptr DoSend(THandle target, const TWindowMessage& message) override;
    qintptr DoSendToForm(const QString& formName, const TWindowMessage& message) override;
    void OnShutdown() override;

private:
    /// Queues the call for the handle's thread and waits; 0 when it never runs.
    qintptr CallAndWait(THandle AHandle, std::function<qintptr()> ACall);

    std::unique_ptr<QObject> FGuiAnchor;
    THandle FGuiHandle = 0;
    std::mutex FMutex;
    std::vector<std::shared_ptr<TWindowCallEvent::TState>> FWaiting;
};

/// The open form of that name in the main tab strip, searched page by page and inside each page at any
/// depth; nullptr when none. GUI thread only.
QObject* FindTabFormByName(const QString& AFormName);

} // namespace tessaro
