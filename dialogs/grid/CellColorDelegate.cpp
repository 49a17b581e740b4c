/*
 * Draws grid cells with additions to Qt's styled delegate: a highlight for ticked rows and
 * optional rules for colour, text, picture, tooltip and typed entry. The tick field is kept as a
 * property on the view, so a delegate can find it again through the widget in its style option.
 * The rules are callbacks, and an unset one leaves the stock behaviour. Colour and text enter
 * through initStyleOption, which the base class's painting and size hint use as well as
 * PictureRect, so measuring, drawing and click testing agree.
 */
#include "grid/CellColorDelegate.h"

#include "grid/DatasetTableModel.h"
#include "ui/uFormUIUtils.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

namespace tessaro {

namespace {

constexpr const char* kTickedRowsField = "tessaroTickedRowsField";

} // namespace

void SetTickedRowsField(QAbstractItemView* AView, const QString& AField) {
    if (!AView)
        return;
    AView->setProperty(kTickedRowsField, AField);
    // Setting a dynamic property repaints nothing by itself, so the visible cells are refreshed
    // here.
    AView->viewport()->update();
}

QString TickedRowsField(const QAbstractItemView* AView) {
    return AView ? AView->property(kTickedRowsField).toString() : QString();
}

bool TickedRowSelected(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    const auto* view = qobject_cast<const QAbstractItemView*>(AOption.widget);
    const QString field = TickedRowsField(view);
    // A style option without a view yields an empty field name, and that test comes first, so the
    // view is not dereferenced when it is null.
    if (field.isEmpty() || !AIndex.isValid() || view->currentIndex().row() == AIndex.row())
        return false;
    // The index must come straight from a TDatasetTableModel. Behind a proxy model the cast gives
    // null and no row counts as ticked.
    const auto* model = dynamic_cast<const TDatasetTableModel*>(AIndex.model());
    const Dataset* rows = model ? model->GetDataset() : nullptr;
    const int tick = rows ? rows->FieldIndex(field) : -1;
    return tick >= 0 && AIndex.row() < rows->RecordCount() && rows->ValueAt(AIndex.row(), tick).toBool();
}

void PaintTickedRow(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    // The Active colour group is named explicitly so that ticked rows keep the same colour when
    // the window loses focus.
    if (TickedRowSelected(AOption, AIndex))
        APainter->fillRect(AOption.rect,
                           AOption.widget->palette().color(QPalette::Active, QPalette::Highlight));
}

void TTickedRowDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                               const QModelIndex& AIndex) const {
    PaintTickedRow(APainter, AOption, AIndex);
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
}

TCellColorDelegate::TCellColorDelegate(TRule ARule, QObject* AParent, TEntry AEntry)
    : QStyledItemDelegate(AParent), FRule(std::move(ARule)), FEntry(std::move(AEntry)) {}

QWidget* TCellColorDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                          const QModelIndex& AIndex) const {
    if (!FEntry)
        return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
    return new QLineEdit(AParent);
}

void TCellColorDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    if (auto* edit = qobject_cast<QLineEdit*>(AEditor); edit && FEntry)
        edit->setText(AIndex.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(AEditor, AIndex);
}

void TCellColorDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                      const QModelIndex& AIndex) const {
    if (!FEntry) {
        QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
        return;
    }
    // An editor that is not a QLineEdit is read through its "text" property instead.
    auto* edit = qobject_cast<QLineEdit*>(AEditor);
    FEntry(AIndex, edit ? edit->text() : AEditor->property("text").toString());
}

void TCellColorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                               const QModelIndex& AIndex) const {
    // The edit colour goes down first, so the highlight of a ticked row covers it.
    if (FEditBar)
        APainter->fillRect(AOption.rect, WinColor(TFormUIBase().LightYellowColor));
    PaintTickedRow(APainter, AOption, AIndex);
    const QRect picture = PictureRect(AOption.rect, AIndex);
    if (picture.isEmpty()) {
        QStyledItemDelegate::paint(APainter, AOption, AIndex);
        return;
    }
    // The text keeps clear of the picture.
    QStyleOptionViewItem text = AOption;
    // In a cell spanning 0 to 99, a picture 16 wide beside text covers 82 to 97, so the text ends
    // at 80. A centred picture only occurs without text, where the narrowing cuts nothing off.
    text.rect.setRight(picture.left() - 2);
    QStyledItemDelegate::paint(APainter, text, AIndex);
    // The picture rule runs a second time here, after PictureRect has called it, so it must give
    // the same picture for the same cell.
    APainter->drawPixmap(picture.topLeft(), FPicture(AIndex));
}

void TCellColorDelegate::SetPictureRule(TPicture APicture, TClick AClick) {
    FPicture = std::move(APicture);
    FPictureClick = std::move(AClick);
}

QRect TCellColorDelegate::PictureRect(const QRect& ACell, const QModelIndex& AIndex) const {
    if (!FPicture)
        return {};
    const QPixmap picture = FPicture(AIndex);
    if (picture.isNull())
        return {};
    // The option is filled through this class's own initStyleOption, so a text rule also decides
    // whether the picture is centred or moved to the right.
    QStyleOptionViewItem option;
    initStyleOption(&option, AIndex);
    // The size is in device-independent units: a pixmap 32 pixels wide at a ratio of 2 takes 16
    // units of the cell.
    QRect rect(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    rect.moveCenter(ACell.center());
    if (!option.text.isEmpty())
        rect.moveRight(ACell.right() - 2);
    return rect;
}

// Only the width grows: text needing 60 with a picture of 16 asks for 60 + 16 + 6 = 82. The height
// stays that of the base hint.
QSize TCellColorDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    if (const QRect picture = PictureRect(QRect(QPoint(0, 0), size), AIndex); !picture.isEmpty())
        size.rwidth() += picture.width() + 6;
    return size;
}

bool TCellColorDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                                     const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    // The click counts on release of the left button, inside the same rectangle that paint uses.
    // Returning true ends the handling there, so the base class does not also act on that release.
    if (FPictureClick && AEvent->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::LeftButton &&
            PictureRect(AOption.rect, AIndex).contains(mouse->position().toPoint())) {
            FPictureClick(AIndex);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
}

bool TCellColorDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView,
                                   const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    if (FTip && AEvent && AEvent->type() == QEvent::ToolTip) {
        // An empty tip falls through to the base class, which then looks for a tooltip from the
        // model.
        if (const QString tip = FTip(AIndex); !tip.isEmpty()) {
            QToolTip::showText(AEvent->globalPos(), tip, AView);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

void TCellColorDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const {
    // The base call must come first, because it fills in the text and palette that the rules then
    // replace.
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (FText)
        AOption->text = FText(AIndex);
    if (!FRule)
        return;
    const QColor color = FRule(AIndex);
    // Both text roles are set so that the colour also holds while the cell is selected.
    if (color.isValid()) {
        AOption->palette.setColor(QPalette::Text, color);
        AOption->palette.setColor(QPalette::HighlightedText, color);
    }
}

} // namespace tessaro
