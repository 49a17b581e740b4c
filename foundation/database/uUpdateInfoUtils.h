#pragma once

#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

#include <QList>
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

// One-time fills of the upload marks at set-up. Unless its update name is recorded in AUpdateInfo, each
// marks the documents its condition selects (a query of two columns: document id and mark) as not to
// upload (3) where they carry no mark yet, and records the name, all in one transaction (AInTrans) or
// as single commands. An existing mark is kept; a second run that races this one fails on the keys and
// leaves nothing of itself. An empty condition fills and records nothing. True when it filled.

/// Outgoing allots (KX_PX), recorded as "UpdatePxDataBeforeSetUp".
bool UpdatePxData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans);
/// Purchase returns (KX_JH), recorded as "UpdateTHDataBeforeSetUp".
bool UpdateTHData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans);
/// Purchase orders (KX_Order), recorded as "UpdateOrderDataBeforeSetUp".
bool UpdateOrderData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans);

/// The statements of one fill: the marks of the condition's documents missing in the mark table, then
/// the update record.
QList<TSqlBatchItem> UpdateMarksStatements(const QString& AMarkTable, const QString& AKeyColumn,
                                           const QString& ACondition, const QString& AUpdateInfoTable,
                                           const QString& AUpdateName);

} // namespace tessaro
