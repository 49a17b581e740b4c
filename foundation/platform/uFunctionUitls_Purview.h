#pragma once

#include "database/uDBUtils.h"

#include <QString>
#include <functional>

namespace tessaro {

/// Recomputes GrantAll and PruViewStr from the KX_PurViewInfo rows of the logged-in user; always true.
/// Database failures are raised. The read and its publication are one step against
/// StorePruview: a read never sees half of a download, and never publishes after a newer one.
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
/// The condition that restricts a partner-company column to what the user may see, to append after
/// " and ": "column in ('A','B')", " 1=1 " or " 1=0 ".
QString GetPruviewCondition(const QString& AFieldName);

/// Stores the current local time as the last-run time of the job (settings row of flag 2); true.
/// The connection is not used. Database failures are raised.
bool UpdateDoDateTime(TADOConnection* AConn, const QString& AJobName);
/// The client's set-up date-time, "2010-05-13 00:00:00" when it was never recorded.
QString GetSetUpDateTime();

} // namespace tessaro
