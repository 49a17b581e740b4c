/*
 * Turns Up and Down in an open amount editor into a store of the typed text and a new editor one
 * row away. createEditor notes the cell on the editor as properties, because eventFilter later
 * receives just the widget and no model index. The reopening waits for the event loop, after the
 * commit and the close have been handled.
 */
#include "AmountEditDelegate.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace tessaro {

TAmountEditDelegate::TAmountEditDelegate(QTableView* AView, TEntry AEntry)
    : TCellColorDelegate([](const QModelIndex&) { return QColor(); }, AView, std::move(AEntry)),
      FView(AView) {
    SetEditBar(true);
}

QWidget* TAmountEditDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const {
    QWidget* editor = TCellColorDelegate::createEditor(AParent, AOption, AIndex);
    editor->setProperty("amountRow", AIndex.row());
    editor->setProperty("amountColumn", AIndex.column());
    return editor;
}

bool TAmountEditDelegate::eventFilter(QObject* AObject, QEvent* AEvent) {
    auto* editor = qobject_cast<QWidget*>(AObject);
    if (editor && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int row = editor->property("amountRow").toInt() + (key == Qt::Key_Up ? -1 : 1);
            const int column = editor->property("amountColumn").toInt();
            // The commit must come before the close, while the editor still holds the typed text.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // The entry handler may have changed the rows, so the next cell is looked up afterwards.
            QTimer::singleShot(0, FView, [view = QPointer<QTableView>(FView), row, column] {
                // Checked when the timer fires: Up in row 0 gives -1 and Down in the last of 5
                // rows gives 5, so the amount is stored but no editor opens.
                if (!view || !view->model() || row < 0 || row >= view->model()->rowCount())
                    return;
                const QModelIndex next = view->model()->index(row, column);
                view->setCurrentIndex(next);
                view->edit(next);
            });
            return true;
        }
    }
    return TCellColorDelegate::eventFilter(AObject, AEvent);
}

} // namespace tessaro
