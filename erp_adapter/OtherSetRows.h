#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

class SqlDialect;

/// The lists the settings of the ERP link pick from.
enum class TOtherSetPick { Station, Operator, Storage };
/// The query of a pick list; AByStation binds the station code (":station") for operators and stores.
QString OtherSetPickSql(TOtherSetPick APick, const SqlDialect& ADialect, bool AByStation);
/// The rows of a pick list: every station; the operators but "system" or the stores of the trimmed
/// station, of every station when it is empty.
std::unique_ptr<Dataset> OtherSetPickRows(TOtherSetPick APick, const QString& AStation);
/// Every store of the ERP as "id/name".
QStringList OtherSetStorageItems();

} // namespace tessaro
