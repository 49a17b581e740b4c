/*
 * Builds and runs the generic SQL of the access classes. The static builders turn a table name, a
 * column list or assignments, and a filter into one numbered statement per chunk, so that no
 * statement binds more parameters than the dialect allows. The public methods hand that list to
 * DBAccess, either as a batch or through OpenChunked, which gathers the rows of all chunks in one
 * dataset. Beside these stand the address builder for platform calls and the id lists read from
 * ticked or whole datasets. The virtual bodies at the end do nothing, so calling them leaves the
 * output datasets as they were.
 */
#include "base/AccessBaseUtils.h"

#include "MessageRows.h"
#include "TickedRows.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"

#include <QUrl>
#include <stdexcept>

namespace tessaro {

QString PlatformUrl(const QString& APath, const TUrlQuery& AQuery, bool ACompress) {
    QString url = www + APath + (ACompress ? wwwLogInUserOrPassCompress.get() : wwwLogInUserOrPass.get());
    // The first pair gets "?" only when neither the path nor the login text holds one already;
    // later pairs get "&". If the text so far holds a "?", the pair fellowType and 1 adds
    // "&fellowType=1". Only values are encoded, so a name must already be fit for a URL.
    bool hasQuery = url.contains(u'?');
    for (const auto& [name, value] : AQuery) {
        url += hasQuery ? u'&' : u'?';
        hasQuery = true;
        url += name + u'=' + UrlEncoded(value);
    }
    return url;
}

namespace {

const SqlDialect& Dialect() {
    return CurrentSqlDialect();
}

// An empty fragment yields no clause, and the statement then covers the whole table. A caller for
// which that is unacceptable must check the filter before rendering, as DeleteStatements does.
QString WhereClause(const TSqlFragment& AFilter) {
    return AFilter.Sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + AFilter.Sql;
}

// The values of the current row, to load into another dataset of the same columns.
QVariantList RowValues(const Dataset& ADataSet) {
    QVariantList values;
    values.reserve(ADataSet.FieldCount());
    // Values are taken by position, so the receiving dataset must have its columns in the same
    // order, as the chunks of one select do.
    for (int i = 0; i < ADataSet.FieldCount(); ++i)
        values << ADataSet.Fields(i).Value();
    return values;
}

// The ticked ids as stored; a column missing from a dataset with rows raises, as a walk over it does.
QStringList StoredTickedIds(Dataset& ADataSet, const QString& AFlagFieldName, const QString& AIDFieldName) {
    // The two lookups are made for their exception alone, before TickedIds runs; their results are
    // dropped.
    if (!ADataSet.IsEmpty()) {
        ADataSet.FieldByName(AFlagFieldName);
        ADataSet.FieldByName(AIDFieldName);
    }
    return TickedIds(ADataSet, AIDFieldName, AFlagFieldName, TIdText::AsStored);
}

} // namespace

QList<TSqlBatchItem> TAccessBase::SelectStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                   const QString& AFields, const TSqlFilter& AFilter,
                                                   int ATop) {
    QList<TSqlBatchItem> statements;
    for (const TSqlFragment& part : AFilter.RenderChunks(ADialect.maxBoundParameters())) {
        const QString body = AFields + QStringLiteral(" FROM ") + ATableName + WhereClause(part);
        // Each chunk gets the full limit, since any one of them may have to supply all the rows.
        // OpenChunked cuts the total afterwards.
        const QString sql = ATop > 0 ? ADialect.selectTop(ATop, body) : QStringLiteral("SELECT ") + body;
        // The numbering runs over the finished text, while only the filter's values are attached.
        // The column list and the table expression must therefore hold no markers of their own.
        statements << TSqlBatchItem{NumberSqlMarkers(sql), part.Params};
    }
    return statements;
}

