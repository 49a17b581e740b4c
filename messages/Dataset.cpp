/*
 * Implements an in-memory table with typed columns, a cursor, an edit buffer, filtering, sorting
 * and change notification. Rows are stored column by column in m_columns, with one m_original
 * entry per stored row; m_view lists the stored rows that pass the filter, and m_pos is a position
 * in that list. Field reads go through cellOf(), which picks the probed row, the edit buffer or
 * the current row; writes go to the buffer opened by Append() or Edit() and reach the columns in
 * Post(). Code that adds, drops or moves rows must keep columns, m_original and m_view in step.
 */
#include "Dataset.h"

#include "CommonFunction.h"
#include "ConvertError.h"

#include <QCollator>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

// The exported IsTextType is a call away; the cell paths ask per cell.
inline bool isText(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

// One shared zone object, so that building a QDateTime for a cell does not look the zone up again.
const QTimeZone& utcZone() {
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

// These names appear in conversion error messages; a value outside the enumeration gives an empty
// name.
QString typeName(FieldType type) {
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Word:
        return QStringLiteral("Word");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Bcd:
        return QStringLiteral("Bcd");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::AutoInc:
        return QStringLiteral("AutoInc");
    }
    return QString();
}

// Callers rely on this not returning: after a failed conversion they go on to use the result
// without another check.
[[noreturn]] void conversionFailure(const QVariant& value, FieldType type) {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), typeName(type)).toStdString());
}

// Blank text stands for "no value" in the non-text columns, so callers test for it before they try
// to parse.
bool isBlankText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

// Dates and times are kept as plain clock readings labelled UTC. With a local zone, a reading that
// falls into a daylight saving gap could not be stored and read back unchanged.
QDateTime utcCarrier(QDate date, QTime time) {
    return QDateTime(date, time, QTimeZone::utc());
}

/// Reads the system's date forms ("yyyy-mm-dd[ HH:mm[:ss[.zzz]]]") and ISO text.
bool parseDateTime(const QString& text, QDateTime& out) {
    const TDateTime parsed = QVStrToDateTime(text);
    // QVStrToDateTime answers unreadable text with a fixed stand-in date; tell the two apart.
    static const TDateTime standIn(QDate(1900, 1, 1), QTime(11, 0, 24, 413));
    if (!(parsed == standIn) || text.trimmed().startsWith(QStringLiteral("1900-01-01 11:00:24.413"))) {
        out = parsed.toQDateTime();
        return true;
    }
    const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (iso.isValid()) {
        // The date and clock time are taken as written; an offset in the ISO text is dropped, not
        // applied. "2020-05-01T10:00:00+08:00" becomes 10:00 on that day.
        out = utcCarrier(iso.date(), iso.time());
        return true;
    }
    return false;
}

// Has two ways to fail: false when the value has no integer reading, and an exception when a
// floating-point value is not finite or too large. Fractions are rounded to nearest with halves
// away from zero, so 2.5 gives 3 and -2.5 gives -3.
bool toInt64(const QVariant& value, FieldType type, qint64& out) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        out = value.toLongLong();
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // 9.2e18 lies just below 2^63 (about 9.223e18), which keeps llround inside the range of
        // qint64.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            conversionFailure(value, type);
        out = std::llround(d);
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        out = text.toLongLong(&ok);
        if (ok)
            return true;
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18) {
            out = std::llround(d);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3. Very large or
// small values come out in exponent form, for example 1e+20.
QString formatFloat(double value) {
    return QString::number(value, 'g', 15);
}

// The text form used for text columns, for AsString() and for Locate() on text. Invalid values and
// a zero TDateTime give a null string, and milliseconds are left out of date-times.
QString displayText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        break;
    }
    // TDateTime is a registered custom type without a constant id, so it cannot be a case of the
    // switch above.
    if (value.metaType() == QMetaType::fromType<TDateTime>()) {
        const TDateTime dt = value.value<TDateTime>();
        return dt.isZero() ? QString() : dt.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return value.toString();
}

QCollator& collator() {
    // QCollator is reentrant, not thread-safe: one per thread.
    thread_local QCollator instance = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}

} // namespace

bool IsTextType(FieldType type) {
    return isText(type);
}

// LargeInt is left out on purpose of this test: callers that also accept 64-bit values name it
// separately.
bool IsIntegerType(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::AutoInc;
}

bool IsNumericType(FieldType type) {
    return IsIntegerType(type) || type == FieldType::LargeInt || type == FieldType::Float ||
           type == FieldType::Currency || type == FieldType::Bcd;
}

// Compares by the rules of the collator, ignoring case, and returns a negative, zero or positive
// number. Sort() uses keys from the same collator.
int CompareTextLocale(const QString& a, const QString& b) {
    return collator().compare(a, b);
}

