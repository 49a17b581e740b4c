/*
 * Helpers on datasets and deadline text for the return plan screens. The tick functions write the
 * IsSelect field record by record through the cursor and do nothing when the dataset lacks that
 * field.
 */
#include "plans/RejectPlanRules.h"

#include <QRegularExpression>

namespace tessaro::plan {

void ClearNullSelection(Dataset& AData) {
    Field* select = AData.FindField(QStringLiteral("IsSelect"));
    if (!select)
        return;
    // The loop moves the cursor, so the record is remembered and restored; a position of 0 or less
    // is not restored.
    const int current = AData.RecNo();
    for (AData.First(); !AData.Eof(); AData.Next())
        if (select->IsNull()) {
            AData.Edit();
            select->SetAsInteger(0);
            AData.Post();
        }
    if (current > 0)
        AData.SetRecNo(current);
}

std::unique_ptr<Dataset> CopyWithCaptions(const Dataset& AData, const QStringList& ACaptionFields) {
    auto copy = std::make_unique<Dataset>();
    for (const FieldDef& def : AData.Layout())
        copy->AddField(def.name, def.type, def.size);
    for (const QString& field : ACaptionFields)
        copy->AddField(field, FieldType::String, 10);
    // Values are appended by position, so the blank captions must follow the source columns in the
    // order the fields were added above.
    for (int row = 0; row < AData.RecordCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < AData.FieldCount(); ++column)
            values << AData.ValueAt(row, column);
        for (qsizetype i = 0; i < ACaptionFields.size(); ++i)
            values << QString();
        copy->AppendRecord(values);
    }
    return copy;
}

// Leaves the cursor at the end of the data, unlike ClearNullSelection.
void SetAllSelected(Dataset& AData, bool ASelected) {
    Field* select = AData.FindField(QStringLiteral("IsSelect"));
    if (!select)
        return;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        AData.Edit();
        select->SetAsInteger(ASelected ? 1 : 0);
        AData.Post();
    }
}

bool ParseDeadlineText(const QString& AText, QDate& ADate) {
    const QString text = AText.trimmed();
    ADate = QDate();
    if (text.isEmpty())
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    // "20240501" and "2024-05-01 08:30" both give 1 May 2024, the latter cut to ten characters.
    // "20240231" has eight digits but is no real day, so the result is false.
    ADate = digits.match(text).hasMatch() ? QDate::fromString(text, QStringLiteral("yyyyMMdd"))
                                          : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return ADate.isValid();
}

} // namespace tessaro::plan
