#pragma once

#include "catalogue/BookQueryRules.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tessaro {

class Dataset;

/// The book selection of a new subscription sheet, without a window: the catalogue query and the
/// selection list that outlives searches and paging.
class TAddZDRules {
public:
    /// The query of the own books on sale: the boxes as typed, page, category, recommend type ("AllCode"
    /// sends none) and sort key. APriceCleared as in TBookQueryRules::Fill.
    static TBookQueryCondRecord Condition(const TBookQueryInputs& AInputs, int APage, const QString& ACatalog,
                                          const QString& ACommendType, const QString& AOrderBy,
                                          bool APriceCleared[2] = nullptr);
    /// Adds the book of the page's row (0-based) to the selection (once per book id).
    static void AddSelectBookInfo(Dataset& ASelection, const Dataset& APage, int ARow);
    /// Removes the book of that id from the selection.
    static void DelSelectBookInfo(Dataset& ASelection, const QString& ABookId);
    /// Whether the selection holds the book.
    static bool IsSelected(const Dataset& ASelection, const QString& ABookId);
    /// Ticks exactly the page's rows whose book is in the selection; the current row stays.
    static void CheckSelectBook(Dataset& APage, const Dataset& ASelection);
};

/// The sheet detail's rules, without a window.
class TSendZDDetailRules {
public:
    /// The company name, "_" and the date as "2024年3月5日".
    static QString DefaultTitle(const QString& ACompanyName, const QDate& ADate);
    /// The addressees sent: "1" and no clients for all, else "4" and the ids joined by ","; false (nothing
    /// to send) when chosen clients are asked for and none are there.
    static bool Target(bool AAllClients, const QStringList& AClientIds, QString& AClientType,
                       QString& AClients);
    /// The book ids of every row in dataset order, joined by ",".
    static QString BookIds(Dataset& ABooks);
};

/// How the cart viewer's orders sent ("supplier id;mark" per cart page) change a received sheet: an
/// entry of the sheet's supplier gives "2" (its mark "0" sets the close flag to 1, "1" to 2); entries of
/// other suppliers give "1" unless the sheet's supplier was among them; no entry changes nothing.
void ZDResultState(const QStringList& ASentSuppliers, const QString& ASupplierId, QString& AState,
                   int& ACloseFlag);

} // namespace tessaro
