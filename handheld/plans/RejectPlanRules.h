#pragma once

#include "Dataset.h"
#include "grid/DatasetTableModel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro::plan {

/// The ids in the field of the ticked rows (IsSelect non-zero), quoted and comma-separated; empty when
/// none is ticked.
QString TickedIds(const Dataset& AData, const QString& AIdField);
/// Unticks every row that has no selection value yet, so the check column starts clear.
void ClearNullSelection(Dataset& AData);
/// A copy of the rows with further text columns for captions (empty), which are never saved.
std::unique_ptr<Dataset> CopyWithCaptions(const Dataset& AData, const QStringList& ACaptionFields);
/// Ticks or clears every row, first to last.
void SetAllSelected(Dataset& AData, bool ASelected);
/// The editable check-box column over IsSelect.
TGridColumn SelectColumn();
/// A deadline typed into a cell: a date for "yyyy-MM-dd" or eight digits, an invalid date for blank
/// text. False when the text is neither blank nor a date.
bool ParseDeadlineText(const QString& AText, QDate& ADate);
/// Stores one plan row's deadline (NULL for an invalid date) by its key; the supplier plan when
/// ASupplierId is not empty. Only that column changes.
void SaveDeadline(const QString& ASupplierId, const QString& ABookId, const QDate& ADate);
/// Stores one plan row's remark by its key, cut to 200 characters.
void SaveMemo(const QString& ASupplierId, const QString& ABookId, const QString& AMemo);

} // namespace tessaro::plan
