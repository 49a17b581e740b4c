#pragma once

#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaro {

/// The partner companies the logged-in user may see: every one, or those listed (none when the list is
/// empty). Kept as values; each query turns them into its own bound condition.
struct TPurview {
    bool All = false;
    QStringList Ids;
    bool operator==(const TPurview&) const = default;
};

/// The one setter of the published rights; nothing stands for "not read yet" (no condition). Safe from
/// any thread. ADownloadedNone says that a download gave the user no client; true is returned when the
/// user is to be told so now (once per loss of every right).
bool PublishPurview(const std::optional<TPurview>& ARights, bool ADownloadedNone = false);
/// The rights last published; nothing before the first read.
std::optional<TPurview> CurrentPurview();

/// The published rights in words of SQL, for the log and for reading: "column in ('A','B')", " 1=1 ",
/// " 1=0 ", or empty before the first read. Queries bind the rights instead (PurviewFilter).
QString GetPruviewCondition(const QString& AFieldName);

/// The rights as the condition of one statement on AColumn (a checked column name), values bound: "?"
/// markers with Params in their order. Empty for no condition (not read yet, every client), "1 = 0"
/// when no client is listed, "AColumn IN (?, ...)", and for a list longer than one statement may bind
/// beside its other terms, membership in the logged-in user's stored rights with the user id bound.
TSqlBatchItem PurviewCondition(const QString& AColumn, const SqlDialect& ADialect,
                               const std::optional<TPurview>& ARights = CurrentPurview());

/// Stores the current local time as the last-run time of the job (settings row of flag 2); true.
/// The connection is not used. Database failures are raised.
bool UpdateDoDateTime(TADOConnection* AConn, const QString& AJobName);
/// The client's set-up date-time, "2010-05-13 00:00:00" when it was never recorded.
QString GetSetUpDateTime();

} // namespace tessaro
