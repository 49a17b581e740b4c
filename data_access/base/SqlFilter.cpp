/*
 * Builds SQL conditions and SET lists as text with "?" markers beside a list of values in the same
 * order. A filter is a tree of shared, constant nodes; combining two filters makes a new node and
 * leaves both operands unchanged. Rendering walks the tree depth first and appends text and values
 * together, which keeps the n-th marker paired with the n-th value. RenderChunks repeats that walk
 * once per slice of one IN list when the values exceed a limit. NumberSqlMarkers finally turns the
 * markers of a complete statement into named ones.
 */
#include "base/SqlFilter.h"

#include "database/SqlDialect.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace tessaro {

// Names go into the SQL text and cannot be bound, so each part is checked here, before a column
// can be used. "c.State" gives two parts to check; "a.b.c" gives three and raises.
TSqlColumn::TSqlColumn(const QString& AName) : FName(AName.trimmed()) {
    const QStringList parts = FName.split(u'.');
    if (parts.size() > 2)
        throw EInvalidSqlName(AName);
    for (const QString& part : parts)
        SqlDialect::checkName(part);
}

TSqlColumn TSqlColumn::NullAs(const QString& AName, const QVariant& ADefault) {
    TSqlColumn column(AName);
    column.FDefault = ADefault;
    column.FHasDefault = true;
    return column;
}

QString TSqlColumn::Sql(TSqlParams& AParams) const {
    if (!FHasDefault)
        return FName;
    // The default is appended at the moment its marker is written, so callers must ask for the
    // column's SQL before they append their own values. For "COALESCE(State, ?) = ?" the default
    // comes first and the compared value second.
    AParams << FDefault;
    return QStringLiteral("COALESCE(%1, ?)").arg(FName);
}

struct TSqlFilter::Node {
    enum class Kind { Leaf, In, And, Or };
    Kind kind = Kind::Leaf;
    QString sql;                      // Leaf
    TSqlParams params;                // Leaf
    std::optional<TSqlColumn> column; // In
    QVariantList values;              // In
    std::vector<std::shared_ptr<const Node>> children;

    // Must count exactly what render() binds, since RenderChunks computes its slice size from it.
    // An empty IN list counts 0, even for a column with a default, because it renders as "1 = 0";
    // three values on such a column count 4.
    int paramCount() const {
        switch (kind) {
        case Kind::Leaf:
            return static_cast<int>(params.size());
        case Kind::In:
            return values.isEmpty() ? 0 : column->ParamCount() + static_cast<int>(values.size());
        default: {
            int n = 0;
            for (const auto& child : children)
                n += child->paramCount();
            return n;
        }
        }
    }
};

namespace {

using NodePtr = std::shared_ptr<const TSqlFilter::Node>;

NodePtr leaf(const QString& sql, const TSqlParams& params) {
    auto node = std::make_shared<TSqlFilter::Node>();
    node->sql = sql;
    node->params = params;
    return node;
}

// Renders the tree; `chunk` replaces the values of the IN node `target`.
void render(const TSqlFilter::Node& node, const TSqlFilter::Node* target, const QVariantList* chunk,
            TSqlFragment& out) {
    using Kind = TSqlFilter::Node::Kind;
    switch (node.kind) {
    case Kind::Leaf:
        out.Sql += node.sql;
        out.Params += node.params;
        return;
    case Kind::In: {
        // The target is recognised by its address, so a separate IN node with the same column and
        // values still renders its full list.
        const QVariantList& values = (&node == target) ? *chunk : node.values;
        // SQL has no valid "IN ()", so an empty list becomes a condition that is false for every
        // row.
        if (values.isEmpty()) {
            out.Sql += QStringLiteral("1 = 0");
            return;
        }
        out.Sql += node.column->Sql(out.Params) + QStringLiteral(" IN (");
        for (int i = 0; i < values.size(); ++i)
            out.Sql += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        out.Sql += u')';
        out.Params += values;
        return;
    }
    case Kind::And:
    case Kind::Or: {
        const QString joint = node.kind == Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        // The parentheses keep an OR group whole inside an AND, which would otherwise bind more
        // tightly.
        out.Sql += u'(';
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0)
                out.Sql += joint;
            render(*node.children[i], target, chunk, out);
        }
        out.Sql += u')';
        return;
    }
    }
}

