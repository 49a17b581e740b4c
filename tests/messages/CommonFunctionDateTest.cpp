/*
 * Checks how dates are written and read in two text forms: the local one with dashes and colons,
 * and the platform one made of digits only. The main difference between the readers is how they
 * treat bad input: the local reader returns a fixed fallback, the eight-digit reader returns zero
 * or 1900-01-01, and the fourteen-digit reader raises. Zero is a separate value meaning no date,
 * and the first test sets it apart from real dates.
 */
#include "CommonFunction.h"
#include "ConvertError.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return TDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

TEST(DateTimeValue, ZeroIsDistinctFromEveryRealDate) {
    const TDateTime zero;
    EXPECT_TRUE(zero.isZero());
    EXPECT_NE(zero, at(1899, 12, 30));
    EXPECT_NE(zero, at(1900, 1, 1));
    // Zero sorts before even the year 1, so unset dates come first in an ascending order.
    EXPECT_LT(zero, at(1, 1, 1));
    EXPECT_TRUE(TDateTime(QDateTime()).isZero());
}

TEST(LocalDateForms, WriteDatesAndDateTimes) {
    EXPECT_EQ(QVDateTimeToStr(TDateTime(), true), QString());
    EXPECT_EQ(QVDateTimeToStr(TDateTime(), false), QString());
    EXPECT_EQ(QVDateTimeToStr(at(2012, 3, 5, 8, 9, 10), false), QStringLiteral("2012-03-05 08:09:10"));
    EXPECT_EQ(QVDateTimeToStr(at(2012, 3, 5, 20, 9, 10), false), QStringLiteral("2012-03-05 20:09:10"));
    EXPECT_EQ(QVDateTimeToStr(at(2012, 3, 5, 8, 9, 10), true), QStringLiteral("2012-03-05"));
}

TEST(LocalDateForms, ReadTextsWithTheFixedFallback) {
    // The fallback has a time of day down to the millisecond, so it can be told from a real
    // midnight on 1900-01-01.
    const TDateTime fallback = at(1900, 1, 1, 11, 0, 24, 413);
    struct Case {
        const char* text;
        TDateTime expected;
    };
    // Digits after the point are a decimal fraction of a second: ".5" gives 500 milliseconds, not
    // 5. Impossible dates such as 30 February take the fallback and do not roll over into March.
    const Case cases[] = {
        {"2012-03-05", at(2012, 3, 5)},
        {"2012-03-05 08:09:10", at(2012, 3, 5, 8, 9, 10)},
        {"2012-3-5 8:09", at(2012, 3, 5, 8, 9)},
        {"2012-03-05 08:09:10.5", at(2012, 3, 5, 8, 9, 10, 500)},
        {"2012-03-05 08:09:10.123", at(2012, 3, 5, 8, 9, 10, 123)},
        {"2012-02-30", fallback},
        {"2012-03-05 25:00:00", fallback},
        {"", fallback},
        {"yesterday", fallback},
        {"20120305", fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVStrToDateTime(QString::fromUtf8(c.text)), c.expected) << c.text;
    QVSetSysDateTimeFormat(); // changes nothing observable
    EXPECT_EQ(QVDateTimeToStr(at(2012, 3, 5, 8, 9, 10), false), QStringLiteral("2012-03-05 08:09:10"));
}

TEST(PlatformDateForms, WriteEightAndFourteenDigits) {
    EXPECT_EQ(GetDateTimeStr(at(2012, 3, 5, 8, 9, 10), true), QStringLiteral("20120305"));
    EXPECT_EQ(GetDateTimeStr(at(2012, 3, 5, 8, 9, 10), false), QStringLiteral("20120305080910"));
    // Zero is written as 18991230 here, whereas the local form writes an empty string, so this
    // text alone does not show that a date was unset.
    EXPECT_EQ(GetDateTimeStr(TDateTime(), true), QStringLiteral("18991230"));
}

TEST(PlatformDateForms, ReadEightDigitDates) {
    struct Case {
        const char* text;
        TDateTime expected;
    };
    // Blank text means no date and gives zero, while text that is present but unreadable gives
    // midnight on 1900-01-01.
    const Case cases[] = {
        {"20120305", at(2012, 3, 5)}, {"", TDateTime()},
        {"   ", TDateTime()},         {"2012-13-01", at(1900, 1, 1)},
        {"20121301", at(1900, 1, 1)}, {"2012ab01", at(1900, 1, 1)},
        {"20120230", at(1900, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDateByDate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(PlatformDateForms, ReadFourteenDigitDateTimes) {
    // The time part may be left out or stop at the minutes: 14, 8 and 12 digits are all accepted,
    // and missing parts become 0.
    EXPECT_EQ(GetDateTimeByTime(QStringLiteral("20120305080910")), at(2012, 3, 5, 8, 9, 10));
    EXPECT_EQ(GetDateTimeByTime(QStringLiteral("20120305")), at(2012, 3, 5));
    EXPECT_EQ(GetDateTimeByTime(QStringLiteral("201203050809")), at(2012, 3, 5, 8, 9));
    // Empty text raises too, unlike in GetDateByDate, so callers must test for a blank value
    // first.
    for (const char* bad : {"", "2012", "201203", "20121305", "2012030a", "20120305250000", "20120230"})
        EXPECT_THROW(GetDateTimeByTime(QString::fromLatin1(bad)), EConvertError) << bad;
}

} // namespace
} // namespace tessaro
