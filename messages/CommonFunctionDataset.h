#pragma once

#include "Dataset.h"
#include "Money.h"

#include <QString>

namespace tessaro {

// Lookups in a dataset sorted ascending by the key field. Keys are trimmed and compared without regard
// to case in locale order. The walk starts at the first row (AFromFirst) or at the current row, stops on
// an equal key (the dataset stands there) and gives up at the first greater key, so that ascending
// look-ups walk the dataset once.

bool CheckHasValue(Dataset& dataset, const QString& keyField, const QString& value, bool AFromFirst);

/// As above; on a match `result` holds the values of the ";"-separated result fields joined by ";".
/// `result` is emptied first; an empty sought value gives false at once.
bool CheckHasValue(Dataset& dataset, const QString& keyField, const QString& value, bool AFromFirst,
                   const QString& resultFields, QString& result);

/// The field's value as money: null and blank give 0; text that is no number raises EConvertError, as
/// AsFloat does, and never becomes 0.
Money FieldMoney(const Field& AField);

} // namespace tessaro
