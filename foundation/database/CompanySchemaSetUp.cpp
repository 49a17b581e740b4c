/*
 * Sets up the logged-in company's local tables by joining the schema provider to pooled
 * connections. CompanySchemaWork lists the statements, RunCompanySchemaStatements executes them,
 * and AddDataBaseIdentity has to come last because it creates the marker that makes the set-up
 * count as done.
 */
#include "database/CompanySchemaSetUp.h"

#include "database/SqlRunner.h"
#include "database/uDBUtils.h"
#include "database/uUpdateInfoUtils.h"
#include "platform/uClientComUtils.h"

namespace tessaro {

LocalSchemaProvider CompanySchemaProvider() {
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString database = DataTable->GetDataBaseName();
    // The place that holds the tables: in prefix mode the ERP database's own one.
    QString place = dialect.tablePrefix(database, DataBaseName);
    // The provider gets the place without its trailing separators, so a prefix such as "ERP.dbo."
    // becomes "ERP.dbo" and "ERP.." becomes "ERP".
    while (place.endsWith(u'.'))
        place.chop(1);
    return LocalSchemaProvider(dialect, place, DataTable->GetDataTablePreName());
}

bool CompanySchemaIsSetUp(bool AUpToDate) {
    const TPooledConn conn;
    const SqlRunner runner = makeSociRunner(conn.Session());
    const LocalSchemaProvider provider = CompanySchemaProvider();
    // Whether the tables are current is asked only once they are known to be set up.
    return provider.isSetUp(runner) && (!AUpToDate || provider.isUpToDate(runner));
}

TCompanySchemaWork CompanySchemaWork() {
    const TPooledConn conn;
    const LocalSchemaProvider provider = CompanySchemaProvider();
    return {provider.tableStatements(makeSociRunner(conn.Session()), false),
            CurrentSqlDialect().batch(provider.dataStatements())};
}

bool RunCompanySchemaStatements(const QStringList& AStatements) {
    try {
        const TPooledConn conn;
        // Declared after the connection, so it is destroyed first, while the session is still
        // held. Leaving without Commit is what discards the statements already run.
        TSessionTransaction transaction(conn.Session());
        for (const QString& statement : AStatements)
            DBAccess->DoExcSql(conn.Session(), statement, false);
        transaction.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<Dataset> ReadUpdateInfo() {
    return DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetKX_UpdateInfo() + " ORDER BY UpdateName");
}

bool AddDataBaseIdentity(const QString& AUpdateName) {
    const SqlDialect& dialect = CurrentSqlDialect();
    QStringList statements;
    {
        // The block gives this connection back before RunCompanySchemaStatements takes its own, so
        // one call never holds two.
        const TPooledConn conn;
        statements = CompanySchemaProvider().markerStatements(makeSociRunner(conn.Session()));
    }
    statements << DataBaseIDStatement(dialect, DataTable->GetKX_OtherSet())
               << InsertIntoUpdateInfoStatement(dialect, DataTable->GetKX_UpdateInfo(), AUpdateName, 1);
    return RunCompanySchemaStatements(statements);
}

} // namespace tessaro
