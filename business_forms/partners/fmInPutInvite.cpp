/*
 * Checks a typed invite code, fetches the company that issued it and has a second dialog confirm
 * the pairing with the local supplier. The opener sets StepMode and LocalSupplier before the form
 * is shown, because FormShow reads them to choose the title and fill the supplier panel.
 * btnOKClick then runs check, lookup and confirmation in that order. NetCompanyId and
 * NetCompanyName are filled just before closing with 6, so they mean nothing after any other
 * result.
 */
#include "partners/fmInPutInvite.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TFactoryCorvell.h"
#include "partners/fmEnsureInvite.h"
#include "threads/FormJobThread.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// Both bounds are inclusive and apply to the trimmed text: "  AB12  " counts as 4 characters and
// is refused, while 6 and 20 characters pass.
QString InviteCodeCheck(const QString& ACode) {
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("邀请码不能为空！");
    if (code.size() < 6 || code.size() > 20)
        return QStringLiteral("您输入的邀请码不是6-20位之间，请重新输入！");
    return {};
}

TfrmInPutInvite::TfrmInPutInvite(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmInPutInvite"));
    setWindowTitle(QStringLiteral("输入邀请码"));
    resize(440, 300);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(16, 8, 16, 8);
    pnlLocal = new QWidget(frame.Body);
    pnlLocal->setObjectName(QStringLiteral("pnlLocal"));
    auto* local = new QFormLayout(pnlLocal);
    local->addRow(new QLabel(QStringLiteral("选择的本地供应商"), pnlLocal));
    lblLocalName = AddValueLabel(pnlLocal, QStringLiteral("lblLocalName"));
    lblLocalLinkman = AddValueLabel(pnlLocal, QStringLiteral("lblLocalLinkman"));
    lblLocalTel = AddValueLabel(pnlLocal, QStringLiteral("lblLocalTel"));
    local->addRow(QStringLiteral("名  称："), lblLocalName);
    local->addRow(QStringLiteral("联系人："), lblLocalLinkman);
    local->addRow(QStringLiteral("电  话："), lblLocalTel);
    body->addWidget(pnlLocal);
    body->addWidget(new QLabel(QStringLiteral("请输入供应商的6-20位邀请码"), frame.Body));
    edtCode = new QLineEdit(frame.Body);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    // Longer input is cut at 20 characters, blanks included, so from this box a non-empty code can
    // be refused just for being too short.
    edtCode->setMaxLength(20);
    body->addWidget(edtCode);
    auto* note = new QLabel(
        QStringLiteral("只有输入供应商的邀请码才能和供应商进行对接，邀请码由您的供应商提供"), frame.Body);
    note->setWordWrap(true);
    body->addWidget(note);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(edtCode, &QLineEdit::returnPressed, this, [this] { btnOKClick(); });
}

void TfrmInPutInvite::FormShow() {
    TfrmNormalForm::FormShow();
    const bool step = StepMode == 1;
    lblFormTitle->setText(step ? QStringLiteral("第二步：输入邀请码") : QStringLiteral("输入邀请码"));
    if (step && LocalSupplier) {
        lblLocalName->setText(LocalSupplier->companyName);
        lblLocalLinkman->setText(LocalSupplier->linkman);
        lblLocalTel->setText(LocalSupplier->telephone);
    }
    // The visibility test makes the shrinking happen once. Without it a second show would take the
    // panel's height off again.
    if (!step && pnlLocal->isVisibleTo(this)) {
        const int height = pnlLocal->sizeHint().height();
        pnlLocal->hide();
        resize(width(), this->height() - height);
    }
    edtCode->setFocus();
}

void TfrmInPutInvite::btnOKClick() {
    const QString refusal = InviteCodeCheck(edtCode->text());
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        return;
    }
    const QString code = edtCode->text().trimmed();
    TCompanyInfo issuer;
    bool known = false;
    {
        // The guard ends with this block, before the confirmation dialog opens.
        const TButtonsOff off(this);
        QStringList codes;
        RunFormJob(QStringLiteral("取邀请码对应商家信息"),
                   [&] { known = FactoryBussiness->InPutInvite(code, codes, issuer); });
    }
    // The platform's error reply was reported already.
    if (!known)
        return;
    // Trimming drops the separating blank when province or city is empty.
    issuer.extra = (issuer.provinceStr + QStringLiteral(" ") + issuer.cityStr).trimmed();
    // The confirmation works on a copy, so the opener's record is not touched. Both records live
    // on this stack frame and outlast the modal dialog that points to them.
    TCompanyInfo local = LocalSupplier ? *LocalSupplier : TCompanyInfo{};
    const auto ensure = NewForm<TfrmEnsureInvite>(this);
    ensure->NetCompany = &issuer;
    ensure->LocalCompany = &local;
    ensure->InviteCode = code;
    if (ensure->exec() == 6) {
        NetCompanyId = issuer.companyId;
        NetCompanyName = issuer.companyName;
        done(6);
    } else {
        // Declining the confirmation closes this dialog too; the user does not return to the code
        // box.
        done(7);
    }
}

} // namespace tessaro
