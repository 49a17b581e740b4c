#include "Dataset.h"

#include "CommonFunction.h"
#include "ConvertError.h"

#include <QCollator>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro {

namespace {

const QVariant& nullValue() {
    static const QVariant value;
    return value;
}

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

[[noreturn]] void conversionFailure(const QVariant& value, FieldType type) {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), typeName(type)).toStdString());
}

bool isBlankText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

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
        out = utcCarrier(iso.date(), iso.time());
        return true;
    }
    return false;
}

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

QString formatFloat(double value) {
    return QString::number(value, 'g', 15);
}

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

int compareStored(const QVariant& a, const QVariant& b, FieldType type) {
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Boolean:
        return int(a.toBool()) - int(b.toBool());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Date: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::String:
    case FieldType::Memo:
        return CompareTextLocale(a.toString(), b.toString());
    }
    return 0;
}

} // namespace

bool IsTextType(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

bool IsIntegerType(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::AutoInc;
}

bool IsNumericType(FieldType type) {
    return IsIntegerType(type) || type == FieldType::LargeInt || type == FieldType::Float ||
           type == FieldType::Currency || type == FieldType::Bcd;
}

int CompareTextLocale(const QString& a, const QString& b) {
    return collator().compare(a, b);
}

QVariant ConvertToFieldType(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (IsTextType(type))
        return QVariant(displayText(value));
    if (isBlankText(value))
        return QVariant();
    switch (type) {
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
            if (t.isZero())
                return QVariant();
            dt = t.toQDateTime();
        } else if (value.metaType().id() == QMetaType::QDate) {
            dt = utcCarrier(value.toDate(), QTime(0, 0));
        } else if (value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime in = value.toDateTime();
            dt = utcCarrier(in.date(), in.time());
        } else if (value.metaType().id() != QMetaType::QString || !parseDateTime(value.toString(), dt)) {
            conversionFailure(value, type);
        }
        if (!dt.isValid())
            conversionFailure(value, type);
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
    return m_owner->m_defs[m_index].name;
}
FieldType Field::DataType() const {
    return m_owner->m_defs[m_index].type;
}
int Field::Size() const {
    return m_owner->m_defs[m_index].size;
}
bool Field::IsNull() const {
    return !m_owner->valueOf(m_index).isValid();
}
QVariant Field::Value() const {
    return m_owner->valueOf(m_index);
}
QVariant Field::OldValue() const {
    return m_owner->oldValueOf(m_index);
}
QString Field::AsString() const {
    return displayText(m_owner->valueOf(m_index));
}

qint64 Field::AsLargeInt() const {
    const QVariant& v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return 0;
    qint64 n = 0;
    if (!toInt64(v, FieldType::LargeInt, n))
        conversionFailure(v, FieldType::LargeInt);
    return n;
}

int Field::AsInteger() const {
    const qint64 n = AsLargeInt();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        conversionFailure(m_owner->valueOf(m_index), FieldType::Integer);
    return static_cast<int>(n);
}

double Field::AsFloat() const {
    const QVariant& v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return 0;
    return ConvertToFieldType(v, FieldType::Float).toDouble();
}

TDateTime Field::AsDateTime() const {
    const QVariant& v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return TDateTime();
    return TDateTime(ConvertToFieldType(v, FieldType::DateTime).toDateTime());
}

bool Field::AsBoolean() const {
    const QVariant& v = m_owner->valueOf(m_index);
    if (!v.isValid() || isBlankText(v))
        return false;
    return ConvertToFieldType(v, FieldType::Boolean).toBool();
}

void Field::SetValue(const QVariant& value) {
    m_owner->setValueOf(m_index, ConvertToFieldType(value, DataType()));
}
void Field::SetAsString(const QString& value) {
    // A text column keeps the text as it is: no conversion to go through.
    if (IsTextType(DataType())) {
        m_owner->setValueOf(m_index, QVariant(value));
        return;
    }
    SetValue(QVariant(value));
}
void Field::SetAsInteger(int value) {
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
        m_owner->setValueOf(m_index, QVariant(value));
        return;
    }
    SetValue(QVariant(value));
}
void Field::Clear() {
    m_owner->setValueOf(m_index, QVariant());
}

