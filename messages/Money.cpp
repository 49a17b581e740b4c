/*
 * Does decimal arithmetic on 64-bit counts of 10^-7 units, multiplying, dividing and rounding in
 * signed 128-bit integers so that nothing is lost before the final rounding. Text and doubles both
 * enter through Parse, which returns nothing for unusable input, whereas arithmetic raises
 * exceptions. Products, quotients and rounded values return to 64 bits through narrow, whose
 * limits are symmetric so that its results can be negated.
 */
#include "Money.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace tessaro {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

[[noreturn]] void outOfRange() {
    throw std::overflow_error("money out of range");
}

// Holds 10^0 to 10^38. The next power would not fit a signed 128-bit integer, so callers must keep
// the index within 0..38.
constexpr auto kPowers = [] {
    std::array<Wide, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

Wide pow10(int n) {
    return kPowers[static_cast<std::size_t>(n)];
}

// value / 10^drop, halves away from zero.
Wide dropPlaces(Wide value, int drop) {
    if (drop <= 0)
        return value;
    const Wide divisor = pow10(drop);
    const bool negative = value < 0;
    const Wide magnitude = negative ? -value : value;
    Wide q = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        ++q;
    return negative ? -q : q;
}

// Rejects the lowest 64-bit value as well, since it has no positive counterpart.
std::int64_t narrow(Wide value) {
    if (value > kMax || value < -kMax)
        outOfRange();
    return static_cast<std::int64_t>(value);
}

Wide times(Wide a, Wide b) {
    Wide r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        outOfRange();
    return r;
}

int checkedDecimals(int decimals) {
    if (decimals < 0 || decimals > Money::Decimals)
        throw std::invalid_argument("money decimals out of range");
    return decimals;
}

// Rounds units of 10^-Decimals to `decimals` places, keeping the unit.
Wide roundUnits(Wide units, int decimals) {
    const int drop = Money::Decimals - checkedDecimals(decimals);
    return dropPlaces(units, drop) * pow10(drop);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<Money> Money::Parse(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    // The value is digits x 10^exponent. Significant digits past the 37th are dropped: a value that fits
    // is decided by its first twenty, and the wide integer holds 38.
    Wide digits = 0;
    int exponent = 0;
    int significant = 0;
    bool anyDigit = false;
    bool sawPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !sawPoint) {
            sawPoint = true;
            continue;
        }
        if (!isDigit(c))
            break;
        anyDigit = true;
        const int d = c.unicode() - u'0';
        // Leading zeros use up no significant digits but still count places after the point:
        // "0.05" gives digits 5 and exponent -2, hence shift 5 and 500000 units.
        if (significant == 0 && d == 0) {
            if (sawPoint)
                --exponent;
            continue;
        }
        if (significant < 37) {
            digits = digits * 10 + d;
            ++significant;
            if (sawPoint)
                --exponent;
        } else if (!sawPoint) {
            // A dropped digit before the point still makes the number ten times larger; one after
            // the point changes nothing.
            ++exponent;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            negativeExponent = t[i++] == u'-';
        const qsizetype start = i;
        int e = 0;
        // The cap keeps a long run of exponent digits from overflowing int.
        for (; i < t.size() && isDigit(t[i]); ++i)
            e = std::min(e * 10 + (t[i].unicode() - u'0'), 100000);
        if (i == start)
            return std::nullopt;
        exponent += negativeExponent ? -e : e;
    }
    if (i != t.size())
        return std::nullopt;
    // In units of 10^-Decimals.
    const int shift = exponent + Decimals;
    Wide units = 0;
    if (digits == 0) {
        units = 0;
    } else if (shift >= 0) {
        // The shift is tested first because it indexes the power table. "1e3" has shift 10 and
        // gives 10^10 units.
        if (shift > 38 || __builtin_mul_overflow(digits, pow10(shift), &units))
            return std::nullopt;
    } else {
        // Digits stay below 10^37, so dropping 38 places already rounds to 0; larger drops skip
        // the table and give the same.
        units = -shift > 38 ? 0 : dropPlaces(digits, -shift);
    }
    // Still a magnitude here, so one bound covers both signs.
    if (units > kMax)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(negative ? -units : units));
}

