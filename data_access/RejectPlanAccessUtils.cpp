/*
 * Maintains two return plans: one holds books per supplier, the other holds books alone. Adding
 * goes through InsertPlanned for both, while deleting and changing deadlines use one statement per
 * plan. Values are bound by position, so each method fills its parameters in the order the
 * placeholders appear in the SQL. The true results mean that the statement ran without an
 * exception, not that a row was affected.
 */
#include "RejectPlanAccessUtils.h"

#include "AccessCallUtils.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace tessaro {

std::unique_ptr<TRejectPlanAccess> RejectPlanAccess;

namespace {

// Accepts exactly eight digits after trimming, and they must form a real date. "2024-02-01" fails
// the pattern and "20240230" fails the conversion; both end in std::invalid_argument, quoting the
// text as given.
QDate Deadline(const QString& AText) {
    static const QRegularExpression eightDigits(QStringLiteral("^\\d{8}$"));
    const QString text = AText.trimmed();
    const QDate date =
        eightDigits.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
    if (!date.isValid())
        throw std::invalid_argument(("退货截止日期无效，应为8位数字的日期(年月日)：" + AText).toStdString());
    return date;
}

// Only books the ERP knows are planned, and a book already planned keeps its row and deadline: the plan's
// unique key would otherwise fail the whole insert.
void InsertPlanned(const QString& APlan, const QString& ABookIds, const QString* ASupplierId) {
    // A null ASupplierId selects the plan without suppliers. With a supplier, the duplicate test
    // covers the pair of book and supplier, so a book planned for one supplier can still be added
    // for another.
    TSqlParams params;
    QString columns = QStringLiteral("lbook_id, reject_deadline");
    // A new row starts with the server's current date as its deadline; the update methods change
    // it later.
    QString values = "p.h_id, " + CurrentSqlDialect().serverDate();
    QString planned = QStringLiteral("r.lbook_id = p.h_id");
    if (ASupplierId) {
        columns = "supplier_id, " + columns;
        values = ":supplier, " + values;
        params << *ASupplierId;
    }
    const QString in = access::InCondition(QStringLiteral("p.h_id"), access::SplitIdList(ABookIds), params);
    if (ASupplierId) {
        planned += QStringLiteral(" AND r.supplier_id = :planSupplier");
        // The supplier is bound a second time, after the ids. For supplier S and books 7 and 9 the
        // parameters are S, 7, 9, S, following the select list, the IN condition and the NOT
        // EXISTS part.
        params << *ASupplierId;
    }
    DBAccess->ExcSql("INSERT INTO " + APlan + " (" + columns + ") SELECT " + values +
                         " FROM db_product p WHERE " + in + " AND NOT EXISTS (SELECT 1 FROM " + APlan +
                         " r WHERE " + planned + ")",
                     params);
}

} // namespace

bool TRejectPlanAccess::AddJhRejectBook(const QString& ABookIds, const QString& ASupplierId) const {
    InsertPlanned(DataTable->GetT_JH_Reject_Plan(), ABookIds, &ASupplierId);
    return true;
}

bool TRejectPlanAccess::AddRejectPlan(const QString& ABookIds) const {
    InsertPlanned(DataTable->GetT_PX_Reject_Plan(), ABookIds, nullptr);
    return true;
}

bool TRejectPlanAccess::DeleteJhRejectPlan(const QString& ABookIds, const QString& ASupplierId) const {
    TSqlParams params;
    const QString in = access::InCondition(QStringLiteral("lbook_id"), access::SplitIdList(ABookIds), params);
    // Added after InCondition has appended the ids, because the supplier condition comes last in
    // the statement.
    params << ASupplierId;
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetT_JH_Reject_Plan() + " WHERE " + in +
                         " AND supplier_id = :supplier",
                     params);
    return true;
}

bool TRejectPlanAccess::DeleteRejectPlan(const QString& ABookIds) const {
    TSqlParams params;
    const QString in = access::InCondition(QStringLiteral("lbook_id"), access::SplitIdList(ABookIds), params);
    DBAccess->ExcSql("DELETE FROM " + DataTable->GetT_PX_Reject_Plan() + " WHERE " + in, params);
    return true;
}

bool TRejectPlanAccess::UpdateJhRejectPlan(const QString& ABookIds, const QString& ASupplierId,
                                           const QString& ADeadline) const {
    // The deadline is parsed first, so an invalid one throws before any SQL runs. It also takes
    // the first parameter place, as SET precedes WHERE.
    TSqlParams params{Deadline(ADeadline)};
    const QString in = access::InCondition(QStringLiteral("lbook_id"), access::SplitIdList(ABookIds), params);
    params << ASupplierId;
    DBAccess->ExcSql("UPDATE " + DataTable->GetT_JH_Reject_Plan() +
                         " SET reject_deadline = :deadline WHERE " + in + " AND supplier_id = :supplier",
                     params);
    return true;
}

bool TRejectPlanAccess::UpdateRejectPlan(const QString& ABookIds, const QString& ADeadline) const {
    // The same order as in UpdateJhRejectPlan, but without a supplier the ids close the list.
    TSqlParams params{Deadline(ADeadline)};
    const QString in = access::InCondition(QStringLiteral("lbook_id"), access::SplitIdList(ABookIds), params);
    DBAccess->ExcSql("UPDATE " + DataTable->GetT_PX_Reject_Plan() +
                         " SET reject_deadline = :deadline WHERE " + in,
                     params);
    return true;
}

bool TRejectPlanAccess::QueryRejectPlan(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIds) const {
    TSqlParams params;
    const QString in = access::InCondition(QStringLiteral("lbook_id"), access::SplitIdList(ABookIds), params);
    // Returns just the ids already in the plan without suppliers; a requested book that is not
    // planned has no row in the result.
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT lbook_id FROM " + DataTable->GetT_PX_Reject_Plan() + " WHERE " + in, params);
    return true;
}

} // namespace tessaro
