#pragma once

#include "database/LocalSchema.h"
#include "database/SqlDialect.h"
#include "database/SqlRunner.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tessaro {

/// Creates and upgrades the local tables from the description, in one dialect. The tables live in
/// `database` (the company's own database, or the ERP database in prefix mode) under `prefix` + name.
/// Everything it does is idempotent: running it again changes nothing.
class LocalSchemaProvider {
public:
    /// prefix is empty (own database) or letters, digits and "_" (prefix mode, e.g. "ZCD34_").
    LocalSchemaProvider(const SqlDialect& dialect, QString database, QString prefix = {});

    const QString& database() const { return m_database; }
    const QString& prefix() const { return m_prefix; }
    /// Prefix and table name.
    QString bareName(const QString& table) const;
    /// The name statements use for the table.
    QString qualifiedName(const QString& table) const;

    /// Every statement that sets up an empty database: tables, keys, indexes, then the seeded rows.
    QStringList createStatements() const;
    /// What brings an existing database up to the description: missing tables (with their keys and
    /// indexes), missing columns, missing keys and indexes. Reads the catalogue through the runner.
    /// Without AWithMarker the set-up marker table is left out, so that a set-up can make it last.
    QStringList tableStatements(const SqlRunner& runner, bool AWithMarker = true) const;
    /// What creates or brings the set-up marker table (KX_UpdateInfo) up to date.
    QStringList markerStatements(const SqlRunner& runner) const;
    /// The seeded rows, each inserted only when missing.
    QStringList dataStatements() const;

    /// True when every table exists with all its columns (keys and indexes are not looked at).
    bool isUpToDate(const SqlRunner& runner) const;
    /// True when the database exists and holds the set-up marker table.
    bool isSetUp(const SqlRunner& runner) const;
    /// Creates the own database when missing, then runs the table and data statements one by one.
    void apply(const SqlRunner& runner) const;

    /// Folds the duplicate carts of an older database into one per user and supplier, so that their unique
    /// indexes can be created: the lines move to the user's first cart, where a book already there keeps
    /// its line, and the emptied carts go. Running it again changes nothing.
    QStringList cartMergeStatements() const;
    /// For every unique key but the cart's, what removes the rows an older database holds twice under
    /// it, keeping the row the key's keep order names; the set-up runs the one of a table only when
    /// that table holds such rows.
    QStringList uniqueKeyMergeStatements() const;

private:
    QStringList indexStatements(const TableDef& table) const;
    /// What creates the table or brings it up to date.
    QStringList statementsFor(const SqlRunner& runner, const TableDef& table) const;
    /// True when both cart tables exist and hold two carts, or two lines of a cart, that the unique
    /// indexes would refuse.
    bool needsCartMerge(const SqlRunner& runner) const;
    /// True when the existing table holds two rows that the unique index would refuse. `present` are
    /// the lower-case names of its columns.
    bool holdsDuplicates(const SqlRunner& runner, const QString& bare, const IndexDef& index,
                         const QSet<QString>& present) const;
    /// The lower-case names of the table's columns.
    QSet<QString> presentColumns(const SqlRunner& runner, const QString& bare) const;

    const SqlDialect& m_dialect;
    QString m_database;
    QString m_prefix;
};

} // namespace tessaro
