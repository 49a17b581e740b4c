/*
 * Turns XML elements into dataset rows by following a table of column rules. The first row
 * resolves the rules to field pointers and attribute slots. Later rows reuse these, refresh the
 * cached text of slots whose raw bytes changed, and write the columns in rule order. A generation
 * number per slot tells a cached conversion when its input is outdated. The writer keeps only
 * references to the dataset and the rules, so both must outlive it.
 */
#include "XmlRowMapping.h"

#include "ConvertError.h"
#include "MessageRows.h"
#include "Money.h"

#include <QStringList>
#include <cstring>

namespace tessaro {

TXmlRowWriter::TXmlRowWriter(Dataset& ADataset, std::span<const TXmlColumnRule> ARules)
    : FDataset(ADataset), FRules(ARules) {}

void TXmlRowWriter::Append(const QVXmlNode& AElement, const QString& AParentId) {
    AppendRow(FDataset, [&] { fill(AElement, AParentId, nullptr); });
}

void TXmlRowWriter::Append(const QVXmlNode& AElement, const QString& AParentId, TXmlUnreadValues& AUnread) {
    AppendRow(FDataset, [&] { fill(AElement, AParentId, &AUnread); });
}

QString TXmlRowWriter::UnreadText(const TXmlUnreadValues& AUnread) {
    QStringList lines;
    for (const TXmlUnreadValue& value : AUnread) {
        QString text = value.Text;
        // Tabs and line breaks separate columns and entries in the result, so a value must not
        // contain them: "12", a line break and "5" in column price becomes price, a tab and "12
        // 5".
        text.replace(u'\n', u' ').replace(u'\r', u' ').replace(u'\t', u' ');
        lines << value.Column + u'\t' + text;
    }
    return lines.join(u'\n');
}

bool TXmlRowWriter::ReadsAsNumber(QStringView AText) {
    // Blank text counts as readable, so an absent or empty attribute is not reported as unread.
    return AText.trimmed().isEmpty() || Money::Parse(AText).has_value();
}

void TXmlRowWriter::put(Field& AField, const QString& AText, TXmlUnreadValues* AUnread) {
    // Without a list to report to, a failed conversion is left to throw, which makes the caller
    // lose the row. Text columns take this path too, as the number check does not concern them.
    if (!AUnread || !IsNumericType(AField.DataType())) {
        AField.SetAsString(AText);
        return;
    }
    if (ReadsAsNumber(AText)) {
        try {
            AField.SetAsString(AText);
            return;
        } catch (const EConvertError&) {
            // a fraction for a whole-number column, say: reported below
        }
    }
    // Reached when the check fails or the field refuses the number. Clearing makes the column
    // empty rather than zero, and the list gets the text untrimmed.
    AField.Clear();
    AUnread->push_back({AField.FieldName(), AText});
}

void TXmlRowWriter::prepare() {
    using S = TXmlColumnRule::Source;
    // Built aside and moved in at the end: if a column is missing, FPrepared stays false and the
    // next Append repeats the lookup instead of using half a table.
    std::vector<Column> columns;
    columns.reserve(FRules.size());
    for (const TXmlColumnRule& rule : FRules) {
        Column column{&FDataset.FieldByName(QString::fromUtf16(rule.column)), -1, -1, {}, {}, false};
        switch (rule.source) {
        case S::Attribute:
        case S::Integer:
            column.slot = FAttributes.add(QStringView(rule.attribute));
            break;
        case S::City:
            column.slot = FAttributes.add(u"province");
            column.citySlot = FAttributes.add(u"city");
            break;
        case S::Constant:
            column.text = QString::fromUtf16(rule.attribute);
            break;
        case S::ParentId:
        case S::True:
            break;
        }
        columns.push_back(std::move(column));
    }
    FColumns = std::move(columns);
    // Sized only now, because the rules above decide how many slots there are.
    FValues.resize(static_cast<std::size_t>(FAttributes.size()));
    FPrepared = true;
}

// The text's buffer is reused once the dataset has taken its characters, so that a reply of many rows
// does not take and give back a block of memory per value.
void TXmlRowWriter::decode(QString& AText, const char* AUtf8, std::size_t ALength) {
    // The buffer can be reused only while this text is its sole owner. If a field still shares it,
    // a new string is made and the field's value stays as it is.
    if (AText.isNull() || !AText.isDetached()) {
        AText = QString::fromUtf8(AUtf8, static_cast<qsizetype>(ALength));
        return;
    }
    AText.resize(static_cast<qsizetype>(ALength)); // UTF-16 never needs more units than UTF-8 bytes
    const QChar* end =
        FDecoder.appendToBuffer(AText.data(), QByteArrayView(AUtf8, static_cast<qsizetype>(ALength)));
    // Cuts the text to the units really written: a two-byte "é" reserves two units and fills one.
    AText.truncate(end - AText.constData());
}

void TXmlRowWriter::fill(const QVXmlNode& AElement, const QString& AParentId, TXmlUnreadValues* AUnread) {
    if (!FPrepared)
        prepare();
    FAttributes.read(AElement);
    // One text per attribute, shared by every column that takes it and, while the value repeats, by the
    // rows that follow: replies repeat authors, publishers, prices and dates line after line.
    for (int slot = 0; slot < FAttributes.size(); ++slot) {
        Value& value = FValues[static_cast<std::size_t>(slot)];
        const char* raw = FAttributes.raw(slot);
        if (!raw) {
            // The generation moves only when the attribute disappears, not on each further row
            // without it, so conversions of the absent value stay cached.
            if (value.known || !value.text.isNull()) {
                value.text = QString();
                ++value.generation;
            }
            // Comparing the raw bytes first saves decoding a repeated value.
            value.known = false;
        } else if (!value.known || std::strcmp(value.raw.c_str(), raw) != 0) {
            const std::size_t length = std::strlen(raw);
            decode(value.text, raw, length);
            value.raw.assign(raw, length);
            value.known = true;
            ++value.generation;
        }
    }
    for (std::size_t i = 0; i < FRules.size(); ++i) {
        const TXmlColumnRule& rule = FRules[i];
        Column& column = FColumns[i];
        Field& field = *column.field;
        switch (rule.source) {
        case TXmlColumnRule::Source::Attribute: {
            const Value& value = FValues[static_cast<std::size_t>(column.slot)];
            if (!rule.convert) {
                put(field, value.text, AUnread);
                break;
            }
            // Inputs A, A, B give generations 1, 1, 2, so convert runs twice for three rows. The
            // flag is needed because a slot that never had a value stays at generation 0, which is
            // also the initial input. It is dropped before the call, so a conversion that throws
            // is tried again on the next row.
            if (!column.converted || column.input != value.generation) {
                column.converted = false;
                column.text = rule.convert(value.text);
                column.input = value.generation;
                column.converted = true;
            }
            put(field, column.text, AUnread);
            break;
        }
        case TXmlColumnRule::Source::ParentId:
            // Only Attribute rules go through put. The other sources write directly, so a failure
            // there cancels the row even when unread values are being collected.
            field.SetAsString(AParentId);
            break;
        case TXmlColumnRule::Source::Constant:
            field.SetAsString(column.text);
            break;
        case TXmlColumnRule::Source::City:
            // The blanks stay when a part is missing: city "Wuhan" without a province gives two
            // blanks and "Wuhan".
            field.SetAsString(FValues[static_cast<std::size_t>(column.slot)].text + QStringLiteral("  ") +
                              FValues[static_cast<std::size_t>(column.citySlot)].text);
            break;
        case TXmlColumnRule::Source::True:
            field.SetAsBoolean(true);
            break;
        case TXmlColumnRule::Source::Integer: {
            bool ok = false;
            // " 12 " gives 12, while "12.5", an absent attribute and a number too large for int
            // leave ok false and give 0.
            const int value = FValues[static_cast<std::size_t>(column.slot)].text.trimmed().toInt(&ok);
            field.SetAsInteger(ok ? value : 0);
            break;
        }
        }
    }
}

} // namespace tessaro
