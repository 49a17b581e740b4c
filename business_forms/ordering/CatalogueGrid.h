#pragma once

#include "grid/DatasetTableModel.h"

#include <QColor>
#include <QString>
#include <functional>
#include <span>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace tessaro {

class TCataloguePage;
class TFormUI;
class TQVGrid;

/// A sort button's two keys; a first click sorts ascending, a second descending.
struct TSortKeys {
    const char* Button;
    const char* Ascending;
    const char* Descending;
};

/// What the catalogue grids of the ordering forms do differently.
struct TCatalogueGridLook {
    QString TickField;
    /// The ISBN column: its caption and width differ.
    TGridColumn Isbn;
    /// The publisher right after the book name, else after the price.
    bool PublisherFirst = false;
    /// The colour of an unpublished book's name.
    QColor Unpublished;
};

/// Tick, book name, publisher, ISBN, price, stock and the editable "报订数量", in the look's order.
std::vector<TGridColumn> CatalogueColumns(const TCatalogueGridLook& ALook);

/// A grid named "cxgrdBook" with the hidden empty-result text on it, AEmptyHeight pixels high.
TQVGrid* NewCatalogueGrid(QWidget* AParent, int AEmptyHeight, QLabel*& AEmpty);

/// Binds the page's rows with the skin's grid look; an amount typed goes to AAmountEntry (row 0-based)
/// and a book name shows in the link colour, or in the look's colour while unpublished.
void BindCatalogueGrid(TQVGrid& AGrid, const TCataloguePage& APage, TFormUI& AUI,
                       const TCatalogueGridLook& ALook,
                       std::function<void(int ARow, const QString& AText)> AAmountEntry);

/// One sort button per key (named by it), added to ARow; a click hands AClick the button's index.
std::vector<QPushButton*> AddSortButtons(QWidget* AParent, QHBoxLayout& ARow,
                                         std::span<const TSortKeys> AKeys,
                                         std::function<void(int AButton)> AClick);

/// "您已选择" and the cart's count label (named "lblBookCount"), added to ARow; AClicks filters its events.
QLabel* AddBookCount(QWidget* AParent, QHBoxLayout& ARow, QObject* AClicks);

/// The catalogue's commands: a click on a book name opens its detail above ABottom; ATick, when set, takes
/// a click on the tick column (row 0-based).
void ConnectCatalogueClicks(QWidget* AForm, QWidget* ABottom, TQVGrid& AGrid, const TCataloguePage& APage,
                            std::function<void(int ARow)> ATick = {});

/// The form's handlers of the catalogue's buttons.
struct TCatalogueCommands {
    std::function<void()> Search;
    std::function<void()> Previous;
    std::function<void()> Next;
    /// The cart viewer to look at (0) or order (1) the chosen books.
    std::function<void(int AMode)> Cart;
};
/// Connects the search and page buttons of the page and the two cart buttons to their handlers.
void ConnectCatalogueCommands(QObject* AContext, const TCataloguePage& APage, QPushButton* ALook,
                              QPushButton* AOrder, const TCatalogueCommands& ACommands);

} // namespace tessaro
