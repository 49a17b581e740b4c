/*
 * Describes the three document kinds by their column names and writes a chosen book into a line,
 * in the dataset and in the database. A mapping goes through SetLineBook, which stores the row
 * while it is still being edited and then posts it; CheckDocumentComplete follows and closes the
 * document once no line of it is open. Posting may take the line out of a filtered view, so
 * callers read the document id before SetLineBook.
 */
#include "matching/ReceiveKind.h"

#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils.h"

#include <stdexcept>

namespace tessaro {

const TReceiveKindColumns& TReceiveKindColumns::Of(int ADocKind) {
    // The kind is the index into this table, so the rows must stay in the order 0, 1, 2. The
    // entries are static and can be held by reference, as TBookBatchRun does.
    static const TReceiveKindColumns kinds[] = {
        {0, QStringLiteral("ORDER_ID"), QStringLiteral("ITEM_ID"), QStringLiteral("CLIENT_ID"),
         QStringLiteral("NetCLIENT_ID"), QStringLiteral("NetCLIENT_Name")},
        {1, QStringLiteral("ALLOT_ID"), QStringLiteral("ALLOT_ITEM_ID"), QStringLiteral("SUPPLIER_ID"),
         QStringLiteral("NetSUPPLIER_ID"), QStringLiteral("NetSupplier_Name")},
        {2, QStringLiteral("REJECT_ID"), QStringLiteral("ITEM_ID"), QStringLiteral("CLIENT_ID"),
         QStringLiteral("NetCLIENT_ID"), QStringLiteral("NetCLIENT_Name")},
    };
    if (ADocKind < 0 || ADocKind > 2)
        throw std::invalid_argument("unknown document kind " + std::to_string(ADocKind));
    return kinds[ADocKind];
}

QString TReceiveKindColumns::DocTable() const {
    switch (DocKind) {
    case 0:
        return DataTable->GetKX_RECEIVE_ORDER();
    case 1:
        return DataTable->GetKX_RECEIVE_ALLOT();
    default:
        return DataTable->GetKX_RECEIVE_REJECT();
    }
}

QString TReceiveKindColumns::LineTable() const {
    switch (DocKind) {
    case 0:
        return DataTable->GetKX_RECEIVE_ORDER_ITEM();
    case 1:
        return DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    default:
        return DataTable->GetKX_RECEIVE_REJECT_ITEM();
    }
}

// A missing field, an empty dataset and a blank value all give an empty string, so callers need
// one isEmpty test.
QString FieldText(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field && !AData.IsEmpty() ? field->AsString().trimmed() : QString();
}

namespace {

struct TLinePosition {
    QString DocId;
    QString LineId;
};

TLinePosition CurrentLine(const Dataset& ALines, const TReceiveKindColumns& AKind) {
    return {FieldText(ALines, AKind.DocKey), FieldText(ALines, AKind.LineKey)};
}

} // namespace

bool LocateLine(Dataset& ALines, const TReceiveKindColumns& AKind, const QString& ADocId,
                const QString& ALineId) {
    if (ALineId.isEmpty())
        return ALines.Locate(AKind.DocKey, {ADocId});
    // Both key columns are joined for one search, for kind 1 as "ALLOT_ID;ALLOT_ITEM_ID".
    return ALines.Locate(AKind.DocKey + u';' + AKind.LineKey, {ADocId, ALineId});
}

bool DocumentLinesComplete(Dataset& ALines, const TReceiveKindColumns& AKind, const QString& ADocId) {
    const int docColumn = ALines.FieldIndex(AKind.DocKey);
    const int codeColumn = ALines.FieldIndex(QStringLiteral("IsProblem"));
    if (docColumn < 0 || codeColumn < 0)
        return true;
    const bool filtered = ALines.Filtered();
    // A pending edit is posted here, not cancelled, before the filter changes and the codes are
    // read.
    if (ALines.State() != DatasetState::Browse)
        ALines.Post();
    TLinePosition here;
    if (filtered) {
        // Kept by keys, since row numbers change when the filter is lifted.
        here = CurrentLine(ALines, AKind);
        ALines.DisableControls();
        ALines.SetFiltered(false);
    }
    const QString doc = ADocId.trimmed();
    bool complete = true;
    // Rows of other documents pass as complete. Codes 1, 1, 3 in the document end the loop at the
    // third row with false; a document without rows gives true.
    for (int row = 0; row < ALines.RecordCount() && complete; ++row)
        complete =
            ALines.ValueAt(row, docColumn).toString().trimmed().compare(doc, Qt::CaseInsensitive) != 0 ||
            !LineCode::Open(ALines.ValueAt(row, codeColumn).toInt());
    if (filtered) {
        ALines.SetFiltered(true);
        // An empty id means that no line was in view before, so there is nothing to return to.
        if (!here.DocId.isEmpty())
            LocateLine(ALines, AKind, here.DocId, here.LineId);
        ALines.EnableControls();
    }
    return complete;
}

void StoreDocumentBookDone(const TReceiveKindColumns& AKind, const QString& ADocId) {
    if (BaseAccess)
        BaseAccess->SetDocumentBooksDone(static_cast<TReceiveKind>(AKind.DocKind), AKind.DocKey, ADocId);
}

// Works from the current row's field values, so callers may store before they post. Columns the
// dataset lacks are left out of the assignments.
void StoreLineBook(const TReceiveKindColumns& AKind, const Dataset& ALines) {
    static const QStringList columns{
        QStringLiteral("BOOK_ID"),      QStringLiteral("BOOK_NAME"),      QStringLiteral("IsProblem"),
        QStringLiteral("PRICE"),        QStringLiteral("BookType"),       QStringLiteral("book_type_name"),
        QStringLiteral("sell_type_id"), QStringLiteral("sell_type_name"), QStringLiteral("RBookName"),
        QStringLiteral("ISBN"),         QStringLiteral("Author"),         QStringLiteral("PublishComName"),
        QStringLiteral("PublishDate")};
    TSqlAssignments book;
    for (const QString& column : columns) {
        const Field* field = ALines.FindField(column);
        if (!field)
            continue;
        QVariant value = field->Value();
        // A blank text in PublishDate is turned into null, while a real date value passes
        // unchanged.
        if (column == QStringLiteral("IsProblem") && field->AsInteger() == LineCode::Proposed)
            value = LineCode::Uncertain;
        else if (column == QStringLiteral("PublishDate") && value.typeId() == QMetaType::QString &&
                 value.toString().trimmed().isEmpty())
            value = QVariant();
        book.Set(column, value);
    }
    // Both keys go into the condition, because the line key identifies a row only together with
    // its document.
    if (BaseAccess)
        BaseAccess->StoreLineBook(static_cast<TReceiveKind>(AKind.DocKind),
                                  TSqlFilter::Equal(AKind.DocKey, FieldText(ALines, AKind.DocKey)) &&
                                      TSqlFilter::Equal(AKind.LineKey, FieldText(ALines, AKind.LineKey)),
                                  book);
}

void SetLineBook(Dataset& ALines, const TDoneValue& AValue, const TReceiveKindColumns* AStoreKind) {
    ALines.Edit();
    ALines.FieldByName(QStringLiteral("IsProblem")).SetAsInteger(LineCode::Mapped);
    ALines.FieldByName(QStringLiteral("BOOK_ID")).SetAsString(AValue.BookId);
    ALines.FieldByName(QStringLiteral("BOOK_Name")).SetAsString(AValue.BookName);
    // An empty price is written as null, not as an empty text.
    ALines.FieldByName(QStringLiteral("PRICE"))
        .SetValue(AValue.Price.isEmpty() ? QVariant() : QVariant(AValue.Price));
    // The line is stored before its document can be marked complete.
    if (AStoreKind && !FieldText(ALines, AStoreKind->LineKey).isEmpty())
        StoreLineBook(*AStoreKind, ALines);
    ALines.Post();
}

void CheckDocumentComplete(const TReceiveKindColumns& AKind, Dataset& AMaster, Dataset& ALines,
                           const QString& ADocId) {
    if (ADocId.isEmpty() || !DocumentLinesComplete(ALines, AKind, ADocId))
        return;
    if (AMaster.Locate(AKind.DocKey, {ADocId})) {
        AMaster.Edit();
        AMaster.FieldByName(QStringLiteral("IsBook")).SetAsBoolean(false);
        AMaster.Post();
    }
    // Stored even if the document is not in AMaster's view, since a failed Locate skips just the
    // dataset part.
    StoreDocumentBookDone(AKind, ADocId);
}

} // namespace tessaro
