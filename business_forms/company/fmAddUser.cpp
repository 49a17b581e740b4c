/*
 * Shows one dialog in three modes: adding a user, editing one, and editing the user's own account.
 * ShowType, UserID and, for editing, SourceData have to be set before the form is shown, because
 * FormShow picks the panels and loads the data from them. While the user moves through the boxes,
 * the event filter calls FieldEnter and FieldExit, which show hints and store one validity flag
 * per checked field. btnOKClick passes those flags and the texts to SaveRefusal and sends the user
 * to the platform only when nothing is refused.
 */
#include "company/fmAddUser.h"

#include "Dataset.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "forms/FormGuard.h"
#include "settings/uAppPaths.h"
#include "text/PassDigest.h"
#include "threads/FormJobThread.h"
#include "users/fmReSetPassWord.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

using namespace usereditor;

namespace {

/// Every box of the editor is as wide as the password boxes, whichever grid it sits in, so that an
/// e-mail address or a messenger number fits.
constexpr int kFieldWidth = 240;

QLineEdit* Edit(QWidget* AParent, const QString& AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setFixedWidth(kFieldWidth);
    return edit;
}

// Starts from the label's own palette so that only the text colour changes and its other roles
// stay as they are.
void Colour(QLabel* ALabel, const QColor& AColour) {
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(palette);
}

QString Value(const Dataset& AData, const char* AField) {
    return AData.FieldByName(QString::fromLatin1(AField)).AsString();
}

} // namespace

