/*
 * Helpers for random ids, cutting, cleaning and matching text, SQL value lists and simple format
 * checks. Those that work by character go through UCS-4, so a character stored as a surrogate pair
 * is never split. Most depend on their arguments alone, but GetRandomCount shares one locked
 * sequence across the process, GetMatchValue rewrites the caller's table, and GetSqlStr moves the
 * dataset's current row.
 */
#include "text/uFunctionUitls_Text.h"

#include "TickedRows.h"

#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <mutex>

namespace tessaro {

namespace {

// A full-period linear congruential sequence modulo 10^9 (the increment is prime to 10, the multiplier
// minus one is divisible by 2, 4 and 5): a billion consecutive values are all distinct.
constexpr quint64 kLogIdRange = 1000000000ULL;
constexpr quint64 kMultiplier = 965421ULL;
constexpr quint64 kIncrement = 1234567ULL;

// The start is random for each process, so values are distinct within one run but may recur in
// another. The lock keeps two threads from stepping from the same state.
struct LogIdSequence {
    std::mutex mutex;
    quint64 state = QRandomGenerator::system()->bounded(kLogIdRange);

    quint64 next() {
        std::lock_guard lock(mutex);
        // The product stays below 10^15 and so fits 64 bits before the modulo. State 1 gives
        // 965421 + 1234567 = 2199988.
        state = (state * kMultiplier + kIncrement) % kLogIdRange;
        return state;
    }
};

bool isSpecialChar(char32_t c) {
    static const std::u32string special = U"_-,'@<>:;~`!#$%^&*().{}[]?/\" "
                                          U"，．☆★“”￥／＇；：＂～｀！＠＃＄％＾＆＊（）《》［］｛｝";
    return special.find(c) != std::u32string::npos;
}

} // namespace

qint64 GetRandomCount(qint64 bound) {
    // Taken before the range check because 1 is a code for the id sequence here; a true bound of 1
    // could only ever give 0.
    if (bound == 1) {
        static LogIdSequence sequence;
        return static_cast<qint64>(sequence.next());
    }
    if (bound < 1)
        return 0;
    return QRandomGenerator::global()->bounded(bound);
}

QString GetStrGuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString GetSubStr(const QString& text, int count) {
    const QString trimmed = text.trimmed();
    const QList<uint> chars = trimmed.toUcs4();
    if (chars.size() <= count)
        return trimmed;
    if (count <= 0)
        return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), count);
}

int GetSameStrCount(const QString& text, const QString& pattern) {
    // An empty pattern matches without moving forward, so the loop below would never end.
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    // Continues behind the whole match: "aa" is found in "aaaa" at 0 and 2, which gives 2.
    for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + pattern.size()))
        ++count;
    return count;
}

QString DeleSpecialStr(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        if (!isSpecialChar(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// Every match removes the character from the row's candidate, so a repeated character scores once
// per row. With text "abc" and candidate "abc", "a" leaves "bc" and scores 1, "b" leaves "c" and
// scores 2, and "c" would empty it and adds nothing.
QString GetMatchValue(const QString& text, TStringListArray& table) {
    QString result;
    int best = 0;
    for (const char32_t c : text.trimmed().toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1).toLower();
        for (QStringList& row : table) {
            // Short rows are padded so that columns 1 and 2 can be read and written.
            while (row.size() < 3)
                row << QString();
            QString remaining = row[1].toLower();
            if (!remaining.contains(ch))
                continue;
            remaining.remove(ch);
            if (remaining.isEmpty())
                continue; // a character that empties the candidate does not count
            row[1] = remaining;
            bool ok = false;
            // A score already in the table is carried on, so reusing a table continues from the
            // earlier result; text that is no number counts as 0.
            int score = row[2].trimmed().toInt(&ok);
            score = (ok ? score : 0) + 1;
            row[2] = QString::number(score);
            // Strictly greater, so a row that only draws level does not displace the earlier one.
            if (score > best) {
                best = score;
                result = row[0];
            }
        }
    }
    return result;
}

QString GetSqlStr(Dataset& dataset, const QString& fieldName) {
    if (dataset.IsEmpty())
        return QString();
    // The reference is taken once and read again after each Next, when it gives the value of the
    // new current row.
    const Field& field = dataset.FieldByName(fieldName);
    QStringList values{QStringLiteral("TempFieldValue")};
    for (dataset.First(); !dataset.Eof(); dataset.Next())
        values << field.AsString().trimmed();
    dataset.First();
    return QuotedIdList(values);
}

bool CheckEmailIsOk(const QString& text) {
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0)
        return false;
    const QString fromAt = text.mid(at);
    const qsizetype dot = fromAt.indexOf(u'.');
    if (dot <= 0)
        return false;
    return fromAt.mid(dot).size() > 2;
}

bool CheckMobileNumIsOk(const QString& text) {
    // The length is tested first, which keeps text[0] valid for an empty text.
    return text.size() == 11 && text[0] == u'1' && AllDigits(text);
}

} // namespace tessaro
