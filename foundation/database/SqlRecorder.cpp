/*
 * Writes each distinct SQL statement that the sessions under watch send as one JSON line, beside
 * the T-SQL text it turns into. Two streams meet in one process-wide book: the dialect methods
 * register pairs of PostgreSQL and SQL Server text as they build SQL, and a logger set on a
 * session hands over each query as it starts. The book then swaps the parts it knows inside the
 * query. Only parts registered before a statement is sent can be swapped in its recorded line. One
 * mutex guards the book, as dialects and sessions may be used from several threads.
 */
#include "database/SqlRecorder.h"

#include "database/MsSqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <soci/soci.h>

#if defined(__GLIBC__)
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace tessaro {

namespace {

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == '_';
}

// Parts are kept with their numbered markers as "?": the access layer numbers a statement's markers after
// the dialect made it, so the numbers a part had need not be the numbers it is sent with.
QString Denumbered(const QString& AText) {
    // The closing \b and the greedy digits take a marker whole: ":p12" becomes "?", while ":p1x"
    // is left alone.
    static const QRegularExpression marker(QStringLiteral(":p\\d+\\b"));
    QString out = AText;
    return out.replace(marker, QStringLiteral("?"));
}

// Gives the "?" markers outside quotes new numbers from 1, left to right, because a T-SQL form may
// hold them in other places than the PostgreSQL one. "a = ? AND b = '?' AND c = ?" becomes "a =
// :p1 AND b = '?' AND c = :p2".
QString Renumbered(const QString& AText) {
    QString out;
    bool quoted = false;
    int number = 0;
    for (const QChar c : AText) {
        // A doubled quote inside a literal flips the flag twice, so the text after it still counts
        // as quoted.
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted)
            out += QStringLiteral(":p%1").arg(++number);
        else
            out += c;
    }
    return out;
}

/// What the recording dialect made, and the statements already written.
class TStatementBook {
public:
    // The book is a function-local static, so it is made on first use and shared by the dialects
    // and loggers of the process.
    static TStatementBook& Instance() {
        static TStatementBook book;
        return book;
    }

    // Notes one pair, both sides without marker numbers. A pair with equal sides is dropped since
    // a swap would change nothing, and an empty PostgreSQL side is dropped because Translate reads
    // the first and last character of each part. The first T-SQL form noted for a text stays;
    // later ones are ignored.
    void AddPart(const QString& APgText, const QString& AMsText) {
        const QString APg = Denumbered(APgText);
        const QString AMs = Denumbered(AMsText);
        if (APg.isEmpty() || APg == AMs)
            return;
        std::lock_guard lock(m_lock);
        if (m_parts.contains(APg))
            return;
        m_parts.insert(APg, AMs);
        // Keeps the list sorted from longest to shortest, with a new part behind those of its own
        // length: a part of length 5 put into lengths 9, 5, 5, 3 lands just before the 3.
        m_byLength.insert(
            std::upper_bound(m_byLength.begin(), m_byLength.end(), APg,
                             [](const QString& a, const QString& b) { return a.size() > b.size(); }),
            APg);
    }

    // Kept exactly as given, marker numbers included, because Record looks up the raw statement
    // here; a text that differs by one character from what is sent does not match.
    void AddEngineOnly(const QString& APg) {
        std::lock_guard lock(m_lock);
        m_engineOnly.insert(APg);
    }

    // The locking entrance for callers outside the class. Record already holds the mutex, which is
    // not recursive, so it has to call Translate directly; going through here would deadlock.
    QString Translated(const QString& AStatement, int* AParts) {
        std::lock_guard lock(m_lock);
        return Translate(AStatement, AParts);
    }

