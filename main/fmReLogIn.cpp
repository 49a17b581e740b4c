/*
 * Takes the password again, logs in through LogInAccess and hands the new session to the rest of
 * the program. FormShow fills the user name from the stored parameters. The button and the Return
 * key in either edit then lead to imgPassClick. LogInUserName, LogInPassWord and the console
 * outlive this form, so the attempt writes to them in a fixed order before the form closes.
 */
#include "fmReLogIn.h"

#include "ApplicationConsole.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/LogInAccessUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/PassDigest.h"
#include "ui/uFormUIUtils.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

TfrmReLogIn::TfrmReLogIn(TApplicationConsole& AConsole, QWidget* AOwner)
    : TfrmNormalForm(AOwner), FConsole(AConsole) {
    setObjectName(QStringLiteral("frmReLogIn"));
    setWindowTitle(QStringLiteral("重新登录"));
    lblFormTitle->setText(QStringLiteral("重新登录"));

    cxUserName = new QLineEdit(this);
    cxUserName->setObjectName(QStringLiteral("cxUserName"));
    // Typed and pasted text alike: a user name is made of these characters only.
    cxUserName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), cxUserName));
    cxPassWord = new QLineEdit(this);
    cxPassWord->setObjectName(QStringLiteral("cxPassWord"));
    cxPassWord->setEchoMode(QLineEdit::Password);
    cxPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    imgPass = new QPushButton(QStringLiteral("登录"), this);
    imgPass->setObjectName(QStringLiteral("imgPass"));
    // A dialog presses an auto-default button on Return. The edits already start the log-in
    // through returnPressed, so one key press could otherwise start it twice.
    imgPass->setAutoDefault(false);
    imgPass->setMinimumSize(120, 30);
    imgPass->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(30, 136, 229); color: white; border: none; border-radius: 4px; } "
        "QPushButton:hover { background: rgb(66, 165, 245); } QPushButton:disabled { background: rgb(170, "
        "170, "
        "170); }"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("账 户"), cxUserName);
    fields->addRow(QStringLiteral("密 码"), cxPassWord);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 16, 28, 16);
    QFont titleFont = lblFormTitle->font();
    titleFont.setBold(true);
    lblFormTitle->setFont(titleFont);
    layout->addWidget(lblFormTitle);
    layout->addLayout(fields);
    layout->addWidget(imgPass, 0, Qt::AlignHCenter);
    resize(320, 180);

    // The edits' Return does not pass through the button, so its disabled state has to be tested
    // here. That keeps a second attempt from starting while imgPassClick still holds the button.
    const auto click = [this] {
        if (imgPass->isEnabled())
            RunGuarded(QStringLiteral("imgPassClick"), [this] { imgPassClick(); });
    };
    QObject::connect(imgPass, &QPushButton::clicked, this, click);
    QObject::connect(cxUserName, &QLineEdit::returnPressed, this, click);
    QObject::connect(cxPassWord, &QLineEdit::returnPressed, this, click);
}

void TfrmReLogIn::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(209, 238, 253));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TfrmReLogIn::FormShow() {
    TfrmNormalForm::FormShow();
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    MsgSound = GetParamValue(xml, u"OtherSet", u"MsgSound");
    AutoLoadTableRemind = GetParamValue(xml, u"OtherSet", u"AutoLoadTableRemind");
    cxUserName->setText(GetParamValue(xml, u"LogIn", u"UserName").trimmed());
    LogInInfo.companyId = GetParamValue(xml, u"LogIn", u"CompanyID").trimmed();
    // The user name is already filled in, so the password is normally all that is left to type.
    cxPassWord->setFocus();
}

void TfrmReLogIn::imgPassClick() {
    // A named object, so the button stays disabled until the method is left, by whichever return.
    const TDisabledWhile enable(imgPass);

    // The getPass result is what goes to the console, to LogIn and to URLManager; the typed text
    // itself is not passed on.
    LogInPassWord = getPass(cxPassWord->text().trimmed());
    LogInUserName = cxUserName->text().trimmed();
    FConsole.SetLogInQuery(LogInUserName, LogInPassWord);
    const int result = LogInAccess->LogIn(LogInUserName, LogInPassWord);
    if (result == LogInResult::Failed) {
        ShowMsgEx(QStringLiteral("连接Yorvane服务器失败，请确定网络是否正常？"), itIcoQues, this,
                  QStringLiteral("提示"));
        return;
    }
    if (result != LogInResult::LoggedIn)
        return; // the platform's text reached the main window through the error object
    // CurrentSessionID is read only after LogIn has reported LoggedIn, and the console gets the
    // new id before the form closes and its caller carries on.
    FConsole.SetSessionID(CurrentSessionID());
    if (URLManager)
        URLManager->InitURLParam(LogInUserName, LogInPassWord);
    done(6);
}

} // namespace tessaro
