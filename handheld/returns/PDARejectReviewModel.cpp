/*
 * Applies the edits of a return review straight to the header and lines datasets. A line is
 * addressed by its item key: an edit locates the row, changes and posts it, and most edits then
 * let BringRemarkUpToDate derive the coded remark again from the new values. Many methods
 * therefore move the cursor of the shared lines dataset, and none may assume it stayed where
 * another left it. Save computes flag and totals before writing, while TakeCountRecord writes at
 * once and notes the key in FSavedAtOnce, from which Cancel knows what to write back.
 */
#include "returns/PDARejectReviewModel.h"

#include "MessageRows.h"
#include "NumberText.h"
#include "base/AccessManagerGlobals.h"
#include "business/BookCorvell.h"
#include "received/THAccessUtils.h"

namespace tessaro {

namespace {

using namespace pda;

const QString kItemId = QStringLiteral("ITEM_ID");

QString Text(const Dataset& AData, const char* AField) {
    return AData.FieldByName(QLatin1String(AField)).AsString();
}

// Prices match at two decimals: the count records and the lines store them apart.
bool SamePrice(double A, double B) {
    // Each side is rounded on its own, so this is no tolerance: 12.296 and 12.304 match as 12.30,
    // while 12.304 and 12.306 differ as 12.30 and 12.31.
    return RoundHalfAway(A, 2) == RoundHalfAway(B, 2);
}

// A row already being edited or inserted keeps its state and pending values.
void EditLine(Dataset& ALines) {
    if (ALines.State() == DatasetState::Browse)
        ALines.Edit();
}

} // namespace

TPDARejectReviewModel::TPDARejectReviewModel(Dataset& AHeader, Dataset& ALines)
    : FHeader(AHeader), FLines(ALines) {}

// A pending edit is posted before the cursor moves. On success the cursor stays on the row, which
// the callers need because their FieldByName calls read and write the current row.
bool TPDARejectReviewModel::Locate(const QString& AItemId) const {
    if (FLines.State() != DatasetState::Browse)
        FLines.Post();
    return FLines.Locate(kItemId, {AItemId});
}

// Fills in the keys only; the remark lists stay empty until FillDefaults reads them. The walk uses
// the dataset's own cursor and leaves it on the first row.
std::vector<std::unique_ptr<TReviewLine>> TPDARejectReviewModel::VisibleLines() const {
    std::vector<std::unique_ptr<TReviewLine>> lines;
    for (FLines.First(); !FLines.Eof(); FLines.Next()) {
        if (LineBookState(FLines.FieldByName(QStringLiteral("Book_State"))) ==
            static_cast<int>(TLineBookState::Deleted))
            continue;
        auto line = std::make_unique<TReviewLine>();
        line->ItemId = Text(FLines, "ITEM_ID");
        lines.push_back(std::move(line));
    }
    FLines.First();
    return lines;
}

// Reads by row number, so the cursor stays put. With the second of three lines deleted, the third
// still gets 3, not 2; 0 means the key was not found.
int TPDARejectReviewModel::PositionOf(const QString& AItemId) const {
    int position = 0;
    for (int row = 0; row < FLines.RecordCount(); ++row) {
        ++position;
        if (FLines.ValueAt(row, FLines.FieldIndex(kItemId)).toString() == AItemId)
            return position;
    }
    return 0;
}

void TPDARejectReviewModel::FillDefaults(TReviewLine& ALine) const {
    if (!Locate(ALine.ItemId))
        return;
    const Field& confirm = FLines.FieldByName(QStringLiteral("confirm_discount"));
    // Only a blank is filled, so a discount confirmed earlier survives reopening, even one of 0.
    // With no PXDiscount either, the field stays blank and is read as the line's return discount.
    if (confirm.AsString().trimmed().isEmpty()) {
        const Field& wholesale = FLines.FieldByName(QStringLiteral("PXDiscount"));
        if (!wholesale.IsNull()) {
            EditLine(FLines);
            FLines.FieldByName(QStringLiteral("confirm_discount")).SetAsString(wholesale.AsString());
            FLines.Post();
        }
    }
    // Lists that already hold entries are not read again, as the stored text would replace what is
    // being edited.
    if (ALine.Memo.Codes.isEmpty())
        ALine.Memo.Read(Text(FLines, "Memo"));
    // Has to follow the discount default above, since the discount entry compares that very value.
    BringRemarkUpToDate(ALine);
}

// Derives three entries from the row and leaves the other entries of the remark alone. Call it
// after any change to quantities, discounts or Book_State. If the line is gone, nothing is written
// and the text of the lists comes back as it is.
QString TPDARejectReviewModel::BringRemarkUpToDate(TReviewLine& ALine) const {
    if (!Locate(ALine.ItemId))
        return ALine.Memo.Readable();
    const double discount = ShownDiscount(FLines.FieldByName(QStringLiteral("DISCOUNT")));
    const double confirmed = ConfirmedDiscount(FLines.FieldByName(QStringLiteral("confirm_discount")),
                                               FLines.FieldByName(QStringLiteral("DISCOUNT")));
    // Compared at six decimals, the precision at which typed percentages are stored, so
    // floating-point noise makes no entry. 0.6 against 0.55 sets one; a blank confirmed discount
    // is read as the return discount and sets none.
    if (RoundHalfAway(discount, 6) != RoundHalfAway(confirmed, 6))
        ALine.Memo.Set(DiscountErrorCode, PercentText(discount) + u'|' + PercentText(confirmed));
    else
        ALine.Memo.Remove(DiscountErrorCode);
    const double returned = MoneyNumber(FLines.FieldByName(QStringLiteral("REJECT_AMOUNT")));
    const double received = MoneyNumber(FLines.FieldByName(QStringLiteral("confirm_amount")));
    // Quantities are stored negative: -10 returned and -8 received give -2, so a negative entry
    // means fewer books arrived than were returned, a positive one more.
    if (returned != received)
        ALine.Memo.Set(OverReturnCode, NumberText(returned - received));
    else
        ALine.Memo.Remove(OverReturnCode);
    // Here the state decides the entry; ApplyRemark works the other way round.
    if (LineBookState(FLines.FieldByName(QStringLiteral("Book_State"))) ==
        static_cast<int>(TLineBookState::NotOurs))
        ALine.Memo.Set(NotOurBookCode, QStringLiteral("1"));
    else
        ALine.Memo.Remove(NotOurBookCode);
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("Memo")).SetAsString(ALine.Memo.Coded());
    FLines.Post();
    return ALine.Memo.Readable();
}

