/*
 * Runs SQL with parameters straight through libpq on the connection of an open SOCI session,
 * preparing each text once and reusing it by name. Run turns the placeholders into PostgreSQL's
 * numbered form, sends the values as text and hands back the raw result; Open copies that into a
 * Dataset, and OpenSplit into a head and its rows. SplitHeadAndRows makes the same split from a
 * Dataset that is already loaded. Prepared statements live on one connection, so a
 * TPreparedStatements object must stay with the session it first ran on.
 */
#include "database/PreparedStatements.h"

#include "DateTimeValue.h"
#include "database/uDBUtils.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <optional>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <utility>
#include <vector>

namespace tessaro {

namespace {

/// Frees a libpq result however the read ends.
struct TResult {
    explicit TResult(PGresult* AResult) : Result(AResult) {}
    ~TResult() { PQclear(Result); }
    // A copy would hold the same pointer and clear it a second time.
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;
    PGresult* Result;
};

// libpq gives a null result when it could not send the command or ran out of memory; that counts
// as a fatal error, and its message comes from the connection. An error without an SQLSTATE is
// reported as 08006, the connection failure code, so callers always find a state in the exception.
void ThrowIfFailed(const TResult& AResult, PGconn* AConn) {
    const ExecStatusType status = AResult.Result ? PQresultStatus(AResult.Result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    const char* message = AResult.Result ? PQresultErrorMessage(AResult.Result) : PQerrorMessage(AConn);
    const char* state = AResult.Result ? PQresultErrorField(AResult.Result, PG_DIAG_SQLSTATE) : nullptr;
    throw soci::postgresql_soci_error(message && *message ? message : "no answer from the server",
                                      state ? state : "08006");
}

// Writes whole seconds and no zone: 5 March 2024, 07:08:09.250 becomes "2024-03-05 07:08:09". The
// clock digits go out as they stand in AAt, without conversion.
QByteArray TimeText(const QDateTime& AAt) {
    char text[40];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", AAt.date().year(), AAt.date().month(),
                  AAt.date().day(), AAt.time().hour(), AAt.time().minute(), AAt.time().second());
    return text;
}

/// A bound value as the session's unnamed runs send it; nullopt for NULL.
std::optional<QByteArray> ValueText(const QVariant& AValue) {
    QDateTime at;
    if (AValue.metaType() == QMetaType::fromType<TDateTime>())
        at = AValue.value<TDateTime>().toQDateTime();
    else if (AValue.typeId() == QMetaType::QDate)
        at = QDateTime(AValue.toDate(), QTime(0, 0));
    else if (AValue.typeId() == QMetaType::QDateTime)
        at = AValue.toDateTime();
    else if (AValue.isNull())
        return std::nullopt;
    else {
        // Booleans go out as "1" or "0", which PostgreSQL reads for a boolean as well as for an
        // integer parameter.
        switch (AValue.typeId()) {
        case QMetaType::Bool:
            return QByteArray(AValue.toBool() ? "1" : "0");
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return QByteArray::number(AValue.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            char text[100];
            // A double needs 17 significant digits to be read back unchanged, so 20 lose nothing;
            // 0.5 still goes out as "0.5".
            std::snprintf(text, sizeof text, "%.20g", AValue.toDouble());
            return QByteArray(text);
        }
        default:
            return AValue.toString().toUtf8();
        }
    }
    // A value without a date binds NULL, never a malformed time.
    if (!at.isValid())
        return std::nullopt;
    return TimeText(at);
}

enum class TColumnKind { Text, Time, Real, Integer, LargeInt };

/// The kind the session's own reads give a column of the type.
TColumnKind KindOf(const PGresult* AResult, int AColumn) {
    // The numbers are PostgreSQL's type OIDs, which are fixed for built-in types. A type from an
    // extension, such as citext, gets its OID when it is installed, so it cannot be listed here
    // and falls to Text.
    switch (PQftype(AResult, AColumn)) {
    case 702:
    case 703:
    case 1082:
    case 1083:
    case 1114:
    case 1184:
    case 1266:
        return TColumnKind::Time;
    case 700:
    case 701:
    case 1700:
        return TColumnKind::Real;
    case 16:
    case 21:
    case 23:
    case 26:
        return TColumnKind::Integer;
    case 20:
        return TColumnKind::LargeInt;
    default:
        return TColumnKind::Text;
    }
}

FieldType FieldTypeOf(TColumnKind AKind) {
    switch (AKind) {
    case TColumnKind::Time:
        return FieldType::DateTime;
    case TColumnKind::Real:
        return FieldType::Float;
    case TColumnKind::Integer:
        return FieldType::Integer;
    case TColumnKind::LargeInt:
        return FieldType::LargeInt;
    case TColumnKind::Text:
        break;
    }
    return FieldType::String;
}

// The whole text must be a number, so "12" gives 12 while "12x" and an empty text raise.
// PostgreSQL writes booleans as "t" and "f", which KindOf counts as integers, hence the two extra
// cases.
long long IntegerOf(const char* AText) {
    char* end = nullptr;
    const long long value = std::strtoll(AText, &end, 10);
    if (end != AText && *end == '\0')
        return value;
    if (std::strcmp(AText, "t") == 0)
        return 1;
    if (std::strcmp(AText, "f") == 0)
        return 0;
    throw soci::soci_error("Cannot convert data.");
}

// Parts missing from the text keep their defaults: "2024-03-05" fills three fields and means
// midnight, and "07:30:00" falls on 1 January 1900. Reading stops after the seconds, so a fraction
// is dropped. A text that fits neither form, such as "infinity", raises.
QDateTime TimeOf(const char* AText) {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (std::strchr(AText, '-')) {
        if (std::sscanf(AText, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) < 3)
            throw soci::soci_error("Cannot convert data.");
    } else if (std::sscanf(AText, "%d:%d:%d", &hour, &minute, &second) != 3) {
        throw soci::soci_error("Cannot convert data.");
    }
    // Marked as UTC so the digits stay as the server wrote them; in local time an hour skipped by
    // daylight saving would not exist.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

QVariant ValueOf(const PGresult* AResult, int ARow, int AColumn, TColumnKind AKind) {
    // The null test has to come first, because PQgetvalue returns an empty text for NULL, which
    // the number and time readers would refuse.
    if (PQgetisnull(AResult, ARow, AColumn))
        return QVariant();
    const char* text = PQgetvalue(AResult, ARow, AColumn);
    switch (AKind) {
    case TColumnKind::Integer:
        return QVariant(static_cast<int>(IntegerOf(text)));
    case TColumnKind::LargeInt:
        return QVariant(static_cast<qint64>(IntegerOf(text)));
    case TColumnKind::Real:
        return QVariant(std::strtod(text, nullptr));
    case TColumnKind::Time:
        return QVariant(TimeOf(text));
    case TColumnKind::Text:
        break;
    }
    // The text is copied out of the result, so the value stays valid after PQclear.
    return QVariant(QString::fromUtf8(text, PQgetlength(AResult, ARow, AColumn)));
}

/// The result's columns as a dataset layout (a name met again gets "_1", "_2", ...) and their kinds.
void LayoutOf(const PGresult* AResult, std::vector<FieldDef>& ALayout, std::vector<TColumnKind>& AKinds) {
    const int columns = PQnfields(AResult);
    QSet<QString> taken;
    for (int c = 0; c < columns; ++c) {
        const QString base = QString::fromUtf8(PQfname(AResult, c));
        QString name = base;
        // Names are compared in lower case because a dataset finds its fields without regard to
        // case. Columns Name, name and NAME become "Name", "name_1" and "NAME_2": the third tries
        // "NAME_1" first and finds it taken.
        for (int n = 1; taken.contains(name.toLower()); ++n)
            name = base + u'_' + QString::number(n);
        taken.insert(name.toLower());
        AKinds.push_back(KindOf(AResult, c));
        ALayout.push_back({name, FieldTypeOf(AKinds.back())});
    }
}

/// Loads the columns [AFirst, AEnd) of the result's row into the dataset.
void LoadRow(const PGresult* AResult, int ARow, int AFirst, int AEnd, const std::vector<TColumnKind>& AKinds,
             QVariantList& AValues, Dataset& AInto) {
    // AValues is a buffer the caller lends to a run of rows, so it must be emptied each time.
    // Column numbers are those of the result, also when the dataset starts at a later column, and
    // AKinds is indexed the same way.
    AValues.clear();
    for (int c = AFirst; c < AEnd; ++c)
        AValues << ValueOf(AResult, ARow, c, AKinds[static_cast<std::size_t>(c)]);
    AInto.LoadRecord(AValues);
}

std::unique_ptr<Dataset> DatasetOf(const PGresult* AResult) {
    std::vector<FieldDef> layout;
    std::vector<TColumnKind> kinds;
    LayoutOf(AResult, layout, kinds);
    // Counted before the layout is moved into the dataset, as the vector can no longer be relied
    // on afterwards.
    const int columns = static_cast<int>(layout.size());
    auto dataset = std::make_unique<Dataset>(std::move(layout));
    dataset->DisableControls();
    QVariantList values;
    const int rows = PQntuples(AResult);
    for (int r = 0; r < rows; ++r)
        LoadRow(AResult, r, 0, columns, kinds, values, *dataset);
    dataset->EnableControls();
    dataset->First();
    return dataset;
}

/// The column with the name (as a dataset matches it: without regard to case); raises when missing.
int ColumnNamed(const std::vector<FieldDef>& ALayout, const QString& AName) {
    for (std::size_t c = 0; c < ALayout.size(); ++c)
        if (ALayout[c].name.compare(AName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    throw EDatasetError(QStringLiteral("Field '%1' not found").arg(AName));
}

/// The empty head and rows of a joined result: the head takes the columns up to the marker, the rows those
/// after it but the last, which only tells whether a row has a line.
std::pair<std::unique_ptr<Dataset>, std::unique_ptr<Dataset>>
SplitLayout(const std::vector<FieldDef>& ALayout, int AMarker, const QString& AHeadEnd) {
    // For columns Id, Total, Item, Qty, Mark with the head ending at Total, AMarker is 1 and place
    // is 4: the head gets columns 0 and 1, the rows get 2 and 3. The check fails when the marker
    // is itself the last column.
    const int place = static_cast<int>(ALayout.size()) - 1;
    if (place <= AMarker)
        throw EDatasetError(QStringLiteral("no row columns after '%1'").arg(AHeadEnd));
    return {std::make_unique<Dataset>(std::vector<FieldDef>(ALayout.begin(), ALayout.begin() + AMarker + 1)),
            std::make_unique<Dataset>(
                std::vector<FieldDef>(ALayout.begin() + AMarker + 1, ALayout.begin() + place))};
}

// The head values repeat on every joined row, so row 0 is enough for them. A head without lines
// arrives as one row with a null last column and gives true with an empty ARows; false means the
// result had no row at all.
bool SplitOf(const PGresult* AResult, const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
             std::unique_ptr<Dataset>& ARows) {
    const int rows = PQntuples(AResult);
    if (rows == 0)
        return false;
    std::vector<FieldDef> layout;
    std::vector<TColumnKind> kinds;
    LayoutOf(AResult, layout, kinds);
    const int marker = ColumnNamed(layout, AHeadEnd);
    const int place = static_cast<int>(layout.size()) - 1;
    auto [head, lines] = SplitLayout(layout, marker, AHeadEnd);
    QVariantList values;
    LoadRow(AResult, 0, 0, marker + 1, kinds, values, *head);
    lines->DisableControls();
    for (int r = 0; r < rows; ++r)
        if (!PQgetisnull(AResult, r, place))
            LoadRow(AResult, r, marker + 1, place, kinds, values, *lines);
    lines->EnableControls();
    head->First();
    lines->First();
    // Handed over only once everything is loaded, so the caller's pointers stay unchanged when
    // this returns false or raises.
    AHead = std::move(head);
    ARows = std::move(lines);
    return true;
}

} // namespace

// Each placeholder gets its own number by position, even when a name comes back: "a = :x OR b =
// :x" becomes "a = $1 OR b = $2", and the caller must pass the value twice. Working on UTF-8 bytes
// is sound because no byte of a multi-byte character equals a quote or a colon.
QByteArray TPreparedStatements::Numbered(const QString& ASql, int* APlaceholders) {
    const QByteArray sql = ASql.toUtf8();
    QByteArray out;
    out.reserve(sql.size() + 16);
    int position = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // Colons inside a literal are plain text. A doubled quote closes the literal and opens it
        // again at once, so 'it''s :x' is copied unchanged.
        if (quoted) {
            out += c;
            quoted = c != '\'';
            continue;
        }
        if (c == '\'') {
            out += c;
            quoted = true;
            continue;
        }
        if (c != ':') {
            out += c;
            continue;
        }
        // "::" is PostgreSQL's cast and ":=" its assignment; both characters are copied together,
        // so the second colon of a cast is not taken for the start of a placeholder.
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (next == ':' || next == '=') {
            out += c;
            out += next;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
            ++end;
        out += '$' + QByteArray::number(++position);
        // Stops on the last character of the name, since the loop's own step moves past it.
        i = end - 1;
    }
    if (APlaceholders)
        *APlaceholders = position;
    return out;
}

// The caller owns the returned result and must clear it, as Open and OpenSplit do through TResult.
// Failures raise, so a returned result is one that succeeded.
PGresult* TPreparedStatements::Run(soci::session& ASession, const QString& ASql, const TSqlParams& AParams) {
    // The backend's name is checked before the cast below, which would be undefined for a session
    // of another database.
    if (!ASession.get_backend() || ASession.get_backend_name() != "postgresql")
        throw soci::soci_error("the session is not open on PostgreSQL");
    auto* backend = static_cast<soci::postgresql_session_backend*>(ASession.get_backend());
    if (!backend->conn_)
        throw soci::soci_error("the session is not open on PostgreSQL");
    PGconn* conn = backend->conn_;
    ASession.log_query(ASql.toStdString());

    // The lookup uses the exact SQL text, so texts that differ by one space are two statements.
    // When the map is full and the text is new, name stays empty and leads to the unnamed run
    // below.
    auto known = m_names.constFind(ASql);
    QByteArray name;
    if (known != m_names.cend()) {
        name = *known;
    } else if (m_names.size() < kMaxPrepared) {
        // The counter only goes up, so a name is not used twice. That matters after m_names.remove
        // below: the server may still hold the old statement, and preparing under its name again
        // would fail.
        name = "tessaro_" + QByteArray::number(++m_next);
        int placeholders = 0;
        const QByteArray text = Numbered(ASql, &placeholders);
        CountDBCommands(); // the prepare is a round trip of its own
        const TResult prepared(PQprepare(conn, name.constData(), text.constData(), placeholders, nullptr));
        ThrowIfFailed(prepared, conn);
        // Remembered only after the server accepted it; a failed prepare leaves no entry, and the
        // next run tries again.
        m_names.insert(ASql, name);
    }

    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(static_cast<std::size_t>(AParams.size()));
    for (const QVariant& value : AParams)
        texts.push_back(ValueText(value));
    // These pointers look into texts, which must therefore stay alive and unchanged until the
    // command has run. A null pointer sends NULL: the values 5 and null become "5" and nullptr.
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const auto& text : texts)
        values.push_back(text ? text->constData() : nullptr);

    CountDBCommands();
    const int count = static_cast<int>(values.size());
    if (name.isEmpty()) {
        // More texts than the session keeps: this one runs unnamed.
        const QByteArray text = Numbered(ASql);
        TResult result(
            PQexecParams(conn, text.constData(), count, nullptr, values.data(), nullptr, nullptr, 0));
        ThrowIfFailed(result, conn);
        // Takes the pointer out of the guard, whose destructor then clears nothing.
        return std::exchange(result.Result, nullptr);
    }
    TResult result(PQexecPrepared(conn, name.constData(), count, values.data(), nullptr, nullptr, 0));
    try {
        ThrowIfFailed(result, conn);
    } catch (const soci::postgresql_soci_error& e) {
        // A statement whose tables changed their columns cannot run again: the next run prepares anew.
        if (e.sqlstate() == "0A000" || e.sqlstate() == "26000")
            m_names.remove(ASql);
        // The failed run is not repeated here: inside a transaction the error has already aborted
        // it, and PostgreSQL would refuse the second try.
        throw;
    }
    return std::exchange(result.Result, nullptr);
}

std::unique_ptr<Dataset> TPreparedStatements::Open(soci::session& ASession, const QString& ASql,
                                                   const TSqlParams& AParams) {
    const TResult result(Run(ASession, ASql, AParams));
    return DatasetOf(result.Result);
}

bool TPreparedStatements::OpenSplit(soci::session& ASession, const QString& ASql, const TSqlParams& AParams,
                                    const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
                                    std::unique_ptr<Dataset>& ARows) {
    const TResult result(Run(ASession, ASql, AParams));
    return SplitOf(result.Result, AHeadEnd, AHead, ARows);
}

// Follows the same rules as SplitOf, but reads through the dataset's cursor, which is left at the
// end of AAll when rows were split.
bool SplitHeadAndRows(Dataset& AAll, const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
                      std::unique_ptr<Dataset>& ARows) {
    if (AAll.IsEmpty())
        return false;
    const std::vector<FieldDef> layout = AAll.Layout();
    const int marker = AAll.FieldByName(AHeadEnd).Index();
    const int place = AAll.FieldCount() - 1;
    auto [head, lines] = SplitLayout(layout, marker, AHeadEnd);
    QVariantList values;
    AAll.First();
    for (int i = 0; i <= marker; ++i)
        values << AAll.Fields(i).Value();
    head->LoadRecord(values);
    // Next is the loop's step, so a row skipped for its null last field still moves the cursor on.
    // The first row is visited again here, since it carries both the head and the first line.
    for (; !AAll.Eof(); AAll.Next()) {
        if (AAll.Fields(place).IsNull())
            continue;
        values.clear();
        for (int i = marker + 1; i < place; ++i)
            values << AAll.Fields(i).Value();
        lines->LoadRecord(values);
    }
    head->First();
    lines->First();
    AHead = std::move(head);
    ARows = std::move(lines);
    return true;
}

} // namespace tessaro
