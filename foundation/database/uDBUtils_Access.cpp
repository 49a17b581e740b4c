/*
 * Runs SQL over SOCI sessions for PostgreSQL and, through ODBC, SQL Server, turns datasets into
 * writes, and sorts server errors into kinds. Calls either borrow a pooled connection or work on
 * the caller's session, whose transaction they then join. A multi-row save reads the table's
 * column list, picks the matching dataset fields, copies the rows as text, splits them so that
 * keys do not repeat within a group, and per group creates, fills and applies a stage table. A
 * single-row save instead builds one statement with bound values. Commands sent are reported to
 * CountDBCommands, and the replaceable log writer is the state shared between threads, guarded by
 * a mutex.
 */
#include "CommonFunction.h"
#include "TickedRows.h"
#include "database/DatasetFromSql.h"
#include "database/StagedWrite.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <deque>
#include <optional>
#include <soci/odbc/soci-odbc.h>
#include <soci/postgresql/soci-postgresql.h>

namespace tessaro {

namespace {

// Guards g_logWriter, which one thread may replace while another is logging a failure.
std::mutex g_logLock;
// Empty until SetDBErrorLogWriter installs a writer; while it is empty, failures go to
// WriteDBErrorLog.
TDBErrorLogWriter g_logWriter;

// Reports a failure under a log id derived from the routine name. The writer and the fallback take
// the same arguments, so they are interchangeable.
void WriteErrorLog(const QString& routine, const QString& title, const QString& message) {
    TDBErrorLogWriter writer;
    {
        // The writer is copied under the lock and called after the lock is gone. Called while
        // locked, a writer that itself logs or replaces the writer would deadlock on this
        // non-recursive mutex, and a slow one would hold up other threads.
        std::lock_guard lock(g_logLock);
        writer = g_logWriter;
    }
    const QString logId = LogKey(routine);
    if (writer)
        writer(logId, routine, title, message, true);
    else
        WriteDBErrorLog(logId, routine, title, message, true);
}

// Picks the plainest text an exception offers. SOCI's what() can append context about the
// statement to the server's message, so get_error_message() is asked first; an EDBError gives its
// own message, and other exceptions fall back to what() read as UTF-8.
QString ServerMessage(const std::exception& e) {
    if (const auto* soci = dynamic_cast<const soci::soci_error*>(&e))
        return QString::fromStdString(soci->get_error_message()).trimmed();
    if (const auto* db = dynamic_cast<const EDBError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// Keeps bound values alive, at fixed addresses, until the statement has run.
class TBoundValues {
public:
    // Adds one use element per parameter, in list order. The elements carry no names, so SOCI
    // matches them to placeholders by position: the first value goes to the first placeholder in
    // the text, whatever that placeholder is called. It must run before the statement is prepared
    // and bound.
    void Bind(soci::statement& statement, const TSqlParams& params) {
        for (const QVariant& value : params) {
            // TDateTime is a custom metatype that the switch below has no case for, so without
            // this test it would reach the default branch and be bound as text.
            if (value.metaType() == QMetaType::fromType<TDateTime>()) {
                BindTime(statement, value.value<TDateTime>().toQDateTime());
                continue;
            }
            // A plain date is bound as midnight of that day, so that dates and times share one
            // binding path.
            if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
                BindTime(statement, value.typeId() == QMetaType::QDate
                                        ? QDateTime(value.toDate(), QTime(0, 0))
                                        : value.toDateTime());
                continue;
            }
            // NULL is carried by the indicator alone. A value is still pushed for a null
            // parameter, because SOCI needs an object of the right type to bind to.
            m_indicators.push_back(value.isNull() ? soci::i_null : soci::i_ok);
            soci::indicator& indicator = m_indicators.back();
            switch (value.typeId()) {
            case QMetaType::Bool:
                // Booleans travel as the integers 1 and 0, like the flags that the dataset writes
                // produce.
                m_integers.push_back(value.toBool() ? 1 : 0);
                statement.exchange(soci::use(m_integers.back(), indicator));
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                m_integers.push_back(value.toLongLong());
                statement.exchange(soci::use(m_integers.back(), indicator));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                m_reals.push_back(value.toDouble());
                statement.exchange(soci::use(m_reals.back(), indicator));
                break;
            default:
                // Types without a case of their own are sent as UTF-8 text, which leaves the
                // conversion to the column's type to the server.
                m_texts.push_back(value.toString().toStdString());
                statement.exchange(soci::use(m_texts.back(), indicator));
                break;
            }
        }
    }

private:
    // A value without a date (TDateTime "0", an invalid QDateTime) binds NULL, never a malformed time.
    void BindTime(soci::statement& statement, const QDateTime& at) {
        m_indicators.push_back(at.isValid() ? soci::i_ok : soci::i_null);
        // Zeroed first, so a NULL time still binds a defined structure. std::tm counts years from
        // 1900 and months from 0: 5 March 2024 becomes tm_year 124, tm_mon 2, tm_mday 5. It holds
        // whole seconds, so milliseconds are dropped.
        std::tm t{};
        if (at.isValid()) {
            t.tm_year = at.date().year() - 1900;
            t.tm_mon = at.date().month() - 1;
            t.tm_mday = at.date().day();
            t.tm_hour = at.time().hour();
            t.tm_min = at.time().minute();
            t.tm_sec = at.time().second();
        }
        m_times.push_back(t);
        statement.exchange(soci::use(m_times.back(), m_indicators.back()));
    }

    // Deques rather than vectors: the statement keeps references to the elements, and push_back on
    // a deque leaves existing elements where they are, while a growing vector would move them and
    // leave those references dangling.
    std::deque<soci::indicator> m_indicators;
    std::deque<long long> m_integers;
    std::deque<double> m_reals;
    std::deque<std::tm> m_times;
    std::deque<std::string> m_texts;
};

// A transaction whose begin, commit and rollback are counted as the commands they are.
class TCountedTransaction {
public:
    // The comma expression counts the command before soci::transaction's constructor sends the
    // begin, so a begin that fails is counted too.
    explicit TCountedTransaction(soci::session& session) : m_transaction((CountDBCommands(), session)) {}
    // The body runs before the member is destroyed, so the rollback is counted just ahead of being
    // sent.
    ~TCountedTransaction() {
        if (!m_committed)
            CountDBCommands(); // the rollback of soci::transaction's destructor
    }
    TCountedTransaction(const TCountedTransaction&) = delete;
    TCountedTransaction& operator=(const TCountedTransaction&) = delete;
    void commit() {
        CountDBCommands();
        m_transaction.commit();
        // Set after the commit has returned. If the commit throws, the flag stays false and the
        // destructor counts the rollback that soci::transaction then makes.
        m_committed = true;
    }

private:
    soci::transaction m_transaction;
    bool m_committed = false;
};

// Runs a statement that returns no rows and counts it as one command. Exceptions of the driver
// pass through unchanged; DoExcSql is the layer that turns them into EDBError.
void Execute(soci::session& session, const QString& sql, const TSqlParams& params) {
    CountDBCommands();
    // With nothing to bind, the text goes straight through the session and no statement object has
    // to be set up.
    if (params.isEmpty()) {
        session << sql.toStdString();
        return;
    }
    soci::statement statement(session);
    TBoundValues values;
    // SOCI wants this order: exchange the values, alloc, prepare, define_and_bind, execute. The
    // holder of the values stays in scope until execute has returned, since the statement refers
    // to its elements.
    values.Bind(statement, params);
    statement.alloc();
    // Run once, unnamed: a named prepare would cost a parse and a deallocation on the wire as well.
    statement.prepare(sql.toStdString(), soci::details::st_one_time_query);
    statement.define_and_bind();
    statement.execute(true);
}

// Prepares a query with one dynamic row as its output and hands both to DatasetFromStatement,
// which produces the dataset. Unlike Execute it also takes this path without parameters, because
// the rows must be read through a statement.
std::unique_ptr<Dataset> Query(soci::session& session, const QString& sql, const TSqlParams& params) {
    CountDBCommands();
    // Declared before the statement that refers to it, so it is destroyed after that statement.
    soci::row row;
    soci::statement statement(session);
    TBoundValues values;
    values.Bind(statement, params);
    statement.exchange(soci::into(row));
    statement.alloc();
    statement.prepare(sql.toStdString(), soci::details::st_one_time_query);
    statement.define_and_bind();
    return DatasetFromStatement(statement, row);
}

// Restores a dataset's notifications however the work ends.
class TControlsDisabled {
public:
    explicit TControlsDisabled(Dataset& dataset) : m_dataset(dataset) { m_dataset.DisableControls(); }
    ~TControlsDisabled() { m_dataset.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    Dataset& m_dataset;
};

// Events are processed inside the caller's loop, so handlers of the calling thread can run between
// two rows. Nothing happens without an application object or once the main process is terminating.
void ProcessPendingMessages() {
    // Long saves keep the calling thread's windows alive, as the system's loops do.
    if (QCoreApplication::instance() && !IsMainProcessTerm)
        QCoreApplication::processEvents();
}

// A table name as statements may carry it: names of letters, digits and "_" joined by "." or "..".
void CheckTableName(const QString& table) {
    const QStringList parts = table.split('.');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // An empty part is accepted between two others: "db..T" splits into "db", "" and "T", and
        // index 1 passes here. An empty first or last part, as in ".T" or "T.", goes on to
        // checkName like an ordinary name.
        if (parts[i].isEmpty() && i > 0 && i + 1 < parts.size())
            continue;
        SqlDialect::checkName(parts[i]);
    }
}

// The key names of a ";"-separated list, each a plain name.
QStringList KeyNames(const QString& keyFields) {
    QStringList keys;
    for (const QString& key : SplitString(keyFields, ";")) {
        const QString name = key.trimmed();
        if (name.isEmpty())
            continue;
        SqlDialect::checkName(name);
        keys << name;
    }
    return keys;
}

// The database part and the bare name of a possibly qualified table name.
std::pair<QString, QString> SplitTable(const QString& table) {
    const qsizetype dot = table.lastIndexOf('.');
    if (dot < 0)
        return {{}, table};
    QString database = table.left(dot);
    while (database.endsWith('.'))
        database.chop(1);
    return {database, table.mid(dot + 1)};
}

// Tells whether a field's current value differs from its old one, by a comparison that suits the
// field type, so that CancelCurrent can leave unchanged fields alone. Two nulls are equal for all
// types.
bool Differs(const Field& field) {
    const QVariant current = field.Value();
    const QVariant old = field.OldValue();
    if (current.isNull() && old.isNull())
        return false;
    switch (field.DataType()) {
    case FieldType::Boolean:
        return current != old;
    case FieldType::Date:
        // The null test comes first because a null and a real date must count as different. For
        // Date fields the time of day is then ignored, while DateTime fields compare in full.
        return current.isNull() != old.isNull() || current.toDateTime().date() != old.toDateTime().date();
    case FieldType::DateTime:
        return current.isNull() != old.isNull() || current.toDateTime() != old.toDateTime();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return qRound64(current.toDouble()) != qRound64(old.toDouble()) || current.isNull() != old.isNull();
    default:
        return current.toString().compare(old.toString(), Qt::CaseInsensitive) != 0;
    }
}

// Puts the changed fields of the current row back to their old values. Each changed field gets its
// own Edit and Post, and a row without changes is never put into edit state.
void CancelCurrent(Dataset& dataset) {
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        Field& field = dataset.Fields(i);
        if (!Differs(field))
            continue;
        // Copied before Edit and SetValue, so the value written back cannot be affected by the
        // edit itself.
        const QVariant old = field.OldValue();
        dataset.Edit();
        field.SetValue(old);
        dataset.Post();
    }
}

} // namespace

// An EDBError is asked for the flag it was built with, because the driver's exception it replaced
// is gone by then. Otherwise the driver's code decides.
bool IsUniqueViolation(const std::exception& AError) {
    if (const auto* db = dynamic_cast<const EDBError*>(&AError))
        return db->UniqueViolation();
    if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&AError))
        return pg->sqlstate() == "23505";
    if (const auto* odbc = dynamic_cast<const soci::odbc_soci_error*>(&AError)) {
        const int native = static_cast<int>(odbc->native_error_code());
        // 2601 is SQL Server's duplicate row in a unique index and 2627 its violated unique or
        // primary key constraint. The SQLSTATE is tested as well, for an ODBC driver that reports
        // 23505 itself.
        return native == 2601 || native == 2627 ||
               std::string(reinterpret_cast<const char*>(odbc->odbc_error_code())) == "23505";
    }
    return false;
}

