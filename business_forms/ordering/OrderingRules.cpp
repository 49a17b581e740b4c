/*
 * Holds the ordering rules that need no widget: reading typed amounts, supplier texts, dates and
 * states, and walking a list to sum, tick or delete its rows. The text functions keep no state and
 * report unusable input through their result, such as Reject, nullopt or an empty text. The list
 * functions move the cursor of the dataset they are given.
 */
#include "OrderingRules.h"

#include "CommonFunction.h"
#include "MessageRows.h"
#include "NumberText.h"
#include "text/uFunctionUitls_Text.h"

#include <limits>

namespace tessaro {

TAmountAction CheckOrderAmount(const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return TAmountAction::Remove;
    if (!AllDigits(text))
        return TAmountAction::Reject;
    bool ok = false;
    const qlonglong amount = text.toLongLong(&ok);
    // The conversion fails beyond 64 bits and the comparison catches the rest, so 2147483647 is
    // stored and 2147483648 is rejected.
    if (!ok || amount > std::numeric_limits<qint32>::max())
        return TAmountAction::Reject;
    return amount == 0 ? TAmountAction::Remove : TAmountAction::Store;
}

std::optional<TSupplierText> ParseSupplierText(const QString& AText) {
    if (AText.trimmed().isEmpty())
        return std::nullopt;
    QStringList parts = AText.split(u';');
    if (parts.size() < 2)
        return std::nullopt;
    TSupplierText supplier;
    supplier.Id = parts.takeFirst().trimmed();
    // "7;A;B;123" gives id 7, number 123 and name "A;B". In "7;A;B" the last part has letters, so
    // it stays in the name.
    if (parts.size() >= 2 && AllDigits(parts.last().trimmed()))
        supplier.QQ = parts.takeLast().trimmed();
    supplier.Name = parts.join(u';').trimmed();
    if (supplier.Id.isEmpty() || supplier.Name.isEmpty())
        return std::nullopt;
    return supplier;
}

TCartTotals CartTotals(Dataset& ALines) {
    TCartTotals totals;
    const Field* amount = ALines.FindField(QStringLiteral("ORDER_AMOUNT"));
    const Field* price = ALines.FindField(QStringLiteral("PRICE"));
    if (!amount || ALines.IsEmpty())
        return totals;
    // The walk below moves the cursor, so its place is kept here and restored afterwards.
    const int recNo = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const qlonglong copies = amount->AsString().trimmed().toLongLong();
        totals.Copies += copies;
        if (price && !price->IsNull())
            totals.Value += static_cast<double>(copies) * price->AsFloat();
    }
    if (recNo > 0)
        ALines.SetRecNo(recNo);
    return totals;
}

QDate DateOfText(const QString& AText) {
    const QString text = AText.trimmed();
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date : QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

QString SendOrderStateText(const QString& AState) {
    if (AState == u"0")
        return QStringLiteral("未处理");
    if (AState == u"1" || AState == u"2")
        return QStringLiteral("处理中");
    if (AState == u"3" || AState == u"4" || AState == u"5")
        return QStringLiteral("已配货");
    return AState;
}

QString DiscountText(const QString& AFraction) {
    const QString text = AFraction.trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double fraction = text.toDouble(&ok);
    // "0.65" becomes "65%", while a text that is no number comes back trimmed but otherwise as it
    // was.
    return ok ? NumberText(fraction * 100) + u'%' : text;
}

std::vector<TSupplierSummaryEntry> ParseSupplierSummary(const QString& AText) {
    std::vector<TSupplierSummaryEntry> entries;
    for (const QString& entry : AText.split(u';', Qt::SkipEmptyParts)) {
        QStringList parts = entry.split(u',');
        TSupplierSummaryEntry supplier;
        supplier.Id = parts.takeFirst().trimmed();
        if (supplier.Id.isEmpty())
            continue;
        // "5,A,B,12" gives count 12 and name "A,B". "5,A" has one part left after the id, which
        // becomes the name, and the count stays empty.
        if (parts.size() >= 2)
            supplier.Count = parts.takeLast().trimmed();
        supplier.Name = parts.join(u',');
        entries.push_back(supplier);
    }
    return entries;
}

QString SheetStateText(const QString& AState) {
    const QString state = AState.trimmed();
    if (state == u"0")
        return QStringLiteral("未查看");
    if (state == u"1")
        return QStringLiteral("已查看");
    if (state == u"2")
        return QStringLiteral("已报订");
    return state;
}

QString SheetStateAfterOrder(const QString& AState, const QString& AResult) {
    const QString state = AState.trimmed();
    const QString result = AResult.trimmed();
    // An ordered sheet keeps its state whatever the form returned, and a viewed one has nothing to
    // gain from an empty result or "1".
    if (state == u"2" || (state == u"1" && (result.isEmpty() || result == u"1")))
        return {};
    // Opening an unviewed sheet without ordering still counts as viewing it, so "0" becomes "1".
    if (result.isEmpty())
        return state == u"0" ? QStringLiteral("1") : QString();
    return result;
}

QString DateCondition(const QString& AText) {
    const QDate date = DateOfText(AText);
    return AText.trimmed().isEmpty() || !date.isValid() ? QString() : GetDateTimeStr(TDateTime(date), true);
}

void TickAll(Dataset& AList, bool ATick) {
    for (AList.First(); !AList.Eof(); AList.Next())
        EditRow(AList, [&] { AList.FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(ATick); });
    AList.First();
}

void DeleteTickedRows(Dataset& AList) {
    AList.First();
    while (!AList.Eof()) {
        // Next runs only for a kept row: the loop counts on Delete leaving the cursor on the row
        // that followed, which would otherwise be skipped.
        if (AList.FieldByName(QStringLiteral("IsSelect")).AsBoolean())
            AList.Delete();
        else
            AList.Next();
    }
    AList.First();
}

} // namespace tessaro
