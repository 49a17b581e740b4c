#pragma once

// Checks the grids a rendered window shows, one rule table for every window of every gallery: a
// selection column can be ticked, numbers and money sit on the right, and no shown cell or caption is
// narrower than what it holds; a footer that sums up the rows shows its figures whole; a picture button
// shows no caption over its picture, and a grid leaves no blank room below it in the page that holds it.

#include "grid/DatasetTableModel.h"
#include "grid/QVGrid.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QPair>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QWidget>

namespace tessaro::test {

/// One fault of a shown grid, as text naming the grid, the column and what is wrong.
inline QStringList AuditGrids(const QWidget& AWindow) {
    // Fields that hold a row's tick wherever they appear.
    static const QStringList tickFields = {QStringLiteral("IsSelect"), QStringLiteral("IsTemp"),
                                           QStringLiteral("IsLoadDown")};
    QStringList faults;
    for (const QTableView* view : AWindow.findChildren<const QTableView*>()) {
        const auto* model = dynamic_cast<const TDatasetTableModel*>(view->model());
        if (!view->isVisible() || !model || model->Columns().empty())
            continue;
        const QString grid = view->objectName().isEmpty() ? QStringLiteral("grid") : view->objectName();
        const int rows = model->rowCount();
        // Only the rows the viewport shows can be cut on screen.
        int lastRow = view->rowAt(view->viewport()->height() - 1);
        lastRow = lastRow < 0 ? rows - 1 : lastRow;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c) || c >= static_cast<int>(model->Columns().size()))
                continue;
            const TGridColumn& column = model->Columns()[static_cast<std::size_t>(c)];
            const QString where = grid + u'/' + column.FieldName + u' ';
            const bool tickField = tickFields.contains(column.FieldName, Qt::CaseInsensitive);
            if (tickField && column.Kind != TColumnKind::Select)
                faults << where + QStringLiteral("holds ticks but is not a selection column");
            if (column.Kind == TColumnKind::Select && rows > 0) {
                const QModelIndex first = model->index(0, c);
                if (!(model->flags(first) & Qt::ItemIsUserCheckable) ||
                    !model->data(first, Qt::CheckStateRole).isValid())
                    faults << where + QStringLiteral("cannot be ticked");
            }
            const bool numeric = column.Kind == TColumnKind::Money || column.Kind == TColumnKind::Number ||
                                 column.Kind == TColumnKind::Percent;
            if (numeric && rows > 0 &&
                !(model->data(model->index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight))
                faults << where + QStringLiteral("is not right-aligned");
            const int width = view->columnWidth(c);
            const QString caption = model->headerData(c, Qt::Horizontal).toString();
            if (view->horizontalHeader()->isVisible() &&
                QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance(caption) + 2 > width)
                faults << where + QStringLiteral("cuts its caption \"%1\" (%2 px)").arg(caption).arg(width);
            for (int r = std::max(0, view->rowAt(0)); r <= lastRow && r < rows; ++r) {
                const QModelIndex index = model->index(r, c);
                if (const QWidget* placed = view->indexWidget(index)) {
                    // A placed button is cut when its caption does not fit it or it reaches past the cell.
                    QList<const QAbstractButton*> buttons = placed->findChildren<const QAbstractButton*>();
                    if (const auto* button = qobject_cast<const QAbstractButton*>(placed))
                        buttons << button;
                    const QRect cell = view->visualRect(index);
                    for (const QAbstractButton* button : buttons) {
                        const QRect at(button->mapTo(view->viewport(), QPoint(0, 0)), button->size());
                        const int caption =
                            QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4;
                        if (caption > std::min(at.width(), cell.width()) || at.right() > cell.right() + 1)
                            faults << where + QStringLiteral("cuts the button \"%1\" of row %2")
                                                  .arg(button->text())
                                                  .arg(r + 1);
                    }
                    continue;
                }
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.font = view->font();
                option.rect = QRect(0, 0, width, view->rowHeight(r));
                const QSize needed = view->itemDelegateForIndex(index)->sizeHint(option, index);
                if (needed.width() <= width)
                    continue;
                // A wrapped column shows its text over a taller row.
                if (column.Wrap) {
                    const QRect bounds = QFontMetrics(view->font())
                                             .boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap,
                                                           index.data().toString());
                    if (bounds.height() <= view->rowHeight(r))
                        continue;
                }
                faults << where + QStringLiteral("cuts \"%1\" in row %2 (%3 of %4 px)")
                                      .arg(index.data().toString())
                                      .arg(r + 1)
                                      .arg(width)
                                      .arg(needed.width());
            }
        }
    }
    // A footer that sums up its rows is shown, under shown columns, and its figures fit their cells.
    for (const QWidget* child : AWindow.findChildren<const QWidget*>()) {
        // The grid has no meta-object of its own: findChildren would take any widget for one.
        const auto* grid = dynamic_cast<const TQVGrid*>(child);
        if (!grid || !grid->isVisible() || grid->FooterSummaryFields().isEmpty())
            continue;
        const QString name = grid->objectName().isEmpty() ? QStringLiteral("grid") : grid->objectName();
        if (!grid->Footer()->isVisible()) {
            faults << name + QStringLiteral(" hides its footer");
            continue;
        }
        const QFontMetrics metrics(grid->Footer()->font());
        for (const QString& field : grid->FooterSummaryFields()) {
            const int column = grid->Model().ColumnOfField(field);
            const QString where = name + QStringLiteral("/footer ") + field + u' ';
            if (column < 0 || grid->View()->isColumnHidden(column)) {
                faults << where + QStringLiteral("stands under no shown column");
                continue;
            }
            const QString text = grid->FooterText(field);
            if (text.isEmpty() || metrics.horizontalAdvance(text) + 4 > grid->View()->columnWidth(column))
                faults << where + QStringLiteral("cuts or lacks its figure \"%1\"").arg(text);
        }
    }
    return faults;
}

