/*
 * Tests the dataset grid from its table model up to the painted pixels, together with the audit
 * functions that search a window for badly shown grids and pictures. A typical test binds a small
 * in-memory dataset, changes the data or the view, and reads back cell values, column widths,
 * footer texts or a grabbed image. The grid points to datasets it does not own, so a dataset is
 * either declared before its grid or unbound before it goes. Tests that measure or grab handle
 * pending events first, because layout and painting happen there.
 */
#include "DetailAudit.h"
#include "GridAudit.h"
#include "grid/CellColorDelegate.h"
#include "grid/GridFeatures.h"
#include "grid/QVGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Book i stands in row i - 1, costs 10.5 × i and is ticked when i is even. The tests below rely on
// these values: row 1, for instance, is book 2 at 21.00 and ticked.
std::unique_ptr<Dataset> books(int rows) {
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{{"BOOK_ID", FieldType::Integer},
                                                                {"BOOK_NAME", FieldType::String},
                                                                {"PRICE", FieldType::Currency},
                                                                {"IsSelect", FieldType::Boolean}});
    for (int i = 1; i <= rows; ++i)
        data->AppendRecord({i, QStringLiteral("图书%1").arg(i), 10.5 * i, i % 2 == 0});
    return data;
}

// Four columns that all ask for a width of 100, so the grid has to spread its room evenly and the
// expected widths are simple divisions.
std::vector<TGridColumn> bookColumns() {
    return {TGridColumn::Text(QStringLiteral("BOOK_ID"), QStringLiteral("编号"), 100),
            TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("书名"), 100),
            TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 100), [] {
                // Select() sets a width of its own, which is overwritten to make the tick column
                // equal to the others.
                TGridColumn tick = TGridColumn::Select(QStringLiteral("IsSelect"), QStringLiteral("选择"));
                tick.Width = 100;
                return tick;
            }()};
}

TEST(GridModelTest, ShowsCaptionsCurrencyAndCheckBoxesAndPostsEdits) {
    auto data = books(3);
    TDatasetTableModel model;
    model.SetDataset(data.get());
    model.SetColumns(bookColumns());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "书名");
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "￥10.50");
    EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A check-box cell has no display value, so no "true" or "false" is written beside the box.
    EXPECT_FALSE(model.data(model.index(1, 3)).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsUserCheckable);

    // A column not made editable refuses the value, in line with its flags above.
    EXPECT_FALSE(model.setData(model.index(0, 1), "改名"));
    EXPECT_TRUE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    // Record numbers start at 1 and model rows at 0, so this is the row just ticked.
    data->SetRecNo(1);
    EXPECT_TRUE(data->FieldByName("IsSelect").AsBoolean());

    // Sorting the model sorts the dataset itself, so anything else that reads the dataset sees the
    // new order too.
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(data->SortFields(), "BOOK_ID DESC");
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 3);
    // The row count follows the dataset without a new binding.
    data->AppendRecord({9, "新书", 1.0, false});
    EXPECT_EQ(model.rowCount(), 4);
}

// Some datasets keep their flag as an integer. The model must treat 1 and 0 as ticked and
// unticked, and must write integers back.
TEST(GridModelTest, AnIntegerFlagColumnIsACheckBox) {
    Dataset data(std::vector<FieldDef>{{"IsTemp", FieldType::Integer}});
    data.AppendRecord({1});
    data.AppendRecord({0});
    TDatasetTableModel model;
    model.SetDataset(&data);
    model.SetColumns({TGridColumn::Select(QStringLiteral("IsTemp"), QStringLiteral("选择"))});
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    data.SetRecNo(1);
    // Compared as QVariant and not as a boolean, to see that the number 0 was stored.
    EXPECT_EQ(data.FieldByName("IsTemp").Value(), QVariant(0));
    data.SetRecNo(2);
    EXPECT_EQ(data.FieldByName("IsTemp").Value(), QVariant(1));
}

