#include "forms/fmSetUpBase.h"

#include "database/LocalSchemaProvider.h"
#include "database/SqlRunner.h"
#include "database/uDBUtils.h"

namespace tessaro {

TfrmSetUpBase::TfrmSetUpBase(QWidget* AOwner) : TfrmNormalForm(AOwner) {}

LocalSchemaProvider TfrmSetUpBase::Provider() {
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString database = DataTable->GetDataBaseName();
    // The place that holds the tables: in prefix mode the ERP database's own one.
    QString place = dialect.tablePrefix(database, DataBaseName);
    while (place.endsWith(u'.'))
        place.chop(1);
    return LocalSchemaProvider(dialect, place, DataTable->GetDataTablePreName());
}

bool TfrmSetUpBase::UpdateDataBase() {
    // A fresh resolution: it creates the own database when the server allows it.
    DataTable->SetDataBaseName(QString());
    DataTable->GetDataBaseName();
    return true;
}

void TfrmSetUpBase::UpdateTableBySetUp(QStringList& AList, const QString& /*AStartTime*/, QString& AExtra) {
    const TPooledConn conn;
    const LocalSchemaProvider provider = Provider();
    AList = provider.tableStatements(makeSociRunner(conn.Session()));
    AExtra = CurrentSqlDialect().batch(provider.dataStatements());
}

void TfrmSetUpBase::UpdateProcBySetUp(TCustomerConn* /*AConn*/) {
    // The local database holds no stored procedures.
}

void TfrmSetUpBase::UpdateTable(QStringList& AList, const QString& /*AStartTime*/, QString& AFirst,
                                QString& ASecond) {
    const TPooledConn conn;
    const LocalSchemaProvider provider = Provider();
    AList = provider.tableStatements(makeSociRunner(conn.Session()));
    AFirst = CurrentSqlDialect().batch(provider.dataStatements());
    ASecond.clear();
}

void TfrmSetUpBase::UpdateProc(TCustomerConn* /*AConn*/, const Dataset* /*AUpdateInfo*/) {}

} // namespace tessaro
