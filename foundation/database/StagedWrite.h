#pragma once

#include "Dataset.h"
#include "database/SqlDialect.h"

#include <QStringList>
#include <functional>
#include <soci/soci.h>

namespace tessaro {

/// The statements that apply a filled stage table ("s") to the target, given the staged columns.
using TStageApply = std::function<QStringList(const QStringList& AStaged)>;

/// The commands of a staged write whose apply the caller writes: create the stage, add one row of bound
/// values to it (as TDBAccess::SaveDataSetCommands), then `AApply` and the drop of the stage in one batch.
/// `AColumns` are the table's real columns. Empty when the rows give nothing to stage or `AApply` nothing
/// to run.
QStringList StagedWriteCommands(const SqlDialect& ADialect, const Dataset& ADataSet,
                                const QString& ATableName, const QStringList& AKeys,
                                const QStringList& AColumns, const TStageApply& AApply);

/// Runs StagedWriteCommands on a connection the caller borrowed, inside the caller's transaction: every row
/// goes into the stage at once, by COPY or bound arrays (rows whose keys may be equal on the server one
/// group after the other, each group applied in turn). Unlike SaveDataSet it processes no pending messages
/// while it reads the rows. Failures raise.
void SaveDataSetStaged(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                       const QString& ATableName, const QStringList& AKeys, const QStringList& AColumns,
                       const TStageApply& AApply);

} // namespace tessaro
