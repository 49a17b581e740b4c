#include "forms/fmSetUpBase.h"

#include "database/CompanySchemaSetUp.h"
#include "database/uDBUtils.h"

namespace tessaro {

TfrmSetUpBase::TfrmSetUpBase(QWidget* AOwner) : TfrmNormalForm(AOwner) {}

LocalSchemaProvider TfrmSetUpBase::Provider() {
    return CompanySchemaProvider();
}

bool TfrmSetUpBase::UpdateDataBase() {
    // A fresh resolution: it creates the own database when the server allows it.
    DataTable->SetDataBaseName(QString());
    DataTable->GetDataBaseName();
    return true;
}

void TfrmSetUpBase::UpdateTableBySetUp(QStringList& AList, const QString& /*AStartTime*/, QString& AExtra) {
    TCompanySchemaWork work = CompanySchemaWork();
    AList = std::move(work.Tables);
    AExtra = std::move(work.Data);
}

void TfrmSetUpBase::UpdateProcBySetUp(TCustomerConn* /*AConn*/) {
    // The local database holds no stored procedures.
}

void TfrmSetUpBase::UpdateTable(QStringList& AList, const QString& /*AStartTime*/, QString& AFirst,
                                QString& ASecond) {
    TCompanySchemaWork work = CompanySchemaWork();
    AList = std::move(work.Tables);
    AFirst = std::move(work.Data);
    ASecond.clear();
}

void TfrmSetUpBase::UpdateProc(TCustomerConn* /*AConn*/, const Dataset* /*AUpdateInfo*/) {}

} // namespace tessaro