namespace {

// What the server said, as SQLSTATE (both engines) and, on SQL Server, its error number.
struct TServerCode {
    std::string State;
    // 0 stands for "no number", as with PostgreSQL errors, and makes DBFailureKindOf go by the
    // SQLSTATE alone.
    int Native = 0;
};

// Only the driver exceptions of the two backends carry a code. An EDBError gives nullopt and so
// counts as Other, which is why a failure has to be classified before it is wrapped, as DoExcSql
// does.
std::optional<TServerCode> ServerCodeOf(const std::exception& AError) {
    if (const auto* pg = dynamic_cast<const soci::postgresql_soci_error*>(&AError))
        return TServerCode{pg->sqlstate(), 0};
    if (const auto* odbc = dynamic_cast<const soci::odbc_soci_error*>(&AError))
        return TServerCode{std::string(reinterpret_cast<const char*>(odbc->odbc_error_code())),
                           static_cast<int>(odbc->native_error_code())};
    return std::nullopt;
}

bool StartsWith(const std::string& AText, const char* APrefix) {
    return AText.rfind(APrefix, 0) == 0;
}

bool NativeIn(int ANative, std::initializer_list<int> ANumbers) {
    return std::find(ANumbers.begin(), ANumbers.end(), ANative) != ANumbers.end();
}

} // namespace