TfrmAddUser::TfrmAddUser(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmAddUser"));
    setWindowTitle(QStringLiteral("新增用户"));
    resize(640, 460);
    TBoxFrame frame = BuildBoxFrame(*this);
    QWidget* p = frame.Body;
    auto* body = new QVBoxLayout(p);
    body->setContentsMargins(16, 8, 16, 8);
    auto* grid = new QGridLayout;
    body->addLayout(grid);
    int row = 0;
    // Builds one hint area beneath the body widget. The layout it is added to later decides its
    // final parent, which ShowHint relies on.
    auto hint = [p](const QString& AName) {
        THint h;
        h.Frame = new QWidget(p);
        h.Frame->setObjectName(AName);
        auto* line = new QHBoxLayout(h.Frame);
        line->setContentsMargins(0, 0, 0, 0);
        h.Icon = new QLabel(h.Frame);
        h.Icon->setFixedSize(16, 16);
        h.Text = AddValueLabel(h.Frame, AName + QStringLiteral("Text"));
        h.Text->setWordWrap(true);
        line->addWidget(h.Icon, 0, Qt::AlignTop);
        line->addWidget(h.Text, 1);
        h.Frame->setMinimumWidth(300);
        return h;
    };
    // Takes row by reference, so each call moves on to the next grid line. The two panels added
    // directly use row++ on the same counter, which keeps the order on screen equal to the order
    // of the code.
    auto addRow = [&](QLabel* ACaption, QWidget* AField, QWidget* ASide) {
        grid->addWidget(ACaption, row, 0, Qt::AlignRight);
        grid->addWidget(AField, row, 1);
        if (ASide)
            grid->addWidget(ASide, row, 2);
        ++row;
    };
    const auto ascii =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9.@_]*")), this);

    cxedtUserName = Edit(p, QStringLiteral("cxedtUserName"));
    // The validator only limits which characters can be typed. The length of 4 to 24 and the
    // leading letter are left to LoginNameError, since a half-typed name must be allowed.
    cxedtUserName->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), this));
    hintUserName = hint(QStringLiteral("hintUserName"));
    lblUserNameCaption = new QLabel(QStringLiteral("登录名："), p);
    addRow(lblUserNameCaption, cxedtUserName, hintUserName.Frame);
    cxedtRealName = Edit(p, QStringLiteral("cxedtRealName"));
    hintRealName = hint(QStringLiteral("hintRealName"));
    addRow(new QLabel(QStringLiteral("姓名："), p), cxedtRealName, hintRealName.Frame);

    // Both password rows sit in a panel of their own, so FormShow can remove them with a single
    // hide. The panel has its own grid and spans all three columns of the outer one.
    pnlPassWord = new QWidget(p);
    pnlPassWord->setObjectName(QStringLiteral("pnlPassWord"));
    auto* pass = new QGridLayout(pnlPassWord);
    pass->setContentsMargins(0, 0, 0, 0);
    cxedtPassWord = Edit(pnlPassWord, QStringLiteral("cxedtPassWord"));
    cxedtRePassWord = Edit(pnlPassWord, QStringLiteral("cxedtRePassWord"));
    for (QLineEdit* e : {cxedtPassWord, cxedtRePassWord}) {
        e->setEchoMode(QLineEdit::Password);
        // Equals the upper limit of 50 that the password hint names.
        e->setMaxLength(50);
    }
    hintPassWord = hint(QStringLiteral("hintPassWord"));
    hintRePassWord = hint(QStringLiteral("hintRePassWord"));
    pass->addWidget(new QLabel(QStringLiteral("密码："), pnlPassWord), 0, 0, Qt::AlignRight);
    pass->addWidget(cxedtPassWord, 0, 1);
    // Adding the frame to this layout moves it from the body to pnlPassWord. ShowHint looks at
    // that parent, so the hint stays hidden together with the panel.
    pass->addWidget(hintPassWord.Frame, 0, 2);
    pass->addWidget(new QLabel(QStringLiteral("确认密码："), pnlPassWord), 1, 0, Qt::AlignRight);
    pass->addWidget(cxedtRePassWord, 1, 1);
    pass->addWidget(hintRePassWord.Frame, 1, 2);
    grid->addWidget(pnlPassWord, row++, 0, 1, 3);

    pnlChangePass = new QWidget(p);
    pnlChangePass->setObjectName(QStringLiteral("pnlChangePass"));
    auto* change = new QHBoxLayout(pnlChangePass);
    change->setContentsMargins(0, 0, 0, 0);
    change->addWidget(new QLabel(QStringLiteral("密码：******"), pnlChangePass));
    btnChangePass = new QPushButton(QStringLiteral("更改密码"), pnlChangePass);
    FormUI().LoadSkinButtonFile(btnChangePass, QStringLiteral("Table/User/ChangePass.png"),
                                QStringLiteral("Table/User/ChangePassFocuse.png"));
    btnChangePass->setObjectName(QStringLiteral("btnChangePass"));
    btnChangePass->setFlat(true);
    change->addWidget(btnChangePass);
    change->addStretch(1);
    grid->addWidget(pnlChangePass, row++, 0, 1, 3);
    connect(btnChangePass, &QPushButton::clicked, this, [this] { ChangePassWordClick(); });

    cxedtQQ = Edit(p, QStringLiteral("cxedtQQ"));
    cxedtQQ->setValidator(ascii);
    addRow(new QLabel(QStringLiteral("QQ："), p), cxedtQQ, nullptr);
    cxedtTel = Edit(p, QStringLiteral("cxedtTel"));
    cxedtTel->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    lblTelMsg = AddValueLabel(p, QStringLiteral("lblTelMsg"));
    addRow(new QLabel(QStringLiteral("手机："), p), cxedtTel, lblTelMsg);
    cxedtMail = Edit(p, QStringLiteral("cxedtMail"));
    cxedtMail->setValidator(ascii);
    lblMailMsg = AddValueLabel(p, QStringLiteral("lblMailMsg"));
    addRow(new QLabel(QStringLiteral("电子邮箱："), p), cxedtMail, lblMailMsg);
    body->addStretch(1);

    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    // cxedtQQ is left out because it has no hint and no check; its validator is its only limit.
    for (QLineEdit* e : {cxedtUserName, cxedtRealName, cxedtPassWord, cxedtRePassWord, cxedtTel, cxedtMail})
        e->installEventFilter(this);
}

