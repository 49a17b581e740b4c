/*
 * Turns documents held in a main and a detail dataset into claimed database rows, so that two runs
 * cannot both create the same one. A claim is a conditional UPDATE that succeeds only while the
 * document is still open; CreateOneTable runs it and the caller's writes in one transaction and
 * notes the id after the commit. DelHasCreateTable then uses the noted ids to drop the finished
 * documents from both datasets. Lookups by key go through sorted indexes that are cached per
 * dataset and rebuilt when its revision changes. The work class at the end keeps its results per
 * thread, so they must be read on the thread that set them.
 */
#include "business/CreateTableUtils.h"

#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <numeric>
#include <soci/soci.h>
#include <string>

namespace tessaro {

// Owns the installed worker and is null until one is assigned.
std::unique_ptr<TCreateTableWorkBase> CreateTableWork;

namespace {

/// Runs a statement with text values bound in order; the number of rows it changed.
long long ExecuteCounted(TADOConnection& ASession, const QString& ASql, const QStringList& AValues) {
    // soci binds by reference, so every text is converted before the first bind and the vector
    // must not change until the statement has run.
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(AValues.size()));
    for (const QString& value : AValues)
        values.push_back(value.toStdString());
    try {
        soci::statement statement(ASession);
        for (std::string& value : values)
            statement.exchange(soci::use(value));
        statement.alloc();
        statement.prepare(ASql.toStdString(), soci::details::st_one_time_query);
        statement.define_and_bind();
        // Counted before execution, so a statement that fails on the server is counted as well.
        CountDBCommands();
        statement.execute(true);
        return statement.get_affected_rows();
    } catch (const std::exception& e) {
        // Database errors leave here as EDBError with a title in front of the driver's text, so
        // callers need not know soci's exception types.
        throw EDBError(DBFailureTitle(e) + ":" + QString::fromUtf8(e.what()));
    }
}

// Moves the cursor to the record and leaves it there; callers that must not disturb the dataset
// hold a TCursorKeeper around it.
QString TrimmedText(Dataset& AData, int ARecNo, int AColumn) {
    AData.SetRecNo(ARecNo);
    return AData.Fields(AColumn).AsString().trimmed();
}

/// Puts a dataset's cursor back where it was, however the walk ends.
class TCursorKeeper {
public:
    explicit TCursorKeeper(Dataset& AData) : m_data(AData), m_recNo(AData.RecNo()) {}
    // The position is kept as a record number, not as a row. A number that no longer fits, such as
    // 5 after the dataset shrank to 3 records, sends the cursor to the first row.
    ~TCursorKeeper() {
        if (m_recNo > 0 && m_recNo <= m_data.RecordCount())
            m_data.SetRecNo(m_recNo);
        else
            m_data.First();
    }
    TCursorKeeper(const TCursorKeeper&) = delete;
    TCursorKeeper& operator=(const TCursorKeeper&) = delete;

private:
    Dataset& m_data;
    int m_recNo;
};

} // namespace

// TCreateTableBase

TCreateTableBase::TCreateTableBase(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection*,
                                   TProgressDisplay* AProgressBar)
    : MainDataSet(&AMainDataSet), DetailDataSet(&ADetailDataSet), ProgressBar(AProgressBar) {}

TCreateTableBase::~TCreateTableBase() = default;

// When DoCreateTable returns false the cleanup is skipped: both datasets keep their rows and
// CreatedIDs is not renewed.
bool TCreateTableBase::CreateTable() {
    if (!DoCreateTable())
        return false;
    return DelHasCreateTable();
}

QString TCreateTableBase::GetOpDeptID() {
    return {};
}

bool TCreateTableBase::DoCreateTable() {
    return false;
}

