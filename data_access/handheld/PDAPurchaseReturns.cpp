/*
 * Reads figures from the loaded lines of purchase returns and writes changes to the returns and
 * their packages. The two operations that remove packages or delete returns check on their own
 * pooled connection which returns are still open, run their statements in the same transaction and
 * commit last, so leaving early writes nothing. The scans of the caller's lines move its cursor
 * and put it back afterwards, while RemovePackages ends on the first remaining line.
 */
#include "handheld/PDAPurchaseReturns.h"

#include "MessageRows.h"
#include "NumberText.h"
#include "base/AccessBaseUtils.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <optional>
#include <stdexcept>

namespace tessaro {

namespace {

// A column that the dataset lacks reads as empty text instead of raising.
QString Text(const Dataset& ARows, const char* AField) {
    const Field* field = ARows.FindField(QString::fromLatin1(AField));
    return field ? field->AsString().trimmed() : QString();
}

// Blank or unreadable text counts as 0, so such a line adds nothing to the totals.
// ReturnsWithBadPrice therefore reads the price text itself.
double Number(const Dataset& ARows, const char* AField) {
    return Text(ARows, AField).toDouble();
}

// The empty reject_id is what the package search accepts as being in no return.
TSqlAssignments Released() {
    return TSqlAssignments().Set("reject_id", QString()).Set("ship_status", 0);
}

// Runs on the caller's session so that the check belongs to the transaction that writes
// afterwards. The id list may yield several SELECT statements, whose results are joined.
QStringList OpenIds(soci::session& ASession, const SqlDialect& ADialect, const QStringList& AIds) {
    QStringList open;
    for (const TSqlBatchItem& select : TAccessBase::SelectStatements(
             ADialect, DataTable->GetKX_Send_Reject(), QStringLiteral("reject_id"),
             TSqlFilter::In("reject_id", AIds) && TSqlFilter::Equal("total_status", 0))) {
        const auto rows = DBAccess->OpenDataSet(ASession, select.Sql, select.Params);
        for (rows->First(); !rows->Eof(); rows->Next())
            open << rows->Fields(0).AsString().trimmed();
    }
    return open;
}

} // namespace

QStringList TPDAPurchaseReturns::PackageNumbers(Dataset& ALines) {
    QStringList numbers;
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const QString number = Text(ALines, "pkg_no");
        if (!numbers.contains(number))
            numbers << number;
    }
    // The scan has moved the cursor to the end; the former line is restored only if there was one.
    if (current > 0)
        ALines.SetRecNo(current);
    return numbers;
}

TPDAPurchaseReturns::TTotals TPDAPurchaseReturns::Totals(Dataset& ALines, const QStringList& AWithout) {
    TTotals totals;
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        // With lines of 2 × 10 in package A and 3 × 5 in package B, leaving out A gives Amount 3
        // and Money 15.
        if (AWithout.contains(Text(ALines, "pkg_no")))
            continue;
        const double amount = Number(ALines, "reject_amount");
        totals.Amount += amount;
        totals.Money += amount * Number(ALines, "price");
    }
    if (current > 0)
        ALines.SetRecNo(current);
    return totals;
}

QStringList TPDAPurchaseReturns::ReturnsWithBadPrice(Dataset& ALines) {
    QStringList bad;
    const int current = ALines.RecNo();
    for (ALines.First(); !ALines.Eof(); ALines.Next()) {
        const QString price = Text(ALines, "price");
        if (price.isEmpty())
            continue;
        const std::optional<double> value = ReadNumber(price);
        const QString id = Text(ALines, "reject_id");
        // "-1" and "abc" are reported while "0" passes. Each return is listed once, even if the
        // case of its id differs between lines.
        if ((!value || *value < 0) && !bad.contains(id, Qt::CaseInsensitive))
            bad << id;
    }
    if (current > 0)
        ALines.SetRecNo(current);
    return bad;
}

