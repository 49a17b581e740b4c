/*
 * Records one-time updates and runs the set-up fills that mark existing documents as not to
 * upload. UpdatePxData, UpdateTHData and UpdateOrderData differ only in mark table, key column and
 * update name; UpdateMarks() checks the caller's dataset for the name, has UpdateMarksStatements()
 * build the SQL and executes it. The statement builders run nothing themselves, while the
 * executing functions go through the shared DBAccess and DataTable.
 */
#include "database/uUpdateInfoUtils.h"

#include "Dataset.h"
#include "database/OtherSetTable.h"
#include "database/uDBUtils.h"

namespace tessaro {

bool CheckUpdateInfo(const Dataset& AUpdateInfo, const QString& AUpdateName) {
    const int column = AUpdateInfo.FieldIndex(QStringLiteral("UpdateName"));
    // A dataset without the column counts as holding no record, so the update is treated as still
    // to be done.
    if (column < 0)
        return false;
    for (int row = 0; row < AUpdateInfo.RecordCount(); ++row)
        if (AUpdateInfo.ValueAt(row, column)
                .toString()
                .trimmed()
                .compare(AUpdateName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString InsertIntoUpdateInfoStatement(const SqlDialect& ADialect, const QString& AUpdateInfoTable,
                                      const QString& AUpdateName, int AUpdateValue) {
    // The name goes into the statement as text, both as a value and in the condition that finds an
    // existing row, so it is quoted once for both.
    const QString name = ADialect.quoteLiteral(AUpdateName);
    return ADialect.upsert(AUpdateInfoTable, {}, QStringLiteral("UpdateName, UpdateValue"),
                           name + ", " + QString::number(AUpdateValue), "UpdateName = " + name);
}

QString DataBaseIDStatement(const SqlDialect& ADialect, const QString& AOtherSetTable) {
    const QString name = ADialect.quoteLiteral(OtherSetKeys::DBIDName.Name);
    const QString flag = QString::number(static_cast<int>(OtherSetKeys::DBIDName.Flag));
    // The GUID is an expression placed unquoted in the value list, so the server evaluates it;
    // name and flag are literals.
    return ADialect.upsert(AOtherSetTable, {}, QStringLiteral("SetName, Flag, SetValue"),
                           name + ", " + flag + ", " + ADialect.newGuidText(), "SetName = " + name);
}

void InsertIntoUpdateInfo(const QString& AUpdateName, int AUpdateValue) {
    DBAccess->ExcSql(InsertIntoUpdateInfoStatement(CurrentSqlDialect(), DataTable->GetKX_UpdateInfo(),
                                                   AUpdateName, AUpdateValue),
                     false);
}

QList<TSqlBatchItem> UpdateMarksStatements(const QString& AMarkTable, const QString& AKeyColumn,
                                           const QString& ACondition, const QString& AUpdateInfoTable,
                                           const QString& AUpdateName) {
    SqlDialect::checkName(AKeyColumn);
    // The condition is the adapter's own query; naming its columns lets every engine read it as a table.
    const QString fill =
        QStringLiteral("INSERT INTO %1 (%2, MarkFlag) SELECT DISTINCT X.DocID, 3 FROM (%3) X "
                       "(DocID, DocMark) WHERE X.DocID IS NOT NULL AND NOT EXISTS (SELECT 1 "
                       "FROM %1 G WHERE G.%2 = X.DocID)")
            .arg(AMarkTable, AKeyColumn, ACondition);
    // A plain insert: a run that recorded the name meanwhile makes this one fail on the key.
    const QString record =
        QStringLiteral("INSERT INTO %1 (UpdateName, UpdateValue) VALUES (:name, 1)").arg(AUpdateInfoTable);
    // The record comes last: when the fill fails, the name stays unrecorded and a later run can
    // try again.
    return {{fill, {}}, {record, {AUpdateName}}};
}

namespace {

bool UpdateMarks(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans,
                 const QString& AMarkTable, const QString& AKeyColumn, const QString& AUpdateName) {
    // The dataset is the caller's copy and is not reloaded after a fill, so a second call with the
    // same copy does not see the new record.
    if (CheckUpdateInfo(AUpdateInfo, AUpdateName) || ACondition.trimmed().isEmpty())
        return false;
    const QList<TSqlBatchItem> items =
        UpdateMarksStatements(AMarkTable, AKeyColumn, ACondition, DataTable->GetKX_UpdateInfo(), AUpdateName);
    if (AInTrans) {
        DBAccess->ExcSqlBatch(items, true);
    } else {
        // Each command stands by itself here. If one throws, the commands after it are not sent,
        // and marks already written are passed over by the next run.
        for (const TSqlBatchItem& item : items)
            DBAccess->ExcSql(item.Sql, item.Params, false);
    }
    return true;
}

} // namespace

bool UpdatePxData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans) {
    return UpdateMarks(AUpdateInfo, ACondition, AInTrans, DataTable->GetKX_PX(), QStringLiteral("px_id"),
                       QStringLiteral("UpdatePxDataBeforeSetUp"));
}

bool UpdateTHData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans) {
    return UpdateMarks(AUpdateInfo, ACondition, AInTrans, DataTable->GetKX_JH(), QStringLiteral("jh_id"),
                       QStringLiteral("UpdateTHDataBeforeSetUp"));
}

bool UpdateOrderData(const Dataset& AUpdateInfo, const QString& ACondition, bool AInTrans) {
    return UpdateMarks(AUpdateInfo, ACondition, AInTrans, DataTable->GetKX_Order(),
                       QStringLiteral("Order_ID"), QStringLiteral("UpdateOrderDataBeforeSetUp"));
}

} // namespace tessaro