// The text is parsed before the row is located, so refused input neither moves the cursor nor
// posts a pending edit. "5" and "-5" both store -5.
bool TPDARejectReviewModel::SetReceived(TReviewLine& ALine, const QString& AText) const {
    const std::optional<int> number = ReadWholeNumber(AText);
    if (!number || !Locate(ALine.ItemId))
        return false;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("confirm_amount")).SetAsInteger(ReturnQuantity(*number));
    FLines.Post();
    BringRemarkUpToDate(ALine);
    return true;
}

// Takes a percentage and stores a fraction: "85" becomes 0.85. A refused entry or a missing line
// returns before anything is edited.
bool TPDARejectReviewModel::SetConfirmDiscount(TReviewLine& ALine, const QString& AText) const {
    const TDiscountEntry entry = ReadDiscountEntry(AText, 100);
    if (entry.Kind == TDiscountEntry::Refused || !Locate(ALine.ItemId))
        return false;
    // A blank entry confirms the line's own return discount, as the creation of the sales return reads a
    // blank confirmed discount; full price when the line has none either.
    const double fraction =
        entry.Kind == TDiscountEntry::Valid
            ? RoundHalfAway(entry.Value * 0.01, 6)
            : ConfirmedDiscount(QString(), FLines.FieldByName(QStringLiteral("DISCOUNT")).AsString());
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("confirm_discount")).SetAsString(NumberText(fraction));
    FLines.Post();
    BringRemarkUpToDate(ALine);
    return true;
}

// Changes the other side of the quantity comparison, so the remark is derived again here too.
bool TPDARejectReviewModel::SetReturned(TReviewLine& ALine, const QString& AText) const {
    const std::optional<int> number = ReadWholeNumber(AText);
    if (!number || !Locate(ALine.ItemId))
        return false;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("REJECT_AMOUNT")).SetAsInteger(ReturnQuantity(*number));
    FLines.Post();
    BringRemarkUpToDate(ALine);
    return true;
}

