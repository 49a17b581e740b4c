/*
 * Holds the decisions, calculations and writes for downloaded orders, allots and returns, working
 * on datasets the caller passes in. Typed amounts are classified by AmountTextAction; edited lines
 * are later recognised by comparing the amount with its OldValue, and ConfirmAmounts sends them or
 * RevertAmounts undoes them. No state is kept between calls, but many methods act on the current
 * row or move the cursor, so the caller must have the right master and line rows current. Storage
 * goes through the global access objects.
 */
#include "LoadOrderDealRules.h"

#include "MessageRows.h"
#include "NumberText.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "base/SqlFilter.h"
#include "business/StockBussinessUtils.h"
#include "fmUpOrLoadFunction.h"
#include "forms/fmPDARejectDetailBase.h"
#include "ordering/OrderAccessUtils.h"
#include "text/DisplayText.h"

#include <QHash>

namespace tessaro {

namespace {

// An integer parse that fails yields this default, so it marks a text that is not a number.
constexpr int kNotANumber = 1999870;

// An empty or unreadable value counts as 0, so a line without a usable discount adds nothing to
// the discounted total.
double Number(const QVariant& AValue) {
    return ReadNumber(AValue.toString()).value_or(0);
}

} // namespace

const TLoadOrderDealKind& TLoadOrderDealRules::Kind(int ADocKind) {
    // The position in the table is the document kind, so the order of the entries must stay 0, 1,
    // 2. Any other kind falls back to the order entry.
    static const TLoadOrderDealKind kinds[] = {
        {QStringLiteral(" 报订单详情"), QStringLiteral("订货图书"), QStringLiteral("订货数"),
         QStringLiteral("ORDER_AMOUNT"), QStringLiteral("ORDER_ID"), QStringLiteral("ITEM_ID"),
         QStringLiteral("客户:"), QStringLiteral("对应的本地客户"), 2},
        {QStringLiteral(" 进货单详情"), QStringLiteral("进货图书"), QStringLiteral("进货数"),
         QStringLiteral("AMOUNT"), QStringLiteral("ALLOT_ID"), QStringLiteral("ALLOT_ITEM_ID"),
         QStringLiteral("供应商:"), QStringLiteral("对应的本地供应商"), 1},
        {QStringLiteral(" 退货单详情"), QStringLiteral("退货图书"), QStringLiteral("退货数"),
         QStringLiteral("REJECT_AMOUNT"), QStringLiteral("REJECT_ID"), QStringLiteral("ITEM_ID"),
         QStringLiteral("客户:"), QStringLiteral("对应的本地客户"), 2}};
    return kinds[ADocKind == 1 || ADocKind == 2 ? ADocKind : 0];
}

// The tests run in a fixed order. With a current amount of 10, "abc", "-3" and "10" are ignored,
// "0" and an empty text recompute, and "12" stores 12. With a current amount of 0, "0" is ignored
// because the unchanged test comes before the zero test. AValue is written only for Store.
TAmountTextAction TLoadOrderDealRules::AmountTextAction(const QString& AText, const QVariant& ACurrent,
                                                        int& AValue) {
    bool ok = false;
    const int parsed = AText.trimmed().toInt(&ok);
    const int value = ok ? parsed : kNotANumber;
    if (!AText.isEmpty() && value == kNotANumber)
        return TAmountTextAction::Ignore;
    // An ordered amount below zero is meaningless.
    if (!AText.isEmpty() && value < 0)
        return TAmountTextAction::Ignore;
    if (ACurrent.isValid() && !ACurrent.isNull() && AText == ACurrent.toString())
        return TAmountTextAction::Ignore;
    if (AText.isEmpty() || AText == u"0")
        return TAmountTextAction::Recompute;
    AValue = value;
    return TAmountTextAction::Store;
}

// The two lists run in parallel: the amount at a position belongs to the book id at the same
// position. The cursor ends on the first line, not where it was.
TChangedAmounts TLoadOrderDealRules::ChangedAmounts(Dataset& ALines, const QString& AAmountField) {
    TChangedAmounts changed;
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const Field& amount = ALines.FieldByName(AAmountField);
        const QString now = amount.AsString();
        if (now.compare(amount.OldValue().toString(), Qt::CaseInsensitive) == 0)
            continue;
        changed.BookIds << ALines.FieldByName(QStringLiteral("RBOOKID")).AsString();
        changed.Amounts << now;
    }
    ALines.First();
    return changed;
}

