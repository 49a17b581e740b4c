/*
 * Shows a dataset in a table with drawn headers, a footer row and, on request, a second table of
 * detail rows. Binding a dataset fills the model, measures the narrowest widths that fit and hands
 * them to the shared look; a view not yet on screen has its widths spread when it appears. After
 * that the model's signals drive the rest: they recompute the footer figures, widen columns and
 * put the master back on its row. The master's current row sets the filter of the detail dataset.
 * FBinding is raised while a dataset and its columns are swapped, so that the refit and the row
 * restore wait until both match.
 */
#include "grid/QVGrid.h"

#include "grid/CellColorDelegate.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace tessaro {
namespace {

// Dynamic properties set on a view once its signals are connected. PrepareView and ApplyTickedRows
// run again on every binding and would otherwise connect the same handlers several times.
constexpr const char* kRefitHooked = "tessaroRefitHooked";
constexpr const char* kTickRepaintHooked = "tessaroTickRepaintHooked";
/// The rows whose values a column is fitted to, as the view's own content sizing does.
constexpr int kMeasuredRows = 1000;

/// The footer row: a white indicator cell and one summary cell under each visible column.
class TFooterRow : public QWidget {
public:
    // The look and the texts are held by reference: the grid changes its map and only has to call
    // update() for the new text to appear.
    TFooterRow(const TFormUI& AFormUI, QTableView* AView, const std::map<QString, QString>& ATexts,
               QWidget* AParent)
        : QWidget(AParent), FFormUI(AFormUI), FView(AView), FTexts(ATexts) {
        setObjectName(QStringLiteral("pnlFooter"));
        setFixedHeight(AFormUI.DataRowHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int indicator = FView->verticalHeader()->isVisible() ? FView->verticalHeader()->width() : 0;
        painter.fillRect(rect(), Qt::white);
        // Number 0 marks the footer's indicator cell; data rows pass 1 and up.
        FFormUI.GridCustomDrawIndicatorCell(painter, QRect(0, 0, indicator, height()), 0);
        const auto* model = dynamic_cast<const TDatasetTableModel*>(FView->model());
        if (!model)
            return;
        // The x of the view's first cell. Section positions already have the horizontal scroll
        // taken off, so adding them keeps each footer cell under its column.
        const int left = FView->frameWidth() + indicator;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (FView->isColumnHidden(c))
                continue;
            const QRect cell(left + FView->horizontalHeader()->sectionViewportPosition(c), 0,
                             FView->columnWidth(c), height());
            // Skips columns scrolled out to the left. With left at 31, a section at -100 that is
            // 80 wide gives a cell from -69 to 10, which ends before 31.
            if (cell.right() < left)
                continue;
            // The texts are stored under upper-case names, so the lookup has to fold the case the
            // same way. A field without a text still gets its empty cell drawn.
            const auto text = FTexts.find(
                model->Columns().empty() ? QString()
                                         : model->Columns()[static_cast<std::size_t>(c)].FieldName.toUpper());
            FFormUI.GridDrawFooterCell(painter, cell, text == FTexts.end() ? QString() : text->second);
        }
    }

private:
    const TFormUI& FFormUI;
    QTableView* FView;
    const std::map<QString, QString>& FTexts;
};

/// The few lines of a column that are likely the widest: measuring a text is dear, counting its
/// characters (wide ones twice) is not.
QStringList WidestTexts(const TDatasetTableModel& AModel, int AColumn, int ARows) {
    // Six candidates are kept rather than one, because the estimate only ranks the lines roughly;
    // the caller measures these few in the real font.
    constexpr std::size_t kKept = 6;
    std::vector<std::pair<int, QString>> widest;
    for (int r = 0; r < ARows; ++r) {
        const QString text = AModel.data(AModel.index(r, AColumn)).toString();
        // The lines of a value are weighed one by one, since the longest line and not the whole
        // text sets the width.
        for (const QStringView line : QStringView(text).split(u'\n')) {
            int estimate = 0;
            // Works on UTF-16 units: "abc" counts 3 and "定价" counts 4, so the shorter string ranks
            // as wider. A surrogate pair counts 4.
            for (const QChar c : line)
                estimate += c.unicode() >= 0x1100 ? 2 : 1;
            // The list runs from the highest estimate to the lowest, so its last entry is the one
            // to beat. A tie does not displace it, which saves copying the line.
            if (widest.size() == kKept && estimate <= widest.back().first)
                continue;
            if (widest.size() == kKept)
                widest.pop_back();
            // Inserting before the first smaller entry keeps the order: a 7 added to 9, 7, 5 lands
            // between 7 and 5. With no smaller entry it goes to the end.
            const auto at = std::find_if(widest.begin(), widest.end(),
                                         [estimate](const auto& AEntry) { return AEntry.first < estimate; });
            widest.insert(at, {estimate, line.toString()});
        }
    }
    QStringList lines;
    for (const auto& entry : widest)
        lines << entry.second;
    return lines;
}

} // namespace

