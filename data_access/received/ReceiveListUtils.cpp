/*
 * Builds the filter terms of document searches, opens result pages and the datasets of a download
 * run, writes platform status codes into rows, withdraws documents from an upload list and judges
 * replies. The term functions return an empty filter for blank input and are joined with &&, so a
 * search names only what the user filled in, plus the state. Values travel as bound parameters
 * beside "?" markers, which are numbered just before a statement runs. The dataset openers build
 * on one another: the structure openers read empty tables once and clone their layouts. The
 * functions that walk a dataset move its cursor.
 */
#include "received/ReceiveListUtils.h"

#include "CommonFunction.h"
#include "CommonXMLInfo.h"
#include "ConvertError.h"
#include "MessageRows.h"
#include "base/PurviewFilter.h"
#include "base/ReceiveTableCodes.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QHash>

namespace tessaro {

TSqlFilter ContainsTerm(const QString& AColumn, const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return {};
    // The column name goes into the SQL text, while the search text is bound as a value. Searching
    // for " 12 " binds "%12%".
    return TSqlFilter::Text(TSqlColumn(AColumn).Name() + QStringLiteral(" LIKE ?"),
                            {QStringLiteral("%") + text + QStringLiteral("%")});
}

TSqlFilter EqualTextTerm(const QString& AColumn, const QString& AText) {
    const QString text = AText.trimmed();
    return text.isEmpty() ? TSqlFilter() : TSqlFilter::Equal(AColumn, text);
}

// Each bound is added on its own, so a search may give a begin, an end, both or neither; with
// neither the filter stays empty.
TSqlFilter DateRangeTerms(const QString& AColumn, const QString& ABeginDate, const QString& AEndDate) {
    const TSqlColumn column(AColumn);
    TSqlFilter filter;
    if (!ABeginDate.trimmed().isEmpty()) {
        const TDateTime begin = QVStrToDateTime(ABeginDate.trimmed());
        // A date that formats to an empty text adds no condition, so that side of the range stays
        // open.
        if (!QVDateTimeToStr(begin, false).isEmpty())
            filter = filter &&
                     TSqlFilter::Text(column.Name() + QStringLiteral(" >= ?"), {QVariant::fromValue(begin)});
    }
    if (!AEndDate.trimmed().isEmpty()) {
        const TDateTime end = QVStrToDateTime(AEndDate.trimmed());
        // Half open, so that fractions of the last second of the day still count.
        if (!QVDateTimeToStr(end, false).isEmpty())
            filter = filter && TSqlFilter::Text(column.Name() + QStringLiteral(" < ?"),
                                                {QVariant::fromValue(GetDataAreaEnd(end))});
    }
    return filter;
}

int SearchStateCode(int AState) {
    // Any other value, such as 3 or -1, falls back to 0, so no input makes a search span several
    // states.
    return AState == 1 || AState == 2 ? AState : 0;
}

TSqlFilter DocumentSearchTerms(const TTableSearchCondition& ACondition, const QString& ANameColumn,
                               const QString& ATimeColumn, const QString& ANumberColumn,
                               const QString& AStateColumn) {
    // The name, date and number terms vanish when their inputs are blank, but the state term is
    // there every time: a search with nothing filled in still asks for a single state.
    return ContainsTerm(ANameColumn, ACondition.CompanyName) &&
           DateRangeTerms(ATimeColumn, ACondition.BeginDate, ACondition.EndDate) &&
           ContainsTerm(ANumberColumn, ACondition.TableNo) &&
           TSqlFilter::Equal(AStateColumn, SearchStateCode(ACondition.State));
}

void ClearOutputs(std::initializer_list<TDataSetPtr*> AOutputs) {
    // Clearing first means that if a later open throws, the caller holds null pointers and not the
    // rows of its previous search.
    for (TDataSetPtr* output : AOutputs)
        output->reset();
}

TSqlFilter PurviewTerm(const QString& AColumn) {
    return PurviewFilterOfOneStatement(AColumn, CurrentSqlDialect());
}

int SearchInteger(const QString& AText) {
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    // An empty text, letters and a number beyond the range of int all fail here. Surrounding
    // blanks are accepted, and the message quotes the text as it was given, untrimmed.
    if (!ok)
        throw EConvertError(("'" + AText + "' is not a valid integer value").toStdString());
    return value;
}

TDataSetPtr OpenPage(const QString& ASelect, const QString& AFrom, const TSqlFilter& AFilter,
                     const QString& AOrderBy, int APageNo, int APageSize) {
    const SqlDialect& dialect = CurrentSqlDialect();
    // A page of no rows still hands back the columns.
    const TSqlFilter filter = APageSize < 1 ? AFilter && TSqlFilter::NoRow() : AFilter;
    // Only the filter supplies parameters, so a "?" in ASelect, AFrom or AOrderBy would have no
    // value to go with it.
    const TSqlFragment where = filter.Render();
    const QString body = ASelect + QStringLiteral(" FROM ") + AFrom +
                         (where.Sql.isEmpty() ? QString() : " WHERE " + where.Sql);
    // Page 3 of 20 rows skips (3 - 1) x 20 = 40 rows; page 1 and anything below it start at row 0.
    const int offset = APageNo > 1 ? (APageNo - 1) * APageSize : 0;
    // A negative page size makes the offset negative: page 3 with size -5 gives -10, raised here
    // to 0. The size is raised to at least 1 to keep the statement valid; the filter already holds
    // back the rows in that case.
    const QString sql = dialect.selectPage(body, AOrderBy, std::max(0, offset), std::max(1, APageSize));
    return DBAccess->OpenDataSetEx(NumberSqlMarkers(sql), where.Params);
}

namespace {
// The downloads read past uncommitted work of other connections. The hint follows the alias.
QString NoLock(const QString& ATable, const QString& AAlias = {}) {
    // For table T with alias i the result is "T i" followed by the dialect's hint.
    return ATable + (AAlias.isEmpty() ? QString() : u' ' + AAlias) + CurrentSqlDialect().noLockHint();
}
} // namespace

void OpenEmptyStructures(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                         TDataSetPtr& AHeaders, TDataSetPtr& ALines) {
    AAccess.GetData(AHeaders, NoLock(AHeaderTable), TSqlFilter::NoRow());
    AAccess.GetData(ALines, NoLock(AItemTable), TSqlFilter::NoRow());
}

void OpenNewDocuments(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                      const QString& AKey, const QString& APartnerColumn, const QString& ALineIndex,
                      TDataSetPtr& AHeaders, TDataSetPtr& ALines) {
    const QString key = TSqlColumn(AKey).Name();
    // A null State counts as 0. The terms name the alias h, and the same filter serves both
    // queries below, so each of them must give the header table that alias.
    const TSqlFilter newDocuments =
        TSqlFilter::Equal(TSqlColumn::NullAs("h.State", 0), 0) && PurviewTerm("h." + APartnerColumn);
    AAccess.GetData(AHeaders, NoLock(AHeaderTable, QStringLiteral("h")), newDocuments);
    AHeaders->Sort(key);
    // The join applies the header conditions to the lines, so lines of processed, deleted or
    // hidden documents stay out. Selecting i.* keeps the header columns out of the line dataset.
    AAccess.GetDataEx(ALines,
                      NoLock(AItemTable, QStringLiteral("i")) + QStringLiteral(" INNER JOIN ") +
                          NoLock(AHeaderTable, QStringLiteral("h")) + QStringLiteral(" ON i.") + key +
                          QStringLiteral(" = h.") + key,
                      QStringLiteral("i.*"),
                      newDocuments && TSqlFilter::Equal(TSqlColumn::NullAs("i.DetailState", 0), 0));
    ALines->Sort(ALineIndex);
}

// An empty result tells the caller that the state has no display status, which a number such as 0
// would not make clear.
std::optional<int> DisplayStatus(int AState) {
    switch (AState) {
    case static_cast<int>(TReceiveState::New):
        return 1;
    case static_cast<int>(TReceiveState::Deleted):
        return 11;
    case static_cast<int>(TReceiveState::Processed):
        return 2;
    default:
        return std::nullopt;
    }
}

void OpenLoadStructures(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                        TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                        TDataSetPtr& ADataSet4) {
    OpenEmptyStructures(AAccess, AHeaderTable, AItemTable, ADataSet1, ADataSet2);
    // The clones need the first two datasets open, and they spare two further queries.
    ADataSet3 = ADataSet1->CloneLayout();
    ADataSet4 = ADataSet2->CloneLayout();
}

void OpenLoadStructuresEx(const TAccessBase& AAccess, const QString& AHeaderTable, const QString& AItemTable,
                          const QString& AKey, const QString& APartnerColumn, const QString& ALineIndex,
                          TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                          TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                          TDataSetPtr& ADataSet7) {
    // The item structure goes to dataset 3 here, not to dataset 2 as in OpenLoadStructures, so the
    // clones below take their layouts from 1 and 3.
    OpenEmptyStructures(AAccess, AHeaderTable, AItemTable, ADataSet1, ADataSet3);
    ADataSet2 = ADataSet1->CloneLayout();
    ADataSet4 = ADataSet1->CloneLayout();
    ADataSet5 = ADataSet3->CloneLayout();
    OpenNewDocuments(AAccess, AHeaderTable, AItemTable, AKey, APartnerColumn, ALineIndex, ADataSet6,
                     ADataSet7);
}

// The list has one entry per row, blank and repeated values included, so that positions match the
// rows.
QStringList FieldValues(Dataset& ADataSet, const QString& AFieldName) {
    QStringList values;
    {
        const TControlsDisabledScope quiet(ADataSet);
        const Field& field = ADataSet.FieldByName(AFieldName);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            values << field.AsString().trimmed();
    }
    // The inner block has ended, so the controls are on again when the cursor returns to the first
    // row.
    ADataSet.First();
    return values;
}

void ApplyPlatformStatus(Dataset& ADataSet, const QString& AKeyField, const QString& ATarget,
                         const QStringList& AIds, const QStringList& AStatuses,
                         const TStatusAccept& AAccept) {
    if (AIds.isEmpty())
        return;
    // Keys are lower-cased and the first entry wins: ids "A1", "a1" with statuses "3", "5" keep
    // "3". Ids beyond the end of the status list are ignored.
    QHash<QString, QString> first;
    for (qsizetype i = 0; i < AIds.size() && i < AStatuses.size(); ++i)
        if (!first.contains(AIds[i].toLower()))
            first.insert(AIds[i].toLower(), AStatuses[i]);
    const TControlsDisabledScope quiet(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const auto entry = first.constFind(ADataSet.FieldByName(AKeyField).AsString().toLower());
        // An empty first status also holds its id's place, so a later non-empty one for the same
        // id is not used and the row keeps its value.
        if (entry == first.constEnd() || entry->isEmpty())
            continue;
        Field& target = ADataSet.FieldByName(ATarget);
        // Without an AAccept function every non-empty status is written.
        if (AAccept && !AAccept(*entry, target.AsString()))
            continue;
        ADataSet.Edit();
        target.SetAsString(*entry);
        ADataSet.Post();
    }
}

// One walk removes the documents and lines from memory and collects one statement per document;
// the database is called once, after the walk.
void WithdrawFromUpload(Dataset& ADocuments, Dataset& ALines, const QString& AKeyField,
                        const QString& AMarkTable, const QString& AMarkKey) {
    const SqlDialect& dialect = CurrentSqlDialect();
    const QString markKey = TSqlColumn(AMarkKey).Name();
    QList<TSqlBatchItem> statements;
    ADocuments.First();
    ALines.First();
    while (!ADocuments.Eof()) {
        // A list without the IsSelect column counts as having nothing selected.
        const Field* flag = ADocuments.FindField(QStringLiteral("IsSelect"));
        if (!flag || !flag->AsBoolean()) {
            ADocuments.Next();
            continue;
        }
        // The id is copied before the row is deleted, because both the line removal and the
        // statement need it.
        const QString id = ADocuments.FieldByName(AKeyField).AsString();
        DeleteADODataSet(ALines, AKeyField, id.trimmed());
        // The id is bound at both places the upsert names it.
        statements << TSqlBatchItem{
            NumberSqlMarkers(dialect.upsert(AMarkTable, QStringLiteral("MarkFlag = 4"),
                                            markKey + QStringLiteral(", MarkFlag"), QStringLiteral("?, 4"),
                                            markKey + QStringLiteral(" = ?"))),
            {id, id}};
        ADocuments.Delete(); // the next row becomes current
    }
    ADocuments.First();
    ALines.First();
    // With nothing selected the database is not touched.
    if (!statements.isEmpty())
        DBAccess->ExcSqlBatch(statements, false);
}

bool CommResponseAccepted(bool AIsSuccess, const QString& AReply) {
    // A failed call or an empty reply is turned down before parsing.
    if (!AIsSuccess || AReply.isEmpty())
        return false;
    const TCommResponseInfo response(AReply, ErrorClass<TCommResponseInfoErr>);
    return response.IsSuccess() && response.CheckSuccessful();
}

} // namespace tessaro