TEST(GridModelTest, TheKindDecidesTextAlignmentAndTicking) {
    // One cell: the column that shows it, the type and value of its field, and what the model must
    // answer. An invalid shown value means that the cell has no text at all.
    struct Case {
        const char* name;
        TGridColumn column;
        FieldType type;
        QVariant value;
        QVariant shown;
        Qt::Alignment alignment;
        bool tickable;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const QString f = QStringLiteral("F");
    // The minus goes before the currency sign by default, -3.0 giving "-￥3.00", and after it with
    // MinusAfterSign(). Text that can be read as a number or date is formatted, "108" becoming
    // "￥108.00"; text that cannot is shown unchanged.
    const Case cases[] = {
        {"money", TGridColumn::Money(f, "定价"), FieldType::Currency, 1234.5, "￥1,234.50", right, false},
        {"negative money", TGridColumn::Money(f, "定价"), FieldType::Float, -3.0, "-￥3.00", right, false},
        {"negative total", TGridColumn::Money(f, "总码洋").MinusAfterSign(), FieldType::Float, -1234.5,
         "￥-1,234.50", right, false},
        {"positive total", TGridColumn::Money(f, "总码洋").MinusAfterSign(), FieldType::Float, 3.0, "￥3.00",
         right, false},
        {"money as text", TGridColumn::Money(f, "定价"), FieldType::String, "108", "￥108.00", right, false},
        {"unreadable money", TGridColumn::Money(f, "定价"), FieldType::String, "n/a", "n/a", right, false},
        {"plain money", TGridColumn::Money(f, "费用").WithoutSign(), FieldType::Float, 10.5, "10.50", right,
         false},
        {"empty money", TGridColumn::Money(f, "定价"), FieldType::Currency, QVariant(), QVariant(), right,
         false},
        {"number", TGridColumn::Number(f, "库存"), FieldType::Integer, 12, 12, right, false},
        {"percent", TGridColumn::Percent(f, "折扣"), FieldType::Float, 0.65, "65%", right, false},
        {"platform date", TGridColumn::Date(f, "至"), FieldType::String, "20261227", "2026-12-27", left,
         false},
        {"date of a date-time", TGridColumn::Date(f, "日期"), FieldType::DateTime,
         QDateTime(QDate(2023, 1, 5), QTime(9, 30)), "2023-01-05", left, false},
        {"date of a text date-time", TGridColumn::Date(f, "日期"), FieldType::String, "2023-01-05 09:30:00",
         "2023-01-05", left, false},
        {"unreadable date", TGridColumn::Date(f, "日期"), FieldType::String, "不详", "不详", left, false},
        {"platform date-time", TGridColumn::DateTime(f, "时间"), FieldType::String, "20261227103000",
         "2026-12-27 10:30:00", left, false},
        {"integer tick", TGridColumn::Select(f), FieldType::Integer, 1, QVariant(), Qt::AlignCenter, true},
        {"text tick", TGridColumn::Select(f), FieldType::String, "0", QVariant(), Qt::AlignCenter, true},
        {"flag", TGridColumn::Flag(f, "已匹配"), FieldType::Boolean, true, QVariant(), Qt::AlignCenter,
         false},
        {"centred text", TGridColumn::Text(f, "状态").Centred(), FieldType::String, "新", "新",
         Qt::AlignCenter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset data(std::vector<FieldDef>{{"F", c.type}});
        data.AppendRecord({c.value});
        TDatasetTableModel model;
        model.SetDataset(&data);
        model.SetColumns({c.column});
        const QModelIndex cell = model.index(0, 0);
        EXPECT_EQ(model.data(cell).toString(), c.shown.toString());
        // Both an empty text and no value turn into an empty string in the line above, so validity
        // is checked separately.
        EXPECT_EQ(model.data(cell).isValid(), c.shown.isValid());
        EXPECT_EQ(model.data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>(), c.alignment);
        EXPECT_EQ(bool(model.flags(cell) & Qt::ItemIsUserCheckable), c.tickable);
        // A flag column has a check state as well, although the user cannot tick it.
        EXPECT_EQ(model.data(cell, Qt::CheckStateRole).isValid(), c.column.IsCheckBox());
    }
}

TEST(GridModelTest, AnEditableDateColumnEditsADateAndStoresItsText) {
    Dataset data(std::vector<FieldDef>{{"Deadline", FieldType::String}});
    data.AppendRecord({"20261227"});
    TDatasetTableModel model;
    model.SetDataset(&data);
    model.SetColumns({TGridColumn::Date(QStringLiteral("Deadline"), QStringLiteral("退货期限")).Editable()});
    const QModelIndex cell = model.index(0, 0);
    // A date value makes the view open a date editor.
    EXPECT_EQ(model.data(cell, Qt::EditRole), QVariant(QDate(2026, 12, 27)));
    ASSERT_TRUE(model.setData(cell, QDate(2027, 1, 31)));
    data.SetRecNo(1);
    // The text is stored in the dashed form, although the value loaded first had no dashes.
    EXPECT_EQ(data.FieldByName("Deadline").AsString(), "2027-01-31");
}

// Without SetColumns the model makes one column per field, with the field's name as caption.
TEST(GridModelTest, WithoutBoundColumnsEveryFieldShows) {
    auto data = books(1);
    TDatasetTableModel model;
    model.SetDataset(data.get());
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "IsSelect");
}

TEST(GridModelTest, WithoutBoundColumnsDateFieldsShowInTheOneDateForm) {
    // A date-time field shows its time down to the seconds, a date field the date alone.
    Dataset data({{"CREATE_TIME", FieldType::DateTime}, {"BIRTH", FieldType::Date}});
    data.AppendRecord({QDateTime(QDate(2026, 12, 28), QTime(9, 15)), QDate(1996, 12, 1)});
    TDatasetTableModel model;
    model.SetDataset(&data);
    EXPECT_EQ(model.index(0, 0).data().toString(), "2026-12-28 09:15:00");
    EXPECT_EQ(model.index(0, 1).data().toString(), "1996-12-01");
}

TEST(GridSizeTest, WidthsSpreadInProportionAndAResizedColumnKeepsItsWidth) {
    struct Case {
        int tag;
        int expected;
    };
    // With tag 0, 530 - 30 - 20 = 480 is shared by four columns, 120 each. With tag 1001 the
    // columns get 20 less in all: 460 / 4 = 115.
    for (const Case c : {Case{0, 120}, Case{1001, 115}}) {
        SCOPED_TRACE(c.tag);
        auto data = books(2);
        TQVGrid grid;
        // Set before the binding, because SetDataset is what spreads the widths.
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
    // resizeSection sends the same signal as a drag of the header, so the grid takes it for a
    // resize by the user.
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
    // The remaining 300 still go to the other three columns. Had the grid taken its own widths
    // from the bindings for the user's, no column would be left to share them.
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
    // Bound while the window is still hidden and the grid has not been laid out, so the widths can
    // only come right if they are spread again when it is shown.
    grid->SetDataset(data.get(), bookColumns());
    window.show();
    ASSERT_EQ(grid->View()->width(), 530);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid->View()->columnWidth(col), 120) << col;
    // Once shown, the widths are the user's to change: another resize spreads nothing.
    grid->View()->horizontalHeader()->resizeSection(1, 180);
    // The window grows by 270, yet the column keeps the 180 the user gave it.
    window.resize(800, 300);
    EXPECT_EQ(grid->View()->columnWidth(1), 180);
}

TEST(GridSizeTest, ColumnsAskedForNoWidthStillShowTheirCaptionAndValues) {
    auto data = books(1);
    TQVGrid grid;
    grid.View()->resize(530, 300);
    auto columns = bookColumns();
    // A width of zero asks for nothing, so the grid has to take the width from the captions and
    // values.
    for (auto& column : columns)
        column.Width = 0;
    grid.SetDataset(data.get(), columns);
    const QFontMetrics metrics(grid.View()->font());
    EXPECT_GE(grid.View()->columnWidth(1), metrics.horizontalAdvance("图书1"));
    EXPECT_GE(grid.View()->columnWidth(2), metrics.horizontalAdvance("￥10.50"));
}

TEST(GridSizeTest, ANarrowGridScrollsSidewaysRatherThanCutAnIsbnOrAPrice) {
    Dataset data(std::vector<FieldDef>{{"ISBN", FieldType::String},
                                       {"BOOK_NAME", FieldType::String},
                                       {"PRICE", FieldType::Currency},
                                       {"DateArea", FieldType::String}});
    data.AppendRecord({"9787530212345", "书", 108.5, "2014-01-01 ~ 2014-01-31"});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TQVGrid(&window);
    layout->addWidget(grid);
    // The columns ask for 60 + 200 + 30 + 60 = 350 in a window only 260 wide.
    window.resize(260, 200);
    grid->SetDataset(&data, {TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 60),
                             TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("书名"), 200),
                             TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 30),
                             TGridColumn::Text(QStringLiteral("DateArea"), QStringLiteral("对帐时段"), 60)});
    window.show();
    QApplication::processEvents();
    const QFontMetrics metrics(grid->View()->font());
    // The width must exceed that of the bare text, as a cell also needs some margin. The name
    // column is not checked: it may be cut.
    for (const auto& [column, text] :
         {std::pair{0, "9787530212345"}, {2, "￥108.50"}, {3, "2014-01-01 ~ 2014-01-31"}})
        EXPECT_GT(grid->View()->columnWidth(column), metrics.horizontalAdvance(QString::fromUtf8(text)))
            << text;
    // A user's resize of one column leaves the others their room as well.
    grid->View()->horizontalHeader()->resizeSection(1, 400);
    EXPECT_GT(grid->View()->columnWidth(0), metrics.horizontalAdvance("9787530212345"));
}

