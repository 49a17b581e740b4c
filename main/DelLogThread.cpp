/*
 * Clears out old logs in one run of a background task: first the trace folders on disk, then the
 * rows through BaseAccess. Both ages count from the same Now.
 */
#include "DelLogThread.h"

#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "settings/uAppPaths.h"

#include <QDir>

namespace tessaro {

int DeleteTraceFolders(const QString& AXmlNodeFolder, const QDate& ACutoff) {
    int removed = 0;
    const QDir folder(AXmlNodeFolder);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A name that does not parse gives an invalid date and is skipped. The cutoff day itself
        // stays: with a cutoff on the 10th, the folder of the 9th goes. A folder that cannot be
        // removed completely is not counted, and the loop goes on.
        const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid() && day < ACutoff && QDir(folder.filePath(name)).removeRecursively())
            ++removed;
    }
    return removed;
}

TDelLogThread::TDelLogThread() {
    SetCaption(QStringLiteral("清理日志"));
    SetName(QStringLiteral("DelLogThread"));
}

void TDelLogThread::Run() {
    DeleteTraceFolders(AppDataPath(QStringLiteral("XmlNode")), Now.date().addDays(-kMessageLogDays));
    // The folders need no database, so they are cleared even when this check ends the run.
    if (!BaseAccess || !DataTable || Terminated())
        return;
    BaseAccess->DeleteOldLogs(Now.addDays(-kMessageLogDays), Now.addDays(-kErrorLogDays));
}

} // namespace tessaro
