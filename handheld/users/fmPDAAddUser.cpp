/*
 * Collects one ERP operator and, when adding, a password, then stores them as a handheld user
 * through PDAUserAccess. The operator comes from the selection list or from SetEditUser, which
 * switches the dialog to editing for the rest of its life. Focus changes on the two password edits
 * pass through the event filter to the enter and exit handlers; the exits keep their verdicts in
 * PassWordPassed and ConfirmPassed. The OK click weighs these together with the texts, then shows
 * a refusal or saves and closes with 6.
 */
#include "users/fmPDAAddUser.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/VersionUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "pickers/fmSelectForm.h"
#include "settings/uAppPaths.h"
#include "users/PDAUserRules.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmPDAAddUser::TfrmPDAAddUser(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDAAddUser"));
    setWindowTitle(QStringLiteral("新增PDA用户"));
    resize(520, 260);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(20, 8, 20, 8);
    auto* user = new QHBoxLayout();
    user->addWidget(new QLabel(QStringLiteral("对应ERP用户"), frame.Body));
    edtErpUser = new QLineEdit(frame.Body);
    edtErpUser->setObjectName(QStringLiteral("edtErpUser"));
    // Read-only so that the shown name cannot drift from ErpUserId, which is set together with it.
    edtErpUser->setReadOnly(true);
    user->addWidget(edtErpUser, 1);
    btnSelectUser = new QPushButton(QStringLiteral("选择"), frame.Body);
    btnSelectUser->setObjectName(QStringLiteral("btnSelectUser"));
    user->addWidget(btnSelectUser);
    body->addLayout(user);
    pnlPassWord = new QWidget(frame.Body);
    pnlPassWord->setObjectName(QStringLiteral("pnlPassWord"));
    auto* grid = new QGridLayout(pnlPassWord);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each field takes two grid rows: 0 and 1 for the password, 2 and 3 for the confirmation. The
    // upper one holds caption, edit and icon, the lower one the hint, spanning the edit and icon
    // columns.
    const auto row = [&](const QString& ACaption, const QString& AName, int ARow, QLabel*& AImage,
                         QLabel*& AHint) {
        grid->addWidget(new QLabel(ACaption, pnlPassWord), ARow * 2, 0);
        auto* e = new QLineEdit(pnlPassWord);
        e->setObjectName(AName);
        e->setEchoMode(QLineEdit::Password);
        // Without the filter, focus changes would not reach the enter and exit handlers and both
        // verdicts would stay false.
        e->installEventFilter(this);
        grid->addWidget(e, ARow * 2, 1);
        AImage = new QLabel(pnlPassWord);
        AImage->setFixedSize(16, 16);
        grid->addWidget(AImage, ARow * 2, 2);
        AHint = new QLabel(pnlPassWord);
        AHint->setWordWrap(true);
        AHint->setStyleSheet(QStringLiteral("color: #888;"));
        grid->addWidget(AHint, ARow * 2 + 1, 1, 1, 2);
        return e;
    };
    edtPassWord = row(QStringLiteral("密码"), QStringLiteral("edtPassWord"), 0, imgPassWord, lblPassWordHint);
    edtConfirm = row(QStringLiteral("确认密码"), QStringLiteral("edtConfirm"), 1, imgConfirm, lblConfirmHint);
    body->addWidget(pnlPassWord);
    body->addStretch(1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(btnSelectUser, &QPushButton::clicked, this, [this] { btnSelectUserClick(); });
}

void TfrmPDAAddUser::SetEditUser(const QString& AUserId, const QString& AErpUserId,
                                 const QString& AErpUserName) {
    FEdit = true;
    FUserId = AUserId;
    ErpUserId = AErpUserId.trimmed();
    ErpUserName = AErpUserName.trimmed();
    edtErpUser->setText(ErpUserName);
    setWindowTitle(QStringLiteral("修改用户"));
    lblFormTitle->setText(windowTitle());
    const int height = pnlPassWord->sizeHint().height();
    pnlPassWord->hide();
    // The window gives up the height of the hidden panel but keeps at least 160: a panel of 120
    // would leave 260 - 120 = 140, so 160 is used.
    resize(width(), qMax(160, this->height() - height));
}