// Sets up the dialog for ShowType. Flags of boxes the user may never enter are set here, because
// FieldExit only runs when a box loses the focus.
void TfrmAddUser::FormShow() {
    TfrmNormalForm::FormShow();
    hintUserName.Frame->hide();
    hintRePassWord.Frame->hide();
    switch (ShowType) {
    case stEdit:
        lblFormTitle->setText(QStringLiteral("修改用户"));
        cxedtUserName->setEnabled(false);
        // The disabled box cannot take the focus, so FieldExit would never set this flag and
        // SaveRefusal would refuse each save.
        UserNameOk = true;
        pnlPassWord->hide();
        pnlChangePass->hide();
        if (SourceData && !SourceData->Eof()) {
            cxedtUserName->setText(Value(*SourceData, "UserName"));
            cxedtRealName->setText(Value(*SourceData, "RealName"));
            cxedtQQ->setText(Value(*SourceData, "qq"));
            cxedtTel->setText(Value(*SourceData, "Mobile"));
            cxedtMail->setText(Value(*SourceData, "Email"));
            // The loaded name is checked at once, since setText causes no focus change and the
            // flag starts as false.
            RealNameOk = RealNameError(cxedtRealName->text()).isEmpty();
        }
        cxedtRealName->setFocus();
        break;
    case stMyAccount:
        lblFormTitle->setText(QStringLiteral("我的账号"));
        lblUserNameCaption->setText(QStringLiteral("账号："));
        cxedtUserName->setEnabled(false);
        UserNameOk = true;
        pnlPassWord->hide();
        pnlChangePass->show();
        // The delay lets FormShow finish before the account is requested. With the form as the
        // timer's context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(50, this, [this] { LoadAccount(); });
        break;
    default:
        lblFormTitle->setText(QStringLiteral("新增用户"));
        pnlChangePass->hide();
        cxedtUserName->setFocus();
        break;
    }
    setWindowTitle(lblFormTitle->text());
    // These calls come after the switch because ShowHint shows a frame only if its parent panel is
    // to be visible, and the switch decides that for pnlPassWord.
    ShowHint(hintRealName, TIcon::Focus, RealNameFocusHint());
    ShowHint(hintPassWord, TIcon::Focus, PassWordFocusHint());
}

// Fills the boxes from the platform for the account mode. The job writes to the local data set by
// reference, so the code below depends on RunFormJob having finished the work when it returns.
void TfrmAddUser::LoadAccount() {
    std::unique_ptr<Dataset> user;
    {
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("获取用户信息"), [&] {
            UserManagerAccess->IniUserData(user);
            if (!UserID.isEmpty() && user)
                UserManagerAccess->GetUserInfoById(UserID, *user);
        });
    }
    // With no record the boxes stay empty, and SaveRefusal then stops a save at the empty login
    // name.
    if (!user || user->RecordCount() == 0)
        return;
    user->First();
    cxedtUserName->setText(Value(*user, "UserName"));
    cxedtRealName->setText(Value(*user, "RealName"));
    cxedtQQ->setText(Value(*user, "qq"));
    cxedtTel->setText(Value(*user, "Mobile"));
    cxedtMail->setText(Value(*user, "Email"));
    RealNameOk = RealNameError(cxedtRealName->text()).isEmpty();
}

