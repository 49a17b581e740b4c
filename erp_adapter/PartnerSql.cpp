/*
 * Supplies SQL fragments that start with their own linking word, so they can be appended to a
 * query as they are, and runs two small queries built in the same way.
 */
#include "PartnerSql.h"

#include "ErpSql.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

namespace tessaro::erp {

QString Contains(const QString& AColumn, const QString& APart) {
    return QStringLiteral(" and ") + CurrentSqlDialect().likeContains(AColumn, APart);
}

std::unique_ptr<Dataset> ForIdsOrAll(const QString& ASql, const QString& AIdCondition, const QString& AIds,
                                     bool AEditable) {
    const QStringList ids = DistinctIds(ParseIdList(AIds, TIdListForm::Quoted));
    // An empty list means no restriction, so the condition with its %IDS% placeholder must stay
    // out of the query here.
    if (ids.isEmpty())
        return AEditable ? DBAccess->OpenDataSetEx(ASql, TSqlParams{})
                         : DBAccess->OpenDataSet(ASql, TSqlParams{});
    return OpenByIdChunks(ASql + AIdCondition, ids, {}, {}, AEditable);
}

bool ChangedBetween(const QString& ATable, const QString& AMark, const QString& ANow) {
    QString sql = QStringLiteral("select count(*) from %1 where 1 = 1").arg(ATable);
    TSqlParams params;
    if (!AMark.trimmed().isEmpty()) {
        sql += QStringLiteral(" and last_mod_date >= :s");
        params << AMark.trimmed();
    }
    if (!ANow.trimmed().isEmpty()) {
        // The upper bound is exclusive so that a caller can use it as the next mark: a change at
        // exactly that moment is then found once, in the later span.
        sql += QStringLiteral(" and last_mod_date < :e");
        params << ANow.trimmed();
    }
    const auto rows = DBAccess->OpenDataSet(sql, params);
    rows->First();
    return rows->Fields(0).AsInteger() > 0;
}

QString Where(const QString& ACondition) {
    return ACondition.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + ACondition;
}

QString AndCondition(const QString& ACondition) {
    return ACondition.trimmed().isEmpty() ? QString() : QStringLiteral(" and ") + ACondition;
}

} // namespace tessaro::erp
