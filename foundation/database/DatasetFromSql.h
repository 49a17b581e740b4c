#pragma once

#include "Dataset.h"

#include <memory>
#include <soci/soci.h>
#include <string>

namespace tessaro {

/// The dataset layout of a described result row (integers, large integers, floats, date-times, texts).
/// Repeated column names get "_1", "_2", ... so that every column stays reachable by name.
std::vector<FieldDef> LayoutFromRow(const soci::row& row);

/// Executes a statement prepared with `into(row)` and reads its whole result into a new dataset, whose
/// rows hold the values as read (also their old values). A result without rows still gives its columns.
std::unique_ptr<Dataset> DatasetFromStatement(soci::statement& statement, soci::row& row);

/// Runs a query without parameters and reads its result; see DatasetFromStatement.
std::unique_ptr<Dataset> DatasetFromQuery(soci::session& session, const std::string& query);

} // namespace tessaro
