/*
 * Runs statements over id lists of any length by splitting the list into chunks. OpenByIdChunks
 * sizes the chunks with IdChunkSize, writes the names from Placeholders into the text and gathers
 * the rows in one dataset. It does not remove duplicates itself; DistinctIds does that.
 */
#include "ErpSql.h"

#include "database/SqlDialect.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace tessaro::erp {

// "A1", "a1", "B2" gives "A1", "B2": the first spelling stays.
QStringList DistinctIds(const QStringList& AIds) {
    QStringList result;
    QSet<QString> seen;
    for (const QString& id : AIds)
        if (!seen.contains(id.toLower())) {
            seen.insert(id.toLower());
            result << id;
        }
    return result;
}

QString Placeholders(int ACount) {
    QStringList names;
    names.reserve(ACount);
    for (int i = 0; i < ACount; ++i)
        names << QStringLiteral(":p%1").arg(i);
    return names.join(QStringLiteral(", "));
}

// With a limit of 999 and 10 reserved this gives 989; a larger limit is capped at 1000. At least 1
// is returned, as a step of 0 would keep the chunk loop from advancing.
int IdChunkSize(int AReserved) {
    // Stay well below the limit: the access layer binds each value once.
    return std::max(1, std::min(1000, CurrentSqlDialect().maxBoundParameters() - AReserved));
}

// With chunks of 1000, 2500 ids open three statements. Sorting or grouping in the text holds only
// within a chunk, and an id present in two chunks brings its rows twice. Callers must expect a
// null result for an empty list.
std::unique_ptr<Dataset> OpenByIdChunks(const QString& ASql, const QStringList& AIds,
                                        const TSqlParams& ABefore, const TSqlParams& AAfter, bool AEditable) {
    std::unique_ptr<Dataset> result;
    const int chunk = IdChunkSize(static_cast<int>(ABefore.size() + AAfter.size()) + 10);
    for (qsizetype start = 0; start < AIds.size(); start += chunk) {
        const QStringList part = AIds.mid(start, chunk);
        TSqlParams params = ABefore;
        for (const QString& id : part)
            params << id;
        params << AAfter;
        QString sql = ASql;
        sql.replace(QStringLiteral("%IDS%"), Placeholders(static_cast<int>(part.size())));
        std::unique_ptr<Dataset> rows =
            AEditable ? DBAccess->OpenDataSetEx(sql, params) : DBAccess->OpenDataSet(sql, params);
        if (!result)
            result = std::move(rows);
        else
            CopyDataSet(*rows, *result);
    }
    return result;
}

} // namespace tessaro::erp