// Brings a value into the form a column stores: bool, int, qint64, double, QDate, UTC-labelled
// QDateTime or QString. An invalid QVariant means null; a value that cannot be read as the type
// raises EConvertError.
QVariant ConvertToFieldType(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Text columns are handled before the blank test, so that an empty or blank text stays a text
    // there and does not turn into null.
    if (isText(type))
        return QVariant(displayText(value));
    if (isBlankText(value))
        return QVariant();
    switch (type) {
    // Accepts the words true and false in any case, then falls back to numbers, where anything
    // that rounds to non-zero is true: "2" gives true, "0" gives false and "yes" raises an error.
    case FieldType::Boolean: {
        if (value.metaType().id() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
        }
        qint64 n = 0;
        if (!toInt64(value, type, n))
            conversionFailure(value, type);
        return QVariant(n != 0);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc: {
        qint64 n = 0;
        if (!toInt64(value, type, n))
            conversionFailure(value, type);
        // The limits follow the declared type even though the result is an int: 70000 is refused
        // for Word (0 to 65535) and for SmallInt (-32768 to 32767) but accepted for Integer.
        const qint64 low = type == FieldType::SmallInt ? -32768 : (type == FieldType::Word ? 0 : INT32_MIN);
        const qint64 high =
            type == FieldType::SmallInt ? 32767 : (type == FieldType::Word ? 65535 : INT32_MAX);
        if (n < low || n > high)
            conversionFailure(value, type);
        return QVariant(static_cast<int>(n));
    }
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (!toInt64(value, type, n))
            conversionFailure(value, type);
        return QVariant(n);
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        // ok starts false, so a kind that no branch below handles ends in the conversion error.
        // Dates are kept out explicitly so that they are not read as numbers.
        bool ok = false;
        double d = 0;
        if (value.metaType().id() == QMetaType::QString)
            d = value.toString().trimmed().toDouble(&ok);
        else if (value.metaType().id() == QMetaType::Bool) {
            d = value.toBool() ? 1 : 0;
            ok = true;
        } else if (value.canConvert<double>() && value.metaType().id() != QMetaType::QDate &&
                   value.metaType().id() != QMetaType::QDateTime) {
            d = value.toDouble(&ok);
        }
        if (!ok)
            conversionFailure(value, type);
        return QVariant(d);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDateTime dt;
        if (value.metaType() == QMetaType::fromType<TDateTime>()) {
            const TDateTime t = value.value<TDateTime>();
            // A zero TDateTime means no date and becomes null instead of a date in the column.
            if (t.isZero())
                return QVariant();
            dt = t.toQDateTime();
        } else if (value.metaType().id() == QMetaType::QDate) {
            dt = utcCarrier(value.toDate(), QTime(0, 0));
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            // Date and clock time are copied without converting between zones, so 08:00 in any
            // zone is stored as 08:00.
            const QDateTime in = value.toDateTime();
            dt = utcCarrier(in.date(), in.time());
        } else if (value.metaType().id() != QMetaType::QString || !parseDateTime(value.toString(), dt)) {
            conversionFailure(value, type);
        }
        if (!dt.isValid())
            conversionFailure(value, type);
        // A Date column drops the time of day; a DateTime column keeps it with its milliseconds.
        return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return QVariant(displayText(value));
}

// ---- Field

const QString& Field::FieldName() const {
    // A Field holds just its owner and column index and looks everything else up, so it shows the
    // current row at the moment of the call and holds no value of its own.
    return m_owner->m_defs[m_index].name;
}
FieldType Field::DataType() const {
    return m_owner->m_defs[m_index].type;
}
int Field::Size() const {
    return m_owner->m_defs[m_index].size;
}
bool Field::IsNull() const {
    return m_owner->cellOf(m_index).isNull();
}
QVariant Field::Value() const {
    return m_owner->valueOf(m_index);
}
QVariant Field::OldValue() const {
    return m_owner->oldValueOf(m_index);
}
QString Field::AsString() const {
    // Text is taken straight from the cell, without the detour through a QVariant. Null reads as a
    // null string.
    if (isText(DataType())) {
        const Dataset::CellRef cell = m_owner->cellOf(m_index);
        return cell.isNull() ? QString() : cell.text();
    }
    return displayText(m_owner->valueOf(m_index));
}

qint64 Field::AsLargeInt() const {
    const FieldType type = DataType();
    // These types keep their value in number.whole, so it can be returned directly. Date and
    // DateTime use the same member for days and milliseconds but are not listed, and end in the
    // conversion error below.
    if (IsIntegerType(type) || type == FieldType::LargeInt || type == FieldType::Boolean) {
        const Dataset::CellRef cell = m_owner->cellOf(m_index);
        return cell.isNull() ? 0 : cell.number().whole;
    }
    const QVariant v = m_owner->valueOf(m_index);
    // Null and blank text both read as 0, which callers cannot tell from a stored 0 without
    // IsNull().
    if (!v.isValid() || isBlankText(v))
        return 0;
    qint64 n = 0;
    if (!toInt64(v, FieldType::LargeInt, n))
        conversionFailure(v, FieldType::LargeInt);
    return n;
}

int Field::AsInteger() const {
    const qint64 n = AsLargeInt();
    // A LargeInt or Float column can hold more than an int: 3000000000 raises an error here
    // instead of being cut to 32 bits.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        conversionFailure(m_owner->valueOf(m_index), FieldType::Integer);
    return static_cast<int>(n);
}

double Field::AsFloat() const {
    const FieldType type = DataType();
    // The three types share the double in number.real; integer and text columns take the
    // converting path below.
    if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd) {
        const Dataset::CellRef cell = m_owner->cellOf(m_index);
        return cell.isNull() ? 0 : cell.number().real;
    }
    const QVariant v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return 0;
    return ConvertToFieldType(v, FieldType::Float).toDouble();
}

TDateTime Field::AsDateTime() const {
    const QVariant v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return TDateTime();
    // A Date column reads as midnight of its day. Null and blank text gave the default TDateTime
    // above.
    return TDateTime(ConvertToFieldType(v, FieldType::DateTime).toDateTime());
}

bool Field::AsBoolean() const {
    if (DataType() == FieldType::Boolean) {
        const Dataset::CellRef cell = m_owner->cellOf(m_index);
        // Null reads as false.
        return !cell.isNull() && cell.number().whole != 0;
    }
    const QVariant v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return false;
    return ConvertToFieldType(v, FieldType::Boolean).toBool();
}

void Field::SetValue(const QVariant& value) {
    // Conversion runs before the buffer is touched, so a value that does not convert leaves the
    // pending cell as it was. Outside edit or insert mode the write raises EDatasetError.
    m_owner->setValueOf(m_index, ConvertToFieldType(value, DataType()));
}
void Field::SetAsString(const QString& value) {
    // A text column keeps the text as it is: no conversion to go through.
    if (isText(DataType())) {
        m_owner->setTextOf(m_index, value);
        return;
    }
    SetValue(QVariant(value));
}
void Field::SetAsInteger(int value) {
    const FieldType type = DataType();
    // An int fits these types without a check, so it goes straight into the buffer. SmallInt and
    // Word are not listed because they need the range test in ConvertToFieldType().
    if (type == FieldType::Integer || type == FieldType::AutoInc || type == FieldType::LargeInt) {
        Dataset::Cell& cell = m_owner->pendingCell(m_index);
        cell.number.whole = value;
        cell.null = false;
        return;
    }
    SetValue(QVariant(value));
}
void Field::SetAsLargeInt(qint64 value) {
    SetValue(QVariant(value));
}
void Field::SetAsFloat(double value) {
    SetValue(QVariant(value));
}
void Field::SetAsDateTime(const TDateTime& value) {
    SetValue(QVariant::fromValue(value));
}
void Field::SetAsBoolean(bool value) {
    if (DataType() == FieldType::Boolean) {
        Dataset::Cell& cell = m_owner->pendingCell(m_index);
        cell.number.whole = value ? 1 : 0;
        cell.null = false;
        return;
    }
    SetValue(QVariant(value));
}
void Field::Clear() {
    // An invalid QVariant is the stored form of null, so no conversion is needed.
    m_owner->setValueOf(m_index, QVariant());
}

// ---- Dataset: layout

namespace {

// Shared by the datasets of the process, so two datasets do not end up with the same revision and
// a remembered number identifies both the dataset and its state.
std::atomic<quint64> g_lastRevision{0};

} // namespace

void Dataset::touch() {
    // fetch_add returns the value before the increment, hence the + 1; the first revision is 1.
    // Relaxed order is enough because the number has to be unique and guards no other data.
    m_revision = g_lastRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

Dataset::Dataset() {
    touch();
}

Dataset::Dataset(const std::vector<FieldDef>& layout) {
    SetLayout(layout);
}

Dataset::~Dataset() = default;

void Dataset::rebuildFields() {
    m_fields.clear();
    m_byName.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        m_fields.push_back(std::unique_ptr<Field>(new Field(this, i)));
        m_byName.insert(m_defs[i].name.toLower(), i);
    }
}

// Adds a column, also to a dataset that already has rows, where it starts out null. The returned
// reference outlives later AddField() calls because the vector holds pointers to the Field
// objects; SetLayout() destroys them.
Field& Dataset::AddField(const QString& name, FieldType type, int size) {
    touch();
    checkBrowse("AddField");
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw EDatasetError(QStringLiteral("A field needs a name"));
    // Names are unique without regard to case and outer spaces, since lookups use the trimmed,
    // lower-cased form.
    if (m_byName.contains(trimmed.toLower()))
        throw EDatasetError(QStringLiteral("Duplicate field name '%1'").arg(trimmed));
    const int index = static_cast<int>(m_defs.size());
    m_defs.push_back({trimmed, type, size});
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, index)));
    m_byName.insert(trimmed.toLower(), index);
    m_autoIncNext.push_back(1);
    Column& column = m_columns.emplace_back();
    // A column fills either spans or number, depending on its type, and null in both cases. The
    // row helpers test for an empty vector for this reason.
    const auto rows = static_cast<std::size_t>(rowCount());
    if (isText(type))
        column.spans.resize(rows);
    else
        column.number.resize(rows, Number{0});
    column.null.assign(rows, 1);
    // Rows with their own copy of old values get one more, invalid entry; without it the new
    // column index would lie past the end of that copy.
    for (Original& original : m_original)
        if (original.values)
            original.values->emplace_back();
    notify(DatasetEvent::LayoutChanged, -1);
    return *m_fields.back();
}

