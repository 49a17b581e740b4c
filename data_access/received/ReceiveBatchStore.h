#pragma once

#include "Dataset.h"
#include "base/ReceiveTableCodes.h"
#include "database/SqlDialect.h"

#include <QStringList>

namespace tessaro {

/// Stores one downloaded batch of the kind (headers and their lines) in one transaction, staged: the lines,
/// then the headers, each go into a stage table at once and are applied by one update and one insert. A
/// document not stored yet is inserted with all its lines; a stored document still new (State null or 0)
/// takes the downloaded values of its header and of the lines it still has, keeping the analysis results
/// and every local column, and takes lines not stored yet only while nobody worked on it (not analysed
/// since it was stored, no line matched); a document in any other state is left as it is. Round trips are
/// a handful per batch, however many documents and lines. Database failures raise EDBError and leave
/// nothing of the batch. Once stored, a refused header of AHeaders carries its reasons in DataError, as its
/// row does.
void SaveReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines);

/// The tables a batch goes to and the columns each really has.
struct TReceiveBatchTables {
    QString Headers;
    QString Lines;
    QStringList HeaderColumns;
    QStringList LineColumns;
};

/// The commands of the staged store on the dialect's engine, lines first, without the documents' marks:
/// for the check of their text on engines that do not run here.
QStringList ReceiveBatchCommands(const SqlDialect& ADialect, TReceiveKind AKind, const Dataset& AHeaders,
                                 const Dataset& ALines, const TReceiveBatchTables& ATables);

} // namespace tessaro