TDealTotals TLoadOrderDealRules::Totals(Dataset& ALines, const QString& AAmountField) {
    TDealTotals totals;
    // The position is remembered as a book id, which is read before the loop moves the cursor.
    const QString current =
        ALines.IsEmpty() ? QString() : ALines.FieldByName(QStringLiteral("BOOK_ID")).AsString();
    // Keeps bound controls from following the cursor through every line.
    ALines.DisableControls();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const int amount = ALines.FieldByName(AAmountField).AsInteger();
        const double price = ALines.FieldByName(QStringLiteral("PRICE")).AsFloat();
        totals.TotalCount += amount;
        totals.TotalMY += amount * price;
        // For 10 copies at 25 with a discount of 0.6, TotalMY grows by 250 and TotalSY by 150.
        totals.TotalSY += amount * price * Number(ALines.FieldByName(QStringLiteral("DISCOUNT")).Value());
    }
    ALines.EnableControls();
    if (!ALines.IsEmpty())
        ALines.Locate(QStringLiteral("BOOK_ID"), {current}, LocateOptions{true, true});
    return totals;
}

// True flags mean that something is still unmatched. The partner is tested first, so its message
// wins when both flags are set.
QString TLoadOrderDealRules::CreateCheck(int ADocKind, bool AIsClient, bool AIsBook) {
    if (AIsClient)
        return ADocKind == 1 ? QStringLiteral("供应商未匹配, 匹配完后再操作！")
                             : QStringLiteral("客户未匹配, 匹配完后再操作！");
    if (AIsBook)
        return QStringLiteral("还有图书未匹配, 匹配完后再操作！");
    return {};
}

QString TLoadOrderDealRules::ReportText(int ADocKind, const QString& AErpDocId, const QString& AText) {
    return (ADocKind == 1 ? QStringLiteral("批销单(") : QStringLiteral("退货单(")) + AErpDocId +
           QStringLiteral(")存在差错：") + AText;
}

QString TLoadOrderDealRules::AddressText(const QString& ACity, const QString& AAddress) {
    if (ACity.isEmpty())
        return AAddress;
    if (AAddress.isEmpty())
        return ACity;
    return ACity + u' ' + AAddress;
}

QString TLoadOrderDealRules::CountText(int ACount) {
    return QStringLiteral("总册数：") + QString::number(ACount);
}

QString TLoadOrderDealRules::MYText(double ATotal) {
    return QStringLiteral("总码洋：") + DisplayMoney(ATotal);
}

QString TLoadOrderDealRules::SYText(double ATotal) {
    return QStringLiteral("总实洋：") + DisplayMoney(ATotal);
}

QString TLoadOrderDealRules::PriceText(const QVariant& APrice) {
    // A null price is shown as zero money rather than as an empty cell.
    return DisplayMoney(APrice.isNull() ? QVariant(0) : APrice);
}

QString TLoadOrderDealRules::DiscountText(const QVariant& ADiscount) {
    if (ADiscount.isNull() || ADiscount.toString().trimmed().isEmpty())
        return {};
    // Rounding to ten places removes binary noise from the multiplication: 0.57 * 100 is slightly
    // below 57 as a double and would otherwise show a long tail of digits.
    return NumberText(RoundHalfAway(Number(ADiscount) * 100, 10)) + u'%';
}