// Works on the exception as the driver threw it; without a server code the kind is Other.
TDBFailureKind DBFailureKind(const std::exception& AError) {
    const std::optional<TServerCode> code = ServerCodeOf(AError);
    return code ? DBFailureKindOf(code->State, code->Native) : TDBFailureKind::Other;
}

// Goes by the native number where it is listed and by the SQLSTATE class otherwise, so an unlisted
// number is not an error but falls through. For example, 229 with state 42000 returns Permission
// from the number lists, while the state alone would have ended in Syntax.
TDBFailureKind DBFailureKindOf(const std::string& AState, int ANative) {
    const int n = ANative;
    // SQL Server's numbers first: its SQLSTATE 42000 stands for syntax and permission alike.
    if (n != 0) {
        if (NativeIn(n, {8115, 8114, 8152, 220, 232, 241, 242, 245, 517, 8134, 2628}))
            return TDBFailureKind::Data;
        if (NativeIn(n, {2601, 2627, 547, 515}))
            return TDBFailureKind::Integrity;
        if (NativeIn(n, {229, 230, 262, 297, 300, 916, 18456}))
            return TDBFailureKind::Permission;
        if (n == 3609 || n >= 50000) // the transaction ended in a trigger; an error the database raised
            return TDBFailureKind::Raised;
        if (NativeIn(n, {701, 802, 1105, 1204, 1205, 8645, 9002}))
            return TDBFailureKind::Resources;
        if (NativeIn(n, {102, 105, 156, 170, 207, 208, 2812, 4104, 1038}))
            return TDBFailureKind::Syntax;
    }
    // SQLSTATE groups errors by its first two characters, so prefixes suffice except where one
    // code differs from its class.
    const std::string& state = AState;
    if (StartsWith(state, "22"))
        return TDBFailureKind::Data;
    if (StartsWith(state, "23"))
        return TDBFailureKind::Integrity;
    // 42501 has to be tested before the general "42" prefix further down, which would otherwise
    // report a missing privilege as a syntax error.
    if (state == "42501" || StartsWith(state, "28"))
        return TDBFailureKind::Permission;
    if (state == "P0001" || StartsWith(state, "09") || StartsWith(state, "27"))
        return TDBFailureKind::Raised;
    // Of class 57 only the codes beginning with 57P count as connection failures. 57014, a
    // cancelled query, matches none of the tests and ends as Other.
    if (StartsWith(state, "08") || StartsWith(state, "57P") || StartsWith(state, "HYT"))
        return TDBFailureKind::Connection;
    if (StartsWith(state, "53") || StartsWith(state, "54") || StartsWith(state, "40"))
        return TDBFailureKind::Resources;
    if (StartsWith(state, "42"))
        return TDBFailureKind::Syntax;
    return TDBFailureKind::Other;
}

bool IsDataError(const std::exception& AError) {
    return DBFailureKind(AError) == TDBFailureKind::Data;
}

// Gives the heading that EDBError messages start with. Like DBFailureKind it needs the driver's
// own exception; an already wrapped one gets the general title at the end.
QString DBFailureTitle(const std::exception& AError) {
    switch (DBFailureKind(AError)) {
    case TDBFailureKind::Data:
        return QStringLiteral("数据错误");
    case TDBFailureKind::Integrity:
        return QStringLiteral("数据完整性错误");
    case TDBFailureKind::Permission:
        return QStringLiteral("数据库权限不足");
    case TDBFailureKind::Raised:
        return QStringLiteral("数据库拒绝执行");
    case TDBFailureKind::Connection:
        return QStringLiteral("数据库连接失败");
    case TDBFailureKind::Resources:
        return QStringLiteral("数据库资源不足");
    case TDBFailureKind::Syntax:
        return QStringLiteral("执行语法错误");
    case TDBFailureKind::Other:
        break;
    }
    return QStringLiteral("数据库执行错误");
}

// Takes effect for failures logged afterwards; one being reported at this moment finishes with the
// copy it took. Passing an empty writer brings WriteDBErrorLog back.
void SetDBErrorLogWriter(TDBErrorLogWriter writer) {
    std::lock_guard lock(g_logLock);
    g_logWriter = std::move(writer);
}

// Statements

TSessionTransaction::TSessionTransaction(soci::session& ASession) : m_session(ASession) {
    CountDBCommands();
    m_session.begin();
}

TSessionTransaction::~TSessionTransaction() {
    if (!m_open)
        return;
    // A destructor may be running during stack unwinding, where an escaping exception would end
    // the program, so a failing rollback is swallowed.
    try {
        Rollback();
    } catch (...) {
        // A session that lost the server has nothing left to roll back.
    }
}

void TSessionTransaction::Commit() {
    CountDBCommands();
    // The transaction counts as closed before the command is sent. If the commit throws, the
    // destructor therefore does not follow it with a rollback; Rollback handles the flag the same
    // way, so a failed rollback is not repeated.
    m_open = false;
    m_session.commit();
}

void TSessionTransaction::Rollback() {
    CountDBCommands();
    m_open = false;
    m_session.rollback();
}

// Central path for statements: runs the text, in a transaction of its own if AInTrans is set, and
// reports failures as EDBError. Pass false when the session already has a transaction open, so
// that the statement joins it instead of beginning another.
void TDBAccess::DoExcSql(soci::session& ASession, const QString& ASql, bool AInTrans,
                         const TSqlParams& AParams) const {
    try {
        if (AInTrans) {
            TCountedTransaction transaction(ASession); // rolls back unless committed
            Execute(ASession, ASql, AParams);
            transaction.commit();
        } else {
            Execute(ASession, ASql, AParams);
        }
    } catch (const std::exception& e) {
        // By now unwinding has already rolled the transaction back. The title and the
        // unique-violation flag are taken here because the driver's codes are lost once the
        // EDBError replaces the exception.
        throw EDBError(DBFailureTitle(e) + ":" + ServerMessage(e), IsUniqueViolation(e));
    }
}