    // Writes a statement the first time its exact text is seen in this process. Two texts that
    // differ only in their marker numbers count as two statements.
    void Record(const QString& AStatement, const QJsonArray& AFrom, bool AFromTest) {
        std::lock_guard lock(m_lock);
        if (m_written.contains(AStatement))
            return;
        // Marked before the translation, so a part registered later does not cause the same
        // statement to be written again with a better text.
        m_written.insert(AStatement);
        int parts = 0;
        const QString tsql = Translate(AStatement, &parts);
        // The order of the tests matters. A statement that is itself one registered part also has
        // a part count above zero, so "dialect" must be tested before "composed". "shared" is what
        // remains: no part was found, and the tsql field equals the sent text.
        QString kind = QStringLiteral("shared");
        if (m_engineOnly.contains(AStatement))
            kind = QStringLiteral("postgresql");
        else if (m_parts.contains(Denumbered(AStatement)))
            kind = QStringLiteral("dialect");
        else if (parts > 0)
            kind = QStringLiteral("composed");
        QJsonObject line{{"kind", kind},
                         {"sent", AStatement},
                         {"tsql", tsql},
                         {"from", AFrom},
                         {"origin", AFromTest ? "test" : "program"}};
        // The file is opened at the first statement, so a process that sends none leaves no file.
        // The process id in the name keeps programs that run side by side out of each other's
        // file, and append mode keeps earlier lines if an id comes round again.
        if (!m_out) {
            const QString folder = qEnvironmentVariable("TESSARO_SQL_RECORD");
            QDir().mkpath(folder);
            m_out = std::make_unique<std::ofstream>(
                QDir(folder)
                    .filePath(QStringLiteral("statements-%1.jsonl").arg(QCoreApplication::applicationPid()))
                    .toStdString(),
                std::ios::app);
        }
        *m_out << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() << '\n';
        // Flushed line by line, so that what was recorded is still in the file if the process ends
        // without running destructors.
        m_out->flush();
    }

private:
    // Longest parts first; a place taken by one part is not looked at again.
    QString Translate(const QString& AStatement, int* AParts) const {
        // The statement gets the same "?" markers as the stored parts; otherwise a part made with
        // :p1 would not be found where it was sent as :p4.
        const QString AText = Denumbered(AStatement);
        struct Hit {
            qsizetype at;
            qsizetype length;
            const QString* by;
        };
        std::vector<Hit> hits;
        // One flag per character of the text, set once a part has claimed it.
        std::vector<bool> taken(static_cast<std::size_t>(AText.size()), false);
        for (const QString& part : m_byLength) {
            // The search moves on by one character, not by the part's length, so a place that is
            // turned down does not hide a match that overlaps it.
            for (qsizetype at = AText.indexOf(part); at >= 0; at = AText.indexOf(part, at + 1)) {
                const qsizetype end = at + part.size();
                // A part that begins or ends with a word character must not match inside a longer
                // word: "id" is not taken in "paid" (the character before it) nor in "idx" (the
                // character after it). A part whose edge is a quote or a bracket needs no such
                // check on that side.
                if (IsWordChar(part.front()) && at > 0 && IsWordChar(AText[at - 1]))
                    continue;
                if (IsWordChar(part.back()) && end < AText.size() && IsWordChar(AText[end]))
                    continue;
                // Since longer parts come first, a short part inside one already claimed is passed
                // over; the longer part's T-SQL form covers it. This also keeps the hits from
                // overlapping, which the rebuilding below relies on.
                if (std::any_of(taken.begin() + at, taken.begin() + end, [](bool b) { return b; }))
                    continue;
                std::fill(taken.begin() + at, taken.begin() + end, true);
                // The pointer into the hash stays valid because both callers hold the lock, so no
                // part can be added meanwhile. The find succeeds because AddPart puts each key in
                // both containers.
                hits.push_back({at, part.size(), &m_parts.find(part).value()});
            }
        }
        if (AParts)
            *AParts = static_cast<int>(hits.size());
        // Hits were gathered by part length, but the text is rebuilt from left to right.
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
        QString out;
        qsizetype from = 0;
        // Copies the text between hits as it is and puts the T-SQL form in place of each hit. With
        // "bb" known as "YY" and "a" as "X", "a + bb" gives hits at 4 and 0, sorted to 0 and 4,
        // and the result "X + YY".
        for (const Hit& hit : hits) {
            out += AText.mid(from, hit.at - from) + *hit.by;
            from = hit.at + hit.length;
        }
        // With no hit the original goes back with its own marker numbers; after any swap all
        // markers are numbered afresh.
        return hits.empty() ? AStatement : Renumbered(out + AText.mid(from));
    }

    // Guards all the members below, the output stream included.
    std::mutex m_lock;
    // PostgreSQL text to T-SQL text, both with "?" for their markers.
    QHash<QString, QString> m_parts;
    // The same keys as m_parts, longest first; the two must be changed together.
    QStringList m_byLength;
    QSet<QString> m_engineOnly;
    // Raw texts as sent, kept for the life of the process.
    QSet<QString> m_written;
    // Null until the first statement is recorded.
    std::unique_ptr<std::ofstream> m_out;
};