// One line with code 2 or 3 is enough to leave the flag set, and the cursor then stays on that
// line. A document without lines passes the test and is cleared.
void TLoadOrderDealRules::CheckBookMapping(Dataset& AMaster, Dataset& ALines, int ADocKind) {
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const int problem = ALines.FieldByName(QStringLiteral("IsProblem")).AsInteger();
        if (problem == 2 || problem == 3)
            return;
    }
    AMaster.Edit();
    AMaster.FieldByName(QStringLiteral("IsBook")).SetAsBoolean(false);
    AMaster.Post();
    // The cast relies on TReceiveKind using the same numbers as the document kinds; the other
    // writes here do the same.
    BaseAccess->SetHeaderBooksMatched(static_cast<TReceiveKind>(ADocKind),
                                      AMaster.FieldByName(Kind(ADocKind).DocKeyField).Value());
}

void TLoadOrderDealRules::SaveMySy(Dataset& AMaster, int ADocKind, double ATotalMY, double ATotalSY) {
    // Rounded once up front, so the dataset and the table receive identical figures.
    const double my = RoundHalfAway(ATotalMY, 2);
    const double sy = RoundHalfAway(ATotalSY, 2);
    AMaster.Edit();
    AMaster.FieldByName(QStringLiteral("TOTAL_MY")).SetAsFloat(my);
    AMaster.FieldByName(QStringLiteral("TOTAL_SY")).SetAsFloat(sy);
    AMaster.Post();
    BaseAccess->SaveHeaderTotals(static_cast<TReceiveKind>(ADocKind),
                                 AMaster.FieldByName(Kind(ADocKind).DocKeyField).Value(), my, sy);
}

void TLoadOrderDealRules::SaveLineBook(Dataset& ALines, int ADocKind) {
    BaseAccess->SaveLineBook(static_cast<TReceiveKind>(ADocKind), ALines);
}

void TLoadOrderDealRules::DeleteLine(Dataset& ALines, int ADocKind) {
    const TLoadOrderDealKind& kind = Kind(ADocKind);
    // Both keys are read before the delete, while the line is still current.
    const QVariant doc = ALines.FieldByName(kind.DocKeyField).Value();
    const QVariant line = ALines.FieldByName(kind.ItemKeyField).Value();
    // Line ids are unique only within their document.
    BaseAccess->DelItemDataByFlag(
        static_cast<TReceiveKind>(ADocKind),
        TSqlFilter::Equal(kind.DocKeyField, doc) && TSqlFilter::Equal(kind.ItemKeyField, line), nullptr);
    // The dataset row goes last, so an exception from the table delete leaves the line in the
    // dataset.
    ALines.Delete();
}

