#include "database/LocalSchemaProvider.h"

#include <QSet>

namespace tessaro {

LocalSchemaProvider::LocalSchemaProvider(const SqlDialect& dialect, QString database, QString prefix)
    : m_dialect(dialect), m_database(std::move(database)), m_prefix(std::move(prefix)) {
    SqlDialect::checkName(m_database);
    if (!m_prefix.isEmpty())
        SqlDialect::checkName(m_prefix);
}

QString LocalSchemaProvider::bareName(const QString& table) const {
    return m_prefix + table;
}

QString LocalSchemaProvider::qualifiedName(const QString& table) const {
    return m_dialect.qualifiedTable(m_database, bareName(table));
}

QStringList LocalSchemaProvider::indexStatements(const TableDef& table) const {
    QStringList statements;
    for (const auto& index : table.indexes)
        statements << m_dialect.createIndex(m_database, bareName(table.name), index);
    return statements;
}

QStringList LocalSchemaProvider::createStatements() const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables()) {
        statements << m_dialect.createTable(m_database, bareName(table.name), table.columns);
        statements << indexStatements(table);
    }
    return statements + dataStatements();
}

QStringList LocalSchemaProvider::tableStatements(const SqlRunner& runner) const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables()) {
        const QString bare = bareName(table.name);
        if (runner.firstColumn(m_dialect.tableExistsQuery(m_database, bare)).isEmpty()) {
            statements << m_dialect.createTable(m_database, bare, table.columns);
        } else {
            QSet<QString> present;
            for (const auto& name : runner.firstColumn(m_dialect.columnListQuery(m_database, bare)))
                present.insert(name.toLower());
            for (const auto& column : table.columns)
                if (!present.contains(column.name.toLower()))
                    statements << m_dialect.addColumn(m_database, bare, column);
        }
        // Index creation checks for the index itself, so it also adds keys missing from older tables.
        statements << indexStatements(table);
    }
    return statements;
}

QStringList LocalSchemaProvider::dataStatements() const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables())
        for (const auto& row : table.seeds)
            statements << m_dialect.insertIfMissing(m_database, bareName(table.name), row);
    return statements;
}

bool LocalSchemaProvider::isUpToDate(const SqlRunner& runner) const {
    for (const auto& table : LocalSchema::tables()) {
        const QString bare = bareName(table.name);
        if (runner.firstColumn(m_dialect.tableExistsQuery(m_database, bare)).isEmpty())
            return false;
        QSet<QString> present;
        for (const auto& name : runner.firstColumn(m_dialect.columnListQuery(m_database, bare)))
            present.insert(name.toLower());
        for (const auto& column : table.columns)
            if (!present.contains(column.name.toLower()))
                return false;
    }
    return true;
}

bool LocalSchemaProvider::isSetUp(const SqlRunner& runner) const {
    if (runner.firstColumn(m_dialect.databaseExistsQuery(m_database)).isEmpty())
        return false;
    return !runner.firstColumn(m_dialect.tableExistsQuery(m_database, bareName("KX_UpdateInfo"))).isEmpty();
}

void LocalSchemaProvider::apply(const SqlRunner& runner) const {
    if (m_prefix.isEmpty() && runner.firstColumn(m_dialect.databaseExistsQuery(m_database)).isEmpty())
        runner.execute(m_dialect.createDatabase(m_database));
    for (const auto& statement : tableStatements(runner))
        runner.execute(statement);
    for (const auto& statement : dataStatements())
        runner.execute(statement);
}

} // namespace tessaro