bool TPDARejectReviewModel::SetReturnDiscount(TReviewLine& ALine, const QString& AText) const {
    const TDiscountEntry entry = ReadDiscountEntry(AText, 100);
    if (entry.Kind == TDiscountEntry::Refused || !Locate(ALine.ItemId))
        return false;
    // A blank becomes 1 with no further fallback, because DISCOUNT is itself what a blank
    // confirmed discount falls back on.
    const double fraction = entry.Kind == TDiscountEntry::Valid ? RoundHalfAway(entry.Value * 0.01, 6) : 1.0;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("DISCOUNT")).SetAsFloat(fraction);
    FLines.Post();
    BringRemarkUpToDate(ALine);
    return true;
}

// Must run before BringRemarkUpToDate once the remark was edited: that method would see the old
// NotOurs state and put the removed entry back.
void TPDARejectReviewModel::ApplyRemark(TReviewLine& ALine) const {
    if (!Locate(ALine.ItemId))
        return;
    EditLine(FLines);
    // Works in one direction only: a missing entry makes the line ours, but a present one does not
    // change the state.
    if (!ALine.Memo.Has(NotOurBookCode))
        FLines.FieldByName(QStringLiteral("Book_State")).SetAsInteger(static_cast<int>(TLineBookState::Ours));
    FLines.FieldByName(QStringLiteral("Memo")).SetAsString(ALine.Memo.Coded());
    FLines.Post();
}

// Turns an unmatched line into a matched one. An invalid APrice keeps the line's own price.
void TPDARejectReviewModel::ApplyBookMatch(TReviewLine& ALine, const QString& ABookId,
                                           const QString& ABookName, const QVariant& APrice) const {
    if (!Locate(ALine.ItemId))
        return;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("IsProblem")).SetAsInteger(1);
    FLines.FieldByName(QStringLiteral("BOOK_ID")).SetAsString(ABookId);
    FLines.FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(ABookName);
    if (APrice.isValid())
        FLines.FieldByName(QStringLiteral("PRICE")).SetValue(APrice);
    // Set before the remark is derived again at the end, which is what removes the not-our-book
    // entry.
    FLines.FieldByName(QStringLiteral("Book_State")).SetAsInteger(static_cast<int>(TLineBookState::Ours));
    FLines.Post();
    // Runs once IsProblem is 1, so this row no longer keeps the header's flag up.
    ReevaluateBookFlag();
    BringRemarkUpToDate(ALine);
}

// Only marks the row, which stays in the dataset; VisibleLines and Totals skip it by its state.
// The header's flag and totals catch up in Save.
void TPDARejectReviewModel::DeleteLine(TReviewLine& ALine) const {
    if (!Locate(ALine.ItemId))
        return;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("Book_State")).SetAsInteger(static_cast<int>(TLineBookState::Deleted));
    FLines.Post();
}

// Gives 0 as well when there are no count records or the line is gone.
int TPDARejectReviewModel::CountRecordsFor(const QString& AItemId) const {
    if (!FCheck || !Locate(AItemId))
        return 0;
    // ApplyBookMatch and TakeCountRecord write this "1", so a settled line is offered no further
    // count records.
    if (Text(FLines, "IsProblem").trimmed() == QLatin1String("1"))
        return 0;
    const QString isbn = Text(FLines, "ISBN").trimmed();
    const double price = MoneyNumber(FLines.FieldByName(QStringLiteral("PRICE")));
    const int isbnAt = FCheck->FieldIndex(QStringLiteral("isbn"));
    const int priceAt = FCheck->FieldIndex(QStringLiteral("price"));
    int count = 0;
    for (int row = 0; row < FCheck->RecordCount(); ++row) {
        const QVariant recordPrice = FCheck->ValueAt(row, priceAt);
        // The null test matters for lines priced 0: a record without a price would convert to 0
        // and match them.
        if (FCheck->ValueAt(row, isbnAt).toString().trimmed().compare(isbn, Qt::CaseInsensitive) == 0 &&
            !recordPrice.isNull() && SamePrice(recordPrice.toDouble(), price))
            ++count;
    }
    return count;
}

