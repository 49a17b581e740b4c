/*
 * Checks a decimal money type that counts in steps of 0.0000001, through tables of text going in
 * and text coming out. Parsing, rounding, products, sums, quotients and conversion from double are
 * covered in turn, with halves rounded away from zero. Two kinds of failure are kept apart:
 * unreadable text and unusable doubles give an empty optional, while overflow, a bad number of
 * decimals or a zero divisor throws. The helper m() turns literals into values for the tests after
 * the parsing one.
 */
#include "Money.h"

#include "TestData.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace tessaro {
namespace {

using test::u;

// Throws on text that Parse refuses, so a mistyped literal fails its test instead of dereferencing
// an empty optional.
Money m(const char* text) {
    const std::optional<Money> value = Money::Parse(u(text));
    if (!value)
        throw std::invalid_argument(text);
    return *value;
}

TEST(Money, ParsesDecimalTextExactly) {
    struct P {
        const char* in;
        const char* out; // ToText(), or nullptr for no value
    };
    // The largest value, 922337203685.4775807, is 2^63 - 1 steps of 0.0000001, so one more step
    // must give no value. Blanks are allowed around the number but not inside it, and negative
    // zero loses its sign.
    const P cases[] = {
        {"12.5", "12.5"},
        {" 3 ", "3"},
        {"59.70", "59.7"},
        {"-0.125", "-0.125"},
        {"+1", "1"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0", "0"},
        {"000120.0100", "120.01"},
        {"0.6543210", "0.654321"},
        {"0.00000005", "0.0000001"}, // an eighth place rounds half away
        {"-0.00000005", "-0.0000001"},
        {"0.00000004", "0"},
        {"1e3", "1000"},
        {"1.5E-2", "0.015"},
        {"1e9", "1000000000"},
        {"922337203685.4775807", "922337203685.4775807"},
        {"922337203685.4775808", nullptr},
        {"999999999999999999999999", nullptr}, // 24 nines
        {"1e12", nullptr},
        {"NaN", nullptr},
        {"nan", nullptr},
        {"Infinity", nullptr},
        {"-Infinity", nullptr},
        {"inf", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"abc", nullptr},
        {"1,000", nullptr},
        {"1.2.3", nullptr},
        {"12abc", nullptr},
        {"0x10", nullptr},
        {".", nullptr},
        {"-", nullptr},
        {"e3", nullptr},
        {"1e", nullptr},
        {"--1", nullptr},
        {"1 000", nullptr},
    };
    for (const P& c : cases) {
        const std::optional<Money> value = Money::Parse(u(c.in));
        if (!c.out) {
            // googletest evaluates the streamed text only when the check fails, that is when a
            // value exists, so the dereference never meets an empty optional.
            EXPECT_FALSE(value) << '"' << c.in << "\" gave " << value->ToText().toStdString();
            continue;
        }
        ASSERT_TRUE(value) << '"' << c.in << '"';
        EXPECT_EQ(value->ToText(), u(c.out)) << '"' << c.in << '"';
    }
}

TEST(Money, RoundsHalvesAwayFromZeroInDecimal) {
    struct R {
        const char* in;
        int decimals;
        const char* out;
    };
    // Ties such as 1.005 are the point: as a binary double it lies just below the tie and would
    // round to 1.00. A negative amount that rounds to zero, such as -0.004, must print without a
    // sign.
    const R cases[] = {
        {"1.005", 2, "1.01"},
        {"2.675", 2, "2.68"},
        {"8.345", 2, "8.35"},
        {"38.805", 2, "38.81"},
        {"0.125", 2, "0.13"},
        {"0.124999", 2, "0.12"},
        {"9.995", 2, "10.00"},
        {"-1.005", 2, "-1.01"},
        {"-2.675", 2, "-2.68"},
        {"-38.805", 2, "-38.81"},
        {"-0.004", 2, "0.00"},
        {"0.004", 2, "0.00"},
        {"2.5", 0, "3"},
        {"-2.5", 0, "-3"},
        {"12.5", 2, "12.50"},
        {"123456789.125", 2, "123456789.13"},
        {"0.12345675", 7, "0.1234568"},
        {"1.23445", 4, "1.2345"},
        {"-1.23445", 4, "-1.2345"},
    };
    for (const R& c : cases) {
        EXPECT_EQ(m(c.in).ToText(c.decimals), u(c.out)) << c.in << " to " << c.decimals;
        // Rounded must agree with ToText, so the value is compared with the parsed form of the
        // same expected text.
        EXPECT_EQ(m(c.in).Rounded(c.decimals), m(c.out)) << c.in << " to " << c.decimals;
    }
    // The table above uses 0 and 7 decimals; one step outside that range, 8 or -1, must throw and
    // not be clamped.
    EXPECT_THROW((void)m("1").ToText(8), std::invalid_argument);
    EXPECT_THROW((void)m("1").Rounded(-1), std::invalid_argument);
}

// Line money is price x quantity x discount, rounded once from the exact product.
TEST(Money, ProductsOfPriceQuantityAndDiscount) {
    struct L {
        const char* price;
        const char* amount;
        const char* discount;
        int decimals;
        const char* out;
    };
    // 59.70 x 7 x 0.65 is 271.635, which gives 271.64. Rounding the single price to 38.81 first
    // and then multiplying by 7 would give 271.67.
    const L cases[] = {
        {"59.70", "1", "0.65", 2, "38.81"},
        {"59.70", "1", "0.65", 4, "38.8050"},
        {"59.70", "7", "0.65", 2, "271.64"},
        {"59.70", "-1", "0.65", 2, "-38.81"},
        {"-59.70", "1", "0.65", 2, "-38.81"},
        {"19.99", "3", "0.7", 2, "41.98"},
        {"12.3456", "3", "0.6543211", 4, "24.2340"}, // 24.23395971648
        {"38.00", "7", "1", 2, "266.00"},
        {"0.01", "1", "0.5", 2, "0.01"},
        {"0.01", "1", "0.4999999", 2, "0.00"},
        {"59.70", "1", "1000000000", 2, "59700000000.00"},
        {"100000", "1000", "1", 2, "100000000.00"},
    };
    for (const L& c : cases)
        EXPECT_EQ(Money::Product(m(c.price), m(c.amount), m(c.discount), c.decimals).ToText(c.decimals),
                  u(c.out))
            << c.price << " x " << c.amount << " x " << c.discount;
    EXPECT_EQ(Money::Product(m("59.70"), m("0.65"), 2), m("38.81"));
    // The exact product 100.5 is a tie at 0 decimals and goes up to 101.
    EXPECT_EQ(Money::Product(m("1.005"), m("100"), 0), m("101"));
    // The factors fit on their own but the product 1800000000000 is above the limit of about
    // 922337203685, so it has to throw rather than wrap.
    EXPECT_THROW(Money::Product(m("900000000000"), m("2")), std::overflow_error);
    EXPECT_THROW(Money::Product(m("900000000000"), m("900000000000"), m("900000000000")),
                 std::overflow_error);
}

TEST(Money, SumsOfManyLinesStayExact) {
    Money tenths;
    Money lines;
    Money signedSum;
    // Each line is rounded to 38.81 before it is added, hence 388100.00 after 10000 rounds. The
    // signed sum adds 0.07 on odd rounds and subtracts it on even ones, 5000 times each, so it
    // must be exactly zero.
    for (int i = 0; i < 10000; ++i) {
        tenths += m("0.1");
        lines += Money::Product(m("59.70"), m("1"), m("0.65"), 2);
        signedSum += i % 2 ? m("0.07") : -m("0.07");
    }
    EXPECT_EQ(tenths.ToText(2), u("1000.00"));
    EXPECT_EQ(lines.ToText(2), u("388100.00"));
    EXPECT_TRUE(signedSum.IsZero());
    EXPECT_EQ(m("0.1") + m("0.2"), m("0.3"));
    EXPECT_EQ(m("1") - m("1.005"), m("-0.005"));
    EXPECT_TRUE(m("-0.01").IsNegative());
    EXPECT_LT(m("38.80"), m("38.805"));
    EXPECT_GT(m("-1"), m("-1.0000001"));
    Money big = m("922337203685");
    // The start value parses, but adding 1 passes the upper limit of 922337203685.4775807.
    EXPECT_THROW(big += m("1"), std::overflow_error);
    EXPECT_THROW(Money::FromInt(1000000000000), std::overflow_error);
}

TEST(Money, QuotientsTextsAndDoubles) {
    EXPECT_EQ(Money::Quotient(m("10"), m("3"), 2), m("3.33"));
    EXPECT_EQ(Money::Quotient(m("2"), m("3"), 2), m("0.67"));
    EXPECT_EQ(Money::Quotient(m("-2"), m("3"), 2), m("-0.67"));
    EXPECT_EQ(Money::Quotient(m("1234"), m("100"), 2), m("12.34"));
    EXPECT_THROW(Money::Quotient(m("1"), Money()), std::domain_error);
    EXPECT_EQ(Money::FromInt(1250).ToText(), u("1250"));
    EXPECT_EQ(Money().ToText(), u("0"));
    EXPECT_EQ(Money::FromUnits(-1).ToText(), u("-0.0000001"));
    EXPECT_EQ(Money::FromDouble(0.1), m("0.1"));
    EXPECT_EQ(Money::FromDouble(38.805), m("38.805"));
    // The double product may lie slightly off 38.805. Conversion to seven places brings it back to
    // that value, and only then does the tie round up to 38.81.
    EXPECT_EQ(Money::FromDouble(59.7 * 0.65)->ToText(2), u("38.81"));
    // NaN and a number far out of range have no money value, and FromDouble reports that with an
    // empty optional, not an exception.
    EXPECT_FALSE(Money::FromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(Money::FromDouble(1e300));
    EXPECT_DOUBLE_EQ(m("38.805").ToDouble(), 38.805);
}

} // namespace
} // namespace tessaro
