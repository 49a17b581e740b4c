/*
 * Completes the opener's return lines with ERP figures once, shortly after the form appears.
 * FormShow starts a one-shot timer whose tick runs LoadData; that fills the lines, fetches the
 * count records and ends in AfterLoadData. FillRejectErpValues asks for all books in one call per
 * figure and matches the answers back by trimmed, lower-case book id.
 */
#include "forms/fmPDARejectDetailBase.h"

#include "MessageRows.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "business/PxBussinessUtils.h"
#include "business/THBussinessUtils.h"
#include "received/THAccessUtils.h"

#include <QHash>
#include <QSet>

namespace tessaro {

namespace {

// Per lower-case key, the first row's value: the ERP hooks sort their answers so that the first row
// of a book carries the value to take.
QHash<QString, QVariant> FirstValues(Dataset& AData, const QString& AKeyField, const QString& AValueField,
                                     const QString& AOnlyField = {}, const QString& AOnlyValue = {}) {
    // The result is empty when the key or value field is missing. With rows A1 = 5 and a1 = 7, the
    // only entry is a1 = 5.
    QHash<QString, QVariant> values;
    const Field* key = AData.FindField(AKeyField);
    const Field* value = AData.FindField(AValueField);
    const Field* only = AOnlyField.isEmpty() ? nullptr : AData.FindField(AOnlyField);
    if (!key || !value)
        return values;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        // The filter ignores case and applies only when its field was named and found.
        if (only && only->AsString().trimmed().compare(AOnlyValue, Qt::CaseInsensitive) != 0)
            continue;
        const QString id = key->AsString().trimmed().toLower();
        if (!values.contains(id))
            values.insert(id, value->Value());
    }
    return values;
}

} // namespace

TfrmPDARejectDetailBase::TfrmPDARejectDetailBase(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    // The lambda calls LoadData at tick time, when the object is complete, so a derived override
    // is reached.
    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(100);
    QObject::connect(&tmrLoad, &QTimer::timeout, this, [this] { LoadData(); });
}

TfrmPDARejectDetailBase::~TfrmPDARejectDetailBase() = default;

void TfrmPDARejectDetailBase::FormShow() {
    TfrmBaseForm::FormShow();
    // Another show before the tick only restarts the wait; after the load it does nothing.
    if (!FLoaded)
        tmrLoad.start();
}

void TfrmPDARejectDetailBase::LoadData() {
    if (FLoaded)
        return;
    // Set before the work, so a second call cannot load again, not even after a load that failed.
    FLoaded = true;
    tmrLoad.stop();
    if (HeaderData && DetailData) {
        FillRejectErpValues(*HeaderData, *DetailData);
        if (THAccess && !HeaderData->IsEmpty()) {
            TDataSetPtr check;
            // Reads the current header row, so the opener must have positioned it on the return.
            THAccess->GetCheckData(check, HeaderData->FieldByName(QStringLiteral("REJECT_ID")).AsString());
            if (check)
                check->Sort(QStringLiteral("isbn;price"));
            FCheckData = std::move(check);
        }
    }
    // Runs even when a dataset is not set or no count records came, so an override has to allow
    // for CheckData() being nullptr.
    AfterLoadData();
}

void FillRejectErpValues(Dataset& AHeader, Dataset& ALines) {
    if (AHeader.IsEmpty() || ALines.IsEmpty())
        return;
    const QString client = AHeader.FieldByName(QStringLiteral("CLIENT_ID")).AsString().trimmed();
    QStringList books;
    QSet<QString> seen;
    const int bookAt = ALines.FieldIndex(QStringLiteral("BOOK_ID"));
    for (int row = 0; row < ALines.RecordCount(); ++row) {
        const QString book = ALines.ValueAt(row, bookAt).toString().trimmed();
        // Ids that differ only in case count as one book: A1, a1 and B2 ask for A1 and B2.
        if (!book.isEmpty() && !seen.contains(book.toLower())) {
            seen.insert(book.toLower());
            books << book;
        }
    }
    if (books.isEmpty() || client.isEmpty())
        return;
    QString bookIds = QuotedIdList(books);
    QString clientIds = QuotedIdList({client});
    QHash<QString, QVariant> amounts, discounts;
    // Without this hook the amounts stay empty and the lines keep the ones they have; the same
    // goes for the discounts below.
    if (THBusiness) {
        Dataset result;
        THBusiness->GetTHAmount(result, bookIds, clientIds);
        amounts = FirstValues(result, QStringLiteral("H_ID"), QStringLiteral("ActionTHAmount"));
    }
    if (PXBusiness) {
        Dataset result;
        PXBusiness->GetPXDiscount(result, bookIds, clientIds);
        // Only rows of this client count, since a book's discount depends on the client.
        discounts = FirstValues(result, QStringLiteral("h_id"), QStringLiteral("h_discount"),
                                QStringLiteral("c_id"), client);
    }
    // The loop moves the cursor of the opener's dataset, so its row is remembered and restored at
    // the end.
    const int current = ALines.RecNo();
    const TControlsDisabledScope quiet(ALines);
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        // Has to be normalised just as FirstValues does its keys, or the lookups miss.
        const QString book = ALines.FieldByName(QStringLiteral("BOOK_ID")).AsString().trimmed().toLower();
        const auto amount = amounts.constFind(book);
        const auto discount = discounts.constFind(book);
        // A line with no answer is not edited at all; with one answer, only that field changes.
        if (amount == amounts.constEnd() && discount == discounts.constEnd())
            continue;
        ALines.Edit();
        if (amount != amounts.constEnd())
            ALines.FieldByName(QStringLiteral("ErpActionTHAmount")).SetValue(*amount);
        if (discount != discounts.constEnd())
            ALines.FieldByName(QStringLiteral("PXDiscount")).SetValue(*discount);
        ALines.Post();
    }
    if (current > 0)
        ALines.SetRecNo(current);
}

} // namespace tessaro
