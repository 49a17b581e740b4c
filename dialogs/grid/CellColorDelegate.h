#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace tessaro {

/// A column's cells drawn in the colour the rule gives (an invalid colour keeps the default), for grids
/// that flag differences in red; with an entry handler, what the user types goes to the handler
/// instead of straight into the dataset.
class TCellColorDelegate : public QStyledItemDelegate {
public:
    using TRule = std::function<QColor(const QModelIndex& AIndex)>;
    using TEntry = std::function<void(const QModelIndex& AIndex, const QString& AText)>;
    using TText = std::function<QString(const QModelIndex& AIndex)>;
    TCellColorDelegate(TRule ARule, QObject* AParent, TEntry AEntry = {});
    /// The text shown in place of the cell's own.
    void SetTextRule(TText AText) { FText = std::move(AText); }
    /// The tooltip of a cell; an empty text shows none.
    void SetTipRule(TText ATip) { FTip = std::move(ATip); }
    bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                   const QModelIndex& AIndex) override;
    /// Paints the cells on the edit colour, as the grids' edit bar does.
    void SetEditBar(bool AOn) { FEditBar = AOn; }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;

    /// With an entry handler the editor is a plain text edit, so that any text can be typed.
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;

private:
    TRule FRule;
    TEntry FEntry;
    TText FTip;
    TText FText;
    bool FEditBar = false;
};

/// Shows the column's dates as "yyyy-MM-dd" (ADateOnly) or "yyyy-MM-dd HH:mm:ss" text.
void SetDateColumn(QTableView* AView, int AColumn, bool ADateOnly);

} // namespace tessaro
