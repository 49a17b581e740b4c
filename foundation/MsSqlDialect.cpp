/*
 * Builds the T-SQL text that creates and probes databases, tables, columns and indexes; nothing is
 * executed here. Names pass checkName before they enter a statement, then appear in brackets, as a
 * string literal, or bare in the database..table form of qualifiedTable. createTable and addColumn
 * share columnDefinition, which takes its type from columnType, so a column gets the same shape
 * either way. createTable and createIndex carry their own existence test and can be run again,
 * while createDatabase and addColumn do not.
 */
#include "MsSqlDialect.h"

namespace tessaro {

namespace {
// Generous enough for every name and remark; keys stay within the index size limit.
constexpr int kDefaultTextLength = 255;
} // namespace

QString MsSqlDialect::quoteIdentifier(const QString& name) const {
    QString inner = name;
    // A closing bracket would end the quoted name early, so it is doubled: a]b becomes [a]]b].
    inner.replace("]", "]]");
    return "[" + inner + "]";
}

QString MsSqlDialect::quoteLiteral(const QString& text) const {
    QString inner = text;
    inner.replace("'", "''");
    // The N prefix makes a Unicode literal; without it, characters outside the database's code
    // page could be lost.
    return "N'" + inner + "'";
}

QString MsSqlDialect::qualifiedTable(const QString& database, const QString& table) const {
    checkName(database);
    checkName(table);
    // The two dots leave the schema out, so the server resolves it. The names stand unbracketed
    // here, which is why checkName has to come first.
    return database + ".." + table;
}

QString MsSqlDialect::columnType(const ColumnDef& column) const {
    switch (column.kind) {
    case ColumnKind::Text:
        // A length of 40 gives nvarchar(40); 0 or a negative length gives nvarchar(255).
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
    return {};
}

QString MsSqlDialect::columnDefinition(const ColumnDef& column) const {
    checkName(column.name);
    QString text = quoteIdentifier(column.name) + " " + columnType(column);
    // An identity column cannot hold NULL in SQL Server, so its kind overrides the notNull flag.
    text += (column.notNull || column.kind == ColumnKind::Identity) ? " NOT NULL" : " NULL";
    if (column.defaultValue == ColumnDefault::Now)
        text += " DEFAULT (GETDATE())";
    else if (column.defaultValue == ColumnDefault::Zero)
        text += " DEFAULT (0)";
    return text;
}

QString MsSqlDialect::serverTimeText() const {
    return QStringLiteral("CONVERT(VARCHAR(19), GETDATE(), 120)");
}

QString MsSqlDialect::databaseExistsQuery(const QString& database) const {
    checkName(database);
    return "SELECT 1 FROM master.dbo.sysdatabases WHERE name = " + quoteLiteral(database);
}

QString MsSqlDialect::createDatabase(const QString& database) const {
    checkName(database);
    return "CREATE DATABASE " + quoteIdentifier(database);
}

QString MsSqlDialect::tableExistsQuery(const QString& database, const QString& table) const {
    return "SELECT 1 WHERE OBJECT_ID(" + quoteLiteral(qualifiedTable(database, table)) +
           ", N'U') IS NOT NULL";
}

QString MsSqlDialect::columnListQuery(const QString& database, const QString& table) const {
    const QString target = qualifiedTable(database, table);
    return "SELECT a.name FROM " + database + "..syscolumns a WHERE a.id = OBJECT_ID(" +
           quoteLiteral(target) + ") ORDER BY a.colid";
}

QString MsSqlDialect::createTable(const QString& database, const QString& table,
                                  const QList<ColumnDef>& columns) const {
    const QString target = qualifiedTable(database, table);
    QStringList definitions;
    for (const auto& column : columns)
        definitions << "    " + columnDefinition(column);
    return "IF OBJECT_ID(" + quoteLiteral(target) + ", N'U') IS NULL\nCREATE TABLE " + target + " (\n" +
           definitions.join(",\n") + "\n)";
}

QString MsSqlDialect::addColumn(const QString& database, const QString& table,
                                const ColumnDef& column) const {
    // The server rejects a column that already exists; columnListQuery gives the present names to
    // compare with first.
    return "ALTER TABLE " + qualifiedTable(database, table) + " ADD " + columnDefinition(column);
}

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
    // sys.indexes is kept per database, hence the prefix. Index names are unique within one table,
    // not across tables, so the object id is compared as well.
    return "IF NOT EXISTS (SELECT 1 FROM " + database + ".sys.indexes WHERE name = " + quoteLiteral(name) +
           " AND object_id = OBJECT_ID(" + quoteLiteral(target) + "))\nCREATE " +
           (index.unique ? "UNIQUE " : "") + "INDEX " + quoteIdentifier(name) + " ON " + target + " (" +
           columns.join(", ") + ")";
}

} // namespace tessaro
