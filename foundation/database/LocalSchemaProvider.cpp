/*
 * Compares the tables described by LocalSchema with what the database holds and lists the SQL
 * statements that close the gap. The dialect renders most of the SQL text, and the runner answers
 * the catalogue questions. The object keeps no record of progress, only the dialect, the database
 * name and the prefix, so each call asks the database afresh. Table statements have to run before
 * data statements, because the seeded rows need their tables and columns. A caller that leaves the
 * marker table out of the table statements runs the marker statements last.
 */
#include "database/LocalSchemaProvider.h"

#include <QSet>

namespace tessaro {

namespace {

// Has to match the description's spelling exactly: tableStatements compares it case-sensitively,
// although find accepts any letter case.
const QString kMarkerTable = QStringLiteral("KX_UpdateInfo");

} // namespace

// The dialect is held by reference and must outlive this object. An empty prefix is valid and
// means the own database, so only a non-empty one is checked.
LocalSchemaProvider::LocalSchemaProvider(const SqlDialect& dialect, QString database, QString prefix)
    : m_dialect(dialect), m_database(std::move(database)), m_prefix(std::move(prefix)) {
    SqlDialect::checkName(m_database);
    if (!m_prefix.isEmpty())
        SqlDialect::checkName(m_prefix);
}

// With the prefix "ZCD34_" the table KX_UpdateInfo becomes ZCD34_KX_UpdateInfo; without a prefix
// the name stays as it is.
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

// Asks the database nothing, so it does not look for older columns or duplicate rows as
// tableStatements does. Each table's indexes directly follow the table.
QStringList LocalSchemaProvider::createStatements() const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables()) {
        statements << m_dialect.createTable(m_database, bareName(table.name), table.columns);
        statements << indexStatements(table);
    }
    return statements + dataStatements();
}

// Example: carts 5 and 9 belong to one user and supplier, and both hold book B. Line B of cart 9
// is deleted, the other lines of cart 9 move to cart 5, then header 9 goes. A line whose header is
// not in state 20000 finds no match in the left join, so COALESCE groups it under its own
// ORDER_ID.
QStringList LocalSchemaProvider::cartMergeStatements() const {
    const QString orders = qualifiedName(QStringLiteral("KX_RECEIVE_ORDER"));
    const QString lines = qualifiedName(QStringLiteral("KX_RECEIVE_ORDER_ITEM"));
    // Each cart header with the first header of its user and supplier (nulls group together, as in the
    // unique index).
    const QString firsts = "(SELECT ORDER_ID, MIN(ORDER_ID) OVER (PARTITION BY Operator, NetClient_ID) AS "
                           "FIRST_ID FROM " +
                           orders + " WHERE State = 20000)";
    // For carts 5 and 9 the inner query yields (5, 5) and (9, 5); only (9, 5) remains here, as the
    // move from 9 to 5.
    const QString duplicates = "(SELECT ORDER_ID, FIRST_ID FROM " + firsts + " f WHERE ORDER_ID <> FIRST_ID)";
    // Of the lines that would meet under one header, the first header's own line stays.
    const QString surplus =
        "SELECT d.ITEM_ID FROM (SELECT i.ITEM_ID, ROW_NUMBER() OVER (PARTITION BY COALESCE(m.FIRST_ID, "
        "i.ORDER_ID), i.RBookID, i.BOOK_ID ORDER BY CASE WHEN m.FIRST_ID IS NULL OR i.ORDER_ID = m.FIRST_ID "
        "THEN 0 ELSE 1 END, i.ITEM_ID) AS rn FROM " +
        lines + " i LEFT JOIN " + firsts +
        " m ON i.ORDER_ID = m.ORDER_ID WHERE i.DetailState = 20000) d WHERE d.rn > 1";
    // The order matters. Surplus lines go first, so that the move cannot put the same book twice
    // under one header. The headers go last, because the first two statements work out the moves
    // from them: without header 9, its lines would never find cart 5.
    return {m_dialect.deleteStatement(lines, "DetailState = 20000 AND ITEM_ID IN (" + surplus + ")"),
            m_dialect.updateFromSource(lines, QStringLiteral("i"), {QStringLiteral("ORDER_ID = m.FIRST_ID")},
                                       duplicates + " m", QStringLiteral("i.ORDER_ID = m.ORDER_ID"),
                                       QStringLiteral("i.DetailState = 20000")),
            m_dialect.deleteStatement(orders, "State = 20000 AND ORDER_ID IN (SELECT ORDER_ID FROM " +
                                                  duplicates + " g)")};
}