// The first result becomes the output, and rows of later chunks are copied into it. An empty
// statement list gives a null pointer.
TDataSetPtr TAccessBase::OpenChunked(const QList<TSqlBatchItem>& AStatements, bool AEditable, int ATop) {
    TDataSetPtr result;
    for (const TSqlBatchItem& statement : AStatements) {
        TDataSetPtr part = AEditable ? DBAccess->OpenDataSetEx(statement.Sql, statement.Params)
                                     : DBAccess->OpenDataSet(statement.Sql, statement.Params);
        if (!result) {
            result = std::move(part);
            continue;
        }
        const TControlsDisabledScope quiet(*result);
        // The count is tested before each copy. With ATop 10, a first chunk of 7 rows and a second
        // of 8, three rows are copied and five left out; a third chunk would still be opened but
        // add nothing.
        for (part->First(); !part->Eof() && (ATop <= 0 || result->RecordCount() < ATop); part->Next())
            result->LoadRecord(RowValues(*part));
    }
    if (result)
        result->First();
    return result;
}

QList<TSqlBatchItem> TAccessBase::DeleteStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                   const TSqlFilter& AFilter) {
    // Thrown before any statement is built, so DeleteData has not touched the database at this
    // point.
    if (AFilter.IsEmpty())
        throw std::invalid_argument("DeleteData needs a condition: an empty one would delete every row");
    QList<TSqlBatchItem> statements;
    for (const TSqlFragment& part : AFilter.RenderChunks(ADialect.maxBoundParameters()))
        statements << TSqlBatchItem{
            NumberSqlMarkers(QStringLiteral("DELETE FROM ") + ATableName + WhereClause(part)), part.Params};
    return statements;
}

void TAccessBase::DeleteData(const QString& ATableName, const TSqlFilter& AFilter) const {
    const QList<TSqlBatchItem> statements = DeleteStatements(Dialect(), ATableName, AFilter);
    // A statement cut into chunks still deletes all of its rows or none.
    DBAccess->ExcSqlBatch(statements, statements.size() > 1);
}

void TAccessBase::GetData(TDataSetPtr& ADataSet, const QString& ATableName, const TSqlFilter& AFilter,
                          TADOConnection* AConn) const {
    GetDataEx(ADataSet, ATableName, QStringLiteral("*"), AFilter, AConn);
}

void TAccessBase::GetDataEx(TDataSetPtr& ADataSet, const QString& ATableName, const QString& AFields,
                            const TSqlFilter& AFilter, TADOConnection*, int ATop) const {
    // The limit is passed twice: the builder caps each chunk with it, and OpenChunked caps the sum
    // of the chunks.
    ADataSet = OpenChunked(SelectStatements(Dialect(), ATableName, AFields, AFilter, ATop), true, ATop);
}

void TAccessBase::GetRecordData(TDataSetPtr& ARecordSet, const QString& ATableName, const TSqlFilter& AFilter,
                                TADOConnection*) const {
    ARecordSet = OpenChunked(SelectStatements(Dialect(), ATableName, QStringLiteral("*"), AFilter), false, 0);
}

void TAccessBase::InsertData(const QString& ATableName, const QStringList& AFields,
                             const QVariantList& AValues, TADOConnection*) const {
    // Values are bound by position, the n-th marker standing for the n-th field, so the two lists
    // must be equally long. Fields a and b give "(a, b) VALUES (?, ?)" before the markers are
    // numbered.
    if (AFields.isEmpty() || AFields.size() != AValues.size())
        throw std::invalid_argument("InsertData needs one value per column");
    QStringList columns;
    QStringList markers;
    for (const QString& field : AFields) {
        columns << TSqlColumn(field).Name();
        markers << QStringLiteral("?");
    }
    // All three texts go in with a single arg call, so a percent sign inside one of them is not
    // taken for a place to fill.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(ATableName, columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    DBAccess->ExcSql(NumberSqlMarkers(sql), AValues, false);
}

void TAccessBase::UpdateData(const QString& ATableName, const TSqlAssignments& AAssignments,
                             const TSqlFilter& AFilter) const {
    const QList<TSqlBatchItem> statements = UpdateStatements(Dialect(), ATableName, AAssignments, AFilter);
    // As in DeleteData, an update cut into several chunks takes effect as a whole or not at all.
    DBAccess->ExcSqlBatch(statements, statements.size() > 1);
}

