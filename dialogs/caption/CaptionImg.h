#pragma once

#include "ui/uFormUIUtils.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class QPushButton;

namespace tessaro {

/// The custom title bar of a borderless window: the header picture, a settings and a close button, and
/// minimise and maximise buttons for the windows that ask for them; dragging it moves the window, a
/// double click toggles maximised state.
class TCaptionImg : public QWidget {
public:
    /// Fills the panel; AForm is the window it serves.
    TCaptionImg(QWidget* APanel, QWidget* AForm);

    /// Loads the header picture (drawn repeated across the bar); false (logged) when it cannot be read.
    bool CreateHeader(const QString& AFileName);
    /// Draws the window's rounded outline; call from the window's paint event.
    void FormPaint(QPainter& APainter);

    /// Shows the minimise and maximise buttons, which run the two handlers.
    void ShowSizeButtons(std::function<void()> AOnMinClick, std::function<void()> AOnMaxClick);

    QPushButton* btnSet = nullptr;
    QPushButton* btnMin = nullptr;
    QPushButton* btnMax = nullptr;
    QPushButton* btnClose = nullptr;
    std::function<void()> OnCloseClick;
    std::function<void()> OnSetClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    void PlaceButtons();

    QWidget* FForm;
    std::function<void()> FOnMinClick;
    std::function<void()> FOnMaxClick;
    TFormUI FFormUI;
    TCommonEvent FOutline;
    QPixmap FHeader;
    QPoint FDragOffset;
};

} // namespace tessaro