// Removes the committed documents and their lines from the datasets; the database is not touched.
// Main keys must match a committed id exactly after trimming, while lines are matched without
// regard to case: committed "A1" removes the main row " A1 " and also lines keyed "a1". True is
// returned even when no row qualified.
bool TCreateTableBase::DelHasCreateTable() {
    try {
        if (ProgressBar) {
            ProgressBar->SetVisible(true);
            ProgressBar->SetMax(MainDataSet->RecordCount());
            ProgressBar->SetPosition(0);
        }
        const QSet<QString> committed(m_committed.cbegin(), m_committed.cend());
        QSet<QString> keys;
        QStringList ids;
        MainDataSet->First();
        DetailDataSet->First();
        while (!MainDataSet->IsEmpty() && !MainDataSet->Eof()) {
            if (ProgressBar)
                ProgressBar->SetPosition(ProgressBar->Position() + 1);
            const QString key = MainDataSet->FieldByName(TableIDField).AsString().trimmed();
            // A document the run did not create stays listed where the caller shows it.
            if (!committed.contains(key)) {
                MainDataSet->Next();
                continue;
            }
            keys.insert(key.toLower());
            ids << key;
            // There is no Next after this, because the loop relies on Delete leaving the cursor on
            // the following row; an extra step would skip a document.
            MainDataSet->Delete();
        }
        MainDataSet->First();
        if (!DetailDataSet->IsEmpty()) {
            // Looked up once; the predicate ignores its argument and reads this field for
            // whichever row DeleteWhere is testing.
            const Field& detailKey = DetailDataSet->FieldByName(TableIDField);
            DetailDataSet->DeleteWhere(
                [&](const Dataset&) { return keys.contains(detailKey.AsString().trimmed().toLower()); });
        }
        // Lists the ids in the order of the main rows, not of the commits; a committed id without
        // a main row does not appear.
        CreatedIDs = ids.join(u',');
        if (ProgressBar)
            ProgressBar->SetVisible(false);
        return true;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(Connection, LogKey("DelHasCreateTable"), QStringLiteral("DelHasCreateTable"),
                           "更新为已生成状态" + TableType, QString::fromUtf8(e.what()), true);
        return false;
    }
}

QString TCreateTableBase::GetMemo(const QString& AText, int AMaxLen) {
    return GetSubStr(AText, AMaxLen);
}

// Builds the SET and WHERE texts together with their values. The values must stay in the order in
// which the placeholders appear, SET first and then WHERE, so a new condition needs its text and
// its value added at the same point.
TCreateTableBase::TClaim TCreateTableBase::ClaimParts(const QString& ATableID, const QString& ANow) const {
    // Column names cannot be bound as parameters and are spliced into the SQL text, so each passes
    // checkName first.
    for (const QString& column : {TableIDField, StateField, UpdateTimeField})
        SqlDialect::checkName(column);
    // Only a document nobody has taken yet: processed, deleted or otherwise changed ones stay as they are.
    TClaim claim;
    claim.Set = StateField + " = :state, " + UpdateTimeField + " = :now";
    claim.Values = {QStringLiteral("2"), ANow};
    if (ReportResult != 0) {
        // Owed with the document in the same commit, so that a crash before the report loses nothing.
        claim.Set += QStringLiteral(", ReportType = :rtype, ReportResult = :rresult");
        claim.Values << TableType << QString::number(ReportResult);
    }
    // A claim writes state 2, which this condition no longer accepts, so a second claim of the
    // same document changes no row.
    claim.Where = TableIDField + " = :id AND (" + StateField + " IS NULL OR " + StateField + " = :open)";
    claim.Values << ATableID << QStringLiteral("0");
    for (const QString& flag : ClaimOpenFields) {
        SqlDialect::checkName(flag);
        // The number of values so far makes each placeholder name unique. Without a report the
        // first flag becomes :f4, after state, time, id and open state; with a report it becomes
        // :f6.
        claim.Where += " AND " + flag + " = :f" + QString::number(claim.Values.size());
        claim.Values << QStringLiteral("0");
    }
    // A NULL Analysed counts as 1 and a NULL DataError as no error, so only an explicit 0 or a
    // stored error text blocks the claim.
    if (ClaimAnalysedOnly)
        claim.Where += QStringLiteral(" AND COALESCE(Analysed, 1) <> 0 AND COALESCE(DataError, '') = ''");
    // Not used in the claim itself, but both callers splice this name into their SQL after calling
    // here.
    if (!DetailStateField.isEmpty())
        SqlDialect::checkName(DetailStateField);
    return claim;
}

// Runs in the caller's session and does not commit. The number of changed header rows decides:
// none means the document is missing, already taken or barred by a condition, and the lines are
// then left alone.
bool TCreateTableBase::ClaimTable(TADOConnection& ASession, const QString& ATableID, const QString& ANow) {
    const TClaim claim = ClaimParts(ATableID, ANow);
    if (ExecuteCounted(ASession, "UPDATE " + MainTableName + " SET " + claim.Set + " WHERE " + claim.Where,
                       claim.Values) < 1)
        return false;
    // The lines carry no state condition of their own, since winning the header already settled
    // who owns the document.
    if (!DetailStateField.isEmpty())
        ExecuteCounted(ASession,
                       "UPDATE " + DetailTableName + " SET " + DetailStateField + " = :state WHERE " +
                           TableIDField + " = :id",
                       {QStringLiteral("2"), ATableID});
    return true;
}

