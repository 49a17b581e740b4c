#pragma once

#include "Dataset.h"
#include "grid/DatasetTableModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro::plan {

/// Unticks every row that has no selection value yet, so the check column starts clear.
void ClearNullSelection(Dataset& AData);
/// A copy of the rows with further text columns for captions (empty), which are never saved.
std::unique_ptr<Dataset> CopyWithCaptions(const Dataset& AData, const QStringList& ACaptionFields);
/// Ticks or clears every row, first to last.
void SetAllSelected(Dataset& AData, bool ASelected);
/// A deadline typed into a cell: a date for "yyyy-MM-dd" or eight digits, an invalid date for blank
/// text. False when the text is neither blank nor a date.
bool ParseDeadlineText(const QString& AText, QDate& ADate);

} // namespace tessaro::plan