void TDBAccess::ExcSql(const QString& ASql, bool AInTrans) const {
    ExcSql(ASql, TSqlParams{}, AInTrans);
}

void TDBAccess::ExcSql(const QString& ASql, const TSqlParams& AParams, bool AInTrans) const {
    TPooledConn conn;
    DoExcSql(conn.Session(), ASql, AInTrans, AParams);
}

// Runs on the caller's connection without opening a transaction, so the statement belongs to
// whatever transaction the caller has there. A missing connection or session is reported as a
// failed connection.
void TDBAccess::ExcSql(TCustomerConn* AConn, const QString& ASql) const {
    if (!AConn || !AConn->ADOConnection())
        throw EDBError(DBConnectFailText);
    DoExcSql(*AConn->ADOConnection(), ASql, false);
}

void TDBAccess::ExcSqlBatch(const QList<TSqlBatchItem>& AItems, bool AInTrans, int AMaxStatements) const {
    if (AItems.isEmpty())
        return;
    TPooledConn conn;
    // Declared after the connection, so on an exception it is destroyed first and the rollback is
    // sent before the session goes back to the pool.
    std::optional<TCountedTransaction> transaction;
    if (AInTrans)
        transaction.emplace(conn.Session()); // rolled back by its destructor unless committed
    ExcSqlBatch(conn.Session(), conn.Dialect(), AItems, AMaxStatements);
    if (transaction)
        transaction->commit();
}

// Sends the items in as few round trips as the dialect's parameter limit and the statement limit
// allow, in list order. It opens no transaction: groups already sent stay executed if a later one
// fails, unless the caller has one open.
void TDBAccess::ExcSqlBatch(soci::session& ASession, const SqlDialect& ADialect,
                            const QList<TSqlBatchItem>& AItems, int AMaxStatements) const {
    QList<int> counts;
    bool bound = false;
    for (const TSqlBatchItem& item : AItems) {
        counts << static_cast<int>(item.Params.size());
        bound = bound || !item.Params.isEmpty();
    }
    // Where a dialect cannot batch statements with bound values, a single item with parameters
    // reduces all groups to one statement. Otherwise a limit of 0 or less is raised to 1.
    const int maxStatements = bound && !ADialect.batchesBoundStatements() ? 1 : std::max(1, AMaxStatements);
    QList<QList<int>> groups;
    try {
        // All groups are formed before the first one is sent, so an item list that cannot be split
        // fails with nothing executed.
        groups = SqlDialect::splitBatches(counts, ADialect.maxBoundParameters(), maxStatements);
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + ":" + ServerMessage(e));
    }
    for (const QList<int>& group : groups) {
        QStringList statements;
        TSqlParams params;
        for (const int i : group) {
            statements << AItems[i].Sql;
            // Parameters are appended in the same order as the statements, because binding goes by
            // position across the joined text.
            params << AItems[i].Params;
        }
        DoExcSql(ASession, ADialect.batch(statements), false, params);
    }
}

// Queries

std::unique_ptr<Dataset> TDBAccess::OpenRecordSet(const QString& ASql, TRecordOptions, TCommandType) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, {});
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + "：" + ServerMessage(e) + " " + ASql);
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSet(const QString& ASql, TRecordOptions AOptions,
                                                TCommandType ACommandType) const {
    return OpenRecordSet(ASql, AOptions, ACommandType);
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSet(const QString& ASql, const TSqlParams& AParams) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, AParams);
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + "：" + ServerMessage(e) + " " + ASql);
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSetEx(const QString& ASql, TLockType, TCommandType, bool,
                                                  const TFetchProgressEvent&) const {
    return OpenDataSetEx(ASql, TSqlParams{});
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSetEx(const QString& ASql, const TSqlParams& AParams) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, AParams);
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + ":" + ServerMessage(e) + " " + ASql);
    }
}

// Goes through OpenDataSet, so a lost session is still closed before the error is dropped. An
// empty result here can mean either no rows or a failed query; callers that must know the
// difference use OpenDataSet.
std::unique_ptr<Dataset> TDBAccess::OpenRecordSet(soci::session& ASession, const QString& ASql) const {
    try {
        return OpenDataSet(ASession, ASql);
    } catch (const std::exception&) {
        return std::make_unique<Dataset>(); // this form reports nothing: the caller finds no rows
    }
}

// Rethrows the driver's exception unwrapped, unlike the forms that borrow a connection, so the
// caller can still ask DBFailureKind or IsUniqueViolation about it.
std::unique_ptr<Dataset> TDBAccess::OpenDataSet(soci::session& ASession, const QString& ASql,
                                                const TSqlParams& AParams) const {
    // No ping and no reconnect here: the pool checked the session when it lent it, and a session
    // reopened behind the caller's back would run the rest of its transaction outside it.
    try {
        return Query(ASession, ASql, AParams);
    } catch (const std::exception&) {
        if (SessionLost(ASession))
            ASession.close(); // the pool drops a closed session when it comes back
        throw;
    }
}

// On PostgreSQL the query goes through the prepared statements kept with the connection; other
// backends take the ordinary route. AConn must have a session, since it is dereferenced without a
// test.
std::unique_ptr<Dataset> TDBAccess::OpenPrepared(TCustomerConn& AConn, const QString& ASql,
                                                 const TSqlParams& AParams) const {
    soci::session& session = *AConn.ADOConnection();
    if (session.get_backend_name() != "postgresql")
        return OpenDataSet(session, ASql, AParams);
    try {
        return AConn.Prepared().Open(session, ASql, AParams);
    } catch (const std::exception&) {
        if (SessionLost(session))
            session.close(); // the pool drops a closed session when it comes back
        throw;
    }
}

// Fetches two datasets, head and rows, with one query; AHeadEnd tells the split where the head
// stops. On PostgreSQL the connection's prepared statements do this directly. Elsewhere the whole
// result is read first and then split by SplitHeadAndRows, and the return value comes from
// whichever of them ran.
bool TDBAccess::OpenPreparedSplit(TCustomerConn& AConn, const QString& ASql, const TSqlParams& AParams,
                                  const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
                                  std::unique_ptr<Dataset>& ARows) const {
    soci::session& session = *AConn.ADOConnection();
    if (session.get_backend_name() != "postgresql") {
        const auto all = OpenDataSet(session, ASql, AParams);
        return SplitHeadAndRows(*all, AHeadEnd, AHead, ARows);
    }
    try {
        return AConn.Prepared().OpenSplit(session, ASql, AParams, AHeadEnd, AHead, ARows);
    } catch (const std::exception&) {
        if (SessionLost(session))
            session.close(); // the pool drops a closed session when it comes back
        throw;
    }
}