// Puts the claim and the reading of the document into one command. With no report, no open flags
// and a line state column, the values are "2", the time, the id, "0", "2" and the id again;
// without that column the second "2" drops out.
TSqlBatchItem TCreateTableBase::ClaimReadCommand(const SqlDialect& ADialect, const QString& ATableID,
                                                 const QString& ANow, const QString& ACreatedNoSql,
                                                 const QString& ALineOrder) const {
    const TClaim claim = ClaimParts(ATableID, ANow);
    TClaimReadParts parts{MainTableName, DetailTableName, TableIDField, claim.Set, claim.Where, {},
                          ACreatedNoSql, ALineOrder};
    TSqlParams values;
    for (const QString& value : claim.Values)
        values << value;
    if (!DetailStateField.isEmpty()) {
        parts.LineSet = DetailStateField + " = :dstate";
        values << QStringLiteral("2");
    }
    values << ATableID;
    return {ADialect.claimAndRead(parts), values};
}

// Does not note the id as created. A caller that finishes the document has to call AddCreatedID
// itself, or DelHasCreateTable will leave the row listed.
bool TCreateTableBase::ClaimAndRead(TCustomerConn& AConn, const SqlDialect& ADialect, const QString& ATableID,
                                    const QString& ANow, const QString& ACreatedNoSql,
                                    const QString& ALineOrder, std::unique_ptr<Dataset>& AHeader,
                                    std::unique_ptr<Dataset>& ALines) {
    const TSqlBatchItem command = ClaimReadCommand(ADialect, ATableID, ANow, ACreatedNoSql, ALineOrder);
    // The header's columns end with tessaro_created_no, the line's follow up to tessaro_line.
    return DBAccess->OpenPreparedSplit(AConn, command.Sql, command.Params,
                                       QStringLiteral("tessaro_created_no"), AHeader, ALines);
}

// False means the claim was refused, not that an error occurred. An exception from AWrite passes
// to the caller before the commit, so the claim is undone with the writes and the id is not noted.
bool TCreateTableBase::CreateOneTable(const QString& ATableID, const QString& ANow,
                                      const std::function<void(TADOConnection&)>& AWrite) {
    // Declared before the transaction so that it is destroyed after it: a rollback on the way out
    // still has its session.
    TPooledConn conn;
    TADOConnection& session = conn.Session();
    TSessionTransaction transaction(session); // rolled back unless committed
    // The claim comes first, so AWrite never runs for a document that another run has taken.
    if (!ClaimTable(session, ATableID, ANow)) {
        transaction.Rollback();
        return false;
    }
    if (AWrite)
        AWrite(session);
    transaction.Commit();
    // Noted only after the commit, because DelHasCreateTable deletes rows on the strength of this
    // list.
    AddCreatedID(ATableID);
    return true;
}

// Trimmed because DelHasCreateTable compares it with trimmed keys; the case is kept and matters
// there.
void TCreateTableBase::AddCreatedID(const QString& ATableID) {
    m_committed << ATableID.trimmed();
}

// Only reads the interruption flag of the current thread; a running loop has to ask and end by
// itself.
bool TCreateTableBase::StopRequested() {
    const QThread* thread = QThread::currentThread();
    return thread && thread->isInterruptionRequested();
}

// Joins the first text, the document number and the second text in that order. A blank number
// drops its label too, and the length limit is applied last, to the whole text including the fixed
// prefix.
QString TCreateTableBase::MakeMemo(const QString& AText1, const QString& AText2, int AMaxLen,
                                   const QString& ATableNo) {
    QString memo = "Tessaro数据 " + AText1;
    if (!ATableNo.trimmed().isEmpty())
        memo += " Tessaro单号:" + ATableNo;
    memo += " " + AText2;
    return GetMemo(memo, AMaxLen);
}

// One quoted item per accepted row, in row order, with duplicates and blank values kept. ATake
// gets no row: it is called with the cursor on the row in question and must read the dataset
// itself. No accepted row gives an empty text, which a caller must handle before placing it in an
// IN list.
QString TCreateTableBase::QuotedList(Dataset& AData, const QString& AField,
                                     const std::function<bool()>& ATake) {
    if (AData.IsEmpty())
        return {};
    const SqlDialect& dialect = CurrentSqlDialect();
    const TCursorKeeper keep(AData);
    const Field& field = AData.FieldByName(AField);
    QStringList items;
    for (AData.First(); !AData.Eof(); AData.Next())
        if (!ATake || ATake())
            items << dialect.quoteLiteral(field.AsString().trimmed());
    return items.join(u',');
}

