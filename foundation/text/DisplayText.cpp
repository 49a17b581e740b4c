/*
 * Turns stored money and date values into the text shown to the user. DisplayMoney brings a value
 * to text, ReadDecimal splits it into sign, digits and point, RoundToCents rounds on those digits,
 * and Grouped adds the separators before the chosen form places the sign. DisplayDate and
 * DisplayDateTime differ only in the format they hand to DateText, which reads the value through
 * ReadDisplayDateTime. Text that cannot be read as a number or a date comes back trimmed on both
 * paths.
 */
#include "text/DisplayText.h"

#include "CommonFunction.h"
#include "NumberText.h"

#include <QDate>
#include <optional>
#include <utility>

namespace tessaro {
namespace {

/// A decimal as its digits and the place of its point: -12.5 is {negative, "125", 2}.
struct TDecimal {
    bool Negative = false;
    QString Digits;
    // Count of Digits before the point; an exponent can push it below zero or past the end of
    // Digits, and RoundToCents pads for both.
    int Whole = 0;
};

/// Reads "-1,234.5", "￥12", "+3.", "1.5e3"; nothing for text that is not a plain decimal number.
std::optional<TDecimal> ReadDecimal(QString AText) {
    AText = AText.trimmed();
    AText.remove(u',');
    TDecimal result;
    qsizetype at = 0;
    const auto take = [&](QChar c) {
        if (at < AText.size() && AText[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    // The minus may stand before or after the "￥".
    result.Negative = take(u'-');
    if (!result.Negative)
        take(u'+');
    // A minus already taken bars a second one: "-￥-5" stops at the inner minus with no digit read
    // and counts as no number.
    if (take(u'￥') && !result.Negative)
        result.Negative = take(u'-');
    bool point = false;
    bool anyDigit = false;
    for (; at < AText.size(); ++at) {
        const QChar c = AText[at];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            result.Digits += c;
            if (!point)
                ++result.Whole;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (at < AText.size()) {
        if (AText[at] != u'e' && AText[at] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = AText.mid(at + 1).toInt(&ok);
        // The bound also limits how many zeros RoundToCents may have to pad.
        if (!ok || exponent < -400 || exponent > 400)
            return std::nullopt;
        // Only the point moves: "1.5e3" keeps the digits "15" and Whole becomes 1 + 3 = 4, later
        // padded to 1500.00.
        result.Whole += exponent;
    }
    return result;
}

/// The decimal rounded to two places, halves away from zero: whole part and the two places as text.
std::pair<QString, QString> RoundToCents(const TDecimal& AValue) {
    QString digits = AValue.Digits;
    int whole = AValue.Whole;
    // Pad so that the whole part and three places exist.
    if (whole < 1) {
        // 5e-3 arrives as "5" with Whole -2; three zeros make it "0005" with Whole 1, which rounds
        // to 0.01.
        digits.prepend(QString(1 - whole, u'0'));
        whole = 1;
    }
    if (digits.size() < whole + 3)
        digits.append(QString(whole + 3 - digits.size(), u'0'));
    const bool up = digits[whole + 2] >= u'5';
    digits.truncate(whole + 2);
    // The carry runs left over the nines. 9.995 is cut to "999", turns to "000" and gains a
    // leading 1, so the whole part grows by one digit: 10.00.
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits[i] == u'9'; --i)
            digits[i] = u'0';
        if (i < 0) {
            digits.prepend(u'1');
            ++whole;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
        }
    }
    QString integer = digits.left(whole);
    while (integer.size() > 1 && integer.front() == u'0')
        integer.remove(0, 1);
    return {integer, digits.mid(whole)};
}

// Expects bare digits without a sign; a comma goes wherever a multiple of three digits remains, so
// 1234567 gives 1,234,567.
QString Grouped(const QString& AInteger) {
    QString result;
    const qsizetype size = AInteger.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0)
            result += u',';
        result += AInteger[i];
    }
    return result;
}

} // namespace

QString DisplayMoney(const QVariant& AValue, TMoneyForm AForm) {
    if (AValue.isNull())
        return {};
    QString text;
    switch (AValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, the precision the local texts carry.
        text = NumberText(AValue.toDouble());
        break;
    default:
        text = AValue.toString();
        break;
    }
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    const std::optional<TDecimal> value = ReadDecimal(text);
    if (!value)
        return text;
    const auto [integer, cents] = RoundToCents(*value);
    // The sign is settled after rounding, so -0.004 shows as ￥0.00 without a minus.
    const bool negative = value->Negative && (integer != u"0" || cents != u"00");
    const QString amount = Grouped(integer) + u'.' + cents;
    const QString minus = negative ? QStringLiteral("-") : QString();
    switch (AForm) {
    case TMoneyForm::Plain:
        return minus + amount;
    case TMoneyForm::YuanThenMinus:
        return u'￥' + minus + amount;
    case TMoneyForm::Yuan:
        break;
    }
    return minus + u'￥' + amount;
}

QDateTime ReadDisplayDateTime(const QVariant& AValue) {
    if (AValue.typeId() == QMetaType::QDateTime)
        return AValue.toDateTime();
    if (AValue.typeId() == QMetaType::QDate)
        return AValue.toDate().startOfDay();
    const QString text = AValue.toString().trimmed();
    if (text.isEmpty())
        return {};
    bool digits = true;
    for (const QChar c : text)
        digits = digits && c.isDigit();
    // Eight or fourteen bare digits are settled here: an impossible date such as "20261301" gives
    // an invalid result and is not tried by the general reader below.
    if (digits && text.size() == 8)
        return QDate::fromString(text, QStringLiteral("yyyyMMdd")).startOfDay();
    if (digits && text.size() == 14)
        return QDateTime::fromString(text, QStringLiteral("yyyyMMddHHmmss"));
    const auto read = QVTryStrToDateTime(text);
    return read ? read->toQDateTime() : QDateTime();
}

namespace {

// An invalid reading returns the value's own trimmed text, so unreadable content stays visible
// instead of turning blank.
QString DateText(const QVariant& AValue, const QString& AFormat) {
    if (AValue.isNull())
        return {};
    const QDateTime value = ReadDisplayDateTime(AValue);
    if (!value.isValid())
        return AValue.toString().trimmed();
    return value.toString(AFormat);
}

} // namespace

QString DisplayDate(const QVariant& AValue) {
    return DateText(AValue, QStringLiteral("yyyy-MM-dd"));
}

QString DisplayDateTime(const QVariant& AValue) {
    return DateText(AValue, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace tessaro