// Column list

void TDBAccess::GetFieldNameList(soci::session& ASession, const SqlDialect& ADialect,
                                 const QString& ATableName, QStringList& AList) const {
    auto [database, table] = SplitTable(ATableName.trimmed());
    // An unqualified table is looked up in the database of the configured table prefix, with its
    // trailing dots removed: a prefix "erp.." becomes "erp".
    if (database.isEmpty()) {
        QString pre = DataTable->GetTablePre();
        while (pre.endsWith('.'))
            pre.chop(1);
        database = pre;
    }
    const std::unique_ptr<Dataset> names = OpenDataSet(ASession, ADialect.columnListQuery(database, table));
    for (names->First(); !names->Eof(); names->Next())
        AList << names->Fields(0).AsString();
}

// Writing datasets back

namespace {

// How a column's value is written: Boolean as 1/0, numbers with blank as 0, dates with blank as NULL,
// everything else as its trimmed text.
enum class TWriteKind { Flag, Number, Time, Text };

// One dataset field that takes part in a write: the name used in the SQL, where its value is read,
// and how that value is rendered.
struct TWriteColumn {
    QString name;
    // Index into the dataset's fields, not a position in the table or the stage.
    int field;
    TWriteKind kind;
    bool key;
    bool set; // in the update's set list
};

// The dataset's fields that are real columns of the table, in field order. The multi-row form leaves
// IsSelect out and writes auto-increment fields as text; the current-row form writes IsSelect and treats
// auto-increment fields as numbers.
std::vector<TWriteColumn> WriteColumns(const Dataset& dataset, const QStringList& keys,
                                       const QStringList& tableColumns, bool byCurrent) {
    QSet<QString> columns;
    for (const QString& column : tableColumns)
        columns.insert(column.trimmed().toLower());
    QSet<QString> keyNames;
    for (const QString& key : keys)
        keyNames.insert(key.toLower());
    std::vector<TWriteColumn> result;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const Field& field = dataset.Fields(i);
        const QString name = field.FieldName().trimmed();
        if (!columns.contains(name.toLower()))
            continue;
        if (!byCurrent && name.compare("IsSelect", Qt::CaseInsensitive) == 0)
            continue;
        // Only a field named exactly like a key is one: AMOUNT beside the key AMOUNT_ID is written.
        const bool isKey = keyNames.contains(name.toLower());
        const FieldType type = field.DataType();
        TWriteKind kind = TWriteKind::Text;
        if (type == FieldType::Boolean)
            kind = TWriteKind::Flag;
        else if ((IsNumericType(type) && type != FieldType::AutoInc) ||
                 (byCurrent && type == FieldType::AutoInc))
            kind = TWriteKind::Number;
        else if (type == FieldType::Date || type == FieldType::DateTime)
            kind = TWriteKind::Time;
        // A time field of this name is never written from the dataset, whether as key, in the set
        // list or in an insert.
        if (kind == TWriteKind::Time && name.compare("updatedatetime", Qt::CaseInsensitive) == 0)
            continue;
        // Boolean fields are set even when they are keys.
        result.push_back({name, i, kind, isKey, kind == TWriteKind::Flag || !isKey});
    }
    return result;
}

// The text written for a field of the current row; nothing for NULL.
std::optional<QString> CellText(const Field& field, TWriteKind kind) {
    switch (kind) {
    case TWriteKind::Flag:
        return field.AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case TWriteKind::Number: {
        const QString text = field.AsString().trimmed();
        return text.isEmpty() ? QStringLiteral("0") : text;
    }
    case TWriteKind::Time: {
        const QString text = field.IsNull() ? QString() : QVDateTimeToStr(field.AsDateTime(), false);
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    case TWriteKind::Text:
        break;
    }
    return field.AsString().trimmed();
}

// The one-row statement; `value` renders a value that is not NULL.
QString RowStatement(const SqlDialect& dialect, const Dataset& dataset, const QString& tableName,
                     const QStringList& keys, const std::vector<TWriteColumn>& columns, bool isInsert,
                     const std::function<QString(const QString&)>& value) {
    QString setList, columnList, valueList;
    for (const TWriteColumn& column : columns) {
        const std::optional<QString> text = CellText(dataset.Fields(column.field), column.kind);
        // The callback runs for each value that is not NULL, even for a key column that an update
        // will not mention. BoundRowStatement allows for this by binding only what stands in the
        // finished text.
        const QString rendered = text ? value(*text) : QString();
        if (column.set)
            setList += text ? ", " + column.name + " = " + rendered : ", " + column.name + " = Null ";
        columnList += ", " + column.name;
        valueList += text ? ", " + rendered : QStringLiteral(", Null ");
    }
    if (columnList.isEmpty())
        return {};
    // Removes the leading comma of each list; the space after it stays and does no harm in SQL.
    setList = setList.mid(1);
    columnList = columnList.mid(1);
    valueList = valueList.mid(1);

    QStringList condition;
    // Keys are compared by their trimmed text and read from the dataset by name, so they need not
    // be among the written columns.
    for (const QString& key : keys)
        condition << key + " = " + value(dataset.FieldByName(key).AsString().trimmed());
    const QString where = condition.join(" and ");
    const QString table = tableName.trimmed();
    if (isInsert)
        return dialect.upsert(table, setList, columnList, valueList, where);
    // A row of keys alone leaves nothing to update.
    if (setList.trimmed().isEmpty())
        return {};
    return "Update " + table + " Set " + setList + " Where " + where;
}

// The one-row statement with every value bound. Values are first written as markers, since the dialect
// decides where each piece stands (and a condition may stand twice); the markers then become
// placeholders in text order, each with its value.
TSqlBatchItem BoundRowStatement(const SqlDialect& dialect, const Dataset& dataset, const QString& tableName,
                                const QStringList& keys, const std::vector<TWriteColumn>& columns,
                                bool isInsert) {
    // Values by marker number. Example: an update of NAME "A" with key ID "7" stores "7", "A",
    // "7"; the text holds markers 1 and 2, which become :p1 and :p2 with the parameters "A" and
    // "7". Entry 0 belonged to the value list, is not in the text and is never bound.
    QStringList values;
    const QString text =
        RowStatement(dialect, dataset, tableName, keys, columns, isInsert, [&](const QString& v) {
            values << v;
            // The marker is a control character around the index, not the value itself, so nothing
            // a user typed can be mistaken for a marker.
            return QChar(0x1F) + QString::number(values.size() - 1) + QChar(0x1F);
        });
    TSqlBatchItem item;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QChar(0x1F), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QChar(0x1F), open + 1);
        // The placeholder number comes from the parameters bound so far, not from the marker. A
        // marker that the dialect repeats thus gets a new placeholder and a second copy of its
        // value, which keeps positions and parameters in step.
        item.Sql += text.mid(from, open - from) + ":p" + QString::number(item.Params.size() + 1);
        item.Params << values[text.mid(open + 1, close - open - 1).toInt()];
        from = close + 1;
    }
    item.Sql += text.mid(from);
    return item;
}

