#pragma once

#include "database/TableSchema.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace tessaro {

/// Raised when a name that is to become part of SQL holds anything but letters, digits and "_".
class EInvalidSqlName : public std::invalid_argument {
public:
    explicit EInvalidSqlName(const QString& name);
};

/// One argument of a procedure called by name. Its bound value is its input, or for an in/out
/// argument its starting value, whose end value comes back as a column of the result.
struct TProcArgument {
    QString Name;
    bool InOut = false;
};

/// The pieces of one command that claims a downloaded document and reads it back as the claim left it.
/// Tables and columns are plain or qualified names; the bound values are those of HeaderSet, then
/// HeaderWhere, then LineSet, in their order, then the document's key once more, for the lines.
struct TClaimReadParts {
    QString Header;      ///< header table
    QString Lines;       ///< line table
    QString Key;         ///< key column of both
    QString HeaderSet;   ///< SET list of the header's claim
    QString HeaderWhere; ///< condition the header must meet to be claimed
    QString LineSet;     ///< SET list of the lines' claim; empty: the lines are only read
    QString Extra;       ///< an expression over the claimed header "h", answered as tessaro_created_no
    QString LineOrder;   ///< ORDER BY list of the lines (their own columns)
};

/// Every SQL construct that differs between the engines. All other SQL is written once.
/// Databases, tables and columns are named as the system writes them; a "database" is the
/// client database on SQL Server and the schema of that name on PostgreSQL.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    /// "mssql" or "postgresql".
    virtual QString name() const = 0;

    /// Throws EInvalidSqlName unless name is non-empty and only letters, digits and "_".
    static void checkName(const QString& name);
    /// Throws EInvalidSqlName unless the token is a GUID in the form of GetStrGuid.
    static void checkToken(const QString& token);

    /// An identifier quoted so that no character of it can end the quoting.
    virtual QString quoteIdentifier(const QString& name) const = 0;
    /// A Unicode string literal with single quotes doubled.
    virtual QString quoteLiteral(const QString& text) const = 0;
    /// The name under which statements reach a table of another database (or schema).
    virtual QString qualifiedTable(const QString& database, const QString& table) const = 0;

    /// The column's type, as written in a column definition.
    virtual QString columnType(const ColumnDef& column) const = 0;
    /// Name, type, nullability and default of a column.
    virtual QString columnDefinition(const ColumnDef& column) const = 0;
    /// Expression giving the server's current time as "yyyy-mm-dd HH:mm:ss" text.
    virtual QString serverTimeText() const = 0;
    /// Expression giving the server's current date and time, for a date-time column.
    virtual QString serverNow() const = 0;
    /// Expression giving the server's current date (no time), for a date column.
    virtual QString serverDate() const = 0;
    /// Expression giving a new GUID made by the server, as text.
    virtual QString newGuidText() const = 0;

    /// Query with one row when the database exists.
    virtual QString databaseExistsQuery(const QString& database) const = 0;
    virtual QString createDatabase(const QString& database) const = 0;
    /// Query with one row when the table exists in the database.
    virtual QString tableExistsQuery(const QString& database, const QString& table) const = 0;
    /// Query whose first column lists the column names of the table.
    virtual QString columnListQuery(const QString& database, const QString& table) const = 0;

    /// Creates the table with all its columns unless it exists.
    virtual QString createTable(const QString& database, const QString& table,
                                const QList<ColumnDef>& columns) const = 0;
    virtual QString addColumn(const QString& database, const QString& table,
                              const ColumnDef& column) const = 0;
    /// Creates the index unless it exists.
    virtual QString createIndex(const QString& database, const QString& table,
                                const IndexDef& index) const = 0;
    /// Drops the index (named as createIndex names it) when it exists.
    virtual QString dropIndex(const QString& database, const QString& table, const IndexDef& index) const = 0;
    /// Deletes every row of the table but the first (in the index's keep order) of each group of rows
    /// that a unique index over those columns would refuse; nulls group together, as in the index.
    virtual QString deleteDuplicates(const QString& database, const QString& table,
                                     const IndexDef& index) const = 0;
    // Access layer: statements that callers build once and every engine runs.

    /// Query reading the server's current time as "yyyy-mm-dd HH:mm:ss.mmm" text in the column NowDate.
    virtual QString serverTimeQuery() const = 0;
    /// Query with the row "1" when the table exists in the connection's own database.
    virtual QString ownTableExistsQuery(const QString& table) const = 0;
    /// What stands before a bare table name to reach it in `database` from a connection to
    /// `erpDatabase` ("ZCD34.." on SQL Server); tables of the ERP database itself use the ERP's own place.
    virtual QString tablePrefix(const QString& database, const QString& erpDatabase) const = 0;
    /// Updates the rows matching the condition with the set list, or inserts the columns and values
    /// when none matches. Without a set list it only inserts when missing. The pieces are SQL text.
    virtual QString upsert(const QString& table, const QString& setList, const QString& columnList,
                           const QString& valueList, const QString& condition) const = 0;
    /// Deletes the rows of the table meeting the condition (SQL text).
    virtual QString deleteStatement(const QString& table, const QString& condition) const = 0;
    /// A SELECT of at most `rows` rows; `body` is everything after the word SELECT.
    virtual QString selectTop(int rows, const QString& body) const = 0;
    /// A SELECT of at most `rows` rows after skipping `offset` rows of the order; `body` is everything after
    /// the word SELECT up to the ORDER BY, `orderBy` the order's column list (a total order).
    virtual QString selectPage(const QString& body, const QString& orderBy, int offset, int rows) const = 0;
    /// Several statements run as one command.
    virtual QString batch(const QStringList& statements) const = 0;
    /// Calls a stored procedure with `inputs` bound parameters (":p1", ...); the result is one row with
    /// one column per output name.
    virtual QString procedureCall(const QString& procedure, int inputs, const QStringList& outputs) const = 0;
    /// Calls a stored procedure by parameter name, the arguments bound to ":p1", ... in their order;
    /// parameters not named keep their defaults. The result is one row: "RETURN_VALUE" (the integer
    /// return value) when asked, then one column per in/out argument, named like it.
    virtual QString procedureCall(const QString& procedure, const QList<TProcArgument>& arguments,
                                  bool returnValue) const = 0;
    /// One command that claims the header and, when it took it, its lines, then answers one row per line
    /// (one row with null line columns when there are none; none when the claim took nothing): the
    /// header's columns, tessaro_created_no, the line's columns and tessaro_line, its place in LineOrder.
    virtual QString claimAndRead(const TClaimReadParts& parts) const = 0;
    /// One command that calls the procedure as procedureCall does, then runs the statements, in which
    /// callResult(output) stands for the procedure's in/out argument `output`; answers that argument's
    /// end value as its one row, in a column of its name.
    virtual QString withCallResult(const QString& procedure, const QList<TProcArgument>& arguments,
                                   bool returnValue, const QString& output,
                                   const QStringList& statements) const = 0;
    /// The expression for the procedure's output inside withCallResult's statements.
    virtual QString callResult(const QString& output) const = 0;
    /// The table in which an ERP procedure left the output of the call with this token.
    /// Throws EInvalidSqlName unless the token has the form of GetStrGuid.
    virtual QString tokenTable(const QString& token) const = 0;
    /// What follows a table name so that the read takes no locks; empty where reads take none.
    virtual QString noLockHint() const = 0;
    /// A read of the rows meeting the condition that locks them for update until the transaction ends,
    /// so that a second writer of the same rows waits. The pieces are SQL text.
    virtual QString lockingSelect(const QString& columns, const QString& table,
                                  const QString& condition) const = 0;
    /// Marks a point of the open transaction that a failed statement can be undone to, leaving the
    /// transaction usable; `name` is a plain name.
    virtual QString savepoint(const QString& name) const = 0;
    virtual QString rollbackToSavepoint(const QString& name) const = 0;
    /// Statements every new session runs first; empty where the defaults serve.
    virtual QStringList sessionOptions() const = 0;
    /// The most bound parameters one request may carry.
    virtual int maxBoundParameters() const = 0;
    /// Whether one command may hold several statements with bound parameters.
    virtual bool batchesBoundStatements() const = 0;
    /// The length in bytes of the text expression in the GBK code page, so that Chinese characters
    /// count twice on every engine.
    virtual QString gbkByteLength(const QString& expression) const = 0;
    /// The text expression ("yyyy-mm-dd hh:mm:ss") read as a date-time, to compare with date columns.
    virtual QString textAsDateTime(const QString& expression) const = 0;

    /// "<expression> LIKE '%text%' ESCAPE '!'": true when the expression contains the text, in which
    /// "%", "_", "[" and "!" stand for themselves.
    QString likeContains(const QString& expression, const QString& text) const;

    // Set-based write-back of many rows: the rows go into a stage table typed as the target, then one
    // update sets the target rows whose keys match and one insert adds the rest. Names are SQL text.

    /// The session's stage table.
    virtual QString stageTable() const = 0;
    /// Creates the empty stage table with these columns of the target, of the target's types.
    virtual QString createStage(const QString& target, const QStringList& columns) const = 0;
    /// Sets `setColumns` of the target rows whose keys equal a stage row's to that row's values.
    virtual QString updateFromStage(const QString& target, const QStringList& setColumns,
                                    const QStringList& keys) const = 0;
    /// Updates the rows of `table` (named `alias`) that `on` joins to a row of `source`, a derived table
    /// with its alias; `sets` are "column = expression"; `guard` (may be empty) further restricts the rows.
    virtual QString updateFromSource(const QString& table, const QString& alias, const QStringList& sets,
                                     const QString& source, const QString& on,
                                     const QString& guard) const = 0;
    /// Inserts the stage rows whose keys match no target row.
    QString insertFromStage(const QString& target, const QStringList& columns, const QStringList& keys) const;
    /// Adds one row of bound values (":p1", ...) to the stage table.
    QString insertIntoStage(const QStringList& columns) const;
    QString dropStage() const;

    /// Groups statements, given their numbers of bound parameters, into commands of at most
    /// `maxStatements` statements and `maxParameters` parameters; each group lists statement indexes.
    static QList<QList<int>> splitBatches(const QList<int>& parameterCounts, int maxParameters,
                                          int maxStatements);

    /// Inserts the row unless a row with the same key values exists.
    QString insertIfMissing(const QString& database, const QString& table, const SeedRow& row) const;

    /// Name of an index: UQ_ or IX_, the table and its columns.
    static QString indexName(const QString& table, const IndexDef& index);

protected:
    QString seedValue(const SeedValue& value) const;
    /// " WHERE column = value" of a filtered index; empty for an index of every row.
    QString indexFilter(const IndexDef& index) const;
    /// The quoted index columns, joined by ", ".
    QString indexColumns(const IndexDef& index) const;
    /// The keep order of a unique index as an ORDER BY list; empty when any row may stay.
    QString keepOrder(const IndexDef& index) const;
};

/// The dialect named "mssql" or "postgresql"; throws std::invalid_argument for any other name.
std::unique_ptr<SqlDialect> makeSqlDialect(const QString& name);

} // namespace tessaro
