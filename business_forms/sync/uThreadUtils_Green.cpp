/*
 * Adds the books of one supplier's pending allots to the local catalogue and marks the lines they
 * came from. Run takes the supplier's lock, reads the pending documents and their unmatched lines,
 * and walks both sorted sets side by side. Line updates are collected on the way and written as
 * one batch at the end, or before an exception is passed on. The form is refreshed only after a
 * run that marked something and did not fail.
 */
#include "uThreadUtils_Green.h"

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "business/BookCorvell.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "uMsgUtils.h"

#include <QHash>
#include <memory>
#include <mutex>

namespace tessaro {

namespace {

/// The lock of one supplier: "already mapped" is a check before the insert, so two runs for one
/// supplier at once would both add a book.
std::shared_ptr<std::mutex> SupplierLock(const QString& ASupplierId) {
    // Protects the table of locks only and is released on return, so waiting for one supplier does
    // not block another.
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    const std::lock_guard lock(guard);
    // Folding the case makes "ab1" and "AB1" share one lock.
    auto& entry = locks[ASupplierId.toCaseFolded()];
    if (!entry)
        entry = std::make_shared<std::mutex>();
    return entry;
}

// Used in both queries, so each must give the allot table the alias A and bind the supplier. A
// null State counts as 0, that is, as pending.
const QString kPending =
    QStringLiteral("A.IsBook = 1 AND COALESCE(A.State, 0) = 0 AND A.NetSupplier_ID = :supplier");

} // namespace

TBookMatchByGreenThread::TBookMatchByGreenThread() {
    SetName(QStringLiteral("TBookMatchByGreenThread"));
}

void TBookMatchByGreenThread::FillBookParam(const Dataset& ALines, TAddBookParam& AParam) {
    const auto text = [&ALines](const char* AName) {
        return ALines.FieldByName(QLatin1String(AName)).AsString();
    };
    // Slots 4 to 7 are not set here and keep whatever the caller's record holds. Slot 1, the name,
    // is read again when the line is marked.
    AParam[1] = text("RBookName");
    AParam[2] = text("ISBN");
    AParam[3] = text("PRICE");
    AParam[8] = text("PublishName");
    AParam[9] = text("PublishComName");
    AParam[10] = text("PublishDate");
    AParam[11] = text("Author");
    AParam[12] = text("RBookID");
    AParam[13] = text("StandISBN");
    AParam[14] = text("EXT_ISBN");
    AParam[15] = text("NetSupplier_ID");
    AParam[16] = text("LOGISTICS_NO");
}

void TBookMatchByGreenThread::Run() {
    const QString supplier = SupplierId.trimmed();
    if (supplier.isEmpty())
        return;
    // Declared before the guard, so the mutex is still alive when the guard unlocks it.
    const auto supplierLock = SupplierLock(supplier);
    const std::lock_guard lock(*supplierLock);

    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    const QString items = DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    const auto documents = DBAccess->OpenDataSet(
        QStringLiteral("SELECT A.ALLOT_ID FROM %1 A WHERE %2").arg(allots, kPending), TSqlParams{supplier});
    const auto lines = DBAccess->OpenDataSet(
        QStringLiteral(
            "SELECT I.ALLOT_ID, I.ALLOT_ITEM_ID, I.RBookName, I.ISBN, I.PRICE, I.PublishName, "
            "I.PublishComName, I.PublishDate, I.Author, I.RBookID, I.StandISBN, I.EXT_ISBN, "
            "A.NetSupplier_ID, I.LOGISTICS_NO FROM %1 I INNER JOIN %2 A ON A.ALLOT_ID = I.ALLOT_ID "
            "WHERE %3 AND COALESCE(I.IsProblem, 0) <> 1")
            .arg(items, allots, kPending),
        TSqlParams{supplier});
    if (documents->IsEmpty())
        return;
    // Both sets need the same order, because the lines are read once from front to back and are
    // not rewound for the next document.
    documents->Sort(QStringLiteral("ALLOT_ID"));
    lines->Sort(QStringLiteral("ALLOT_ID"));

    QList<TSqlBatchItem> updates;
    const QString update =
        QStringLiteral("UPDATE %1 SET IsProblem = 1, BOOK_ID = :book, BOOK_Name = :name WHERE ALLOT_ID = "
                       ":allot AND ALLOT_ITEM_ID = :item")
            .arg(items);
    // Books added to the ERP keep their lines' marks, also when a later line fails.
    const auto write = [&updates] {
        if (!updates.isEmpty())
            DBAccess->ExcSqlBatch(updates, true);
    };
    try {
        lines->First();
        for (documents->First(); !documents->Eof(); documents->Next()) {
            while (!lines->Eof() && MoveDetail(*documents, *lines, QStringLiteral("ALLOT_ID"), {})) {
                TAddBookParam book;
                FillBookParam(*lines, book);
                QString refusal;
                QString bookId;
                // A line whose book was refused, or came back without an id, gets no update, so it
                // stays unmatched.
                if (BookBussiness->AddBookToLocal(book, 22, refusal, bookId) && !bookId.trimmed().isEmpty())
                    updates << TSqlBatchItem{
                        update,
                        {bookId.trimmed(), book[1], lines->FieldByName(QStringLiteral("ALLOT_ID")).AsString(),
                         lines->FieldByName(QStringLiteral("ALLOT_ITEM_ID")).AsString()}};
                lines->Next();
            }
        }
    } catch (...) {
        write();
        throw;
    }
    if (updates.isEmpty())
        return;
    write();
    SendMessageByFormName(QStringLiteral("frmLoadRation"), WM_REFRESH_DATA, 0, QStringLiteral("0"));
}

} // namespace tessaro