// Replaces the fields and drops the rows along with a pending edit. Field references and pointers
// obtained earlier become invalid. The filter predicate and the listeners stay.
void Dataset::SetLayout(const std::vector<FieldDef>& layout) {
    if (m_state != DatasetState::Browse)
        Cancel();
    m_defs.clear();
    m_fields.clear();
    m_byName.clear();
    m_columns.clear();
    m_original.clear();
    m_autoIncNext.clear();
    m_sortFields.clear();
    const int disabled = m_disableCount;
    m_disableCount = 1; // one notification for the whole layout
    for (const FieldDef& def : layout)
        AddField(def.name, def.type, def.size);
    // Restored before the final notification, so a caller that had disabled the controls still
    // receives none.
    m_disableCount = disabled;
    rebuildView();
    positionAt(m_view.empty() ? -1 : 0);
    notify(DatasetEvent::LayoutChanged, -1);
}

std::vector<FieldDef> Dataset::Layout() const {
    return m_defs;
}

// The clone has the same fields but no rows, filter, listeners or cursor position.
std::unique_ptr<Dataset> Dataset::CloneLayout() const {
    return std::make_unique<Dataset>(m_defs);
}

Field& Dataset::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw EDatasetError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[index];
}

const Field& Dataset::Fields(int index) const {
    // The cast lets both overloads share one range check; the called function changes nothing. The
    // same holds for the const lookups by name below.
    return const_cast<Dataset*>(this)->Fields(index);
}

int Dataset::FieldIndex(const QString& name) const {
    // Returns -1 for an unknown name. FindField() turns that into a null pointer and FieldByName()
    // into an exception.
    return m_byName.value(name.trimmed().toLower(), -1);
}

Field* Dataset::FindField(const QString& name) {
    const int index = FieldIndex(name);
    return index < 0 ? nullptr : m_fields[index].get();
}

const Field* Dataset::FindField(const QString& name) const {
    return const_cast<Dataset*>(this)->FindField(name);
}

Field& Dataset::FieldByName(const QString& name) {
    Field* field = FindField(name);
    if (!field)
        throw EDatasetError(QStringLiteral("Field '%1' not found").arg(name));
    return *field;
}

const Field& Dataset::FieldByName(const QString& name) const {
    return const_cast<Dataset*>(this)->FieldByName(name);
}

QStringList Dataset::FieldNames() const {
    QStringList names;
    for (const FieldDef& def : m_defs)
        names << def.name;
    return names;
}

// ---- Dataset: values

QString Dataset::CellRef::text() const {
    // A pending cell owns its text, while a stored one is a stretch of the column's character
    // buffer and is copied out.
    return pending ? pending->text : column->view(static_cast<std::size_t>(row)).toString();
}

QStringView Dataset::Column::view(std::size_t row) const {
    // The view points into chars, so it is valid until text is added to the column or the column
    // is compacted. A negative length marks a null text.
    const Span span = spans[row];
    if (null[row] || span.length < 0)
        return {};
    // An empty text is not a null one: it needs a non-null view.
    return span.length == 0 ? QStringView(u"", 0) : QStringView(chars.data() + span.offset, span.length);
}

// Places a text in the column's shared buffer and returns where it lies; the caller stores the
// span. Length -1 stands for a null text and 0 for an empty one, and neither takes characters.
Dataset::Span Dataset::Column::append(QStringView text) {
    if (text.isNull())
        return {0, -1};
    const auto length = static_cast<std::size_t>(text.size());
    // A text equal to the row above shares its characters: rows repeat authors, publishers, locations
    // and dates.
    if (!spans.empty() && !null.back()) {
        // This is the last stored row, which is the row above while a row is being appended. When
        // writeRow() replaces a text in the middle, the comparison is still with the last row.
        // storeRow() adds the null flag after the span, so both vectors have equal length here.
        const Span above = spans.back();
        if (above.length >= 0 && static_cast<std::size_t>(above.length) == length &&
            std::equal(text.utf16(), text.utf16() + length, chars.data() + above.offset))
            return above;
    }
    if (length == 0)
        return {0, 0};
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EDatasetError(QStringLiteral("A text of %1 characters is too long for a dataset").arg(length));
    // Spans hold 32-bit offsets, so the buffer must not grow past what they can address.
    // Compaction is tried first and the error is raised if that does not free enough.
    if (chars.size() + length > std::numeric_limits<std::uint32_t>::max()) {
        deadChars = chars.size(); // forces the compaction
        compactIfWasteful();
        if (chars.size() + length > std::numeric_limits<std::uint32_t>::max())
            throw EDatasetError(QStringLiteral("A text column cannot hold more text"));
    }
    const Span span{static_cast<std::uint32_t>(chars.size()), static_cast<std::int32_t>(length)};
    chars.insert(chars.end(), text.utf16(), text.utf16() + length);
    return span;
}

