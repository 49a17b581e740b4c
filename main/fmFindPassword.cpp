/*
 * Sends one of two "password.find" requests, told apart by methodType, and turns the XML reply
 * into a message. Both handlers take the same path: check the field, post through FindPassword,
 * parse the reply, then either call ShowSent or explain a known error. ShowSent swaps the input
 * widgets for the sent labels and nothing here swaps them back. A missing or unreadable reply ends
 * the attempt without a message from this dialog.
 */
#include "fmFindPassword.h"

#include "CommonXMLInfo.h"
#include "boxes/MsgBoxUtils.h"
#include "fmRegistration.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "ui/uFormUIUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kLogTitle = QStringLiteral("passwordfind");

/// "password.find" with the pairs; the reply, or nothing when none came.
std::optional<QString> FindPassword(const TRouterParams& AParams, const QString& ACaption) {
    QString reply;
    // Stays false when no post handler is installed, so that case gives the same empty result as a
    // failed post.
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("password.find"), AParams, reply, ok, true);
    if (!ok)
        return std::nullopt;
    // Logged before the callers parse it, so a reply that turns out not to be XML is still on
    // record.
    CreateLogInfoNoSql(kLogTitle, kLogTitle, ACaption, reply);
    return reply;
}

} // namespace

TfrmFindPassword::TfrmFindPassword(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmFindPassword"));
    setWindowTitle(QStringLiteral("找回密码或用户名"));
    lblFormTitle->setText(QStringLiteral("找回密码或用户名"));
    cxtxtdtUserName = new QLineEdit(this);
    cxtxtdtUserName->setObjectName(QStringLiteral("cxtxtdtUserName"));
    cxtxtdtEmail = new QLineEdit(this);
    cxtxtdtEmail->setObjectName(QStringLiteral("cxtxtdtEmail"));
    btnFindPassword = new QPushButton(QStringLiteral("提交"), this);
    btnFindPassword->setObjectName(QStringLiteral("btnFindPassword"));
    // Neither submit button is auto-default, so Enter in one field cannot send the request that
    // belongs to the other.
    btnFindPassword->setAutoDefault(false);
    btnFindUserName = new QPushButton(QStringLiteral("提交"), this);
    btnFindUserName->setObjectName(QStringLiteral("btnFindUserName"));
    btnFindUserName->setAutoDefault(false);
    auto* groupPassword = new QLabel(QStringLiteral("找回密码"), this);
    auto* groupUserName = new QLabel(QStringLiteral("找回用户名"), this);
    auto* labelUserName = new QLabel(QStringLiteral("请输入用户名"), this);
    auto* labelEmail = new QLabel(QStringLiteral("请输入邮箱"), this);
    for (QLabel* group : {groupPassword, groupUserName}) {
        QFont bold = group->font();
        bold.setBold(true);
        group->setFont(bold);
    }
    lblSent = new QLabel(QStringLiteral("邮件发送成功！"), this);
    lblSent->setObjectName(QStringLiteral("lblSent"));
    QFont big = lblSent->font();
    big.setBold(true);
    // The size is relative to the dialog font: a 9 point font gives a 13 point heading.
    big.setPointSize(big.pointSize() + 4);
    lblSent->setFont(big);
    lblSentNote = new QLabel(
        QStringLiteral("   系统已经给您的注册邮箱发送了一封邮件，请查收邮件。并在12个小时内根据邮件"
                       "提示重置密码或获得用户名"),
        this);
    lblSentNote->setObjectName(QStringLiteral("lblSentNote"));
    lblSentNote->setWordWrap(true);
    lblSent->hide();
    lblSentNote->hide();

    // Both fields take their character rules from the registration form, which keeps the two
    // dialogs in step.
    TfrmRegistration::KeepAccepted(cxtxtdtUserName, TfrmRegistration::TCharRule::UserName);
    TfrmRegistration::KeepAccepted(cxtxtdtEmail, TfrmRegistration::TCharRule::EMail);

    auto* grid = new QGridLayout;
    grid->addWidget(groupPassword, 0, 0, 1, 3);
    grid->addWidget(labelUserName, 1, 0);
    grid->addWidget(cxtxtdtUserName, 1, 1);
    grid->addWidget(btnFindPassword, 1, 2);
    grid->addWidget(groupUserName, 2, 0, 1, 3);
    grid->addWidget(labelEmail, 3, 0);
    grid->addWidget(cxtxtdtEmail, 3, 1);
    grid->addWidget(btnFindUserName, 3, 2);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 16);
    layout->addWidget(lblFormTitle);
    layout->addLayout(grid);
    layout->addWidget(lblSent);
    layout->addWidget(lblSentNote);
    layout->addStretch();
    resize(480, 260);
    // ShowSent hides exactly these widgets, so an input or caption added to the grid must be
    // listed here too or it would stay visible beside the sent text.
    FInputs = {groupPassword,   groupUserName, labelUserName,   labelEmail,
               cxtxtdtUserName, cxtxtdtEmail,  btnFindPassword, btnFindUserName};

    QObject::connect(btnFindPassword, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnFindPasswordClick"), [this] { btnFindPasswordClick(); });
    });
    QObject::connect(btnFindUserName, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnFindUserNameClick"), [this] { btnFindUserNameClick(); });
    });
}

