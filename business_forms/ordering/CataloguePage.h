#pragma once

#include "BlindPaging.h"
#include "Dataset.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace tessaro {

/// The widgets a supplier's catalogue acts on; the form lays them out.
struct TCatalogueWidgets {
    const std::vector<QPushButton*>* SortButtons = nullptr;
    QPushButton* Search = nullptr;
    QLabel* Empty = nullptr;
    QPushButton* Previous = nullptr;
    QLabel* PageNo = nullptr;
    QPushButton* Next = nullptr;
    QLabel* BookCount = nullptr;
};

/// A supplier's catalogue read page by page into the cart's rows: the search it repeats, the cart's
/// book count and the amounts typed into the rows. The forms differ in layout, sort keys and columns.
class TCataloguePage {
public:
    TCatalogueWidgets Widgets;
    std::unique_ptr<Dataset> Header;
    std::unique_ptr<Dataset> Rows;
    int CurrentPage = 0;
    QString SortKey;
    QString PageSize = QStringLiteral("17");
    /// The count of books in the cart, as the count label shows it.
    QString BookCount = QStringLiteral("0");

    /// The sort buttons, the page number and "next".
    void SetEnable(bool AEnabled) const;
    void SetBookCount();
    /// The page buttons over ASearch, which loads a page (its number as text).
    TBlindPaging Paging(std::function<bool(const QString& APageNo)> ASearch);
    /// One search with the search button off: a search in the platform's order (no key) turns the
    /// commands on first; AQuery fills and binds the rows. After it, a page without books shows the
    /// empty text and leaves the commands off. AQuery's result.
    bool Search(const QString& ASortKey, const std::function<bool()>& AQuery);
    /// An amount typed into a row's "报订数量" (0-based), for the supplier's cart. With ATicked the
    /// rows carry a tick that follows the amount, and an amount as it stands is not sent again.
    void StoreAmount(int ARow, const QString& AText, const QString& ASupplierId, const QString& ASupplierName,
                     bool ATicked);
};

} // namespace tessaro
