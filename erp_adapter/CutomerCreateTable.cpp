/*
 * Runs the creation of ERP documents from downloaded orders or returns, one database transaction
 * per document. DoCreateTable fixes the settings and time of the run, lets the subclass prefetch
 * its look-ups and then calls CreateDocument for each id: claim and read, BuildDocument, money
 * check, write, commit. Subclasses only collect statements in a TStatementList, which later
 * renders them as batched SQL. The document number may be unknown while rows are built; a mark
 * then stands in for it until WriteDocument. m_session points at the open document's session, so
 * look-ups made while building run inside its transaction.
 */
#include "CutomerCreateTable.h"

#include "CommonFunction.h"
#include "CommonFunctionDataset.h"
#include "CreatedMoneyCheck.h"
#include "Definition.h"
#include "MaxID.h"
#include "business/BaseInfoUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <soci/soci.h>
#include <thread>

namespace tessaro::erp {

namespace {

// The text the stock functions may answer with when they know no storage; it is treated like an
// empty answer.
const QString kUnknownStock = QStringLiteral("未知");

/// Clears the creator's session pointer when the document is done, however it ends.
class TSessionScope {
public:
    // Must be created before the document's transaction and after its connection: destruction runs
    // in reverse, so the rollback is over before the pointer is cleared, and the pointer is
    // cleared before the connection is given up.
    TSessionScope(soci::session*& ASlot, soci::session& ASession) : m_slot(ASlot) { m_slot = &ASession; }
    ~TSessionScope() { m_slot = nullptr; }
    TSessionScope(const TSessionScope&) = delete;
    TSessionScope& operator=(const TSessionScope&) = delete;

private:
    soci::session*& m_slot;
};

} // namespace

// TCreateRunSettings

TCreateRunSettings TCreateRunSettings::Take() {
    // The check at start-up may have met the database down and left the link settings unread.
    if (OtherSetinfo)
        OtherSetinfo->EnsureOtherSetLoaded();
    TCreateRunSettings settings;
    settings.Station = tessaro::Station.get().trimmed();
    settings.StockCode = tessaro::StockCode.get().trimmed();
    settings.OpID = tessaro::OpID.get().trimmed();
    settings.OpDepartID = tessaro::OpDepartID.get().trimmed();
    settings.VersionSerial = tessaro::VersionSerial.trimmed();
    settings.ERPVersion = tessaro::ERPVersion.trimmed();
    settings.IsLowVersion = tessaro::IsLowVersion;
    // A document without its station and operator would be a wrong one: none is made.
    if (settings.Station.isEmpty() || settings.OpID.isEmpty())
        throw EDBError(QStringLiteral("未设置物流单据站点或操作员，不生成单据"));
    return settings;
}

bool TCreateRunSettings::IsUX() const {
    return Is("U") || Is("X");
}

// TStatementList

void TStatementList::Insert(const QString& ATable, const QStringList& AColumns, const TSqlParams& AValues) {
    // Consecutive rows for the same table and columns share one part and so become one multi-row
    // insert. Only the last part is looked at, which keeps the order of execution the same as the
    // order of the calls.
    if (!m_parts.isEmpty() && m_parts.back().Table == ATable && m_parts.back().Columns == AColumns) {
        m_parts.back().Rows << AValues;
        return;
    }
    m_parts << TPart{ATable, AColumns, {AValues}, {}};
}

void TStatementList::Add(const QString& ASql, const TSqlParams& AValues) {
    // An empty table name is what marks a part as a plain statement; Items and VisitInserts both
    // rely on it.
    m_parts << TPart{{}, {}, {AValues}, ASql};
}

void TStatementList::Append(const TStatementList& AOther) {
    m_parts << AOther.m_parts;
}

// Plain statements are passed over, so money written through Add is not seen by CheckCreatedMoney.
void TStatementList::VisitInserts(
    const std::function<void(const QString&, const QStringList&, const TSqlParams&)>& AVisit) const {
    for (const TPart& part : m_parts)
        if (!part.Table.isEmpty())
            for (const TSqlParams& row : part.Rows)
                AVisit(part.Table, part.Columns, row);
}

const QString& TStatementList::NumberMark() {
    // Control characters: no ERP number or other value of a document holds them.
    static const QString mark = QStringLiteral("\u0001tessaro-number\u0001");
    return mark;
}

namespace {

/// The SQL with its AIndex-th placeholder (0-based, ":name" outside quotes) replaced by AText.
QString ReplacePlaceholder(const QString& ASql, int AIndex, const QString& AText) {
    int seen = 0;
    QChar quote;
    for (qsizetype i = 0; i < ASql.size(); ++i) {
        const QChar c = ASql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c != u':' || i + 1 >= ASql.size())
            continue;
        const QChar next = ASql[i + 1];
        if (next == u':' || next == u'=') {
            // Stepping over both characters keeps the second colon of "::text" from being read as
            // the start of a placeholder.
            ++i; // a cast or an assignment, not a placeholder
            continue;
        }
        if (!next.isLetterOrNumber() && next != u'_')
            continue;
        qsizetype end = i + 1;
        while (end < ASql.size() && (ASql[end].isLetterOrNumber() || ASql[end] == u'_'))
            ++end;
        if (seen++ == AIndex)
            return ASql.left(i) + AText + ASql.mid(end);
        // The loop's own increment then lands on the first character after the name.
        i = end - 1;
    }
    throw EDBError(QStringLiteral("statement has no placeholder %1: %2").arg(AIndex).arg(ASql));
}

bool IsNumberMark(const QVariant& AValue) {
    return AValue.typeId() == QMetaType::QString && AValue.toString() == TStatementList::NumberMark();
}

/// What a statement's text depends on: the plain statement or the insert's table, columns and rows, which of
/// its values are the number written in place, and that reference. The values themselves are bound.
struct TTextShape {
    QString Sql; ///< a plain statement; empty for an insert
    QString Table;
    QStringList Columns;
    qsizetype Rows = 0;
    QByteArray InPlace; ///< '1' for each value written as the reference
    QString Ref;
    bool operator==(const TTextShape&) const = default;
};

// Has to cover the same fields as the equality above; a new field that changes the text belongs in
// both, or one document would get another's SQL.
size_t qHash(const TTextShape& AShape, size_t ASeed = 0) {
    return qHashMulti(ASeed, AShape.Sql, AShape.Table, AShape.Columns, AShape.Rows, AShape.InPlace,
                      AShape.Ref);
}

/// The texts built for earlier documents of the thread: one per line count and kind, so that a document
/// builds none of its own.
QHash<TTextShape, QString>& TextCache() {
    constexpr qsizetype kMostTexts = 1024;
    thread_local QHash<TTextShape, QString> texts;
    // Emptied on entry only, so an iterator into the cache must not be held across another call of
    // TextCache. Being thread-local, it needs no lock.
    if (texts.size() > kMostTexts)
        texts.clear();
    return texts;
}

/// The values as bound: each number mark written in place (AShape.InPlace) left out, or bound as ANumber;
/// with neither it raises.
void BindValues(const TSqlParams& AValues, const QString& ANumberRef, const QString& ANumber,
                const QString& ASqlForError, TSqlParams& AParams, QByteArray& AInPlace) {
    // AInPlace gets one character for each value, while AParams gets only the values really bound.
    // With a reference given, the values (mark, 5, mark) yield "101" and the single parameter 5.
    for (const QVariant& value : AValues) {
        if (!IsNumberMark(value)) {
            AInPlace += '0';
            AParams << value;
        } else if (!ANumberRef.isEmpty()) {
            AInPlace += '1';
        } else if (!ANumber.isEmpty()) {
            AInPlace += '0';
            AParams << ANumber;
        } else {
            throw EDBError(QStringLiteral("document number not drawn: ") + ASqlForError);
        }
    }
}

/// The plain statement with each number mark among its values written as ANumberRef, or bound as ANumber.
TSqlBatchItem Numbered(const QString& ASql, const TSqlParams& AValues, const QString& ANumberRef,
                       const QString& ANumber) {
    TSqlBatchItem item;
    TTextShape shape;
    BindValues(AValues, ANumberRef, ANumber, ASql, item.Params, shape.InPlace);
    // Nothing is written in place, so the statement stays as it is and needs no cache entry.
    if (!shape.InPlace.contains('1')) {
        item.Sql = ASql;
        return item;
    }
    shape.Sql = ASql;
    shape.Ref = ANumberRef;
    QHash<TTextShape, QString>& texts = TextCache();
    if (const auto known = texts.constFind(shape); known != texts.cend()) {
        item.Sql = *known;
        return item;
    }
    QString sql = ASql;
    // Goes from the last value to the first because each replacement removes a placeholder and
    // would shift the index of those after it. With marks at 0 and 2, replacing 0 first would
    // leave no placeholder with index 2. The values must match the statement's placeholders one to
    // one and in order.
    for (qsizetype i = shape.InPlace.size(); i-- > 0;)
        if (shape.InPlace[i] == '1')
            sql = ReplacePlaceholder(sql, static_cast<int>(i), ANumberRef);
    texts.insert(shape, sql);
    item.Sql = std::move(sql);
    return item;
}

} // namespace

