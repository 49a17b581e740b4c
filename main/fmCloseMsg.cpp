/*
 * Extends the message box with two radio buttons and a check box, placed in the grid that already
 * holds the message. The caller sets DoNotAskAgain and CloseTypeText before Execute, FormShow
 * loads them into the controls, and done writes the answers back when the result is 6.
 */
#include "fmCloseMsg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmCloseMsg::TfrmCloseMsg(QWidget* AOwner) : TfrmMessageBox(AOwner) {
    setObjectName(QStringLiteral("frmCloseMsg"));
    setWindowTitle(QStringLiteral("关闭提示"));
    // The cast is unchecked: the message label's parent must keep a QGridLayout, with rows 2 and 3
    // of column 1 free.
    auto* body = static_cast<QGridLayout*>(lblMessage->parentWidget()->layout());
    cxrgControl = new QGroupBox(lblMessage->parentWidget());
    cxrgControl->setObjectName(QStringLiteral("cxrgControl"));
    cxrgControl->setFlat(true);
    auto* radios = new QVBoxLayout(cxrgControl);
    cxrgControlItems = new QButtonGroup(cxrgControl);
    const QString captions[] = {QStringLiteral("最小化到托盘，不退出程序"), QStringLiteral("退出程序")};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(captions[i], cxrgControl);
        radio->setObjectName(QStringLiteral("cxrgControl%1").arg(i));
        // The button id is the value reported in CloseType, so the order of the captions fixes the
        // meaning of stored choices.
        cxrgControlItems->addButton(radio, i);
        radios->addWidget(radio);
    }
    cxrgControlItems->button(0)->setChecked(true);
    body->addWidget(cxrgControl, 2, 1);
    cxchkIsShow = new QCheckBox(QStringLiteral("下次不再提醒"), lblMessage->parentWidget());
    cxchkIsShow->setObjectName(QStringLiteral("cxchkIsShow"));
    body->addWidget(cxchkIsShow, 3, 1);
    body->setRowStretch(2, 0);
    body->setRowStretch(4, 1);
    setMinimumSize(380, 240);
}

void TfrmCloseMsg::SetTitleAndText(const QString& ATitle, const QString& AText) {
    SetContent(ATitle, AText, QString(), itIcoQues);
}

void TfrmCloseMsg::FormShow() {
    TfrmMessageBox::FormShow();
    cxchkIsShow->setChecked(DoNotAskAgain);
    bool ok = false;
    // "1" selects the second entry; "abc" fails to convert and "5" has no button, so both leave
    // the current selection alone.
    const int index = CloseTypeText.trimmed().toInt(&ok);
    if (!CloseTypeText.trimmed().isEmpty() && ok && cxrgControlItems->button(index))
        cxrgControlItems->button(index)->setChecked(true);
    lblFormTitle->setText(QStringLiteral("关闭提示"));
}

void TfrmCloseMsg::done(int AResult) {
    // The fields are filled before the base class ends the dialog, so they are ready when Execute
    // returns; other results leave them as they were.
    if (AResult == 6) {
        CloseType = cxrgControlItems->checkedId() < 0 ? 0 : cxrgControlItems->checkedId();
        DoNotAskAgain = cxchkIsShow->isChecked();
    }
    TfrmMessageBox::done(AResult);
}

int TfrmCloseMsg::Execute() {
    return exec();
}

} // namespace tessaro