QList<TSqlBatchItem> TAccessBase::UpdateStatements(const SqlDialect& ADialect, const QString& ATableName,
                                                   const TSqlAssignments& AAssignments,
                                                   const TSqlFilter& AFilter) {
    if (AAssignments.IsEmpty())
        throw std::invalid_argument("UpdateData needs at least one assignment");
    const TSqlFragment set = AAssignments.Render();
    // Each chunk repeats the SET values, so their number is taken off the limit before the filter
    // is cut. With a limit of 2000 and 3 SET values, the filter may bind 1997 values per
    // statement.
    const int budget = ADialect.maxBoundParameters() - static_cast<int>(set.Params.size());
    QList<TSqlBatchItem> statements;
    // The SET values precede the filter's in the parameter list because their markers come first
    // in the text. An empty filter is accepted here, unlike in DeleteStatements.
    for (const TSqlFragment& part : AFilter.RenderChunks(budget))
        statements << TSqlBatchItem{NumberSqlMarkers(QStringLiteral("UPDATE ") + ATableName +
                                                     QStringLiteral(" SET ") + set.Sql + WhereClause(part)),
                                    set.Params + part.Params};
    return statements;
}

QString TAccessBase::GetIDStr(Dataset& ADataSet, const QString& AFieldName) const {
    QStringList ids;
    const TControlsDisabledScope quiet(ADataSet);
    ADataSet.First();
    // The field is looked up once and follows the cursor, so each pass reads the row then current.
    const Field& field = ADataSet.FieldByName(AFieldName);
    for (; !ADataSet.Eof(); ADataSet.Next())
        ids << field.AsString().trimmed();
    return QuotedIdList(ids);
}

QString TAccessBase::GetSelectID(Dataset& ADataSet, const QString& AFlagFieldName,
                                 const QString& AIDFieldName) const {
    const QString ids = StoredTickedIds(ADataSet, AFlagFieldName, AIDFieldName).join(u',');
    // Reached only when the list was built; the exception for a missing column skips this move.
    ADataSet.First();
    return ids;
}

QString TAccessBase::GetSelectIDStr(Dataset& ADataSet, const QString& AFlagFieldName,
                                    const QString& AIDFieldName) const {
    const QString ids = QuotedIdList(StoredTickedIds(ADataSet, AFlagFieldName, AIDFieldName));
    ADataSet.First();
    return ids;
}

void TOrderAccessBase::GetOrderData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                    const TTableSearchCondition&) {}
void TOrderAccessBase::GetOrderData(TDataSetPtr&, const TSqlFilter&) {}
void TOrderAccessBase::GetOrderItemData(TDataSetPtr&, const TSqlFilter&) {}
void TOrderAccessBase::GetLoadOrderData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&) {}
void TOrderAccessBase::GetLoadOrderDataEx(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                          TDataSetPtr&, TDataSetPtr&) {}

void TTHAccessBase::GetRejectData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                  const TTableSearchCondition&) {}
void TTHAccessBase::GetLoadRejectData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                      TADOConnection*) {}
void TTHAccessBase::GetLoadRejectDataEx(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                        TDataSetPtr&, TDataSetPtr&, TADOConnection*) {}

void TPXAccessBase::GetRationData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                  const TTableSearchCondition&) {}
void TPXAccessBase::GetLoadRationData(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                      TADOConnection*) {}
void TPXAccessBase::GetLoadRationDataEx(TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&, TDataSetPtr&,
                                        TDataSetPtr&, TDataSetPtr&, TADOConnection*) {}

// TBaseAccess::GetBookInfo calls this body first and then assigns both datasets itself.
void TBaseAccessBase::GetBookInfo(TDataSetPtr&, TDataSetPtr&, const TSqlFilter&, TADOConnection*) {}

} // namespace tessaro
