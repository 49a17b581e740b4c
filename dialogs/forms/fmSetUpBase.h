#pragma once

#include "forms/fmNormalForm.h"

#include <QString>
#include <QStringList>

namespace tessaro {

class Dataset;
class LocalSchemaProvider;
class TCustomerConn;
struct SqlRunner;

/// Base of the dialogs that create and upgrade the local database of the logged-in company.
class TfrmSetUpBase : public TfrmNormalForm {
public:
    explicit TfrmSetUpBase(QWidget* AOwner = nullptr);

    /// Resolves the company's database: creates its own database, or falls back to the table prefix
    /// inside the ERP database. Raises on a real failure.
    virtual bool UpdateDataBase();
    /// The table statements of a first set-up, and the seeded rows as one extra statement.
    virtual void UpdateTableBySetUp(QStringList& AList, const QString& AStartTime, QString& AExtra);
    virtual void UpdateProcBySetUp(TCustomerConn* AConn);
    /// What still brings the tables up to date, with the seeded rows as the first extra statement.
    virtual void UpdateTable(QStringList& AList, const QString& AStartTime, QString& AFirst,
                             QString& ASecond);
    virtual void UpdateProc(TCustomerConn* AConn, const Dataset* AUpdateInfo);

    /// The schema provider over the resolved database and prefix of the logged-in company.
    static LocalSchemaProvider Provider();
};

} // namespace tessaro
