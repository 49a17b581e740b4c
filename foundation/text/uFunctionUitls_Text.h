#pragma once

#include "CommonFunction.h"
#include "Dataset.h"

#include <QString>

namespace tessaro {

/// A random integer from 0 to bound - 1; a bound of 1 stands for 1,000,000,000. With the bound 1,
/// consecutive results within one process never repeat (they serve as log ids). Bounds below 1 give 0.
qint64 GetRandomCount(qint64 bound);

/// A new GUID: 36 upper-case characters, no braces.
QString GetStrGuid();

/// The trimmed text cut to its first `count` characters (a Chinese character counts as one).
QString GetSubStr(const QString& text, int count);

/// Non-overlapping occurrences of the pattern, left to right; 0 for an empty pattern.
int GetSameStrCount(const QString& text, const QString& pattern);

/// The text without punctuation, blanks and the common full-width signs; letters, digits and
/// Chinese characters stay.
QString DeleSpecialStr(const QString& text);

/// Scores each row (key, candidate, score) against the characters of the text and returns the key of
/// the first row that reached the highest score. The rows' candidates and scores are updated in place.
QString GetMatchValue(const QString& text, TStringListArray& table);

/// "'TempFieldValue'" followed by "," and each row's quoted, trimmed value of the field; empty without rows.
QString GetSqlStr(Dataset& dataset, const QString& fieldName);

bool CheckEmailIsOk(const QString& text);
/// Eleven digits, the first "1".
bool CheckMobileNumIsOk(const QString& text);

} // namespace tessaro
