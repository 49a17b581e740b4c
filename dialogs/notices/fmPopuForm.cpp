/*
 * Draws a small frameless menu by hand from an in-memory dataset and turns a click on a row into a
 * message to the main window. The constructor fills the rows and sizes the window from their
 * number; painting and mouse handling then share one row height, so the drawn cells and the rows
 * hit agree. Mouse moves change the hot row, and a release goes to RowClick, which picks its
 * action by the row's text. The window deletes itself on close, and the global QPointer turns null
 * with it.
 */
#include "notices/fmPopuForm.h"

#include "WindowMessageDispatcher.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace tessaro {

QPointer<TfrmPopuForm> frmPopuForm;

namespace {

constexpr qintptr MouseLeftDown = 0x201;

} // namespace

TfrmPopuForm::TfrmPopuForm(QWidget* AOwner)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      FRows(std::make_unique<Dataset>(
          std::vector<FieldDef>{{QStringLiteral("COMPANYTYPE"), FieldType::Integer},
                                {QStringLiteral("COMPANYNAME"), FieldType::String}})) {
    setObjectName(QStringLiteral("frmPopuForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    FRows->AppendRecord({0, QStringLiteral("  打开")});
    FRows->AppendRecord({2, QStringLiteral("  退出")});
    // Two rows give 22 * 2 + 2 = 46 pixels; the 2 leaves one pixel of border above and below the
    // cells.
    resize(110, RowHeight * FRows->RecordCount() + 2);
}

TfrmPopuForm::~TfrmPopuForm() = default;

void TfrmPopuForm::SetHotRow(int ARow) {
    if (ARow != FHotRow) {
        FHotRow = ARow;
        update();
    }
}

void TfrmPopuForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(187, 187, 187));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QIcon icons[] = {style()->standardIcon(QStyle::SP_TitleBarNormalButton),
                           style()->standardIcon(QStyle::SP_TitleBarCloseButton)};
    for (int row = 0; row < FRows->RecordCount(); ++row) {
        const QRect cell(1, 1 + row * RowHeight, width() - 2, RowHeight);
        if (row == FHotRow) {
            painter.fillRect(cell, QColor(53, 196, 240));
            painter.setPen(QPen(QColor(28, 190, 238), 2));
            painter.drawRect(cell.adjusted(2, 2, -2, -2));
        }
        const int picture = FRows->ValueAt(row, 0).toInt();
        icons[picture == 0 ? 0 : 1].paint(&painter, QRect(cell.left() + 4, cell.top() + 3, 16, 16));
        painter.setPen(row == FHotRow ? Qt::white : Qt::black);
        painter.drawText(cell.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         FRows->ValueAt(row, 1).toString());
    }
}

void TfrmPopuForm::mouseMoveEvent(QMouseEvent* AEvent) {
    // The one-pixel border comes off first: y 23 gives 22 / 22 = row 1, while y 45 gives 44 / 22 =
    // 2, past the last row, and becomes -1.
    const int row = (AEvent->position().toPoint().y() - 1) / RowHeight;
    SetHotRow(row >= 0 && row < FRows->RecordCount() ? row : -1);
}

void TfrmPopuForm::leaveEvent(QEvent*) {
    SetHotRow(-1);
}

void TfrmPopuForm::mouseReleaseEvent(QMouseEvent* AEvent) {
    const int row = (AEvent->position().toPoint().y() - 1) / RowHeight;
    if (row >= 0 && row < FRows->RecordCount())
        RowClick(row);
}

void TfrmPopuForm::RowClick(int ARow) {
    // The captions carry two leading blanks, so they match only when trimmed; a caption changed in
    // the constructor must change here too.
    const QString text = FRows->ValueAt(ARow, 1).toString().trimmed();
    const THandle main = MainFormHandle.load();
    if (text == QStringLiteral("打开")) {
        SendWindowMessage(main, {WM_TRAY_NOTIFY, 0, MouseLeftDown, std::nullopt, std::nullopt});
        close();
    } else if (text == QStringLiteral("退出")) {
        close();
        PostWindowMessage(main, WM_APP_EXIT_OR_UPDATE, 1);
    }
}

void ShowPopuForm(int AY, int AX) {
    auto* popup = new TfrmPopuForm();
    frmPopuForm = popup;
    popup->move(AX, AY - popup->height());
    popup->show();
    popup->raise();
}

} // namespace tessaro
