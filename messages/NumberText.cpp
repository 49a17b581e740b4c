/*
 * Rounds doubles and converts them to and from text by way of decimal digits. RoundHalfAway works
 * on a string of fifteen digits, so binary error below that precision cannot tip a half the wrong
 * way, and FixedText prints its result. NumberText prints without that rounding step, and
 * ReadNumber is the way back from text.
 */
#include "NumberText.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessaro {

double RoundHalfAway(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // d.dddddddddddddde±X: fifteen significant digits, the precision the local texts carry.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    // In "%.14e" output the exponent starts at index 17, after one digit, the point, fourteen
    // digits and the 'e'.
    const int exponent = std::atoi(buf + 17);
    // Number of digits that stay: those before the point plus `decimals`.
    const int keep = exponent + 1 + decimals;
    if (keep >= static_cast<int>(digits.size()))
        return value;
    if (keep < 0)
        return 0.0;
    // 1.005 to two places keeps 3 digits of "1005...": the next digit is '5', so "100" becomes
    // "101", read back as 101e-2.
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    int shift = 0;
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<std::size_t>(i)] == '9') {
                digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        // The carry ran off the front: 9.995 turns "999" into "1000", and shift raises the
        // exponent to match. With no digits kept, 0.005 becomes "1" the same way, giving 0.01.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            shift = 1;
        }
    }
    if (digits.empty())
        return 0.0;
    // digits × 10^(exponent + 1 + shift − length)
    const std::string text =
        digits + "e" + std::to_string(exponent + 1 + shift - static_cast<int>(digits.size()));
    const double magnitude = std::strtod(text.c_str(), nullptr);
    return value < 0 ? -magnitude : magnitude;
}

QString NumberText(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return value == 0.0 ? QStringLiteral("0") : QString::number(value);
    char buf[40];
    // From 1e15 up, or below 0.0001, %g switches to exponent form.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return QString::fromLatin1(buf);
}

QString FixedText(double value, int decimals) {
    double rounded = RoundHalfAway(value, decimals);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.00"
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
    return QString::fromLatin1(buf);
}

std::optional<double> ReadNumber(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        // Without this option "1,250" would be read as 1250.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = plain.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace tessaro