// The rows of a save, column after column, as the UTF-8 text each cell is written with.
struct TStagedRows {
    QStringList columns; // written columns, then keys that are not among them
    QStringList setColumns;
    std::vector<std::vector<std::string>> cells; // per column, per row
    std::vector<std::vector<char>> nulls;        // per column, per row
    std::size_t rows = 0;
};

// The key of a row as the server might compare it: without case, accents or width. Rows whose keys may be
// equal there are written one after the other, as the per-row statements did.
QString LooseKey(const TStagedRows& staged, const std::vector<int>& keyColumns, std::size_t row) {
    QString key;
    for (const int column : keyColumns) {
        const auto c = static_cast<std::size_t>(column);
        QString part =
            staged.nulls[c][row] ? QStringLiteral("\x01") : QString::fromStdString(staged.cells[c][row]);
        // The compatibility decomposition turns full-width letters into ordinary ones and splits
        // accented letters into base and mark; the marks are removed in the next step.
        part = part.normalized(QString::NormalizationForm_KD);
        part.removeIf([](QChar ch) { return ch.category() == QChar::Mark_NonSpacing; });
        // The separator keeps column limits visible: without it the key pairs "ab", "c" and "a",
        // "bc" would look the same.
        key += part.toCaseFolded() + QChar(0x1F);
    }
    return key;
}

// Groups of row indexes, in order, within which no two rows may share a key.
std::vector<std::vector<std::size_t>> Generations(const TStagedRows& staged,
                                                  const std::vector<int>& keyColumns) {
    std::vector<std::vector<std::size_t>> generations(1);
    QHash<QString, std::size_t> seen; // loose key -> generations it already stands in
    for (std::size_t row = 0; row < staged.rows; ++row) {
        std::size_t& count = seen[LooseKey(staged, keyColumns, row)];
        // A key can exceed the existing groups by one at most, so adding a single group is enough
        // for the index below to exist.
        if (count == generations.size())
            generations.emplace_back();
        generations[count++].push_back(row);
    }
    return generations;
}

// Escapes what COPY's text format gives a meaning to: an unescaped tab would start a new column
// and a newline a new row. A cell holding the two characters \N becomes \\N and is thus not read
// as NULL. Bytes of multi-byte UTF-8 characters never equal these ASCII characters.
void AppendCopyText(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

// Takes the result's message and falls back to the connection's, for when there is no result or it
// has no text. The text is copied, so it stays valid after PQclear.
std::string PgError(PGconn* conn, PGresult* result) {
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    if (message.empty())
        message = PQerrorMessage(conn);
    return message;
}

// The rows into the stage table through the native client's COPY: one command, however many rows.
void CopyIntoStage(PGconn* conn, const SqlDialect& dialect, const TStagedRows& staged,
                   const std::vector<std::size_t>& rows) {
    CountDBCommands();
    const std::string command =
        ("COPY " + dialect.stageTable() + " (" + staged.columns.join(", ") + ") FROM STDIN").toStdString();
    PGresult* started = PQexec(conn, command.c_str());
    const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
    // Read before PQclear, which frees the result and its message.
    const std::string startError = copying ? std::string() : PgError(conn, started);
    PQclear(started);
    if (!copying)
        throw EDBError(QString::fromStdString(startError).trimmed());
    std::string chunk;
    bool sent = true;
    for (std::size_t i = 0; i < rows.size() && sent; ++i) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(staged.columns.size()); ++c) {
            if (c > 0)
                chunk += '\t';
            if (staged.nulls[c][rows[i]])
                chunk += "\\N";
            else
                AppendCopyText(chunk, staged.cells[c][rows[i]]);
        }
        chunk += '\n';
        // Rows are gathered until a chunk reaches 1 MiB (1 << 20 bytes) and the last row flushes
        // the rest. This avoids a call per row without holding the whole save in memory a second
        // time.
        if (chunk.size() >= (1u << 20) || i + 1 == rows.size()) {
            sent = PQputCopyData(conn, chunk.data(), static_cast<int>(chunk.size())) == 1;
            chunk.clear();
        }
    }
    // Saved at once, because the calls that follow can overwrite the connection's message.
    const std::string sendError = sent ? std::string() : PgError(conn, nullptr);
    // A non-null text makes the server fail the COPY, so rows sent before a send error are not
    // kept in the stage.
    if (PQputCopyEnd(conn, sent ? nullptr : "the rows could not be sent") != 1)
        throw EDBError(QString::fromStdString(PgError(conn, nullptr)).trimmed());
    std::string error;
    // Errors in the data appear only here, after the end of the COPY. The loop reads until the
    // null result that returns the connection to idle, and keeps the first error as the one to
    // report.
    while (PGresult* result = PQgetResult(conn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && error.empty())
            error = PgError(conn, result);
        PQclear(result);
    }
    // A send error takes precedence, since the server's own message would then merely repeat the
    // abort text given above.
    if (!sent || !error.empty())
        throw EDBError(QString::fromStdString(sent ? error : sendError).trimmed());
}

// The rows into the stage table as bound arrays: one execution of the one-row insert for all of them.
void ArraysIntoStage(soci::session& session, const SqlDialect& dialect, const TStagedRows& staged,
                     const std::vector<std::size_t>& rows) {
    // The insert has one placeholder per column however many rows there are, so it is the number
    // of columns that must fit the limit.
    if (staged.columns.size() > dialect.maxBoundParameters())
        throw EDBError(QStringLiteral("too many columns for one statement: %1").arg(staged.columns.size()));
    // Sized before anything is bound: the statement refers to the inner vectors, and adding to the
    // outer one later would move them.
    std::vector<std::vector<std::string>> values(staged.columns.size());
    std::vector<std::vector<soci::indicator>> indicators(staged.columns.size());
    soci::statement statement(session);
    for (std::size_t c = 0; c < static_cast<std::size_t>(staged.columns.size()); ++c) {
        values[c].reserve(rows.size());
        indicators[c].reserve(rows.size());
        for (const std::size_t row : rows) {
            values[c].push_back(staged.cells[c][row]);
            indicators[c].push_back(staged.nulls[c][row] ? soci::i_null : soci::i_ok);
        }
        statement.exchange(soci::use(values[c], indicators[c]));
    }
    statement.alloc();
    statement.prepare(dialect.insertIntoStage(staged.columns).toStdString());
    statement.define_and_bind();
    CountDBCommands();
    statement.execute(true);
}