const MsSqlDialect& MsSql() {
    static const MsSqlDialect dialect;
    return dialect;
}

// A part built from parts made before it gets their SQL Server forms as its arguments.
QString T(const QString& APg) {
    // A text that holds no known part comes back unchanged, so plain names and conditions written
    // by hand pass straight through.
    return TStatementBook::Instance().Translated(APg, nullptr);
}
QStringList T(const QStringList& APg) {
    QStringList out;
    for (const QString& text : APg)
        out << T(text);
    return out;
}
// Takes the arguments that are neither a string nor a string list, such as numbers, flags and
// column definitions; for those two types the plain overloads win. Strings held inside such a
// value are handed on untranslated.
template <class TValue> const TValue& T(const TValue& AValue) {
    return AValue;
}

/// Returns the PostgreSQL part after noting its T-SQL form; a form SQL Server refuses to make is left out.
QString Part(const QString& APg, const std::function<QString()>& AMs) {
    // AMs runs before AddPart is entered, and so before its lock is taken; this is needed because
    // the callback itself locks the book through T. When it throws, the PostgreSQL text is simply
    // not registered, and only smaller parts inside it can still be swapped.
    try {
        TStatementBook::Instance().AddPart(APg, AMs());
    } catch (const std::exception&) {
    }
    return APg;
}

/// Where a statement came from: the named functions that sent it, nearest first, and whether the code
/// that asked for it, past the generic access layer, is a test program's own.
struct TCallSites {
    // At most five names, so a record stays short however deep the stack is.
    QJsonArray names;
    bool fromTest = false;
};

// Walks the stack of the current thread, so it has to be called while the query is being started.
// Without glibc it returns no names and fromTest false, and the statement is then recorded with
// origin "program".
TCallSites CallSites() {
    TCallSites sites;
#if defined(__GLIBC__)
    // Tested against the file name of the program or library a frame belongs to; the ending must
    // match, so "OrderTests" counts and "OrderTests.so" does not.
    static const QRegularExpression testProgram(QStringLiteral("(Tests|Gallery|Benchmark|Helper)$"));
    // Frames whose names start like this only pass a statement on, so they are listed among the
    // names but never decide the origin.
    static const QStringList generic = {
        "tessaro::TDBAccess::",         "tessaro::TAccessBase::",  "tessaro::TCustomerConn",
        "tessaro::TCountedTransaction", "tessaro::makeSociRunner", "std::"};
    void* frames[48];
    const int count = backtrace(frames, 48);
    bool askerFound = false;
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info))
            continue;
        // Only the last path section is kept, so that the prefix test below and the test program
        // pattern see a bare file name.
        const QString object = QString::fromUtf8(info.dli_fname ? info.dli_fname : "").section('/', -1);
        if (object.startsWith("libsoci"))
            continue;
        QString text;
        // dladdr can find the module but no symbol for an address; text then stays empty and only
        // the module can tell something about the frame.
        if (info.dli_sname) {
            int status = 0;
            // The demangler allocates its result with malloc, hence std::free as the deleter. A
            // name that is not a C++ one gives a nonzero status and is used as it stands.
            std::unique_ptr<char, decltype(&std::free)> name(
                abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
            text = QString::fromUtf8(status == 0 && name ? name.get() : info.dli_sname);
            if (text.contains("TStatementBook") || text.contains("TStatementLogger") ||
                text.startsWith("soci::"))
                continue;
            // Cuts off the parameter list: "ns::f(int)" becomes "ns::f". A name that starts with a
            // bracket is kept whole, as a cut at 0 would leave nothing.
            text = text.left(text.indexOf('(') > 0 ? text.indexOf('(') : text.size());
            if (sites.names.size() < 5)
                sites.names.append(text);
        }
        // Unnamed frames of the libraries are their internal helpers; a test program's are its tests.
        const bool inTest = testProgram.match(object).hasMatch();
        // The first frame to pass here is taken as the asker and fixes the origin. A named frame
        // passes when it has none of the generic prefixes, an unnamed one only inside a test
        // program. The loop goes on past five names because the asker may lie deeper.
        if (!askerFound && (inTest || !text.isEmpty()) &&
            !std::any_of(generic.begin(), generic.end(),
                         [&](const QString& prefix) { return !text.isEmpty() && text.startsWith(prefix); })) {
            askerFound = true;
            sites.fromTest = inTest;
        }
    }
