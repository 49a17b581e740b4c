#pragma once

#include "grid/DatasetTableModel.h"

#include <vector>

namespace tessaro {

/// Which statement grid the columns are for.
enum class TAccountGrid {
    New,      // the editor's new statements
    Sent,     // the list of statements stored here
    Received, // the list of statements partners sent
};

/// The action column's field: no dataset has it, the grid lays buttons over it.
inline const QString kActionField = QStringLiteral("操作");
/// The sent list's display column of State.
inline const QString kStateTextField = QStringLiteral("StateText");

/// Statement columns with the amount captions of the partner kind ("1" supplier, else client).
std::vector<TGridColumn> StatementColumns(TAccountGrid AGrid, const QString& ABussinssType);
/// Line columns; ATick adds the editable tick column first.
std::vector<TGridColumn> LineColumns(const QString& ABussinssType, bool ATick);

} // namespace tessaro
