#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace tessaro {

/// A decimal amount held exactly: a whole number of units of 10^-7, the finest the ERP keeps (discounts
/// carry seven decimals, amounts four). Prices, quantities, discounts and totals all travel as Money, so
/// that 59.70 x 0.65 is 38.805 and rounds to 38.81, where a binary double gives 38.80.
/// Arithmetic beyond about 922 billion raises std::overflow_error.
class Money {
public:
    /// Decimal places held exactly.
    static constexpr int Decimals = 7;
    static constexpr std::int64_t Scale = 10'000'000;

    constexpr Money() = default;

    /// The value of a decimal text: blanks around it ignored, optional sign, digits with an optional full
    /// stop, an optional exponent ("1e3" is 1000). Places beyond seven are rounded half away from zero.
    /// Nothing for text that is no number ("", "abc", "NaN", "Infinity", "1,000") or is out of range.
    static std::optional<Money> Parse(QStringView text);
    /// A whole number.
    static Money FromInt(std::int64_t whole);
    /// A value given in units of 10^-7.
    static constexpr Money FromUnits(std::int64_t units) { return Money(units); }
    /// A value that arrived as a binary number (a float column): its fifteen significant digits read as
    /// decimal text, so 0.1 is 0.1. Nothing for NaN, infinity or out of range.
    static std::optional<Money> FromDouble(double value);

    constexpr std::int64_t Units() const { return m_units; }
    constexpr bool IsZero() const { return m_units == 0; }
    constexpr bool IsNegative() const { return m_units < 0; }

    /// Rounded to `decimals` places (0..7), halves away from zero: 1.005 gives 1.01, -1.005 gives -1.01.
    Money Rounded(int decimals) const;
    /// Exactly `decimals` places (0..7) after rounding as Rounded does, a full stop as decimal point, no
    /// "-0.00" ("12.50", "-3.00").
    QString ToText(int decimals) const;
    /// The shortest exact text: no trailing zeros, no point for whole numbers ("12.5", "1250", "0").
    QString ToText() const;
    /// The nearest double, for screens and third-party interfaces that take one; never for sums.
    double ToDouble() const;

    /// a x b, the exact product rounded half away to `decimals` places.
    static Money Product(Money a, Money b, int decimals = Decimals);
    /// a x b x c (price x quantity x discount) from the exact product, rounded once to `decimals` places.
    static Money Product(Money a, Money b, Money c, int decimals = Decimals);
    /// a / b rounded half away to `decimals` places; raises std::domain_error for b = 0.
    static Money Quotient(Money a, Money b, int decimals = Decimals);

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}

    std::int64_t m_units = 0;
};

} // namespace tessaro