// Rebuilds the character buffer without the stretches that no row uses any more. Offsets change,
// so views taken before the call must not be used after it. Columns without spans, which includes
// the non-text ones, leave through the first branch.
void Dataset::Column::compactIfWasteful() {
    if (spans.empty()) {
        chars.clear();
        chars.shrink_to_fit();
        deadChars = 0;
        return;
    }
    // Copying pays off once at least 4096 characters and at least half of the buffer are dead:
    // 5000 dead of 9000 are compacted, 5000 dead of 12000 are not.
    if (deadChars < 4096 || deadChars < chars.size() / 2)
        return;
    std::vector<char16_t> kept;
    // deadChars is an estimate that may be set to the full size by append(); the minimum keeps the
    // unsigned subtraction from wrapping.
    kept.reserve(chars.size() - std::min(deadChars, chars.size()));
    Span previousOld{0, -1}, previousNew{0, -1};
    for (Span& span : spans) {
        if (span.length <= 0)
            continue;
        // Sharing is recognised between neighbouring non-empty spans. Rows that share a text but
        // have a different one between them each get a copy, which reads the same.
        if (span.offset == previousOld.offset && span.length == previousOld.length) {
            span = previousNew; // still shared
            continue;
        }
        previousOld = span;
        const Span moved{static_cast<std::uint32_t>(kept.size()), span.length};
        kept.insert(kept.end(), chars.begin() + span.offset, chars.begin() + span.offset + span.length);
        span = moved;
        previousNew = moved;
    }
    chars = std::move(kept);
    deadChars = 0;
}

// Decides where a field read comes from. A probe comes first, so that a filter predicate sees the
// stored row under test whatever the cursor or mode; then the current row in browse mode, then the
// edit buffer.
Dataset::CellRef Dataset::cellOf(int column) const {
    CellRef cell;
    if (m_probe >= 0 || (m_state == DatasetState::Browse && m_pos >= 0)) {
        cell.column = &m_columns[static_cast<std::size_t>(column)];
        cell.row = m_probe >= 0 ? m_probe : m_view[static_cast<std::size_t>(m_pos)];
    } else if (m_state != DatasetState::Browse) {
        cell.pending = &m_buffer[static_cast<std::size_t>(column)];
    }
    // In browse mode without a current row neither source is set, so callers ask isNull() before
    // they read the content.
    return cell;
}

// Turns the stored form back into the QVariant for the column's type and mirrors assign(): days to
// QDate, milliseconds to a UTC QDateTime. Null gives an invalid QVariant.
QVariant Dataset::cellValue(const CellRef& cell, FieldType type) const {
    if (cell.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Boolean:
        return QVariant(cell.number().whole != 0);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QVariant(static_cast<int>(cell.number().whole));
    case FieldType::LargeInt:
        return QVariant(cell.number().whole);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        return QVariant(cell.number().real);
    case FieldType::Date:
        return QVariant(QDate::fromJulianDay(cell.number().whole));
    case FieldType::DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(cell.number().whole, utcZone()));
    case FieldType::String:
    case FieldType::Memo:
        break;
    }
    return QVariant(cell.text());
}

QVariant Dataset::valueOf(int column) const {
    return cellValue(cellOf(column), m_defs[static_cast<std::size_t>(column)].type);
}

// row is an index into the stored rows, not a position in m_view, and a pending edit is not seen.
QVariant Dataset::storedValue(int row, int column) const {
    CellRef cell;
    cell.column = &m_columns[static_cast<std::size_t>(column)];
    cell.row = row;
    return cellValue(cell, m_defs[static_cast<std::size_t>(column)].type);
}

std::vector<QVariant> Dataset::rowValues(int row) const {
    std::vector<QVariant> values;
    values.reserve(m_defs.size());
    for (int c = 0; c < FieldCount(); ++c)
        values.push_back(storedValue(row, c));
    return values;
}

QVariant Dataset::Original::at(const Dataset& owner, int row, int column) const {
    // Old values have three forms: a copy of their own once the row was edited, a marker that the
    // cells themselves still hold them, or neither for a row that was added here and has no old
    // values. The last form answers with invalid values.
    if (values)
        return (*values)[static_cast<std::size_t>(column)];
    return inCells ? owner.storedValue(row, column) : QVariant();
}

QVariant Dataset::oldValueOf(int column) const {
    if (m_probe >= 0)
        return m_original[static_cast<std::size_t>(m_probe)].at(*this, m_probe, column);
    // -1 can stand for the row because Edit() replaces the inCells marker by a copy, so the stored
    // cells are not consulted for a pending row.
    if (m_state != DatasetState::Browse)
        return m_bufferOriginal.at(*this, -1, column);
    if (m_pos >= 0) {
        const int row = m_view[static_cast<std::size_t>(m_pos)];
        return m_original[static_cast<std::size_t>(row)].at(*this, row, column);
    }
    return QVariant();
}

Dataset::Cell& Dataset::pendingCell(int column) {
    // Every write from Field passes this check. It refuses writes while a predicate is being run,
    // even if an edit is open.
    if (m_probe >= 0 || m_state == DatasetState::Browse)
        throw EDatasetError(QStringLiteral("Dataset not in edit or insert mode"));
    return m_buffer[static_cast<std::size_t>(column)];
}

void Dataset::setTextOf(int column, const QString& value) {
    Cell& cell = pendingCell(column);
    QString copy(value); // copy and swap stay inline; the assignment operator is a library call
    cell.text.swap(copy);
    cell.null = false;
}

// `value` is already in the column's stored form (see ConvertToFieldType).
void Dataset::setValueOf(int column, const QVariant& value) {
    // Expects a buffer to be open; pendingCell() raises the error otherwise.
    assign(pendingCell(column), m_defs[static_cast<std::size_t>(column)].type, value);
}

void Dataset::assign(Cell& cell, FieldType type, const QVariant& value) {
    // Text and number are cleared first, so that nothing of the former value remains in a cell
    // that becomes null or is compared later.
    cell.null = !value.isValid();
    cell.text = QString();
    cell.number.whole = 0;
    if (cell.null)
        return;
    switch (type) {
    case FieldType::Boolean:
        cell.number.whole = value.toBool() ? 1 : 0;
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        cell.number.whole = value.toLongLong();
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        cell.number.real = value.toDouble();
        break;
    case FieldType::Date:
        // A date is stored as its Julian day and a date-time as milliseconds since 1970 in UTC.
        // Both order correctly as whole numbers, which Sort() and Locate() use.
        cell.number.whole = value.toDate().toJulianDay();
        break;
    case FieldType::DateTime:
        cell.number.whole = value.toDateTime().toMSecsSinceEpoch();
        break;
    case FieldType::String:
    case FieldType::Memo:
        cell.text = value.toString();
        break;
    }
}