TEST(GridSizeTest, RowsLoadedAfterTheBindingWidenTheColumnsTheyNoLongerFit) {
    // Lists bind an empty dataset first and fill it from a search.
    Dataset data(std::vector<FieldDef>{{"ISBN", FieldType::String}, {"BOOK_NAME", FieldType::String}});
    TQVGrid grid;
    grid.View()->resize(300, 200);
    grid.SetDataset(&data, {TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 40),
                            TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("书名"), 200)});
    // Between these two calls the dataset holds back its notifications, so the grid hears of the
    // new rows once, at EnableControls, as after a search.
    data.DisableControls();
    data.AppendRecord({"9787530212345", "书"});
    data.EnableControls();
    EXPECT_GT(grid.View()->columnWidth(0),
              QFontMetrics(grid.View()->font()).horizontalAdvance("9787530212345"));
}

TEST(GridSizeTest, AViewDelegateSetAfterTheBindingWidensTheColumnsItDrawsWider) {
    // A form's delegate for the whole view draws a long text for a short code.
    class TLongText : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
            QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
            if (AIndex.column() == 0)
                size.setWidth(320);
            return size;
        }
    };
    Dataset data(std::vector<FieldDef>{{"Code", FieldType::Integer}, {"BOOK_NAME", FieldType::String}});
    TQVGrid grid;
    grid.View()->resize(300, 200);
    grid.SetDataset(&data, {TGridColumn::Text(QStringLiteral("Code"), QStringLiteral("建议"), 60),
                            TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("书名"), 100)});
    // The view does not take ownership of a delegate; the parent passed here makes sure it is
    // deleted with the view.
    grid.View()->setItemDelegate(new TLongText(grid.View()));
    data.DisableControls();
    data.AppendRecord({1, "书"});
    data.EnableControls();
    // The width must follow the delegate's hint and not the one character of the value. The second
    // column shows that the hint is applied per column.
    EXPECT_GE(grid.View()->columnWidth(0), 320);
    EXPECT_LT(grid.View()->columnWidth(1), 320);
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
    // The image covers the whole grid, so positions in the header are first mapped to the grid's
    // coordinates.
    const QPoint origin = indicator->mapTo(&grid, QPoint(0, 0));
    // Odd records are grey and even ones white, counted from 1. The sample lies close to the
    // cell's upper left corner, away from what is drawn in its middle.
    for (int row = 0; row < 6; ++row) {
        const int y = origin.y() + indicator->sectionViewportPosition(row) + 3;
        const QColor fill = image.pixelColor(origin.x() + 2, y);
        EXPECT_EQ(fill, (row + 1) % 2 == 1 ? QColor(242, 242, 242) : QColor(Qt::white)) << "row " << row + 1;
    }
    const QPoint footer = grid.Footer()->mapTo(&grid, QPoint(0, 0));
    const int indicatorWidth = indicator->width();
    // Every pixel is compared, so a stray line or character left of the footer texts fails the
    // test too; ASSERT stops at the first one.
    for (int x = footer.x(); x < footer.x() + indicatorWidth; ++x)
        for (int y = footer.y(); y < footer.y() + grid.Footer()->height(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    // The text was set under "PRICE": field names are matched without regard to case.
    EXPECT_EQ(grid.FooterText("price"), "合计");
}

TEST(GridFooterTest, SummariesCountAndAddUpTheShownRowsAndFollowThem) {
    Dataset data({{"ISBN", FieldType::String}, {"AMOUNT", FieldType::Integer}, {"PRICE", FieldType::Float}});
    data.AppendRecord({"9787", 1200, 10.5});
    data.AppendRecord({"9788", 300, 0.25});
    TQVGrid grid;
    grid.SetDataset(&data, {TGridColumn::Text("ISBN", "ISBN", 100), TGridColumn::Number("AMOUNT", "数量"),
                            TGridColumn::Money("PRICE", "定价")});
    EXPECT_FALSE(grid.FooterVisible());
    // The caption is put before the number, and setting a summary is enough to make the footer
    // visible.
    grid.SetFooterSummary("ISBN", TFooterSummary::Count, "合计：");
    grid.SetFooterSummary("amount", TFooterSummary::Sum);
    grid.SetFooterSummary("PRICE", TFooterSummary::Sum);
    EXPECT_TRUE(grid.FooterVisible());
    // The names come back sorted and in the spelling of the columns, although "amount" was given
    // in small letters.
    EXPECT_EQ(grid.FooterSummaryFields(), (QStringList{"AMOUNT", "ISBN", "PRICE"}));
    const auto texts = [&grid] {
        return QStringList{grid.FooterText("ISBN"), grid.FooterText("AMOUNT"), grid.FooterText("PRICE")};
    };
    // Two rows; 1200 + 300 = 1,500 and 10.5 + 0.25 = 10.75. A sum takes the format of its column,
    // hence the thousands separator and the currency sign.
    EXPECT_EQ(texts(), (QStringList{"合计：2", "1,500", "￥10.75"}));
    // An edit, a new row, a deleted row and a filter are followed.
    data.First();
    data.Edit();
    data.FieldByName("AMOUNT").SetAsInteger(1);
    data.Post();
    data.AppendRecord({"9789", 4, 2.0});
    // The first quantity is now 1 instead of 1200: 1 + 300 + 4 = 305, and 10.5 + 0.25 + 2 = 12.75.
    EXPECT_EQ(texts(), (QStringList{"合计：3", "305", "￥12.75"}));
    data.SetFilter([](const Dataset& d) { return d.FieldByName("ISBN").AsString() != "9788"; });
    data.SetFiltered(true);
    // With 9788 filtered out, 1 + 4 = 5 and 10.5 + 2 = 12.50: only shown rows count.
    EXPECT_EQ(texts(), (QStringList{"合计：2", "5", "￥12.50"}));
    // The last shown row is 9789, so its deletion leaves 9787 alone in the footer.
    data.Last();
    data.Delete();
    EXPECT_EQ(texts(), (QStringList{"合计：1", "1", "￥10.50"}));
    // Without a dataset the summaries stay in place and count nothing; they go only with
    // ClearFooterSummaries().
    grid.SetDataset(nullptr, {});
    EXPECT_EQ(grid.FooterText("ISBN"), "合计：0");
    grid.ClearFooterSummaries();
    EXPECT_TRUE(grid.FooterSummaryFields().isEmpty());
    EXPECT_EQ(grid.FooterText("ISBN"), "");
}

TEST(GridLookTest, TheCurrentCellDrawsNoFocusFrame) {
    // Whole rows are selected: a check-box cell looks the same whether or not it is the current cell.
    auto data = books(3);
    TQVGrid grid;
    grid.resize(560, 200);
    grid.SetDataset(data.get(),
                    {TGridColumn::Select(QStringLiteral("IsSelect"), QStringLiteral("选择")),
                     TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("书名"), 100)});
    grid.show();
    // A focus frame would be drawn only in a view that has the focus. The assertion below
    // therefore guards the test: without focus both pictures would be equal for the wrong reason.
    grid.activateWindow();
    grid.View()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid.View()->hasFocus());
    // The cell pictured is always row 0, column 0; only the current cell moves. The first picture
    // thus shows it as the current cell and the second as its neighbour in the same selected row.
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

