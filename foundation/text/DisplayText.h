#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tessaro {

/// How a money text marks its sign.
enum class TMoneyForm {
    /// "￥1,234.50", "-￥12.00": the form of every label, footer and grid.
    Yuan,
    /// "1,234.50", "-12.00": amounts the user types.
    Plain,
    /// "￥-12.00": the received lists' totals.
    YuanThenMinus,
};

/// The one text of a money value outside an edit box: two places (halves away from zero, rounded on
/// the decimal digits, never through a binary double where the value is text), thousands separators,
/// the minus before the "￥". The value may be a number, a decimal text (with or without "￥" and
/// separators) or a value of a type with a registered converter to such text. Empty for an empty value;
/// a text that is not a number is given back trimmed.
QString DisplayMoney(const QVariant& AValue, TMoneyForm AForm = TMoneyForm::Yuan);

/// A date or date-time in any form the tables and the platform hold it ("20261227", "20261227091500",
/// "2026-12-27 09:15:00", a QDate or QDateTime); invalid when it reads as none.
QDateTime ReadDisplayDateTime(const QVariant& AValue);

/// "yyyy-MM-dd"; empty for an empty value; a text that reads as no date is given back trimmed.
QString DisplayDate(const QVariant& AValue);

/// "yyyy-MM-dd HH:mm:ss", where a window shows the time; otherwise as DisplayDate.
QString DisplayDateTime(const QVariant& AValue);

} // namespace tessaro