QSet<QString> LocalSchemaProvider::presentColumns(const SqlRunner& runner, const QString& bare) const {
    QSet<QString> present;
    for (const auto& name : runner.firstColumn(m_dialect.columnListQuery(m_database, bare)))
        present.insert(name.toLower());
    return present;
}

// Tables and columns are checked first, because the grouping queries name those columns and would
// fail on a table that lacks one.
bool LocalSchemaProvider::needsCartMerge(const SqlRunner& runner) const {
    const auto hasColumns = [&](const QString& table, const QStringList& columns) {
        const QString bare = bareName(table);
        if (runner.firstColumn(m_dialect.tableExistsQuery(m_database, bare)).isEmpty())
            return false;
        const QSet<QString> present = presentColumns(runner, bare);
        for (const auto& column : columns)
            if (!present.contains(column.toLower()))
                return false;
        return true;
    };
    if (!hasColumns(QStringLiteral("KX_RECEIVE_ORDER"), {"ORDER_ID", "State", "Operator", "NetClient_ID"}) ||
        !hasColumns(QStringLiteral("KX_RECEIVE_ORDER_ITEM"),
                    {"ORDER_ID", "ITEM_ID", "DetailState", "RBookID", "BOOK_ID"}))
        return false;
    // The second query groups within one ORDER_ID, so it does not see a book that lies in two
    // carts. The first query covers that case, since those carts share a user and supplier.
    return !runner
                .firstColumn("SELECT 1 FROM " + qualifiedName(QStringLiteral("KX_RECEIVE_ORDER")) +
                             " WHERE State = 20000 GROUP BY Operator, NetClient_ID HAVING COUNT(*) > 1")
                .isEmpty() ||
           !runner
                .firstColumn(
                    "SELECT 1 FROM " + qualifiedName(QStringLiteral("KX_RECEIVE_ORDER_ITEM")) +
                    " WHERE DetailState = 20000 GROUP BY ORDER_ID, RBookID, BOOK_ID HAVING COUNT(*) > 1")
                .isEmpty();
}

// Example: for a key on A and B where B is still missing, the rows are grouped by A alone. Two
// rows with A = 1 then count as duplicates, as both will have a null B.
bool LocalSchemaProvider::holdsDuplicates(const SqlRunner& runner, const QString& bare, const IndexDef& index,
                                          const QSet<QString>& present) const {
    // A key column added by this set-up is null in every row, so it groups nothing apart.
    QStringList groups;
    for (const auto& column : index.columns)
        if (present.contains(column.toLower()))
            groups << m_dialect.quoteIdentifier(column);
    // With no key column present there is no GROUP BY, so the whole table is one group and two
    // rows are enough to count as duplicates.
    const QString grouping = groups.isEmpty() ? QString() : " GROUP BY " + groups.join(", ");
    return !runner
                .firstColumn(m_dialect.selectTop(1, "1 FROM " + m_dialect.qualifiedTable(m_database, bare) +
                                                        grouping + " HAVING COUNT(*) > 1"))
                .isEmpty();
}

// Unique indexes with a filter column are passed over. The cart needs cartMergeStatements instead,
// which moves lines before it deletes headers.
QStringList LocalSchemaProvider::uniqueKeyMergeStatements() const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables())
        for (const auto& index : table.indexes)
            if (index.unique && index.filterColumn.isEmpty())
                statements << m_dialect.deleteDuplicates(m_database, bareName(table.name), index);
    return statements;
}

