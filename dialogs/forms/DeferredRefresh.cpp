/*
 * Serves a list's two refresh messages at once or, while the list is busy, keeps them as flags
 * until the owner calls Run. Repeated refreshes collapse into one, and of several status replies
 * the last one wins.
 */
#include "forms/DeferredRefresh.h"

#include "forms/FormGuard.h"
#include "uMsgUtils.h"

namespace tessaro {

TDeferredRefresh::TDeferredRefresh(std::function<void()> ARefresh,
                                   std::function<void(const QString&)> AStatus)
    : FOnRefresh(std::move(ARefresh)), FOnStatus(std::move(AStatus)) {}

bool TDeferredRefresh::Handle(const TWindowMessage& AMessage, bool ABusy) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        if (ABusy)
            FRefresh = true;
        else
            RunGuarded(QStringLiteral("RefreshData"), FOnRefresh);
        return true;
    }
    if (AMessage.Msg == WM_REFRESH_TABLE_STATUS) {
        // The L text goes before the W text; with neither, the reply is empty.
        const QString reply = AMessage.LText.value_or(AMessage.WText.value_or(QString()));
        if (ABusy) {
            FStatus = true;
            FReply = reply;
        } else {
            RunGuarded(QStringLiteral("RefreshTableStatus"), [this, reply] { FOnStatus(reply); });
        }
        return true;
    }
    return false;
}

void TDeferredRefresh::Run() {
    if (FRefresh) {
        // Cleared before the callback, so a request arriving while it runs is kept for the next
        // Run.
        FRefresh = false;
        RunGuarded(QStringLiteral("RefreshData"), FOnRefresh);
    }
    if (FStatus) {
        FStatus = false;
        const QString reply = FReply;
        RunGuarded(QStringLiteral("RefreshTableStatus"), [this, reply] { FOnStatus(reply); });
    }
}

} // namespace tessaro
