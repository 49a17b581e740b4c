/*
 * Builds the question box: icon at the left, message and grey note at the right, confirm and
 * refuse buttons below. The buttons close the form with 6 or 7, which ExecMsgBox hands back to
 * ShowMsgBox. SetContent fills the box before it is shown, and SetButtonCaptions changes only the
 * wording, not the results.
 */
#include "boxes/fmMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tessaro {

TfrmMessageBox::TfrmMessageBox(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmMessageBox"));
    setMinimumSize(380, 180);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QGridLayout(frame.Body);
    body->setContentsMargins(20, 6, 20, 6);
    body->setHorizontalSpacing(14);
    imgIcon = AddBoxIcon(frame.Body);
    // Spans the rows of message and note, so a tall icon does not push the two texts apart.
    body->addWidget(imgIcon, 0, 0, 2, 1, Qt::AlignTop);
    lblMessage = AddBoxText(frame.Body, QStringLiteral("lblMessage"));
    body->addWidget(lblMessage, 0, 1);
    lblNote = AddBoxText(frame.Body, QStringLiteral("lblNote"));
    QPalette notePalette = lblNote->palette();
    notePalette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    lblNote->setPalette(notePalette);
    body->addWidget(lblNote, 1, 1);
    // The empty third row takes the spare height and keeps the texts at the top.
    body->setRowStretch(2, 1);
    btnOk = AddBoxButton(*this, frame, QStringLiteral("确定"), 6, QStringLiteral("btnOk"));
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // Enter confirms the question.
    btnOk->setDefault(true);
}

void TfrmMessageBox::SetContent(const QString& ATitle, const QString& AText, const QString& ANote,
                                TImgType AIcon) {
    setWindowTitle(ATitle);
    lblFormTitle->setText(ATitle);
    FText = AText;
    FIcon = AIcon;
    lblMessage->setText(AText);
    lblNote->setText(ANote);
    // A hidden label takes no space, so a box without a note shows no gap.
    lblNote->setVisible(!ANote.isEmpty());
    FormUI().LoadImgToImg(imgIcon, AIcon);
}

void TfrmMessageBox::SetButtonCaptions(const QString& AConfirm, const QString& ARefuse) {
    btnOk->setText(AConfirm);
    btnCancel->setText(ARefuse);
}

} // namespace tessaro
