/*
 * Assembles a notice box from the shared box parts: an icon beside the text, and two buttons that
 * report 6 and 7. SetContent and SetTexts can refill the same box at any time, as they only write
 * to widgets the constructor made.
 */
#include "boxes/fmShowModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tessaro {

TfrmShowModal::TfrmShowModal(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmShowModal"));
    setMinimumSize(360, 170);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QHBoxLayout(frame.Body);
    body->setContentsMargins(20, 6, 20, 6);
    body->setSpacing(14);
    imgIcon = AddBoxIcon(frame.Body);
    body->addWidget(imgIcon, 0, Qt::AlignTop);
    lblMessage = AddBoxText(frame.Body, QStringLiteral("lblMessage"));
    body->addWidget(lblMessage, 1);
    btnOk = AddBoxButton(*this, frame, QStringLiteral("确定"), 6, QStringLiteral("btnOk"));
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // One button is the normal case: the refuse button appears when SetTexts gives it a caption,
    // and a later empty caption hides it again.
    btnCancel->hide();
    btnOk->setDefault(true);
}

void TfrmShowModal::SetContent(const QString& ATitle, const QString& AText, TImgType AIcon) {
    setWindowTitle(ATitle);
    lblFormTitle->setText(ATitle);
    FText = AText;
    FIcon = AIcon;
    lblMessage->setText(AText);
    FormUI().LoadImgToImg(imgIcon, AIcon);
}

void TfrmShowModal::SetTexts(const QString& AFirst, const QString& ASecond) {
    btnOk->setText(AFirst);
    btnCancel->setText(ASecond);
    btnCancel->setVisible(!ASecond.isEmpty());
}

} // namespace tessaro