TIndicatorHeader::TIndicatorHeader(const TFormUI& AFormUI, QWidget* AParent)
    : QHeaderView(Qt::Vertical, AParent), FFormUI(AFormUI) {}

void TIndicatorHeader::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const {
    FFormUI.GridCustomDrawIndicatorCell(*APainter, ARect, ALogicalIndex + 1);
}

TColumnHeader::TColumnHeader(const TFormUI& AFormUI, QWidget* AParent)
    : QHeaderView(Qt::Horizontal, AParent), FFormUI(AFormUI) {
    // A header made by hand starts with sections that do not react to clicks, unlike the one a
    // QTableView makes for itself; sorting by a header click depends on this.
    setSectionsClickable(true);
}

void TColumnHeader::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const {
    const QString caption =
        model() ? model()->headerData(ALogicalIndex, Qt::Horizontal).toString() : QString();
    FFormUI.GridCustomDrawColumnHeader(*APainter, ARect, caption);
}

// The look is created first because both headers and the footer keep references to it. The widgets
// and the model belong to their Qt parents, so the raw pointers are not deleted here.
TQVGrid::TQVGrid(QWidget* AParent) : QWidget(AParent), FFormUI(std::make_unique<TFormUI>(AParent)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FView = new QTableView(this);
    FView->setObjectName(QStringLiteral("tvMaster"));
    FModel = new TDatasetTableModel(FView);
    FView->setVerticalHeader(new TIndicatorHeader(*FFormUI, FView));
    FView->setHorizontalHeader(new TColumnHeader(*FFormUI, FView));
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(FView, 1);
    FFooter = new TFooterRow(*FFormUI, FView, FFooterTexts, this);
    FFooter->hide();
    layout->addWidget(FFooter);
    const auto repaintFooter = [this] { FFooter->update(); };
    // The footer takes its cell positions from the view while painting, so a resized column or a
    // sideways scroll must repaint it.
    QObject::connect(FView->horizontalHeader(), &QHeaderView::sectionResized, FFooter, repaintFooter);
    QObject::connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, repaintFooter);
    const auto summaries = [this] { UpdateSummaries(); };
    // Any change to the rows or values recomputes all the figures from scratch. These handlers do
    // not look at FBinding, so they also run while a dataset is being bound.
    QObject::connect(FModel, &QAbstractItemModel::modelReset, FFooter, summaries);
    QObject::connect(FModel, &QAbstractItemModel::dataChanged, FFooter, summaries);
    QObject::connect(FModel, &QAbstractItemModel::rowsInserted, FFooter, summaries);
    QObject::connect(FModel, &QAbstractItemModel::rowsRemoved, FFooter, summaries);
    QObject::connect(FModel, &QAbstractItemModel::layoutChanged, FFooter, summaries);
}

TQVGrid::~TQVGrid() = default;

