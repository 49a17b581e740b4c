#pragma once

#include "CutomerCreateTable.h"

#include <QStringList>

namespace tessaro::erp {

/// The last guard before an ERP document is written, whatever path fed its creator: what is wrong with the
/// money of the rows it is about to insert, one text each; empty when they may be written. A line price
/// below 0, a discount outside [0, 1], a value that is no number, and header totals off the lines' sums by
/// more than a cent a line are refused: total_money against list price x quantity, real_money against the
/// line money where the lines carry it.
QStringList CheckCreatedMoney(const TStatementList& AERP);

} // namespace tessaro::erp