// ---- Dataset: layout

Dataset::Dataset() = default;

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

Field& Dataset::AddField(const QString& name, FieldType type, int size) {
    checkBrowse("AddField");
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw EDatasetError(QStringLiteral("A field needs a name"));
    if (m_byName.contains(trimmed.toLower()))
        throw EDatasetError(QStringLiteral("Duplicate field name '%1'").arg(trimmed));
    const int index = static_cast<int>(m_defs.size());
    m_defs.push_back({trimmed, type, size});
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, index)));
    m_byName.insert(trimmed.toLower(), index);
    m_autoIncNext.push_back(1);
    for (Row& row : m_rows) {
        row.values.emplace_back();
        if (!row.old.empty())
            row.old.emplace_back();
    }
    notify(DatasetEvent::LayoutChanged, -1);
    return *m_fields.back();
}

void Dataset::SetLayout(const std::vector<FieldDef>& layout) {
    if (m_state != DatasetState::Browse)
        Cancel();
    m_defs.clear();
    m_fields.clear();
    m_byName.clear();
    m_rows.clear();
    m_autoIncNext.clear();
    m_sortFields.clear();
    const int disabled = m_disableCount;
    m_disableCount = 1; // one notification for the whole layout
    for (const FieldDef& def : layout)
        AddField(def.name, def.type, def.size);
    m_disableCount = disabled;
    rebuildView();
    positionAt(m_view.empty() ? -1 : 0);
    notify(DatasetEvent::LayoutChanged, -1);
}

std::vector<FieldDef> Dataset::Layout() const {
    return m_defs;
}

std::unique_ptr<Dataset> Dataset::CloneLayout() const {
    return std::make_unique<Dataset>(m_defs);
}

Field& Dataset::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw EDatasetError(QStringLiteral("Field index %1 out of range").arg(index));
    return *m_fields[index];
}

const Field& Dataset::Fields(int index) const {
    return const_cast<Dataset*>(this)->Fields(index);
}

