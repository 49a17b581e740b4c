#pragma once

#include "Definition.h"
#include "threads/BaseThread.h"

#include <atomic>

namespace tessaro {

/// Asks the platform once for a newer client version and tells the main window (and ReplyHandle) with
/// WM_APP_EXIT_OR_UPDATE: W 0 a newer version to install now, W 3 one the user may postpone (IsQuiet),
/// W 2 no newer version (only while ShowNoUpdate asks for it). Silence means the version is current.
class TUpdateThread : public TBaseThread {
public:
    static constexpr int kNewVersion = 0;
    static constexpr int kNoNewVersion = 2;
    static constexpr int kOptionalNewVersion = 3;

    TUpdateThread();

    /// A second window that hears the answers; 0 for none.
    std::atomic<THandle> ReplyHandle{0};
    std::atomic<bool> ShowNoUpdate{false};
    std::atomic<bool> IsQuiet{false};

protected:
    void Run() override;
};

} // namespace tessaro
