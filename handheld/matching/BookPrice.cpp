/*
 * Turns price texts into numbers and back, with PriceDigits stripping the currency sign for both
 * directions.
 */
#include "matching/BookPrice.h"

namespace tessaro {

namespace {
const QString kYuan = QStringLiteral("￥");
}

QString PriceDigits(const QString& AText) {
    QString digits = AText;
    digits.remove(kYuan);
    return digits.trimmed();
}

QString FormatPrice(const QString& APrice) {
    bool ok = false;
    const double value = PriceDigits(APrice).toDouble(&ok);
    if (!ok)
        return APrice.trimmed();
    // "12.5" and "￥12.5" both come out as "￥12.50"; the trim removes the padding to width 8.
    return kYuan + QString::asprintf("%8.2f", value).trimmed();
}

std::optional<double> ParsePrice(const QString& AText) {
    bool ok = false;
    const double value = PriceDigits(AText).toDouble(&ok);
    // A price of 0 or below cannot be a list price.
    if (!ok || !(value > 0))
        return std::nullopt;
    return value;
}

} // namespace tessaro