// The largest IN list that every selected row must meet: the node itself or a term of nested ANDs.
const TSqlFilter::Node* largestConjunctIn(const TSqlFilter::Node& node) {
    using Kind = TSqlFilter::Node::Kind;
    if (node.kind == Kind::In)
        return &node;
    // Lists below an OR are not candidates: a row that meets the other branch would be selected
    // again by every slice.
    if (node.kind != Kind::And)
        return nullptr;
    const TSqlFilter::Node* best = nullptr;
    for (const auto& child : node.children) {
        const TSqlFilter::Node* candidate = largestConjunctIn(*child);
        // On equal sizes the first list found stays the choice.
        if (candidate && (!best || candidate->values.size() > best->values.size()))
            best = candidate;
    }
    return best;
}

TSqlFilter::Node combine(TSqlFilter::Node::Kind kind, const NodePtr& a, const NodePtr& b) {
    TSqlFilter::Node node;
    node.kind = kind;
    for (const NodePtr& side : {a, b}) {
        // A side of the same kind hands over its children instead of being nested, so (A AND B)
        // AND C becomes one node with three terms.
        if (side->kind == kind)
            node.children.insert(node.children.end(), side->children.begin(), side->children.end());
        else
            node.children.push_back(side);
    }
    return node;
}

// "column op ?", or the null test when the value is null.
NodePtr comparison(const TSqlColumn& AColumn, const QVariant& AValue, const char* AOperator,
                   const char* ANullTest) {
    TSqlParams params;
    const QString column = AColumn.Sql(params);
    // "= NULL" and "<> NULL" are never true in SQL, so a null value needs the null test. It binds
    // nothing itself; params then holds at most the column's default.
    if (AValue.isNull())
        return leaf(column + QLatin1String(ANullTest), params);
    params << AValue;
    return leaf(column + QLatin1String(AOperator) + QStringLiteral(" ?"), params);
}

} // namespace

TSqlFilter TSqlFilter::Equal(const TSqlColumn& AColumn, const QVariant& AValue) {
    return TSqlFilter(comparison(AColumn, AValue, " =", " IS NULL"));
}

TSqlFilter TSqlFilter::NotEqual(const TSqlColumn& AColumn, const QVariant& AValue) {
    return TSqlFilter(comparison(AColumn, AValue, " <>", " IS NOT NULL"));
}

TSqlFilter TSqlFilter::In(const TSqlColumn& AColumn, const QVariantList& AValues) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::In;
    node->column = AColumn;
    node->values = AValues;
    return TSqlFilter(node);
}

TSqlFilter TSqlFilter::In(const TSqlColumn& AColumn, const QStringList& AValues) {
    QVariantList values;
    values.reserve(AValues.size());
    for (const QString& value : AValues)
        values << value;
    return In(AColumn, values);
}

TSqlFilter TSqlFilter::Contains(const TSqlColumn& AColumn, const QString& AText) {
    QString pattern = QStringLiteral("%");
    for (const QChar c : AText) {
        if (c == u'%' || c == u'_' || c == u'[' || c == u'!')
            pattern += u'!';
        pattern += c;
    }
    pattern += u'%';
    TSqlParams params;
    const QString column = AColumn.Sql(params);
    params << pattern;
    return TSqlFilter(leaf(column + QStringLiteral(" LIKE ? ESCAPE '!'"), params));
}

TSqlFilter TSqlFilter::NoRow() {
    return TSqlFilter(leaf(QStringLiteral("1 = 0"), {}));
}

TSqlFilter TSqlFilter::Text(const QString& ASql, const TSqlParams& AParams) {
    if (ASql.trimmed().isEmpty())
        return {};
    // The parentheses let the text contain its own OR and still be joined to other conditions by
    // AND.
    return TSqlFilter(leaf(QStringLiteral("(%1)").arg(ASql.trimmed()), AParams));
}

