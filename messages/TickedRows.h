#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// How TickedIds hands back an id: trimmed, or as the dataset holds it.
enum class TIdText { Trimmed, AsStored };

/// The id values of the rows, in view order, whose tick column reads true (a Boolean, a non-zero
/// number or the text "true"). Reads posted values and leaves the cursor where it was; a missing column
/// gives no ids.
QStringList TickedIds(const Dataset& AData, const QString& AIdField,
                      const QString& ATickField = QStringLiteral("IsSelect"),
                      TIdText AText = TIdText::Trimmed);

/// Each id in single quotes with inner quotes doubled, joined by ",": the id lists the access
/// operations read.
QString QuotedIdList(const QStringList& AIds);

/// How ParseIdList takes its text.
enum class TIdListForm {
    /// Items bare (trimmed; blank ones dropped) or quoted; text after a closing quote up to the next
    /// comma is ignored.
    Lenient,
    /// Every item quoted, as QuotedIdList writes them, with only blanks around; anything else raises
    /// std::invalid_argument.
    Quoted,
};
/// The ids of a comma-separated list, each bare or in single or double quotes with inner quotes
/// doubled: the one reader of the id lists the screens, the platform and QuotedIdList write.
QStringList ParseIdList(const QString& AText, TIdListForm AForm = TIdListForm::Lenient);

} // namespace tessaro