// Starts each column at its caption's width plus 8 and raises it by what the cells need. With a
// focus margin of 2 the cell margin is 2 * (2 + 1) + 2 = 8, so a value 90 wide needs 98. The
// view's model must be a TDatasetTableModel, as the cast is unchecked.
std::vector<int> TQVGrid::Floors(QTableView* AView) const {
    const auto* model = static_cast<const TDatasetTableModel*>(AView->model());
    const QFontMetrics header(AView->horizontalHeader()->font());
    const QFontMetrics cells(AView->font());
    // The margins an item view leaves beside a cell's text.
    const int margin =
        2 * (AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1) + 2;
    const int rows = std::min(model->rowCount(), kMeasuredRows);
    std::vector<int> floors;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Null when the model shows all fields without bound columns; such a column is measured as
        // text.
        const TGridColumn* column = c < static_cast<int>(model->Columns().size())
                                        ? &model->Columns()[static_cast<std::size_t>(c)]
                                        : nullptr;
        int floor = header.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 8;
        // The order of the branches matters: kinds with a width of their own come before the
        // delegate test, and text is measured last. In the delegate branch the view is cast to its
        // base class because QTableView redeclares sizeHintForColumn as protected.
        const TColumnKind kind = column ? column->Kind : TColumnKind::Text;
        if (kind == TColumnKind::Button || kind == TColumnKind::Picture) {
            // Buttons and pictures are placed or drawn after the binding: the width asked for is theirs.
            floor = std::max(floor, column->Width);
        } else if (column && column->IsCheckBox()) {
            floor = std::max(floor, AView->itemDelegateForIndex(model->index(0, c))
                                        ->sizeHint(QStyleOptionViewItem(), model->index(0, c))
                                        .width());
        } else if (column && column->Wrap) {
            // Wrapped text grows its rows instead.
        } else if (AView->itemDelegateForColumn(c) ||
                   (typeid(*AView->itemDelegate()) != typeid(QStyledItemDelegate) &&
                    typeid(*AView->itemDelegate()) != typeid(TTickedRowDelegate))) {
            // A form's delegate, of the column or of the whole view, decides what the cells show.
            floor = std::max(floor, static_cast<const QAbstractItemView*>(AView)->sizeHintForColumn(c));
        } else {
            // Reached only without a column delegate and with a view delegate of exactly one of
            // the two types compared above. A class derived from them, such as the edit bar's,
            // takes the size hint branch instead.
            for (const QString& line : WidestTexts(*model, c, rows))
                floor = std::max(floor, cells.horizontalAdvance(line) + margin);
        }
        floors.push_back(floor);
    }
    return floors;
}

// Both models must already hold their dataset and columns when this runs, since the floors are
// measured from them. The wider of the asked width and the floor wins: 60 asked with a floor of 98
// gives 98.
void TQVGrid::PrepareView(QTableView* AView, TDatasetTableModel* AModel,
                          const std::vector<TGridColumn>& AColumns) {
    std::vector<int> widths;
    for (int c = 0; c < AModel->columnCount(); ++c)
        widths.push_back(c < static_cast<int>(AColumns.size()) ? AColumns[static_cast<std::size_t>(c)].Width
                                                               : 80);
    const std::vector<int> floors = Floors(AView);
    for (std::size_t c = 0; c < widths.size() && c < floors.size(); ++c)
        widths[c] = std::max(widths[c], floors[c]);
    TFormUI::SetColumnFloors(AView, floors);
    FFormUI->SetColumnWidths(AView, widths);
    FFormUI->IniGridUI(AView);
    // A view bound before its first layout has only a default width to spread over: it keeps the
    // widths asked for until it shows.
    if (!AView->isVisible()) {
        if (!AView->testAttribute(Qt::WA_Resized))
            FFormUI->SetColumnWidths(AView, widths);
        // Binding again before the view shows is harmless: the set holds it once, and Qt moves an
        // installed event filter instead of adding a second.
        FSpreadWhenShown.insert(AView);
        AView->installEventFilter(this);
    } else {
        FSpreadWhenShown.erase(AView);
    }
    // Connected after the first binding has finished, so its resets do not reach Refit; those of
    // later bindings are stopped there by FBinding.
    if (!AView->property(kRefitHooked).toBool()) {
        AView->setProperty(kRefitHooked, true);
        QObject::connect(AModel, &QAbstractItemModel::modelReset, AView, [this, AView] { Refit(AView); });
    }
    ApplyTickedRows(AView);
}

