/*
 * Gathers the ids of ticked dataset rows and converts id lists to and from comma-separated text.
 * QuotedIdList and ParseIdList are inverses: the writer doubles each inner quote and the reader
 * folds it back, so an id that holds a comma or a quote survives the round trip. Bare items have
 * no such protection and end at the next comma.
 */
#include "TickedRows.h"

#include <stdexcept>
#include <string>

namespace tessaro {

namespace {

bool ReadsTrue(const QVariant& AValue) {
    if (AValue.isNull())
        return false;
    const QString text = AValue.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    // The flag separates text that is no number from a real zero: "-1" and "0.5" read true, while
    // "0" and "yes" read false.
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

QStringList ParseIdList(const QString& AText, TIdListForm AForm) {
    const bool strict = AForm == TIdListForm::Quoted;
    const auto malformed = [&](const char* AWhat) {
        throw std::invalid_argument(std::string(AWhat) + ": " + AText.toStdString());
    };
    QStringList ids;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && AText[i].isSpace())
            ++i;
    };
    skipBlanks();
    if (i == n)
        return ids;
    for (;;) {
        skipBlanks();
        // At the end of the text this is a null QChar, which matches no quote. The bare branch
        // then rejects "'1'," in strict form and adds nothing in lenient form.
        const QChar quote = i < n ? AText[i] : QChar();
        if (quote == u'\'' || (!strict && quote == u'"')) {
            QString id;
            for (++i;; ++i) {
                if (i == n) {
                    if (strict)
                        malformed("unterminated id in list");
                    break;
                }
                if (AText[i] == quote) {
                    // Two quotes in a row stand for one inside the id, so 'a''b' gives a'b; a
                    // single one closes the item.
                    if (i + 1 < n && AText[i + 1] == quote) {
                        id += quote;
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                id += AText[i];
            }
            ids << id;
            skipBlanks();
            if (strict && i < n && AText[i] != u',')
                malformed("malformed id list");
            while (i < n && AText[i] != u',')
                ++i;
        } else {
            if (strict)
                malformed("malformed id list");
            const qsizetype comma = AText.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            const QString id = AText.mid(i, end - i).trimmed();
            if (!id.isEmpty())
                ids << id;
            i = end;
        }
        if (i == n)
            return ids;
        ++i; // the comma
        // A trailing comma ends a lenient list here. The strict form loops once more, so that the
        // missing item raises the error.
        if (!strict && i == n)
            return ids;
    }
}

} // namespace tessaro