#endif
    return sites;
}

/// Hands each statement a session starts to the statement book, after the session's own logger.
class TStatementLogger : public soci::logger_impl {
public:
    explicit TStatementLogger(const soci::logger& AInner) : m_inner(AInner) {}

    // The wrapped logger is served first, so the session's usual logging is done before the stack
    // walk and the file write.
    void start_query(const std::string& AQuery) override {
        m_inner.start_query(AQuery);
        const TCallSites sites = CallSites();
        TStatementBook::Instance().Record(QString::fromStdString(AQuery), sites.names, sites.fromTest);
    }
    void set_stream(std::ostream* AStream) override { m_inner.set_stream(AStream); }
    std::ostream* get_stream() const override { return m_inner.get_stream(); }
    // Answered by the wrapped logger, as this class stores no query text or stream of its own.
    std::string get_last_query() const override { return m_inner.get_last_query(); }

private:
    // SOCI copies a logger by cloning it. Each clone has its own copy of the inner logger, but all
    // of them report to the same book.
    soci::logger_impl* do_clone() const override { return new TStatementLogger(m_inner); }
    soci::logger m_inner;
};

} // namespace

bool SqlRecordingEnabled() {
    // Read once, so a change of the variable after the first call has no effect; set but empty
    // counts as off.
    static const bool enabled = !qEnvironmentVariableIsEmpty("TESSARO_SQL_RECORD");
    return enabled;
}

void RecordStatements(soci::session& ASession) {
    if (SqlRecordingEnabled())
        ASession.set_logger(soci::logger(new TStatementLogger(ASession.get_logger()))); // the logger owns it
}

// Knows only the parts registered in this process before the call. AParts may be null, and is set
// to 0 when nothing was replaced.
QString TranslatedToMsSql(const QString& AStatement, int* AParts) {
    return TStatementBook::Instance().Translated(AStatement, AParts);
}

