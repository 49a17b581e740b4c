/*
 * Keeps two plan tables, one keyed by book and supplier, the other by book alone. Additions share
 * InsertPlanned, where a null supplier pointer means the plan without supplier. List updates and
 * deletes select rows through Books, while the single-row saves let PlanRow pick the table and
 * key. A deadline typed as text passes through Deadline before it reaches an update;
 * SavePlanDeadline takes a ready date instead.
 */
#include "handheld/RejectPlanAccessUtils.h"

#include "base/AccessCallUtils.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace tessaro {

namespace {

// Digits alone are not enough, the day must exist: " 20240229 " is trimmed and accepted, while
// "20230229" and an empty text throw. The message quotes the text as it was passed in.
QDate Deadline(const QString& AText) {
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    const QString text = AText.trimmed();
    const QDate date =
        eightDigits.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
    if (!date.isValid())
        throw std::invalid_argument(("退货截止日期无效，应为8位数字的日期(年月日)：" + AText).toStdString());
    return date;
}

TSqlFilter Books(const QString& ABookIds) {
    return TSqlFilter::In("lbook_id", ParseIdList(ABookIds));
}

// Only books the ERP knows are planned, and a book already planned keeps its row and deadline: the plan's
// unique key would otherwise fail the whole insert.
void InsertPlanned(const QString& APlan, const QString& ABookIds, const QString* ASupplierId) {
    // Limits the duplicate check to the same supplier, so a book planned for one supplier can
    // still be planned for another.
    const QString planned = ASupplierId ? QStringLiteral(" AND r.supplier_id = ?") : QString();
    const TSqlFilter filter = TSqlFilter::In("p.h_id", ParseIdList(ABookIds)) &&
                              TSqlFilter::Text("NOT EXISTS (SELECT 1 FROM " + APlan +
                                                   " r WHERE r.lbook_id = p.h_id" + planned + ")",
                                               ASupplierId ? TSqlParams{*ASupplierId} : TSqlParams{});
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString head =
        "INSERT INTO " + APlan + (ASupplierId ? QStringLiteral(" (supplier_id, ") : QStringLiteral(" (")) +
        "lbook_id, reject_deadline) SELECT " + (ASupplierId ? QStringLiteral("?, ") : QString()) +
        "p.h_id, " + dialect.serverDate() + " FROM db_product p WHERE ";
    QList<TSqlBatchItem> statements;
    // One parameter is held back for the supplier value that heads the SELECT list: with a limit
    // of 1000 the filter is rendered for 999. The plan without supplier leaves that place unused.
    for (const TSqlFragment& part : filter.RenderChunks(dialect.maxBoundParameters() - 1)) {
        // The supplier's marker in the SELECT list precedes those of the WHERE clause, so its
        // value must come first in the list.
        TSqlParams params = ASupplierId ? TSqlParams{*ASupplierId} : TSqlParams{};
        params << part.Params;
        statements << TSqlBatchItem{NumberSqlMarkers(head + part.Sql), params};
    }
    DBAccess->ExcSqlBatch(statements, statements.size() > 1);
}

} // namespace

bool TRejectPlanAccess::AddJhRejectBook(const QString& ABookIds, const QString& ASupplierId) const {
    // The pointer is never null here, so even an empty supplier id goes to the supplier plan,
    // unlike in PlanRow.
    InsertPlanned(DataTable->GetT_JH_Reject_Plan(), ABookIds, &ASupplierId);
    return true;
}

bool TRejectPlanAccess::AddRejectPlan(const QString& ABookIds) const {
    InsertPlanned(DataTable->GetT_PX_Reject_Plan(), ABookIds, nullptr);
    return true;
}

bool TRejectPlanAccess::DeleteJhRejectPlan(const QString& ABookIds, const QString& ASupplierId) const {
    // Both conditions are needed: by book alone, the same book would also leave the plans of other
    // suppliers.
    DeleteData(DataTable->GetT_JH_Reject_Plan(),
               Books(ABookIds) && TSqlFilter::Equal("supplier_id", ASupplierId));
    return true;
}

bool TRejectPlanAccess::DeleteRejectPlan(const QString& ABookIds) const {
    DeleteData(DataTable->GetT_PX_Reject_Plan(), Books(ABookIds));
    return true;
}

bool TRejectPlanAccess::UpdateJhRejectPlan(const QString& ABookIds, const QString& ASupplierId,
                                           const QString& ADeadline) const {
    // Deadline runs while the arguments are built, so a malformed date throws before any row is
    // changed.
    UpdateData(DataTable->GetT_JH_Reject_Plan(),
               TSqlAssignments().Set("reject_deadline", Deadline(ADeadline)),
               Books(ABookIds) && TSqlFilter::Equal("supplier_id", ASupplierId));
    return true;
}

bool TRejectPlanAccess::UpdateRejectPlan(const QString& ABookIds, const QString& ADeadline) const {
    UpdateData(DataTable->GetT_PX_Reject_Plan(),
               TSqlAssignments().Set("reject_deadline", Deadline(ADeadline)), Books(ABookIds));
    return true;
}

bool TRejectPlanAccess::QueryRejectPlan(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIds) const {
    GetDataEx(ADataSet, DataTable->GetT_PX_Reject_Plan(), QStringLiteral("lbook_id"), Books(ABookIds));
    return true;
}

namespace {

// One plan row: the book, and in the supplier plan the supplier too.
std::pair<QString, TSqlFilter> PlanRow(const QString& ASupplierId, const QString& ABookId) {
    // An empty supplier id is what selects the plan without supplier.
    if (ASupplierId.isEmpty())
        return {DataTable->GetT_PX_Reject_Plan(), TSqlFilter::Equal("lbook_id", ABookId)};
    return {DataTable->GetT_JH_Reject_Plan(),
            TSqlFilter::Equal("lbook_id", ABookId) && TSqlFilter::Equal("supplier_id", ASupplierId)};
}

constexpr int kPlanMemoLength = 200;

} // namespace

void TRejectPlanAccess::SavePlanDeadline(const QString& ASupplierId, const QString& ABookId,
                                         const QDate& ADate) const {
    const auto [table, row] = PlanRow(ASupplierId, ABookId);
    // An invalid date clears the deadline here, whereas the text-based updates reject it.
    UpdateData(table,
               TSqlAssignments().Set("reject_deadline", ADate.isValid() ? QVariant(ADate) : QVariant()), row);
}

void TRejectPlanAccess::SavePlanMemo(const QString& ASupplierId, const QString& ABookId,
                                     const QString& AMemo) const {
    const auto [table, row] = PlanRow(ASupplierId, ABookId);
    // A remark of 230 characters keeps its first 200; left() counts UTF-16 units, so a character
    // stored as a surrogate pair takes two.
    UpdateData(table, TSqlAssignments().Set("memo", AMemo.left(kPlanMemoLength)), row);
}

std::unique_ptr<TRejectPlanAccess> RejectPlanAccess;

} // namespace tessaro
