/*
 * Builds the shared parts of the catalogue screens and wires them to handlers the form supplies.
 * BindCatalogueGrid attaches a page's rows and column delegates; the Connect functions route
 * clicks and button presses through RunGuarded. The grid's callbacks keep a reference to the
 * TCataloguePage, not a copy, so the page must outlive the clicks and repaints that use it.
 */
#include "CatalogueGrid.h"

#include "AmountEditDelegate.h"
#include "CataloguePage.h"
#include "Dataset.h"
#include "fmBookOrderNew.h"
#include "fmBookOrderShow.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ui/uFormUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessaro {

std::vector<TGridColumn> CatalogueColumns(const TCatalogueGridLook& ALook) {
    std::vector<TGridColumn> columns = {
        TGridColumn::Select(ALook.TickField),
        TGridColumn::Text(QStringLiteral("RBookName"), QStringLiteral("图书名称"), 260),
        ALook.Isbn,
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
        TGridColumn::Number(QStringLiteral("BooKStock"), QStringLiteral("库存")),
        TGridColumn::Number(QStringLiteral("ORDER_AMOUNT"), QStringLiteral("报订数量"), 80).Editable(),
    };
    const auto publisher = TGridColumn::Text(QStringLiteral("PublishComName"), QStringLiteral("出版社"), 160);
    // Positions count before the insert: 0 tick, 1 name, 2 ISBN, 3 price, 4 stock. So 2 puts the
    // publisher between name and ISBN, and 4 puts it between price and stock.
    columns.insert(columns.begin() + (ALook.PublisherFirst ? 2 : 4), publisher);
    return columns;
}

TQVGrid* NewCatalogueGrid(QWidget* AParent, int AEmptyHeight, QLabel*& AEmpty) {
    auto* grid = new TQVGrid(AParent);
    grid->setObjectName(QStringLiteral("cxgrdBook"));
    AEmpty = new QLabel(TfrmBookOrderNew::kEmptyResult, grid);
    AEmpty->setObjectName(QStringLiteral("lblEmptyBook"));
    // Placed by fixed coordinates as a child of the grid, so it lies over the table and takes no
    // space in a layout.
    AEmpty->setGeometry(20, 40, 700, AEmptyHeight);
    AEmpty->hide();
    return grid;
}

void BindCatalogueGrid(TQVGrid& AGrid, const TCataloguePage& APage, TFormUI& AUI,
                       const TCatalogueGridLook& ALook,
                       std::function<void(int ARow, const QString& AText)> AAmountEntry) {
    // The dataset and its columns go in first, because the delegates below are attached to column
    // numbers found by field name. Those numbers and the flag's index are looked up once per call,
    // so rows with a different field order need a new bind.
    AGrid.SetDataset(APage.Rows.get(), CatalogueColumns(ALook));
    QTableView* view = AGrid.View();
    AUI.IniGridUI(view);
    auto* amounts = new TAmountEditDelegate(
        view, [entry = std::move(AAmountEntry)](const QModelIndex& AIndex, const QString& AText) {
            RunGuarded(QStringLiteral("OrderAmountSetText"), [&] { entry(AIndex.row(), AText); });
        });
    view->setItemDelegateForColumn(AGrid.Model().ColumnOfField(QStringLiteral("ORDER_AMOUNT")), amounts);
    const int flag = APage.Rows->FieldIndex(QStringLiteral("UnPublished"));
    view->setItemDelegateForColumn(
        AGrid.Model().ColumnOfField(QStringLiteral("RBookName")),
        new TCellColorDelegate(
            [&APage, flag, unpublished = ALook.Unpublished](const QModelIndex& AIndex) {
                // Runs whenever a name cell needs its colour and reads the page's current Rows,
                // with the grid row used as the record's 0-based index. Only a value that trims to
                // "1" counts as unpublished; an empty value or "0" gets the link colour.
                return APage.Rows->ValueAt(AIndex.row(), flag).toString().trimmed() == u"1"
                           ? unpublished
                           : QColor(0, 74, 128);
            },
            view));
}

