/*
 * Asks for one number and closes with result 6 once it is not blank. The opener reads TableNo
 * after that result; nothing is written to the return here.
 */
#include "returns/fmPDAUpdateErpClientTableNo.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

TfrmPDAUpdateErpClientTableNo::TfrmPDAUpdateErpClientTableNo(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmPDAUpdateErpClientTableNo"));
    setWindowTitle(QStringLiteral("修改单号"));
    resize(340, 150);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QHBoxLayout(frame.Body);
    body->setContentsMargins(16, 8, 16, 8);
    body->addWidget(new QLabel(QStringLiteral("单号"), frame.Body));
    edtTableNo = new QLineEdit(frame.Body);
    edtTableNo->setObjectName(QStringLiteral("edtTableNo"));
    body->addWidget(edtTableNo, 1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // Enter only moves the focus to the button; the number is neither checked nor taken until
    // btnOKClick runs.
    connect(edtTableNo, &QLineEdit::returnPressed, btnOK, [this] { btnOK->setFocus(); });
}

void TfrmPDAUpdateErpClientTableNo::FormShow() {
    TfrmNormalForm::FormShow();
    lblFormTitle->setText(windowTitle());
}

void TfrmPDAUpdateErpClientTableNo::btnOKClick() {
    const QString number = edtTableNo->text().trimmed();
    // Spaces alone count as blank, because the text is trimmed first. The dialog stays open and
    // TableNo keeps its former value.
    if (number.isEmpty()) {
        ShowMsgEx(QStringLiteral("单号不能为空。"), itIcoExcl, this);
        return;
    }
    // Set before done(), so the number is there when the opener continues.
    TableNo = number;
    done(6);
}

} // namespace tessaro
