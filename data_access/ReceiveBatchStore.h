#pragma once

#include "Dataset.h"
#include "ReceiveTableCodes.h"

namespace tessaro {

/// Stores one downloaded batch of the kind (headers and their lines) in one transaction. A document not
/// stored yet is inserted with all its lines; a stored document still new (State null or 0) takes the
/// downloaded values of its header and of the lines it still has, keeping the analysis results and every
/// local column; a document in any other state is left as it is. Round trips grow with chunks of
/// documents, not with lines. Database failures raise EDBError and leave nothing of the batch.
void SaveReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines);

} // namespace tessaro
