/*
 * Turns stored fields and typed text into the numbers, captions and messages that the return forms
 * share. Typed entries come back as optionals or with a kind, so a caller can tell blank or
 * refused input from a real zero, while readings of stored fields fall back to a default. The memo
 * lists keep a remark as two parallel lists, code and value at the same index; Set and Remove
 * change both together, and the GetMemo and GetFormatMemoByList functions convert them from and to
 * text.
 */
#include "returns/PDAReturnRules.h"

#include "CommonFunction.h"
#include "NumberText.h"
#include "text/DisplayText.h"

#include <cstdlib>

namespace tessaro::pda {

QString RejectStatusCaption(int AStatus) {
    switch (AStatus) {
    case 0:
        return QStringLiteral("已发退货");
    case 1:
        return QStringLiteral("未受理");
    case 2:
        return QStringLiteral("已收货");
    case 11:
        return QStringLiteral("已作废");
    case 20:
        return QStringLiteral("待清点");
    case 21:
        return QStringLiteral("已清点");
    default:
        return QString::number(AStatus);
    }
}

// Blank or unreadable text becomes 1, the status captioned 未受理, so it is not mistaken for status
// 0.
int RejectStatusOf(const QString& AText) {
    bool ok = false;
    const int status = AText.trimmed().toInt(&ok);
    return ok ? status : 1;
}

std::optional<int> ReadWholeNumber(const QString& AText) {
    bool ok = false;
    const int number = AText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<double> ReadDecimal(const QString& AText) {
    return ReadNumber(AText);
}

TDiscountEntry ReadDiscountEntry(const QString& AText, double AMax) {
    // Blank is tested before parsing, otherwise an empty edit would come back as Refused. Both
    // limits are allowed: with AMax 1, "0" and "1" are Valid and "1.01" is Refused.
    if (AText.trimmed().isEmpty())
        return {};
    const std::optional<double> number = ReadNumber(AText);
    if (!number || *number < 0 || *number > AMax)
        return {TDiscountEntry::Refused, 0};
    return {TDiscountEntry::Valid, *number};
}

QString DiscountRangeMessage(const QString& ACaption, double AMax) {
    return QStringLiteral("%1必须是 0 到 %2 之间的数字。").arg(ACaption, NumberText(AMax));
}

QString DiscountEntryPattern() {
    // Partial text such as "-" or "." matches too, so the pattern only limits the characters;
    // reading and range are left to ReadDiscountEntry.
    return QStringLiteral("[-+]?[0-9]*\\.?[0-9]*");
}

int ReturnQuantity(int ANumber) {
    return -std::abs(ANumber);
}

double StoredNumber(const Field& AField, double ADefault) {
    if (AField.IsNull())
        return ADefault;
    return ReadNumber(AField.AsString()).value_or(ADefault);
}

double ShownDiscount(const Field& AField) {
    return StoredNumber(AField, 1);
}

double MoneyNumber(const Field& AField) {
    return StoredNumber(AField, 0);
}

double ConfirmedDiscount(const QString& AConfirmed, const QString& AReturnDiscount) {
    const QString confirmed = AConfirmed.trimmed();
    // Only a blank confirmed discount falls back to the return discount. With a return discount of
    // "0.6", blank gives 0.6 but "abc" gives 1.
    return ReadNumber(confirmed.isEmpty() ? AReturnDiscount.trimmed() : confirmed).value_or(1.0);
}

double ConfirmedDiscount(const Field& AConfirmed, const Field& AReturnDiscount) {
    return ConfirmedDiscount(AConfirmed.IsNull() ? QString() : AConfirmed.AsString(),
                             AReturnDiscount.IsNull() ? QString() : AReturnDiscount.AsString());
}

QString PercentText(double AFraction) {
    // Rounding after the multiplication removes binary noise: 0.57 * 100 is slightly below 57 as a
    // double and becomes 57.
    return NumberText(RoundHalfAway(AFraction * 100, 4));
}

QString MoneyText(double AValue) {
    return FixedText(AValue, 2);
}

bool IsNoDate(const QString& AText) {
    const QString text = AText.trimmed();
    return text.isEmpty() || text.startsWith(QLatin1String("1900-01-01"));
}

QString DatePart(const QString& AText) {
    if (IsNoDate(AText))
        return {};
    return DisplayDate(AText);
}

QString DateOrNone(const QString& AText) {
    const QString date = DatePart(AText);
    return date.isEmpty() ? QStringLiteral(" 无") : date;
}

void TMemoLists::Set(QLatin1String ACode, const QString& AValue) {
    const qsizetype at = Codes.indexOf(QString(ACode));
    if (at < 0) {
        Codes.append(ACode);
        Values.append(AValue);
    } else {
        Values[at] = AValue;
    }
}

void TMemoLists::Remove(QLatin1String ACode) {
    // Searches again after each removal, so duplicates of the code go too. The size test covers a
    // value list shorter than the code list.
    for (qsizetype at = Codes.indexOf(QString(ACode)); at >= 0; at = Codes.indexOf(QString(ACode))) {
        Codes.removeAt(at);
        if (at < Values.size())
            Values.removeAt(at);
    }
}

void TMemoLists::Clear() {
    Codes.clear();
    Values.clear();
}

QString TMemoLists::Read(const QString& AMemo) {
    return GetMemo(Codes, Values, AMemo);
}

QString TMemoLists::Coded() const {
    return GetFormatMemoByList(Codes, Values);
}

QString TMemoLists::Readable() const {
    // GetMemo gets copies, so this const method leaves the object's own lists alone.
    QStringList codes = Codes;
    QStringList values = Values;
    return codes.isEmpty() ? QString() : GetMemo(codes, values, Coded());
}

int LineBookState(const Field& AField) {
    return ReadWholeNumber(AField.AsString()).value_or(0);
}

} // namespace tessaro::pda
