#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <compare>

namespace tessaro {

/// The system's date-time value: a calendar date and a wall-clock time to the millisecond, with no time
/// zone. The default value is "0", the absence of a date, which differs from every real date.
class TDateTime {
public:
    TDateTime() = default;
    TDateTime(QDate date, QTime time = QTime(0, 0));
    /// Keeps the wall-clock reading of `value`; an invalid value gives "0".
    explicit TDateTime(const QDateTime& value);

    static TDateTime now();
    static TDateTime today();

    bool isZero() const { return !m_value.isValid(); }
    QDate date() const { return m_value.date(); }
    QTime time() const { return m_value.time(); }
    /// The value as a QDateTime in UTC terms (no daylight-saving gaps); invalid for "0".
    QDateTime toQDateTime() const { return m_value; }

    TDateTime addDays(qint64 days) const;
    TDateTime addMSecs(qint64 msecs) const;

    bool operator==(const TDateTime& other) const { return m_value == other.m_value; }
    std::strong_ordering operator<=>(const TDateTime& other) const;

private:
    QDateTime m_value; // Qt::UTC as a zone-less carrier
};

} // namespace tessaro