Money Money::FromInt(std::int64_t whole) {
    return Money(narrow(times(whole, Scale)));
}

std::optional<Money> Money::FromDouble(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[40];
    // May produce exponent form, such as "1e-05" for 0.00001, which Parse accepts.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return Parse(QString::fromLatin1(buffer));
}

Money Money::Rounded(int decimals) const {
    return Money(narrow(roundUnits(m_units, decimals)));
}

QString Money::ToText(int decimals) const {
    // The sign is taken after rounding: -0.004 to 2 places becomes 0 and prints "0.00".
    const Wide rounded = dropPlaces(m_units, Decimals - checkedDecimals(decimals));
    const bool negative = rounded < 0;
    auto magnitude = static_cast<unsigned long long>(negative ? -rounded : rounded);
    const auto divisor = static_cast<unsigned long long>(pow10(decimals));
    QString out;
    if (negative)
        out += u'-';
    out += QString::number(magnitude / divisor);
    if (decimals > 0) {
        out += u'.';
        // Padding restores zeros lost in the remainder: 1205 at 2 places splits into 12 and 5,
        // printed as "12.05".
        out += QString::number(magnitude % divisor).rightJustified(decimals, u'0');
    }
    return out;
}

QString Money::ToText() const {
    int decimals = Decimals;
    std::int64_t units = m_units;
    // 12.5 is 125000000 units; six zeros go, leaving one decimal. Zero stops at no decimals.
    while (decimals > 0 && units % 10 == 0) {
        units /= 10;
        --decimals;
    }
    return ToText(decimals);
}

double Money::ToDouble() const {
    // Through the decimal text, so that 0.1 gives the double nearest 0.1.
    return ToText().toDouble();
}

// 59.70 x 0.65 to 2 places: 597000000 x 6500000 is 3880500000000000; dropping 12 places gives
// 3880.5, rounded to 3881, and times 10^5 that is 388100000 units, or 38.81.
Money Money::Product(Money a, Money b, int decimals) {
    const Wide exact = times(a.m_units, b.m_units); // units of 10^-14
    return Money(
        narrow(dropPlaces(exact, 2 * Decimals - checkedDecimals(decimals)) * pow10(Decimals - decimals)));
}

Money Money::Product(Money a, Money b, Money c, int decimals) {
    // The wide product overflows only for values near 1.7 x 10^17, far past Money's range, so no
    // result that would fit is refused.
    const Wide exact = times(times(a.m_units, b.m_units), c.m_units); // units of 10^-21
    return Money(
        narrow(dropPlaces(exact, 3 * Decimals - checkedDecimals(decimals)) * pow10(Decimals - decimals)));
}

Money Money::Quotient(Money a, Money b, int decimals) {
    if (b.m_units == 0)
        throw std::domain_error("money divided by zero");
    // Comes before pow10(decimals), which does not check its index.
    checkedDecimals(decimals);
    // a / b in units of 10^-decimals: a x 10^decimals / b, rounded half away.
    const Wide numerator = times(a.m_units, pow10(decimals));
    const Wide denominator = b.m_units;
    const bool negative = (numerator < 0) != (denominator < 0);
    const Wide n = numerator < 0 ? -numerator : numerator;
    const Wide d = denominator < 0 ? -denominator : denominator;
    Wide q = n / d;
    if ((n % d) * 2 >= d)
        ++q;
    return Money(narrow(times(negative ? -q : q, pow10(Decimals - decimals))));
}

Money Money::operator-() const {
    if (m_units == std::numeric_limits<std::int64_t>::min())
        outOfRange();
    return Money(-m_units);
}

Money& Money::operator+=(Money other) {
    std::int64_t r = 0;
    // A sum equal to the lowest 64-bit value is refused although it fits, which keeps it
    // negatable.
    if (__builtin_add_overflow(m_units, other.m_units, &r) || r == std::numeric_limits<std::int64_t>::min())
        outOfRange();
    m_units = r;
    return *this;
}

Money& Money::operator-=(Money other) {
    return *this += -other;
}

} // namespace tessaro