// Adds one row at the end of the columns and empties the texts of the given cells. The caller must
// add the matching m_original entry right after it, before the row is counted or filtered.
void Dataset::storeRow(std::vector<Cell>& cells) {
    touch();
    for (std::size_t c = 0; c < cells.size(); ++c) {
        Column& column = m_columns[c];
        Cell& cell = cells[c];
        if (isText(m_defs[c].type)) {
            // append() looks at the last span and the last null flag together, so the flag of the
            // new row must be added after this.
            column.spans.push_back(cell.null ? Span{} : column.append(cell.text));
            cell.text = QString();
        } else {
            column.number.push_back(cell.number);
        }
        column.null.push_back(cell.null ? 1 : 0);
    }
}

void Dataset::writeRow(int row, std::vector<Cell>& cells) {
    touch();
    const auto r = static_cast<std::size_t>(row);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        Column& column = m_columns[c];
        Cell& cell = cells[c];
        if (isText(m_defs[c].type)) {
            const QStringView stored = column.view(r);
            // An unchanged text keeps its place, so posting an edit of one field does not copy the
            // other texts. Null-ness is compared separately because == treats a null and an empty
            // view as equal.
            const bool same = !cell.null && !column.null[r] && stored.isNull() == cell.text.isNull() &&
                              stored == QStringView(cell.text);
            if (!same) {
                // The old span is given up while it is still stored; after the next statement it
                // would be lost.
                column.release(r);
                column.spans[r] = cell.null ? Span{} : column.append(cell.text);
            }
            cell.text = QString();
        } else {
            column.number[r] = cell.number;
        }
        column.null[r] = cell.null ? 1 : 0;
        column.compactIfWasteful();
    }
}

void Dataset::readRow(int row, std::vector<Cell>& cells) const {
    const auto r = static_cast<std::size_t>(row);
    cells.resize(m_columns.size());
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Column& column = m_columns[c];
        Cell& cell = cells[c];
        cell.null = column.null[r] != 0;
        if (isText(m_defs[c].type)) {
            // The copy makes the edit buffer independent of the column, whose characters may move
            // while the edit is open.
            cell.text = column.view(r).toString();
            cell.number.whole = 0;
        } else {
            cell.text = QString();
            cell.number = column.number[r];
        }
    }
}

namespace {

/// Runs the predicate with the field reads pointed at one row; the probe is reset however it ends.
template <class TDataset, class TPredicate>
bool probeRow(int& probe, int row, TDataset& dataset, const TPredicate& predicate) {
    // The destructor resets the probe even when the predicate throws; otherwise later reads would
    // stay on this row. It resets to -1 and not to the former value, so probes must not be nested.
    struct ProbeGuard {
        int& probe;
        ~ProbeGuard() { probe = -1; }
    } guard{probe};
    probe = row;
    return predicate(dataset);
}

// Drops the elements whose flag is 0 and keeps the order of the rest, in one pass: with flags 1,
// 0, 1 the third element moves to the second place and the length becomes 2. An empty vector is
// the unused half of a column.
template <class T> void keepWhere(std::vector<T>& values, const std::vector<char>& keep) {
    if (values.empty())
        return;
    std::size_t to = 0;
    for (std::size_t from = 0; from < values.size(); ++from)
        if (keep[from]) {
            // Skips the move of an element onto itself, which could empty it.
            if (to != from)
                values[to] = std::move(values[from]);
            ++to;
        }
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(to), values.end());
}

// order[i] names the old index of the element that goes to place i: order 2, 0, 1 turns a, b, c
// into c, a, b. It must name each row exactly once, because elements are moved out and an omitted
// one is lost.
template <class T> void reorder(std::vector<T>& values, const std::vector<int>& order) {
    if (values.empty())
        return;
    std::vector<T> sorted;
    sorted.reserve(values.size());
    for (const int i : order)
        sorted.push_back(std::move(values[static_cast<std::size_t>(i)]));
    values = std::move(sorted);
}

} // namespace

// Removes the row from the columns and from m_original, but not from m_view. The caller must drop
// its entry there and lower the higher ones, as Delete() does.
void Dataset::eraseRow(int row) {
    touch();
    const auto at = static_cast<std::ptrdiff_t>(row);
    for (Column& column : m_columns) {
        if (!column.spans.empty()) {
            column.release(static_cast<std::size_t>(row));
            column.spans.erase(column.spans.begin() + at);
        }
        if (!column.number.empty())
            column.number.erase(column.number.begin() + at);
        column.null.erase(column.null.begin() + at);
        column.compactIfWasteful();
    }
    m_original.erase(m_original.begin() + at);
}

void Dataset::keepRows(const std::vector<char>& keep) {
    touch();
    for (Column& column : m_columns) {
        // The texts are released before the spans are squeezed together, while r still matches the
        // flags.
        for (std::size_t r = 0; r < column.spans.size(); ++r)
            if (!keep[r])
                column.release(r);
        keepWhere(column.spans, keep);
        keepWhere(column.number, keep);
        keepWhere(column.null, keep);
        // Runs after the spans are reduced, so that just the texts of surviving rows are copied.
        column.compactIfWasteful();
    }
    keepWhere(m_original, keep);
}

// Rearranges the stored rows themselves. m_view still holds the former indexes afterwards and has
// to be rebuilt.
void Dataset::reorderRows(const std::vector<int>& order) {
    touch();
    for (Column& column : m_columns) {
        reorder(column.spans, order);
        reorder(column.number, order);
        reorder(column.null, order);
    }
    reorder(m_original, order);
}

// row counts in the filtered view from 0. The stored value is returned, even for a row that is
// being edited.
QVariant Dataset::ValueAt(int row, int column) const {
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        throw EDatasetError(QStringLiteral("Cell %1, %2 out of range").arg(row).arg(column));
    return storedValue(m_view[static_cast<std::size_t>(row)], column);
}

// ---- Dataset: cursor

void Dataset::checkBrowse(const char* operation) const {
    if (m_state != DatasetState::Browse)
        throw EDatasetError(
            QStringLiteral("%1 needs the dataset in browse mode").arg(QLatin1String(operation)));
}

bool Dataset::passes(int rowIndex) const {
    if (!m_filtered || !m_filter)
        return true;
    // The predicate reads fields through the probe, so testing a row moves neither the cursor nor
    // the view.
    return probeRow(m_probe, rowIndex, *this, m_filter);
}

