/*
 * Builds the SQL text that both engines accept in the same form, taking the pieces that differ
 * from virtual calls such as quoteIdentifier, quoteLiteral, qualifiedTable and stageTable. The
 * methods hand back text and run nothing, so execution and binding stay with the caller. The index
 * helpers check and quote the names they get, while the stage statements insert theirs as finished
 * SQL text. A stage is used in order: createStage, insertIntoStage with the rows' values,
 * updateFromStage, insertFromStage, dropStage. Malformed input raises std::invalid_argument or its
 * subclass EInvalidSqlName.
 */
#include "database/SqlDialect.h"

#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"

#include <QRegularExpression>

namespace tessaro {

EInvalidSqlName::EInvalidSqlName(const QString& name)
    : std::invalid_argument(("not a valid SQL name: \"" + name + "\"").toStdString()) {}

void SqlDialect::checkName(const QString& name) {
    if (name.isEmpty())
        throw EInvalidSqlName(name);
    // Compared by ASCII range rather than QChar::isLetter, which would also let accented and
    // Chinese letters through. A leading digit passes.
    for (const QChar c : name) {
        const bool plain =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!plain)
            throw EInvalidSqlName(name);
    }
}

void SqlDialect::checkToken(const QString& token) {
    // Static, so the pattern is compiled once. Lower-case hex digits do not match.
    static const QRegularExpression guid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    if (!guid.match(token).hasMatch())
        throw EInvalidSqlName(token);
}

QString SqlDialect::likeContains(const QString& expression, const QString& text) const {
    QString pattern;
    pattern.reserve(text.size() + 2);
    for (const QChar c : text) {
        // "[" opens a character set in SQL Server's LIKE, and "!" is the escape character itself,
        // so both need escaping besides the usual wildcards. The text "5%!" becomes the pattern
        // "%5!%!!%".
        if (c == u'%' || c == u'_' || c == u'[' || c == u'!')
            pattern += u'!';
        pattern += c;
    }
    return expression + QStringLiteral(" LIKE ") + quoteLiteral(u'%' + pattern + u'%') +
           QStringLiteral(" ESCAPE '!'");
}

// createIndex and dropIndex must agree on this name, so changing its form would orphan existing
// indexes. A unique index on A and B of table T gives "UQ_T_A_B".
QString SqlDialect::indexName(const QString& table, const IndexDef& index) {
    return (index.unique ? QStringLiteral("UQ_") : QStringLiteral("IX_")) + table + "_" +
           index.columns.join("_");
}

QString SqlDialect::indexFilter(const IndexDef& index) const {
    if (index.filterColumn.isEmpty())
        return {};
    checkName(index.filterColumn);
    return " WHERE " + quoteIdentifier(index.filterColumn) + " = " + QString::number(index.filterValue);
}

QString SqlDialect::indexColumns(const IndexDef& index) const {
    QStringList columns;
    for (const auto& column : index.columns) {
        checkName(column);
        columns << quoteIdentifier(column);
    }
    return columns.join(", ");
}

QString SqlDialect::keepOrder(const IndexDef& index) const {
    QStringList order;
    for (const auto& entry : index.keep) {
        QString column = entry.trimmed();
        // The leading space keeps a column whose name merely ends in "desc" from being taken as
        // descending; chopped(5) removes exactly " DESC". Any other suffix, such as " ASC", fails
        // checkName because of its space.
        const bool descending = column.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive);
        if (descending)
            column = column.chopped(5).trimmed();
        checkName(column);
        // Nulls last in both directions, which the engines would order differently.
        const QString quoted = quoteIdentifier(column);
        order << "CASE WHEN " + quoted + " IS NULL THEN 1 ELSE 0 END" << quoted + (descending ? " DESC" : "");
    }
    return order.join(", ");
}

QString SqlDialect::seedValue(const SeedValue& value) const {
    switch (value.kind) {
    case SeedValue::Kind::Text:
        return quoteLiteral(value.text);
    case SeedValue::Kind::Integer:
        return QString::number(value.text.toInt());
    case SeedValue::Kind::Null:
        return QStringLiteral("NULL");
    case SeedValue::Kind::ServerTimeText:
        return serverTimeText();
    }
    return QStringLiteral("NULL");
}