// The field is remembered even when the detail view does not exist yet; PrepareView applies it
// once SetDetail has made the view.
void TQVGrid::SetTickedRowsSelected(const QString& AField, bool ADetail) {
    (ADetail ? FDetailTickedField : FTickedField) = AField;
    if (QTableView* view = ADetail ? FDetailView : FView)
        ApplyTickedRows(view);
}

void TQVGrid::ApplyTickedRows(QTableView* AView) const {
    const QString& field = AView == FView ? FTickedField : FDetailTickedField;
    // Passed on before the empty test, so that an empty field also clears an earlier one.
    SetTickedRowsField(AView, field);
    if (field.isEmpty())
        return;
    // Only the stock delegate is replaced. The exact type comparison leaves a delegate set by a
    // form in place.
    if (typeid(*AView->itemDelegate()) == typeid(QStyledItemDelegate))
        AView->setItemDelegate(new TTickedRowDelegate(AView));
    // A tick repaints its cell only, and a new current row only where the selection moved: the rest
    // of the rows change colour with them.
    if (!AView->property(kTickRepaintHooked).toBool()) {
        AView->setProperty(kTickRepaintHooked, true);
        const auto repaint = [AView] { AView->viewport()->update(); };
        // Connecting once is enough because a view keeps its model and selection model; a new
        // binding only changes the dataset inside the model.
        QObject::connect(AView->model(), &QAbstractItemModel::dataChanged, AView->viewport(), repaint);
        QObject::connect(AView->selectionModel(), &QItemSelectionModel::currentRowChanged, AView->viewport(),
                         repaint);
    }
}

// Only widens: with a floor of 98 a column at 80 grows to 98, while one at 120 stays.
void TQVGrid::Refit(QTableView* AView) {
    if (FBinding)
        return;
    const std::vector<int> floors = Floors(AView);
    TFormUI::SetColumnFloors(AView, floors);
    bool widened = false;
    std::vector<int> widths;
    for (int c = 0; c < static_cast<int>(floors.size()); ++c) {
        widths.push_back(std::max(AView->columnWidth(c), floors[static_cast<std::size_t>(c)]));
        widened = widened || widths.back() != AView->columnWidth(c);
    }
    // When everything still fits, the widths are not touched, so a plain reload does not move the
    // columns.
    if (!widened)
        return;
    FFormUI->SetColumnWidths(AView, widths);
    if (AView->isVisible()) {
        FFormUI->SetGridSize(AView);
    } else {
        FSpreadWhenShown.insert(AView);
        AView->installEventFilter(this);
    }
}