// Lists the stored rows that pass, in stored order. m_pos is left alone and may no longer fit, so
// callers follow with positionAt().
void Dataset::rebuildView() {
    touch();
    m_view.clear();
    m_view.reserve(m_original.size());
    for (int i = 0; i < rowCount(); ++i)
        if (passes(i))
            m_view.push_back(i);
}

void Dataset::positionAt(int viewPos) {
    if (m_view.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    } else {
        // Positions outside the view are moved to the nearest row. Both edge flags are cleared
        // here, so callers that want one set must do so afterwards.
        m_pos = std::clamp(viewPos, 0, RecordCount() - 1);
        m_bof = m_eof = false;
    }
}

void Dataset::First() {
    if (m_state != DatasetState::Browse)
        Post();
    positionAt(0);
    m_bof = true;
    notify(DatasetEvent::Scrolled, m_pos);
}

void Dataset::Last() {
    if (m_state != DatasetState::Browse)
        Post();
    positionAt(RecordCount() - 1);
    m_eof = true;
    notify(DatasetEvent::Scrolled, m_pos);
}

void Dataset::Next() {
    MoveBy(1);
}

void Dataset::Prior() {
    MoveBy(-1);
}

// Moves within the view and returns the distance really covered, which is shorter at the ends and
// can be 0. A pending edit is posted first.
int Dataset::MoveBy(int distance) {
    if (m_state != DatasetState::Browse)
        Post();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    const int target = m_pos + distance;
    const int last = RecordCount() - 1;
    const int old = m_pos;
    m_pos = std::clamp(target, 0, last);
    // The flag is set by an attempt to go past the last row, not by reaching it. With five rows,
    // moving from the fourth to the fifth leaves it false; the next step stays on the fifth and
    // sets it. A loop that runs until Eof therefore visits the last row too.
    m_eof = target > last;
    m_bof = target < 0;
    if (m_pos != old)
        notify(DatasetEvent::Scrolled, m_pos);
    return m_pos - old;
}

int Dataset::RecNo() const {
    // Counts from 1; 0 means no current row or a new row that is not posted yet.
    return m_state == DatasetState::Insert || m_pos < 0 ? 0 : m_pos + 1;
}

void Dataset::SetRecNo(int recNo) {
    if (recNo < 1 || recNo > RecordCount())
        throw EDatasetError(QStringLiteral("Record number %1 out of range").arg(recNo));
    // Posting can remove the edited row from the view after the range was checked; positionAt()
    // then limits the position to the last row.
    if (m_state != DatasetState::Browse)
        Post();
    positionAt(recNo - 1);
    notify(DatasetEvent::Scrolled, m_pos);
}

// ---- Dataset: editing

void Dataset::Append() {
    if (m_state != DatasetState::Browse)
        Post();
    // The new row exists in the buffer alone until Post(). m_pos is unchanged, so Cancel() returns
    // to the row that was current.
    m_buffer.resize(m_defs.size());
    for (Cell& cell : m_buffer) {
        cell.text = QString();
        cell.number.whole = 0;
        cell.null = true;
    }
    m_bufferOriginal = Original();
    m_state = DatasetState::Insert;
}

void Dataset::Edit() {
    // An open edit or insert simply goes on, so calling Edit() before each assignment does not
    // lose values already set.
    if (m_state != DatasetState::Browse)
        return;
    if (m_pos < 0) {
        Append();
        return;
    }
    const int row = m_view[static_cast<std::size_t>(m_pos)];
    readRow(row, m_buffer);
    // The edit changes the values, so the row now needs the values as read of its own.
    const Original& original = m_original[static_cast<std::size_t>(row)];
    m_bufferOriginal = Original();
    if (original.values)
        m_bufferOriginal.values = std::make_unique<std::vector<QVariant>>(*original.values);
    else if (original.inCells)
        m_bufferOriginal.values = std::make_unique<std::vector<QVariant>>(rowValues(row));
    m_state = DatasetState::Edit;
}

// Writes the buffer to the columns, then files the row in the view according to the filter. Does
// nothing in browse mode.
void Dataset::Post() {
    if (m_state == DatasetState::Browse)
        return;
    for (int c = 0; c < FieldCount(); ++c) {
        if (m_defs[c].type != FieldType::AutoInc)
            continue;
        Cell& cell = m_buffer[static_cast<std::size_t>(c)];
        // A new row without a number takes the next one. An edited row whose number was cleared
        // stays null.
        if (cell.null && m_state == DatasetState::Insert) {
            cell.number.whole = static_cast<int>(m_autoIncNext[c]);
            cell.null = false;
        }
        if (!cell.null)
            m_autoIncNext[c] = std::max(m_autoIncNext[c], cell.number.whole + 1);
    }
    const DatasetState was = m_state;
    // Browse mode is restored before the listeners run; one that moves the cursor would otherwise
    // post the same row again.
    m_state = DatasetState::Browse;
    if (was == DatasetState::Insert) {
        // New rows go to the end of the store and of the view, whatever the cursor position or the
        // last sort order. If the filter rejects the row, it is stored and the cursor stays where
        // it was.
        storeRow(m_buffer);
        m_original.push_back(std::move(m_bufferOriginal));
        m_bufferOriginal = Original();
        const int index = rowCount() - 1;
        if (passes(index)) {
            m_view.push_back(index);
            positionAt(RecordCount() - 1);
        }
        notify(DatasetEvent::DataChanged, -1);
        return;
    }
    // m_pos still names the row that Edit() loaded, because cursor moves post or cancel before
    // they change it.
    const int index = m_view[static_cast<std::size_t>(m_pos)];
    writeRow(index, m_buffer);
    m_original[static_cast<std::size_t>(index)] = std::move(m_bufferOriginal);
    m_bufferOriginal = Original();
    if (!passes(index)) {
        // The row no longer meets the filter: it leaves the view and the next row becomes current.
        m_view.erase(m_view.begin() + m_pos);
        // Taken before positionAt() limits the position. If the last of five rows leaves, m_pos 4
        // equals the new count, the cursor drops to 3 and m_eof tells that there was no next row.
        const bool past = m_pos >= RecordCount();
        positionAt(m_pos);
        m_eof = past;
        notify(DatasetEvent::DataChanged, -1);
        return;
    }
    notify(DatasetEvent::RecordChanged, m_pos);
}

void Dataset::Cancel() {
    m_state = DatasetState::Browse;
    m_buffer.clear();
    m_bufferOriginal = Original();
}