QString SqlDialect::insertIfMissing(const QString& database, const QString& table, const SeedRow& row) const {
    // The first keyColumns columns form the key. With none, the inner WHERE below would have no
    // condition.
    if (row.columns.size() != row.values.size() || row.keyColumns < 1 || row.keyColumns > row.columns.size())
        throw std::invalid_argument(("malformed seeded row for " + table).toStdString());
    const QString target = qualifiedTable(database, table);
    QStringList columns, values, condition;
    for (qsizetype i = 0; i < row.columns.size(); ++i) {
        columns << quoteIdentifier(row.columns[i]);
        values << seedValue(row.values[i]);
        if (i < row.keyColumns) {
            const auto& v = row.values[i];
            // "= NULL" is never true in SQL, so a null key needs IS NULL; otherwise the row would
            // count as missing and be inserted again on each run.
            condition << (v.kind == SeedValue::Kind::Null
                              ? quoteIdentifier(row.columns[i]) + " IS NULL"
                              : quoteIdentifier(row.columns[i]) + " = " + seedValue(v));
        }
    }
    return "INSERT INTO " + target + " (" + columns.join(", ") + ") SELECT " + values.join(", ") +
           " WHERE NOT EXISTS (SELECT 1 FROM " + target + " WHERE " + condition.join(" AND ") + ")";
}

namespace {

QString keysEqual(const QStringList& keys) {
    QStringList terms;
    for (const QString& key : keys)
        terms << "t." + key + " = s." + key;
    return terms.join(" AND ");
}

} // namespace

// NOT EXISTS looks at the target as it was before the statement, so two stage rows sharing a new
// key would both be inserted. A null key equals nothing and counts as unmatched. At least one key
// is required.
QString SqlDialect::insertFromStage(const QString& target, const QStringList& columns,
                                    const QStringList& keys) const {
    QStringList staged;
    for (const QString& column : columns)
        staged << "s." + column;
    return "INSERT INTO " + target + " (" + columns.join(", ") + ") SELECT " + staged.join(", ") + " FROM " +
           stageTable() + " AS s WHERE NOT EXISTS (SELECT 1 FROM " + target + " AS t WHERE " +
           keysEqual(keys) + ")";
}

QString SqlDialect::insertIntoStage(const QStringList& columns) const {
    QStringList values;
    // Placeholders count from 1 in column order, so the values must be bound in that order.
    for (qsizetype i = 1; i <= columns.size(); ++i)
        values << ":p" + QString::number(i);
    return "INSERT INTO " + stageTable() + " (" + columns.join(", ") + ") VALUES (" + values.join(", ") + ")";
}

QString SqlDialect::dropStage() const {
    return "DROP TABLE " + stageTable();
}

// Fills groups greedily and keeps the statement order. With counts 3, 4, 2 and at most 8
// parameters, 3 + 4 = 7 fits but 7 + 2 = 9 does not, giving {0, 1} and {2}. No statements give no
// groups.
QList<QList<int>> SqlDialect::splitBatches(const QList<int>& parameterCounts, int maxParameters,
                                           int maxStatements) {
    QList<QList<int>> groups;
    int parameters = 0;
    for (int i = 0; i < parameterCounts.size(); ++i) {
        // Starting a new group cannot help a statement that exceeds the limit alone.
        if (parameterCounts[i] > maxParameters)
            throw std::invalid_argument("a statement with more bound parameters than one request may carry");
        // The isEmpty test must come first, since last() needs an existing group.
        if (groups.isEmpty() || groups.last().size() >= maxStatements ||
            parameters + parameterCounts[i] > maxParameters) {
            groups.append(QList<int>());
            parameters = 0;
        }
        groups.last().append(i);
        parameters += parameterCounts[i];
    }
    return groups;
}

std::unique_ptr<SqlDialect> makeSqlDialect(const QString& name) {
    if (name.compare("mssql", Qt::CaseInsensitive) == 0)
        return std::make_unique<MsSqlDialect>();
    if (name.compare("postgresql", Qt::CaseInsensitive) == 0)
        return std::make_unique<PgSqlDialect>();
    throw std::invalid_argument(("unknown SQL dialect: " + name).toStdString());
}

} // namespace tessaro