TEST(GridLookTest, TickedRowsTakeTheSelectionColourWhateverTheFocusButTheCurrentRowKeepsItsLook) {
    // Rows 2 and 4 are ticked; row 2 is the current one. The name column has a form's delegate.
    const QColor selection(147, 214, 249);
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked for" : "not asked for");
        auto data = books(4);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new TQVGrid(&window);
        auto* other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.resize(560, 260);
        // Asked for before the binding. The round without it shows that ticked rows are left alone
        // by default.
        if (asked)
            grid->SetTickedRowsSelected();
        grid->SetDataset(data.get(), bookColumns());
        QTableView* view = grid->View();
        // A delegate of the form's own replaces the grid's in this column, and the colour has to
        // reach its cells as well.
        view->setItemDelegateForColumn(1, new TCellColorDelegate({}, view));
        window.show();
        view->setCurrentIndex(view->model()->index(1, 0));
        // Handles pending events so that the last change is painted, then reads one pixel near the
        // cell's corner, clear of the text.
        const auto fill = [view](int ARow, int AColumn) {
            QApplication::processEvents();
            const QRect cell = view->visualRect(view->model()->index(ARow, AColumn));
            return view->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.top() + 3);
        };
        for (const bool focused : {false, true}) {
            SCOPED_TRACE(focused ? "grid focused" : "grid not focused");
            window.activateWindow();
            (focused ? static_cast<QWidget*>(view) : other)->setFocus();
            // The tick column itself, number 3, is not sampled. Row 3 is the ticked book 4 and row
            // 0 the unticked book 1.
            for (const int column : {0, 1, 2}) {
                EXPECT_EQ(fill(3, column) == selection, asked) << "ticked row, column " << column;
                EXPECT_NE(fill(0, column), selection) << "unticked row, column " << column;
            }
            // The current row is ticked too but must not take the colour. This is checked only
            // while the grid is without the focus.
            if (!focused) {
                EXPECT_NE(fill(1, 0), selection) << "the current row";
            }
        }
        // Unticking a row gives its other cells their own colour back at once.
        other->setFocus();
        // Unticked through the model as a click would do it; the other cells of the row must be
        // repainted although their own values did not change.
        view->model()->setData(view->model()->index(3, 3), Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_NE(fill(3, 1), selection);
        EXPECT_NE(fill(3, 2), selection);
    }
}

