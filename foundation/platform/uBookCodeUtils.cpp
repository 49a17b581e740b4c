/*
 * Translates binding, format and edition codes between the ERP's and the platform's coding, using
 * lookup tables read from the database. GetBookZKBCode replaces a code by its name, from tables
 * chosen by the ERP's edition and kept in the caller's pointers between calls. The other functions
 * work on one mapping table that the caller opens first with OpenCodeMappingTable and then passes
 * in, for either direction. Every table is held as a sorted text copy, because the lookups rely on
 * that order.
 */
#include "platform/uBookCodeUtils.h"

#include "CommonFunctionDataset.h"
#include "Definition.h"
#include "database/uDBUtils.h"

#include <QDebug>
#include <optional>

namespace tessaro {
namespace {

/// A copy of the rows with every column as trimmed text, sorted by `sortFields`. The ordered lookups
/// compare codes as text, so the rows must be in text order whatever types the server returned.
std::unique_ptr<Dataset> TextCopySorted(Dataset& rows, const QString& sortFields) {
    // Text order differs from number order: "10" comes before "9". Rows sorted as numbers by the
    // server would make an ordered lookup miss codes, hence the new layout and the sort after
    // loading.
    std::vector<FieldDef> layout;
    for (const FieldDef& def : rows.Layout())
        layout.push_back({def.name, FieldType::String, 0});
    auto copy = std::make_unique<Dataset>(layout);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        QVariantList values;
        for (int i = 0; i < rows.FieldCount(); ++i)
            values << rows.Fields(i).AsString().trimmed();
        copy->LoadRecord(values);
    }
    copy->Sort(sortFields);
    return copy;
}

struct CodeTable {
    QString sql;
    QString codeField;
    QString nameField;
};

CodeTable Kaiben() {
    return {QStringLiteral("SELECT kb_id, kb_name FROM dz_kaiben "), QStringLiteral("kb_id"),
            QStringLiteral("kb_name")};
}
CodeTable Zhuangzhen() {
    return {QStringLiteral("SELECT zz_id, zz_name FROM dz_zhuangzhen "), QStringLiteral("zz_id"),
            QStringLiteral("zz_name")};
}
CodeTable Reason(const QString& reasonClass) {
    return {
        QStringLiteral("SELECT reason_id, reason_name, reason_class FROM dz_reason Where reason_class = '") +
            reasonClass + QLatin1Char('\''),
        QStringLiteral("reason_id"), QStringLiteral("reason_name")};
}
CodeTable EditionMapping() {
    return {QStringLiteral("Select LCODE, LCODENAME From ") + DataTable->GetKX_CODE_MAPPING() +
                QStringLiteral(" Where Flag = 2"),
            QStringLiteral("LCODE"), QStringLiteral("LCODENAME")};
}

/// The tables for binding, format and edition, or nothing when the ERP's edition translates nothing.
struct TableSet {
    CodeTable binding, format, edition;
};

std::optional<TableSet> ChooseTables() {
    // Low versions take the mapping set whatever the letter is, even a blank one; otherwise a
    // blank letter means no translation. For example "e" is read as E and takes only the edition
    // from dz_reason, while U takes all three kinds from there.
    const QString letter = VersionSerial.trimmed().toUpper();
    const bool reasonEdition = letter == u"E" || letter == u"F";
    const bool reasonAll = letter == u"U" || letter == u"X";
    if (!IsLowVersion && letter.isEmpty())
        return std::nullopt;
    if (IsLowVersion || (!reasonEdition && !reasonAll))
        return TableSet{Zhuangzhen(), Kaiben(), EditionMapping()};
    if (reasonEdition)
        return TableSet{Zhuangzhen(), Kaiben(), Reason(QStringLiteral("BAN_CI"))};
    return TableSet{Reason(QStringLiteral("dz_zhuangzhen")), Reason(QStringLiteral("dz_kaiben")),
                    Reason(QStringLiteral("BAN_CI"))};
}

// A table that is already open is kept as it is, even if the edition settings have changed since;
// the caller has to reset the pointer to have it read again.
void OpenWhenMissing(std::unique_ptr<Dataset>& table, const CodeTable& source) {
    if (table)
        return;
    try {
        table = TextCopySorted(*DBAccess->OpenDataSet(source.sql), source.codeField);
    } catch (const std::exception& e) {
        // An ERP without this table sends its own codes; the next code of the kind tries again.
        qDebug() << "code table not read:" << e.what();
    }
}

} // namespace