/// Picture buttons that show a caption besides the one drawn in their picture: a skin picture fills its
/// button, so any text the button still carries is drawn over or beside it, cut.
inline QStringList AuditPictureButtons(const QWidget& AWindow) {
    QStringList faults;
    for (const QAbstractButton* button : AWindow.findChildren<const QAbstractButton*>()) {
        // A picture that (nearly) fills its button is the button's face.
        const QSize face = button->iconSize();
        if (!button->isVisible() || button->icon().isNull() || button->text().isEmpty() ||
            face.width() < button->width() - 4 || face.height() < button->height() - 4)
            continue;
        const QString name = button->objectName().isEmpty() ? QStringLiteral("button") : button->objectName();
        faults << QStringLiteral("%1 shows the caption \"%2\" on a picture drawn for \"%3\"")
                      .arg(name, button->text(), button->accessibleName());
    }
    return faults;
}

namespace detail {

/// A grid that shows nothing: a view without columns, or a widget whose grids all have none.
inline bool ShowsNoGrid(const QWidget& AWidget) {
    QList<const QTableView*> views = AWidget.findChildren<const QTableView*>();
    if (const auto* view = qobject_cast<const QTableView*>(&AWidget))
        views << view;
    if (views.isEmpty())
        return false;
    for (const QTableView* view : views)
        if (view->isVisible() && view->model() && view->model()->columnCount() > 0)
            return false;
    return true;
}

/// The blank room below AWidget inside its parent: what no shown sibling below it covers.
inline int BlankBelow(const QWidget& AWidget) {
    const QWidget* parent = AWidget.parentWidget();
    if (!parent)
        return 0;
    int covered = AWidget.geometry().bottom();
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (!sibling || sibling == &AWidget || !sibling->isVisible() || sibling->isWindow() ||
            sibling->geometry().top() < AWidget.geometry().bottom() || ShowsNoGrid(*sibling))
            continue;
        covered = std::max(covered, sibling->geometry().bottom());
    }
    const int margin = parent->layout() ? parent->layout()->contentsMargins().bottom() : 0;
    return parent->contentsRect().bottom() - margin - covered;
}

} // namespace detail

/// Grids shorter than the page that holds them: the grid, and the grid widget around it, reach the
/// bottom of their parent, or a shown widget below them does; a grid level without columns covers
/// nothing.
inline QStringList AuditGridHeights(const QWidget& AWindow) {
    constexpr int kSlack = 8;
    QStringList faults;
    for (const QTableView* view : AWindow.findChildren<const QTableView*>()) {
        const auto* model = dynamic_cast<const TDatasetTableModel*>(view->model());
        if (!view->isVisible() || !model || model->columnCount() == 0)
            continue;
        const QString grid = view->objectName().isEmpty() ? QStringLiteral("grid") : view->objectName();
        QList<const QWidget*> levels = {view};
        if (const auto* around = dynamic_cast<const TQVGrid*>(view->parentWidget());
            around && around != &AWindow)
            levels << around;
        for (const QWidget* level : levels)
            if (const int blank = detail::BlankBelow(*level); blank > kSlack) {
                faults << QStringLiteral("%1 is %2 px shorter than its page").arg(grid).arg(blank);
                break;
            }
    }
    return faults;
}

/// The faults of the checks added with the picture-button and page-height rules.
inline QStringList AuditButtonsAndHeights(const QWidget& AWindow) {
    return AuditPictureButtons(AWindow) + AuditGridHeights(AWindow);
}

} // namespace tessaro::test