// For a new row that is not posted, dropping the buffer is the whole deletion. For an edited row
// the changes are discarded and the stored row is removed.
void Dataset::Delete() {
    if (m_state == DatasetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (m_pos < 0)
        throw EDatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int index = m_view[static_cast<std::size_t>(m_pos)];
    eraseRow(index);
    m_view.erase(m_view.begin() + m_pos);
    // Stored rows behind the removed one moved up by one, so their entries follow: removing stored
    // row 3 from a view of 1, 3, 5 leaves 1, 4.
    for (int& v : m_view)
        if (v > index)
            --v;
    const bool past = m_pos >= RecordCount();
    positionAt(m_pos);
    m_eof = m_view.empty() || past;
    notify(DatasetEvent::DataChanged, -1);
}

// Adds one row from values in field order. Surplus values are ignored and fields without a value
// stay null, apart from AutoInc fields, which Post() numbers.
void Dataset::AppendRecord(const QVariantList& values) {
    Append();
    try {
        // A failed conversion cancels the new row before the exception goes on. An earlier edit
        // has already been posted by Append() at that point.
        for (int i = 0; i < std::min<int>(values.size(), FieldCount()); ++i)
            m_fields[i]->SetValue(values[i]);
    } catch (...) {
        Cancel();
        throw;
    }
    Post();
}

// Adds a row as read from its source: unlike AppendRecord(), its values also count as the old
// values, and the cursor stays put unless there was no current row. AutoInc fields are not
// numbered here.
void Dataset::LoadRecord(const QVariantList& values) {
    checkBrowse("LoadRecord");
    // Converted whole before anything is stored, so that a value that does not convert leaves no row.
    std::vector<Cell> cells(m_defs.size());
    for (int i = 0; i < std::min<int>(values.size(), FieldCount()); ++i)
        assign(cells[static_cast<std::size_t>(i)], m_defs[i].type,
               ConvertToFieldType(values[i], m_defs[i].type));
    for (int i = 0; i < FieldCount(); ++i) {
        const Cell& cell = cells[static_cast<std::size_t>(i)];
        // Loaded numbers raise the counter, so that a row inserted later does not repeat one of
        // them.
        if (m_defs[i].type == FieldType::AutoInc && !cell.null)
            m_autoIncNext[i] = std::max(m_autoIncNext[i], cell.number.whole + 1);
    }
    storeRow(cells);
    Original original;
    // The marker saves a second copy of each loaded row; Edit() makes the copy when the values are
    // about to change.
    original.inCells = true;
    m_original.push_back(std::move(original));
    const int index = rowCount() - 1;
    if (passes(index)) {
        m_view.push_back(index);
        if (m_pos < 0)
            positionAt(0);
    }
    notify(DatasetEvent::DataChanged, -1);
}

// Makes the present values of the matching rows their old values and returns how many rows
// matched. Rows hidden by the filter are included. The values themselves do not change, so no
// listener is called.
int Dataset::AcceptValuesWhere(const FilterPredicate& predicate) {
    checkBrowse("AcceptValuesWhere");
    int accepted = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const bool hit = probeRow(m_probe, i, *this, predicate);
        if (!hit)
            continue;
        Original& original = m_original[static_cast<std::size_t>(i)];
        original.values.reset();
        original.inCells = true;
        ++accepted;
    }
    return accepted;
}

// Removes matching rows, including those the filter hides, and returns their number. Rows are
// marked first and removed together, so stored indexes stay fixed while the predicate runs and the
// columns are rewritten once.
int Dataset::DeleteWhere(const FilterPredicate& predicate) {
    checkBrowse("DeleteWhere");
    std::vector<char> keep(m_original.size(), 1);
    int removed = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const bool hit = probeRow(m_probe, i, *this, predicate);
        if (hit) {
            ++removed;
            keep[static_cast<std::size_t>(i)] = 0;
        }
    }
    if (removed > 0)
        keepRows(keep);
    rebuildView();
    // The cursor goes to the first row even when nothing matched, but listeners are told just when
    // rows were removed.
    positionAt(0);
    if (removed > 0)
        notify(DatasetEvent::DataChanged, -1);
    return removed;
}

// Removes the rows and a pending edit but keeps fields, filter and listeners. The AutoInc counters
// are not reset, so numbering goes on from where it was.
void Dataset::EmptyDataSet() {
    touch();
    Cancel();
    for (Column& column : m_columns) {
        // Emptying the spans first makes compactIfWasteful() free the character buffer.
        column.spans.clear();
        column.compactIfWasteful();
        column.deadChars = 0;
        column.number.clear();
        column.null.clear();
    }
    m_original.clear();
    m_view.clear();
    positionAt(-1);
    notify(DatasetEvent::DataChanged, -1);
}

// ---- Dataset: ordering and search

std::vector<int> Dataset::resolveFields(const QString& fieldNames) const {
    std::vector<int> columns;
    QString names = fieldNames;
    names.replace(u',', u';');
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        columns.push_back(FieldByName(part.trimmed()).Index());
    }
    return columns;
}

