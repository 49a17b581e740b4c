#pragma once

#include "database/PgSqlDialect.h"

namespace soci {
class session;
}

namespace tessaro {

/// Whether TESSARO_SQL_RECORD names a folder: then every distinct statement a session sends is written
/// there, beside the text SQL Server would get for it, so that a T-SQL parser can check it.
bool SqlRecordingEnabled();

/// Makes the session report what it sends to the recorder; does nothing unless recording is on.
void RecordStatements(soci::session& ASession);

/// The PostgreSQL dialect that, while recording, remembers what each of its parts is in T-SQL, so that
/// a recorded statement can be turned into the text SQL Server would receive.
class TRecordingPgDialect : public PgSqlDialect {
public:
    QString quoteIdentifier(const QString& name) const override;
    QString qualifiedTable(const QString& database, const QString& table) const override;

    QString columnType(const ColumnDef& column) const override;
    QString columnDefinition(const ColumnDef& column) const override;
    QString serverTimeText() const override;
    QString serverNow() const override;
    QString serverDate() const override;
    QString newGuidText() const override;

    QString databaseExistsQuery(const QString& database) const override;
    QString createDatabase(const QString& database) const override;
    QString tableExistsQuery(const QString& database, const QString& table) const override;
    QString columnListQuery(const QString& database, const QString& table) const override;

    QString createTable(const QString& database, const QString& table,
                        const QList<ColumnDef>& columns) const override;
    QString addColumn(const QString& database, const QString& table, const ColumnDef& column) const override;
    QString createIndex(const QString& database, const QString& table, const IndexDef& index) const override;
    QString dropIndex(const QString& database, const QString& table, const IndexDef& index) const override;

    QString serverTimeQuery() const override;
    QString ownTableExistsQuery(const QString& table) const override;
    QString tablePrefix(const QString& database, const QString& erpDatabase) const override;
    QString upsert(const QString& table, const QString& setList, const QString& columnList,
                   const QString& valueList, const QString& condition) const override;
    QString deleteStatement(const QString& table, const QString& condition) const override;
    QString selectTop(int rows, const QString& body) const override;
    QString selectPage(const QString& body, const QString& orderBy, int offset, int rows) const override;
    QString batch(const QStringList& statements) const override;
    QString procedureCall(const QString& procedure, int inputs, const QStringList& outputs) const override;
    QString procedureCall(const QString& procedure, const QList<TProcArgument>& arguments,
                          bool returnValue) const override;
    QString claimAndRead(const TClaimReadParts& parts) const override;
    QString withCallResult(const QString& procedure, const QList<TProcArgument>& arguments, bool returnValue,
                           const QString& output, const QStringList& statements) const override;
    QString callResult(const QString& output) const override;
    QString tokenTable(const QString& token) const override;
    QString lockingSelect(const QString& columns, const QString& table,
                          const QString& condition) const override;
    QString savepoint(const QString& name) const override;
    QString rollbackToSavepoint(const QString& name) const override;
    QStringList sessionOptions() const override;
    QString gbkByteLength(const QString& expression) const override;
    QString textAsDateTime(const QString& expression) const override;
    QString stageTable() const override;
    QString createStage(const QString& target, const QStringList& columns) const override;
    QString updateFromStage(const QString& target, const QStringList& setColumns,
                            const QStringList& keys) const override;
    QString updateFromSource(const QString& table, const QString& alias, const QStringList& sets,
                             const QString& source, const QString& on, const QString& guard) const override;
};

/// The T-SQL text of a statement made with the recording dialect: each part it made replaced by its
/// SQL Server form. Sets AParts to the number of parts replaced.
QString TranslatedToMsSql(const QString& AStatement, int* AParts = nullptr);

} // namespace tessaro
