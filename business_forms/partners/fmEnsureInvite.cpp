/*
 * Adapts the joint detail dialog into a confirmation for an invite code: the base lays out both
 * suppliers, and this class changes the captions, shows the OK button and hides the rows about an
 * existing joint. Pressing OK sends the code to the platform in a form job and closes the dialog
 * with the outcome as its modal result. The caller sets InviteCode before the dialog is run.
 */
#include "partners/fmEnsureInvite.h"

#include "boxes/MsgBoxUtils.h"
#include "business/TFactoryCorvell.h"
#include "forms/FormGuard.h"
#include "threads/FormJobThread.h"

#include <QLabel>
#include <QPushButton>

namespace tessaro {

// Looks at the first code alone, ignoring case; an empty list gives the general text.
QString EnsureInviteFailureText(const QStringList& AErrorCodes) {
    if (!AErrorCodes.isEmpty() &&
        AErrorCodes.first().compare(QStringLiteral("isv.fellow-add-service-error:HAS_BUSINESS_CODE"),
                                    Qt::CaseInsensitive) == 0)
        return QStringLiteral("对接失败，该商家已对接过，不能重复对接！");
    return QStringLiteral("对接失败！");
}

TfrmEnsureInvite::TfrmEnsureInvite(QWidget* AOwner) : TfrmJointDetail(AOwner) {
    setObjectName(QStringLiteral("frmEnsureInvite"));
    setWindowTitle(QStringLiteral("确定邀请"));
    IsFactory = true;
    btnOK->show();
    btnClose->setText(QStringLiteral("取消"));
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// The base runs first so that the captions and hidden labels set here are the ones that remain.
void TfrmEnsureInvite::FormShow() {
    TfrmJointDetail::FormShow();
    lblFormTitle->setText(QStringLiteral("对接供应商"));
    lblNetCaption->setText(QStringLiteral("该邀请码是以下供应商发送的:"));
    lblLocalCaption->setText(QStringLiteral("确定和本地的供应商匹配?"));
    for (QLabel* label : {lblState, lblTime, lblPersonCaption, lblPerson})
        label->hide();
    btnOK->setFocus();
}

void TfrmEnsureInvite::btnOKClick() {
    const TFormAction action(this, QStringLiteral("btnOKClick"));
    if (!action.Started())
        return;
    const TButtonsOff off(this);
    // Without a code nothing is sent, and the dialog stays open without a message.
    if (InviteCode.isEmpty())
        return;
    bool joined = false;
    QStringList codes;
    const QString code = InviteCode;
    // The lambda writes joined and codes by reference and both are read on the next lines, so the
    // job has to be finished when RunFormJob returns.
    RunFormJob(QStringLiteral("确定对接"), [&] { joined = FactoryBussiness->EnsureInvite(code, codes); });
    if (joined) {
        ShowMsgEx(QStringLiteral("对接成功。"), itIcoOk, this);
        done(6);
    } else {
        ShowMsgEx(EnsureInviteFailureText(codes), itIcoExcl, this);
        done(7);
    }
}

} // namespace tessaro
