/*
 * Works out, line by line, how far the received goods fall from the returned ones, and keeps the
 * results in the lines dataset itself: TempNum for the quantity, Code for the money. Open must run
 * first, as it fills both for every row and builds the returned total. After that, Enter changes
 * one column of the current row, moves the total by the difference and recomputes that row alone.
 * The two Differs methods read by row number for drawing, and the result is computed from plain
 * texts.
 */
#include "returns/PDAReturnAckCalculator.h"

#include "MessageRows.h"
#include "NumberText.h"
#include "returns/PDAReturnRules.h"

#include <cmath>

namespace tessaro {

namespace {

using namespace pda;

QString FieldOf(TAckColumn AColumn) {
    switch (AColumn) {
    case TAckColumn::ConfirmAmount:
        return QStringLiteral("confirm_amount");
    case TAckColumn::ConfirmDiscount:
        return QStringLiteral("confirm_discount");
    case TAckColumn::RejectAmount:
        return QStringLiteral("REJECT_AMOUNT");
    case TAckColumn::RejectDiscount:
        return QStringLiteral("DISCOUNT");
    }
    return {};
}

bool IsQuantity(TAckColumn AColumn) {
    return AColumn == TAckColumn::ConfirmAmount || AColumn == TAckColumn::RejectAmount;
}

double Money(const Dataset& AData, const char* AField) {
    return MoneyNumber(AData.FieldByName(QLatin1String(AField)));
}

// A blank return discount is full price, as the sales return takes it.
double ReturnDiscount(const Dataset& AData) {
    return ShownDiscount(AData.FieldByName(QStringLiteral("DISCOUNT")));
}

// Rounds halves away from zero, so -2.5 becomes -3; blank or unreadable text gives 0.
int Whole(const Dataset& AData, const char* AField) {
    const std::optional<double> n = ReadNumber(AData.FieldByName(QLatin1String(AField)).AsString());
    return n ? static_cast<int>(std::lround(*n)) : 0;
}

} // namespace

TPDAReturnAckCalculator::TPDAReturnAckCalculator(Dataset& AHeader, Dataset& ALines)
    : FHeader(AHeader), FLines(ALines) {}

// The return's own columns open only at src_status "1"; an empty header keeps them closed.
bool TPDAReturnAckCalculator::ReturnEditable() const {
    return !FHeader.IsEmpty() &&
           FHeader.FieldByName(QStringLiteral("src_status")).AsString().trimmed() == QLatin1String("1");
}

// The confirm columns are open in any status; the return columns depend on ReturnEditable.
bool TPDAReturnAckCalculator::Editable(TAckColumn AColumn) const {
    return IsQuantity(AColumn) ? (AColumn == TAckColumn::ConfirmAmount || ReturnEditable())
                               : (AColumn == TAckColumn::ConfirmDiscount || ReturnEditable());
}

// Price 50 with -10 returned and -8 received, both at 0.6, gives -300 - (-240) = -60. Since
// quantities are negative, a negative result means less was received than returned.
double TPDAReturnAckCalculator::LineErrorAmount(double APrice, double ARejectAmount, double ADiscount,
                                                double AConfirmAmount, double AConfirmDiscount) {
    const double returned = APrice * ARejectAmount * ADiscount;
    const double received = APrice * AConfirmAmount * AConfirmDiscount;
    return returned - received;
}

// Reads the current row, so the cursor must already be on the line meant.
double TPDAReturnAckCalculator::LineReturned() const {
    return Money(FLines, "PRICE") * Money(FLines, "REJECT_AMOUNT") * ReturnDiscount(FLines);
}

// Writes only derived columns and leaves the row posted. With -10 returned and -8 received,
// TempNum becomes -2.
void TPDAReturnAckCalculator::RecomputeCurrent() {
    if (FLines.State() == DatasetState::Browse)
        FLines.Edit();
    FLines.FieldByName(QStringLiteral("TempNum"))
        .SetAsString(QString::number(Whole(FLines, "REJECT_AMOUNT") - Whole(FLines, "confirm_amount")));
    const double error =
        LineErrorAmount(Money(FLines, "PRICE"), Money(FLines, "REJECT_AMOUNT"), ReturnDiscount(FLines),
                        Money(FLines, "confirm_amount"),
                        ConfirmedDiscount(FLines.FieldByName(QStringLiteral("confirm_discount")),
                                          FLines.FieldByName(QStringLiteral("DISCOUNT"))));
    FLines.FieldByName(QStringLiteral("Code")).SetAsString(MoneyText(error));
    FLines.Post();
}

void TPDAReturnAckCalculator::Open() {
    // Reset here so that opening again does not add to the previous total.
    FReturnedTotal = 0;
    const int current = FLines.RecNo();
    {
        // The inner block ends this scope before the cursor is put back on its former row.
        const TControlsDisabledScope quiet(FLines);
        for (FLines.First(); !FLines.Eof(); FLines.Next()) {
            RecomputeCurrent();
            FReturnedTotal += LineReturned();
        }
    }
    if (current > 0)
        FLines.SetRecNo(current);
    else
        FLines.First();
}

// The total is negative like the quantities; it is shown without its sign, -300 as 300.
QString TPDAReturnAckCalculator::ReturnedTotalText() const {
    return MoneyText(std::fabs(FReturnedTotal));
}

// Adds the stored Code texts rather than recomputing, so the sum agrees with the values in the
// rows. The final rounding removes floating-point residue.
double TPDAReturnAckCalculator::ErrorSum() const {
    double sum = 0;
    const int code = FLines.FieldIndex(QStringLiteral("Code"));
    for (int row = 0; row < FLines.RecordCount(); ++row)
        sum += ReadNumber(FLines.ValueAt(row, code).toString()).value_or(0.0);
    return RoundHalfAway(sum, 2);
}

QString TPDAReturnAckCalculator::ErrorSumText() const {
    return NumberText(ErrorSum());
}

TAckEntry TPDAReturnAckCalculator::Enter(TAckColumn AColumn, const QString& AText) {
    if (FLines.IsEmpty() || !Editable(AColumn))
        return TAckEntry::Unchanged;
    Field& field = FLines.FieldByName(FieldOf(AColumn));
    // Leaving a cell without changing its text must not edit the row.
    if (AText == field.AsString())
        return TAckEntry::Unchanged;
    const bool quantity = IsQuantity(AColumn);
    // The limit is 1, so a fraction is expected here: "0.85", not "85". The check precedes any
    // edit, so a refused entry leaves the row as it was.
    const TDiscountEntry discount = quantity ? TDiscountEntry{} : ReadDiscountEntry(AText, 1);
    if (discount.Kind == TDiscountEntry::Refused)
        return TAckEntry::Refused;
    const bool returnColumn = AColumn == TAckColumn::RejectAmount || AColumn == TAckColumn::RejectDiscount;
    // Taken before the field changes, so the total can move by the difference: at price 50 and
    // discount 0.6, going from -10 to -8 takes the line from -300 to -240 and adds 60.
    const double before = returnColumn ? LineReturned() : 0;
    if (FLines.State() == DatasetState::Browse)
        FLines.Edit();
    if (quantity) {
        const std::optional<int> n = ReadWholeNumber(AText);
        // Quantities are never refused: blank or unreadable text is stored as 0.
        field.SetAsInteger(n ? ReturnQuantity(*n) : 0);
    } else {
        // A blank confirmed discount confirms the return discount; a blank return discount is full price.
        const double value =
            discount.Kind == TDiscountEntry::Valid
                ? discount.Value
                : ConfirmedDiscount(QString(), AColumn == TAckColumn::ConfirmDiscount
                                                   ? FLines.FieldByName(QStringLiteral("DISCOUNT")).AsString()
                                                   : QString());
        if (IsTextType(field.DataType()))
            field.SetAsString(NumberText(value));
        else
            field.SetAsFloat(value);
    }
    FLines.Post();
    // The returned total comes from the return columns, so it follows their entries.
    if (returnColumn)
        FReturnedTotal += LineReturned() - before;
    // Runs for all four columns, since each of them enters the money difference.
    RecomputeCurrent();
    return TAckEntry::Stored;
}

// The upper limit of 1 has to stay the same as the one Enter checks against.
QString TPDAReturnAckCalculator::RefusalMessage(TAckColumn AColumn) {
    return DiscountRangeMessage(
        AColumn == TAckColumn::RejectDiscount ? QStringLiteral("退货折扣") : QStringLiteral("确认折扣"), 1);
}

bool TPDAReturnAckCalculator::DiscountDiffers(int ARow) const {
    // Read by position, so that drawing a cell never moves the cursor.
    const auto text = [this, ARow](const char* AField) {
        return FLines.ValueAt(ARow, FLines.FieldIndex(QLatin1String(AField))).toString();
    };
    // A blank confirmed discount takes the return discount, and a blank return discount full
    // price, so a row with both blank does not differ.
    return RoundHalfAway(ConfirmedDiscount(text("confirm_discount"), text("DISCOUNT")), 6) !=
           RoundHalfAway(ConfirmedDiscount(text("DISCOUNT"), QString()), 6);
}

// Both values pass through a number first, so "-3" equals "-3.0" and a blank equals 0.
bool TPDAReturnAckCalculator::AmountDiffers(int ARow) const {
    const auto text = [this, ARow](const char* AField) {
        return NumberText(
            ReadNumber(FLines.ValueAt(ARow, FLines.FieldIndex(QLatin1String(AField))).toString())
                .value_or(0.0));
    };
    return text("confirm_amount") != text("REJECT_AMOUNT");
}

// Total 300, error -60 and fees of 10 and 5 leave 225; a blank or unreadable text counts as 0.
double TPDAReturnAckCalculator::Result(const TAckMoneyTexts& AMoney) {
    const auto read = [](const QString& AText) { return ReadNumber(AText).value_or(0.0); };
    return read(AMoney.TotalSy) + read(AMoney.ErrorSy) - read(AMoney.LogisticsFee) - read(AMoney.OtherFee);
}

QString TPDAReturnAckCalculator::ResultText(const TAckMoneyTexts& AMoney) {
    return MoneyText(Result(AMoney)) + QStringLiteral(" 元");
}

} // namespace tessaro
