/*
 * Looks up rows in a sorted dataset and reads amounts from its fields. The longer CheckHasValue
 * relies on the shorter one leaving the dataset on the matching row, from which it then collects
 * the result fields.
 */
#include "CommonFunction.h"
#include "CommonFunctionDataset.h"
#include "ConvertError.h"

namespace tessaro {

bool CheckHasValue(Dataset& dataset, const QString& keyField, const QString& value, bool AFromFirst) {
    if (dataset.IsEmpty())
        return false;
    const Field& key = dataset.FieldByName(keyField);
    const QString sought = value.trimmed();
    if (AFromFirst)
        dataset.First();
    while (!dataset.Eof()) {
        const int order = CompareTextLocale(key.AsString().trimmed(), sought);
        if (order == 0)
            return true;
        // With keys A, C and E, seeking B stops at C, and a following search for C from the
        // current row still finds it.
        if (order > 0)
            return false;
        dataset.Next();
    }
    return false;
}

bool CheckHasValue(Dataset& dataset, const QString& keyField, const QString& value, bool AFromFirst,
                   const QString& resultFields, QString& result) {
    result.clear();
    // Unlike the shorter form, a blank value never matches a blank key here, and the dataset does
    // not move.
    if (value.trimmed().isEmpty())
        return false;
    if (!CheckHasValue(dataset, keyField, value, AFromFirst))
        return false;
    QStringList values;
    for (const QString& name : SplitString(resultFields, QStringLiteral(";"))) {
        // Empty names are skipped, so "A;;B" yields two values, not three.
        if (!name.trimmed().isEmpty())
            values << dataset.FieldByName(name.trimmed()).AsString();
    }
    result = values.join(u';');
    return true;
}

Money FieldMoney(const Field& AField) {
    if (AField.IsNull())
        return {};
    const QString text = AField.AsString();
    if (text.trimmed().isEmpty())
        return {};
    if (const std::optional<Money> value = Money::Parse(text))
        return *value;
    throw EConvertError("'" + text.toStdString() + "' in " + AField.FieldName().toStdString() +
                        " is not a valid amount");
}

} // namespace tessaro