QString TCreateTableBase::GetClientStr() {
    return QuotedList(*MainDataSet, PartnerIDField, {});
}

QString TCreateTableBase::GetBookID() {
    // Tested before the lookup, so that an empty dataset need not have the IsProblem column.
    if (DetailDataSet->IsEmpty())
        return {};
    const Field& problem = DetailDataSet->FieldByName(QStringLiteral("IsProblem"));
    return QuotedList(*DetailDataSet, BookIDField, [&] { return problem.AsString() == QLatin1String("1"); });
}

QString TCreateTableBase::GetBookIDByAll() {
    return QuotedList(*DetailDataSet, BookIDField, {});
}

// Returns the order of the records by the trimmed key columns, taken from the cache while the
// dataset's revision is unchanged. The column names are lowercased in the cache key, so spelling
// them in another case reuses the same index.
const TCreateTableBase::TSortedIndex& TCreateTableBase::SortedRows(Dataset& ARecordSet,
                                                                   const QStringList& AKeyFields) {
    TSortedIndex& index = m_sorted[{&ARecordSet, AKeyFields.join(u';').toLower()}];
    if (index.Revision == ARecordSet.Revision())
        return index; // unchanged since the order was built
    const TCursorKeeper keep(ARecordSet);
    std::vector<int> columns;
    for (const QString& name : AKeyFields)
        columns.push_back(ARecordSet.FieldByName(name).Index());
    const int count = ARecordSet.RecordCount();
    // The keys are copied out once, so sorting and searching need not move the cursor. Record
    // numbers start at 1, hence the minus one at each access.
    std::vector<QStringList> keys(static_cast<std::size_t>(count));
    for (int recNo = 1; recNo <= count; ++recNo)
        for (const int column : columns)
            keys[static_cast<std::size_t>(recNo - 1)] << TrimmedText(ARecordSet, recNo, column);
    std::vector<int> rows(static_cast<std::size_t>(count));
    // Sorts record numbers, not keys: keys B, A, A give the rows 2, 3, 1. The sort is stable, so
    // among equal keys the earliest record comes first and is the one a lookup finds.
    std::iota(rows.begin(), rows.end(), 1);
    // The scan's own comparison, so that a server collation or the caller's key order cannot hide a row.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const QStringList& ka = keys[static_cast<std::size_t>(a - 1)];
        const QStringList& kb = keys[static_cast<std::size_t>(b - 1)];
        for (qsizetype i = 0; i < ka.size(); ++i)
            if (const int c = CompareTextLocale(ka[i], kb[i]); c != 0)
                return c < 0;
        return false;
    });
    // Stored only once the sort has finished; an exception before this leaves the old revision in
    // place, and the next call builds again.
    index.Keys = std::move(keys);
    index.Rows = std::move(rows);
    index.Revision = ARecordSet.Revision();
    return index;
}

namespace {

/// The first record of the sorted index whose keys equal the values; 0 when none does.
int FindSorted(const std::vector<QStringList>& AKeys, const std::vector<int>& ARows,
               const QStringList& AValues) {
    // Negative when the record sorts before the wanted values. It must use the same comparison as
    // the sort in SortedRows, or the binary search could miss rows.
    const auto compare = [&](int recNo) {
        const QStringList& keys = AKeys[static_cast<std::size_t>(recNo - 1)];
        for (qsizetype i = 0; i < AValues.size(); ++i)
            if (const int c = CompareTextLocale(keys[i], AValues[i]); c != 0)
                return c;
        return 0;
    };
    // The 0 is a dummy search value, as compare already holds the wanted ones. For the rows 2, 3,
    // 1 over keys B, A, A, a search for A gives record 2; a result of 0 is free to mean no match
    // because records start at 1.
    const auto first =
        std::lower_bound(ARows.begin(), ARows.end(), 0, [&](int recNo, int) { return compare(recNo) < 0; });
    return first != ARows.end() && compare(*first) == 0 ? *first : 0;
}

} // namespace

