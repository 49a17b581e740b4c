/*
 * Renders table descriptions and data operations as Transact-SQL text; it runs nothing itself.
 * Database and table names passed separately go through checkName, because they are inserted
 * without brackets. Conditions, column lists and expressions are inserted as they come, so callers
 * must supply them ready for use. The procedure calls share callLines, whose last line is reserved
 * for the result row. The stage methods share one temporary table name, so createStage has to run
 * before updateFromStage on the same connection.
 */
#include "database/MsSqlDialect.h"

namespace tessaro {

namespace {
// Generous enough for every name and remark; keys stay within the index size limit.
constexpr int kDefaultTextLength = 255;
} // namespace

// A closing bracket would end the name early, so it is doubled: a]b becomes [a]]b].
QString MsSqlDialect::quoteIdentifier(const QString& name) const {
    QString inner = name;
    inner.replace("]", "]]");
    return "[" + inner + "]";
}

// The N prefix keeps characters outside the database's code page, and quotes are doubled: O'Brien
// becomes N'O''Brien'.
QString MsSqlDialect::quoteLiteral(const QString& text) const {
    QString inner = text;
    inner.replace("'", "''");
    return "N'" + inner + "'";
}

// The empty part between the dots stands for the user's default schema in that database.
QString MsSqlDialect::qualifiedTable(const QString& database, const QString& table) const {
    checkName(database);
    checkName(table);
    return database + ".." + table;
}

// A text length of 0 or less means the default: 50 gives nvarchar(50), 0 gives nvarchar(255).
QString MsSqlDialect::columnType(const ColumnDef& column) const {
    switch (column.kind) {
    case ColumnKind::Text:
        return QString("nvarchar(%1)").arg(column.length > 0 ? column.length : kDefaultTextLength);
    case ColumnKind::LongText:
        return QStringLiteral("nvarchar(max)");
    case ColumnKind::Integer:
    case ColumnKind::Flag:
        return QStringLiteral("int");
    case ColumnKind::Number:
        return QStringLiteral("decimal(20, 7)");
    case ColumnKind::DateTime:
        return QStringLiteral("datetime");
    case ColumnKind::Date:
        return QStringLiteral("date");
    case ColumnKind::Identity:
        return QStringLiteral("int IDENTITY(1, 1)");
    }
    // Reached only by a value outside the cases above. As the switch has no default, a compiler
    // can warn when a new kind is not handled.
    return {};
}

// Nullability is always written out, because the server's choice for a column without it depends
// on settings. An Integer column State that is notNull and defaults to Zero becomes "[State] int
// NOT NULL DEFAULT (0)". An identity column is NOT NULL whatever its flag says.
QString MsSqlDialect::columnDefinition(const ColumnDef& column) const {
    checkName(column.name);
    QString text = quoteIdentifier(column.name) + " " + columnType(column);
    text += (column.notNull || column.kind == ColumnKind::Identity) ? " NOT NULL" : " NULL";
    if (column.defaultValue == ColumnDefault::Now)
        text += " DEFAULT (GETDATE())";
    else if (column.defaultValue == ColumnDefault::Zero)
        text += " DEFAULT (0)";
    return text;
}

// Style 120 writes yyyy-mm-dd hh:mi:ss, which is exactly 19 characters, and is the form that
// textAsDateTime reads back.
QString MsSqlDialect::serverTimeText() const {
    return QStringLiteral("CONVERT(VARCHAR(19), GETDATE(), 120)");
}

QString MsSqlDialect::serverNow() const {
    return QStringLiteral("GETDATE()");
}

QString MsSqlDialect::serverDate() const {
    return QStringLiteral("CONVERT(VARCHAR(10), GETDATE(), 23)");
}

QString MsSqlDialect::newGuidText() const {
    return QStringLiteral("CONVERT(VARCHAR(36), NEWID())");
}

QString MsSqlDialect::databaseExistsQuery(const QString& database) const {
    checkName(database);
    return " Select 1 From master.dbo.sysdatabases Where name='" + database + "'";
}

QString MsSqlDialect::createDatabase(const QString& database) const {
    checkName(database);
    return "CREATE DATABASE " + quoteIdentifier(database);
}

// Answers one row or none, so callers only test for emptiness. The type N'U' limits the match to
// user tables; a view of that name does not count.
QString MsSqlDialect::tableExistsQuery(const QString& database, const QString& table) const {
    return "SELECT 1 WHERE OBJECT_ID(" + quoteLiteral(qualifiedTable(database, table)) +
           ", N'U') IS NOT NULL";
}

// Object ids belong to one database, so syscolumns is read from the same database as the table.
// For a missing table OBJECT_ID is null and the list comes back empty.
QString MsSqlDialect::columnListQuery(const QString& database, const QString& table) const {
    const QString target = qualifiedTable(database, table);
    return "SELECT a.name FROM " + database + "..syscolumns a WHERE a.id = OBJECT_ID(" +
           quoteLiteral(target) + ") ORDER BY a.colid";
}

// An existing table is left exactly as it is, even when it lacks columns; those are the job of
// addColumn.
QString MsSqlDialect::createTable(const QString& database, const QString& table,
                                  const QList<ColumnDef>& columns) const {
    const QString target = qualifiedTable(database, table);
    QStringList definitions;
    for (const auto& column : columns)
        definitions << "    " + columnDefinition(column);
    return "IF OBJECT_ID(" + quoteLiteral(target) + ", N'U') IS NULL\nCREATE TABLE " + target + " (\n" +
           definitions.join(",\n") + "\n)";
}

// The server refuses a NOT NULL column without a default on a table that holds rows, so a required
// column added to the description later needs a defaultValue. Existing rows take the default only
// if the column is NOT NULL; in a nullable column they stay null.
QString MsSqlDialect::addColumn(const QString& database, const QString& table,
                                const ColumnDef& column) const {
    return "ALTER TABLE " + qualifiedTable(database, table) + " ADD " + columnDefinition(column);
}

// Index names are unique only within a table, hence the test on object_id as well. The test does
// not compare columns: an index of that name with other columns is kept as it is.
QString MsSqlDialect::createIndex(const QString& database, const QString& table,
                                  const IndexDef& index) const {
    const QString target = qualifiedTable(database, table);
    const QString name = indexName(table, index);
    checkName(name);
    QStringList columns;
    for (const auto& column : index.columns) {
        checkName(column);
        columns << quoteIdentifier(column);
    }
    return "IF NOT EXISTS (SELECT 1 FROM " + database + ".sys.indexes WHERE name = " + quoteLiteral(name) +
           " AND object_id = OBJECT_ID(" + quoteLiteral(target) + "))\nCREATE " +
           (index.unique ? "UNIQUE " : "") + "INDEX " + quoteIdentifier(name) + " ON " + target + " (" +
           columns.join(", ") + ")" + indexFilter(index);
}

// The name comes from indexName as in createIndex, so a retired entry must still yield the name
// its index was created under.
QString MsSqlDialect::dropIndex(const QString& database, const QString& table, const IndexDef& index) const {
    const QString target = qualifiedTable(database, table);
    const QString name = indexName(table, index);
    checkName(name);
    return "IF EXISTS (SELECT 1 FROM " + database + ".sys.indexes WHERE name = " + quoteLiteral(name) +
           " AND object_id = OBJECT_ID(" + quoteLiteral(target) + "))\nDROP INDEX " + quoteIdentifier(name) +
           " ON " + target;
}

// Three rows with equal keys are numbered 1, 2 and 3, and rows 2 and 3 are deleted. ROW_NUMBER
// requires an ORDER BY; without a keep order, (SELECT NULL) fills the place and which row stays is
// left to the server. WITH must open its batch or follow a semicolon, which batch() does not add,
// so this statement has to come first or run by itself.
QString MsSqlDialect::deleteDuplicates(const QString& database, const QString& table,
                                       const IndexDef& index) const {
    const QString order = keepOrder(index);
    // Deleting through the numbered common table expression removes the rows it numbers.
    return "WITH d AS (SELECT ROW_NUMBER() OVER (PARTITION BY " + indexColumns(index) + " ORDER BY " +
           (order.isEmpty() ? QStringLiteral("(SELECT NULL)") : order) + ") AS rn FROM " +
           qualifiedTable(database, table) + indexFilter(index) + ")\nDELETE FROM d WHERE rn > 1";
}

QString MsSqlDialect::serverTimeQuery() const {
    return QStringLiteral("Select CONVERT(VARCHAR(30),GETDATE(),121) as NowDate");
}

// Names no database, so it looks in the session's current one, unlike tableExistsQuery.
QString MsSqlDialect::ownTableExistsQuery(const QString& table) const {
    checkName(table);
    return "select 1 from  sysobjects where  id = object_id('" + table + "') and type = 'U'";
}

QString MsSqlDialect::tablePrefix(const QString& database, const QString&) const {
    checkName(database);
    return database + "..";
}

// An empty setList means insert only: an existing row stays untouched. Otherwise the text holds
// the condition, the setList, the condition again and then the valueList, an order that matters
// for placeholders bound by position.
QString MsSqlDialect::upsert(const QString& table, const QString& setList, const QString& columnList,
                             const QString& valueList, const QString& condition) const {
    const QString insert = "Insert Into " + table + "(" + columnList + ")" + " Values (" + valueList + ")";
    if (setList.trimmed().isEmpty())
        return "if not exists (Select 1  From  " + table + " Where " + condition + ") " + insert;
    return "if exists (Select 1  From  " + table + " Where " + condition + ") " + "Update " + table +
           " Set " + setList + " Where " + condition + " Else " + insert;
}

QString MsSqlDialect::deleteStatement(const QString& table, const QString& condition) const {
    return "Delete " + table + " Where " + condition;
}

// The body starts with the column list, without SELECT: 1 row and "1 FROM T" give "SELECT TOP 1 1
// FROM T".
QString MsSqlDialect::selectTop(int rows, const QString& body) const {
    return "SELECT TOP " + QString::number(rows) + " " + body;
}

// OFFSET is only valid after ORDER BY, so orderBy must not be empty, and FETCH needs at least 1
// row. The third page of 20 rows has offset 40. Rows that tie in orderBy may change pages between
// calls, so it should end in a unique column.
QString MsSqlDialect::selectPage(const QString& body, const QString& orderBy, int offset, int rows) const {
    return "SELECT " + body + " ORDER BY " + orderBy + " OFFSET " + QString::number(offset) +
           " ROWS FETCH NEXT " + QString::number(rows) + " ROWS ONLY";
}

// Everything goes to the server as one text, which keeps variables declared in an early line
// visible in the later ones. No semicolons are added.
QString MsSqlDialect::batch(const QStringList& statements) const {
    return statements.join("\r\n");
}

// Arguments are passed by position, so the procedure must take its inputs first and then the
// outputs in the given order. For procedure P with 2 inputs and the output No, the lines are
// "DECLARE @No nvarchar(4000)", "EXEC P :p1, :p2, @No OUTPUT" and "SELECT @No AS [No]".
QString MsSqlDialect::procedureCall(const QString& procedure, int inputs, const QStringList& outputs) const {
    checkName(procedure);
    QStringList arguments, declarations, results;
    for (int i = 1; i <= inputs; ++i)
        arguments << ":p" + QString::number(i);
    for (const auto& output : outputs) {
        checkName(output);
        // Wide enough for every output of the ERP's procedures; the server converts numbers to text.
        declarations << "@" + output + " nvarchar(4000)";
        arguments << "@" + output + " OUTPUT";
        results << "@" + output + " AS " + quoteIdentifier(output);
    }
    QStringList lines;
    if (!declarations.isEmpty())
        lines << "DECLARE " + declarations.join(", ");
    lines << "EXEC " + procedure + (arguments.isEmpty() ? QString() : " " + arguments.join(", "));
    if (!results.isEmpty())
        lines << "SELECT " + results.join(", ");
    return batch(lines);
}

// The # makes the table temporary and visible to its own session only.
QString MsSqlDialect::stageTable() const {
    return QStringLiteral("#tessaro_save");
}

// TOP 0 copies the column layout without rows. SELECT INTO creates the table, so it fails while a
// stage of that name still exists in the session.
QString MsSqlDialect::createStage(const QString& target, const QStringList& columns) const {
    // SELECT INTO takes the target's types and collations, so the keys compare as in the target.
    return "SELECT TOP 0 " + columns.join(", ") + " INTO " + stageTable() + " FROM " + target;
}

// Each entry of sets is one assignment that starts with a bare column name, as the alias is put in
// front: with alias i, "ORDER_ID = m.FIRST_ID" becomes "i.ORDER_ID = m.FIRST_ID". The source has
// to bring its own alias, such as the m here.
QString MsSqlDialect::updateFromSource(const QString& table, const QString& alias, const QStringList& sets,
                                       const QString& source, const QString& on, const QString& guard) const {
    QStringList qualified;
    for (const QString& set : sets)
        qualified << alias + "." + set;
    return "UPDATE " + alias + " SET " + qualified.join(", ") + " FROM " + table + " AS " + alias +
           " INNER JOIN " + source + " ON " + on + (guard.isEmpty() ? QString() : " WHERE " + guard);
}

// Both lists need at least one column, or the SET or ON clause would be empty. Keys are compared
// with =, so a stage row with a null key updates nothing.
QString MsSqlDialect::updateFromStage(const QString& target, const QStringList& setColumns,
                                      const QStringList& keys) const {
    QStringList set, on;
    for (const QString& column : setColumns)
        set << "t." + column + " = s." + column;
    for (const QString& key : keys)
        on << "t." + key + " = s." + key;
    return "UPDATE t SET " + set.join(", ") + " FROM " + target + " AS t INNER JOIN " + stageTable() +
           " AS s ON " + on.join(" AND ");
}

QString MsSqlDialect::procedureCall(const QString& procedure, const QList<TProcArgument>& arguments,
                                    bool returnValue) const {
    // The last line from callLines is empty when there is nothing to answer, and is then dropped.
    QStringList lines = callLines(procedure, arguments, returnValue);
    if (lines.last().isEmpty())
        lines.removeLast();
    return batch(lines);
}

// Updates a header, records its key through OUTPUT, and reads header and lines back in one batch.
// If HeaderWhere matches nothing, no key is recorded and the read is empty. A claimed header
// without lines still gives one row, with null line columns, because of the LEFT JOIN on 1 = 1.
// HeaderWhere must match at most one header: the created number is a scalar subquery, and the join
// would pair the lines with every claimed header.
QString MsSqlDialect::claimAndRead(const TClaimReadParts& parts) const {
    // NOCOUNT keeps the updates' row counts out of the results, so that the read is the first one; it is
    // off again before the read, for the session's later statements. The key is kept as varchar, as it is
    // bound: an nvarchar would turn the comparison with a varchar key column into a scan.
    QStringList lines{QStringLiteral("SET NOCOUNT ON"),
                      QStringLiteral("DECLARE @tessaro_claimed TABLE (k varchar(8000))"),
                      "UPDATE " + parts.Header + " SET " + parts.HeaderSet + " OUTPUT inserted." + parts.Key +
                          " INTO @tessaro_claimed WHERE " + parts.HeaderWhere};
    // The lines are found through the recorded keys, so they change only if the header was
    // claimed. An empty LineSet leaves them as they are.
    if (!parts.LineSet.isEmpty())
        lines << "UPDATE " + parts.Lines + " SET " + parts.LineSet + " WHERE " + parts.Key +
                     " IN (SELECT k FROM @tessaro_claimed)";
    // The created number is worked out once, not once per line.
    lines << QStringLiteral("DECLARE @tessaro_key varchar(8000) = :tessaro_key")
          << "DECLARE @tessaro_created nvarchar(4000) = (SELECT " + parts.Extra + " FROM " + parts.Header +
                 " h INNER JOIN @tessaro_claimed t ON h." + parts.Key + " = t.k)"
          << QStringLiteral("SET NOCOUNT OFF")
          << "SELECT h.*, @tessaro_created AS tessaro_created_no, l.* FROM " + parts.Header +
                 " h INNER JOIN @tessaro_claimed t ON h." + parts.Key +
                 " = t.k LEFT JOIN (SELECT d.*, ROW_NUMBER() OVER (ORDER BY " + parts.LineOrder +
                 ") AS tessaro_line FROM " + parts.Lines + " d WHERE d." + parts.Key +
                 " = @tessaro_key AND d." + parts.Key +
                 " IN (SELECT k FROM @tessaro_claimed)) l ON 1 = 1 ORDER BY l.tessaro_line";
    return batch(lines);
}

// The extra statements run after the call in the same batch and can use its output through
// callResult, as @ and the name. The output must be a variable that callLines declares, such as an
// in/out argument; one passed straight to EXEC has none.
QString MsSqlDialect::withCallResult(const QString& procedure, const QList<TProcArgument>& arguments,
                                     bool returnValue, const QString& output,
                                     const QStringList& statements) const {
    checkName(output);
    QStringList lines = callLines(procedure, arguments, returnValue);
    lines.removeLast(); // the call's own result row: the output is answered at the end
    // Keeps the row counts of the call and of the added statements out of the results, ahead of
    // the final SELECT.
    lines.prepend(QStringLiteral("SET NOCOUNT ON"));
    lines << statements << QStringLiteral("SET NOCOUNT OFF")
          << "SELECT " + callResult(output) + " AS " + quoteIdentifier(output);
    return batch(lines);
}

QString MsSqlDialect::callResult(const QString& output) const {
    checkName(output);
    return "@" + output;
}

// Returns the optional DECLARE, the EXEC and the result SELECT. For A (in), B (in/out) and C (in),
// A and B are declared with :p1 and :p2, and the call reads "EXEC P @A = @A, @B = @B OUTPUT, @C =
// :p3". In "@A = @A" the left side is the procedure's parameter and the right side the batch's
// variable.
QStringList MsSqlDialect::callLines(const QString& procedure, const QList<TProcArgument>& arguments,
                                    bool returnValue) const {
    checkName(procedure);
    QStringList declarations, passed, results;
    if (returnValue) {
        declarations << QStringLiteral("@RETURN_VALUE int");
        results << QStringLiteral("@RETURN_VALUE AS [RETURN_VALUE]");
    }
    // Values bind by position: an argument ahead of the last in/out one is declared with it, in order, so
    // that the DECLARE's placeholders never take the values of the EXEC's.
    qsizetype lastInOut = -1;
    // Stays -1 when no argument is in/out; every value then goes straight into the EXEC.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        if (arguments[i].InOut)
            lastInOut = i;
    for (int i = 0; i < arguments.size(); ++i) {
        const TProcArgument& argument = arguments[i];
        checkName(argument.Name);
        const QString placeholder = ":p" + QString::number(i + 1);
        if (!argument.InOut && i < lastInOut) {
            declarations << "@" + argument.Name + " nvarchar(4000) = " + placeholder;
            passed << "@" + argument.Name + " = @" + argument.Name;
        } else if (argument.InOut) {
            declarations << "@" + argument.Name + " nvarchar(4000) = " + placeholder;
            passed << "@" + argument.Name + " = @" + argument.Name + " OUTPUT";
            results << "@" + argument.Name + " AS " + quoteIdentifier(argument.Name);
        } else {
            passed << "@" + argument.Name + " = " + placeholder;
        }
    }
    QStringList lines;
    if (!declarations.isEmpty())
        lines << "DECLARE " + declarations.join(", ");
    lines << "EXEC " + (returnValue ? QStringLiteral("@RETURN_VALUE = ") : QString()) + procedure +
                 (passed.isEmpty() ? QString() : " " + passed.join(", "));
    // Added even when empty, so that withCallResult can remove the last line without checking what
    // it holds.
    lines << (results.isEmpty() ? QString() : "SELECT " + results.join(", "));
    return lines;
}

// The token has its own check, checkToken, and is put between the brackets without escaping. The
// server rebuilds tempdb at each start, so such a table does not outlast a restart.
QString MsSqlDialect::tokenTable(const QString& token) const {
    checkToken(token);
    return "tempdb..[" + token + "]";
}

// The update locks last until the transaction ends, so this belongs inside one; without it they
// are gone once the statement is done. A second locking select on the same row waits, while plain
// reads can go on.
QString MsSqlDialect::lockingSelect(const QString& columns, const QString& table,
                                    const QString& condition) const {
    return "SELECT " + columns + " FROM " + table + " WITH (UPDLOCK, ROWLOCK) WHERE " + condition;
}

// Needs an open transaction. The server allows at most 32 characters for a savepoint name.
QString MsSqlDialect::savepoint(const QString& name) const {
    checkName(name);
    return "SAVE TRANSACTION " + name;
}

// Undoes only the work since the savepoint. The transaction stays open and still has to be
// committed or rolled back.
QString MsSqlDialect::rollbackToSavepoint(const QString& name) const {
    checkName(name);
    return "ROLLBACK TRANSACTION " + name;
}

// These settings belong to the session, so every new connection needs them before it writes to a
// table with a filtered index.
QStringList MsSqlDialect::sessionOptions() const {
    // Filtered indexes refuse writes from sessions without these settings; some ODBC drivers start
    // with them off.
    return {QStringLiteral("SET ANSI_NULLS, ANSI_PADDING, ANSI_WARNINGS, ARITHABORT, "
                           "CONCAT_NULL_YIELDS_NULL, QUOTED_IDENTIFIER ON; SET NUMERIC_ROUNDABORT OFF")};
}

// Starts with a space so that it can follow a table name directly. Reads with this hint may see
// rows that are not committed yet.
QString MsSqlDialect::noLockHint() const {
    return QStringLiteral(" WITH (NOLOCK)");
}

// The server's limit for one request. Longer value lists must be split: at 20 values a row, 2100 /
// 20 = 105 rows.
int MsSqlDialect::maxBoundParameters() const {
    return 2100;
}

// Under that code page an ASCII character counts 1 byte and a Chinese one 2, so two letters and
// one Chinese character give 4. The (max) matters, because a cast to plain varchar cuts the text
// at 30 characters.
QString MsSqlDialect::gbkByteLength(const QString& expression) const {
    // The ERP's databases use a Chinese collation, whose varchar code page is GBK.
    return QStringLiteral("datalength(cast(%1 as varchar(max)))").arg(expression);
}

QString MsSqlDialect::textAsDateTime(const QString& expression) const {
    // Style 120 reads the ODBC canonical form whatever the session's language.
    return QStringLiteral("convert(datetime, %1, 120)").arg(expression);
}

} // namespace tessaro
