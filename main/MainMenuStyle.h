#pragma once

#include <QProxyStyle>

namespace tessaro {

/// The look of the main window's drop-down menus: the selected entry in white text on the window's
/// highlight colour inside a two-pixel frame, a dashed line for a separator, the entry's picture at the
/// left, entries at least 120 pixels wide and 5 pixels higher than their text.
class TMainMenuStyle : public QProxyStyle {
public:
    static const QColor FrameColor;
    static constexpr int EntryWidth = 120;

    TMainMenuStyle();

    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget = nullptr) const override;
    QSize sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                           const QWidget* AWidget = nullptr) const override;
};

} // namespace tessaro
