#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>

namespace tessaro {

// Helpers over in-memory datasets owned by the caller; they never touch the database. Key and field
// lists are ";"-separated names. Views of the datasets are held still while a helper works.

/// Deletes every row.
void DeleteADODataSet(Dataset& dataset);
/// Deletes the first `count` rows (fewer when the dataset is shorter).
void DeleteADODataSet(Dataset& dataset, int count);
/// Deletes the rows whose trimmed value of the field is in the list (without regard to case).
void DeleteADODataSet(Dataset& dataset, const QString& fieldName, const QStringList& values);
/// Deletes the rows whose trimmed value of the field equals the value without regard to case;
/// a blank value deletes nothing.
void DeleteADODataSet(Dataset& dataset, const QString& fieldName, const QString& value);
/// Sorts both by the keys and deletes each master row with its detail rows, until the master is empty.
void DeleteADODataSet(Dataset& master, Dataset& detail, const QString& keyFields);

/// Moves the detail forward from its current row to the row whose keys equal the master's current row
/// (true), stopping at the first greater row or the end (false). Both must be sorted by their keys;
/// "," counts as ";"; a blank detail list means the master list.
bool MoveDetail(const Dataset& master, Dataset& detail, const QString& masterKeys, const QString& detailKeys);

/// Appends every source row to the target, column i to column i; both end on their first rows.
void CopyDataSet(Dataset& source, Dataset& target);
/// Appends up to `maxRows` source rows (skipped ones count). Target fields named in `sourceNames` stay
/// empty, those named at position k of `targetNames` take source field k of `sourceNames`, the others
/// the source column of the same position; both lists are comma text. With `skip`, a row whose cleaned
/// key occurs in the previous row's cleaned key is left out. Each copied key text goes to `keys`.
void CopyDataSet(Dataset& source, Dataset& target, int maxRows, const QString& sourceNames,
                 const QString& targetNames, const QString& keyField, QStringList* keys, bool skip);

/// Appends to the target the fields of `fieldList` of each row of the given sources that meets the
/// source's conditions ("State=0;Flag<>1"; operators = <> > < >= <=) joined by "And" or "or".
void MergeDataSet(Dataset& target, Dataset* first, Dataset* second, const QString& firstConditions,
                  const QString& secondConditions, const QString& firstLogic, const QString& secondLogic,
                  const QString& fieldList);

/// Looks up two keys ("F1;F2" = "V1;V2") in a dataset sorted by both; on a match `result` holds the
/// trimmed values of the result fields joined by ";".
bool CheckMapping(Dataset& dataset, const QString& keyFields, const QString& keyValues,
                  const QString& resultFields, QString& result);

/// The local publisher id mapped to a platform publisher code; unknown names are collected in `missing`.
QString CheckPublish(Dataset& dataset, const QString& code, const QString& name, QStringList* missing);

/// The number with `decimals` decimals, halves away from zero, right-aligned in 12 characters;
/// empty for decimals of 0 or less.
QString RoundPoint(double value, int decimals);
/// RoundPoint read back as a number; 0 when it gives no number.
double RoundPointEx(double value, int decimals);
/// The integer part, plus one when the fraction is 0.5 or more (negative numbers keep their integer part).
qint64 RoundEx(double value);
/// The integer part, plus one when the fraction is above 0.
qint64 RoundExx(double value);
/// The integer part, "." and the first two decimals ("3.50").
QString GetPoint(double value);

} // namespace tessaro