// The set holds nothing but table views, which makes the cast valid. A resize that arrives before
// the view is visible leaves it waiting for a later event.
bool TQVGrid::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if ((AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Resize) &&
        FSpreadWhenShown.count(AWatched)) {
        auto* view = static_cast<QTableView*>(AWatched);
        if (view->isVisible()) {
            // Removed before the spreading, because changing the grid's size can send further
            // resize events through this filter.
            FSpreadWhenShown.erase(AWatched);
            FFormUI->SetGridSize(view);
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// The columns are fitted once, after dataset and columns are both in place. The current row comes
// last, as it needs the new rows and sets the detail's filter.
void TQVGrid::SetDataset(Dataset* ADataset, std::vector<TGridColumn> AColumns) {
    FBinding = true;
    FModel->SetDataset(ADataset);
    FModel->SetColumns(AColumns);
    FBinding = false;
    PrepareView(FView, FModel, AColumns);
    RestoreCurrentRow();
}

void TQVGrid::SetFooterVisible(bool AVisible) {
    FFooter->setVisible(AVisible);
}

bool TQVGrid::FooterVisible() const {
    // Asks isHidden because isVisible would also be false while the grid itself is not on screen.
    return !FFooter->isHidden();
}

void TQVGrid::SetFooterText(const QString& AFieldName, const QString& AText) {
    // On a field that also has a summary, this text lasts only until the figures are next
    // recomputed.
    FFooterTexts[AFieldName.toUpper()] = AText;
    FFooter->update();
}

QString TQVGrid::FooterText(const QString& AFieldName) const {
    const auto it = FFooterTexts.find(AFieldName.toUpper());
    return it == FFooterTexts.end() ? QString() : it->second;
}

void TQVGrid::SetFooterSummary(const QString& AFieldName, TFooterSummary AKind, const QString& ACaption) {
    // A second summary for the same field replaces the first, whatever the case of the name.
    FSummaries[AFieldName.toUpper()] = TSummary{AKind, ACaption};
    FFooter->show();
    UpdateSummaries();
}

// Erases only the texts that summaries wrote; those of other fields stay, and so does the footer's
// visibility. The erasing needs the keys, so it comes before the clear.
void TQVGrid::ClearFooterSummaries() {
    for (const auto& entry : FSummaries)
        FFooterTexts.erase(entry.first);
    FSummaries.clear();
    FFooter->update();
}

QStringList TQVGrid::FooterSummaryFields() const {
    QStringList fields;
    for (const auto& entry : FSummaries)
        fields << entry.first;
    return fields;
}

void TQVGrid::UpdateSummaries() {
    if (FSummaries.empty())
        return;
    const Dataset* rows = FModel->GetDataset();
    // Zero without a dataset, which also keeps the loop below from using the null pointer.
    const int count = rows ? FModel->rowCount() : 0;
    for (const auto& [field, summary] : FSummaries) {
        if (summary.Kind == TFooterSummary::Count) {
            FFooterTexts[field] = summary.Caption + QString::number(count);
            continue;
        }
        const int column = FModel->ColumnOfField(field);
        // A field that is not among the columns gives -1 and a sum of 0. Values that are empty or
        // not numeric add 0 as well.
        const int at = column >= 0 ? FModel->FieldIndexOf(column) : -1;
        double sum = 0;
        for (int r = 0; r < count && at >= 0; ++r)
            sum += rows->ValueAt(r, at).toDouble();
        const bool money = column >= 0 && FModel->Columns().size() > static_cast<std::size_t>(column) &&
                           FModel->Columns()[static_cast<std::size_t>(column)].Kind == TColumnKind::Money;
        // Money goes through the column's own format. Other sums are rounded to a whole number,
        // halves away from zero: 1249.6 reads "1,250".
        FFooterTexts[field] =
            summary.Caption +
            (money ? FModel->Columns()[static_cast<std::size_t>(column)].Display(sum).toString()
                   : QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(sum))));
    }
    FFooter->update();
}

