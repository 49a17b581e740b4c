#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tessaro {

/// The one rounding rule of the system: the value's decimal form (fifteen significant digits) rounded
/// to `decimals` places, halves away from zero. 0.125 gives 0.13 and 1.005 gives 1.01, which binary
/// rounding (printf, std::round on scaled values) gets wrong.
double RoundHalfAway(double value, int decimals);

/// The shortest decimal text of a value: up to fifteen significant digits, no trailing zeros, a full stop
/// as decimal point ("12.5", "1250", "0").
QString NumberText(double value);

/// Fixed-point text with exactly `decimals` places, rounded with RoundHalfAway ("12.50").
QString FixedText(double value, int decimals);

/// The number in a text with blanks around it removed (full stop as decimal point, optional exponent);
/// nothing for text that is not a finite number.
std::optional<double> ReadNumber(QStringView text);

} // namespace tessaro
