#pragma once

#include "B2CBookCatalogXMLInfo.h"

#include <QPoint>
#include <QSet>
#include <QString>

namespace tessaro {

class Dataset;

/// The two comma lists of a shop-category lookup, in row order.
struct TB2CLookupLists {
    QString BookIds;
    QString Isbns;
};

/// The rules of the shop upload page and its category pickers, without a window.
class TB2CUpLoadRules {
public:
    static constexpr int PageSize = 50;
    /// Most categories the recent list keeps.
    static constexpr int RecentMax = 10;
    /// Rows the pop-up shows before it scrolls, and their height.
    static constexpr int PopupRows = 8;
    static constexpr int PopupRowHeight = 25;

    /// Platform book id of each row ("EMPTY" for a book not in the shop) and its ISBN in 13 digits.
    static TB2CLookupLists LookupLists(Dataset& ABooks);
    /// Writes each row's shop category from a lookup reply: by platform book id, else by 13-digit ISBN,
    /// empty when neither is found. Rows whose h_id is in AKeep (given a category by hand) stay as they
    /// are. False (nothing changed) when both lists are empty.
    static bool ApplyCategories(Dataset& ABooks, const TB2CBookCatelogByIdList& AByBookId,
                                const TB2CBookCatelogByIsbnList& AByIsbn, const QSet<QString>& AKeep);
    /// Sets the category of the rows whose selection is on; their h_ids are added to AKeep.
    static void ApplyToSelected(Dataset& ABooks, const QString& AId, const QString& AName,
                                QSet<QString>& AKeep);
    /// Sets the category of the current row; its h_id is added to AKeep.
    static void ApplyToCurrent(Dataset& ABooks, const QString& AId, const QString& AName,
                               QSet<QString>& AKeep);

    /// True when a selected row has no shop category.
    static bool MissingCategory(const Dataset& ABooks);
    /// Writes the state text into UpState of the selected rows, as read values.
    static void MarkSelected(Dataset& ABooks, const QString& AState);

    /// Adds the category to the recent list (TempUniqueID, NetClient, ExpireTime) unless an equal id,
    /// whatever its case, is there; a full list loses its first row. True when a row was added.
    static bool Remember(Dataset& ARecent, const QString& AId, const QString& AName, const QString& ATime);

    /// The confirmation before an upload, by company type.
    static QString UploadQuestion(const QString& ACompanyType);
    /// The notice after an upload of ACount books that all went up.
    static QString SuccessText(int ACount);

    /// Height of the pop-up's grid for ARows rows.
    static int PopupGridHeight(int ARows, int AHeaderHeight);
    /// Top left of a pop-up of AWidth whose right edge sits at the pointer (form coordinates). Single
    /// mode opens below the pointer unless that runs past the bottom panel; batch mode opens above.
    static QPoint PopupPos(QPoint APointer, int AWidth, bool ABatch, int ABatchButtonHeight,
                           int APanelBottom);
};

} // namespace tessaro
