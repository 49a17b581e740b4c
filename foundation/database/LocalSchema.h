#pragma once

#include "database/TableSchema.h"

#include <QList>
#include <QString>

namespace tessaro {

/// The description of every table of the per-company local database: columns with their kinds,
/// unique keys on the columns that upserts look rows up by, indexes the queries need, and the
/// rows that must exist before the system runs. Dialects render it; nothing here is SQL text.
class LocalSchema {
public:
    /// Every local table, in a fixed order.
    static const QList<TableDef>& tables();
    /// The table of that name (any letter case), or nullptr.
    static const TableDef* find(const QString& name);
};

} // namespace tessaro