TEST(GridAuditTest, APictureButtonThatStillShowsACaptionIsAFault) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QPixmap face(98, 25);
    face.fill(Qt::blue);
    // Without text there is nothing to complain of. At 98 by 26 the button is hardly larger than
    // its picture, so the caption has no room beside it. At 160 by 40 it has, and that button
    // passes.
    const struct {
        const char* text;
        QSize size;
        int faults;
    } cases[] = {{"", {98, 25}, 0}, {"导出", {98, 26}, 1}, {"导出", {160, 40}, 0}};
    for (const auto& c : cases) {
        auto* button = new QPushButton(QString::fromUtf8(c.text), &window);
        button->setIcon(QIcon(face));
        button->setIconSize(face.size());
        button->setFixedSize(c.size);
        // The audit takes the accessible name for the word drawn in the picture and quotes it
        // beside the caption in its message.
        button->setAccessibleName(QStringLiteral("确定"));
        layout->addWidget(button);
    }
    window.show();
    QApplication::processEvents();
    const QStringList faults = AuditPictureButtons(window);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("\"导出\" on a picture drawn for \"确定\"")));
}

TEST(GridAuditTest, AGridShorterThanItsPageIsAFault) {
    auto data = books(3);
    auto lines = books(2);
    // 0: alone; 1: given no detail, which makes no empty level below it; 2: with a detail; 3: held short.
    for (const int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new TQVGrid(&window);
        // The stretch factor gives the grid all spare height, so a grid that stays short does so
        // for a reason of its own.
        layout->addWidget(grid, 1);
        window.resize(560, 420);
        grid->SetDataset(data.get(), bookColumns());
        if (kind == 1)
            grid->SetDetail(nullptr, {}, QString(), QString());
        else if (kind == 2)
            grid->SetDetail(lines.get(), bookColumns(), QStringLiteral("BOOK_ID"), QStringLiteral("BOOK_ID"));
        else if (kind == 3)
            grid->setMaximumHeight(150);
        window.show();
        QApplication::processEvents();
        const QStringList faults = AuditGridHeights(window);
        // Only the grid held to 150 of about 400 pixels is reported. With a detail, master and
        // lines fill the page together.
        EXPECT_EQ(faults.size(), kind == 3 ? 1 : 0) << faults.join(u'\n').toStdString();
    }
}

