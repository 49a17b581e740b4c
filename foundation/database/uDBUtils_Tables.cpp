/*
 * Settles which database holds the program's own tables and builds their qualified names.
 * Resolve() yields a pair, database and table prefix; Resolved() computes it once under the lock
 * and keeps it in m_dataBaseName and m_tablePre, while DoGetDataBase() sets both anew for a given
 * name. TDataTable then puts the prefix before each table name.
 */
#include "Definition.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

namespace tessaro {

QString TDataBase::GetQVDBName() const {
    if (LogInInfo.companyId.isEmpty())
        LogInInfo.companyId = ReadParamValue(u"LogIn", u"CompanyID").trimmed();
    // Without a company the name would be "Z" alone, a database nobody owns.
    if (LogInInfo.companyId.isEmpty())
        throw EDBError(QStringLiteral("没有公司编号，无法确定本地数据库"));
    // Only the last four characters count: company "100123" gives "Z0123", and a shorter number is
    // used whole.
    return "Z" + LogInInfo.companyId.right(4);
}

bool TDataBase::CheckSplitDataBase(const QString& AName) const {
    const auto rows = DBAccess->OpenDataSet(CurrentSqlDialect().databaseExistsQuery(AName));
    return !rows->IsEmpty() && rows->Fields(0).AsString().trimmed() == "1";
}

bool TDataBase::CheckTableExist(const QString& ATableName) const {
    const auto rows = DBAccess->OpenDataSet(CurrentSqlDialect().ownTableExistsQuery(ATableName));
    return !rows->IsEmpty() && rows->Fields(0).AsString().trimmed() == "1";
}

int TDataBase::CreateDataBase(const QString& AName) const {
    try {
        DBAccess->ExcSql(CurrentSqlDialect().createDatabase(AName), false);
        return 1;
    } catch (const std::exception&) {
        return 2; // for want of the right, for example: the tables go into the ERP database
    }
}

std::pair<QString, QString> TDataBase::Resolve(const QString& AName) const {
    // The name becomes part of SQL: letters, digits and "_" only.
    SqlDialect::checkName(AName);
    // The order matters. A database of that name wins; after it, a prefixed update table shows
    // that an earlier set-up fell back to the ERP database, and asking for it before creating
    // anything keeps those tables in use.
    if (CheckSplitDataBase(AName))
        return {AName, {}};
    if (CheckTableExist(AName + "_KX_UpdateInfo"))
        return {DataBaseName, AName + "_"};
    if (CreateDataBase(AName) == 1)
        return {AName, {}};
    // Fallback: for "Z0123" the tables are named "Z0123_..." inside the ERP database.
    return {DataBaseName, AName + "_"};
}

QString TDataBase::DoGetDataBase(const QString& AName) {
    const auto resolved = Resolve(AName);
    std::lock_guard lock(m_lock);
    m_dataBaseName = resolved.first;
    m_tablePre = resolved.second;
    return m_dataBaseName;
}

std::pair<QString, QString> TDataBase::Resolved() {
    // Held while resolving, so that a second caller waits for the first one's result.
    std::lock_guard lock(m_lock);
    // An empty name means not resolved yet. When Resolve() throws, nothing is stored and the next
    // call tries again.
    if (m_dataBaseName.isEmpty()) {
        const auto resolved = Resolve(GetQVDBName());
        m_dataBaseName = resolved.first;
        m_tablePre = resolved.second;
    }
    return {m_dataBaseName, m_tablePre};
}

QString TDataBase::GetDataBaseName() {
    return Resolved().first;
}

QString TDataBase::GetDataTablePreName() {
    return Resolved().second;
}

void TDataBase::SetDataBaseName(const QString& AName) {
    std::lock_guard lock(m_lock);
    m_dataBaseName = AName;
}

QString TDataTable::GetTablePre() {
    return CurrentSqlDialect().tablePrefix(GetDataBaseName(), DataBaseName);
}

QString TDataTable::BareName(const QString& ATable) {
    return GetDataTablePreName() + ATable;
}

QString TDataTable::QualifiedName(const QString& ATable) {
    // Both parts come from one call, so the database and the prefix belong to the same result.
    const auto [database, prefix] = Resolved();
    return CurrentSqlDialect().tablePrefix(database, DataBaseName) + prefix + ATable;
}

const QStringList& TDataTable::TableNames() {
#define TESSARO_TABLE_NAME(ident, table) QStringLiteral(table),
    static const QStringList names = {TESSARO_LOCAL_TABLES(TESSARO_TABLE_NAME)};
#undef TESSARO_TABLE_NAME
    return names;
}

} // namespace tessaro
