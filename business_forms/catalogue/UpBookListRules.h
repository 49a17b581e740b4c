#pragma once

#include "WorkFuncFieldUtils.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaro {

class Dataset;

/// What the condition boxes of an ERP-book list hold; an invalid date is an empty box.
struct TUpBookInputs {
    QString Isbn, CategoryId;
    QDate CreateFrom, CreateTo, PublishFrom, PublishTo;
    QString BookName, Publisher, Author, Supplier;
    bool StockAboveZero = true;
    bool UnpublishedOnly = true;
};

/// The list mechanics of the ERP-book pages (unpublished books, shop upload), without a window.
class TUpBookListRules {
public:
    static constexpr int PageSize = 500;

    /// The search record of the boxes: texts trimmed, "from" dates as "yyyy-mm-dd HH:mm:ss", "to"
    /// dates as "yyyy-mm-dd", flags "1" or "0"; the third member stays empty.
    static TQryUpBookFields Fill(const TUpBookInputs& AInputs);
    /// The pages that hold ATotal books: total div the page size, plus one for a remainder.
    static int PageCount(int ATotal);
    /// The page a jump box asks for, or the text that refuses it (APage untouched).
    static QString CheckJump(const QString& AText, int APageCount, int& APage);
    /// The page a repeated search loads: the one shown, or the last when the result shrank below it.
    static int RepeatPage(int AShown, int APageCount);
    /// Sets the selection column of every row.
    static void SelectAll(Dataset& ABooks, const QString& ASelectField, bool ASelected);
};

/// One supplier the look-up offers.
struct TSupplierItem {
    QString Id, Name;
    bool operator==(const TSupplierItem&) const = default;
};

/// The supplier look-up under the supplier box: the local suppliers whose name contains the typed
/// text, whatever its case; the text is matched as it stands, never read as a pattern.
class TSupplierLookup {
public:
    /// The matching suppliers in list order; empty for a blank text.
    static QList<TSupplierItem> Filter(const Dataset& ASuppliers, const QString& AIdField,
                                       const QString& ANameField, const QString& AText);
};

} // namespace tessaro