// Uses the same conditions as CountRecordsFor; change both together, or the number announced and
// the records listed will disagree.
void TPDARejectReviewModel::FilterCheckData(const QString& AItemId) const {
    if (!FCheck || !Locate(AItemId))
        return;
    const QString isbn = Text(FLines, "ISBN").trimmed();
    const double price = MoneyNumber(FLines.FieldByName(QStringLiteral("PRICE")));
    // ISBN and price are captured by value because the filter outlives this call and the lines
    // cursor moves on meanwhile.
    FCheck->SetFilter([isbn, price](const Dataset& ARecord) {
        const Field& recordPrice = ARecord.FieldByName(QStringLiteral("price"));
        return ARecord.FieldByName(QStringLiteral("isbn"))
                       .AsString()
                       .trimmed()
                       .compare(isbn, Qt::CaseInsensitive) == 0 &&
               !recordPrice.IsNull() && SamePrice(MoneyNumber(recordPrice), price);
    });
    FCheck->SetFiltered(true);
}

void TPDARejectReviewModel::ClearCheckFilter() const {
    if (!FCheck)
        return;
    // Filtering is switched off first, so it is never active with an empty condition.
    FCheck->SetFiltered(false);
    FCheck->SetFilter({});
}

void TPDARejectReviewModel::TakeCountRecord(TReviewLine& ALine, const QString& ALBookId,
                                            const QString& ABookName, const QString& AAmount) const {
    if (!Locate(ALine.ItemId))
        return;
    EditLine(FLines);
    FLines.FieldByName(QStringLiteral("IsProblem")).SetAsInteger(1);
    FLines.FieldByName(QStringLiteral("BOOK_ID")).SetAsString(ALBookId);
    FLines.FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(ABookName);
    FLines.FieldByName(QStringLiteral("Book_State")).SetAsInteger(static_cast<int>(TLineBookState::Ours));
    FLines.Post();
    const std::optional<double> amount = ReadDecimal(AAmount);
    // The count may carry decimals, so it is rounded to a whole number first: "3.0" becomes "3"
    // and is stored as -3. Unreadable text counts as 0.
    SetReceived(ALine, QString::number(amount ? qRound(*amount) : 0));
    if (BookBussiness && Locate(ALine.ItemId))
        BookBussiness->AddBookMapping(ALBookId, Text(FLines, "EXT_ISBN"), Text(FLines, "RBookID"), QString(),
                                      QStringLiteral("30"));
    // Comes before SaveRows, because the header row carrying the flag is written in that same
    // call. The totals are not computed here; that is left to Save.
    ReevaluateBookFlag();
    BringRemarkUpToDate(ALine);
    SaveRows(true, false, ALine.ItemId);
    // Kept once per line, so Cancel writes each one back a single time.
    if (!FSavedAtOnce.contains(ALine.ItemId))
        FSavedAtOnce << ALine.ItemId;
}

// Can only clear the flag, never raise it. One open line is enough to keep it, so the loop stops
// at the first. Rows are read by number, which leaves the cursor alone.
void TPDARejectReviewModel::ReevaluateBookFlag() const {
    bool open = false;
    for (int row = 0; row < FLines.RecordCount() && !open; ++row) {
        const QString problem =
            FLines.ValueAt(row, FLines.FieldIndex(QStringLiteral("IsProblem"))).toString();
        const int state =
            ReadWholeNumber(FLines.ValueAt(row, FLines.FieldIndex(QStringLiteral("Book_State"))).toString())
                .value_or(0);
        // A line with "2" or "3" holds the flag unless it is not ours or deleted. An unreadable
        // Book_State counts as 0.
        open = (problem == QLatin1String("2") || problem == QLatin1String("3")) &&
               state != static_cast<int>(TLineBookState::NotOurs) &&
               state != static_cast<int>(TLineBookState::Deleted);
    }
    if (open || FHeader.IsEmpty())
        return;
    if (FHeader.State() == DatasetState::Browse)
        FHeader.Edit();
    FHeader.FieldByName(QStringLiteral("IsBook")).SetAsBoolean(false);
    FHeader.Post();
}