std::vector<QPushButton*> AddSortButtons(QWidget* AParent, QHBoxLayout& ARow,
                                         std::span<const TSortKeys> AKeys,
                                         std::function<void(int AButton)> AClick) {
    // Captions are matched to AKeys by position, so the caller's keys must follow this order.
    // Three keys use the first three captions, and a sixth key would get no button.
    static const QString captions[] = {QStringLiteral("上架时间"), QStringLiteral("出版日期"),
                                       QStringLiteral("定价"), QStringLiteral("自编码"),
                                       QStringLiteral("入库时间")};
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < static_cast<int>(AKeys.size()) && i < static_cast<int>(std::size(captions)); ++i) {
        auto* button = new QPushButton(captions[i], AParent);
        button->setObjectName(QString::fromLatin1(AKeys[i].Button));
        button->setProperty("caption", captions[i]);
        ARow.addWidget(button);
        buttons.push_back(button);
        // The index is captured by value, so each button keeps reporting its own number after the
        // loop has ended.
        QObject::connect(button, &QPushButton::clicked, AParent,
                         [AClick, i] { RunGuarded(QStringLiteral("SortButtonClick"), [&] { AClick(i); }); });
    }
    return buttons;
}

QLabel* AddBookCount(QWidget* AParent, QHBoxLayout& ARow, QObject* AClicks) {
    ARow.addWidget(new QLabel(QStringLiteral("您已选择"), AParent));
    auto* count = new QLabel(QStringLiteral("0"), AParent);
    count->setObjectName(QStringLiteral("lblBookCount"));
    count->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so AClicks has to pick the click out of the label's events.
    count->installEventFilter(AClicks);
    ARow.addWidget(count);
    return count;
}

void ConnectCatalogueClicks(QWidget* AForm, QWidget* ABottom, TQVGrid& AGrid, const TCataloguePage& APage,
                            std::function<void(int ARow)> ATick) {
    // Call this once per grid, since a second connection would handle each click twice. Columns
    // are looked up at click time, so the grid may be bound or rebound after connecting.
    QObject::connect(
        AGrid.View(), &QAbstractItemView::clicked, AForm,
        [AForm, ABottom, grid = &AGrid, &APage, ATick = std::move(ATick)](const QModelIndex& AIndex) {
            RunGuarded(QStringLiteral("cxgrdBookClick"), [&] {
                if (ATick && AIndex.column() == grid->Model().ColumnOfField(QStringLiteral("IsSelect"))) {
                    ATick(AIndex.row());
                } else if (AIndex.column() == grid->Model().ColumnOfField(QStringLiteral("RBookName"))) {
                    // Record numbers start at 1 and grid rows at 0, so a click on row 0 selects
                    // record 1. The detail view gets the whole dataset rather than a row, so the
                    // cursor has to be on the clicked book before the call.
                    APage.Rows->SetRecNo(AIndex.row() + 1);
                    ShowBookOrderShow(AForm, ABottom, APage.Rows.get());
                }
            });
        });
}

void ConnectCatalogueCommands(QObject* AContext, const TCataloguePage& APage, QPushButton* ALook,
                              QPushButton* AOrder, const TCatalogueCommands& ACommands) {
    // Each handler is copied into its connection, so changing ACommands afterwards has no effect
    // on the buttons. The connections end when AContext is destroyed.
    const auto guarded = [AContext](QPushButton* AButton, const char* AName, std::function<void()> ABody) {
        QObject::connect(AButton, &QPushButton::clicked, AContext,
                         [AName, ABody] { RunGuarded(QString::fromLatin1(AName), ABody); });
    };
    guarded(APage.Widgets.Search, "btnSearchBookClick", ACommands.Search);
    guarded(APage.Widgets.Previous, "cxbtnPrePageClick", ACommands.Previous);
    guarded(APage.Widgets.Next, "cxbtnNextPageClick", ACommands.Next);
    guarded(ALook, "btnLookSelectBookClick", [cart = ACommands.Cart] { cart(0); });
    guarded(AOrder, "btnOrderSelectBookClick", [cart = ACommands.Cart] { cart(1); });
}

} // namespace tessaro
