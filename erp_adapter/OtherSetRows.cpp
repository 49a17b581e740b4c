/*
 * Reads the stations, operators and stores that the link's settings offer for choice. The query
 * text and its execution are separate, and both must agree on whether a station is bound:
 * OtherSetPickRows decides that once and uses it for the text and for the values. The "id/name"
 * list of stores is a query of its own and takes no station.
 */
#include "OtherSetRows.h"

#include "database/SqlDialect.h"
#include "database/uDBUtils.h"

namespace tessaro {

QString OtherSetPickSql(TOtherSetPick APick, const SqlDialect& ADialect, bool AByStation) {
    const QString hint = ADialect.noLockHint();
    switch (APick) {
    case TOtherSetPick::Station:
        return QStringLiteral("Select station_id, station_name From db_station_total") + hint;
    case TOtherSetPick::Operator:
        return QStringLiteral("Select o_id, o_name From db_operators") + hint +
               QStringLiteral(" Where o_name <> 'system'") +
               (AByStation ? QStringLiteral(" And station_id = :station") : QString()) +
               QStringLiteral(" Order By o_id");
    case TOtherSetPick::Storage:
        return QStringLiteral("Select s_id, s_name From db_stocks") + hint +
               (AByStation ? QStringLiteral(" Where station_id = :station") : QString());
    }
    return {};
}

std::unique_ptr<Dataset> OtherSetPickRows(TOtherSetPick APick, const QString& AStation) {
    const QString station = AStation.trimmed();
    // A station code is ignored for the station list itself, whose query has no :station marker to
    // bind it to.
    const bool byStation = APick != TOtherSetPick::Station && !station.isEmpty();
    return DBAccess->OpenDataSet(OtherSetPickSql(APick, CurrentSqlDialect(), byStation),
                                 byStation ? TSqlParams{station} : TSqlParams{});
}

QStringList OtherSetStorageItems() {
    const std::unique_ptr<Dataset> rows =
        DBAccess->OpenDataSet(QStringLiteral("Select s_id,s_name From db_stocks"), TSqlParams{});
    QStringList items;
    for (rows->First(); !rows->Eof(); rows->Next())
        items.append(rows->FieldByName(QStringLiteral("s_id")).AsString() + u'/' +
                     rows->FieldByName(QStringLiteral("s_name")).AsString());
    return items;
}

} // namespace tessaro
