#include "base/SqlFilter.h"
#include "database/SqlDialect.h"
#include "matching/uTableFuncUtils.h"
#include "platform/uClientComUtils.h"

#include <algorithm>

namespace tessaro {

namespace {

// Values travel as text (or null) so that every row of the derived table has the same types; the
// assignments cast them to the column's type.
QVariant AsText(const QVariant& AValue) {
    return AValue.isNull() ? QVariant() : QVariant(AValue.toString());
}

/// The rows as "(:p1, :p2), (:p3, :p4)" chunks, each within the engine's parameter limit.
QList<TSqlFragment> ValueChunks(const SqlDialect& ADialect, const QList<QVariantList>& ARows, int APerRow) {
    QList<TSqlFragment> chunks;
    const int rowsPerChunk = std::max(1, (ADialect.maxBoundParameters() - 1) / std::max(1, APerRow));
    for (int start = 0; start < ARows.size(); start += rowsPerChunk) {
        const int end = std::min<int>(static_cast<int>(ARows.size()), start + rowsPerChunk);
        QStringList tuples;
        TSqlFragment chunk;
        int p = 0;
        for (int r = start; r < end; ++r) {
            QStringList marks;
            for (const QVariant& value : ARows[r]) {
                marks << QStringLiteral(":p%1").arg(++p);
                chunk.Params << AsText(value);
            }
            tuples << "(" + marks.join(", ") + ")";
        }
        chunk.Sql = "(VALUES " + tuples.join(", ") + ")";
        chunks << chunk;
    }
    return chunks;
}

} // namespace

QList<TSqlBatchItem> TKeyedUpdate::Statements(const SqlDialect& ADialect) const {
    QList<TSqlBatchItem> items;
    if (Rows.isEmpty())
        return items;
    const int perRow = static_cast<int>(Keys.size() + Columns.size());
    QStringList names, sets, on;
    for (int i = 0; i < Keys.size(); ++i) {
        names << QStringLiteral("k%1").arg(i);
        on << (Keys[i].contains('(') ? Keys[i] : "t." + Keys[i]) + " = v.k" + QString::number(i);
    }
    for (int i = 0; i < Columns.size(); ++i) {
        const TKeyedColumn& c = Columns[i];
        const QString name = QStringLiteral("c%1").arg(i);
        names << name;
        const QString value = c.SqlType.isEmpty() ? "v." + name : "CAST(v." + name + " AS " + c.SqlType + ")";
        QString assign = c.Assign;
        assign.replace(QStringLiteral("{v}"), value).replace(QStringLiteral("{t}"), "t." + c.Name);
        sets << c.Name + " = " + assign;
    }
    for (const TSqlFragment& chunk : ValueChunks(ADialect, Rows, perRow)) {
        const QString values = chunk.Sql + " AS v(" + names.join(", ") + ")";
        items << TSqlBatchItem{
            ADialect.updateFromSource(Table, QStringLiteral("t"), sets, values, on.join(" AND "), Guard),
            chunk.Params};
    }
    return items;
}

QList<TSqlBatchItem> TBookMatch::MappingStatements(const QList<TPendingBookMapping>& AMappings) {
    // One row per (ERP book, company), as the table's unique index is; the last one wins.
    QHash<QString, int> seen;
    QList<TPendingBookMapping> rows;
    for (const TPendingBookMapping& m : AMappings) {
        const QString key = m.LBookID.toCaseFolded() + QChar(0x1f) + m.CompanyID.toCaseFolded();
        if (seen.contains(key)) {
            rows[seen[key]] = m;
        } else {
            seen.insert(key, static_cast<int>(rows.size()));
            rows << m;
        }
    }
    if (rows.isEmpty())
        return {};
    const SqlDialect& dialect = SqlDialectFor(DataBaseEngine);
    const QString table = DataTable->GetKX_BOOK_MAPPING();
    // A null company counts as empty; a found link takes the platform book and ISBN, keeping its flag.
    TKeyedUpdate update{table,
                        {QStringLiteral("LBOOK_ID"), QStringLiteral("COALESCE(t.Company_ID, '')")},
                        {{QStringLiteral("RBOOK_ID"), {}}, {QStringLiteral("EXT_ISBN"), {}}},
                        {},
                        {}};
    for (const TPendingBookMapping& m : rows)
        update.Rows << QVariantList{m.LBookID, m.CompanyID, m.RBookID, m.ExtISBN};
    QList<TSqlBatchItem> items = update.Statements(dialect);
    // The missing ones are inserted from the same derived table.
    QList<QVariantList> values;
    for (const TPendingBookMapping& m : rows)
        values << QVariantList{m.LBookID, m.CompanyID, m.RBookID, m.ExtISBN, m.Flag};
    for (const TSqlFragment& chunk : ValueChunks(dialect, values, 5))
        items << TSqlBatchItem{
            "INSERT INTO " + table +
                " (LBOOK_ID, Company_ID, RBOOK_ID, EXT_ISBN, Flag) SELECT v.l, v.c, v.r, v.e, v.f "
                "FROM " +
                chunk.Sql + " AS v(l, c, r, e, f) WHERE NOT EXISTS (SELECT 1 FROM " + table +
                " AS t WHERE t.LBOOK_ID = v.l AND COALESCE(t.Company_ID, '') = v.c)",
            chunk.Params};
    return items;
}

} // namespace tessaro
