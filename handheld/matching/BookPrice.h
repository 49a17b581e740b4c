#pragma once

#include <QString>
#include <optional>

namespace tessaro {

/// "￥" and the price with two decimals; the text as given when it is not a number.
QString FormatPrice(const QString& APrice);
/// The price of a box text (with or without "￥"); nullopt unless it is a number above 0.
std::optional<double> ParsePrice(const QString& AText);
/// The box text without "￥", trimmed.
QString PriceDigits(const QString& AText);

} // namespace tessaro