// The rows of the dataset for the stage: every written column, then the keys that are not among them.
// `keepAlive` lets the calling thread's pending messages be processed after each row.
TStagedRows StageRows(Dataset& dataset, const std::vector<TWriteColumn>& columns, const QStringList& keys,
                      std::vector<int>& keyColumns, bool keepAlive) {
    TStagedRows staged;
    std::vector<TWriteKind> kinds;
    std::vector<int> fields;
    for (const TWriteColumn& column : columns) {
        staged.columns << column.name;
        kinds.push_back(column.kind);
        fields.push_back(column.field);
    }
    for (const QString& key : keys) {
        int at = -1;
        for (qsizetype i = 0; i < staged.columns.size() && at < 0; ++i)
            if (staged.columns[i].compare(key, Qt::CaseInsensitive) == 0)
                at = static_cast<int>(i);
        if (at >= 0) {
            keyColumns.push_back(at);
            continue;
        }
        staged.columns << key;
        // A key outside the written columns is staged as trimmed text, whatever its field type.
        kinds.push_back(TWriteKind::Text);
        fields.push_back(dataset.FieldByName(key).Index());
        keyColumns.push_back(static_cast<int>(staged.columns.size()) - 1);
    }
    staged.cells.resize(static_cast<std::size_t>(staged.columns.size()));
    staged.nulls.resize(static_cast<std::size_t>(staged.columns.size()));
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        if (keepAlive)
            ProcessPendingMessages();
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::optional<QString> text = CellText(dataset.Fields(fields[c]), kinds[c]);
            staged.cells[c].push_back(text ? text->toStdString() : std::string());
            staged.nulls[c].push_back(text ? 0 : 1);
        }
        ++staged.rows;
    }
    // Leaves the cursor on the first row, not on the row that was current before.
    dataset.First();
    return staged;
}

// Runs the commands of a staged write: per group of rows whose keys differ, the stage is created,
// filled through the native client's COPY where there is one (else as bound arrays) and applied.
void RunStagedWrite(soci::session& session, const SqlDialect& dialect, const QStringList& commands,
                    const TStagedRows& staged, const std::vector<int>& keyColumns) {
    PGconn* native = nullptr;
    // The backend name is tested before the cast, since conn_ exists in the PostgreSQL backend
    // only.
    if (session.get_backend_name() == "postgresql")
        native = static_cast<soci::postgresql_session_backend*>(session.get_backend())->conn_;
    for (const std::vector<std::size_t>& rows : Generations(staged, keyColumns)) {
        Execute(session, commands[0], {});
        if (native)
            CopyIntoStage(native, dialect, staged, rows);
        else
            ArraysIntoStage(session, dialect, staged, rows);
        // Ends by dropping the stage, which lets the next group create it again under the same
        // name.
        Execute(session, commands[2], {});
    }
}

} // namespace

// The update precedes the insert, so rows added by the insert are not updated again. Without
// AIsInsert only the update remains, and if the columns are keys alone that leaves no step and the
// result is empty.
QStringList TDBAccess::SaveDataSetCommands(const SqlDialect& ADialect, const Dataset& ADataSet,
                                           const QString& ATableName, const QStringList& AKeys,
                                           const QStringList& AColumns, bool AIsInsert) {
    QStringList set;
    for (const TWriteColumn& column : WriteColumns(ADataSet, AKeys, AColumns, false))
        if (column.set)
            set << column.name;
    const QString table = ATableName.trimmed();
    return StagedWriteCommands(ADialect, ADataSet, ATableName, AKeys, AColumns,
                               [&](const QStringList& AStaged) {
                                   QStringList apply;
                                   if (!set.isEmpty())
                                       apply << ADialect.updateFromStage(table, set, AKeys);
                                   if (AIsInsert)
                                       apply << ADialect.insertFromStage(table, AStaged, AKeys);
                                   return apply;
                               });
}

// Returns either exactly three commands, in the order RunStagedWrite indexes them, or none. None
// means that no dataset field is a column of the table or that AApply, given the stage's columns,
// has nothing to do.
QStringList StagedWriteCommands(const SqlDialect& ADialect, const Dataset& ADataSet,
                                const QString& ATableName, const QStringList& AKeys,
                                const QStringList& AColumns, const TStageApply& AApply) {
    QStringList staged;
    for (const TWriteColumn& column : WriteColumns(ADataSet, AKeys, AColumns, false))
        staged << column.name;
    if (staged.isEmpty())
        return {};
    // Keys are needed in the stage to match rows, even if they are not written. The comparison
    // ignores case and sees keys added earlier, so a key listed twice is staged once.
    for (const QString& key : AKeys)
        if (!staged.contains(key, Qt::CaseInsensitive))
            staged << key;
    QStringList apply = AApply(staged);
    if (apply.isEmpty())
        return {};
    // The drop goes into the same batch as the work, after it, so it costs no command of its own.
    apply << ADialect.dropStage();
    return {ADialect.createStage(ATableName.trimmed(), staged), ADialect.insertIntoStage(staged),
            ADialect.batch(apply)};
}

// Staged write with the caller's own apply steps. It opens no transaction and logs nothing, so
// grouping it with other work and handling exceptions are up to the caller.
void SaveDataSetStaged(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                       const QString& ATableName, const QStringList& AKeys, const QStringList& AColumns,
                       const TStageApply& AApply) {
    const TControlsDisabled quiet(ADataSet);
    const QStringList commands = StagedWriteCommands(ADialect, ADataSet, ATableName, AKeys, AColumns, AApply);
    if (commands.isEmpty() || ADataSet.IsEmpty())
        return;
    std::vector<int> keyColumns;
    const TStagedRows staged =
        StageRows(ADataSet, WriteColumns(ADataSet, AKeys, AColumns, false), AKeys, keyColumns, false);
    RunStagedWrite(ASession, ADialect, commands, staged, keyColumns);
}

// Borrows a connection and makes the save a transaction of its own. The overload that takes a
// session leaves the transaction to the caller.
bool TDBAccess::SaveDataSet(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                            bool AIsInsert) const {
    TPooledConn conn;
    return WriteDataSet(conn.Session(), conn.Dialect(), ADataSet, ATableName, AKeyFields, AIsInsert, true);
}

