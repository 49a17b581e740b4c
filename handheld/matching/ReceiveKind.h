#pragma once

#include "Dataset.h"
#include "matching/BookMatchValues.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// The columns and tables of one kind of downloaded document (0 order, 1 allot, 2 client return).
struct TReceiveKindColumns {
    int DocKind = 0;
    QString DocKey;         ///< document key, in documents and lines
    QString LineKey;        ///< line key besides the document key
    QString LocalPartner;   ///< the document's local partner id
    QString NetPartner;     ///< the document's platform partner id
    QString NetPartnerName; ///< the document's platform partner name

    /// The kind's description; kinds outside 0..2 raise std::invalid_argument.
    static const TReceiveKindColumns& Of(int ADocKind);
    bool IsAllot() const { return DocKind == 1; }
    /// The mapping flag of the kind: 1 order, 2 allot, 3 return.
    QString MappingFlag() const { return QString::number(DocKind + 1); }
    QString DocTable() const;
    QString LineTable() const;
};

/// Line codes of IsProblem.
namespace LineCode {
inline constexpr int Mapped = 1;
inline constexpr int NoBook = 2;
inline constexpr int Uncertain = 3;
inline constexpr int Proposed = 4;
/// Whether a line of this code still needs the book dialogs.
inline bool Open(int ACode) {
    return ACode == NoBook || ACode == Uncertain || ACode == Proposed;
}
} // namespace LineCode

/// Texts of a refused or failed add of a platform book, the same in every dialog.
inline const QString kAddBookRefused = QStringLiteral("添加本地图书失败，请确认ISBN是为空！");
inline const QString kAddBookFailed = QStringLiteral("添加本地图书失败！");

/// Whether no line of the document (whatever the line filter lets through) still has code 2, 3 or 4.
/// The filter and, where it is still in view, the current line are kept.
bool DocumentLinesComplete(Dataset& ALines, const TReceiveKindColumns& AKind, const QString& ADocId);

/// Stores IsBook 0 for the document, touching no other column (the job thread may have written State).
void StoreDocumentBookDone(const TReceiveKindColumns& AKind, const QString& ADocId);

/// Stores the current line's book, code, category, sell type and book data columns by its keys; a
/// code 4 is stored as 3, since it exists only while the batch dialog is open.
void StoreLineBook(const TReceiveKindColumns& AKind, const Dataset& ALines);

/// Gives the current line the ERP book (code 1, id, title, price), stores it by its keys when a kind is
/// given (before it can leave a filtered view) and posts it.
void SetLineBook(Dataset& ALines, const TDoneValue& AValue, const TReceiveKindColumns* AStoreKind = nullptr);

/// Marks the document book-complete, in the documents and stored, when none of its lines is open.
void CheckDocumentComplete(const TReceiveKindColumns& AKind, Dataset& AMaster, Dataset& ALines,
                           const QString& ADocId);

/// Moves to the line with the keys; false when it is not in view.
bool LocateLine(Dataset& ALines, const TReceiveKindColumns& AKind, const QString& ADocId,
                const QString& ALineId);

/// Trimmed text of a field, empty when the dataset lacks it.
QString FieldText(const Dataset& AData, const QString& AField);

} // namespace tessaro
