#include "database/uUpdateInfoUtils.h"

#include "Dataset.h"
#include "database/OtherSetTable.h"
#include "database/uDBUtils.h"

namespace tessaro {

bool CheckUpdateInfo(const Dataset& AUpdateInfo, const QString& AUpdateName) {
    const int column = AUpdateInfo.FieldIndex(QStringLiteral("UpdateName"));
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
    const QString name = ADialect.quoteLiteral(AUpdateName);
    return ADialect.upsert(AUpdateInfoTable, {}, QStringLiteral("UpdateName, UpdateValue"),
                           name + ", " + QString::number(AUpdateValue), "UpdateName = " + name);
}

QString DataBaseIDStatement(const SqlDialect& ADialect, const QString& AOtherSetTable) {
    const QString name = ADialect.quoteLiteral(OtherSetKeys::DBIDName.Name);
    const QString flag = QString::number(static_cast<int>(OtherSetKeys::DBIDName.Flag));
    return ADialect.upsert(AOtherSetTable, {}, QStringLiteral("SetName, Flag, SetValue"),
                           name + ", " + flag + ", " + ADialect.newGuidText(), "SetName = " + name);
}

void InsertIntoUpdateInfo(const QString& AUpdateName, int AUpdateValue) {
    DBAccess->ExcSql(InsertIntoUpdateInfoStatement(CurrentSqlDialect(), DataTable->GetKX_UpdateInfo(),
                                                   AUpdateName, AUpdateValue),
                     false);
}

} // namespace tessaro
