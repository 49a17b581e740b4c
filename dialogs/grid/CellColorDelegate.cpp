#include "grid/CellColorDelegate.h"

#include "ui/uFormUIUtils.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

namespace tessaro {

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
    auto* edit = qobject_cast<QLineEdit*>(AEditor);
    FEntry(AIndex, edit ? edit->text() : AEditor->property("text").toString());
}

void TCellColorDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                               const QModelIndex& AIndex) const {
    if (FEditBar)
        APainter->fillRect(AOption.rect, WinColor(TFormUIBase().LightYellowColor));
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
}

bool TCellColorDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView,
                                   const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    if (FTip && AEvent && AEvent->type() == QEvent::ToolTip) {
        if (const QString tip = FTip(AIndex); !tip.isEmpty()) {
            QToolTip::showText(AEvent->globalPos(), tip, AView);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
}

void TCellColorDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (FText)
        AOption->text = FText(AIndex);
    if (!FRule)
        return;
    const QColor color = FRule(AIndex);
    if (color.isValid()) {
        AOption->palette.setColor(QPalette::Text, color);
        AOption->palette.setColor(QPalette::HighlightedText, color);
    }
}

} // namespace tessaro

namespace tessaro {

void SetDateColumn(QTableView* AView, int AColumn, bool ADateOnly) {
    if (!AView || AColumn < 0)
        return;
    auto* delegate = new TCellColorDelegate({}, AView);
    delegate->SetTextRule([ADateOnly](const QModelIndex& AIndex) {
        const QVariant value = AIndex.data();
        if (value.typeId() != QMetaType::QDateTime && value.typeId() != QMetaType::QDate)
            return value.toString();
        const QDateTime at = value.toDateTime();
        return at.toString(ADateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
    AView->setItemDelegateForColumn(AColumn, delegate);
}

} // namespace tessaro
