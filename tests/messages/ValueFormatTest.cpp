/*
 * Checks the conversions between local text and the platform's text for money, prices, discounts,
 * dates and ISBNs, and the decimal rounding beneath them. Table-driven cases go through a shared
 * helper that compares input and output texts. Upload functions scale up or strip separators,
 * download functions do the reverse, and the functions that also take a field name choose the
 * conversion by that name. What happens to unreadable input differs by function: it may give a
 * default, come back unchanged or throw.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "NumberText.h"
#include "QVXMLBaseUtils.h"
#include "TestData.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::u;
using B = TQVXMLBase;

// Input and expected output as UTF-8 text, for functions that map one text to another.
struct Case {
    const char* in;
    const char* out;
};

// Accepts any function from text to text, and puts its name and the input into the failure
// message, since all the cases share one source line.
void check(const std::function<QString(const QString&)>& f, std::initializer_list<Case> cases,
           const char* what) {
    for (const Case& c : cases)
        EXPECT_EQ(f(u(c.in)), u(c.out)) << what << "(\"" << c.in << "\")";
}

TEST(Rounding, HalvesGoAwayFromZeroInDecimal) {
    struct R {
        double value;
        int decimals;
        double expected;
    };
    // Values such as 1.005 and 2.675 have no exact binary form and are stored slightly below the
    // half, so plain binary rounding would give 1.00 and 2.67. The expected 1.01 and 2.68 require
    // rounding by the decimal digits. Negative halves move away from zero too: -2.5 becomes -3.
    const R cases[] = {
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {0.124999, 2, 0.12},
        {9.995, 2, 10.0},
        {0.5, 0, 1.0},
        {2.5, 0, 3.0},
        {-2.5, 0, -3.0},
        {0.00000005, 7, 0.0000001},
        {0.12345675, 7, 0.1234568},
        {12.5, 2, 12.5},
        {0.004, 2, 0.0},
        {0.0, 2, 0.0},
        {123456789.125, 2, 123456789.13},
    };
    for (const R& c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfAway(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

TEST(Rounding, FixedAndNumberText) {
    EXPECT_EQ(FixedText(0.125, 2), u("0.13"));
    // A negative value that rounds to zero must lose its sign, or "-0.00" would appear.
    EXPECT_EQ(FixedText(-0.001, 2), u("0.00"));
    EXPECT_EQ(FixedText(12.5, 2), u("12.50"));
    EXPECT_EQ(NumberText(12.5), u("12.5"));
    EXPECT_EQ(NumberText(1250.0), u("1250"));
    EXPECT_EQ(NumberText(1250 * 0.01), u("12.5"));
    EXPECT_EQ(NumberText(-0.0), u("0"));
    // Grouping commas, infinities and NaN give no number at all, so callers have to handle the
    // empty result.
    EXPECT_FALSE(ReadNumber(u("1,000")));
    EXPECT_FALSE(ReadNumber(u("inf")));
    EXPECT_FALSE(ReadNumber(u("nan")));
    EXPECT_EQ(ReadNumber(u(" 1e2 ")), 100.0);
}

TEST(ValueFormat, MoneyAndPriceUp) {
    // Scales by 100 and rounds halves away from zero: 0.125 becomes 12.5 and then 13. In binary
    // 19.99 * 100 falls just below 1999, so cutting off the fraction would lose a hundredth. Empty
    // or unreadable text becomes 0.
    const std::initializer_list<Case> cases = {
        {"12.5", "1250"}, {"", "0"},         {"abc", "0"},      {" 3 ", "300"}, {"0.125", "13"},
        {"1.005", "101"}, {"-0.125", "-13"}, {"19.99", "1999"}, {"0.004", "0"}, {"100000", "10000000"},
    };
    check(&B::FormatUpLoadMoney, cases, "FormatUpLoadMoney");
    check(&B::FormatUpLoadPrice, cases, "FormatUpLoadPrice");
}

// Whole hundredths and plain platform dates take a shortcut; it must give what the general path gives.
TEST(ValueFormat, DownloadShortcutsAgreeWithTheGeneralPath) {
    // Includes leading zeros, a negative zero, amounts below one yuan, and lengths of 13 and 14
    // digits, where a shortcut on digits could part from the arithmetic.
    for (const char* hundredths : {"0", "1", "9", "10", "99", "100", "101", "007", "-0", "-1", "-100", "1005",
                                   "123456789", "9999999999999", "10000000000000", "-9999999999999"}) {
        const QString in = u(hundredths);
        EXPECT_EQ(B::FormatDownLoadMoney(in), FixedText(*ReadNumber(in) * 0.01, 2)) << hundredths;
    }
    // "2012030 " has eight characters but only seven digits, so length alone must not qualify a
    // text for the shortcut.
    for (const char* date : {"20120305", "20240229", "10000101", "99991231", "09990101", "2012030 "}) {
        const QString in = u(date);
        EXPECT_EQ(B::FormatDownLoadDate(in), QVDateTimeToStr(GetDateByDate(in), true)) << date;
    }
    // An impossible date falls back to 1900-01-01, but an impossible date with a time throws, as
    // the loop further down shows.
    EXPECT_EQ(B::FormatDownLoadDate(u("20230229")), u("1900-01-01")) << "no such day";
    for (const char* time : {"20120305080910", "20240229235959", "10000101000000", "09990101000000"}) {
        const QString in = u(time);
        EXPECT_EQ(B::FormatDownLoadDateTime(in), QVDateTimeToStr(GetDateTimeByTime(in), false)) << time;
    }
    // In turn: a day that does not exist, hour 24, minute 60, and all zeros.
    for (const char* bad : {"20230229000000", "20240101240000", "20240101006000", "00000000000000"})
        EXPECT_THROW(B::FormatDownLoadDateTime(u(bad)), EConvertError) << bad;
}

TEST(ValueFormat, MoneyAndPriceDown) {
    // The input counts hundredths, so "12.5" means 0.125 and rounds to 0.13.
    const std::initializer_list<Case> cases = {
        {"1250", "12.50"}, {" 1 ", "0.01"}, {"0", "0.00"}, {"-5", "-0.05"}, {"12.5", "0.13"}};
    check(&B::FormatDownLoadMoney, cases, "FormatDownLoadMoney");
    check(&B::FormatDownLoadPrice, cases, "FormatDownLoadPrice");
    // Every digit of long hundredths is kept; a text that is no number comes back as sent, for the
    // store to refuse its document.
    EXPECT_EQ(B::FormatDownLoadMoney(u("999999999999999999999999")), u("9999999999999999999999.99"));
    EXPECT_EQ(B::FormatDownLoadPrice(u("-123456789012345678901234")), u("-1234567890123456789012.34"));
    // Even the empty text comes back empty; the 0.00 for a missing amount is not made by these
    // functions.
    for (const char* bad : {"", "abc", "12,5", "NaN", "Infinity", "-inf"}) {
        EXPECT_EQ(B::FormatDownLoadMoney(u(bad)), u(bad)) << bad;
        EXPECT_EQ(B::FormatDownLoadPrice(u(bad)), u(bad)) << bad;
    }
}

TEST(ValueFormat, LoadMoneyAndPriceByName) {
    // An empty amount gives "0.00", but other results are unpadded: 1250 gives "12.5" and
    // unreadable text gives "0". The name has no effect on money here.
    EXPECT_EQ(B::FormatLoadMoney(u("any"), u("")), u("0.00"));
    EXPECT_EQ(B::FormatLoadMoney(u("any"), u("1250")), u("12.5"));
    EXPECT_EQ(B::FormatLoadMoney(u("any"), u("abc")), u("0"));
    EXPECT_EQ(B::FormatLoadMoney(u("any"), u("1999")), u("19.99"));
    EXPECT_EQ(B::FormatLoadPrice(u("price"), u("")), u("0.00"));
    EXPECT_EQ(B::FormatLoadPrice(u("PRICE"), u("1250")), u("12.5"));
    // For prices the name does matter: "price" matches in either case, and "amount" yields an
    // empty text instead of a number.
    EXPECT_EQ(B::FormatLoadPrice(u("amount"), u("100")), u(""));
}

TEST(ValueFormat, Discounts) {
    // A discount is scaled by 10,000,000, so 0.12345675 becomes 1234567.5 and rounds to 1234568.
    // Empty or unreadable text means no reduction, which is 10000000.
    check(&B::FormatUpLoadDiscount,
          {{"0.75", "7500000"},
           {"abc", "10000000"},
           {"", "10000000"},
           {"1", "10000000"},
           {"0.12345675", "1234568"},
           {" 0.5 ", "5000000"},
           {"0.00000004", "0"}},
          "FormatUpLoadDiscount");
    // Gives whole percent by dividing by 100,000 and dropping the remainder: 7499999 yields 74,
    // not 75.
    check(&B::FormatLoadDownDiscount,
          {{"7500000", "75"}, {"7499999", "74"}, {"99999", "0"}, {"10000000", "100"}, {"-7500000", "-75"}},
          "FormatLoadDownDiscount");
    // Only whole numbers are accepted, and unlike the upload direction there is no default for
    // empty text.
    for (const char* bad : {"", "7.5", "abc"})
        EXPECT_THROW(B::FormatLoadDownDiscount(u(bad)), EConvertError) << bad;
}

TEST(ValueFormat, Dates) {
    // Blank text stays empty, but text that is no date becomes 19000101. A time of day is cut off.
    check(
        &B::FormatUpLoadDate,
        {{"2012-03-05", "20120305"}, {" ", ""}, {"2012-03-05 08:09:10", "20120305"}, {"garbage", "19000101"}},
        "FormatUpLoadDate");
    // A date without a time is taken as midnight.
    check(&B::FormatUpLoadDateTime,
          {{"2012-03-05 08:09:10", "20120305080910"}, {"", ""}, {"2012-03-05", "20120305000000"}},
          "FormatUpLoadDateTime");
    check(&B::FormatDownLoadDate, {{"20120305", "2012-03-05"}, {"", ""}}, "FormatDownLoadDate");
    check(&B::FormatDownLoadDateTime, {{"20120305080910", "2012-03-05 08:09:10"}, {"", ""}},
          "FormatDownLoadDateTime");
    EXPECT_THROW(B::FormatDownLoadDateTime(u("2012x305080910")), EConvertError);

    struct Named {
        const char* name;
        const char* value;
        const char* out;
    };
    // The field name picks the format: createTime is read with its time, publishDate as a date in
    // either letter case. Other names, even updateDateTime, return the value untouched.
    const Named named[] = {
        {"createTime", "20120305080910", "2012-03-05 08:09:10"},
        {"publishDate", "20120305", "2012-03-05"},
        {"PUBLISHDATE", "20120305", "2012-03-05"},
        {"updateDateTime", "20120305080910", "20120305080910"},
        {"title", "20120305", "20120305"},
        {"createTime", "", ""},
    };
    for (const Named& c : named)
        EXPECT_EQ(B::FormatLoadDateTime(u(c.name), u(c.value)), u(c.out)) << c.name;
}

TEST(ValueFormat, Isbn) {
    // Keeps the global flag to put it back below. EXPECT checks do not leave the function, so a
    // mismatch in between still reaches the restoring line.
    const bool saved = IsISBNTo10.load();
    IsISBNTo10 = true;
    // The check digit is worked out anew: 711121382 with weights 10 down to 2 sums to 151, 151 mod
    // 11 is 8, and 11-8 = 3.
    EXPECT_EQ(B::FormatLoadISBN(u("ISBN"), u("9787111213826")), u("7111213823"));
    EXPECT_EQ(B::FormatLoadISBN(u("title"), u("9787111213826")), u("9787111213826"));
    IsISBNTo10 = false;
    EXPECT_EQ(B::FormatLoadISBN(u("ISBN"), u("9787111213826")), u("9787111213826"));
    EXPECT_EQ(B::FormatLoadISBN(u("isbn"), u("7111213826")), u("9787111213826"));
    IsISBNTo10 = saved;
    // Uploads use the thirteen-digit form; text that is no ISBN passes through unchanged.
    EXPECT_EQ(B::FormatUpLoadISBN(u("7111213826")), u("9787111213826"));
    EXPECT_EQ(B::FormatUpLoadISBN(u("9787111213826")), u("9787111213826"));
    EXPECT_EQ(B::FormatUpLoadISBN(u("abc")), u("abc"));
}

} // namespace
} // namespace tessaro
