#pragma once

#include "platform/uFunctionUitls_Purview.h"

#include <QString>
#include <functional>

namespace tessaro {

/// The rights as they are stored for a user (KX_PurViewInfo).
struct TStoredPurview {
    TPurview Rights;
    /// No row grants all or names a client: the user sees nothing, and is told so after a download.
    bool NoClient = false;
};

/// The stored rights of the platform users and their download mark.
class TPurviewAccess {
public:
    /// The user's rights from its rows: the first row's grant decides ("1" all, "0" the rows' clients);
    /// an unknown grant sees nothing. Database failures are raised.
    static TStoredPurview ReadRights(const QString& AUserId);
    /// Whether the rights were ever downloaded (the download mark is set).
    static bool RightsDownloaded();
    /// Replaces the user's rows by the downloaded rights and moves the download mark, in one
    /// transaction.
    static void SaveRights(const QString& AUserId, const TPurview& ARights);
};

/// Publishes the stored rights of the logged-in user; always true. Database failures are raised. The
/// read and its publication are one step against StorePruview: a read never sees half of a download,
/// and never publishes after a newer one.
bool GetPruview();
/// Runs AStore (the transaction that replaces the user's rights rows and moves their download mark)
/// and then publishes what it stored, as one step against every GetPruview. AStore raising publishes
/// nothing and passes on.
void StorePruview(const std::function<void()>& AStore);

/// Test seam: while it lives, GetPruview calls the action between its read of the rights rows and its
/// read of the download mark.
class TPruviewReadPause {
public:
    explicit TPruviewReadPause(std::function<void()> AAction);
    ~TPruviewReadPause();
    TPruviewReadPause(const TPruviewReadPause&) = delete;
    TPruviewReadPause& operator=(const TPruviewReadPause&) = delete;
    void Run() const {
        if (FAction)
            FAction();
    }

private:
    std::function<void()> FAction;
};

} // namespace tessaro
