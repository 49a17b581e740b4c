#pragma once

#include "Dataset.h"
#include "TickedRows.h"
#include "database/uDBUtils.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>

namespace tessaro::erp {

// Pieces shared by the ERP data hooks: id lists handed over as comma texts of quoted ids, bound in
// chunks that stay below the engine's parameter limit, and the log key of a failure.

/// The ids once each, compared without regard to case as the ERP compares them, in first order.
QStringList DistinctIds(const QStringList& AIds);
/// ":p0, :p1, ..." for `ACount` values.
QString Placeholders(int ACount);
/// How many ids one statement binds, leaving `AReserved` parameters for the statement's other values.
int IdChunkSize(int AReserved = 10);

/// Opens `ASql` once per chunk of the ids and appends the later chunks' rows to the first result.
/// "%IDS%" in the text stands for the chunk's placeholders, bound after `ABefore` and before `AAfter`.
/// Without ids nothing is opened and the result is empty. `AEditable` opens the rows for editing.
std::unique_ptr<Dataset> OpenByIdChunks(const QString& ASql, const QStringList& AIds,
                                        const TSqlParams& ABefore = {}, const TSqlParams& AAfter = {},
                                        bool AEditable = true);

} // namespace tessaro::erp