// The detail view is made at the first call with a dataset and afterwards only hidden or shown.
// The key names are stored before the early return, so they are set even when there is no detail.
void TQVGrid::SetDetail(Dataset* ADetail, std::vector<TGridColumn> AColumns, const QString& AMasterKey,
                        const QString& ADetailKey) {
    FMasterKey = AMasterKey;
    FDetailKey = ADetailKey;
    // Without a detail the master has the whole height.
    if (!ADetail && !FDetailView)
        return;
    // The filter is the grid's own: the dataset let go of shows all its lines again.
    if (Dataset* old = DetailDataset(); old && old != ADetail) {
        old->SetFiltered(false);
        old->SetFilter({});
    }
    if (!FDetailView) {
        FDetailView = new QTableView(this);
        FDetailView->setObjectName(QStringLiteral("tvDetail"));
        FDetailModel = new TDatasetTableModel(FDetailView);
        FDetailView->setVerticalHeader(new TIndicatorHeader(*FFormUI, FDetailView));
        FDetailView->setHorizontalHeader(new TColumnHeader(*FFormUI, FDetailView));
        FDetailView->setModel(FDetailModel);
        // Position 1 lies between the master and the footer; the equal stretch shares the height
        // between both tables.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, FDetailView, 1);
        QObject::connect(FView->selectionModel(), &QItemSelectionModel::currentRowChanged, FDetailView,
                         [this](const QModelIndex& current) {
                             // An invalid current row does not clear the remembered key, so the
                             // key survives the moment when the rows are gone.
                             if (current.isValid())
                                 FCurrentKey = MasterKeyAt(current.row());
                             ShowDetailOf(current.isValid() ? current.row() : -1);
                         });
        // New rows leave the view without a current row (a reset says nothing to the selection).
        QObject::connect(FModel, &QAbstractItemModel::modelReset, FDetailView, [this] {
            // The view connected its own reset when it received the model, earlier than this
            // handler, so the old current row is already dropped here. During a binding SetDataset
            // calls RestoreCurrentRow itself, after the columns are set.
            if (!FBinding)
                RestoreCurrentRow();
        });
    }
    FBinding = true;
    FDetailModel->SetDataset(ADetail);
    FDetailModel->SetColumns(AColumns);
    FBinding = false;
    PrepareView(FDetailView, FDetailModel, AColumns);
    FDetailView->setVisible(ADetail != nullptr);
    RestoreCurrentRow();
}

Dataset* TQVGrid::DetailDataset() const {
    return FDetailModel ? FDetailModel->GetDataset() : nullptr;
}

QVariant TQVGrid::MasterKeyAt(int ARow) const {
    const Dataset* master = FModel->GetDataset();
    const int keyField = master ? master->FieldIndex(FMasterKey) : -1;
    return keyField >= 0 && ARow >= 0 && ARow < master->RecordCount() ? master->ValueAt(ARow, keyField)
                                                                      : QVariant();
}

// A current row that is still valid is kept and only its detail is filtered again. Otherwise the
// remembered key is looked for: with 42 remembered and rows keyed 17, 42, 8 the master goes to row
// 1, and without a match to row 0. Of equal keys the first wins.
void TQVGrid::RestoreCurrentRow() {
    if (!DetailDataset())
        return;
    const int rows = FModel->rowCount();
    int row = FView->currentIndex().isValid() ? FView->currentIndex().row() : -1;
    if (row < 0 && rows > 0) {
        for (int r = 0; FCurrentKey.isValid() && r < rows && row < 0; ++r)
            if (MasterKeyAt(r) == FCurrentKey)
                row = r;
        row = std::max(row, 0);
        // Picks the first column that is not hidden for the current cell, stopping at the last one
        // if all are hidden.
        int column = 0;
        while (column < FModel->columnCount() - 1 && FView->isColumnHidden(column))
            ++column;
        FView->selectionModel()->setCurrentIndex(
            FModel->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Also needed besides the selection signal: with no rows, or with the current row unchanged,
    // no signal comes and the filter would keep the old key.
    ShowDetailOf(row);
}

// Row -1 yields an invalid key, for which the filter rejects every line, so the detail is empty
// rather than complete.
void TQVGrid::ShowDetailOf(int AMasterRow) {
    Dataset* detail = DetailDataset();
    if (!detail || !FModel->GetDataset())
        return;
    const QVariant key = MasterKeyAt(AMasterRow);
    // The filter stays in the dataset after this call, so it captures copies of the key and the
    // field name instead of reading the grid's members.
    const QString detailKey = FDetailKey;
    detail->SetFilter([key, detailKey](const Dataset& d) {
        return key.isValid() && d.FieldByName(detailKey).Value() == key;
    });
    detail->SetFiltered(true);
}

} // namespace tessaro
