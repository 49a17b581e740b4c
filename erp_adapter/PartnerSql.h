#pragma once

#include "Dataset.h"

#include <QString>
#include <memory>

namespace tessaro::erp {

// Query pieces shared by the client and supplier hooks.

/// " and <column> contains <part>", the part as a literal that matches itself.
QString Contains(const QString& AColumn, const QString& APart);
/// The rows of the query for the listed quoted ids (AIdCondition holds "%IDS%"), or of the query
/// without that restriction for an empty list. Raises std::invalid_argument for a malformed list.
std::unique_ptr<Dataset> ForIdsOrAll(const QString& ASql, const QString& AIdCondition, const QString& AIds,
                                     bool AEditable);
/// True when some row of the table changed from the mark (inclusive) to now (exclusive); a blank bound
/// is left out.
bool ChangedBetween(const QString& ATable, const QString& AMark, const QString& ANow);
/// " where <condition>", or empty for a blank condition.
QString Where(const QString& ACondition);
/// " and <condition>", or empty for a blank condition.
QString AndCondition(const QString& ACondition);

} // namespace tessaro::erp