bool TDBAccess::SaveDataSet(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                            const QString& ATableName, const QString& AKeyFields, bool AIsInsert) const {
    return WriteDataSet(ASession, ADialect, ADataSet, ATableName, AKeyFields, AIsInsert, false);
}

// Returns false, with nothing read or written, if the table name or the key list is blank. Other
// failures are logged and rethrown unchanged, so a true result means the save went through or
// there was nothing to write.
bool TDBAccess::WriteDataSet(soci::session& ASession, const SqlDialect& ADialect, Dataset& ADataSet,
                             const QString& ATableName, const QString& AKeyFields, bool AIsInsert,
                             bool AOwnTransaction) const {
    try {
        if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
            return false;
        CheckTableName(ATableName.trimmed());
        const QStringList keys = KeyNames(AKeyFields);
        const TControlsDisabled quiet(ADataSet);
        QStringList tableColumns;
        GetFieldNameList(ASession, ADialect, ATableName, tableColumns);
        const QStringList commands =
            SaveDataSetCommands(ADialect, ADataSet, ATableName, keys, tableColumns, AIsInsert);
        // With nothing to write, the rows are still walked so that pending messages are handled,
        // and the cursor ends on the first row as after a real save.
        if (commands.isEmpty()) {
            for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
                ProcessPendingMessages();
            ADataSet.First();
            return true;
        }
        // Every row as the text it is written with, read once.
        std::vector<int> keyColumns;
        const TStagedRows staged =
            StageRows(ADataSet, WriteColumns(ADataSet, keys, tableColumns, false), keys, keyColumns, true);
        if (staged.rows > 0) {
            // The whole save is one transaction: it is written whole or not at all.
            std::optional<TCountedTransaction> transaction;
            // Opened after the column list and the rows have been read. Message handling happens
            // during that reading, so no handler runs while this transaction is open, and it stays
            // short.
            if (AOwnTransaction)
                transaction.emplace(ASession);
            RunStagedWrite(ASession, ADialect, commands, staged, keyColumns);
            if (transaction)
                transaction->commit();
        }
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("SaveDataSet", QStringLiteral("保存数据"), "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

// Writes the current row with one bound statement and no explicit transaction. In contrast to
// SaveDataSet, a failed write is logged and answered with false instead of an exception.
bool TDBAccess::SaveDataSetByCurrent(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                                     bool AIsInsert) const {
    TPooledConn conn;
    try {
        if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
            return false;
        CheckTableName(ATableName.trimmed());
        const QStringList keys = KeyNames(AKeyFields);
        const TControlsDisabled quiet(ADataSet);
        QStringList columns;
        GetFieldNameList(conn.Session(), conn.Dialect(), ATableName, columns);
        const TSqlBatchItem statement =
            BoundRowStatement(conn.Dialect(), ADataSet, ATableName, keys,
                              WriteColumns(ADataSet, keys, columns, true), AIsInsert);
        // Empty when no field is a column of the table, or when an update has keys alone. Both
        // count as success.
        if (!statement.Sql.isEmpty())
            DoExcSql(conn.Session(), statement.Sql, false, statement.Params);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("SaveDataSetByCurrent", QStringLiteral("保存当前笔数据"),
                      "<" + ATableName + ">" + ServerMessage(e));
        return false;
    }
}

// Saves the master first, so detail rows can refer to it. Each call borrows its own connection and
// commits by itself; an exception from the detail save arrives after the master has been
// committed. Work that must succeed or fail as one belongs in a caller's transaction with the
// session form of SaveDataSet.
bool TDBAccess::SaveDataSetByTalbe(TADOConnection*, Dataset& AMaster, Dataset& ADetail,
                                   const QString& AMasterTable, const QString& AMasterKeys,
                                   const QString& ADetailTable, const QString& ADetailKeys,
                                   bool AIsInsert) const {
    SaveDataSet(AMaster, AMasterTable, AMasterKeys, AIsInsert);
    SaveDataSet(ADetail, ADetailTable, ADetailKeys, AIsInsert);
    return true;
}

// Deleting

bool TDBAccess::DeleteDataSet(const QString& ATableName, const QString& ACondition) const {
    if (ATableName.trimmed().isEmpty() || ACondition.trimmed().isEmpty())
        return false;
    TPooledConn conn;
    // Built outside the try block so that the handler can put the statement into the log entry.
    const QString statement = conn.Dialect().deleteStatement(ATableName.trimmed(), ACondition);
    try {
        CheckTableName(ATableName.trimmed());
        DoExcSql(conn.Session(), statement, false);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + statement + ">" + ServerMessage(e));
        return false;
    }
}

// Pairs keys and values by position and binds the values: keys "ID;NO" with values "7;A" give "ID
// = :p1 and NO = :p2" and the parameters "7" and "A". Problems with names, values or the server
// are logged and answered with false.
bool TDBAccess::DeleteDataSet(const QString& ATableName, const QString& AKeyFields,
                              const QString& AValues) const {
    if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
        return false;
    QStringList keys;
    try {
        keys = KeyNames(AKeyFields);
    } catch (const std::exception& e) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + AKeyFields + ">" + ServerMessage(e));
        return false;
    }
    const QStringList values = SplitString(AValues, ";");
    // Checked before the loop indexes the values by key position. Surplus values are ignored.
    if (values.size() < keys.size()) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + AKeyFields + ">" + "fewer values than keys: " + AValues);
        return false;
    }
    QStringList condition;
    TSqlParams params;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        condition << keys[i] + " = :p" + QString::number(i + 1);
        params << values[i].trimmed();
    }
    TPooledConn conn;
    const QString statement = conn.Dialect().deleteStatement(ATableName.trimmed(), condition.join(" and "));
    try {
        CheckTableName(ATableName.trimmed());
        DoExcSql(conn.Session(), statement, false, params);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + statement + ">" + ServerMessage(e));
        return false;
    }
}

// Reverting edits

bool TDBAccess::CancleDataSet(Dataset& ADataSet, const QString& ATableName) const {
    try {
        const TControlsDisabled quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ProcessPendingMessages();
            CancelCurrent(ADataSet);
        }
        ADataSet.First();
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("CancelDataSet", QStringLiteral("取消数据"), "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

bool TDBAccess::CancleDataSetByCurrent(Dataset& ADataSet, const QString& ATableName) const {
    try {
        // An empty dataset has no current row whose fields could be compared, and counts as
        // success.
        if (!ADataSet.IsEmpty())
            CancelCurrent(ADataSet);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("DoCancleDataSetByCurrent", QStringLiteral("取消数据"),
                      "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

} // namespace tessaro
