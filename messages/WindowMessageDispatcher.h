#pragma once

#include "Definition.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

namespace tessaro {

/// One window message (numbers in uMsgUtils.h). Texts travel as values, never as pointers into the
/// sender's memory; WText and LText stand for a W or L that points to a text.
struct TWindowMessage {
    unsigned Msg = 0;
    qintptr WParam = 0;
    qintptr LParam = 0;
    std::optional<QString> WText;
    std::optional<QString> LText;
};

/// How the lower layers reach windows. The main program installs one at start; until then (and in tests)
/// nothing is delivered, or a test installs its own. Implementations must be callable from any thread.
class TWindowMessageDispatcher {
public:
    virtual ~TWindowMessageDispatcher() = default;

    /// Queues the message for the window and returns at once; false when it was not queued.
    bool Post(THandle target, const TWindowMessage& message);
    /// Delivers the message and waits for the receiver's result; 0 once shutdown has begun.
    qintptr Send(THandle target, const TWindowMessage& message);
    /// Sends to the first tab form of the main window with that name; 0 when none is open.
    qintptr SendToForm(const QString& formName, const TWindowMessage& message);

    /// From now on sends return 0 at once, so a worker never waits on a main thread that is going away.
    void BeginShutdown();
    bool IsShuttingDown() const { return FShuttingDown.load(); }

protected:
    virtual bool DoPost(THandle target, const TWindowMessage& message) = 0;
    virtual qintptr DoSend(THandle target, const TWindowMessage& message) = 0;
    virtual qintptr DoSendToForm(const QString& formName, const TWindowMessage& message) = 0;
    /// Releases senders that are waiting when shutdown begins; they then return 0.
    virtual void OnShutdown() {}

private:
    std::atomic<bool> FShuttingDown{false};
};

/// The process-wide dispatcher; nullptr removes it.
void SetWindowMessageDispatcher(std::shared_ptr<TWindowMessageDispatcher> dispatcher);
std::shared_ptr<TWindowMessageDispatcher> GetWindowMessageDispatcher();

// Senders go through these: a target of 0 or a missing dispatcher delivers nothing (result 0, false),
// and senders do not retry.
bool PostWindowMessage(THandle target, unsigned msg, qintptr wParam = 0, qintptr lParam = 0);
qintptr SendWindowMessage(THandle target, const TWindowMessage& message);
qintptr SendWindowMessageToForm(const QString& formName, const TWindowMessage& message);

} // namespace tessaro
