#pragma once

#include "Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tessaro {

/// What a typed order amount does to the cart.
enum class TAmountAction {
    Store,  ///< a whole number from 1 to 2147483647
    Remove, ///< "0" or empty
    Reject, ///< anything else: nothing changes and the cell shows the cart's amount again
};
TAmountAction CheckOrderAmount(const QString& AText);

/// A supplier handed between screens as "id;name[;qq]".
struct TSupplierText {
    QString Id;
    QString Name;
    QString QQ;
};
/// With three or more parts the last is the messenger number only when it is empty or digits, so a ";"
/// in a name survives; nullopt without an id or a name.
std::optional<TSupplierText> ParseSupplierText(const QString& AText);

/// The sum of the amounts and of amount times price over a page's lines.
struct TCartTotals {
    qlonglong Copies = 0;
    double Value = 0;
};
/// The cursor ends where it was.
TCartTotals CartTotals(Dataset& ALines);

/// The date a date box holds ("yyyy-MM-dd" or eight digits); invalid for none.
QDate DateOfText(const QString& AText);

/// The eight-digit condition of a date box's text; empty for an empty or unreadable date.
QString DateCondition(const QString& AText);

/// Sets every row's IsSelect; the cursor ends on the first row.
void TickAll(Dataset& AList, bool ATick);
/// Removes the ticked rows; the cursor ends on the first row.
void DeleteTickedRows(Dataset& AList);

/// The text of a sent order's state.
QString SendOrderStateText(const QString& AState);
/// A stored discount fraction as a percentage ("65%"); empty for no value.
QString DiscountText(const QString& AFraction);

/// One supplier of a catalogue reply's summary ("id,name,count" entries joined by ";").
struct TSupplierSummaryEntry {
    QString Id;
    QString Name;
    QString Count;
};
/// The entries in order; the count is the last part when there are three or more, so a "," in a name
/// survives; entries without an id are dropped.
std::vector<TSupplierSummaryEntry> ParseSupplierSummary(const QString& AText);

/// The text of a subscription sheet's state ("0" 未查看, "1" 已查看, "2" 已报订).
QString SheetStateText(const QString& AState);
/// The state a sheet takes after the sheet-to-order form handed back AResult; empty for no change.
QString SheetStateAfterOrder(const QString& AState, const QString& AResult);

} // namespace tessaro
