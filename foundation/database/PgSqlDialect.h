/*
 * Declares the PostgreSQL side of the SqlDialect interface: callers pass names, columns and
 * conditions and get back SQL text or a limit, which they run or apply themselves. The class takes
 * no connection and keeps no data of its own beyond a constant, so its methods can be called in
 * any order; the order that matters is that of the statements they produce.
 */
#pragma once

#include "database/SqlDialect.h"

namespace tessaro {

/// PostgreSQL for tests and the demo. A local "database" is a schema of the same name; names are
/// folded to lower case as unquoted names are, so the system's unquoted SQL finds them. Text columns
/// are citext, which compares without regard to case as SQL Server's usual collation does.
class PgSqlDialect : public SqlDialect {
public:
    /// PostgreSQL cuts longer names silently, so longer ones are refused.
    static constexpr int kMaxNameLength = 63;

    QString name() const override { return QStringLiteral("postgresql"); }

    // PostgreSQL keeps the case of a quoted name but lowers an unquoted one, so folding has to
    // come before quoting: "KX_OtherSet" in quotes would be another table than the unquoted
    // KX_OtherSet, which is stored as kx_otherset.
    QString quoteIdentifier(const QString& name) const override;
    QString quoteLiteral(const QString& text) const override;
    QString qualifiedTable(const QString& database, const QString& table) const override;

    QString columnType(const ColumnDef& column) const override;
    QString columnDefinition(const ColumnDef& column) const override;
    QString serverTimeText() const override;
    QString serverNow() const override;
    QString serverDate() const override;
    QString newGuidText() const override;

    QString databaseExistsQuery(const QString& database) const override;
    // As a local database is a schema here, its creation can be part of a transaction, which
    // PostgreSQL does not allow for a real CREATE DATABASE.
    QString createDatabase(const QString& database) const override;
    QString tableExistsQuery(const QString& database, const QString& table) const override;
    QString columnListQuery(const QString& database, const QString& table) const override;

    QString createTable(const QString& database, const QString& table,
                        const QList<ColumnDef>& columns) const override;
    QString addColumn(const QString& database, const QString& table, const ColumnDef& column) const override;
    // PostgreSQL keeps index names unique within a schema, not within a table as SQL Server does,
    // so two tables of one schema cannot both have an index of the same name.
    QString createIndex(const QString& database, const QString& table, const IndexDef& index) const override;
    QString dropIndex(const QString& database, const QString& table, const IndexDef& index) const override;
    // PostgreSQL refuses to build a unique index over rows that repeat its key, so duplicates must
    // be gone before such an index is created.
    QString deleteDuplicates(const QString& database, const QString& table,
                             const IndexDef& index) const override;

    QString serverTimeQuery() const override;
    QString ownTableExistsQuery(const QString& table) const override;
    QString tablePrefix(const QString& database, const QString& erpDatabase) const override;
    QString upsert(const QString& table, const QString& setList, const QString& columnList,
                   const QString& valueList, const QString& condition) const override;
    QString deleteStatement(const QString& table, const QString& condition) const override;
    // PostgreSQL has no TOP; it limits rows with a LIMIT clause that follows any ORDER BY.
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
    QString noLockHint() const override;
    // PostgreSQL holds row locks until the transaction ends, so outside an open transaction the
    // lock is gone once the statement is done.
    QString lockingSelect(const QString& columns, const QString& table,
                          const QString& condition) const override;
    QString savepoint(const QString& name) const override;
    // After an error PostgreSQL refuses further commands in the transaction until it is rolled
    // back, wholly or to a savepoint set before the failure.
    QString rollbackToSavepoint(const QString& name) const override;
    QStringList sessionOptions() const override;
    // The PostgreSQL protocol counts parameters in 16 bits, so one statement can take at most
    // 65535.
    int maxBoundParameters() const override;
    // GBK takes one byte for an ASCII character and two for a Chinese one, where UTF-8 takes three
    // for a common Chinese one: one of each makes 3 bytes in GBK and 4 in UTF-8.
    QString gbkByteLength(const QString& expression) const override;
    QString textAsDateTime(const QString& expression) const override;
    // PostgreSQL accepts only one command in a statement that is prepared or run with bound
    // parameters.
    bool batchesBoundStatements() const override { return false; }
    QString stageTable() const override;
    QString createStage(const QString& target, const QStringList& columns) const override;
    QString updateFromStage(const QString& target, const QStringList& setColumns,
                            const QStringList& keys) const override;
    QString updateFromSource(const QString& table, const QString& alias, const QStringList& sets,
                             const QString& source, const QString& on, const QString& guard) const override;

    /// The name as PostgreSQL stores an unquoted name: ASCII letters in lower case.
    static QString folded(const QString& name);

private:
    static void checkLength(const QString& name);
};

} // namespace tessaro
