#pragma once

#include "Dataset.h"
#include "database/LocalSchemaProvider.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

// The set-up of the logged-in company's local tables, each step on a pooled connection.

/// The schema provider over the resolved database and prefix of the logged-in company.
LocalSchemaProvider CompanySchemaProvider();
/// True when the company's tables are set up; with AUpToDate also current.
bool CompanySchemaIsSetUp(bool AUpToDate = false);

/// What creates or brings the company's tables up to date, and the seeded rows as one batch. The set-up
/// marker table is not among them: AddDataBaseIdentity makes it, last, so that a set-up that stopped
/// before is offered again.
struct TCompanySchemaWork {
    QStringList Tables;
    QString Data;
};
TCompanySchemaWork CompanySchemaWork();

/// Runs the statements in one transaction; false, with nothing kept, when one fails.
bool RunCompanySchemaStatements(const QStringList& AStatements);

/// The rows of KX_UpdateInfo, by name.
std::unique_ptr<Dataset> ReadUpdateInfo();
/// Makes the set-up marker table, gives the database its identity and records that under AUpdateName,
/// in one transaction, so that a repeated run never adds a second identity and the database counts as
/// set up only once this is done; false when that fails.
bool AddDataBaseIdentity(const QString& AUpdateName);

} // namespace tessaro
