#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaro::pda {

// The conventions every handheld-return form shares: status captions, the sign of quantities, the
// readings of stored discounts, money texts and the stored "no date".

/// The caption of a return's total_status; any other value reads as itself.
QString RejectStatusCaption(int AStatus);
/// total_status as a number; 1 when the text is not one.
int RejectStatusOf(const QString& AText);

/// A whole number typed by the user ("12", "-12", " 7 "); nothing for blank or other text.
std::optional<int> ReadWholeNumber(const QString& AText);
/// A decimal number typed by the user; nothing for blank or other text.
std::optional<double> ReadDecimal(const QString& AText);
/// A discount typed by the user, checked against [0, AMax] (100 for a percentage, 1 for a fraction).
struct TDiscountEntry {
    enum TKind { Blank, Valid, Refused };
    TKind Kind = Blank;
    double Value = 0; // the number typed, when Valid
};
TDiscountEntry ReadDiscountEntry(const QString& AText, double AMax);
/// The message that refuses a discount entry, naming the edit's caption ("确认折扣") and the range.
QString DiscountRangeMessage(const QString& ACaption, double AMax);
/// The characters a discount edit takes: an optional sign, digits and one decimal point. The sign is
/// let in so that a negative entry is refused with the message rather than silently made positive.
QString DiscountEntryPattern();
/// The stored form of a return quantity: always negative or zero.
int ReturnQuantity(int ANumber);

/// A stored number; the default for a null, blank or unreadable value.
double StoredNumber(const Field& AField, double ADefault);
/// A stored discount as shown or compared: empty or unreadable counts as 1 (full price).
double ShownDiscount(const Field& AField);
/// A stored discount or price as money is computed from it: empty or unreadable counts as 0.
double MoneyNumber(const Field& AField);
/// The discount a return line was received at, read alike by the review, the acknowledgement and the
/// creation of the sales return: a blank confirmed discount is the line's return discount, a blank or
/// unreadable one of these full price.
double ConfirmedDiscount(const QString& AConfirmed, const QString& AReturnDiscount);
double ConfirmedDiscount(const Field& AConfirmed, const Field& AReturnDiscount);
/// A stored fraction as a percentage text ("60" for 0.6).
QString PercentText(double AFraction);

/// Money and prices as the forms show them: two decimals, halves away from zero ("43.00").
QString MoneyText(double AValue);

/// True for an empty stored date and for "1900-01-01", which means that no date was recorded.
bool IsNoDate(const QString& AText);
/// The date part ("yyyy-MM-dd") of a stored date or date-time; empty when there is none.
QString DatePart(const QString& AText);
/// The date part, or " 无" when there is none.
QString DateOrNone(const QString& AText);

/// The column lists of a coded remark, kept per line.
struct TMemoLists {
    QStringList Codes;
    QStringList Values;
    /// Sets the entry of the code (appended when missing).
    void Set(QLatin1String ACode, const QString& AValue);
    void Remove(QLatin1String ACode);
    bool Has(QLatin1String ACode) const { return Codes.contains(QString(ACode)); }
    QString ValueOf(QLatin1String ACode) const { return Values.value(Codes.indexOf(QString(ACode))); }
    void Clear();
    /// Reads a stored remark into empty lists; the readable text.
    QString Read(const QString& AMemo);
    /// The coded text of the lists.
    QString Coded() const;
    /// The readable text of the lists.
    QString Readable() const;
};

/// The not-our-book entry of a remark: the empty code with the value "1".
inline constexpr QLatin1String NotOurBookCode{""};
inline constexpr QLatin1String DamagedCode{"CS"};
inline constexpr QLatin1String OverReturnCode{"CT"};
inline constexpr QLatin1String SampleCode{"YS"};
inline constexpr QLatin1String PriceErrorCode{"PE"};
inline constexpr QLatin1String DiscountErrorCode{"DE"};
inline constexpr QLatin1String OtherCode{"OT"};

/// Book_State of a line: "0" our book, "1" not our book, "2" deleted in the review.
enum class TLineBookState : int { Ours = 0, NotOurs = 1, Deleted = 2 };
/// Book_State as a number; null and unreadable text read as 0.
int LineBookState(const Field& AField);

} // namespace tessaro::pda
