/*
 * Leads the user through matching downloaded documents, partners before books, by opening the
 * partner wizard and the book dialog over shared datasets. SetMatchInfo does both for a batch,
 * GridImagMatchInfo does one of them for the current document, and SetMatchByLoadBook treats the
 * separately downloaded books as one order. Book matching goes through BookBatchMatch, which
 * narrows the detail filter while its dialog is open and resets it afterwards.
 */
#include "matching/fmUpOrLoadFunction_Dialogs.h"

#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils_Dataset.h"
#include "fmUpOrLoadFunction.h"
#include "matching/fmAddBook.h"
#include "matching/fmMatchClientOrFactory.h"
#include "ordering/OrderAccessUtils.h"
#include "uMsgUtils.h"

#include <QHash>

namespace tessaro {

namespace {

/// The pseudo order that collects the books downloaded on their own.
const QString kLoadBookOrder = QStringLiteral("10000");

// Only 2, 3 and 4 count as open, so a line with 0 or 1 stays out of the book dialog.
bool IsOpenProblem(const Dataset& ALine) {
    const int problem = ALine.FieldByName(QStringLiteral("IsProblem")).AsInteger();
    return problem == 2 || problem == 3 || problem == 4;
}

bool IsOn(const Dataset& AData, const QString& AField) {
    return AData.FieldByName(AField).AsBoolean();
}

// Returns the wizard's modal result, where 6 means the run finished. The global is a QPointer, so
// it becomes null by itself when the wizard is destroyed on return.
int RunWizard(Dataset& AMainData, int AType, bool ASingle) {
    auto wizard = NewForm<TfrmMatchClientOrFactory>();
    frmMatchClientOrFactory = wizard.get();
    wizard->Kind = AType;
    wizard->SingleMode = ASingle;
    wizard->MainData = &AMainData;
    return wizard->exec();
}

/// The rows of the main dataset with both flags on, into the emptied working dataset.
void FillWork(Dataset& AWork, Dataset& AMainData, const QString& AFlag, const QString& AIdField) {
    DeleteADODataSet(AWork);
    MergeDataSet(AWork, &AMainData, nullptr, AFlag + QStringLiteral(" = True;IsSelect = True"), QString(),
                 QStringLiteral("And"), QString(), AIdField);
}

/// Each document's selection goes to its lines; true when some document is selected.
bool SpreadSelection(Dataset& AMainData, Dataset& ADetailData, const QString& AIdField) {
    QHash<QString, bool> selected;
    bool any = false;
    for (AMainData.First(); !AMainData.Eof(); AMainData.Next()) {
        const bool on = IsOn(AMainData, QStringLiteral("IsSelect"));
        // Trimmed and lower-cased on both sides, so " AB1" in a document finds "ab1" in a line.
        selected.insert(AMainData.FieldByName(AIdField).AsString().trimmed().toLower(), on);
        any = any || on;
    }
    AMainData.First();
    const bool filtered = ADetailData.Filtered();
    // With the filter on, lines outside it would keep an outdated selection; the earlier filter
    // state returns after the loop.
    ADetailData.SetFiltered(false);
    ADetailData.DisableControls();
    for (ADetailData.First(); !ADetailData.Eof(); ADetailData.Next()) {
        const auto found =
            selected.constFind(ADetailData.FieldByName(AIdField).AsString().trimmed().toLower());
        // A line whose document is not in the main dataset keeps its own selection.
        if (found == selected.constEnd())
            continue;
        ADetailData.Edit();
        ADetailData.FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(*found);
        ADetailData.Post();
    }
    ADetailData.EnableControls();
    ADetailData.SetFiltered(filtered);
    ADetailData.First();
    return any;
}

} // namespace

// The work dataset only tells whether anything is left to match; the dialogs themselves work on
// the main and detail data. Leaving the partner wizard early returns false and skips the book
// step, while having nothing to match counts as success.
bool SetMatchInfo(Dataset& AMainData, Dataset& ADetailData, Dataset& AWork, int AType) {
    const QString idField = MatchIdField(AType);
    FillWork(AWork, AMainData, QStringLiteral("IsClient"), idField);
    if (!AWork.IsEmpty() && RunWizard(AMainData, AType, false) != 6)
        return false;
    // Filled again from the main data, which the wizard may have changed in the meantime.
    FillWork(AWork, AMainData, QStringLiteral("IsBook"), idField);
    if (!AWork.IsEmpty() && SpreadSelection(AMainData, ADetailData, idField))
        BookBatchMatch(AMainData, ADetailData, AType, QStringLiteral("2"), QString());
    return true;
}

// AMode decides which open lines the dialog offers: "0" those of the current document, found
// through AKeyField, "1" those passing the caller's filter, "2" those selected.
bool BookBatchMatch(Dataset& AMainData, Dataset& ADetailData, int AType, const QString& AMode,
                    const QString& AKeyField) {
    // Read before the dialog opens, because the dialog works on the same dataset and may move its
    // cursor.
    const QString netSupplier =
        AType == 1 ? AMainData.FieldByName(QStringLiteral("NetSupplier_ID")).AsString() : QString();
    const Dataset::FilterPredicate before = ADetailData.Filter();
    const bool wasFiltered = ADetailData.Filtered();
    const bool oneDocument = AMode == u"0" || AMode == u"1";

    ADetailData.SetFiltered(false);
    Dataset::FilterPredicate condition;
    if (AMode == u"0") {
        const int keyColumn = ADetailData.FieldIndex(AKeyField);
        // Copied into the predicate, so the filter stays with this document even if the main
        // cursor moves.
        const QString key = AMainData.FieldByName(AKeyField).AsString();
        condition = [keyColumn, key](const Dataset& ALine) {
            return ALine.Fields(keyColumn).AsString() == key;
        };
    } else if (AMode == u"1") {
        condition = before;
    }
    if (condition)
        ADetailData.SetFilter(
            [condition](const Dataset& ALine) { return condition(ALine) && IsOpenProblem(ALine); });
    else if (AMode == u"2")
        ADetailData.SetFilter([](const Dataset& ALine) {
            return IsOn(ALine, QStringLiteral("IsSelect")) && IsOpenProblem(ALine);
        });
    else
        ADetailData.SetFilter({});
    ADetailData.SetFiltered(true);

    const auto restore = [&] {
        // Only mode "1" gets its predicate back; the other modes end with an empty one. The on or
        // off state returns in each mode.
        ADetailData.SetFiltered(false);
        ADetailData.SetFilter(AMode == u"1" ? before : Dataset::FilterPredicate{});
        ADetailData.SetFiltered(wasFiltered);
    };
    try {
        auto dialog = NewForm<TfrmAddBook>();
        dialog->DocKind = AType;
        dialog->MasterData = &AMainData;
        dialog->DetailData = &ADetailData;
        dialog->SingleDocument = oneDocument;
        dialog->exec();
        const bool green = dialog->GreenChannelOpened;
        dialog.reset();
        if (AType == 1 && green && MainFormFunc)
            MainFormFunc->BookMatchByGreen(netSupplier);
    } catch (...) {
        // The caller's dataset must not keep the narrowed filter when the dialog throws, so it is
        // reset before the exception goes on.
        restore();
        throw;
    }
    restore();
    return true;
}

// Text that is not a number, or a number other than 1 and 2, does nothing: 1 opens the book dialog
// for the current document, 2 the partner wizard in single mode.
void GridImagMatchInfo(Dataset& AMainData, Dataset& ADetailData, int AType, const QString& AValue,
                       const QString& AKeyField) {
    bool ok = false;
    const int action = AValue.trimmed().toInt(&ok);
    if (!ok)
        return;
    if (action == 1)
        BookBatchMatch(AMainData, ADetailData, AType, QStringLiteral("0"), AKeyField);
    else if (action == 2)
        RunWizard(AMainData, AType, true);
}

void SetMatchByLoadBook() {
    const TSqlFilter pseudo = TSqlFilter::Equal(QStringLiteral("order_id"), kLoadBookOrder);
    // Runs before the loads below, so they read the order as already marked.
    OrderAccess->MarkBookOrderUnmatched();
    TDataSetPtr order;
    TDataSetPtr lines;
    OrderAccess->GetOrderData(order, pseudo);
    OrderAccess->GetOrderItemData(lines, pseudo && TSqlFilter::NotEqual(QStringLiteral("IsProblem"), 1));
    if (!order || !lines || order->IsEmpty() || lines->IsEmpty())
        return;
    if (!BookBatchMatch(*order, *lines, 0, QStringLiteral("0"), QStringLiteral("order_id")))
        return;
    // Saved before the recount is posted, so the count can include the new matches.
    OrderAccess->SaveOrderLines(*lines);
    PostWindowMessage(MainFormHandle.load(), WM_RECOUNT_PENDING_BOOKS);
}

} // namespace tessaro