// Reorders the stored rows once by the listed fields, each with an optional ASC or DESC. The order
// is not maintained: rows posted later go to the end. With no field named, the rows keep their
// order.
void Dataset::Sort(const QString& fieldNames) {
    if (m_state != DatasetState::Browse)
        Post();
    struct Key {
        int column;
        bool descending;
    };
    std::vector<Key> keys;
    QString names = fieldNames;
    names.replace(u',', u';');
    for (QString part : names.split(u';', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        bool descending = false;
        const QStringList words = part.split(u' ', Qt::SkipEmptyParts);
        // A direction is recognised when the part has exactly two words. In "Unit Price" the
        // second word is neither ASC nor DESC, so the whole part is taken as the field name.
        if (words.size() == 2 && words[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0) {
            descending = true;
            part = words[0];
        } else if (words.size() == 2 && words[1].compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0) {
            part = words[0];
        }
        keys.push_back({FieldByName(part).Index(), descending});
    }
    // Stored after the names are resolved, so an unknown field leaves the previous sort text in
    // place.
    m_sortFields = fieldNames;
    if (!keys.empty() && rowCount() > 1) {
        // Keys are prepared once per row (collation keys for text, plain numbers otherwise), so that the
        // comparisons do not convert values again and again.
        struct Prepared {
            std::vector<QCollatorSortKey> text;
            std::vector<qint64> whole;
            std::vector<double> real;
            std::vector<char> null;
        };
        std::vector<Prepared> prepared(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            const int column = keys[k].column;
            const FieldType type = m_defs[column].type;
            Prepared& p = prepared[k];
            const Column& cells = m_columns[static_cast<std::size_t>(column)];
            const auto rows = static_cast<std::size_t>(rowCount());
            p.null.assign(cells.null.begin(), cells.null.end());
            for (std::size_t r = 0; r < rows; ++r) {
                // Null rows receive a placeholder as well, because the prepared vectors are
                // indexed by row number.
                const bool null = cells.null[r] != 0;
                if (isText(type)) {
                    p.text.push_back(
                        collator().sortKey(null ? QString() : cells.view(r).toString().toCaseFolded()));
                } else if (type == FieldType::Float || type == FieldType::Currency ||
                           type == FieldType::Bcd) {
                    p.real.push_back(null ? 0.0 : cells.number[r].real);
                } else {
                    // Integers, Boolean, Julian days and milliseconds all order as whole numbers.
                    p.whole.push_back(null ? 0 : cells.number[r].whole);
                }
            }
        }
        std::vector<int> order(static_cast<std::size_t>(rowCount()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        // The stable sort leaves rows with equal keys in their former order, so sorting by one
        // field and then by another keeps the first order within equal values.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                const Prepared& p = prepared[k];
                int c;
                if (p.null[a] || p.null[b])
                    c = int(!p.null[a]) - int(!p.null[b]); // null first
                else if (!p.text.empty())
                    c = p.text[a].compare(p.text[b]);
                else if (!p.real.empty())
                    c = p.real[a] < p.real[b] ? -1 : (p.real[b] < p.real[a] ? 1 : 0);
                else
                    c = p.whole[a] < p.whole[b] ? -1 : (p.whole[b] < p.whole[a] ? 1 : 0);
                // Descending swaps the test instead of reversing the result, which keeps ties
                // equal. It also moves nulls to the end.
                if (c != 0)
                    return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        reorderRows(order);
    }
    rebuildView();
    positionAt(0);
    notify(DatasetEvent::DataChanged, -1);
}

// Searches the view from its first row, not from the cursor, and makes the first match current.
// Without a match the cursor stays and false is returned.
bool Dataset::Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    if (m_state != DatasetState::Browse)
        Post();
    const std::vector<int> columns = resolveFields(fieldNames);
    if (columns.empty() || static_cast<int>(columns.size()) != values.size())
        throw EDatasetError(QStringLiteral("Locate needs one value per field of '%1'").arg(fieldNames));
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    std::vector<QVariant> sought(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        const FieldType type = m_defs[columns[k]].type;
        // For a text column an invalid value is sought as empty text. For other columns the value
        // is converted to the column's type, so "abc" for an Integer column raises EConvertError.
        sought[k] = isText(type) ? QVariant(values[k].isValid() ? displayText(values[k]) : QString())
                                 : ConvertToFieldType(values[k], type);
    }
    // Both forms are prepared before the loop so that rows are compared without converting the
    // sought value again.
    std::vector<QString> wanted(columns.size());
    std::vector<Cell> soughtCells(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        wanted[k] = sought[k].toString();
        assign(soughtCells[k], m_defs[columns[k]].type, sought[k]);
    }
    for (int pos = 0; pos < RecordCount(); ++pos) {
        const int row = m_view[static_cast<std::size_t>(pos)];
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k) {
            const int column = columns[k];
            const FieldType type = m_defs[column].type;
            const Column& cells = m_columns[static_cast<std::size_t>(column)];
            const auto r = static_cast<std::size_t>(row);
            if (isText(type)) {
                const QStringView text = cells.view(r);
                const QString& want = wanted[k];
                // A partial key applies to text columns; the other kinds below need equality in
                // either case.
                match = options.partialKey ? text.startsWith(want, cs) : text.compare(want, cs) == 0;
            } else {
                // Null equals null only; stored numbers compare as the kind stores them.
                const Cell& want = soughtCells[k];
                if (cells.null[r] || want.null)
                    match = (cells.null[r] != 0) == want.null;
                else if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd)
                    match = !(cells.number[r].real < want.number.real) &&
                            !(want.number.real < cells.number[r].real);
                else
                    match = cells.number[r].whole == want.number.whole;
            }
        }
        if (match) {
            positionAt(pos);
            notify(DatasetEvent::Scrolled, m_pos);
            return true;
        }
    }
    return false;
}

// ---- Dataset: filter

void Dataset::SetFilter(FilterPredicate predicate) {
    // A pending edit belongs to the row under the cursor, which the new view may move or hide.
    if (m_filtered && m_state != DatasetState::Browse)
        Post();
    // While filtering is off, the predicate is just kept; SetFiltered(true) applies it later.
    m_filter = std::move(predicate);
    if (m_filtered) {
        rebuildView();
        positionAt(0);
        notify(DatasetEvent::DataChanged, -1);
    }
}

TFilterScope::~TFilterScope() {
    if (FPredicateChanged) {
        // Filtering goes off first, so that SetFilter() does not build a view with the new
        // predicate and the old state. The last call then applies the saved predicate if filtering
        // was on.
        FData.SetFiltered(false);
        FData.SetFilter(FPredicate);
        FData.SetFiltered(FFiltered);
    } else if (FData.Filtered() != FFiltered) {
        FData.SetFiltered(FFiltered);
    }
}

void TFilterScope::Show(const Dataset::FilterPredicate& APredicate) {
    // An empty predicate shows all rows by switching filtering off and leaves the dataset's
    // predicate in place.
    if (!APredicate) {
        if (FData.Filtered())
            FData.SetFiltered(false);
        return;
    }
    // Set before the dataset is changed, so that the destructor restores the predicate even if one
    // of the next calls throws.
    FPredicateChanged = true;
    FData.SetFiltered(false);
    FData.SetFilter(APredicate);
    FData.SetFiltered(true);
}

void Dataset::SetFiltered(bool filtered) {
    // The pending edit is posted while the old view is still in force, since its position refers
    // to that view.
    if (m_state != DatasetState::Browse)
        Post();
    m_filtered = filtered;
    rebuildView();
    positionAt(0);
    notify(DatasetEvent::DataChanged, -1);
}

// ---- Dataset: views

void Dataset::DisableControls() {
    // Calls nest: notifications resume after as many EnableControls() calls.
    ++m_disableCount;
}

void Dataset::EnableControls() {
    // A surplus call is ignored, which keeps the count from going negative.
    if (m_disableCount == 0)
        return;
    // Notifications are dropped while disabled, not queued. This single event stands in for them
    // and is sent whether or not anything changed.
    if (--m_disableCount == 0)
        notify(DatasetEvent::DataChanged, -1);
}

int Dataset::AddListener(Listener listener) {
    // Ids count upwards and are not reused after removal, so an old id does not remove a newer
    // listener.
    const int id = m_nextListenerId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Dataset::RemoveListener(int id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void Dataset::notify(DatasetEvent event, int row) {
    if (m_disableCount > 0 || m_listeners.empty())
        return;
    // The loop runs over the copy, so a listener removed during the round may still be called in
    // it, and one added during the round waits for the next event.
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto& entry : listeners)
        entry.second(event, row);
}

} // namespace tessaro