// Returns the named columns of the first matching record, trimmed and joined by ";" in the order
// of the names. Values are not escaped, so one containing ";" shifts the parts after it. False
// leaves AValues empty.
bool TCreateTableBase::GetClientSalerInfo(Dataset& ARecordSet, const QString& AFieldNames,
                                          const QString& AKeyField, const QString& AKeyValue,
                                          QString& AValues) {
    AValues.clear();
    const QString key = AKeyValue.trimmed();
    if (key.isEmpty() || AFieldNames.trimmed().isEmpty() || ARecordSet.IsEmpty())
        return false;
    const TSortedIndex& index = SortedRows(ARecordSet, {AKeyField});
    const int recNo = FindSorted(index.Keys, index.Rows, {key});
    if (recNo == 0)
        return false;
    const TCursorKeeper keep(ARecordSet);
    QStringList values;
    for (const QString& name : AFieldNames.trimmed().split(u';'))
        values << TrimmedText(ARecordSet, recNo, ARecordSet.FieldByName(name).Index());
    AValues = values.join(u';');
    return true;
}

// Both keys must match, and among several matches the first record wins, so the order of the
// dataset decides which value is used. The caller cannot tell a missing match from a blank value:
// both give an empty text.
void TCreateTableBase::GetBookDiscountByHistroy(Dataset& ARecordSet, const QString& AValueField,
                                                const QString& AKey1Field, const QString& AKey2Field,
                                                const QString& AKey1Value, const QString& AKey2Value,
                                                QString& AValue) {
    AValue.clear();
    const QString key1 = AKey1Value.trimmed();
    const QString key2 = AKey2Value.trimmed();
    if (key1.isEmpty() || key2.isEmpty() || AValueField.trimmed().isEmpty() || ARecordSet.IsEmpty())
        return;
    const TSortedIndex& index = SortedRows(ARecordSet, {AKey1Field, AKey2Field});
    const int recNo = FindSorted(index.Keys, index.Rows, {key1, key2});
    if (recNo == 0)
        return;
    const TCursorKeeper keep(ARecordSet);
    AValue = TrimmedText(ARecordSet, recNo, ARecordSet.FieldByName(AValueField.trimmed()).Index());
}

// TCreateTableWorkBase

TCreateTableWorkBase::TCreateTableWorkBase() = default;
TCreateTableWorkBase::~TCreateTableWorkBase() = default;

// Like the three methods below, ignores its arguments and reports that nothing was created.
bool TCreateTableWorkBase::CreateTableXS(Dataset&, Dataset&, TProgressDisplay*) {
    return false;
}

bool TCreateTableWorkBase::CreateTableJH(Dataset&, Dataset&, TProgressDisplay*) {
    return false;
}

bool TCreateTableWorkBase::CreateTablePurchaseJH(Dataset&, Dataset&, TProgressDisplay*) {
    return false;
}

bool TCreateTableWorkBase::CreateTableXT(Dataset&, Dataset&, TProgressDisplay*) {
    return false;
}

// An empty order type counts as "0"; values other than "0" and "1" give an empty prefix, which
// callers must expect.
QString TCreateTableWorkBase::GetXSQZ() const {
    const QString orderType = OrderType;
    if (orderType.isEmpty() || orderType == QLatin1String("0"))
        return QStringLiteral("XS");
    if (orderType == QLatin1String("1"))
        return QStringLiteral("SD");
    return {};
}

// Unlike GetXSQZ this has no empty result: anything but "1" falls back to GR.
QString TCreateTableWorkBase::GetJHQZ() const {
    return QString(JHType) == QLatin1String("1") ? QStringLiteral("YD") : QStringLiteral("GR");
}

// Sees only what the calling thread stored; a thread that stored nothing gets an empty text.
QString TCreateTableWorkBase::CreatedIDs(TCreateTableKind AKind) const {
    std::lock_guard lock(m_lock);
    const auto it = m_ids.find(std::this_thread::get_id());
    return it == m_ids.end() ? QString() : it->second[static_cast<std::size_t>(AKind)];
}

// Replaces the text of one kind for the calling thread; its other kinds keep their values, so an
// earlier result stays until it is overwritten.
void TCreateTableWorkBase::SetCreatedIDs(TCreateTableKind AKind, const QString& AIDs) {
    std::lock_guard lock(m_lock);
    m_ids[std::this_thread::get_id()][static_cast<std::size_t>(AKind)] = AIDs;
}

// A thread that never set a result gets 1, not 0.
int TCreateTableWorkBase::ReportResult() const {
    std::lock_guard lock(m_lock);
    const auto it = m_reportResults.find(std::this_thread::get_id());
    return it == m_reportResults.end() ? 1 : it->second;
}

void TCreateTableWorkBase::SetReportResult(int AResult) {
    std::lock_guard lock(m_lock);
    m_reportResults[std::this_thread::get_id()] = AResult;
}

} // namespace tessaro
