/*
 * Shows a notice made of two texts, a message and a content text beneath it, each with its own
 * size and colour. ShowSpecialMsg creates the box, fills and styles it, and runs it modally. The
 * content text is only stored at first and reaches its label in FormShow, so it must be set before
 * the box is shown.
 */
#include "boxes/fmSpecialShowModal.h"

#include "platform/uClientComUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {
namespace {

// A size of 0 or less keeps the label's own size, and colour 0 keeps its palette, so black cannot
// be requested through 0.
void setFont(QLabel* ALabel, int ASize, TColor AColor) {
    QFont font = ALabel->font();
    if (ASize > 0)
        font.setPointSize(ASize);
    ALabel->setFont(font);
    if (AColor != 0) {
        QPalette palette = ALabel->palette();
        palette.setColor(QPalette::WindowText, WinColor(AColor));
        ALabel->setPalette(palette);
    }
}

} // namespace

TfrmSpecialShowModal::TfrmSpecialShowModal(QWidget* AOwner) : TfrmShowModal(AOwner) {
    setObjectName(QStringLiteral("frmSpecialShowModal"));
    // The message moves from the base's row into a column, where the content label below it takes
    // the spare height.
    QWidget* body = lblMessage->parentWidget();
    auto* row = qobject_cast<QHBoxLayout*>(body->layout());
    row->removeWidget(lblMessage);
    auto* column = new QVBoxLayout();
    column->addWidget(lblMessage);
    cxlblContain = new QLabel(body);
    cxlblContain->setObjectName(QStringLiteral("cxlblContain"));
    cxlblContain->setTextFormat(Qt::PlainText);
    cxlblContain->setWordWrap(true);
    column->addWidget(cxlblContain, 1);
    row->addLayout(column, 1);
}

void TfrmSpecialShowModal::FormShow() {
    TfrmShowModal::FormShow();
    cxlblContain->setText(FContain);
    // The title is set after the base's FormShow and replaces whatever title SetContent was given.
    setWindowTitle(QStringLiteral("提示"));
    lblFormTitle->setText(QStringLiteral("提示"));
}

void ShowSpecialMsg(const QString& AMsg, const QString& AContain, TImgType AIcon, int AMsgFontSize,
                    int AContainFontSize, TColor AMsgColor, TColor AContainColor, QWidget* AOwner,
                    const QString& AFurther) {
    auto box = NewForm<TfrmSpecialShowModal>(AOwner);
    box->SetContent(QStringLiteral("提示"), AMsg, AIcon);
    if (!AFurther.isEmpty())
        box->btnOk->setText(AFurther);
    box->SetContain(AContain);
    setFont(box->lblMessage, AMsgFontSize, AMsgColor);
    setFont(box->cxlblContain, AContainFontSize, AContainColor);
    // The progress pump stops handling pending messages while this box is up.
    IsMainProcessTerm = true;
    box->exec();
}

} // namespace tessaro