// The runner is asked while the list is being built, before any statement of it has run. The
// checks therefore see the database as it was before the upgrade.
QStringList LocalSchemaProvider::tableStatements(const SqlRunner& runner, bool AWithMarker) const {
    QStringList statements;
    // Before the cart's unique indexes: an older database may hold two carts of one user and supplier.
    if (needsCartMerge(runner))
        statements << cartMergeStatements();
    for (const auto& table : LocalSchema::tables())
        if (AWithMarker || table.name != kMarkerTable)
            statements << statementsFor(runner, table);
    return statements;
}

// The description must contain the marker table, because the result of find is dereferenced
// directly.
QStringList LocalSchemaProvider::markerStatements(const SqlRunner& runner) const {
    return statementsFor(runner, *LocalSchema::find(kMarkerTable));
}

QStringList LocalSchemaProvider::statementsFor(const SqlRunner& runner, const TableDef& table) const {
    QStringList statements;
    const QString bare = bareName(table.name);
    if (runner.firstColumn(m_dialect.tableExistsQuery(m_database, bare)).isEmpty()) {
        statements << m_dialect.createTable(m_database, bare, table.columns);
    } else {
        const QSet<QString> present = presentColumns(runner, bare);
        // Columns are added before duplicates are deleted, since the delete partitions by every
        // key column, including those added here. The unique indexes follow, as the server refuses
        // to create one over duplicate rows.
        for (const auto& column : table.columns)
            if (!present.contains(column.name.toLower()))
                statements << m_dialect.addColumn(m_database, bare, column);
        // An older table may hold rows twice under a key that is unique now.
        for (const auto& index : table.indexes)
            if (index.unique && index.filterColumn.isEmpty() && holdsDuplicates(runner, bare, index, present))
                statements << m_dialect.deleteDuplicates(m_database, bare, index);
    }
    // Index creation checks for the index itself, so it also adds keys missing from older tables.
    statements << indexStatements(table);
    // Retired indexes go last, when the statements for the current ones have already been run.
    for (const auto& index : table.retired)
        statements << m_dialect.dropIndex(m_database, bare, index);
    return statements;
}

QStringList LocalSchemaProvider::dataStatements() const {
    QStringList statements;
    for (const auto& table : LocalSchema::tables())
        for (const auto& row : table.seeds)
            statements << m_dialect.insertIfMissing(m_database, bareName(table.name), row);
    return statements;
}

// Compares names only: a column whose type or length differs from the description still counts as
// present.
bool LocalSchemaProvider::isUpToDate(const SqlRunner& runner) const {
    for (const auto& table : LocalSchema::tables()) {
        const QString bare = bareName(table.name);
        if (runner.firstColumn(m_dialect.tableExistsQuery(m_database, bare)).isEmpty())
            return false;
        const QSet<QString> present = presentColumns(runner, bare);
        for (const auto& column : table.columns)
            if (!present.contains(column.name.toLower()))
                return false;
    }
    return true;
}

// When a set-up creates the marker last, one that broke off earlier still answers false here.
bool LocalSchemaProvider::isSetUp(const SqlRunner& runner) const {
    if (runner.firstColumn(m_dialect.databaseExistsQuery(m_database)).isEmpty())
        return false;
    return !runner.firstColumn(m_dialect.tableExistsQuery(m_database, bareName(kMarkerTable))).isEmpty();
}

// In prefix mode the database belongs to the ERP and is never created here. The own database must
// exist before tableStatements is called, because that call already queries its catalogue.
void LocalSchemaProvider::apply(const SqlRunner& runner) const {
    if (m_prefix.isEmpty() && runner.firstColumn(m_dialect.databaseExistsQuery(m_database)).isEmpty())
        runner.execute(m_dialect.createDatabase(m_database));
    for (const auto& statement : tableStatements(runner))
        runner.execute(statement);
    for (const auto& statement : dataStatements())
        runner.execute(statement);
}

} // namespace tessaro
