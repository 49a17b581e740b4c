/*
 * Paints and runs a title bar that stands in for the system's own. It fills the given panel, tiles
 * a header picture over a plain background and keeps its buttons lined up at the right edge.
 * Button clicks go to handlers supplied by the window, while dragging and double clicks act on the
 * window directly. Without a window, the mouse handlers do nothing.
 */
#include "caption/CaptionImg.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tessaro {

TCaptionImg::TCaptionImg(QWidget* APanel, QWidget* AForm) : QWidget(APanel), FForm(AForm), FFormUI(AForm) {
    setObjectName(QStringLiteral("CaptionImg"));
    if (APanel) {
        // A panel that already has a layout keeps it, with its margins set to zero; otherwise a
        // new one is made.
        auto* layout = APanel->layout() ? APanel->layout() : new QVBoxLayout(APanel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
    }
    const auto makeButton = [this](TImgType AType, const QString& AName, const QString& ATip) {
        auto* button = new QPushButton(this);
        button->setObjectName(AName);
        button->setFlat(true);
        button->setToolTip(ATip);
        button->setFocusPolicy(Qt::NoFocus);
        FFormUI.LoadImg(button, AType);
        // An icon size of 20 by 20 gives a button of 24 by 24; without a valid icon size the
        // button is 28 by 24.
        button->setFixedSize(button->iconSize().isValid() ? button->iconSize() + QSize(4, 4) : QSize(28, 24));
        return button;
    };
    btnSet = makeButton(itMainSet, QStringLiteral("btnSet"), QStringLiteral("设置"));
    btnMin = makeButton(itMainMin, QStringLiteral("btnMin"), QStringLiteral("最小化"));
    btnMax = makeButton(itMainMax, QStringLiteral("btnMax"), QStringLiteral("最大化"));
    btnClose = makeButton(itMainClose, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    btnMin->hide();
    btnMax->hide();
    QObject::connect(btnMin, &QPushButton::clicked, this, [this] {
        if (FOnMinClick)
            FOnMinClick();
    });
    QObject::connect(btnMax, &QPushButton::clicked, this, [this] {
        if (FOnMaxClick)
            FOnMaxClick();
    });
    // The handler is looked up at the click, so it may be assigned after construction, and an
    // unset one is skipped.
    QObject::connect(btnSet, &QPushButton::clicked, this, [this] {
        if (OnSetClick)
            OnSetClick();
    });
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] {
        if (OnCloseClick)
            OnCloseClick();
    });
}

bool TCaptionImg::CreateHeader(const QString& AFileName) {
    // The label only serves to receive the picture from LoadPictureFile; the pixmap is then taken
    // from it.
    QLabel probe;
    const bool loaded = LoadPictureFile(&probe, AFileName, QStringLiteral("CreateHeader"));
    // A failed load also drops an earlier header, leaving the plain background.
    FHeader = loaded ? probe.pixmap() : QPixmap();
    if (loaded)
        setMinimumHeight(std::min(FHeader.height(), 131));
    update();
    return loaded;
}

void TCaptionImg::FormPaint(QPainter& APainter) {
    FOutline.FormPaint(FForm, APainter);
}

void TCaptionImg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), WinColor(FormBTColor));
    // The null check also protects the loop: a null pixmap has width 0, so x would never advance.
    // A bar of 1000 with a picture of 300 draws at 0, 300, 600 and 900, the last one cut off.
    if (!FHeader.isNull())
        for (int x = 0; x < width(); x += FHeader.width())
            painter.drawPixmap(x, 0, FHeader);
}

void TCaptionImg::ShowSizeButtons(std::function<void()> AOnMinClick, std::function<void()> AOnMaxClick) {
    FOnMinClick = std::move(AOnMinClick);
    FOnMaxClick = std::move(AOnMaxClick);
    btnMin->show();
    btnMax->show();
    PlaceButtons();
}

void TCaptionImg::PlaceButtons() {
    // Right to left: close, maximise, minimise (when shown), settings.
    int right = width() - 4;
    for (QPushButton* button : {btnClose, btnMax, btnMin, btnSet}) {
        // isHidden tells whether the button itself was hidden, so the placing also works before
        // the window is on screen. In a bar of 800 with buttons 24 wide, close goes to 772 and the
        // next shown button to 746.
        if (button->isHidden())
            continue;
        button->move(right - button->width(), 2);
        right = button->x() - 2;
    }
}

void TCaptionImg::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    PlaceButtons();
}

void TCaptionImg::mousePressEvent(QMouseEvent* AEvent) {
    if (!FForm || AEvent->button() != Qt::LeftButton || FForm->isMaximized())
        return;
    // The window system moves the window if it can. Otherwise the offset from the window's corner
    // to the pointer is kept, and mouseMoveEvent does the moving.
    if (FForm->windowHandle() && FForm->windowHandle()->startSystemMove())
        return;
    FDragOffset = AEvent->globalPosition().toPoint() - FForm->frameGeometry().topLeft();
}

void TCaptionImg::mouseMoveEvent(QMouseEvent* AEvent) {
    // A null offset means that no manual drag has been prepared.
    if (FForm && (AEvent->buttons() & Qt::LeftButton) && !FDragOffset.isNull())
        FForm->move(AEvent->globalPosition().toPoint() - FDragOffset);
}

void TCaptionImg::mouseDoubleClickEvent(QMouseEvent*) {
    if (!FForm)
        return;
    if (FForm->isMaximized())
        FForm->showNormal();
    else
        FForm->showMaximized();
}

} // namespace tessaro
