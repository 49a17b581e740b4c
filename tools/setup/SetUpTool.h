#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace tessaro::setup {

/// Where the databases go: a PostgreSQL server and the name of the ERP database on it.
struct TSetUpServer {
    QString Server;
    QString Port;
    QString User;
    QString PassWord;
    QString DataBase;
};

/// Creates the ERP database when missing and runs the SQL files in it, in order, in one transaction.
void CreateErpDatabase(const TSetUpServer& AServer, const QStringList& ASqlFiles);

/// What the local database of a company starts with.
struct TLocalSeed {
    QString CompanyID; ///< the platform company the local database belongs to
    QString UserName;  ///< the platform user the per-user settings are kept for
    QString SeedFile;  ///< SQL with "{TABLE}" in place of each local table's name; empty for none
};

/// Points the session globals at the ERP database and opens the connection pool, as the login does.
void ConnectTo(const TSetUpServer& AServer, const TLocalSeed& ASeed);
/// Creates the company's local database through the schema description (ConnectTo first), writes its
/// identity rows (the database id and the company binding), then the seed, in one transaction.
void CreateLocalDatabase(const TLocalSeed& ASeed);

/// Writes "Section/Key=value" assignments into the parameter file of the application folder in one
/// step; protected values are stored protected. Raises std::invalid_argument for a malformed one, and
/// nothing is written then.
void WriteParamAssignments(const QStringList& AAssignments);

/// Name=value lines of a file ("#" starts a comment line); raises std::runtime_error when unreadable.
QMap<QString, QString> ReadValuesFile(const QString& AFileName);
/// The assignments of a template file, one a line ("#" comments skipped), with "@Name@" replaced by the
/// value of that name. Raises std::runtime_error for an unreadable file or a name without a value.
QStringList ReadParamTemplate(const QString& AFileName, const QMap<QString, QString>& AValues);
/// The folder of the demo's set-up files (parameter template, local seed).
QString DemoSetUpDir();

} // namespace tessaro::setup
