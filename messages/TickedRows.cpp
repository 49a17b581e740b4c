#include "TickedRows.h"

namespace tessaro {

namespace {

bool ReadsTrue(const QVariant& AValue) {
    if (AValue.isNull())
        return false;
    const QString text = AValue.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool number = false;
    const double value = text.toDouble(&number);
    return number && value != 0;
}

} // namespace

QStringList TickedIds(const Dataset& AData, const QString& AIdField, const QString& ATickField,
                      TIdText AText) {
    QStringList ids;
    const int tick = AData.FieldIndex(ATickField);
    const int id = AData.FieldIndex(AIdField);
    if (tick < 0 || id < 0)
        return ids;
    for (int row = 0; row < AData.RecordCount(); ++row) {
        if (!ReadsTrue(AData.ValueAt(row, tick)))
            continue;
        const QString value = AData.ValueAt(row, id).toString();
        ids << (AText == TIdText::Trimmed ? value.trimmed() : value);
    }
    return ids;
}

QString QuotedIdList(const QStringList& AIds) {
    QStringList quoted;
    quoted.reserve(AIds.size());
    for (const QString& id : AIds)
        quoted << u'\'' + QString(id).replace(u'\'', QStringLiteral("''")) + u'\'';
    return quoted.join(u',');
}

} // namespace tessaro
