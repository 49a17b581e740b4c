#pragma once

#include "base/SqlFilter.h"
#include "platform/uFunctionUitls_Purview.h"

#include <optional>

namespace tessaro {

/// The rights as a condition on a partner column: none before the first read and for every client, no
/// row when no client is listed, else the clients bound as one IN list. A statement the engine may split
/// (SelectStatements, DeleteStatements) is cut by the dialect's bound-parameter limit, one part per chunk.
TSqlFilter PurviewFilter(const TSqlColumn& AColumn,
                         const std::optional<TPurview>& ARights = CurrentPurview());

/// The same for a statement that stays one (a page, a count): PurviewCondition as a filter.
TSqlFilter PurviewFilterOfOneStatement(const TSqlColumn& AColumn, const SqlDialect& ADialect,
                                       const std::optional<TPurview>& ARights = CurrentPurview());

} // namespace tessaro