void TfrmFindPassword::FormShow() {
    // The base class goes first; the account look is then applied on top, and the focus is set
    // last.
    TfrmNormalForm::FormShow();
    TfrmRegistration::ApplyAccountLook(*this);
    cxtxtdtUserName->setFocus();
}

// The labels are shown in the space the inputs give up, and FSent lets the opener see that a
// request went through.
void TfrmFindPassword::ShowSent() {
    for (QWidget* input : FInputs)
        input->hide();
    lblSent->show();
    lblSentNote->show();
    FSent = true;
}

void TfrmFindPassword::btnFindPasswordClick() {
    // The guard object lives until the method returns, so it covers the request and the message
    // boxes on every way out, early returns included.
    const TDisabledWhile enable(btnFindPassword);
    const QString name = cxtxtdtUserName->text().trimmed();
    if (name.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n请输入用户名！"), itIcoExcl, nullptr, kTitle);
        return;
    }
    TRouterParams params;
    // "1" asks for the password route and goes with userName; btnFindUserNameClick sends "2" with
    // email.
    params.Add(QStringLiteral("methodType"), QStringLiteral("1"));
    params.Add(QStringLiteral("userName"), name);
    const std::optional<QString> reply = FindPassword(params, QStringLiteral("用户找回密码"));
    if (!reply)
        return;
    try {
        // The parse can raise EXmlParseError, which the handler below swallows. The template
        // argument names the error type that ErrorAs asks for further down.
        const TFindPwdInfo info(*reply, ErrorClass<TFindPwdInfoErr>);
        if (info.IsSuccess()) {
            // A success without an address is not reported: the dialog stays in its input state
            // and FEmail keeps its earlier value.
            const QString email = info.GetEmail().trimmed();
            if (email.isEmpty())
                return;
            FEmail = email;
            ShowMsgEx(QStringLiteral("\r\n请到您的邮箱") + email + QStringLiteral("找回新密码。"), itIcoOk,
                      nullptr, kTitle);
            ShowSent();
            return;
        }
        // The pointer is tested before use because the reply may carry no error of this type. An
        // error that is neither of the two known kinds produces no message.
        const auto* error = info.ErrorAs<TFindPwdInfoErr>();
        if (error && error->InvalidUserName())
            ShowMsgEx(QStringLiteral("\r\n用户名不存在，请确认您输入的用户名是否正确！"), itIcoExcl, nullptr,
                      kTitle);
        else if (error && error->NotAdminUser())
            ShowMsgEx(QStringLiteral("\r\n您输入的用户名不是管理员，请联系管理员找回密码！"), itIcoExcl,
                      nullptr, kTitle);
    } catch (const EXmlParseError&) {
        // Not a reply: nothing to report.
    }
}

// Follows btnFindPasswordClick, with an extra check of the address format before anything is sent.
void TfrmFindPassword::btnFindUserNameClick() {
    const TDisabledWhile enable(btnFindUserName);
    const QString email = cxtxtdtEmail->text().trimmed();
    if (email.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n请输入您的注册邮箱！"), itIcoExcl, nullptr, kTitle);
        return;
    }
    // EMailProblem returns a description of what is wrong, so an empty string means the address is
    // acceptable.
    if (!TfrmRegistration::EMailProblem(email).isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n填写有误，请输入正确的电子邮件地址！"), itIcoExcl, nullptr, kTitle);
        return;
    }
    TRouterParams params;
    params.Add(QStringLiteral("methodType"), QStringLiteral("2"));
    params.Add(QStringLiteral("email"), email);
    const std::optional<QString> reply = FindPassword(params, QStringLiteral("找回用户名"));
    if (!reply)
        return;
    try {
        const TCommResponseInfo info(*reply, ErrorClass<TCommResponseInfoErr>);
        if (info.IsSuccess()) {
            // Two tests must pass here: the reply has to be a success, and its content has to
            // confirm the operation. If only the first holds, the method returns with no message
            // and the inputs stay.
            if (!info.CheckSuccessful())
                return;
            ShowMsgEx(QStringLiteral("\r\n请到您的邮箱找回用户名。"), itIcoOk, nullptr, kTitle);
            ShowSent();
            return;
        }
        // As on the password route, only the two known errors get a message; others pass silently.
        const auto* error = info.ErrorAs<TCommResponseInfoErr>();
        if (error && error->InvalidEmail())
            ShowMsgEx(QStringLiteral("\r\n邮箱不存在，请确认您输入的邮箱是否正确！"), itIcoExcl, nullptr,
                      kTitle);
        else if (error && error->NotAdminEmail())
            ShowMsgEx(QStringLiteral("\r\n您输入的邮箱不是管理员邮箱，请联系管理员找回用户名！"), itIcoExcl,
                      nullptr, kTitle);
    } catch (const EXmlParseError&) {
        // Not a reply: nothing to report.
    }
}

} // namespace tessaro
