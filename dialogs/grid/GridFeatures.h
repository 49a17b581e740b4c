#pragma once

#include <QStringList>

class QTableView;

namespace tessaro {

/// Grid features shared by the forms.
class TGridFeatures {
public:
    /// A click on a column header sorts the dataset by that column, alternating ascending and descending.
    static void SetGridColSort(QTableView* AView, bool AEnabled = true);
    /// Shows the row numbers in the indicator column.
    static void SetCXGridNo(QTableView* AView);
    /// Marks the cells of the editable columns (fields named) with the edit colour.
    static void DrawEditBar(QTableView* AView, const QStringList& AFieldNames);
};

} // namespace tessaro
