#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaro {

/// What a column holds; each SQL dialect renders the kind as its own type.
enum class ColumnKind {
    Text,     ///< Unicode text, case-insensitive in comparisons
    LongText, ///< Unicode text without a length limit (documents, descriptions)
    Integer,
    Number,   ///< exact decimal (money, prices, discounts, quantities)
    DateTime, ///< date and time to the millisecond
    Date,
    Flag,     ///< 0/1 switch; an integer, so that both '1' and a bare 1 are accepted
    Identity, ///< integer numbered by the server at insert
};

/// Value a column takes when an insert does not name it.
enum class ColumnDefault { None, Zero, Now };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 0; ///< Text only: maximum characters; 0 means the generous default
    bool notNull = false;
    ColumnDefault defaultValue = ColumnDefault::None;
};

/// An index over columns of one table; unique ones make a concurrent duplicate insert fail.
/// Nulls count as equal in unique indexes on every engine.
struct IndexDef {
    QStringList columns;
    bool unique = false;
    /// With a column named, only the rows whose column equals filterValue are indexed (a filtered or
    /// partial index), so a unique one constrains those rows alone.
    QString filterColumn = {};
    int filterValue = 0;
    /// Unique only: of the rows an older database holds twice under the key, the first in this order
    /// stays and the others go before the index is made (column names, each may end with " DESC"; an
    /// empty list keeps any one). A filtered index has its own merge step and keeps nothing here.
    QStringList keep = {};
};

/// One value of a seeded row.
struct SeedValue {
    enum class Kind { Text, Integer, Null, ServerTimeText };
    Kind kind = Kind::Text;
    QString text;

    static SeedValue textOf(const QString& value) { return {Kind::Text, value}; }
    static SeedValue integerOf(int value) { return {Kind::Integer, QString::number(value)}; }
    static SeedValue null() { return {Kind::Null, {}}; }
    /// The server's current time as "yyyy-mm-dd HH:mm:ss" text.
    static SeedValue serverTimeText() { return {Kind::ServerTimeText, {}}; }
};

/// A row that must exist before the system runs; inserted only when no row matches its key columns.
struct SeedRow {
    QStringList columns;
    QList<SeedValue> values;
    int keyColumns = 1; ///< the first keyColumns columns identify the row
};

struct TableDef {
    QString name; ///< bare name, spelled and cased as the system writes it
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    QList<SeedRow> seeds;
    /// Indexes an older set-up made that nothing needs any more: the set-up drops them where they exist.
    QList<IndexDef> retired = {};

    const ColumnDef* column(const QString& columnName) const {
        for (const auto& c : columns)
            if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

} // namespace tessaro
