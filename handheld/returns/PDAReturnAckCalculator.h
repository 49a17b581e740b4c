#pragma once

#include "Dataset.h"

#include <QString>

namespace tessaro {

/// The four money edits of an acknowledgement, as typed.
struct TAckMoneyTexts {
    QString TotalSy;
    QString ErrorSy;
    QString LogisticsFee;
    QString OtherFee;
};

/// The columns of an acknowledgement line that take entries.
enum class TAckColumn { ConfirmAmount, ConfirmDiscount, RejectAmount, RejectDiscount };
/// What became of an entry in a line's cell.
enum class TAckEntry { Stored, Unchanged, Refused };

/// The arithmetic of an acknowledgement over the opener's header (positioned on the return) and lines
/// (filtered to it): error count (TempNum) and error amount (Code) per line, the returned net total, the
/// result, and what an entry in a line's cell stores.
class TPDAReturnAckCalculator {
public:
    TPDAReturnAckCalculator(Dataset& AHeader, Dataset& ALines);

    /// The return columns take entries only for a return recorded on a handheld.
    bool ReturnEditable() const;
    bool Editable(TAckColumn AColumn) const;

    /// price x returned x return discount - price x received x confirmed discount.
    static double LineErrorAmount(double APrice, double ARejectAmount, double ADiscount,
                                  double AConfirmAmount, double AConfirmDiscount);
    /// Fills TempNum and Code of every line and computes the returned net total; the cursor stays.
    void Open();
    /// Price x returned x return discount over the lines (negative for a return).
    double ReturnedTotal() const { return FReturnedTotal; }
    /// Its absolute value as the "总实洋" edit shows it.
    QString ReturnedTotalText() const;
    /// The sum of the lines' error amounts, as the "差错实洋" edit shows it.
    double ErrorSum() const;
    QString ErrorSumText() const;

    /// An entry in the current line's cell. A quantity is stored as -|n|, blank or unreadable text as 0.
    /// A discount is a fraction stored as typed; blank stores the default (the return discount for the
    /// confirmed one, else 1); text that is not a number or a number outside 0 to 1 is refused and
    /// nothing is stored. An entry equal to the stored text changes nothing. After a stored entry the
    /// line's TempNum and Code, and for a return column the returned total, follow.
    TAckEntry Enter(TAckColumn AColumn, const QString& AText);
    /// The message that refuses a discount entry of the column.
    static QString RefusalMessage(TAckColumn AColumn);

    /// True when the line's (row from 0) confirmed discount differs from its return discount.
    bool DiscountDiffers(int ARow) const;
    /// True when the line's received quantity differs from its returned quantity as text.
    bool AmountDiffers(int ARow) const;

    /// total + error - logistics fee - other, each read as a decimal (unreadable as 0).
    static double Result(const TAckMoneyTexts& AMoney);
    /// The result as shown: two decimals and " 元".
    static QString ResultText(const TAckMoneyTexts& AMoney);

private:
    void RecomputeCurrent();
    double LineReturned() const;

    Dataset& FHeader;
    Dataset& FLines;
    double FReturnedTotal = 0;
};

} // namespace tessaro
