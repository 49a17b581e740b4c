#pragma once

#include "grid/CellColorDelegate.h"

namespace tessaro {

/// The amount column of the ordering grids: an edit-bar cell whose Up and Down keys store the typed
/// amount and reopen the editor on the same column of the previous or next row.
class TAmountEditDelegate : public TCellColorDelegate {
public:
    TAmountEditDelegate(QTableView* AView, TEntry AEntry);

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    QTableView* FView;
};

} // namespace tessaro