void GetBookZKBCode(std::unique_ptr<Dataset>& ABindingTable, std::unique_ptr<Dataset>& AEditionTable,
                    std::unique_ptr<Dataset>& AFormatTable, QString& ACode, int AKind) {
    if (ErpAppType.trimmed().compare(u"1", Qt::CaseInsensitive) != 0)
        return;
    const std::optional<TableSet> set = ChooseTables();
    if (!set)
        return;
    // All three tables are opened whichever kind is asked for, so one call fills the caller's
    // whole set. A table that could not be read stays null and leaves its codes unchanged.
    OpenWhenMissing(AFormatTable, set->format);
    OpenWhenMissing(ABindingTable, set->binding);
    OpenWhenMissing(AEditionTable, set->edition);

    Dataset* table = nullptr;
    const CodeTable* source = nullptr;
    switch (AKind) {
    case CodeKindBinding:
        table = ABindingTable.get();
        source = &set->binding;
        break;
    case CodeKindFormat:
        table = AFormatTable.get();
        source = &set->format;
        break;
    case CodeKindEdition:
        table = AEditionTable.get();
        source = &set->edition;
        break;
    default:
        return;
    }
    if (!table)
        return;
    // The result goes into a separate variable, so a code that is not found keeps its value.
    QString name;
    if (CheckHasValue(*table, source->codeField, ACode, true, source->nameField, name))
        ACode = name;
}

// The sort fields have to suit the later lookup: FLAG;LCODE for SetZzKbBcToQV, FLAG;RCODE for
// SetZzKbBcToERP. Unlike OpenWhenMissing, a failed read is not caught here and reaches the caller.
std::unique_ptr<Dataset> OpenCodeMappingTable(const QString& ASortFields) {
    return TextCopySorted(
        *DBAccess->OpenDataSet(QStringLiteral("Select LCODE, LCODENAME, Flag, RCODE From ") +
                               DataTable->GetKX_CODE_MAPPING()),
        ASortFields);
}

void SetZzKbBcToQV(QString& AValue, Dataset& AMappingTable, const QString& ALocalCode, int AKind) {
    QString name;
    // A ";" would split the looked-up code into further keys; such a code is never mapped.
    if (!ALocalCode.contains(u';') &&
        CheckMapping(AMappingTable, QStringLiteral("FLAG;LCODE"), QString::number(AKind) + u';' + ALocalCode,
                     QStringLiteral("LCODENAME"), name)) {
        AValue = name;
        return;
    }
    // Without a mapping, a bare number is cleared, except 10000. So "12" becomes empty, while
    // "10000" and any text that is not a whole number stay as they were.
    bool isNumber = false;
    const qlonglong number = AValue.trimmed().toLongLong(&isNumber);
    if (isNumber && number != 10000)
        AValue.clear();
}

// The reverse direction, from RCODE to LCODE. Unlike SetZzKbBcToQV it keeps nothing of the input:
// an unmapped code gives empty text, which the caller cannot tell from a mapping whose LCODE is
// blank.
QString SetZzKbBcToERP(Dataset& AMappingTable, const QString& ACode, int AKind) {
    QString code;
    if (!ACode.contains(u';') &&
        CheckMapping(AMappingTable, QStringLiteral("FLAG;RCODE"), QString::number(AKind) + u';' + ACode,
                     QStringLiteral("LCODE"), code))
        return code;
    return {};
}

} // namespace tessaro