TEST(GridDetailTest, TheDetailShowsTheRowsOfTheCurrentMasterRow) {
    auto master = books(3);
    Dataset lines({{"BOOK_ID", FieldType::Integer}, {"LINE", FieldType::String}});
    lines.AppendRecord({1, "a"});
    lines.AppendRecord({2, "b"});
    lines.AppendRecord({2, "c"});
    TQVGrid grid;
    grid.SetDataset(master.get(), bookColumns());
    grid.SetDetail(&lines, {TGridColumn::Text(QStringLiteral("LINE"), QStringLiteral("行"))}, "BOOK_ID",
                   "BOOK_ID");
    // Row 1 is book 2 with two lines, row 2 is book 3 with none and row 0 is book 1. Moving the
    // current row alone must change the detail.
    grid.View()->setCurrentIndex(grid.Model().index(1, 0));
    EXPECT_EQ(grid.DetailView()->model()->rowCount(), 2);
    grid.View()->setCurrentIndex(grid.Model().index(2, 0));
    EXPECT_EQ(grid.DetailView()->model()->rowCount(), 0);
    grid.View()->setCurrentIndex(grid.Model().index(0, 0));
    EXPECT_EQ(grid.DetailView()->model()->index(0, 0).data().toString(), "a");
}

/// Lines keyed by BOOK_ID: book 1 has "a", book 2 "b" and "c", book 3 none.
std::unique_ptr<Dataset> bookLines() {
    auto lines = std::make_unique<Dataset>(
        std::vector<FieldDef>{{"BOOK_ID", FieldType::Integer}, {"LINE", FieldType::String}});
    lines->AppendRecord({1, "a"});
    lines->AppendRecord({2, "b"});
    lines->AppendRecord({2, "c"});
    return lines;
}

