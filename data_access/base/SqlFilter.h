#pragma once

#include "database/uDBUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace tessaro {

// Conditions and assignments of the generic access operations. Every value travels as a bound
// parameter; the SQL text holds only checked column names, fixed operators and "?" markers, which the
// statement builder numbers.

/// A column as a condition or assignment names it: "Name" or "alias.Name", optionally read with a
/// default in place of null. Raises EInvalidSqlName for anything else.
class TSqlColumn {
public:
    TSqlColumn(const QString& AName);
    TSqlColumn(const char* AName) : TSqlColumn(QString::fromUtf8(AName)) {}
    /// The column with null read as ADefault (COALESCE).
    static TSqlColumn NullAs(const QString& AName, const QVariant& ADefault);

    const QString& Name() const { return FName; }
    /// The column's SQL with "?" markers, its values appended to AParams.
    QString Sql(TSqlParams& AParams) const;
    int ParamCount() const { return FHasDefault ? 1 : 0; }

private:
    QString FName;
    QVariant FDefault;
    bool FHasDefault = false;
};

/// One rendered condition: SQL with "?" markers and the values in marker order.
struct TSqlFragment {
    QString Sql;
    TSqlParams Params;
};

/// A WHERE condition built from helpers. The empty filter stands for no condition (every row).
class TSqlFilter {
public:
    TSqlFilter() = default;

    /// Column = value; a null value gives "IS NULL".
    static TSqlFilter Equal(const TSqlColumn& AColumn, const QVariant& AValue);
    /// Column <> value; a null value gives "IS NOT NULL".
    static TSqlFilter NotEqual(const TSqlColumn& AColumn, const QVariant& AValue);
    /// Column IN (one marker per value); an empty list selects no row.
    static TSqlFilter In(const TSqlColumn& AColumn, const QVariantList& AValues);
    static TSqlFilter In(const TSqlColumn& AColumn, const QStringList& AValues);
    /// Column LIKE "%text%" with the text's own "%", "_", "[" and "!" taken literally.
    static TSqlFilter Contains(const TSqlColumn& AColumn, const QString& AText);
    /// The condition that holds for no row, for empty layouts.
    static TSqlFilter NoRow();
    /// A condition the code writes itself (never outside text), with "?" markers for AParams. Quoted
    /// literals in it stay as they are.
    static TSqlFilter Text(const QString& ASql, const TSqlParams& AParams = {});

    /// Both must hold; an empty side is left out.
    TSqlFilter operator&&(const TSqlFilter& AOther) const;
    /// Either holds; an empty side (every row) makes the whole filter empty.
    TSqlFilter operator||(const TSqlFilter& AOther) const;

    bool IsEmpty() const { return !FNode; }
    int ParamCount() const;
    /// The whole condition; empty SQL for the empty filter.
    TSqlFragment Render() const;
    /// The condition split so that no part binds more than AMaxParams values: the largest IN list that
    /// must hold for every row (the filter itself, or a term of its top-level AND) is cut into chunks,
    /// one part per chunk. Raises std::length_error when no such list can bring the count down.
    QList<TSqlFragment> RenderChunks(int AMaxParams) const;

    struct Node;

private:
    explicit TSqlFilter(std::shared_ptr<const Node> ANode) : FNode(std::move(ANode)) {}
    std::shared_ptr<const Node> FNode;
};

/// The SET list of an update: columns set to bound values or to another column of the same row.
class TSqlAssignments {
public:
    TSqlAssignments() = default;
    /// Column := value (null sets NULL).
    TSqlAssignments& Set(const TSqlColumn& AColumn, const QVariant& AValue);
    /// Column := the value of ASource in the same row.
    TSqlAssignments& SetColumn(const TSqlColumn& AColumn, const TSqlColumn& ASource);

    bool IsEmpty() const { return FItems.isEmpty(); }
    TSqlFragment Render() const;

private:
    struct Item {
        QString Column;
        QString Source; // empty: the value
        QVariant Value;
    };
    QList<Item> FItems;
};

/// The statement with every "?" outside quoted literals numbered as ":p1", ":p2", ...
QString NumberSqlMarkers(const QString& ASql);

} // namespace tessaro