// The pattern for the methods below: the qualified call makes the PostgreSQL text, which is what
// the caller gets, and the callback makes the T-SQL form from translated arguments. The PostgreSQL
// text is complete before the callback runs, so any parts registered while making it are already
// known to T.
QString TRecordingPgDialect::quoteIdentifier(const QString& name) const {
    return Part(PgSqlDialect::quoteIdentifier(name), [&] { return MsSql().quoteIdentifier(T(name)); });
}
QString TRecordingPgDialect::qualifiedTable(const QString& database, const QString& table) const {
    return Part(PgSqlDialect::qualifiedTable(database, table),
                [&] { return MsSql().qualifiedTable(T(database), T(table)); });
}
QString TRecordingPgDialect::columnType(const ColumnDef& column) const {
    return Part(PgSqlDialect::columnType(column), [&] { return MsSql().columnType(T(column)); });
}
QString TRecordingPgDialect::columnDefinition(const ColumnDef& column) const {
    return Part(PgSqlDialect::columnDefinition(column), [&] { return MsSql().columnDefinition(T(column)); });
}
QString TRecordingPgDialect::serverTimeText() const {
    return Part(PgSqlDialect::serverTimeText(), [] { return MsSql().serverTimeText(); });
}
QString TRecordingPgDialect::serverNow() const {
    return Part(PgSqlDialect::serverNow(), [] { return MsSql().serverNow(); });
}
QString TRecordingPgDialect::serverDate() const {
    return Part(PgSqlDialect::serverDate(), [] { return MsSql().serverDate(); });
}
QString TRecordingPgDialect::newGuidText() const {
    return Part(PgSqlDialect::newGuidText(), [] { return MsSql().newGuidText(); });
}
QString TRecordingPgDialect::databaseExistsQuery(const QString& database) const {
    return Part(PgSqlDialect::databaseExistsQuery(database),
                [&] { return MsSql().databaseExistsQuery(T(database)); });
}
QString TRecordingPgDialect::createDatabase(const QString& database) const {
    return Part(PgSqlDialect::createDatabase(database), [&] { return MsSql().createDatabase(T(database)); });
}
QString TRecordingPgDialect::tableExistsQuery(const QString& database, const QString& table) const {
    return Part(PgSqlDialect::tableExistsQuery(database, table),
                [&] { return MsSql().tableExistsQuery(T(database), T(table)); });
}
QString TRecordingPgDialect::columnListQuery(const QString& database, const QString& table) const {
    return Part(PgSqlDialect::columnListQuery(database, table),
                [&] { return MsSql().columnListQuery(T(database), T(table)); });
}
// The column definitions pass through T untouched; the SQL Server dialect renders them itself from
// the same values.
QString TRecordingPgDialect::createTable(const QString& database, const QString& table,
                                         const QList<ColumnDef>& columns) const {
    return Part(PgSqlDialect::createTable(database, table, columns),
                [&] { return MsSql().createTable(T(database), T(table), T(columns)); });
}
QString TRecordingPgDialect::addColumn(const QString& database, const QString& table,
                                       const ColumnDef& column) const {
    return Part(PgSqlDialect::addColumn(database, table, column),
                [&] { return MsSql().addColumn(T(database), T(table), T(column)); });
}
QString TRecordingPgDialect::createIndex(const QString& database, const QString& table,
                                         const IndexDef& index) const {
    return Part(PgSqlDialect::createIndex(database, table, index),
                [&] { return MsSql().createIndex(T(database), T(table), T(index)); });
}
QString TRecordingPgDialect::dropIndex(const QString& database, const QString& table,
                                       const IndexDef& index) const {
    return Part(PgSqlDialect::dropIndex(database, table, index),
                [&] { return MsSql().dropIndex(T(database), T(table), T(index)); });
}
QString TRecordingPgDialect::serverTimeQuery() const {
    return Part(PgSqlDialect::serverTimeQuery(), [] { return MsSql().serverTimeQuery(); });
}
QString TRecordingPgDialect::ownTableExistsQuery(const QString& table) const {
    return Part(PgSqlDialect::ownTableExistsQuery(table),
                [&] { return MsSql().ownTableExistsQuery(T(table)); });
}
QString TRecordingPgDialect::tablePrefix(const QString& database, const QString& erpDatabase) const {
    return Part(PgSqlDialect::tablePrefix(database, erpDatabase),
                [&] { return MsSql().tablePrefix(T(database), T(erpDatabase)); });
}
// The lists and the condition arrive as finished PostgreSQL text, often with parts such as quoted
// names inside, so each must go through T or its PostgreSQL spelling would end up inside the T-SQL
// form.
QString TRecordingPgDialect::upsert(const QString& table, const QString& setList, const QString& columnList,
                                    const QString& valueList, const QString& condition) const {
    return Part(PgSqlDialect::upsert(table, setList, columnList, valueList, condition), [&] {
        return MsSql().upsert(T(table), T(setList), T(columnList), T(valueList), T(condition));
    });
}
QString TRecordingPgDialect::deleteStatement(const QString& table, const QString& condition) const {
    return Part(PgSqlDialect::deleteStatement(table, condition),
                [&] { return MsSql().deleteStatement(T(table), T(condition)); });
}
QString TRecordingPgDialect::selectTop(int rows, const QString& body) const {
    return Part(PgSqlDialect::selectTop(rows, body), [&] { return MsSql().selectTop(T(rows), T(body)); });
}
QString TRecordingPgDialect::selectPage(const QString& body, const QString& orderBy, int offset,
                                        int rows) const {
    return Part(PgSqlDialect::selectPage(body, orderBy, offset, rows),
                [&] { return MsSql().selectPage(T(body), T(orderBy), T(offset), T(rows)); });
}
// Each statement of the list is translated by itself before SQL Server's way of joining them is
// applied.
QString TRecordingPgDialect::batch(const QStringList& statements) const {
    return Part(PgSqlDialect::batch(statements), [&] { return MsSql().batch(T(statements)); });
}
QString TRecordingPgDialect::procedureCall(const QString& procedure, int inputs,
                                           const QStringList& outputs) const {
    return Part(PgSqlDialect::procedureCall(procedure, inputs, outputs),
                [&] { return MsSql().procedureCall(T(procedure), T(inputs), T(outputs)); });
}
QString TRecordingPgDialect::procedureCall(const QString& procedure, const QList<TProcArgument>& arguments,
                                           bool returnValue) const {
    return Part(PgSqlDialect::procedureCall(procedure, arguments, returnValue),
                [&] { return MsSql().procedureCall(T(procedure), T(arguments), T(returnValue)); });
}
// The braces fill the structure by position, so the order here must follow the order of its
// fields; a field added there needs its T call here too.
QString TRecordingPgDialect::claimAndRead(const TClaimReadParts& parts) const {
    return Part(PgSqlDialect::claimAndRead(parts), [&] {
        return MsSql().claimAndRead({T(parts.Header), T(parts.Lines), T(parts.Key), T(parts.HeaderSet),
                                     T(parts.HeaderWhere), T(parts.LineSet), T(parts.Extra),
                                     T(parts.LineOrder)});
    });
}
QString TRecordingPgDialect::withCallResult(const QString& procedure, const QList<TProcArgument>& arguments,
                                            bool returnValue, const QString& output,
                                            const QStringList& statements) const {
    return Part(PgSqlDialect::withCallResult(procedure, arguments, returnValue, output, statements), [&] {
        return MsSql().withCallResult(T(procedure), T(arguments), T(returnValue), T(output), T(statements));
    });
}
QString TRecordingPgDialect::callResult(const QString& output) const {
    return Part(PgSqlDialect::callResult(output), [&] { return MsSql().callResult(T(output)); });
}
QString TRecordingPgDialect::tokenTable(const QString& token) const {
    return Part(PgSqlDialect::tokenTable(token), [&] { return MsSql().tokenTable(T(token)); });
}
QString TRecordingPgDialect::lockingSelect(const QString& columns, const QString& table,
                                           const QString& condition) const {
    return Part(PgSqlDialect::lockingSelect(columns, table, condition),
                [&] { return MsSql().lockingSelect(T(columns), T(table), T(condition)); });
}
QString TRecordingPgDialect::savepoint(const QString& name) const {
    return Part(PgSqlDialect::savepoint(name), [&] { return MsSql().savepoint(T(name)); });
}
QString TRecordingPgDialect::rollbackToSavepoint(const QString& name) const {
    return Part(PgSqlDialect::rollbackToSavepoint(name),
                [&] { return MsSql().rollbackToSavepoint(T(name)); });
}
// Does not go through Part: the options get no T-SQL form and are noted as whole statements, which
// Record then marks "postgresql".
QStringList TRecordingPgDialect::sessionOptions() const {
    // SQL Server has options of its own, not one for one.
    const QStringList options = PgSqlDialect::sessionOptions();
    for (const QString& option : options)
        TStatementBook::Instance().AddEngineOnly(option);
    return options;
}
QString TRecordingPgDialect::gbkByteLength(const QString& expression) const {
    return Part(PgSqlDialect::gbkByteLength(expression),
                [&] { return MsSql().gbkByteLength(T(expression)); });
}
QString TRecordingPgDialect::textAsDateTime(const QString& expression) const {
    return Part(PgSqlDialect::textAsDateTime(expression),
                [&] { return MsSql().textAsDateTime(T(expression)); });
}
QString TRecordingPgDialect::stageTable() const {
    return Part(PgSqlDialect::stageTable(), [] { return MsSql().stageTable(); });
}
QString TRecordingPgDialect::createStage(const QString& target, const QStringList& columns) const {
    return Part(PgSqlDialect::createStage(target, columns),
                [&] { return MsSql().createStage(T(target), T(columns)); });
}
QString TRecordingPgDialect::updateFromStage(const QString& target, const QStringList& setColumns,
                                             const QStringList& keys) const {
    return Part(PgSqlDialect::updateFromStage(target, setColumns, keys),
                [&] { return MsSql().updateFromStage(T(target), T(setColumns), T(keys)); });
}
// The sets go through the list overload of T one by one, so an expression in any of them can carry
// parts made earlier.
QString TRecordingPgDialect::updateFromSource(const QString& table, const QString& alias,
                                              const QStringList& sets, const QString& source,
                                              const QString& on, const QString& guard) const {
    return Part(PgSqlDialect::updateFromSource(table, alias, sets, source, on, guard), [&] {
        return MsSql().updateFromSource(T(table), T(alias), T(sets), T(source), T(on), T(guard));
    });
}

} // namespace tessaro
