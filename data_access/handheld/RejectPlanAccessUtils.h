#pragma once

#include "Dataset.h"
#include "base/AccessBaseUtils.h"

#include <QDate>
#include <QString>
#include <memory>

namespace tessaro {

/// The two return plans that the handheld application reads: books the trader may return to a supplier
/// (t_jh_reject_plan) and books clients may return to the trader (t_px_reject_plan). Book ids are ERP
/// ids as the screens list them (comma-separated, bare or quoted); a deadline is eight digits yyyyMMdd.
/// Database failures raise EDBError, a malformed deadline std::invalid_argument.
class TRejectPlanAccess : public TAccessBase {
public:
    /// Plans the ERP books among the ids for the supplier, due today by the server's date; books already
    /// in that supplier's plan keep their row.
    bool AddJhRejectBook(const QString& ABookIds, const QString& ASupplierId) const;
    /// The same for the plan without supplier.
    bool AddRejectPlan(const QString& ABookIds) const;
    bool DeleteJhRejectPlan(const QString& ABookIds, const QString& ASupplierId) const;
    bool DeleteRejectPlan(const QString& ABookIds) const;
    bool UpdateJhRejectPlan(const QString& ABookIds, const QString& ASupplierId,
                            const QString& ADeadline) const;
    bool UpdateRejectPlan(const QString& ABookIds, const QString& ADeadline) const;
    /// The lbook_id of the planned books among the ids.
    bool QueryRejectPlan(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIds) const;

    /// Stores one plan row's deadline (NULL for an invalid date) by its key: the book, and in the
    /// supplier plan (ASupplierId not empty) the supplier. Only that column changes.
    void SavePlanDeadline(const QString& ASupplierId, const QString& ABookId, const QDate& ADate) const;
    /// Stores one plan row's remark by its key, cut to 200 characters.
    void SavePlanMemo(const QString& ASupplierId, const QString& ABookId, const QString& AMemo) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TRejectPlanAccess> RejectPlanAccess;

} // namespace tessaro