TPDAPurchaseReturns::TTotals
TPDAPurchaseReturns::RemovePackages(const QString& ARejectId, const QStringList& APkgNos, Dataset& ALines) {
    const QString id = ARejectId.trimmed();
    // Computed from the caller's lines, not from the database, and stored as the return's new
    // totals. ALines must therefore hold all lines of this return, and no others, before the call.
    const TTotals totals = Totals(ALines, APkgNos);
    {
        TPooledConn conn;
        TSessionTransaction transaction(conn.Session());
        if (OpenIds(conn.Session(), conn.Dialect(), {id}).isEmpty())
            throw std::runtime_error(QStringLiteral("退货单已生成或已删除，不能移除包。").toStdString());
        // Both conditions are needed: a package with the same number in another return must keep
        // its lines and its state.
        const TSqlFilter own = TSqlFilter::Equal("reject_id", id) && TSqlFilter::In("pkg_no", APkgNos);
        const QList<TSqlBatchItem> statements =
            access::DeleteStatements(DataTable->GetKX_Send_Reject_Item(), own) +
            TAccessBase::UpdateStatements(conn.Dialect(), DataTable->GetKX_Send_Reject_PKG(), Released(),
                                          own) +
            TAccessBase::UpdateStatements(conn.Dialect(), DataTable->GetKX_Send_Reject(),
                                          TSqlAssignments()
                                              .Set("book_amount", totals.Amount)
                                              .Set("total_sy", totals.Money)
                                              .Set("total_my", totals.Money),
                                          TSqlFilter::Equal("reject_id", id) &&
                                              TSqlFilter::Equal("total_status", 0));
        DBAccess->ExcSqlBatch(conn.Session(), conn.Dialect(), statements);
        transaction.Commit();
    }
    // The dataset is touched only after the commit, so it keeps its lines when the transaction
    // fails.
    const TControlsDisabledScope quiet(ALines);
    ALines.First();
    while (!ALines.Eof()) {
        // Delete makes the following line current, so calling Next as well would skip a line.
        if (APkgNos.contains(Text(ALines, "pkg_no")))
            ALines.Delete();
        else
            ALines.Next();
    }
    ALines.First();
    return totals;
}

QStringList TPDAPurchaseReturns::DeleteReturns(const QStringList& AIds, bool AReleasePackages) {
    if (AIds.isEmpty())
        return {};
    const TDateTime now = GetServerDate();
    TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    // A return created meanwhile stays: its packages are in an ERP document.
    const QStringList open = OpenIds(conn.Session(), conn.Dialect(), AIds);
    if (open.isEmpty())
        return {};
    QList<TSqlBatchItem> statements;
    // Uses the ids found open, not those requested, so the packages of returns that stay are not
    // freed.
    if (AReleasePackages)
        statements << TAccessBase::UpdateStatements(conn.Dialect(), DataTable->GetKX_Send_Reject_PKG(),
                                                    Released(), TSqlFilter::In("reject_id", open));
    // The return's row is kept and only marked. The repeated status test prevents overwriting a
    // state that changed after the check.
    statements << TAccessBase::UpdateStatements(
        conn.Dialect(), DataTable->GetKX_Send_Reject(),
        TSqlAssignments().Set("total_status", 1).Set("update_time", now.toQDateTime()),
        TSqlFilter::In("reject_id", open) && TSqlFilter::Equal("total_status", 0));
    DBAccess->ExcSqlBatch(conn.Session(), conn.Dialect(), statements);
    transaction.Commit();
    // A caller can compare this with its request to see which returns were left alone.
    return open;
}

void TPDAPurchaseReturns::SaveMemo(const QString& ARejectId, const QString& AMemo) {
    TAccessBase().UpdateData(DataTable->GetKX_Send_Reject(), TSqlAssignments().Set("memo", AMemo),
                             TSqlFilter::Equal("reject_id", ARejectId.trimmed()));
}

} // namespace tessaro
