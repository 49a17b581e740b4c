/*
 * Builds each non-zero value on UTC from date and time fields alone, so adding days or
 * milliseconds meets no daylight-saving gap.
 */
#include "DateTimeValue.h"

#include "Clock.h"

#include <QTimeZone>

namespace tessaro {

TDateTime::TDateTime(QDate date, QTime time) {
    if (date.isValid() && time.isValid())
        m_value = QDateTime(date, time, QTimeZone::utc());
}

TDateTime::TDateTime(const QDateTime& value) {
    if (value.isValid())
        m_value = QDateTime(value.date(), value.time(), QTimeZone::utc());
}

TDateTime TDateTime::now() {
    return TDateTime(Clock::Now());
}

TDateTime TDateTime::today() {
    return TDateTime(Clock::Today());
}

TDateTime TDateTime::addDays(qint64 days) const {
    TDateTime result;
    result.m_value = m_value.addDays(days);
    return result;
}

TDateTime TDateTime::addMSecs(qint64 msecs) const {
    TDateTime result;
    result.m_value = m_value.addMSecs(msecs);
    return result;
}

std::strong_ordering TDateTime::operator<=>(const TDateTime& other) const {
    // With "0" on either side the two flags decide: "0" against a date compares false with true,
    // so "0" sorts first, even before dates whose epoch milliseconds are negative.
    if (isZero() || other.isZero())
        return !isZero() <=> !other.isZero();
    return m_value.toMSecsSinceEpoch() <=> other.m_value.toMSecsSinceEpoch();
}

} // namespace tessaro
