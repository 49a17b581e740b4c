/*
 * Bulk operations on Dataset cursors: deleting rows, matching a master to its detail, copying and
 * gathering rows, and two-key lookups, followed by number rounding helpers. Rows are handled
 * through the dataset's current position, so a Field reference taken once is read again after each
 * cursor move. The master and detail walk and the two-key lookup stop at the first greater key, so
 * their data must be sorted by those keys. Multi-row loops hold the views still through a scope
 * guard. The rounding helpers prefer Money's decimal arithmetic and fall back to plain double
 * arithmetic when a value doesn't convert.
 */
#include "database/uDBUtils_Dataset.h"

#include "CommonFunction.h"
#include "CommonFunctionDataset.h"
#include "ConvertError.h"
#include "Money.h"
#include "text/uFunctionUitls_Text.h"

#include <QSet>
#include <cmath>

namespace tessaro {

namespace {

/// Holds a dataset's views still for a scope, also when the scope ends by an exception.
class ControlsOff {
public:
    // A null dataset is accepted and makes the guard do nothing.
    explicit ControlsOff(Dataset* dataset) : m_dataset(dataset) {
        if (m_dataset)
            m_dataset->DisableControls();
    }
    ~ControlsOff() {
        if (m_dataset)
            m_dataset->EnableControls();
    }
    // A copy would call EnableControls a second time for a single DisableControls.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    // Not owned; the dataset must outlive the guard.
    Dataset* m_dataset;
};

// Accepts both commas and semicolons by turning the first into the second, and drops blank names:
// "A, B;;C" gives A, B, C.
QStringList nameList(QString text) {
    text.replace(u',', u';');
    QStringList names;
    for (const QString& part : SplitString(text, QStringLiteral(";")))
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    return names;
}

/// Names separated by ",", each optionally in double quotes.
QStringList commaText(const QString& text) {
    QStringList names;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted) {
            // A blank entry between commas is kept, because CopyDataSet pairs two such lists by
            // position: "A,,B" gives A, an empty name and B.
            names << current.trimmed();
            current.clear();
        } else
            current += c;
    }
    // The last name has no comma after it. With names already found, a blank tail still counts, so
    // "A," gives two entries, while blank text gives an empty list.
    if (!current.trimmed().isEmpty() || !names.isEmpty())
        names << current.trimmed();
    return names;
}

// Needs just operator< on T, and returns -1, 0 or 1.
template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

/// Orders the master's key value against the detail's, by the master field's kind.
int compareKey(const Field& master, const Field& detail) {
    switch (master.DataType()) {
    case FieldType::Date:
        return threeWay(master.AsDateTime().date(), detail.AsDateTime().date());
    case FieldType::DateTime:
        return threeWay(master.AsDateTime(), detail.AsDateTime());
    case FieldType::Integer:
    case FieldType::AutoInc:
        return threeWay(master.AsInteger(), detail.AsInteger());
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        // These kinds are compared as whole numbers, so 1.2 and 1.4 count as the same key.
        return threeWay(std::llround(master.AsFloat()), std::llround(detail.AsFloat()));
    case FieldType::LargeInt:
        return threeWay(master.AsLargeInt(), detail.AsLargeInt());
    case FieldType::String:
        return CompareTextLocale(master.AsString().trimmed(), detail.AsString().trimmed());
    case FieldType::Boolean:
    case FieldType::Memo:
        break;
    }
    return CompareTextLocale(master.AsString(), detail.AsString());
}

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfName(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (sameText(names[i], name))
            return i;
    return -1;
}

