#pragma once

#include <QColor>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;
class QTableView;

namespace tessaro {

/// Ticked rows of the view in the selection colour, whatever the focus: the rows whose Boolean field
/// AField is on, except the current row, which keeps its own look. An empty field turns it off.
void SetTickedRowsField(QAbstractItemView* AView, const QString& AField);
QString TickedRowsField(const QAbstractItemView* AView);
/// Whether the cell's row is painted so (its view asks for it, its tick is on, it is not current).
bool TickedRowSelected(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex);
/// Fills the cell on the view's selection colour when TickedRowSelected; every delegate of such a
/// view paints it before the cell.
void PaintTickedRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex);

/// The plain cell of a view with ticked rows in the selection colour.
class TTickedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
};

/// A column's cells drawn in the colour the rule gives (an invalid colour keeps the default), for grids
/// that flag differences in red; with an entry handler, what the user types goes to the handler
/// instead of straight into the dataset.
class TCellColorDelegate : public QStyledItemDelegate {
public:
    using TRule = std::function<QColor(const QModelIndex& AIndex)>;
    using TEntry = std::function<void(const QModelIndex& AIndex, const QString& AText)>;
    using TText = std::function<QString(const QModelIndex& AIndex)>;
    using TPicture = std::function<QPixmap(const QModelIndex& AIndex)>;
    using TClick = std::function<void(const QModelIndex& AIndex)>;
    TCellColorDelegate(TRule ARule, QObject* AParent, TEntry AEntry = {});
    /// The text shown in place of the cell's own.
    void SetTextRule(TText AText) { FText = std::move(AText); }
    /// The tooltip of a cell; an empty text shows none.
    void SetTipRule(TText ATip) { FTip = std::move(ATip); }
    bool helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView, const QStyleOptionViewItem& AOption,
                   const QModelIndex& AIndex) override;
    /// Paints the cells on the edit colour, as the grids' edit bar does.
    void SetEditBar(bool AOn) { FEditBar = AOn; }
    /// A picture in the cell (a null one for none): after the text at the cell's right end, or centred
    /// in a cell without text; a click on it calls AClick.
    void SetPictureRule(TPicture APicture, TClick AClick = {});
    /// Where the cell's picture is drawn; empty when the cell has none.
    QRect PictureRect(const QRect& ACell, const QModelIndex& AIndex) const;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;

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
    TPicture FPicture;
    TClick FPictureClick;
    bool FEditBar = false;
};

} // namespace tessaro