int Dataset::FieldIndex(const QString& name) const {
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

const QVariant& Dataset::valueOf(int column) const {
    if (m_probe >= 0)
        return m_rows[m_probe].values[column];
    if (m_state != DatasetState::Browse)
        return m_buffer.values[column];
    if (m_pos >= 0)
        return m_rows[m_view[m_pos]].values[column];
    return nullValue();
}

QVariant Dataset::Row::oldAt(int column) const {
    if (oldIsValues)
        return values[column];
    return old.empty() ? QVariant() : old[column];
}

QVariant Dataset::oldValueOf(int column) const {
    if (m_probe >= 0)
        return m_rows[m_probe].oldAt(column);
    if (m_state != DatasetState::Browse)
        return m_buffer.oldAt(column);
    if (m_pos >= 0)
        return m_rows[m_view[m_pos]].oldAt(column);
    return QVariant();
}

void Dataset::setValueOf(int column, QVariant value) {
    if (m_probe >= 0 || m_state == DatasetState::Browse)
        throw EDatasetError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer.values[column] = std::move(value);
}

QVariant Dataset::ValueAt(int row, int column) const {
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        throw EDatasetError(QStringLiteral("Cell %1, %2 out of range").arg(row).arg(column));
    return m_rows[m_view[row]].values[column];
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
    struct ProbeGuard {
        int& probe;
        ~ProbeGuard() { probe = -1; }
    } guard{m_probe};
    m_probe = rowIndex;
    return m_filter(*this);
}

void Dataset::rebuildView() {
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (passes(i))
            m_view.push_back(i);
}

void Dataset::positionAt(int viewPos) {
    if (m_view.empty()) {
        m_pos = -1;
        m_bof = m_eof = true;
    } else {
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
    m_eof = target > last;
    m_bof = target < 0;
    if (m_pos != old)
        notify(DatasetEvent::Scrolled, m_pos);
    return m_pos - old;
}

int Dataset::RecNo() const {
    return m_state == DatasetState::Insert || m_pos < 0 ? 0 : m_pos + 1;
}

void Dataset::SetRecNo(int recNo) {
    if (recNo < 1 || recNo > RecordCount())
        throw EDatasetError(QStringLiteral("Record number %1 out of range").arg(recNo));
    if (m_state != DatasetState::Browse)
        Post();
    positionAt(recNo - 1);
    notify(DatasetEvent::Scrolled, m_pos);
}

// ---- Dataset: editing

void Dataset::Append() {
    if (m_state != DatasetState::Browse)
        Post();
    m_buffer.values.assign(m_defs.size(), QVariant());
    m_buffer.old.clear();
    m_buffer.oldIsValues = false;
    m_state = DatasetState::Insert;
}

void Dataset::Edit() {
    if (m_state != DatasetState::Browse)
        return;
    if (m_pos < 0) {
        Append();
        return;
    }
    m_buffer = m_rows[m_view[m_pos]];
    // The edit changes the values, so the row now needs the values as read of its own.
    if (m_buffer.oldIsValues) {
        m_buffer.old = m_buffer.values;
        m_buffer.oldIsValues = false;
    }
    m_state = DatasetState::Edit;
}

void Dataset::Post() {
    if (m_state == DatasetState::Browse)
        return;
    for (int c = 0; c < FieldCount(); ++c) {
        if (m_defs[c].type != FieldType::AutoInc)
            continue;
        if (!m_buffer.values[c].isValid() && m_state == DatasetState::Insert)
            m_buffer.values[c] = QVariant(static_cast<int>(m_autoIncNext[c]));
        if (m_buffer.values[c].isValid())
            m_autoIncNext[c] = std::max(m_autoIncNext[c], m_buffer.values[c].toLongLong() + 1);
    }
    const DatasetState was = m_state;
    m_state = DatasetState::Browse;
    if (was == DatasetState::Insert) {
        m_rows.push_back(std::move(m_buffer));
        const int index = static_cast<int>(m_rows.size()) - 1;
        if (passes(index)) {
            m_view.push_back(index);
            positionAt(RecordCount() - 1);
        }
        notify(DatasetEvent::DataChanged, -1);
        return;
    }
    const int index = m_view[m_pos];
    m_rows[index] = std::move(m_buffer);
    if (!passes(index)) {
        // The row no longer meets the filter: it leaves the view and the next row becomes current.
        m_view.erase(m_view.begin() + m_pos);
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
    m_buffer = Row();
}

void Dataset::Delete() {
    if (m_state == DatasetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    if (m_pos < 0)
        throw EDatasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int index = m_view[m_pos];
    m_rows.erase(m_rows.begin() + index);
    m_view.erase(m_view.begin() + m_pos);
    for (int& v : m_view)
        if (v > index)
            --v;
    const bool past = m_pos >= RecordCount();
    positionAt(m_pos);
    m_eof = m_view.empty() || past;
    notify(DatasetEvent::DataChanged, -1);
}

void Dataset::AppendRecord(const QVariantList& values) {
    Append();
    try {
        for (int i = 0; i < std::min<int>(values.size(), FieldCount()); ++i)
            m_fields[i]->SetValue(values[i]);
    } catch (...) {
        Cancel();
        throw;
    }
    Post();
}

void Dataset::LoadRecord(const QVariantList& values) {
    checkBrowse("LoadRecord");
    Row row;
    row.values.resize(m_defs.size());
    for (int i = 0; i < std::min<int>(values.size(), FieldCount()); ++i) {
        row.values[i] = ConvertToFieldType(values[i], m_defs[i].type);
        if (m_defs[i].type == FieldType::AutoInc && row.values[i].isValid())
            m_autoIncNext[i] = std::max(m_autoIncNext[i], row.values[i].toLongLong() + 1);
    }
    row.oldIsValues = true;
    m_rows.push_back(std::move(row));
    const int index = static_cast<int>(m_rows.size()) - 1;
    if (passes(index)) {
        m_view.push_back(index);
        if (m_pos < 0)
            positionAt(0);
    }
    notify(DatasetEvent::DataChanged, -1);
}

int Dataset::AcceptValuesWhere(const FilterPredicate& predicate) {
    checkBrowse("AcceptValuesWhere");
    int accepted = 0;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        bool hit = false;
        {
            struct ProbeGuard {
                int& probe;
                ~ProbeGuard() { probe = -1; }
            } guard{m_probe};
            m_probe = i;
            hit = predicate(*this);
        }
        if (!hit)
            continue;
        m_rows[i].old.clear();
        m_rows[i].oldIsValues = true;
        ++accepted;
    }
    return accepted;
}

int Dataset::DeleteWhere(const FilterPredicate& predicate) {
    checkBrowse("DeleteWhere");
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    int removed = 0;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        bool hit = false;
        {
            struct ProbeGuard {
                int& probe;
                ~ProbeGuard() { probe = -1; }
            } guard{m_probe};
            m_probe = i;
            hit = predicate(*this);
        }
        if (hit)
            ++removed;
        else
            kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    rebuildView();
    positionAt(0);
    if (removed > 0)
        notify(DatasetEvent::DataChanged, -1);
    return removed;
}

void Dataset::EmptyDataSet() {
    Cancel();
    m_rows.clear();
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
        if (words.size() == 2 && words[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0) {
            descending = true;
            part = words[0];
        } else if (words.size() == 2 && words[1].compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0) {
            part = words[0];
        }
        keys.push_back({FieldByName(part).Index(), descending});
    }
    m_sortFields = fieldNames;
    if (!keys.empty() && m_rows.size() > 1) {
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
            p.null.reserve(m_rows.size());
            for (const Row& row : m_rows) {
                const QVariant& v = row.values[column];
                p.null.push_back(!v.isValid());
                if (IsTextType(type))
                    p.text.push_back(collator().sortKey(v.toString().toCaseFolded()));
                else if (type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd)
                    p.real.push_back(v.toDouble());
                else if (type == FieldType::Date)
                    p.whole.push_back(v.toDate().toJulianDay());
                else if (type == FieldType::DateTime)
                    p.whole.push_back(v.toDateTime().toMSecsSinceEpoch());
                else
                    p.whole.push_back(v.toLongLong()); // integers and Boolean
            }
        }
        std::vector<int> order(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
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
                if (c != 0)
                    return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        for (int i : order)
            sorted.push_back(std::move(m_rows[i]));
        m_rows = std::move(sorted);
    }
    rebuildView();
    positionAt(0);
    notify(DatasetEvent::DataChanged, -1);
}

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
        sought[k] = IsTextType(type) ? QVariant(values[k].isValid() ? displayText(values[k]) : QString())
                                     : ConvertToFieldType(values[k], type);
    }
    for (int pos = 0; pos < RecordCount(); ++pos) {
        const Row& row = m_rows[m_view[pos]];
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k) {
            const QVariant& have = row.values[columns[k]];
            const FieldType type = m_defs[columns[k]].type;
            if (IsTextType(type)) {
                const QString text = have.toString();
                const QString want = sought[k].toString();
                match = options.partialKey ? text.startsWith(want, cs) : text.compare(want, cs) == 0;
            } else {
                match = compareStored(have, sought[k], type) == 0;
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
    m_filter = std::move(predicate);
    if (m_filtered) {
        rebuildView();
        positionAt(0);
        notify(DatasetEvent::DataChanged, -1);
    }
}

void Dataset::SetFiltered(bool filtered) {
    if (m_state != DatasetState::Browse)
        Post();
    m_filtered = filtered;
    rebuildView();
    positionAt(0);
    notify(DatasetEvent::DataChanged, -1);
}

// ---- Dataset: views

void Dataset::DisableControls() {
    ++m_disableCount;
}

void Dataset::EnableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        notify(DatasetEvent::DataChanged, -1);
}

int Dataset::AddListener(Listener listener) {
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
    const auto listeners = m_listeners; // a listener may remove itself
    for (const auto& entry : listeners)
        entry.second(event, row);
}

} // namespace tessaro
