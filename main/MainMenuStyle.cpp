/*
 * Paints menu entries in the program's own look and leaves the other control elements to Fusion.
 * sizeFromContents sets the room an entry gets and drawControl fills it: background, highlight
 * with frame, icon, caption and shortcut, in that order, because each is painted over the one
 * before.
 */
#include "MainMenuStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace tessaro {

const QColor TMainMenuStyle::FrameColor = QColor(28, 190, 238);

// A proxy of a style of its own: a proxy over the application's style would take that style over.
TMainMenuStyle::TMainMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TMainMenuStyle::drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                 const QWidget* AWidget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    // The cast gives null when the option is not a menu item, so such a call goes to the base
    // style as well.
    if (AElement != CE_MenuItem || !item) {
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
        return;
    }
    // Pen, brush and font are changed below, so every way out from here on has to restore the
    // painter.
    APainter->save();
    const QRect entry = item->rect;
    APainter->fillRect(entry, item->palette.color(QPalette::Base));
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        APainter->setPen(QPen(item->palette.color(QPalette::Mid), 1, Qt::DashLine));
        const int y = entry.center().y();
        APainter->drawLine(entry.left() + 4, y, entry.right() - 4, y);
        APainter->restore();
        return;
    }
    // A disabled entry under the pointer gets no highlight, so it does not look as if it could be
    // chosen.
    const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
    if (selected) {
        APainter->fillRect(entry, item->palette.color(QPalette::Highlight));
        APainter->setPen(QPen(FrameColor, 2));
        APainter->setBrush(Qt::NoBrush);
        // A pen of width 2 reaches 1 pixel to each side of its line. Moved in by 1, the frame of a
        // 100 by 20 entry runs from 1 to 99 and from 1 to 19 and stays inside the entry.
        APainter->drawRect(QRectF(entry).adjusted(1, 1, -1, -1));
    }
    const int iconSize = pixelMetric(PM_SmallIconSize, AOption, AWidget);
    // Centred in height: a 16-pixel icon in a 25-pixel entry starts 4 pixels below the top.
    const QRect iconRect(entry.left() + 4, entry.top() + (entry.height() - iconSize) / 2, iconSize, iconSize);
    if (!item->icon.isNull())
        item->icon.paint(APainter, iconRect, Qt::AlignCenter,
                         (item->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled);
    const QColor text = selected ? QColor(Qt::white)
                        : (item->state & State_Enabled)
                            ? item->palette.color(QPalette::Text)
                            : item->palette.color(QPalette::Disabled, QPalette::Text);
    APainter->setPen(text);
    APainter->setFont(item->font);
    // The icon's place is kept even when there is none, so all captions line up. With a 16-pixel
    // icon the text starts 23 pixels from the left edge of the entry.
    const QRect textRect = entry.adjusted(iconRect.right() + 4 - entry.left(), 0, -4, 0);
    // Qt puts the shortcut after a tab: "Open\tCtrl+O" gives "Open" on the left and "Ctrl+O" on
    // the right. Only the caption has its mnemonic sign interpreted.
    const QStringList parts = item->text.split(u'\t');
    APainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                       parts.value(0));
    if (parts.size() > 1)
        APainter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, parts.value(1));
    APainter->restore();
}

// Separators and other contents keep the base size. An entry gets at least EntryWidth and 5 pixels
// more height, so a base height of 20 becomes 25.
QSize TMainMenuStyle::sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                                       const QWidget* AWidget) const {
    QSize size = QProxyStyle::sizeFromContents(AType, AOption, ASize, AWidget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    if (AType != CT_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator)
        return size;
    // A caption longer than an entry widens the menu rather than being cut.
    return QSize(std::max(EntryWidth, size.width()), size.height() + 5);
}

} // namespace tessaro