// Reads the first column of the detail as it is shown, with the grid's filter applied. A detail
// must have been bound before, since DetailView() is null until then.
QStringList shownLines(const TQVGrid& AGrid) {
    QStringList shown;
    const QAbstractItemModel* model = AGrid.DetailView()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        shown << model->index(r, 0).data().toString();
    return shown;
}

TEST(GridDetailTest, TheMasterStandsOnARowWhoseLinesTheDetailShowsAfterEveryNewBinding) {
    auto master = books(3);
    auto lines = bookLines();
    TQVGrid grid;
    grid.SetDataset(master.get(), bookColumns());
    const std::vector<TGridColumn> lineColumns = {
        TGridColumn::Text(QStringLiteral("LINE"), QStringLiteral("行"))};
    grid.SetDetail(lines.get(), lineColumns, "BOOK_ID", "BOOK_ID");
    // Opening: the first row and its line.
    EXPECT_EQ(grid.View()->currentIndex().row(), 0);
    EXPECT_EQ(shownLines(grid), QStringList{"a"});

    // A sort (the rows come anew) keeps the row of book 2.
    grid.View()->setCurrentIndex(grid.Model().index(1, 0));
    // The books now run 3, 2, 1, so book 2 is in row 1 again. A grid that fell back to its first
    // row would show book 3 and no lines.
    master->Sort(QStringLiteral("BOOK_ID DESC"));
    EXPECT_EQ(grid.View()->currentIndex().row(), 1);
    EXPECT_EQ(shownLines(grid), (QStringList{"b", "c"}));

    // A refresh as the lists do it: both let go of, then bound to new rows that still hold book 2.
    grid.SetDetail(nullptr, {}, QString(), QString());
    // The grid shows the lines of one book by filtering the dataset. The filter must go when the
    // detail does, or others who read the dataset would miss rows.
    EXPECT_EQ(lines->RecordCount(), 3) << "a detail let go of keeps no filter of the grid";
    grid.SetDataset(nullptr);
    auto reloaded = books(2);
    grid.SetDataset(reloaded.get(), bookColumns());
    grid.SetDetail(lines.get(), lineColumns, "BOOK_ID", "BOOK_ID");
    // The grid remembered the key of its row while nothing was bound, and found book 2 again in
    // the new rows.
    EXPECT_EQ(grid.View()->currentIndex().row(), 1);
    EXPECT_EQ(shownLines(grid), (QStringList{"b", "c"}));

    // Another page without book 2: its first row.
    auto page = books(1);
    // Only the master is bound anew here; the detail stays bound and has to follow.
    grid.SetDataset(page.get(), bookColumns());
    EXPECT_EQ(grid.View()->currentIndex().row(), 0);
    EXPECT_EQ(shownLines(grid), QStringList{"a"});

    // No rows: no lines.
    Dataset none(master->Layout());
    // A dataset with the same fields and no rows: there is no current row, so the detail must be
    // empty and not show the lines of every book.
    grid.SetDataset(&none, bookColumns());
    EXPECT_FALSE(grid.View()->currentIndex().isValid());
    EXPECT_TRUE(shownLines(grid).isEmpty());
    // none and page are declared after the grid and destroyed before it, so the grid has to let go
    // of them here.
    grid.SetDetail(nullptr, {}, QString(), QString());
    grid.SetDataset(nullptr);
}

TEST(DetailAuditTest, AListWithoutACurrentRowOrWithoutTheLinesOfItIsAFault) {
    auto master = books(3);
    auto lines = bookLines();
    // 0: as the grid keeps it; 1: no current row; 2: the lines of the current row hidden; 3: a row
    // without lines.
    for (const int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new TQVGrid(&window);
        layout->addWidget(grid);
        grid->SetDataset(master.get(), bookColumns());
        grid->SetDetail(lines.get(), {TGridColumn::Text(QStringLiteral("LINE"), QStringLiteral("行"))},
                        "BOOK_ID", "BOOK_ID");
        window.show();
        QApplication::processEvents();
        if (kind == 1)
            grid->View()->selectionModel()->clearCurrentIndex();
        // Replaces the grid's filter by one that hides every line, although the current book 1 has
        // one.
        if (kind == 2)
            lines->SetFilter([](const Dataset&) { return false; });
        if (kind == 3)
            grid->View()->setCurrentIndex(grid->Model().index(2, 0));
        const QStringList faults = AuditDetails(window);
        // Kind 3 is no fault: book 3 has no lines, so an empty detail is right for it.
        EXPECT_EQ(faults.size(), kind == 1 || kind == 2 ? 1 : 0) << faults.join(u'\n').toStdString();
        // To learn whether the current row has lines, the audit must look past the filter. The
        // count of 0 shows that the hiding filter is in force again afterwards.
        if (kind == 2) {
            EXPECT_EQ(lines->RecordCount(), 0) << "the audit puts the filter back";
        }
        // master and lines also serve the next round, so this grid lets go of both before its
        // window is destroyed.
        grid->SetDetail(nullptr, {}, QString(), QString());
        grid->SetDataset(nullptr);
    }
}