enum class Op { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

// One parsed test such as "A>=1"; both field and value are stored trimmed.
struct Condition {
    QString field;
    Op op;
    QString value;
};

// Splits "A>=1;B<>x" into tests. A part without an operator is dropped without an error.
std::vector<Condition> parseConditions(const QString& text) {
    // Two-character operators first, so that "A>=1" is not read as "A>" "=" "1".
    static const std::pair<QString, Op> operators[] = {
        {QStringLiteral(">="), Op::GreaterEqual}, {QStringLiteral("<="), Op::LessEqual},
        {QStringLiteral("<>"), Op::NotEqual},     {QStringLiteral("="), Op::Equal},
        {QStringLiteral(">"), Op::Greater},       {QStringLiteral("<"), Op::Less},
    };
    std::vector<Condition> conditions;
    for (const QString& part : SplitString(text, QStringLiteral(";"))) {
        if (part.trimmed().isEmpty())
            continue;
        // The table's order decides which operator wins, not its position in the text. The break
        // after the first hit keeps one part from giving several tests.
        for (const auto& [symbol, op] : operators) {
            const qsizetype at = part.indexOf(symbol);
            if (at < 0)
                continue;
            conditions.push_back({part.left(at).trimmed(), op, part.mid(at + symbol.size()).trimmed()});
            break;
        }
    }
    return conditions;
}

// Tests the source's current row. The field's type decides how the condition's text is read, and
// the comparison is reduced to a sign that the operator then judges.
bool holds(const Dataset& source, const Condition& condition) {
    const Field& field = source.FieldByName(condition.field);
    int order = 0;
    switch (field.DataType()) {
    case FieldType::Date:
        order = threeWay(field.AsDateTime().date(), QVStrToDateTime(condition.value).date());
        break;
    case FieldType::DateTime:
        order = threeWay(field.AsDateTime(), QVStrToDateTime(condition.value));
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd: {
        // Flags stored as numbers are asked for as True and False too.
        const QString& text = condition.value;
        const bool isTrue = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        const bool isFalse = text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
        const QVariant wanted = isTrue    ? QVariant(1LL)
                                : isFalse ? QVariant(0LL)
                                          : ConvertToFieldType(condition.value, FieldType::LargeInt);
        // Both sides are compared as whole numbers. Text that can't be converted counts as 0, so
        // "A=abc" holds for a row where A is 0.
        order = threeWay(field.AsLargeInt(), wanted.isValid() ? wanted.toLongLong() : 0);
        break;
    }
    default:
        // The field is trimmed here because the condition's value was trimmed when parsed.
        order = CompareTextLocale(field.AsString().trimmed(), condition.value);
        break;
    }
    switch (condition.op) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Greater:
        return order > 0;
    case Op::Less:
        return order < 0;
    case Op::GreaterEqual:
        return order >= 0;
    case Op::LessEqual:
        return order <= 0;
    }
    return false;
}

bool qualifies(const Dataset& source, const std::vector<Condition>& conditions, const QString& logic) {
    // Without conditions all rows are taken.
    if (conditions.empty())
        return true;
    const QString word = logic.trimmed();
    if (sameText(word, QStringLiteral("or"))) {
        for (const Condition& c : conditions)
            if (holds(source, c))
                return true;
        return false;
    }
    if (sameText(word, QStringLiteral("And"))) {
        for (const Condition& c : conditions)
            if (!holds(source, c))
                return false;
        return true;
    }
    // With a logic word other than "or" or "and", in any case, the last condition alone decides; a
    // single condition therefore needs no word.
    return holds(source, conditions.back());
}

// Appends the qualifying source rows to the target, matching fields by name, so the listed names
// must exist in both datasets. The caller holds the target's views still.
void gather(Dataset& target, Dataset& source, const QString& conditionText, const QString& logic,
            const QStringList& fields) {
    ControlsOff sourceOff(&source);
    const std::vector<Condition> conditions = parseConditions(conditionText);
    for (source.First(); !source.Eof(); source.Next()) {
        if (!qualifies(source, conditions, logic))
            continue;
        target.Append();
        try {
            for (const QString& name : fields)
                target.FieldByName(name).SetValue(source.FieldByName(name).Value());
        } catch (...) {
            // Drops the half-filled row, so that the target isn't left in the middle of an append
            // when the error reaches the caller.
            target.Cancel();
            throw;
        }
        target.Post();
    }
    source.First();
}

} // namespace

// ---- Deleting rows

void DeleteADODataSet(Dataset& dataset) {
    ControlsOff off(&dataset);
    dataset.DeleteWhere([](const Dataset&) { return true; });
}

void DeleteADODataSet(Dataset& dataset, int count) {
    ControlsOff off(&dataset);
    int seen = 0;
    // The counter rises with each row asked about: with a count of 2, the tests 0 < 2 and 1 < 2
    // delete, and 2 < 2 keeps. A count of zero or less deletes nothing.
    dataset.DeleteWhere([&](const Dataset&) { return seen++ < count; });
}