// Sets icon, text and colour of a hint. An empty text hides only the text label; the frame is
// never hidden here, so a caller that wants it gone has to do that itself.
void TfrmAddUser::ShowHint(THint& AHint, TIcon AIcon, const QString& AText) {
    const char* file = AIcon == TIcon::Focus   ? "OnFocus.png"
                       : AIcon == TIcon::Error ? "OnError.png"
                                               : "OnCorrect.png";
    // Keeps the file name on the label, as the pixmap does not tell which icon is shown.
    AHint.Icon->setProperty("icon", QString::fromLatin1(file));
    AHint.Icon->setPixmap(QPixmap(AppResourcePath(QStringLiteral("Skin/Icon/") + QLatin1String(file)))
                              .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    AHint.Text->setText(AText);
    AHint.Text->setVisible(!AText.isEmpty());
    Colour(AHint.Text, AIcon == TIcon::Error ? QColor(Qt::red) : QColor(80, 80, 80));
    // isVisibleTo also answers true while the form itself is not on screen yet, as long as the
    // parent is not hidden. isVisible would be false at that point.
    if (AHint.Frame->parentWidget() && AHint.Frame->parentWidget()->isVisibleTo(this))
        AHint.Frame->show();
}

// Returns null for a box without a hint area, such as phone and e-mail; FieldEnter and FieldExit
// both test for that.
TfrmAddUser::THint* TfrmAddUser::HintOf(QLineEdit* AEdit) {
    if (AEdit == cxedtUserName)
        return &hintUserName;
    if (AEdit == cxedtRealName)
        return &hintRealName;
    if (AEdit == cxedtPassWord)
        return &hintPassWord;
    if (AEdit == cxedtRePassWord)
        return &hintRePassWord;
    return nullptr;
}

// Replaces an earlier error with the neutral hint while the user types again. The stored flag
// keeps its value until the box is left.
void TfrmAddUser::FieldEnter(QLineEdit* AEdit) {
    THint* hint = HintOf(AEdit);
    if (!hint)
        return;
    const QString text = AEdit == cxedtUserName   ? LoginNameFocusHint()
                         : AEdit == cxedtRealName ? RealNameFocusHint()
                                                  : PassWordFocusHint();
    ShowHint(*hint, TIcon::Focus, text);
}

void TfrmAddUser::FieldExit(QLineEdit* AEdit) {
    if (AEdit == cxedtTel || AEdit == cxedtMail) {
        const bool mail = AEdit == cxedtMail;
        if (AEdit->text().trimmed().isEmpty())
            return;
        // The qualifier is needed because the members MobileOk and EmailOk hide the functions of
        // the same name inside this class.
        const bool ok = mail ? usereditor::EmailOk(AEdit->text()) : usereditor::MobileOk(AEdit->text());
        (mail ? EmailOk : MobileOk) = ok;
        QLabel* label = mail ? lblMailMsg : lblTelMsg;
        label->setText(ok     ? QString()
                       : mail ? QStringLiteral("邮箱格式有误")
                              : QStringLiteral("手机号格式有误"));
        Colour(label, ok ? QColor(0, 128, 0) : QColor(Qt::red));
        label->show();
        return;
    }
    THint* hint = HintOf(AEdit);
    if (!hint)
        return;
    QString error;
    // Points to the flag that belongs to the box, so that the result is stored and shown in one
    // place for all four boxes.
    bool* flag = nullptr;
    if (AEdit == cxedtUserName) {
        error = LoginNameError(AEdit->text());
        flag = &UserNameOk;
    } else if (AEdit == cxedtRealName) {
        error = RealNameError(AEdit->text());
        flag = &RealNameOk;
    } else if (AEdit == cxedtPassWord) {
        error = PassWordError(AEdit->text());
        flag = &PassWordOk;
    } else {
        // The second box is checked against the current text of the first, so a difference is
        // reported before a wrong format.
        error = RepeatError(cxedtPassWord->text(), AEdit->text());
        flag = &RePassWordOk;
    }
    *flag = error.isEmpty();
    if (*flag) {
        ShowHint(*hint, TIcon::Correct, QString());
        // Has to follow ShowHint, which may have just shown the frame again.
        hint->Frame->hide();
    } else {
        ShowHint(*hint, TIcon::Error, error);
        hint->Frame->show();
    }
}

// Validates, saves in a job and closes the dialog on success. It uses the flags gathered so far
// instead of checking each field again. After a refusal or a failed save the dialog stays open
// with the input kept.
void TfrmAddUser::btnOKClick() {
    const TFormAction action(this, QStringLiteral("btnOKClick"));
    if (!action.Started())
        return;
    btnOK->setEnabled(false);
    TSaveInput in;
    in.ShowType = ShowType;
    in.LoginName = cxedtUserName->text();
    in.RealName = cxedtRealName->text();
    in.PassWord = cxedtPassWord->text();
    in.Repeat = cxedtRePassWord->text();
    in.LoginNameOk = UserNameOk;
    in.RealNameOk = RealNameOk;
    in.PassWordOk = PassWordOk;
    in.RepeatOk = RePassWordOk;
    in.MobileOk = MobileOk;
    in.EmailOk = EmailOk;
    const QString refusal = SaveRefusal(in);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        btnOK->setEnabled(true);
        return;
    }
    // Removes the message of an earlier attempt, so that it does not stand beside the result of
    // this one.
    lblMailMsg->hide();
    TUserInfo user;
    // The id comes from UserID alone; SourceData supplies only the texts of the boxes. Whoever
    // opens the dialog to edit a user must therefore set both.
    user.UserId = UserID;
    user.UserName = cxedtUserName->text().trimmed();
    user.RealName = cxedtRealName->text().trimmed();
    user.QQ = cxedtQQ->text().trimmed();
    user.Mobile = cxedtTel->text().trimmed();
    user.Email = cxedtMail->text().trimmed();
    const bool adding = ShowType == stAdd;
    // In the other modes the password field of the record is left unset, as their password boxes
    // are hidden.
    if (adding)
        user.PassWord = getPass(cxedtPassWord->text().trimmed());
    // Starts as false, so a job that ends without setting it counts as a failed save.
    bool saved = false;
    QStringList errors;
    {
        const TButtonsOff off(this);
        RunFormJob(adding ? QStringLiteral("新增用户") : QStringLiteral("修改用户"), [&] {
            saved = adding ? UserManagerAccess->AddUser(user, errors)
                           : UserManagerAccess->UpdateUserInfo(user, errors);
        });
    }
    // The digest is not kept past the call.
    user.PassWord.fill(u'0');
    user.PassWord.clear();
    btnOK->setEnabled(true);
    if (saved) {
        ShowMsgEx(adding ? QStringLiteral("新增成功。") : QStringLiteral("修改成功。"), itIcoOk, this);
        // Ends exec with the result 6, which OpenMyAccount hands on to its caller.
        done(6);
        return;
    }
    // Only an e-mail sub-error is written into the form; for other errors this method adds no
    // text.
    const QString mail = EmailSubError(errors);
    if (!mail.isEmpty()) {
        lblMailMsg->setText(mail);
        Colour(lblMailMsg, QColor(Qt::red));
        lblMailMsg->show();
    }
}

void TfrmAddUser::ChangePassWordClick() {
    const auto dialog = NewForm<TfrmReSetPassWord>(this);
    dialog->UserIds = UserID;
    dialog->exec();
}

bool TfrmAddUser::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (auto* edit = qobject_cast<QLineEdit*>(AWatched)) {
        if (AEvent->type() == QEvent::FocusIn)
            FieldEnter(edit);
        else if (AEvent->type() == QEvent::FocusOut)
            FieldExit(edit);
    }
    // The event is only observed, so it goes on to the base class and the box still handles its
    // own focus change.
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

int OpenMyAccount(QWidget* AParent, const QVariant& AParam) {
    const auto form = NewForm<TfrmAddUser>(AParent);
    form->ShowType = stMyAccount;
    // The main window hands over (mode, user id); a bare id is taken as well.
    const QVariantList args = AParam.toList();
    // The list (2, "88") and the bare value "88" both give the id "88". The mode in the list is
    // not read, as ShowType is already fixed above. Both members must be set before exec, which
    // leads to FormShow.
    form->UserID = args.size() >= 2 ? args.at(1).toString() : AParam.toString();
    return form->exec();
}

} // namespace tessaro
