/*
 * Builds the partner-rights condition in two forms: an IN node whose ids RenderChunks can divide,
 * and a text leaf around ready-made SQL that has no list to cut.
 */
#include "base/PurviewFilter.h"

#include "database/SqlDialect.h"

namespace tessaro {

TSqlFilter PurviewFilter(const TSqlColumn& AColumn, const std::optional<TPurview>& ARights) {
    if (!ARights || ARights->All)
        return {};
    return TSqlFilter::In(AColumn, ARights->Ids);
}

TSqlFilter PurviewFilterOfOneStatement(const TSqlColumn& AColumn, const SqlDialect& ADialect,
                                       const std::optional<TPurview>& ARights) {
    const TSqlBatchItem condition = PurviewCondition(AColumn.Name(), ADialect, ARights);
    return TSqlFilter::Text(condition.Sql, condition.Params);
}

} // namespace tessaro