// Renders the list in order. With ANumberRef the number marks become that SQL text, with ANumber
// they become bound values; with neither, a mark raises an error.
QList<TSqlBatchItem> TStatementList::Items(const SqlDialect& ADialect, const QString& ANumberRef,
                                           const QString& ANumber) const {
    QList<TSqlBatchItem> items;
    QHash<TTextShape, QString>& texts = TextCache();
    for (const TPart& part : m_parts) {
        if (part.Table.isEmpty()) {
            items << Numbered(part.Sql, part.Rows.front(), ANumberRef, ANumber);
            continue;
        }
        const int columns = std::max<int>(1, static_cast<int>(part.Columns.size()));
        // Rows per command, counted on all columns including those written in place. Both ways of
        // passing the number therefore split the rows at the same places, which WriteDocument
        // depends on. With a limit of 2100 and 8 columns this is 2099 / 8 = 262 rows, so 600 rows
        // become commands of 262, 262 and 76.
        const int perCommand = std::clamp((ADialect.maxBoundParameters() - 1) / columns, 1, 1000);
        for (qsizetype first = 0; first < part.Rows.size(); first += perCommand) {
            const qsizetype last = std::min<qsizetype>(part.Rows.size(), first + perCommand);
            TSqlBatchItem item;
            TTextShape shape{{}, part.Table, part.Columns, last - first, {}, ANumberRef};
            for (qsizetype r = first; r < last; ++r)
                BindValues(part.Rows[r], ANumberRef, ANumber, part.Table, item.Params, shape.InPlace);
            // Without a mark the reference has no influence on the text, so clearing it lets such
            // inserts share one cache entry.
            if (!shape.InPlace.contains('1'))
                shape.Ref.clear();
            if (const auto known = texts.constFind(shape); known != texts.cend()) {
                item.Sql = *known;
            } else {
                // Each value's marker counts every value of the command, the ones written in place too.
                QString sql = "INSERT INTO " + part.Table + " (" + part.Columns.join(", ") + ") VALUES ";
                // Runs through the whole command, not per row, because it is also the index into
                // shape.InPlace. Markers may thus have gaps: a mark in first place makes the row
                // start with the reference followed by :v1.
                qsizetype value = 0;
                for (qsizetype r = first; r < last; ++r) {
                    sql += r == first ? QStringLiteral("(") : QStringLiteral(", (");
                    for (qsizetype c = 0; c < part.Rows[r].size(); ++c, ++value) {
                        if (c > 0)
                            sql += QStringLiteral(", ");
                        if (shape.InPlace[value] == '1')
                            sql += ANumberRef;
                        else
                            sql += ":v" + QString::number(value);
                    }
                    sql += u')';
                }
                texts.insert(shape, sql);
                item.Sql = std::move(sql);
            }
            items << std::move(item);
        }
    }
    return items;
}