void DeleteADODataSet(Dataset& dataset, const QString& fieldName, const QStringList& values) {
    if (values.isEmpty())
        return;
    const int column = dataset.FieldByName(fieldName).Index();
    // Case-folded once, so each row costs a single hash lookup. The row's text is trimmed but the
    // values are not, so they must be passed without surrounding blanks.
    QSet<QString> wanted;
    for (const QString& v : values)
        wanted.insert(v.toCaseFolded());
    ControlsOff off(&dataset);
    dataset.DeleteWhere([&](const Dataset& d) {
        return wanted.contains(d.Fields(column).AsString().trimmed().toCaseFolded());
    });
}

void DeleteADODataSet(Dataset& dataset, const QString& fieldName, const QString& value) {
    // A blank value deletes nothing, rather than removing the rows whose field is blank.
    if (value.trimmed().isEmpty())
        return;
    const int column = dataset.FieldByName(fieldName).Index();
    ControlsOff off(&dataset);
    dataset.DeleteWhere(
        [&](const Dataset& d) { return sameText(d.Fields(column).AsString().trimmed(), value); });
}

// Empties the master and removes the detail rows that match one of its keys; detail rows without a
// master stay. With an empty master the detail is left alone.
void DeleteADODataSet(Dataset& master, Dataset& detail, const QString& keyFields) {
    if (master.IsEmpty())
        return;
    ControlsOff masterOff(&master);
    ControlsOff detailOff(&detail);
    // Both sides need the same order, since MoveDetail goes through the detail forward only.
    master.Sort(keyFields);
    detail.Sort(keyFields);
    detail.First();
    // The detail cursor isn't reset between masters. With masters 1, 3 and details 1, 1, 2, 3,
    // master 1 removes both 1s, then master 3 steps over 2 and removes 3.
    while (!master.IsEmpty()) {
        master.First();
        while (MoveDetail(master, detail, keyFields, keyFields))
            detail.Delete();
        master.Delete();
    }
}

// ---- Walking master and detail

bool MoveDetail(const Dataset& master, Dataset& detail, const QString& masterKeys,
                const QString& detailKeys) {
    // Moves the detail forward from its current row to the next one matching the master's current
    // row. Both must be sorted by these keys, and the detail must be placed on its first row
    // before the first master.
    const QStringList mKeys = nameList(masterKeys);
    const QStringList dKeys = detailKeys.trimmed().isEmpty() ? mKeys : nameList(detailKeys);
    // Names without a partner in the other list are ignored.
    const qsizetype pairs = std::min(mKeys.size(), dKeys.size());
    if (pairs == 0)
        return false;
    // The pointers are resolved once and read the current row again after each Next.
    std::vector<std::pair<const Field*, const Field*>> fields;
    for (qsizetype i = 0; i < pairs; ++i)
        fields.emplace_back(&master.FieldByName(mKeys[i]), &detail.FieldByName(dKeys[i]));
    while (!detail.Eof()) {
        int order = 0;
        for (const auto& [m, d] : fields) {
            order = compareKey(*m, *d);
            if (order != 0)
                break;
        }
        // The cursor stays on the match, so the caller must delete the row or move on before
        // calling again; otherwise the same row is returned.
        if (order == 0)
            return true;
        // The detail is already past this master. It stays where it is, since that row may belong
        // to a later master.
        if (order < 0)
            return false;
        detail.Next();
    }
    return false;
}

// ---- Copying

void CopyDataSet(Dataset& source, Dataset& target) {
    if (source.IsEmpty())
        return;
    ControlsOff sourceOff(&source);
    ControlsOff targetOff(&target);
    // Fields are paired by position, not by name; surplus fields on either side are left out.
    const int columns = std::min(source.FieldCount(), target.FieldCount());
    for (source.First(); !source.Eof(); source.Next()) {
        target.Append();
        for (int i = 0; i < columns; ++i)
            target.Fields(i).SetValue(source.Fields(i).Value());
        target.Post();
    }
    source.First();
    target.First();
}

