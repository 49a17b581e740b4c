/*
 * Keeps the logged-in user's order cart in two tables, a header for each supplier with the book
 * lines under it, and exchanges catalogue searches and finished orders with the platform. A cart
 * change runs inside InCartTransaction and follows one order: lock or insert the header, change
 * the lines, then drop the header if nothing is left under it. The header lock is what keeps
 * stations from changing the same cart together. Source rows become cart values through
 * kBookColumns, and the display methods go the other way, matching dataset rows to cart lines by
 * RBookID and Book_ID.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "MessageRows.h"
#include "OrderBusiness.h"
#include "QVXmlDocument.h"
#include "base/AccessCallUtils.h"
#include "base/ReceiveTableCodes.h"
#include "logs/uFunctionUitls_Log.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/fmXMLFrame_Reply.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QHash>
#include <optional>

namespace tessaro {
namespace {

// One value marks both tables, as State in a header and as DetailState in a line. Queries that
// join lines to headers therefore bind it twice.
constexpr int kCart = static_cast<int>(TReceiveState::OrderCart);
// Rows of a removal per DELETE: two values each, well under every engine's parameter limit.
constexpr int kRowsPerDelete = 500;
// A header inserted at the same moment by another station is read again. It is gone again only when that
// station emptied the cart meanwhile, so every further attempt follows a commit of the other station.
constexpr int kHeaderAttempts = 100;

QString Orders() {
    return DataTable->GetKX_RECEIVE_ORDER();
}
QString Lines() {
    return DataTable->GetKX_RECEIVE_ORDER_ITEM();
}

// How a cart column is bound: texts as they stand, prices as numbers, dates as date-times.
enum class TValueKind { Text, Number, Date };

// One book column of a cart line and where the two source layouts keep it; the first two are the book's
// key within the cart.
struct TBookColumn {
    const char* Cart;
    const char* Catalogue;
    const char* SheetLine; // nullptr: written empty
    // Text unless a row says otherwise, so just PRICE and PublishDate go through a conversion that
    // can refuse the value.
    TValueKind Kind = TValueKind::Text;
};
// The order is part of the contract: ReadBook takes the two ids from positions 0 and 1, and
// PutLine builds its column list and its values by walking this table. A row added here enters
// both sides of the INSERT at once, but the cart table and both source layouts must then have the
// column.
constexpr TBookColumn kBookColumns[] = {
    {"Book_ID", "Book_ID", "book_id"},
    {"RBookID", "RBookID", "qml_book_id"},
    {"ISBN", "ISBN", "ISBN"},
    {"PRICE", "PRICE", "PRICE", TValueKind::Number},
    {"RBookName", "RBookName", "book_name"},
    {"Author", "Author", "Author"},
    {"PublishDate", "PublishDate", "publish_date", TValueKind::Date},
    {"PublishComName", "PublishComName", "publish_name"},
    {"LOGISTICS_NO", "LOGISTICS_NO", "logistics_no"},
    {"PackageSize", "PackageSize", "packgesize"},
    {"Memo", "Memo", nullptr},
    {"BooKStock", "BooKStock", "inventamount"},
    {"UnPublished", "UnPublished", "temp_book"},
};

// Blank text counts as empty too, so a price or date field holding only spaces becomes NULL
// instead of a conversion error.
bool IsEmptyValue(const Field& AField) {
    return AField.IsNull() || AField.AsString().trimmed().isEmpty();
}

// A price bound as a number; an empty one is NULL.
QVariant PriceValue(const Field& AField) {
    if (IsEmptyValue(AField))
        return {};
    // A numeric field is taken as it is; text has to be parsed.
    if (IsNumericType(AField.DataType()))
        return AField.AsFloat();
    // The parse ignores the station's locale: " 12.50 " gives 12.5, while "12,50" is refused with
    // an exception and not cut to 12.
    bool ok = false;
    const double price = AField.AsString().trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(("图书定价不是数字: " + AField.AsString()).toStdString());
    return price;
}

// A publishing date bound as a date-time; an empty one is NULL.
QVariant DateValue(const Field& AField) {
    if (IsEmptyValue(AField))
        return {};
    // Only a field of another type goes through the text parser below, so a real date does not
    // depend on how it is formatted.
    if (AField.DataType() == FieldType::Date || AField.DataType() == FieldType::DateTime)
        return AField.AsDateTime().toQDateTime();
    const std::optional<TDateTime> date = QVTryStrToDateTime(AField.AsString().trimmed());
    if (!date)
        throw EConvertError(("出版日期不是日期: " + AField.AsString()).toStdString());
    return date->toQDateTime();
}

// The current source row as cart columns and bound values, in kBookColumns order.
struct TCartBook {
    QVariantList Values;
    QString RBookID;
    QString BookID;
};

// Reads the row the dataset stands on and does not move it. It throws EConvertError on a price or
// date that cannot be converted, which is why SetOrderNum calls it before opening a transaction.
TCartBook ReadBook(const Dataset& ASource, bool ABySheetLine) {
    TCartBook book;
    for (const TBookColumn& column : kBookColumns) {
        const char* source = ABySheetLine ? column.SheetLine : column.Catalogue;
        // The value is still appended, because a skipped column would shift the values after it
        // against the column names in PutLine.
        if (!source) {
            book.Values << QString();
            continue;
        }
        const Field& field = ASource.FieldByName(QString::fromLatin1(source));
        switch (column.Kind) {
        case TValueKind::Number:
            book.Values << PriceValue(field);
            break;
        case TValueKind::Date:
            book.Values << DateValue(field);
            break;
        case TValueKind::Text:
            book.Values << field.AsString();
            break;
        }
    }
    // Both ids are Text columns, so these are the field texts unchanged, without trimming.
    // Look-ups compare them in exactly this form.
    book.BookID = book.Values[0].toString();
    book.RBookID = book.Values[1].toString();
    return book;
}

// The amount as a whole number; nullopt for "0" or an empty amount, which remove the book.
std::optional<qlonglong> CartAmount(const QString& AAmount) {
    const QString text = AAmount.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The whole text must be an integer: " 12 " gives 12 and "00" counts as zero, while "1.5" is
    // refused instead of being rounded.
    bool ok = false;
    const qlonglong amount = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(("订货数量必须是整数: " + AAmount).toStdString());
    return amount == 0 ? std::nullopt : std::optional<qlonglong>(amount);
}

// Runs one change of a cart in one transaction on one borrowed connection; rolled back on any failure.
template <class F> void InCartTransaction(F&& AWork) {
    // Declared before the transaction, so it is destroyed after it: the transaction has ended by
    // the time the connection is given back.
    TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    try {
        std::forward<F>(AWork)(conn.Session(), conn.Dialect());
    } catch (const EDBError&) {
        // Already the type callers expect, so it passes unchanged. Exceptions of other types, such
        // as EConvertError, match neither handler and skip the commit as well.
        throw;
    } catch (const soci::soci_error& e) {
        // Errors raised directly by the database library get the same type as those of DBAccess,
        // so callers need to handle just one.
        throw EDBError(DBFailureTitle(e) + ":" + QString::fromStdString(e.get_error_message()).trimmed());
    }
    // Also reached when the work returns early, for example because there is no cart. That
    // transaction commits without having changed a row.
    transaction.Commit();
}

// Passing the session on keeps the statement inside the caller's transaction.
void Execute(soci::session& ASession, const QString& ASql, const TSqlParams& AParams = {}) {
    DBAccess->DoExcSql(ASession, ASql, false, AParams);
}

// The user's cart headers the condition selects, locked until the transaction ends, by id.
QStringList LockedHeaders(soci::session& ASession, const SqlDialect& ADialect, const QString& ASupplierId,
                          bool AAllSuppliers) {
    QString condition = QStringLiteral("State = :p1 AND Operator = :p2");
    TSqlParams params{kCart, LogInUserName};
    // The third marker and its value are added together, since the number of markers has to match
    // the parameter list.
    if (!AAllSuppliers) {
        condition += QStringLiteral(" AND NetClient_ID = :p3");
        params << ASupplierId;
    }
    // One order of locking, so that two removals of several carts never wait on each other.
    const auto rows = DBAccess->OpenDataSet(
        ASession,
        ADialect.lockingSelect(QStringLiteral("ORDER_ID"), Orders(), condition + " ORDER BY ORDER_ID"),
        params);
    QStringList ids;
    // Rows without an id are left out, so LockedHeader can use an empty string to mean that there
    // is no cart.
    for (rows->First(); !rows->Eof(); rows->Next())
        if (!rows->Fields(0).AsString().isEmpty())
            ids << rows->Fields(0).AsString();
    return ids;
}

// Gives the header id, or an empty string when the user has no cart of this supplier. The row
// stays locked until the transaction ends, which PutLine and the deletions rely on.
QString LockedHeader(soci::session& ASession, const SqlDialect& ADialect, const QString& ASupplierId) {
    const QStringList ids = LockedHeaders(ASession, ADialect, ASupplierId, false);
    return ids.isEmpty() ? QString() : ids.first();
}

// The header of the user's cart of the supplier, inserted when missing. When another station inserted
// it first, the unique index refuses this one and that header is taken.
QString EnsureHeader(soci::session& ASession, const SqlDialect& ADialect, const QString& ASupplierId,
                     const QString& ASupplierName) {
    const QString savepoint = QStringLiteral("cart_header");
    // Each round looks first and inserts second. If another station inserts in between, the INSERT
    // fails, its effect is undone, and the next round finds and locks that station's header.
    for (int attempt = 1;; ++attempt) {
        if (const QString id = LockedHeader(ASession, ADialect, ASupplierId); !id.isEmpty())
            return id;
        const QString id = GetStrGuid();
        // Some engines, PostgreSQL among them, accept no further statement in a transaction after
        // an error. Returning to a savepoint makes the next look-up possible without giving up the
        // whole transaction.
        Execute(ASession, ADialect.savepoint(savepoint));
        try {
            Execute(ASession,
                    "INSERT INTO " + Orders() +
                        " (ORDER_ID, State, DetailMemo, Operator, NetClient_ID, NetClient_Name) VALUES (:p1, "
                        ":p2, :p3, :p4, :p5, :p6)",
                    {id, kCart, QStringLiteral("图书报订用"), LogInUserName, ASupplierId, ASupplierName});
            // The new row belongs to this open transaction, so it protects the cart just as a
            // locked existing header does.
            return id;
        } catch (const EDBError& e) {
            // Only a duplicate key is worth another round. Any other error leaves at once, and so
            // does a duplicate in the hundredth attempt.
            if (!e.UniqueViolation() || attempt >= kHeaderAttempts)
                throw;
        }
        Execute(ASession, ADialect.rollbackToSavepoint(savepoint));
    }
}

// Deletes the header when no cart line is left under it.
void DropHeaderIfEmpty(soci::session& ASession, const QString& AHeaderId, const QString& ASupplierId) {
    // Has to run after the lines were deleted and in the same transaction. With no line left the
    // subquery is empty, NOT IN is true and the header goes; a single remaining line keeps it. The
    // ORDER_ID condition in the subquery also keeps NULLs out of the list, which would otherwise
    // make NOT IN fail for every row.
    Execute(
        ASession,
        "DELETE FROM " + Orders() +
            " WHERE State = :p1 AND ORDER_ID = :p2 AND Operator = :p3 AND NetClient_ID = :p4 AND ORDER_ID "
            "NOT IN (SELECT ORDER_ID FROM " +
            Lines() + " WHERE DetailState = :p5 AND ORDER_ID = :p6)",
        {kCart, AHeaderId, LogInUserName, ASupplierId, kCart, AHeaderId});
}

// Deletes the header's lines that one of the book conditions selects, in batches.
void DeleteLines(soci::session& ASession, const SqlDialect& ADialect, const QString& AHeaderId,
                 const QList<TSqlFilter>& ABooks) {
    QList<TSqlBatchItem> statements;
    // 1200 books give three statements, starting at 0, 500 and 1000, with 500, 500 and 200
    // conditions. The batches run in the same transaction, so they take effect together.
    for (qsizetype first = 0; first < ABooks.size(); first += kRowsPerDelete) {
        TSqlFilter any;
        // The first condition starts the chain by itself, because there is nothing yet to join it
        // to with OR.
        for (qsizetype i = first; i < std::min(ABooks.size(), first + kRowsPerDelete); ++i)
            any = any.IsEmpty() ? ABooks[i] : any || ABooks[i];
        // The OR chain is a single operand here, so state and header restrict every book in it.
        // Without them the statement would also hit the same books in other carts.
        const TSqlFragment where =
            (TSqlFilter::Equal("DetailState", kCart) && TSqlFilter::Equal("ORDER_ID", AHeaderId) && any)
                .Render();
        statements << TSqlBatchItem{NumberSqlMarkers("DELETE FROM " + Lines() + " WHERE " + where.Sql),
                                    where.Params};
    }
    // Both callers return before this point when they have no book to delete, so there is at least
    // one statement.
    DBAccess->ExcSqlBatch(ASession, ADialect, statements);
}

// Sets the amount of one book and does not add to it: a line holding 3 that is put with 5 ends at
// 5. The caller must hold the header lock and must have turned a zero amount into a removal.
void PutLine(soci::session& ASession, const QString& AHeaderId, const TCartBook& ABook, qlonglong AAmount) {
    const QString where = QStringLiteral(" WHERE DetailState = :p1 AND ORDER_ID = :p2 AND RBookID = :p3 AND "
                                         "Book_ID = :p4");
    // The order follows the markers in the condition above. In the UPDATE the amount is put in
    // front, so these four values move from :p1 to :p4 on to :p2 to :p5.
    const TSqlParams key{kCart, AHeaderId, ABook.RBookID, ABook.BookID};
    // The header is locked, so nobody else adds this line between the look-up and the write.
    const auto existing = DBAccess->OpenDataSet(ASession, "SELECT ITEM_ID FROM " + Lines() + where, key);
    if (!existing->IsEmpty()) {
        // A line keeps the book columns it got when it was put in.
        Execute(
            ASession,
            "UPDATE " + Lines() +
                " SET ORDER_AMOUNT = :p1 WHERE DetailState = :p2 AND ORDER_ID = :p3 AND RBookID = :p4 AND "
                "Book_ID = :p5",
            TSqlParams{AAmount} + key);
        return;
    }
    // These four do not come from the book. Their order must match the first four values of the
    // INSERT, with the book columns following.
    QStringList columns{QStringLiteral("ITEM_ID"), QStringLiteral("ORDER_ID"), QStringLiteral("DetailState"),
                        QStringLiteral("ORDER_AMOUNT")};
    for (const TBookColumn& column : kBookColumns)
        columns << QString::fromLatin1(column.Cart);
    QStringList markers;
    // With 4 fixed and 13 book columns this gives :p1 to :p17, one for each value.
    for (qsizetype i = 1; i <= columns.size(); ++i)
        markers << ":p" + QString::number(i);
    Execute(ASession,
            "INSERT INTO " + Lines() + " (" + columns.join(", ") + ") VALUES (" + markers.join(", ") + ")",
            TSqlParams{GetStrGuid(), AHeaderId, kCart, AAmount} + ABook.Values);
}

// The user's cart lines of the supplier: amount by RBookID and BOOK_ID.
QHash<QString, QVariant> CartAmounts(const QString& ASupplierId) {
    // Read without a lock and outside a cart transaction, as the result is just shown. The
    // conditions on the header drop lines that have no matching header, in spite of the left join.
    const auto rows = DBAccess->OpenDataSet(
        "SELECT i.RBookID, i.BOOK_ID, i.ORDER_AMOUNT FROM " + Lines() + " i LEFT JOIN " + Orders() +
            " h ON i.ORDER_ID = h.ORDER_ID WHERE i.DetailState = :p1 AND h.State = :p2 AND h.Operator = :p3 "
            "AND h.NetClient_ID = :p4",
        TSqlParams{kCart, kCart, LogInUserName, ASupplierId});
    QHash<QString, QVariant> amounts;
    for (rows->First(); !rows->Eof(); rows->Next())
        amounts.insert(rows->Fields(0).AsString() + u'\x1f' + rows->Fields(1).AsString(),
                       rows->Fields(2).Value());
    return amounts;
}

// Builds the key in the same form as CartAmounts and SendCartOrder: RBookID, separator, book id.
// Without the separator "12" with "3" and "1" with "23" would both read "123". The comparison is
// exact, including case and spaces.
QString BookKey(const Dataset& ARows, const char* ARBookID, const char* ABookID) {
    return ARows.FieldByName(QString::fromLatin1(ARBookID)).AsString() + u'\x1f' +
           ARows.FieldByName(QString::fromLatin1(ABookID)).AsString();
}

// Shows an amount without trailing zeros: 3.0 becomes "3" and 2.50 becomes "2.5". A value that is
// not a number is shown as its own text.
QString AmountText(const QVariant& AAmount) {
    bool ok = false;
    const double amount = AAmount.toDouble(&ok);
    return ok ? QString::number(amount, 'g', 15) : AAmount.toString();
}

// The recommendation types of the reply, handed one by one to AAdd; false without body/commendTypes.
template <class F> bool ReadCommendTypes(const QString& ASupplierId, F&& AAdd) {
    QString reply;
    if (!access::UrlGet(
            PlatformUrl(QStringLiteral("/combookCommendType.html"), {{"supplierId", ASupplierId}}, true),
            reply))
        return false;
    const QString routine = QStringLiteral("GetComBookType");
    try {
        QVXmlDocument doc;
        doc.readFromString(reply);
        const QVXmlNode types = doc.root().child(u"body").child(u"commendTypes");
        // A missing node is a failure, but an existing one without entries counts as success with
        // nothing added.
        if (!types)
            return false;
        // The whole reply has been parsed by now, so unreadable XML hands nothing to AAdd.
        for (const QVXmlNode& type : types.children(u"commendType"))
            AAdd(type.attribute(u"code"), type.attribute(u"title"));
        CreateLogInfoNoSql(routine, routine, QStringLiteral("获取商家图书推荐类型"), reply);
        return true;
    } catch (const std::exception& e) {
        LogFailure(routine, QStringLiteral("获取商家图书推荐类型"), e);
        return false;
    }
}

} // namespace

// Puts the source's current book into the cart with the given amount, or takes it out when the
// amount is zero or empty. Refused input and database errors arrive as exceptions; the return
// value is true in every other case.
bool TOrderAccess::SetOrderNum(const QString& ASupplierId, const QString& ASupplierName,
                               const QString& AAmount, Dataset& ASource, bool ABySheetLine) const {
    // Everything that can be refused is read before the cart is touched.
    const std::optional<qlonglong> amount = CartAmount(AAmount);
    // A removal needs this as well, since the two ids that select the line come from it.
    const TCartBook book = ReadBook(ASource, ABySheetLine);
    InCartTransaction([&](soci::session& ASession, const SqlDialect& ADialect) {
        // A removal only looks for the header. EnsureHeader would insert one just to have it
        // deleted again.
        if (!amount) {
            const QString header = LockedHeader(ASession, ADialect, ASupplierId);
            if (header.isEmpty())
                return;
            Execute(ASession,
                    "DELETE FROM " + Lines() +
                        " WHERE DetailState = :p1 AND ORDER_ID = :p2 AND RBookID = :p3 AND Book_ID = :p4",
                    {kCart, header, book.RBookID, book.BookID});
            DropHeaderIfEmpty(ASession, header, ASupplierId);
            return;
        }
        // The header is found or inserted, and thereby locked, before PutLine starts. Its look-up
        // and write depend on that.
        PutLine(ASession, EnsureHeader(ASession, ADialect, ASupplierId, ASupplierName), book, *amount);
    });
    return true;
}

// Collects the books of all rows first and opens the transaction afterwards, so the cart is not
// locked during the walk. The dataset is left on its first row.
void TOrderAccess::DeleteBookOrder(const QString& ASupplierId, Dataset& ALines) const {
    // Each row names its own book: its RBookID, with its Book_ID when it has one.
    QList<TSqlFilter> books;
    {
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next()) {
            const QString rbook = ALines.FieldByName(QStringLiteral("RBookID")).AsString();
            const QString book = ALines.FieldByName(QStringLiteral("Book_ID")).AsString();
            // Without a Book_ID the condition is wider: it selects every line of the cart with
            // that RBookID, whatever its Book_ID.
            books << (book.isEmpty()
                          ? TSqlFilter::Equal("RBookID", rbook)
                          : TSqlFilter::Equal("RBookID", rbook) && TSqlFilter::Equal("Book_ID", book));
        }
        ALines.First();
    }
    // An empty dataset ends here, before a connection is borrowed.
    if (books.isEmpty())
        return;
    InCartTransaction([&](soci::session& ASession, const SqlDialect& ADialect) {
        const QString header = LockedHeader(ASession, ADialect, ASupplierId);
        if (header.isEmpty())
            return;
        DeleteLines(ASession, ADialect, header, books);
        DropHeaderIfEmpty(ASession, header, ASupplierId);
    });
}

// Clears the user's cart of one supplier, or the carts of all suppliers when the id is empty.
void TOrderAccess::DeleteAllBookOrder(const QString& ASupplierId) const {
    InCartTransaction([&](soci::session& ASession, const SqlDialect& ADialect) {
        const QStringList headers = LockedHeaders(ASession, ADialect, ASupplierId, ASupplierId.isEmpty());
        if (headers.isEmpty())
            return;
        // Lines are deleted before their headers, so no line stands without a header in between.
        // The ids come from the locked headers, so a cart started by another station after that
        // look-up is left alone.
        QList<TSqlBatchItem> statements = access::DeleteStatements(
            Lines(), TSqlFilter::Equal("DetailState", kCart) && TSqlFilter::In("ORDER_ID", headers));
        statements << access::DeleteStatements(Orders(), TSqlFilter::Equal("State", kCart) &&
                                                             TSqlFilter::Equal("Operator", LogInUserName) &&
                                                             TSqlFilter::In("ORDER_ID", headers));
        DBAccess->ExcSqlBatch(ASession, ADialect, statements);
    });
}

void TOrderAccess::GetUserCarts(TDataSetPtr& AHeaders, TDataSetPtr& ALines) const {
    // The left join keeps a cart whose supplier has no company row; QQ is then NULL.
    AHeaders = DBAccess->OpenDataSetEx("SELECT A.*, B.QQ FROM " + Orders() + " A LEFT JOIN " +
                                           DataTable->GetT_COMPANY() +
                                           " B ON A.NetClient_ID = B.COMPANY_ID WHERE A.State = :p1 AND "
                                           "A.Operator = :p2",
                                       TSqlParams{kCart, LogInUserName});
    // Only the lines of the user's own carts, in book order: no index gives the rows an order of its own.
    ALines = DBAccess->OpenDataSetEx(
        "SELECT * FROM " + Lines() + " WHERE DetailState = :p1 AND ORDER_ID IN (SELECT ORDER_ID FROM " +
            Orders() + " WHERE State = :p2 AND Operator = :p3)" + " ORDER BY ORDER_ID, RBookID, Book_ID",
        TSqlParams{kCart, kCart, LogInUserName});
}

// Counts lines, not copies: two books ordered 5 and 7 times give "2".
QString TOrderAccess::GetBookOrderCount() const {
    // A count for display: it need not wait for a station that is changing its cart.
    const QString noLock = CurrentSqlDialect().noLockHint();
    const auto rows =
        DBAccess->OpenDataSet("SELECT COUNT(*) FROM " + Lines() + noLock +
                                  " WHERE DetailState = :p1 AND ORDER_ID IN (SELECT ORDER_ID FROM " +
                                  Orders() + noLock + " WHERE State = :p2 AND Operator = :p3)",
                              TSqlParams{kCart, kCart, LogInUserName});
    return rows->IsEmpty() ? QStringLiteral("0") : QString::number(rows->Fields(0).AsLargeInt());
}

// Marks the rows whose book is in the cart and fills in the amount. Other rows keep what they had,
// so an amount or selection from an earlier call is not cleared here.
void TOrderAccess::ShowBookOrderCount(const QString& ASupplierId, Dataset& ALines) const {
    const QHash<QString, QVariant> cart = CartAmounts(ASupplierId);
    if (cart.isEmpty() || ALines.IsEmpty())
        return;
    // Taken before the walk, which runs to the end of the dataset, so that the user's current row
    // can be restored afterwards.
    const int recNo = ALines.RecNo();
    const TControlsDisabledScope quiet(ALines);
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const auto found = cart.constFind(BookKey(ALines, "RBookID", "BOOK_ID"));
        if (found == cart.constEnd())
            continue;
        EditRow(ALines, [&] {
            ALines.FieldByName(QStringLiteral("ORDER_AMOUNT")).SetValue(found.value());
            ALines.FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(true);
        });
    }
    ALines.SetRecNo(recNo);
}

// Unlike ShowBookOrderCount this writes every row, even when the cart is empty, so a book that has
// left the cart loses its old TempNum. The dataset ends on its first row.
void TOrderAccess::ShowBookOrderCountByZD(const QString& ASupplierId, Dataset& ASheetLines) const {
    const QHash<QString, QVariant> cart = CartAmounts(ASupplierId);
    const TControlsDisabledScope quiet(ASheetLines);
    for (ASheetLines.First(); !ASheetLines.Eof(); ASheetLines.Next()) {
        // In the sheet layout qml_book_id holds what the cart calls RBookID, the same pairing as
        // in kBookColumns. Swapped names would find no match.
        const auto found = cart.constFind(BookKey(ASheetLines, "qml_book_id", "book_id"));
        EditRow(ASheetLines, [&] {
            ASheetLines.FieldByName(QStringLiteral("TempNum"))
                .SetAsString(found == cart.constEnd() ? QString() : AmountText(found.value()));
        });
    }
    ASheetLines.First();
}

void TOrderAccess::UpBookOrder(Dataset& AHeaders, Dataset& ALines, QString& AReply) const {
    erp::TOrderBusiness upload;
    TUpArguRecord record;
    // The record takes addresses only, so both datasets must stay alive until UpData has returned.
    record.MainData = &AHeaders;
    record.DetailData = &ALines;
    record.MainFields = QStringLiteral("ORDER_NO;NetClient_ID;CREATE_TIME;NetClient_Name;POSTSCRIPT");
    record.DetailFields = QStringLiteral(
        "RBOOKID;Order_Amount;ISBN;RBookName;Price;PXDiscount;;Author;TempBook;BookType;PublishDate;"
        "ZZID;KBID;BCID;PageCount;PublishComName;Memo;LOGISTICS_NO;PackageSize;Sort_Number;Book_ID;"
        "unpublished");
    record.LogName = QStringLiteral("BookOrder");
    // Header and lines are tied by ORDER_ID. SendCartOrder therefore writes the page header's id
    // into the lines it copies.
    record.MainKeyField = QStringLiteral("ORDER_ID");
    record.DetailKeyField = QStringLiteral("ORDER_ID");
    record.CallTypeValue = QStringLiteral("1");
    record.OrderTypeValue = QStringLiteral("2");
    AReply = upload.UpData(record);
}

// Reduces the platform's answer to accepted or not. The stored cart is not touched here;
// SendCartOrder deletes the sent lines after a true result.
bool TOrderAccess::DoUpBookOrder(Dataset& AHeaders, Dataset& ALines) const {
    QString reply;
    UpBookOrder(AHeaders, ALines, reply);
    return CheckUpSuccess(reply, true);
}

// Sends the books that are both on the page and in the stored cart, then removes exactly those
// from the cart. The header stays locked from the look-up to the commit, the upload included, so
// other stations cannot change this cart while it is being sent.
TCartSendResult TOrderAccess::SendCartOrder(const QString& ASupplierId, Dataset& AHeader,
                                            Dataset& ALines) const {
    // An edit still open on the page is posted first, so that the walk over the rows starts from a
    // settled dataset.
    if (ALines.State() != DatasetState::Browse)
        ALines.Post();
    // Follows the progress: Empty until there is something to send, Refused while the upload runs,
    // Sent once it was accepted.
    TCartSendResult result = TCartSendResult::Empty;
    InCartTransaction([&](soci::session& ASession, const SqlDialect& ADialect) {
        const QString header = LockedHeader(ASession, ADialect, ASupplierId);
        if (header.isEmpty())
            return;
        // Read on the locked session, so these amounts are still the valid ones when the lines are
        // deleted further down.
        const auto stored = DBAccess->OpenDataSet(ASession,
                                                  "SELECT RBookID, Book_ID, ORDER_AMOUNT FROM " + Lines() +
                                                      " WHERE DetailState = :p1 AND ORDER_ID = :p2",
                                                  TSqlParams{kCart, header});
        QHash<QString, QVariant> cart;
        for (stored->First(); !stored->Eof(); stored->Next())
            cart.insert(stored->Fields(0).AsString() + u'\x1f' + stored->Fields(1).AsString(),
                        stored->Fields(2).Value());

        // The order carries the page's lines that are still in the cart, as the cart holds them now.
        const std::unique_ptr<Dataset> lines = ALines.CloneLayout();
        const QString orderId = AHeader.IsEmpty() ? QString() : AHeader.FieldByName("ORDER_ID").AsString();
        QList<TSqlFilter> sent;
        {
            const TControlsDisabledScope quiet(ALines);
            const int recNo = ALines.RecNo();
            for (ALines.First(); !ALines.Eof(); ALines.Next()) {
                const auto found = cart.constFind(BookKey(ALines, "RBookID", "Book_ID"));
                // The book was taken out of the cart after the page was loaded, so it is not
                // ordered.
                if (found == cart.constEnd())
                    continue;
                // Fields are copied by position, which works because the copy was created with the
                // layout of the page's dataset.
                lines->Append();
                for (int i = 0; i < ALines.FieldCount(); ++i)
                    lines->Fields(i).SetValue(ALines.Fields(i).Value());
                // Must follow the copying, which brought in the page's amount. If the page shows 3
                // and the cart now holds 5, the order says 5.
                lines->FieldByName(QStringLiteral("ORDER_AMOUNT")).SetValue(found.value());
                if (!orderId.isEmpty())
                    lines->FieldByName(QStringLiteral("ORDER_ID")).SetAsString(orderId);
                lines->Post();
                // Remembers just the books that go out. A cart line the page did not show survives
                // the deletion, and with it the header.
                sent << (TSqlFilter::Equal("RBookID",
                                           ALines.FieldByName(QStringLiteral("RBookID")).AsString()) &&
                         TSqlFilter::Equal("Book_ID",
                                           ALines.FieldByName(QStringLiteral("Book_ID")).AsString()));
            }
            if (recNo > 0)
                ALines.SetRecNo(recNo);
        }
        if (sent.isEmpty())
            return;
        // Set before the upload, so that the plain return on a negative answer already carries the
        // right result.
        result = TCartSendResult::Refused;
        lines->First();
        if (!DoUpBookOrder(AHeader, *lines))
            return;
        result = TCartSendResult::Sent;
        // Runs only after the platform accepted the order. A refused order leaves the cart as it
        // was, ready for another try.
        DeleteLines(ASession, ADialect, header, sent);
        DropHeaderIfEmpty(ASession, header, ASupplierId);
    });
    return result;
}

// Returns false only when no reply was received. A standard exception while reading the reply is
// logged and the result is still true, so the datasets can then be incomplete.
bool TOrderAccess::GetOrderBook(TBookOrderRecord& ARecord, Dataset& ASuppliers, Dataset& ALines,
                                QString& ASupplierMatch) const {
    // Noted because the order reported by the platform is written back to ARecord only if the
    // caller asked for none.
    const bool defaultOrder = ARecord.OrderBy.isEmpty();
    const QString url = PlatformUrl(QStringLiteral("/combook.html"),
                                    {{"keyWord", ARecord.KeyWord},
                                     {"supplierId", ARecord.SupplierId},
                                     {"bookName", ARecord.BookName},
                                     {"isbn", ARecord.Isbn},
                                     {"erpBookCode", ARecord.ErpBookCode},
                                     {"publishCompany", ARecord.PublishCompany},
                                     {"beginPublishDate", ARecord.BeginPublishDate},
                                     {"endPublishDate", ARecord.EndPublishDate},
                                     {"beginCreateTime", ARecord.BeginCreateTime},
                                     {"endCreateTime", ARecord.EndCreateTime},
                                     {"author", ARecord.Author},
                                     {"beginPrice", ARecord.BeginPrice},
                                     {"endPrice", ARecord.EndPrice},
                                     {"codeErpCatalog", ARecord.CodeErpCatalog},
                                     {"commendType", ARecord.CommendType},
                                     {"pageNo", ARecord.PageNo},
                                     {"pageSize", ARecord.PageSize},
                                     {"orderBy", ARecord.OrderBy}},
                                    true);
    QString reply;
    if (!access::UrlGet(url, reply))
        return false;
    const QString routine = QStringLiteral("GetOrderBook");
    const QString title = QStringLiteral("商家图书查询");
    try {
        TFrmXMLFrame frame;
        // The lists below have one entry for each of the five levels, counted from 0. Data is
        // taken from level 3 into the suppliers and from level 4 into the books.
        frame.SetNodeLevel(5);
        frame.NodeNames = {"message", "body", "bookResult", "books", "book"};
        frame.XmlNames = {
            "", "", "", "supplierId",
            "bookId;qmlBookId;isbn;price;bookName;author;publishDate;publishComName;localBookCode;"
            "packageSize;localCreateTime;invenAmount;unpublished;imageUrl;url;format;binding;"
            "edition;attach;translator;pageNum"};
        // Names pair up with XmlNames by position, 21 on each side at the book level: the
        // eleventh, localCreateTime, lands in Memo. A name added to one list needs its partner at
        // the same place in the other.
        frame.FieldNames = {
            "", "", "", "NetClient_ID",
            "Book_ID;RBookID;ISBN;PRICE;RBookName;Author;PublishDate;PublishComName;LOGISTICS_NO;"
            "PackageSize;Memo;BooKStock;UnPublished;ImageUrl;Url;KBID;ZZID;BCID;EXT_ISBN;"
            "StandISBN;PageCount"};
        frame.KeyFields = {"", "", "", "", "ORDER_ID"};
        frame.DataSets[3] = &ASuppliers;
        frame.DataSets[4] = &ALines;
        CreateDataByDeCompress(nullptr, frame, reply, LogKey(routine), routine, title, reply);

        // The rows take the shape of a cart, so that SetOrderNum can take them.
        const QString id = GetStrGuid();
        {
            const TControlsDisabledScope quiet(ASuppliers);
            for (ASuppliers.First(); !ASuppliers.Eof(); ASuppliers.Next())
                EditRow(ASuppliers, [&] {
                    ASuppliers.FieldByName(QStringLiteral("Operator")).SetAsString(LogInUserName);
                    ASuppliers.FieldByName(QStringLiteral("ORDER_ID")).SetAsString(id);
                    ASuppliers.FieldByName(QStringLiteral("State")).SetAsInteger(kCart);
                });
            ASuppliers.First();
        }
        {
            const TControlsDisabledScope quiet(ALines);
            for (ALines.First(); !ALines.Eof(); ALines.Next())
                EditRow(ALines, [&] {
                    // The same id as in the supplier rows ties the two datasets together. It is
                    // not the id of a stored cart, as EnsureHeader finds or creates that one
                    // itself.
                    ALines.FieldByName(QStringLiteral("ORDER_ID")).SetAsString(id);
                    ALines.FieldByName(QStringLiteral("DetailState")).SetAsInteger(kCart);
                });
            ALines.First();
        }

        QVXmlDocument doc;
        doc.readFromString(reply);
        const QVXmlNode result = doc.root().child(u"body").child(u"bookResult");
        QStringList suppliers;
        // Each supplier becomes id, name and match count joined by commas, with semicolons between
        // suppliers, as in "7,Name,12;8,Other,3". Without suppliers the text is empty.
        for (const QVXmlNode& supplier : result.child(u"Suppliers").children(u"Supplier"))
            suppliers << supplier.attribute(u"SupplierId").trimmed() + u',' +
                             supplier.attribute(u"SupplierName").trimmed() + u',' +
                             supplier.attribute(u"MatchBookAmount").trimmed();
        ASupplierMatch = suppliers.join(u';');
        if (result) {
            const QVXmlNode books = result.child(u"books");
            // Replaces the supplier the caller searched for with the one named in the reply's book
            // list.
            ARecord.SupplierId = books.attribute(u"supplierId").trimmed();
            if (defaultOrder)
                ARecord.OrderBy = books.attribute(u"defaultOrderBy").trimmed();
        }
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
    }
    return true;
}

// Appends to ATypes in the form "code,title;code,title". Text already in it is kept and separated
// by a semicolon, so a caller wanting only the new types passes an empty string.
bool TOrderAccess::GetComBookType(const QString& ASupplierId, QString& ATypes) const {
    return ReadCommendTypes(ASupplierId, [&ATypes](const QString& ACode, const QString& ATitle) {
        if (!ATypes.isEmpty())
            ATypes += u';';
        ATypes += ACode.trimmed() + u',' + ATitle.trimmed();
    });
}

// Fills two lists in step: the title at an index belongs to the code at the same index. Entries
// are appended untrimmed, and lists that are not empty keep their contents.
bool TOrderAccess::GetComBookType(const QString& ASupplierId, QStringList& ACodes,
                                  QStringList& ATitles) const {
    return ReadCommendTypes(ASupplierId, [&](const QString& ACode, const QString& ATitle) {
        ACodes << ACode;
        ATitles << ATitle;
    });
}

// The condition selects no row, so the caller gets the columns of the company table without any
// data.
void TOrderAccess::GetFellowOfSupplierDataSet(TDataSetPtr& ADataSet) const {
    GetData(ADataSet, DataTable->GetT_COMPANY(), TSqlFilter::NoRow());
}

} // namespace tessaro
