#pragma once

#include "company/PurviewAccess.h"
#include "threads/BaseThread.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaro {

/// Downloads the logged-in user's client grants into KX_PurViewInfo and refreshes the rights
/// condition. Mode 1 (first use or a new user) empties the download mark first; mode 0 downloads the
/// same. Offline, a failed call or an error reply change nothing.
class TPruViewThread : public TBaseThread {
public:
    static constexpr int kPageSize = 50;

    explicit TPruViewThread(int AMode = 0);
    int Mode() const { return FMode; }

protected:
    void Run() override;

private:
    /// Whether the user sees every client; nothing when the call failed.
    static std::optional<bool> DownloadGrantAll(const QString& AUserId);
    /// The ids of the user's clients, page by page; nothing when a page failed.
    std::optional<QStringList> DownloadClients() const;

    int FMode;
};

} // namespace tessaro
