#include "HandheldRows.h"

#include "database/uDBUtils.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace tessaro::test {

THandheldRows::THandheldRows(std::string AConnection) : FConnection(std::move(AConnection)) {}

// A price of 12.5 travels as the text "12.5". A null QVariant becomes an empty text, not an SQL
// null.
void THandheldRows::Run(const QString& ASql, const std::vector<QVariant>& AValues) const {
    soci::session session(soci::postgresql, FConnection);
    // The values are bound as text; the server converts them to the columns' types.
    std::vector<std::string> texts;
    texts.reserve(AValues.size());
    for (const QVariant& value : AValues)
        texts.push_back(value.toString().toStdString());
    soci::statement statement(session);
    statement.alloc();
    statement.prepare(ASql.toStdString());
    // SOCI keeps references to these strings until the statement has run, so texts must be
    // complete before this loop and must not change or go away before execute.
    for (std::string& text : texts)
        statement.exchange(soci::use(text));
    statement.define_and_bind();
    statement.execute(true);
}

void THandheldRows::AddCheckRecord(const QString& ARejectId, const QString& AIsbn, double APrice,
                                   const QString& ALBookId, const QString& ABookName, double AAmount) const {
    Run(QStringLiteral("insert into %1 (reject_id, isbn, price, lbook_id, book_name, amount) values "
                       "(:r, :i, cast(:p as numeric), :l, :n, cast(:a as numeric))")
            .arg(DataTable->GetT_PDA_Reject_Book_Check()),
        {ARejectId, AIsbn, APrice, ALBookId, ABookName, AAmount});
}

void THandheldRows::FinishCount(const QString& ARejectId, const QString& AChecker,
                                const QString& ACheckTime) const {
    // The return must already exist: an update that matches no REJECT_ID changes nothing and
    // reports nothing.
    Run(QStringLiteral(
            "update %1 set total_status = 21, checker_name = :c, check_time = cast(:t as timestamp) "
            "where REJECT_ID = :r")
            .arg(DataTable->GetKX_RECEIVE_REJECT()),
        {AChecker, ACheckTime, ARejectId});
}

void THandheldRows::AddOwnReturn(const QString& ARejectId, const QString& AClientId,
                                 const QString& AClientName, const std::vector<TOwnLine>& ALines) const {
    Run(QStringLiteral("insert into %1 (REJECT_ID, src_status, total_status, State, CLIENT_ID, CLIENT_NAME, "
                       "IsClient, IsBook, CREATE_TIME) values (:r, '1', 21, 0, :c, :n, 0, 0, now())")
            .arg(DataTable->GetKX_RECEIVE_REJECT()),
        {ARejectId, AClientId, AClientName});
    // The reject amount is bound twice, so the confirmed amount equals it: a line of -3 gets
    // REJECT_AMOUNT -3 and confirm_amount -3.
    for (const TOwnLine& line : ALines)
        Run(QStringLiteral(
                "insert into %1 (REJECT_ID, ITEM_ID, ISBN, BOOK_ID, BOOK_NAME, PRICE, REJECT_AMOUNT, "
                "DISCOUNT, confirm_amount, IsProblem, DetailState, Book_State) values (:r, :i, :s, :b, "
                ":n, cast(:p as numeric), cast(:a as numeric), cast(:d as numeric), cast(:c as "
                "numeric), 1, 0, 0)")
                .arg(DataTable->GetKX_RECEIVE_REJECT_ITEM()),
            {ARejectId, line.ItemId, line.Isbn, line.BookId, line.BookName, line.Price, line.RejectAmount,
             line.Discount, line.RejectAmount});
}

void THandheldRows::AddPurchaseReturn(const QString& ARejectId, const QString& ASupplierId,
                                      const QString& ASupplierName, const QString& ACreateTime) const {
    // The return's number is derived from its id: "R1" is stored with reject_no "TH-R1". The
    // totals start at 0, and AddPackage does not raise them when it adds books.
    Run(QStringLiteral(
            "insert into %1 (reject_id, reject_no, erp_reject_no, erp_supplier_id, erp_supplier_name, "
            "erp_user_name, create_time, total_status, book_amount, total_sy, total_my, memo) values "
            "(:r, :n, '', :s, :m, '张三', cast(:t as timestamp), 0, 0, 0, 0, '')")
            .arg(DataTable->GetKX_Send_Reject()),
        {ARejectId, "TH-" + ARejectId, ASupplierId, ASupplierName, ACreateTime});
}

void THandheldRows::AddPackage(const QString& APkgId, const QString& APkgNo, const QString& ARejectId,
                               const QString& ASupplierId, const std::vector<TPackedBook>& ABooks) const {
    // The package row is written whether or not ARejectId is empty, and before its books.
    Run(QStringLiteral("insert into %1 (pkg_id, pkg_no, supplier_id, supplier_name, reject_id, ship_status, "
                       "create_time) values (:i, :n, :s, '', :r, 1, now())")
            .arg(DataTable->GetKX_Send_Reject_PKG()),
        {APkgId, APkgNo, ASupplierId, ARejectId});
    for (const TPackedBook& book : ABooks) {
        Run(QStringLiteral("insert into %1 (item_id, pkg_id, lbook_id, isbn, book_name, price, book_amount) "
                           "values (:i, :p, :b, :s, :n, cast(:c as numeric), cast(:a as numeric))")
                .arg(DataTable->GetKX_Send_Reject_PKG_Item()),
            {book.ItemId, APkgId, book.BookId, book.Isbn, book.BookName, book.Price, book.Amount});
        // A package in a return is mirrored in the return's lines with the sign turned: item "7"
        // with 5 packed books gives line "L-7" with reject_amount -5. A package outside any return
        // gets its own items only.
        if (!ARejectId.isEmpty())
            Run(QStringLiteral(
                    "insert into %1 (item_id, reject_id, pkg_no, lbook_id, isbn, book_name, price, "
                    "reject_amount) values (:i, :r, :n, :b, :s, :m, cast(:c as numeric), "
                    "cast(:a as numeric))")
                    .arg(DataTable->GetKX_Send_Reject_Item()),
                {"L-" + book.ItemId, ARejectId, APkgNo, book.BookId, book.Isbn, book.BookName, book.Price,
                 -book.Amount});
    }
}

} // namespace tessaro::test
