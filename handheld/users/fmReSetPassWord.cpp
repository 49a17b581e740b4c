/*
 * Asks twice for a new password and applies it to the users listed in UserIds, which the opener
 * must set before the dialog runs. The OK click checks both texts, then calls the virtual
 * ApplyPassWord, so the platform and handheld dialogs share layout and flow but differ in where
 * the password goes and in which form.
 */
#include "users/fmReSetPassWord.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "text/PassDigest.h"
#include "users/PDAUserRules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

TfrmReSetPassWord::TfrmReSetPassWord(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmReSetPassWord"));
    setWindowTitle(QStringLiteral("修改密码"));
    resize(420, 210);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(20, 8, 20, 8);
    auto* grid = new QGridLayout();
    const auto edit = [&](const QString& ACaption, const QString& AName, int ARow) {
        grid->addWidget(new QLabel(ACaption, frame.Body), ARow, 0);
        auto* e = new QLineEdit(frame.Body);
        e->setObjectName(AName);
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(50);
        // Lets only letters and digits be typed. The star also accepts an empty field, so
        // emptiness is left to the check on OK.
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), e));
        grid->addWidget(e, ARow, 1);
        return e;
    };
    edtNewPassWord = edit(QStringLiteral("新密码"), QStringLiteral("edtNewPassWord"), 0);
    edtConfirm = edit(QStringLiteral("密码确认"), QStringLiteral("edtConfirm"), 1);
    body->addLayout(grid);
    body->addWidget(
        new QLabel(QStringLiteral("（密码由6-50个英文字母(区分大小写)或数字组成!）"), frame.Body));
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
}

void TfrmReSetPassWord::btnOKClick() {
    bool clear = false;
    const QString password = edtNewPassWord->text();
    const QString refusal = pdauser::ResetPasswordRefusal(password, edtConfirm->text(), clear);
    // Differing entries are emptied before the message, so the user comes back to two blank
    // fields; other refusals keep the text.
    if (clear) {
        edtNewPassWord->clear();
        edtConfirm->clear();
    }
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        return;
    }
    // Blocks a second click while the change runs; the button is enabled again before either
    // message.
    btnOK->setEnabled(false);
    bool applied = false;
    try {
        applied = ApplyPassWord(password);
    } catch (const std::exception&) {
        applied = false; // the error text may carry request data; the user sees the plain failure
    }
    btnOK->setEnabled(true);
    if (!applied) {
        ShowMsgEx(QStringLiteral("修改密码失败！"), itIcoExcl, this);
        return;
    }
    ShowMsgEx(QStringLiteral("修改密码成功。"), itIcoOk, this);
    done(6);
}

bool TfrmReSetPassWord::ApplyPassWord(const QString& APassWord) {
    // Passes on the getPass result, not the typed text. Without the access object this counts as a
    // failure.
    return UserManagerAccess && UserManagerAccess->ReSetPassWord(UserIds, getPass(APassWord));
}

TfrmPDAReSetPassWord::TfrmPDAReSetPassWord(QWidget* AOwner) : TfrmReSetPassWord(AOwner) {
    setObjectName(QStringLiteral("frmPDAReSetPassWord"));
}

bool TfrmPDAReSetPassWord::ApplyPassWord(const QString& APassWord) {
    // Hands over the password as typed, without the getPass step of the base class.
    return PDAUserAccess && PDAUserAccess->PDAUpdateUserPassWord(UserIds, APassWord);
}

} // namespace tessaro
