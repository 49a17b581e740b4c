/*
 * Converts a decision to and from its one-string form, cutting at the outer separators.
 */
#include "matching/BookMatchValues.h"

namespace tessaro {

TDoneValue SplitDoneValue(const QString& value) {
    TDoneValue result;
    const qsizetype first = value.indexOf(QLatin1Char(';'));
    if (first < 0) {
        result.BookId = value;
        return result;
    }
    // "12;A;B;30" gives id 12, title "A;B" and price 30; with a single ";" as in "12;30" the title
    // stays empty.
    const qsizetype last = value.lastIndexOf(QLatin1Char(';'));
    result.BookId = value.left(first);
    if (last == first) {
        result.Price = value.mid(first + 1);
        return result;
    }
    result.BookName = value.mid(first + 1, last - first - 1);
    result.Price = value.mid(last + 1);
    return result;
}

QString JoinDoneValue(const TDoneValue& value) {
    return value.BookId + QLatin1Char(';') + value.BookName + QLatin1Char(';') + value.Price;
}

} // namespace tessaro