bool TLoadOrderDealRules::MovePartnerStartDate(const QString& AOldId, const QString& ANewId,
                                               int APartnerFlag) {
    // Ids that differ only in case or surrounding blanks are the same partner, so "A1 " and "a1"
    // move nothing. Without this test the rows would be deleted and created again for an unchanged
    // partner.
    if (AOldId.trimmed().compare(ANewId.trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    DeleteContextParamByMatch(nullptr, AOldId, APartnerFlag);
    CreateContextParamByMatch(nullptr, ANewId, APartnerFlag);
    return true;
}

// Works on orders only, hence the fixed kind 0. It collects the changes, checks that the order is
// still unprocessed, runs both updates as one job, and touches the datasets only after both
// succeed. On failure the lines still differ from their old values, so the same changes can be
// confirmed again or reverted.
bool TLoadOrderDealRules::ConfirmAmounts(Dataset& AMaster, Dataset& ALines, double ATotalMY,
                                         const TPlatformJobRunner& ARun) {
    const TLoadOrderDealKind& kind = Kind(0);
    const TChangedAmounts changed = ChangedAmounts(ALines, kind.AmountField);
    if (changed.IsEmpty())
        return true;
    const QString orderId = AMaster.FieldByName(QStringLiteral("order_id")).AsString();
    // The platform must not hear of amounts for an order the job has created meanwhile.
    if (BaseAccess->HeaderState(TReceiveKind::Order, orderId) != 0)
        return false;
    const QString total = NumberText(ATotalMY);
    bool stored = false;
    const auto job = [&] {
        // The second update runs only if the first returned true.
        stored =
            OrderAccess->UpdateOrderAmount(orderId, changed.BookIds.join(u','), changed.Amounts.join(u',')) &&
            OrderAccess->DoUpdateOrderAmount(orderId, total, changed.BookIds, changed.Amounts);
    };
    // The job writes to locals of this method through references, so the runner must not return
    // before the job has finished; stored is read straight afterwards.
    if (ARun)
        ARun(job);
    else
        job();
    if (!stored)
        return false;
    AMaster.Edit();
    AMaster.FieldByName(QStringLiteral("TOTAL_MY")).SetAsFloat(ATotalMY);
    AMaster.Post();
    const int amountColumn = ALines.FieldIndex(kind.AmountField);
    // Makes the confirmed amounts the new old values. Otherwise the next ChangedAmounts would
    // report and send them again, and RevertAmounts would undo them.
    ALines.AcceptValuesWhere([amountColumn](const Dataset& ALine) {
        const Field& amount = ALine.Fields(amountColumn);
        return amount.AsString().compare(amount.OldValue().toString(), Qt::CaseInsensitive) != 0;
    });
    return true;
}

void TLoadOrderDealRules::RevertAmounts(Dataset& ALines, const QString& AAmountField) {
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        Field& amount = ALines.FieldByName(AAmountField);
        if (amount.AsString().compare(amount.OldValue().toString(), Qt::CaseInsensitive) == 0)
            continue;
        // Editing starts only after the comparison, so unchanged lines are never put into edit
        // state.
        ALines.Edit();
        amount.SetAsInteger(amount.OldValue().toInt());
        ALines.Post();
    }
    ALines.First();
}

// Returns are handed to FillRejectErpValues and allots get no figures. For orders, a first pass
// collects the ids of matched lines, one query fetches their stock, and a second pass writes the
// results.
void TLoadOrderDealRules::FillErpFigures(Dataset* AMaster, Dataset& ALines, int ADocKind) {
    if (ALines.IsEmpty())
        return;
    if (ADocKind == 2) {
        if (AMaster && !AMaster->IsEmpty())
            FillRejectErpValues(*AMaster, ALines);
        return;
    }
    if (ADocKind != 0 || !StockBussiness)
        return;
    const QString problem = QStringLiteral("IsProblem");
    const QString book = QStringLiteral("BOOK_ID");
    QStringList ids;
    // Kept as a record number, and restored on the early exit below as well as at the end.
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const QString id = ALines.FieldByName(book).AsString().trimmed();
        if (ALines.FieldByName(problem).AsInteger() == 1 && !id.isEmpty())
            ids << id;
    }
    if (ids.isEmpty()) {
        ALines.SetRecNo(current);
        return;
    }
    std::unique_ptr<Dataset> stock;
    StockBussiness->GetStcokDataInOrder(stock, QuotedIdList(ids));
    QHash<QString, int> sums;
    // Keys are trimmed and lowercased here and again at the lookup, so ids differing in case or
    // padding still meet.
    if (stock)
        for (stock->First(); !stock->Eof(); stock->Next())
            sums.insert(stock->Fields(0).AsString().trimmed().toLower(), stock->Fields(1).AsInteger());
    {
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next()) {
            if (ALines.FieldByName(problem).AsInteger() != 1)
                continue;
            const auto found = sums.constFind(ALines.FieldByName(book).AsString().trimmed().toLower());
            // A book absent from the stock result keeps the figure it had; it is not set to 0.
            if (found == sums.constEnd())
                continue;
            ALines.Edit();
            ALines.FieldByName(QStringLiteral("ErpStockAmount")).SetAsInteger(*found);
            ALines.Post();
        }
    }
    ALines.SetRecNo(current);
}

TImgType TLoadOrderDealRules::OrderCreatePicture(const QString& AOrderType, bool AFocused) {
    // Only the exact text "1" selects the SD pictures; any other type, an empty one included, gets
    // the PX pair.
    if (AOrderType == QLatin1String("1"))
        return AFocused ? itOrderCreateSDFocuse : itOrderCreateSD;
    return AFocused ? itOrderCreatePxFocuse : itOrderCreatePX;
}

} // namespace tessaro
