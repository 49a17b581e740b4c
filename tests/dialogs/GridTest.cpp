#include "grid/GridFeatures.h"
#include "grid/QVGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

std::unique_ptr<Dataset> books(int rows) {
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{{"BOOK_ID", FieldType::Integer},
                                                                {"BOOK_NAME", FieldType::String},
                                                                {"PRICE", FieldType::Currency},
                                                                {"IsSelect", FieldType::Boolean}});
    for (int i = 1; i <= rows; ++i)
        data->AppendRecord({i, QStringLiteral("图书%1").arg(i), 10.5 * i, i % 2 == 0});
    return data;
}

std::vector<TGridColumn> bookColumns() {
    return {{"BOOK_ID", "编号", 100},
            {"BOOK_NAME", "书名", 100},
            {"PRICE", "定价", 100, {}, true, true},
            {"IsSelect", "选择", 100, {}, false}};
}

TEST(GridModelTest, ShowsCaptionsCurrencyAndCheckBoxesAndPostsEdits) {
    auto data = books(3);
    TDatasetTableModel model;
    model.SetDataset(data.get());
    model.SetColumns(bookColumns());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "书名");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10.50");
    EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsUserCheckable);

    EXPECT_FALSE(model.setData(model.index(0, 1), "改名"));
    EXPECT_TRUE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    data->SetRecNo(1);
    EXPECT_TRUE(data->FieldByName("IsSelect").AsBoolean());

    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(data->SortFields(), "BOOK_ID DESC");
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
    data->AppendRecord({9, "新书", 1.0, false});
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(GridModelTest, AnIntegerFlagColumnIsACheckBox) {
    Dataset data(std::vector<FieldDef>{{"IsTemp", FieldType::Integer}});
    data.AppendRecord({1});
    data.AppendRecord({0});
    TDatasetTableModel model;
    model.SetDataset(&data);
    TGridColumn flag{"IsTemp", "选择", 40};
    flag.ReadOnly = false;
    flag.CheckBox = true;
    model.SetColumns({flag});
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    data.SetRecNo(1);
    EXPECT_EQ(data.FieldByName("IsTemp").Value(), QVariant(0));
    data.SetRecNo(2);
    EXPECT_EQ(data.FieldByName("IsTemp").Value(), QVariant(1));
}

TEST(GridModelTest, WithoutBoundColumnsEveryFieldShows) {
    auto data = books(1);
    TDatasetTableModel model;
    model.SetDataset(data.get());
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "IsSelect");
}

TEST(GridSizeTest, WidthsSpreadInProportionAndAResizedColumnKeepsItsWidth) {
    struct Case {
        int tag;
        int expected;
    };
    for (const Case c : {Case{0, 120}, Case{1001, 115}}) {
        SCOPED_TRACE(c.tag);
        auto data = books(2);
        TQVGrid grid;
        grid.View()->setProperty("Tag", c.tag);
        grid.View()->resize(530, 300);
        grid.SetDataset(data.get(), bookColumns());
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.View()->columnWidth(col), c.expected);
    }
    auto data = books(2);
    TQVGrid grid;
    grid.View()->resize(530, 300);
    grid.SetDataset(data.get(), bookColumns());
    grid.View()->horizontalHeader()->resizeSection(1, 180);
    EXPECT_EQ(grid.View()->columnWidth(1), 180);
    // 530 - 180 - 30 - 20 = 300 shared by three equal columns.
    for (const int col : {0, 2, 3})
        EXPECT_EQ(grid.View()->columnWidth(col), 100);
}

TEST(GridSizeTest, ARebindSpreadsTheWidthsAsTheFirstBindDid) {
    // Lists bind their grid again on every search: the widths set then are not the user's resizes.
    auto data = books(2);
    TQVGrid grid;
    grid.View()->resize(530, 300);
    for (int bind = 0; bind < 3; ++bind) {
        grid.SetDataset(data.get(), bookColumns());
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid.View()->columnWidth(col), 120) << bind << "/" << col;
    }
    grid.View()->horizontalHeader()->resizeSection(1, 180);
    for (const int col : {0, 2, 3})
        EXPECT_EQ(grid.View()->columnWidth(col), 100);
}

