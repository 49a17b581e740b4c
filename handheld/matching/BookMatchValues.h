#pragma once

#include <QString>

namespace tessaro {

// One remembered decision of the navigation walk, stored as "id;title;price".
struct TDoneValue {
    QString BookId;
    QString BookName;
    QString Price;
};

// Splits at the first and the last ";" so that a ";" inside a title keeps id and price in place.
TDoneValue SplitDoneValue(const QString& value);
QString JoinDoneValue(const TDoneValue& value);

} // namespace tessaro
