#pragma once

#include "database/SqlDialect.h"

#include <QString>

namespace tessaro {

class Dataset;

/// True when the rows of KX_UpdateInfo hold the update name.
bool CheckUpdateInfo(const Dataset& AUpdateInfo, const QString& AUpdateName);
/// Records a one-time update in KX_UpdateInfo unless it is recorded already.
void InsertIntoUpdateInfo(const QString& AUpdateName, int AUpdateValue);

/// The statement of InsertIntoUpdateInfo for the table's qualified name.
QString InsertIntoUpdateInfoStatement(const SqlDialect& ADialect, const QString& AUpdateInfoTable,
                                      const QString& AUpdateName, int AUpdateValue);
/// Inserts the database identity ("DBIDName", Flag 3, a new GUID of the server) unless one exists.
QString DataBaseIDStatement(const SqlDialect& ADialect, const QString& AOtherSetTable);

} // namespace tessaro