void TfrmPDAAddUser::btnSelectUserClick() {
    std::unique_ptr<Dataset> operators;
    // A failed query leaves the chosen operator as it was, as does leaving the list below without
    // a choice.
    if (!CompanyInfo || !CompanyInfo->GetErpUser(operators) || !operators)
        return;
    const QString fields = QStringLiteral("o_id;o_name");
    if (!ShowSelectFrom(operators.get(), fields, QString(), QStringLiteral("编号;姓名"),
                        QStringLiteral("80;160"), QStringLiteral("选择操作人员"), QString(), true, fields,
                        true) ||
        !frmSelectForm)
        return;
    // The parts follow the order of the requested fields, so "7;Li" gives id 7 and name Li. A
    // missing part becomes an empty string; if that is the name, AddUserRefusal rejects it on OK.
    const QStringList parts = frmSelectForm->ResultText.split(u';');
    ErpUserId = parts.value(0).trimmed();
    ErpUserName = parts.value(1).trimmed();
    edtErpUser->setText(ErpUserName);
}

void TfrmPDAAddUser::SetIcon(QLabel* AImage, TIcon AIcon) {
    const char* file = AIcon == TIcon::Focus   ? "OnFocus.png"
                       : AIcon == TIcon::Error ? "OnError.png"
                                               : "OnCorrect.png";
    // The property keeps the file name on the label, since a pixmap does not tell which icon it
    // came from.
    AImage->setProperty("icon", QString::fromLatin1(file));
    AImage->setPixmap(QPixmap(AppResourcePath(QStringLiteral("Skin/Icon/") + QLatin1String(file))));
}

void TfrmPDAAddUser::edtPassWordEnter() {
    lblPassWordHint->setText(pdauser::kPasswordHint);
    lblPassWordHint->show();
    SetIcon(imgPassWord, TIcon::Focus);
}

// Stores the verdict for btnOKClick; until the first exit it is false. A passed field hides its
// hint, whose text is then empty.
void TfrmPDAAddUser::edtPassWordExit() {
    const pdauser::TFieldCheck check = pdauser::CheckPasswordField(edtPassWord->text());
    PassWordPassed = check.Passed;
    lblPassWordHint->setText(check.Hint);
    lblPassWordHint->setVisible(!check.Passed);
    SetIcon(imgPassWord, check.Passed ? TIcon::Correct : TIcon::Error);
}

void TfrmPDAAddUser::edtConfirmEnter() {
    lblConfirmHint->setText(pdauser::kPasswordHint);
    lblConfirmHint->show();
    SetIcon(imgConfirm, TIcon::Focus);
}

void TfrmPDAAddUser::edtConfirmExit() {
    const pdauser::TFieldCheck check = pdauser::CheckConfirmField(edtPassWord->text(), edtConfirm->text());
    ConfirmPassed = check.Passed;
    lblConfirmHint->setText(check.Hint);
    lblConfirmHint->setVisible(!check.Passed);
    SetIcon(imgConfirm, check.Passed ? TIcon::Correct : TIcon::Error);
}

void TfrmPDAAddUser::btnOKClick() {
    const QString refusal = pdauser::AddUserRefusal(FEdit, ErpUserName, edtPassWord->text(),
                                                    edtConfirm->text(), PassWordPassed, ConfirmPassed);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        return;
    }
    if (!PDAUserAccess)
        return;
    // Disabled during the call so that a second click cannot send the same user twice; both ways
    // out enable it again.
    btnOK->setEnabled(false);
    try {
        if (FEdit)
            PDAUserAccess->PDAUpdateUserInfo(FUserId, ErpUserId, ErpUserName);
        else
            PDAUserAccess->PDAAddUserInfo(ErpUserName, edtPassWord->text(), ErpUserId);
    } catch (const std::exception&) {
        // The dialog stays open with its entries, so the user can try again.
        btnOK->setEnabled(true);
        ShowMsgEx(FEdit ? QStringLiteral("修改失败。") : QStringLiteral("新增失败。"), itIcoExcl, this);
        return;
    }
    btnOK->setEnabled(true);
    done(6);
}

bool TfrmPDAAddUser::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut) {
        const bool in = AEvent->type() == QEvent::FocusIn;
        if (AWatched == edtPassWord)
            in ? edtPassWordEnter() : edtPassWordExit();
        else if (AWatched == edtConfirm)
            in ? edtConfirmEnter() : edtConfirmExit();
    }
    // The base class still gets the event, so that the edits handle their focus as usual.
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