// Copies rows with renamed fields: the nth name in sourceNames fills the nth in targetNames, and
// other target fields are filled by position. The keys of the copied rows can be collected in the
// same pass.
void CopyDataSet(Dataset& source, Dataset& target, int maxRows, const QString& sourceNames,
                 const QString& targetNames, const QString& keyField, QStringList* keys, bool skip) {
    if (source.IsEmpty())
        return;
    const QStringList from = commaText(sourceNames);
    const QStringList to = commaText(targetNames);
    const bool hasKey = !keyField.trimmed().isEmpty();
    const Field* key = hasKey ? &source.FieldByName(keyField.trimmed()) : nullptr;
    ControlsOff sourceOff(&source);
    ControlsOff targetOff(&target);
    QString previous;
    int done = 0;
    // The limit counts source rows visited, so rows skipped as repeats use it up too.
    for (source.First(); !source.Eof() && done < maxRows; source.Next(), ++done) {
        if (skip && key) {
            const QString cleaned = DeleSpecialStr(key->AsString().trimmed());
            // Compared with the row just before, so repeats are noticed when they are adjacent.
            // Containment is enough: "A1" after "A12" counts as repeated, while an empty key never
            // does.
            const bool repeated = !cleaned.isEmpty() && previous.contains(cleaned, Qt::CaseInsensitive);
            previous = cleaned;
            if (repeated)
                continue;
        }
        target.Append();
        try {
            for (int i = 0; i < target.FieldCount(); ++i) {
                const QString& name = target.Fields(i).FieldName();
                // A target field that bears one of the source names is left unset, even if its
                // position would match.
                if (from.contains(name, Qt::CaseInsensitive))
                    continue;
                const qsizetype k = indexOfName(to, name);
                // The upper bound covers a target name with no source name at the same position;
                // such a field falls back to filling by position.
                if (k >= 0 && k < from.size())
                    target.Fields(i).SetValue(source.FieldByName(from[k]).Value());
                else if (i < source.FieldCount())
                    target.Fields(i).SetValue(source.Fields(i).Value());
            }
        } catch (...) {
            target.Cancel();
            throw;
        }
        target.Post();
        // Appended to what the list already holds, and reached just for rows that were posted.
        if (key && keys)
            keys->append(key->AsString().trimmed());
    }
    source.First();
    target.First();
}

// ---- Gathering

void MergeDataSet(Dataset& target, Dataset* first, Dataset* second, const QString& firstConditions,
                  const QString& secondConditions, const QString& firstLogic, const QString& secondLogic,
                  const QString& fieldList) {
    // Without field names nothing is appended. Otherwise rows are added after the target's
    // existing ones, those of the first source before those of the second.
    if (fieldList.trimmed().isEmpty())
        return;
    QStringList fields;
    for (const QString& name : SplitString(fieldList, QStringLiteral(";")))
        if (!name.trimmed().isEmpty())
            fields << name.trimmed();
    ControlsOff targetOff(&target);
    if (first && !first->IsEmpty())
        gather(target, *first, firstConditions, firstLogic, fields);
    if (second && !second->IsEmpty())
        gather(target, *second, secondConditions, secondLogic, fields);
}

// ---- Lookups

bool CheckMapping(Dataset& dataset, const QString& keyFields, const QString& keyValues,
                  const QString& resultFields, QString& result) {
    // Cleared first, so the caller never sees an old result after a miss.
    result.clear();
    if (keyFields.trimmed().isEmpty() || dataset.IsEmpty())
        return false;
    const TStringArray names = SplitString(keyFields, QStringLiteral(";"));
    const TStringArray values = SplitString(keyValues, QStringLiteral(";"));
    // Checked after the empty-dataset test, so a wrong number of keys goes unreported while there
    // are no rows.
    if (names.size() != 2 || values.size() != 2)
        throw EDatasetError(
            QStringLiteral("Two keys and two values are needed, not '%1' = '%2'").arg(keyFields, keyValues));
    const Field& f1 = dataset.FieldByName(names[0].trimmed());
    const Field& f2 = dataset.FieldByName(names[1].trimmed());
    const QString v1 = values[0].trimmed();
    const QString v2 = values[1].trimmed();
    // Relies on rows in ascending order of both keys. Looking for B;2 in (A,1), (B,1), (B,3)
    // passes the first two rows and gives up at (B,3), as later rows can't match. On success the
    // cursor stays on the found row.
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
        int order = CompareTextLocale(v1, f1.AsString().trimmed());
        if (order > 0)
            continue;
        if (order < 0)
            return false;
        order = CompareTextLocale(v2, f2.AsString().trimmed());
        if (order > 0)
            continue;
        if (order < 0)
            return false;
        QStringList parts;
        for (const QString& name : SplitString(resultFields, QStringLiteral(";")))
            if (!name.trimmed().isEmpty())
                parts << dataset.FieldByName(name.trimmed()).AsString().trimmed();
        // Empty field values keep their place, so the parts line up with the requested names.
        result = parts.join(u';');
        return true;
    }
    return false;
}