TSqlFilter TSqlFilter::operator&&(const TSqlFilter& AOther) const {
    if (IsEmpty())
        return AOther;
    if (AOther.IsEmpty())
        return *this;
    return TSqlFilter(std::make_shared<Node>(combine(Node::Kind::And, FNode, AOther.FNode)));
}

TSqlFilter TSqlFilter::operator||(const TSqlFilter& AOther) const {
    if (IsEmpty() || AOther.IsEmpty())
        return {};
    return TSqlFilter(std::make_shared<Node>(combine(Node::Kind::Or, FNode, AOther.FNode)));
}

int TSqlFilter::ParamCount() const {
    return FNode ? FNode->paramCount() : 0;
}

TSqlFragment TSqlFilter::Render() const {
    TSqlFragment out;
    if (FNode)
        render(*FNode, nullptr, nullptr, out);
    return out;
}

QList<TSqlFragment> TSqlFilter::RenderChunks(int AMaxParams) const {
    const int total = ParamCount();
    // The empty filter also gives one part, with empty SQL, so a caller looping over the parts
    // still gets one pass.
    if (!FNode || total <= AMaxParams)
        return {Render()};
    const Node* target = largestConjunctIn(*FNode);
    // Values outside the target list, including its column's default, are repeated in every part
    // and reduce the room for the slice. With a limit of 100, one Equal value and 250 ids, total
    // is 251, fixed is 1 and perChunk is 99; the slices hold 99, 99 and 52 ids.
    const int fixed = target ? total - static_cast<int>(target->values.size()) : total;
    const int perChunk = AMaxParams - fixed;
    // Without room for at least one id per part the loop below could not advance.
    if (!target || perChunk < 1)
        throw std::length_error("the condition binds more values than the database accepts");
    QList<TSqlFragment> parts;
    for (qsizetype start = 0; start < target->values.size(); start += perChunk) {
        const QVariantList chunk = target->values.mid(start, perChunk);
        TSqlFragment out;
        render(*FNode, target, &chunk, out);
        parts << out;
    }
    return parts;
}

TSqlAssignments& TSqlAssignments::Set(const TSqlColumn& AColumn, const QVariant& AValue) {
    // Only the column's name is kept in the item, so a default would be lost without notice; a
    // COALESCE expression cannot be an assignment target either.
    if (AColumn.ParamCount() > 0)
        throw std::invalid_argument("an assignment sets a plain column");
    FItems << Item{AColumn.Name(), {}, AValue};
    return *this;
}

TSqlAssignments& TSqlAssignments::SetColumn(const TSqlColumn& AColumn, const TSqlColumn& ASource) {
    if (AColumn.ParamCount() > 0 || ASource.ParamCount() > 0)
        throw std::invalid_argument("an assignment copies a plain column");
    FItems << Item{AColumn.Name(), ASource.Name(), {}};
    return *this;
}

TSqlFragment TSqlAssignments::Render() const {
    TSqlFragment out;
    for (const Item& item : FItems) {
        if (!out.Sql.isEmpty())
            out.Sql += QStringLiteral(", ");
        // An empty Source marks a bound value; a column copy adds text but no parameter. Set("A",
        // 5) followed by SetColumn("B", "C") renders "A = ?, B = C" with the single value 5.
        if (item.Source.isEmpty()) {
            out.Sql += item.Column + QStringLiteral(" = ?");
            out.Params << item.Value;
        } else {
            out.Sql += item.Column + QStringLiteral(" = ") + item.Source;
        }
    }
    return out;
}

// Numbering starts at 1 on each call, so it has to run once over the joined statement, not over
// its fragments. "a = ? AND b = '?' AND c = ?" becomes "a = :p1 AND b = '?' AND c = :p2".
QString NumberSqlMarkers(const QString& ASql) {
    QString out;
    out.reserve(ASql.size() + 16);
    bool quoted = false;
    int number = 0;
    for (const QChar c : ASql) {
        if (c == u'\'')
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        if (c == u'?' && !quoted)
            out += QStringLiteral(":p%1").arg(++number);
        else
            out += c;
    }
    return out;
}

} // namespace tessaro
