#pragma once

// Checks the grids a rendered window shows, one rule table for every window of every gallery: a
// selection column can be ticked, numbers and money sit on the right, and no shown cell or caption is
// narrower than what it holds; a footer that sums up the rows shows its figures whole.

#include "grid/DatasetTableModel.h"
#include "grid/QVGrid.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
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

} // namespace tessaro::test
