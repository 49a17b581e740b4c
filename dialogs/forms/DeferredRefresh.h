#pragma once

#include "WindowMessageDispatcher.h"

#include <QString>
#include <functional>

namespace tessaro {

/// The two refresh messages of a list (WM_REFRESH_DATA, WM_REFRESH_TABLE_STATUS with the reply text):
/// served at once while nothing holds the list's datasets, otherwise kept and served once afterwards.
class TDeferredRefresh {
public:
    TDeferredRefresh(std::function<void()> ARefresh, std::function<void(const QString& AReply)> AStatus);

    /// True when the message was one of the two (served or kept).
    bool Handle(const TWindowMessage& AMessage, bool ABusy);
    /// Serves what was kept, each once.
    void Run();
    void DeferRefresh() { FRefresh = true; }

private:
    std::function<void()> FOnRefresh;
    std::function<void(const QString&)> FOnStatus;
    bool FRefresh = false;
    bool FStatus = false;
    QString FReply;
};

} // namespace tessaro