TEST(GridSizeTest, AGridBoundBeforeItsFirstLayoutSpreadsOverItsShownWidth) {
    auto data = books(2);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new TQVGrid(&window);
    layout->addWidget(grid);
    window.resize(530, 300);
    grid->SetDataset(data.get(), bookColumns());
    window.show();
    ASSERT_EQ(grid->View()->width(), 530);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid->View()->columnWidth(col), 120) << col;
    // Once shown, the widths are the user's to change: another resize spreads nothing.
    grid->View()->horizontalHeader()->resizeSection(1, 180);
    window.resize(800, 300);
    EXPECT_EQ(grid->View()->columnWidth(1), 180);
}

TEST(GridSizeTest, NoVisibleWidthChangesNothing) {
    auto data = books(1);
    TQVGrid grid;
    grid.View()->resize(530, 300);
    auto columns = bookColumns();
    for (auto& column : columns)
        column.Width = 0;
    grid.SetDataset(data.get(), columns);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid.View()->columnWidth(col), 0);
}

TEST(GridLookTest, IndicatorCellsAlternateAndTheFooterIndicatorIsBlank) {
    auto data = books(6);
    TQVGrid grid;
    grid.resize(560, 320);
    grid.SetDataset(data.get(), bookColumns());
    grid.SetFooterVisible(true);
    grid.SetFooterText("PRICE", "合计");
    grid.show();
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    const QHeaderView* indicator = grid.View()->verticalHeader();
    const QPoint origin = indicator->mapTo(&grid, QPoint(0, 0));
    for (int row = 0; row < 6; ++row) {
        const int y = origin.y() + indicator->sectionViewportPosition(row) + 3;
        const QColor fill = image.pixelColor(origin.x() + 2, y);
        EXPECT_EQ(fill, (row + 1) % 2 == 1 ? QColor(242, 242, 242) : QColor(Qt::white)) << "row " << row + 1;
    }
    const QPoint footer = grid.Footer()->mapTo(&grid, QPoint(0, 0));
    const int indicatorWidth = indicator->width();
    for (int x = footer.x(); x < footer.x() + indicatorWidth; ++x)
        for (int y = footer.y(); y < footer.y() + grid.Footer()->height(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    EXPECT_EQ(grid.FooterText("price"), "合计");
}

TEST(GridLookTest, TheCurrentCellDrawsNoFocusFrame) {
    // Whole rows are selected: a check-box cell looks the same whether or not it is the current cell.
    auto data = books(3);
    TQVGrid grid;
    grid.resize(560, 200);
    grid.SetDataset(data.get(), {{"IsSelect", "选择", 60, {}, false}, {"BOOK_NAME", "书名", 100}});
    grid.show();
    grid.activateWindow();
    grid.View()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid.View()->hasFocus());
    const auto cellPicture = [&grid](int AColumn) {
        QTableView* view = grid.View();
        view->setCurrentIndex(view->model()->index(0, AColumn));
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        return view->viewport()->grab(cell).toImage();
    };
    const QImage current = cellPicture(0);
    const QImage other = cellPicture(1);
    EXPECT_EQ(current, other);
}

TEST(GridDetailTest, TheDetailShowsTheRowsOfTheCurrentMasterRow) {
    auto master = books(3);
    Dataset lines({{"BOOK_ID", FieldType::Integer}, {"LINE", FieldType::String}});
    lines.AppendRecord({1, "a"});
    lines.AppendRecord({2, "b"});
    lines.AppendRecord({2, "c"});
    TQVGrid grid;
    grid.SetDataset(master.get(), bookColumns());
    grid.SetDetail(&lines, {{"LINE", "行"}}, "BOOK_ID", "BOOK_ID");
    grid.View()->setCurrentIndex(grid.Model().index(1, 0));
    EXPECT_EQ(grid.DetailView()->model()->rowCount(), 2);
    grid.View()->setCurrentIndex(grid.Model().index(2, 0));
    EXPECT_EQ(grid.DetailView()->model()->rowCount(), 0);
    grid.View()->setCurrentIndex(grid.Model().index(0, 0));
    EXPECT_EQ(grid.DetailView()->model()->index(0, 0).data().toString(), "a");
}

TEST(GridFeaturesTest, AHeaderClickSortsTheDataset) {
    auto data = books(3);
    TQVGrid grid;
    grid.SetDataset(data.get(), bookColumns());
    TGridFeatures::SetGridColSort(grid.View());
    grid.View()->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(data->SortFields(), "PRICE DESC");
    EXPECT_EQ(grid.Model().index(0, 0).data().toInt(), 3);
}

} // namespace
} // namespace tessaro::test