TEST(DetailAuditTest, APictureShownAtAnotherSizeIsAFault) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QPixmap wide(98, 25);
    wide.fill(Qt::gray);
    QPixmap square(22, 22);
    square.fill(Qt::gray);
    // A picture, the size of its place, whether a button or a label shows it, and whether that is
    // a fault. The wide picture in a square place is squeezed or shrunk. The square one may grow
    // from 22 to 24 in a label, and a button never enlarges its icon, so 40 by 40 leaves it at its
    // own size.
    const struct {
        const QPixmap* picture;
        QSize place;
        bool button;
        bool fault;
    } cases[] = {
        {&wide, {22, 22}, false, true}, {&square, {22, 22}, false, false}, {&square, {24, 24}, false, false},
        {&wide, {22, 22}, true, true},  {&square, {22, 22}, true, false},  {&square, {40, 40}, true, false},
    };
    QStringList expected;
    for (const auto& c : cases) {
        // The layout grows by one widget per round, which gives the names picture0 to picture5;
        // picture0 and picture3 are the ones expected in the report.
        const QString name = QStringLiteral("picture%1").arg(layout->count());
        if (c.button) {
            auto* button = new QPushButton(&window);
            button->setObjectName(name);
            button->setIcon(QIcon(*c.picture));
            button->setIconSize(c.place);
            layout->addWidget(button);
        } else {
            auto* label = new QLabel(&window);
            label->setObjectName(name);
            // Makes the label stretch its picture to its own size, regardless of the proportions.
            label->setScaledContents(true);
            label->setPixmap(*c.picture);
            label->setFixedSize(c.place);
            layout->addWidget(label);
        }
        if (c.fault)
            expected << name;
    }
    window.show();
    QApplication::processEvents();
    QStringList named;
    // A report begins with the widget's object name, so the part before the first blank tells
    // which widget is meant.
    for (const QString& fault : AuditScaledPictures(window))
        named << fault.section(u' ', 0, 0);
    EXPECT_EQ(named, expected);
}

TEST(GridDetailTest, WithoutADetailTheMasterTakesTheWholeHeight) {
    auto master = books(3);
    Dataset lines({{"BOOK_ID", FieldType::Integer}, {"LINE", FieldType::String}});
    TQVGrid grid;
    grid.resize(400, 300);
    grid.SetDataset(master.get(), bookColumns());
    grid.SetDetail(nullptr, {}, QString(), QString());
    grid.show();
    QApplication::processEvents();
    // Giving no detail to a grid that never had one creates no detail view at all.
    EXPECT_EQ(grid.DetailView(), nullptr);
    EXPECT_EQ(grid.View()->height(), grid.height());
    // A detail shown once and taken away again gives its height back.
    grid.SetDetail(&lines, {TGridColumn::Text(QStringLiteral("LINE"), QStringLiteral("行"))}, "BOOK_ID",
                   "BOOK_ID");
    QApplication::processEvents();
    EXPECT_LT(grid.View()->height(), grid.height());
    grid.SetDetail(nullptr, {}, QString(), QString());
    QApplication::processEvents();
    // Once made, the detail view is kept and only hidden, so the pointer stays valid here, unlike
    // at the start of the test.
    EXPECT_FALSE(grid.DetailView()->isVisible());
    EXPECT_EQ(grid.View()->height(), grid.height());
}

TEST(GridFeaturesTest, AHeaderClickSortsTheDataset) {
    auto data = books(3);
    TQVGrid grid;
    grid.SetDataset(data.get(), bookColumns());
    // Turns on sorting for the view. The grid needs its columns by then, since the sort below is
    // given a column number.
    TGridFeatures::SetGridColSort(grid.View());
    grid.View()->sortByColumn(2, Qt::DescendingOrder);
    // The click reaches the dataset as the field name behind column 2; book 3, the dearest at
    // 31.50, then comes first.
    EXPECT_EQ(data->SortFields(), "PRICE DESC");
    EXPECT_EQ(grid.Model().index(0, 0).data().toInt(), 3);
}

} // namespace
} // namespace tessaro::test