// Price 20, received -3, confirmed discount blank and return discount 0.6 add -3 to Amount, -36 to
// Sy and -60 to My. Null or unreadable numbers count as 0.
TReviewTotals TPDARejectReviewModel::Totals() const {
    TReviewTotals totals;
    const int price = FLines.FieldIndex(QStringLiteral("PRICE"));
    const int amount = FLines.FieldIndex(QStringLiteral("confirm_amount"));
    const int discount = FLines.FieldIndex(QStringLiteral("confirm_discount"));
    const int returnDiscount = FLines.FieldIndex(QStringLiteral("DISCOUNT"));
    const int state = FLines.FieldIndex(QStringLiteral("Book_State"));
    const auto number = [](const QVariant& AValue) {
        return AValue.isNull() ? 0.0 : ReadNumber(AValue.toString()).value_or(0.0);
    };
    for (int row = 0; row < FLines.RecordCount(); ++row) {
        if (ReadWholeNumber(FLines.ValueAt(row, state).toString()).value_or(0) ==
            static_cast<int>(TLineBookState::Deleted))
            continue;
        const double p = number(FLines.ValueAt(row, price));
        const double a = number(FLines.ValueAt(row, amount));
        totals.Amount += a;
        // The header's net total goes into the sales return beside its lines: both read one discount.
        totals.Sy += p * a *
                     ConfirmedDiscount(FLines.ValueAt(row, discount).toString(),
                                       FLines.ValueAt(row, returnDiscount).toString());
        totals.My += p * a;
    }
    return totals;
}

// Deleted lines count here, so the figure can differ from Totals: -3 and a deleted -2 give -5 here
// and -3 there.
double TPDARejectReviewModel::OpeningAmount() const {
    double amount = 0;
    const int column = FLines.FieldIndex(QStringLiteral("confirm_amount"));
    for (int row = 0; row < FLines.RecordCount(); ++row)
        amount += ReadNumber(FLines.ValueAt(row, column).toString()).value_or(0.0);
    return amount;
}

// The order matters: the flag and totals must be in the header before SaveRows writes it.
void TPDARejectReviewModel::Save(bool AClientToo) const {
    if (FHeader.FieldByName(QStringLiteral("IsClient")).AsBoolean() ||
        FHeader.FieldByName(QStringLiteral("IsBook")).AsBoolean())
        ReevaluateBookFlag();
    const TReviewTotals totals = Totals();
    if (FHeader.State() == DatasetState::Browse)
        FHeader.Edit();
    // Only the sum is rounded: two lines of -1.004 give -2.01, where rounding each line would give
    // -2.00.
    FHeader.FieldByName(QStringLiteral("TOTAL_SY")).SetAsFloat(RoundHalfAway(totals.Sy, 2));
    FHeader.FieldByName(QStringLiteral("TOTAL_MY")).SetAsFloat(RoundHalfAway(totals.My, 2));
    FHeader.Post();
    SaveRows(true, AClientToo, QString());
    // Everything is now stored on purpose, so a later Cancel must not write these lines back.
    FSavedAtOnce.clear();
}

// Computes no totals and keeps FSavedAtOnce, so Cancel can still restore those lines.
void TPDARejectReviewModel::SaveLines() const {
    SaveRows(false, false, QString());
}

// Posts both datasets first, so that half-finished edits are part of what is written. An empty
// AOnlyItem stands for every line, and a null header means the header row is not written. Without
// THAccess the edits remain in the datasets only.
void TPDARejectReviewModel::SaveRows(bool AHeader, bool AClientToo, const QString& AOnlyItem) const {
    if (FLines.State() != DatasetState::Browse)
        FLines.Post();
    if (FHeader.State() != DatasetState::Browse)
        FHeader.Post();
    if (THAccess)
        THAccess->SaveRejectReview(AHeader && !FHeader.IsEmpty() ? &FHeader : nullptr, AClientToo, FLines,
                                   AOnlyItem);
}

void TPDARejectReviewModel::Cancel() const {
    if (FLines.State() != DatasetState::Browse)
        FLines.Cancel();
    if (FHeader.State() != DatasetState::Browse)
        FHeader.Cancel();
    if (!THAccess)
        return;
    // Has to come before the loop below: the datasets must hold the values first read again, or
    // the loop would store the edited ones once more.
    THAccess->CancelRejectReview(&FHeader, &FLines);
    // A count record taken over was stored at once: the rows it wrote go back to what was read.
    bool header = true;
    for (const QString& item : std::as_const(FSavedAtOnce)) {
        THAccess->SaveRejectReview(header && !FHeader.IsEmpty() ? &FHeader : nullptr, false, FLines, item);
        // There is one header row for all the lines, so it goes along with the first item only.
        header = false;
    }
    FSavedAtOnce.clear();
}

} // namespace tessaro