QString CheckPublish(Dataset& dataset, const QString& code, const QString& name, QStringList* missing) {
    // The ID is read from the row that CheckHasValue leaves current, so nothing may move the
    // cursor in between.
    if (CheckHasValue(dataset, QStringLiteral("RPUBLISH_COM_CODE"), code, true))
        return dataset.FieldByName(QStringLiteral("LPUBLISH_COM_ID")).AsString();
    // Names are collected once, ignoring case, so one list can be passed through many calls.
    if (missing && !name.trimmed().isEmpty() && !missing->contains(name, Qt::CaseInsensitive))
        missing->append(name);
    return QString();
}

// ---- Numbers

QString RoundPoint(double value, int decimals) {
    // Zero or fewer decimals give an empty text, which RoundPointEx in turn converts to 0.
    if (decimals <= 0)
        return QString();
    // The value's decimal form is rounded, not its binary one: 38.805 gives 38.81, as 2.125 gives 2.13.
    const std::optional<Money> money = Money::FromDouble(value);
    // Amounts that Money can't hold, or more decimals than it keeps, are formatted from the
    // double. Both paths pad on the left to 12 characters; longer texts aren't cut.
    if (!money || decimals > Money::Decimals)
        return QString::number(value, 'f', decimals).rightJustified(12, u' ');
    return money->ToText(decimals).rightJustified(12, u' ');
}

double RoundPointEx(double value, int decimals) {
    bool ok = false;
    // The padding must be trimmed off before the text is read back as a number.
    const double result = RoundPoint(value, decimals).trimmed().toDouble(&ok);
    return ok ? result : 0;
}

qint64 RoundEx(double value) {
    if (const std::optional<Money> money = Money::FromDouble(value)) {
        // Division and remainder both cut toward zero: 2.5 gives 2 with a remainder of half the
        // scale, hence 3. A negative remainder never reaches the half, so -2.7 gives -2.
        const qint64 whole = money->Units() / Money::Scale;
        return whole + (money->Units() % Money::Scale >= Money::Scale / 2 ? 1 : 0);
    }
    const double whole = std::trunc(value);
    return static_cast<qint64>(whole) + (value - whole >= 0.5 ? 1 : 0);
}

qint64 RoundExx(double value) {
    // Rounds up as soon as there is a fraction: 2.01 gives 3, 2.0 stays 2, and -2.7 gives -2.
    const double whole = std::trunc(value);
    return static_cast<qint64>(whole) + (value - whole > 0 ? 1 : 0);
}

QString GetPoint(double value) {
    if (const std::optional<Money> money = Money::FromDouble(value)) {
        // Cut, not rounded, after the second decimal of the decimal form: 0.29 stays 0.29.
        const std::int64_t cents = money->Units() / (Money::Scale / 100);
        // The sign is written separately because the whole part can lose it: -0.05 is -5 cents,
        // and 5 / 100 gives 0, so the digits alone would read 0.05.
        const std::int64_t magnitude = cents < 0 ? -cents : cents;
        return (money->IsNegative() ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) +
               u'.' + QString::number(magnitude % 100).rightJustified(2, u'0');
    }
    // Works on the positive value from here on, so that the cents below can't be negative.
    if (value < 0)
        return u'-' + GetPoint(-value);
    const double whole = std::trunc(value);
    const auto cents = static_cast<int>((value - whole) * 100);
    // Padding keeps two digits after the point: 5 cents are written as "05", not "5".
    return QString::number(static_cast<qint64>(whole)) + u'.' +
           QString::number(cents).rightJustified(2, u'0');
}

} // namespace tessaro