// TCutomerCreateTable

TCutomerCreateTable::TCutomerCreateTable(Dataset& AMainDataSet, Dataset& ADetailDataSet,
                                         TADOConnection* AConn, TProgressDisplay* AProgressBar)
    : TCreateTableBase(AMainDataSet, ADetailDataSet, AConn, AProgressBar),
      m_pause([](std::chrono::milliseconds AWait) { std::this_thread::sleep_for(AWait); }) {}

TCutomerCreateTable::~TCutomerCreateTable() = default;

// Fills in the operator's department when the settings came without one, and keeps it both in the
// run's settings and in the global value, so later runs skip the query.
QString TCutomerCreateTable::GetOpDeptID() {
    if (!m_settings.OpDepartID.isEmpty() || m_settings.OpID.isEmpty())
        return m_settings.OpDepartID;
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("SELECT o_id, d_id FROM db_operators WHERE o_id = :o"), {m_settings.OpID});
    if (!rows->IsEmpty()) {
        m_settings.OpDepartID = Text(*rows, QStringLiteral("d_id"));
        OpDepartID = m_settings.OpDepartID;
    }
    return m_settings.OpDepartID;
}

bool TCutomerCreateTable::DoCreateTable() {
    TCreateTableBase::DoCreateTable();
    if (MainDataSet->IsEmpty())
        return false;
    try {
        // The order matters: the department query needs the operator from the settings, and
        // PrepareRun already works with both.
        m_settings = TCreateRunSettings::Take();
        GetOpDeptID();
        PrepareRun();
        // One server time serves all documents of the run, for the claim as well as for the ERP
        // input date.
        m_now = QVDateTimeToStr(GetServerDate(), false);
        MainDataSet->Sort(TableIDField);
        // The ids are gathered before the first document is made. Several header rows with the
        // same id lead to one document.
        QStringList ids;
        for (MainDataSet->First(); !MainDataSet->Eof(); MainDataSet->Next()) {
            const QString id = Text(*MainDataSet, TableIDField);
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
        MainDataSet->First();
        if (ProgressBar) {
            ProgressBar->SetVisible(true);
            ProgressBar->SetMax(static_cast<int>(ids.size()));
            ProgressBar->SetPosition(0);
        }
        for (const QString& id : ids) {
            if (StopRequested())
                break; // the documents not claimed yet stay for the next run
            // The result is not needed here: a refused or unclaimable document does not stop the
            // run. An exception does, and the ids after it are not tried.
            CreateDocument(id);
            if (ProgressBar)
                ProgressBar->SetPosition(ProgressBar->Position() + 1);
        }
    } catch (const std::exception& e) {
        // The failing document rolled back whole; those committed before it stay and are listed.
        CreateErrorLogInfo(Connection, LogKey("DoCreateTable"), QStringLiteral("DoCreateTable"),
                           Caption() + TableType, QString::fromUtf8(e.what()), true);
    }
    if (ProgressBar)
        ProgressBar->SetVisible(false);
    // True as soon as one document was committed, even if a later one failed.
    return !CommittedIDs().isEmpty();
}

bool TCutomerCreateTable::CreateDocument(const QString& ATableID) {
    TPooledConn conn;
    soci::session& session = conn.Session();
    const TSessionScope scope(m_session, session);
    TSessionTransaction transaction(session); // rolled back unless committed
    std::unique_ptr<Dataset> header, lines;
    // The claim belongs to the transaction opened above, so any failure before the commit releases
    // it together with everything else.
    if (!ClaimAndRead(conn.Conn(), conn.Dialect(), ATableID, m_now, CreatedNoSql(), LineOrder(), header,
                      lines)) {
        transaction.Rollback();
        return false;
    }
    if (!Text(*header, QStringLiteral("tessaro_created_no")).isEmpty()) {
        // Its ERP document exists already: only the mark commits, and the id is reported again.
        transaction.Commit();
        AddCreatedID(ATableID);
        return true;
    }
    TCreateDocument doc{session, conn.Dialect(), *header, *lines, ATableID, {}, {}, {}};
    doc.Conn = &conn.Conn();
    BuildDocument(doc);
    // The last guard, whatever fed this creator: no wrong money reaches the ERP.
    if (const QStringList faults = CheckCreatedMoney(doc.ERP); !faults.isEmpty()) {
        // Rolled back before the refusal is recorded; in the other order the rollback would also
        // undo the reason written to the header.
        transaction.Rollback();
        RefuseDocument(session, conn.Dialect(), ATableID, faults);
        return false;
    }
    WriteDocument(doc);
    transaction.Commit();
    // Reported only after the commit, so the list of created ids never names a document that was
    // rolled back.
    AddCreatedID(ATableID);
    return true;
}

// Logs the faults and, where ClaimAnalysedOnly is set, stores them in DataError. The condition on
// the state field leaves a header alone that has been given another state in the meantime.
void TCutomerCreateTable::RefuseDocument(soci::session& ASession, const SqlDialect& ADialect,
                                         const QString& ATableID, const QStringList& AFaults) {
    const QString reason = "单据 " + ATableID + ": " + AFaults.join(QStringLiteral("; "));
    CreateErrorLogInfo(Connection, LogKey("CheckCreatedMoney"), QStringLiteral("CheckCreatedMoney"),
                       Caption() + TableType, reason, true);
    // Kept visible with its reason and never claimed again; a table without the column keeps the log only.
    if (!ClaimAnalysedOnly)
        return;
    // The field name is joined into the SQL text and cannot be bound, hence the check of its form.
    SqlDialect::checkName(StateField);
    DBAccess->ExcSqlBatch(ASession, ADialect,
                          {{"UPDATE " + MainTableName + " SET DataError = :reason WHERE " + TableIDField +
                                " = :id AND (" + StateField + " IS NULL OR " + StateField + " = 0)",
                            {reason, ATableID}}});
}

// Either draws a real number at once in the document's session or returns the mark and defers the
// drawing to WriteDocument. A subclass calls it before building rows and puts the result in each
// place where the number belongs.
QString TCutomerCreateTable::DrawNumber(TCreateDocument& ADoc) {
    if (!MaxID->DrawsInCommand())
        return MaxID->GetMaxID(TableType, m_settings.Station, NumberKind(), {}, &ADoc.Session);
    ADoc.NumberInCommand = true;
    return TStatementList::NumberMark();
}

void TCutomerCreateTable::WriteDocument(TCreateDocument& ADoc) {
    TStatementList all = ADoc.ERP;
    // The local write-back comes after the ERP rows and shares their fate, since both run in the
    // caller's transaction.
    all.Append(ADoc.Local);
    if (!ADoc.NumberInCommand) {
        DBAccess->ExcSqlBatch(ADoc.Session, ADoc.Dialect, all.Items(ADoc.Dialect));
        return;
    }
    // The number is drawn by the command that writes the first statements; what would pass the engine's
    // parameter limit beside the call's own values follows with the number bound.
    const QList<TSqlBatchItem> inline_ = all.Items(ADoc.Dialect, MaxID->NumberRef(ADoc.Dialect));
    // Bound values left for document statements once the call that draws the number has its share.
    const int room = ADoc.Dialect.maxBoundParameters() - TMaxID::kMostCallValues;
    QList<TSqlBatchItem> first;
    qsizetype taken = 0;
    qsizetype params = 0;
    // Takes statements from the front until one no longer fits, and never skips ahead, so the
    // order of execution is kept. With room for 2000 values, a 13-value header and a line command
    // of 1834 fit; a second command of 1834 would make 3681 and ends the loop at taken = 2.
    for (; taken < inline_.size(); ++taken) {
        params += inline_[taken].Params.size();
        if (params > room)
            break;
        first << inline_[taken];
    }
    const TSqlBatchItem command = MaxID->DrawingCommand(ADoc.Dialect, TableType, m_settings.Station, first);
    MaxID->AwaitDrawing();
    // The same text for every document of a line count: the session keeps it prepared.
    const auto answer = ADoc.Conn ? DBAccess->OpenPrepared(*ADoc.Conn, command.Sql, command.Params)
                                  : DBAccess->OpenDataSet(ADoc.Session, command.Sql, command.Params);
    // From here on ADoc.Number is the real number; until then it holds the mark.
    ADoc.Number = MaxID->TakeNumber(*answer, TableType, m_settings.Station);
    // The list is rendered again with the number bound, and the statements already executed are
    // cut off by position. That works only because Items splits the rows identically in both
    // forms.
    if (taken < inline_.size())
        DBAccess->ExcSqlBatch(ADoc.Session, ADoc.Dialect,
                              all.Items(ADoc.Dialect, {}, ADoc.Number).mid(taken));
}

// The cache holds the function's raw answer, and the station's default storage is put in its place
// on each return. An empty cached answer is therefore an answer too and causes no second query.
QString TCutomerCreateTable::GetStockValue(const QString& ABookID) {
    const QString stock = m_inStock.contains(ABookID) ? m_inStock.value(ABookID) : ReadStock(false, ABookID);
    return stock.isEmpty() || stock == kUnknownStock ? m_settings.StockCode : stock;
}

QString TCutomerCreateTable::GetOutStockValue(const QString& ABookID) {
    const QString stock = m_outStock.contains(ABookID) ? m_outStock.value(ABookID) : ReadStock(true, ABookID);
    return stock.isEmpty() || stock == kUnknownStock ? m_settings.StockCode : stock;
}

namespace {

// Builds the call and adds its leading values in the order of their placeholders. ABook is SQL
// text, either a placeholder or a column, never a book id; a caller using a placeholder adds its
// value afterwards.
QString StockCall(const TCreateRunSettings& ASettings, bool AOut, const QString& ABook, TSqlParams& AParams) {
    AParams << ASettings.Station;
    if (AOut)
        return "dbo.uf_GetHistoryStock(:st, " + ABook + ", 1, '0', '0')";
    if (ASettings.IsUX()) {
        AParams << ASettings.OpID;
        return "dbo.uf_GetInStock(:st, :op, " + ABook + ")";
    }
    return "dbo.uf_GetInStock(:st, " + ABook + ")";
}

} // namespace

QString TCutomerCreateTable::ReadStock(bool AOut, const QString& ABookID) {
    TSqlParams params;
    const QString call = StockCall(m_settings, AOut, QStringLiteral(":h"), params);
    params << ABookID;
    // Within a document the query uses that document's session, otherwise a connection of its own.
    const auto rows = m_session ? DBAccess->OpenDataSet(*m_session, "SELECT " + call, params)
                                : DBAccess->OpenDataSet("SELECT " + call, params);
    const QString stock = rows->IsEmpty() ? QString() : rows->Fields(0).AsString().trimmed();
    (AOut ? m_outStock : m_inStock).insert(ABookID, stock);
    return stock;
}

// Fills the cache for many books with few queries. A book missing from db_product gets no entry,
// and GetStockValue then asks for it singly.
void TCutomerCreateTable::PrefetchStock(bool AOut, const QStringList& ABookIDs) {
    TSqlParams fixed;
    const QString call = StockCall(m_settings, AOut, QStringLiteral("p.h_id"), fixed);
    const auto rows = OpenInChunks(
        "SELECT p.h_id, " + call + " AS s_id FROM db_product p WHERE p.h_id IN (%1)", fixed, ABookIDs);
    QHash<QString, QString>& cache = AOut ? m_outStock : m_inStock;
    for (rows->First(); !rows->Eof(); rows->Next())
        cache.insert(rows->Fields(0).AsString().trimmed(), rows->Fields(1).AsString().trimmed());
}

QString TCutomerCreateTable::GetExceCode(const QString& ATableType, const QString& ACode) {
    // Waits before each code is requested, so a return of 30 lines that each need a code waits 30
    // times if a pause is set.
    CodePause();
    const QString sql = QStringLiteral("SELECT dbo.uf_GetExclusiveCode(:code)");
    const auto rows = m_session ? DBAccess->OpenDataSet(*m_session, sql, {ACode.toInt()})
                                : DBAccess->OpenDataSet(sql, TSqlParams{ACode.toInt()});
    return ATableType + (rows->IsEmpty() ? QString() : rows->Fields(0).AsString().trimmed());
}

QString TCutomerCreateTable::Token(bool AGuid) const {
    // A token source set on the object takes precedence over both the GUID and the random number.
    if (m_tokens)
        return m_tokens();
    return AGuid ? GetStrGuid() : QString::number(GetRandomCount(1));
}

void TCutomerCreateTable::CodePause() const {
    if (m_pause && m_codePause.count() > 0)
        m_pause(m_codePause);
}

// Compares without regard to case and keeps the first spelling in row order: "ab1", "AB1", "c2"
// gives "ab1", "c2". Empty values are dropped.
QStringList TCutomerCreateTable::Distinct(Dataset& AData, const QString& AField) {
    QStringList values;
    if (AData.IsEmpty() || AField.isEmpty())
        return values;
    QSet<QString> seen;
    const int recNo = AData.RecNo();
    for (AData.First(); !AData.Eof(); AData.Next()) {
        const QString value = Text(AData, AField);
        if (!value.isEmpty() && !seen.contains(value.toLower())) {
            seen.insert(value.toLower());
            values << value;
        }
    }
    // The scan moves the dataset's cursor, so it is put back for callers that are in the middle of
    // reading.
    if (recNo > 0)
        AData.SetRecNo(recNo);
    return values;
}

QString TCutomerCreateTable::InList(const QStringList& AValues, TSqlParams& AParams) {
    QStringList marks;
    for (const QString& value : AValues) {
        // Numbering continues after the values already present: with two fixed values the first
        // marker is :i2, so no name occurs twice.
        marks << ":i" + QString::number(AParams.size());
        AParams << value;
    }
    return marks.join(", ");
}

// Runs a query with an IN list in as many pieces as the parameter limit demands and joins the
// results. ASql must contain %1 for the list, after the placeholders of AFixed. An ORDER BY holds
// only within a piece. No values means no query and an empty dataset, not a null pointer.
std::unique_ptr<Dataset> TCutomerCreateTable::OpenInChunks(const QString& ASql, const TSqlParams& AFixed,
                                                           const QStringList& AValues,
                                                           soci::session* ASession) const {
    std::unique_ptr<Dataset> all;
    const int room =
        std::max(1, CurrentSqlDialect().maxBoundParameters() - static_cast<int>(AFixed.size()) - 1);
    for (qsizetype first = 0; first < AValues.size(); first += room) {
        TSqlParams params = AFixed;
        const QString sql = ASql.arg(InList(AValues.mid(first, room), params));
        auto rows =
            ASession ? DBAccess->OpenDataSet(*ASession, sql, params) : DBAccess->OpenDataSet(sql, params);
        MergeRows(all, std::move(rows));
    }
    return all ? std::move(all) : std::make_unique<Dataset>();
}

void TCutomerCreateTable::MergeRows(std::unique_ptr<Dataset>& AInto, std::unique_ptr<Dataset> ARows) {
    // A missing dataset or one without fields is simply replaced, which is how an empty look-up
    // gets its columns.
    if (!AInto || AInto->FieldCount() == 0) {
        AInto = std::move(ARows);
        return;
    }
    if (ARows->FieldCount() == 0)
        return;
    // Values are copied by position, so both datasets must come from queries with the same columns
    // in the same order.
    for (ARows->First(); !ARows->Eof(); ARows->Next()) {
        QVariantList values;
        for (int i = 0; i < ARows->FieldCount(); ++i)
            values << ARows->Fields(i).Value();
        AInto->AppendRecord(values);
    }
}

// The inner join drops clients whose salesperson is not among the operators; ClientSaler then
// finds nothing for them.
std::unique_ptr<Dataset> TCutomerCreateTable::OpenSalers(const QStringList& AClients,
                                                         soci::session* ASession) const {
    return OpenInChunks(
        QStringLiteral("SELECT A.C_ID, A.o_id, B.D_ID FROM db_clients A INNER JOIN db_operators B "
                       "ON A.O_ID = B.O_ID WHERE A.C_ID IN (%1) ORDER BY A.C_ID"),
        {}, AClients, ASession);
}

// On false the two results are left untouched, so the caller has to set its own fallback.
bool TCutomerCreateTable::ClientSaler(Dataset& ASalers, const QString& AClient, QString& ASaler,
                                      QString& ADepartment) {
    QString values;
    if (!GetClientSalerInfo(ASalers, QStringLiteral("o_id;D_ID"), QStringLiteral("C_ID"), AClient, values))
        return false;
    const QStringList parts = values.split(u';');
    ASaler = parts.value(0).trimmed();
    ADepartment = parts.value(1).trimmed();
    return true;
}

// Text that is no number counts as 1, the full price. A readable value outside 0 to 1 passes
// through unchanged and is caught later by CheckCreatedMoney.
Money TCutomerCreateTable::DiscountNumber(const QString& AText) {
    return Money::Parse(AText).value_or(Money::FromInt(1));
}

Money TCutomerCreateTable::Round2(Money AValue) {
    return AValue.Rounded(2);
}

// An empty field name or a field the dataset lacks gives zero money, which lets callers name
// optional columns.
Money TCutomerCreateTable::Number(Dataset& AData, const QString& AField) {
    if (AField.isEmpty())
        return {};
    const Field* field = AData.FindField(AField);
    return field ? FieldMoney(*field) : Money();
}

// Whole values are bound as integers and others as decimal text, never as floating point, so no
// cent is lost on the way: 12.00 is bound as 12, while 12.5 goes as text.
QVariant TCutomerCreateTable::Bound(Money AValue) {
    if (AValue.Units() % Money::Scale == 0)
        return QVariant(static_cast<qint64>(AValue.Units() / Money::Scale));
    return QVariant(AValue.ToText());
}

// Trimmed text of the current row; a field the dataset lacks reads as empty, just like a blank
// one.
QString TCutomerCreateTable::Text(Dataset& AData, const QString& AField) {
    if (AField.isEmpty())
        return {};
    const Field* field = AData.FindField(AField);
    return field ? field->AsString().trimmed() : QString();
}

} // namespace tessaro::erp
