#pragma once

#include "company/UserEditorRules.h"
#include "forms/fmNormalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class Dataset;

/// Adds a platform user, edits one, or edits the logged-in user's own account. A typed password leaves
/// the dialog only as its digest, and only when a user is added.
class TfrmAddUser : public TfrmNormalForm {
public:
    explicit TfrmAddUser(QWidget* AOwner = nullptr);

    /// 0 edit, 1 add, 2 my account.
    int ShowType = usereditor::stAdd;
    QString UserID;
    /// Edit mode: the user list positioned on the user.
    Dataset* SourceData = nullptr;

    void FormShow() override;
    /// My account: reads the user from the platform.
    void LoadAccount();
    void FieldEnter(QLineEdit* AEdit);
    void FieldExit(QLineEdit* AEdit);
    void btnOKClick();
    void ChangePassWordClick();

    QLineEdit* cxedtUserName = nullptr;
    QLineEdit* cxedtRealName = nullptr;
    QLineEdit* cxedtPassWord = nullptr;
    QLineEdit* cxedtRePassWord = nullptr;
    QLineEdit* cxedtQQ = nullptr;
    QLineEdit* cxedtTel = nullptr;
    QLineEdit* cxedtMail = nullptr;
    QLabel* lblUserNameCaption = nullptr;
    QWidget* pnlPassWord = nullptr;
    QWidget* pnlChangePass = nullptr;
    QPushButton* btnChangePass = nullptr;
    QLabel* lblTelMsg = nullptr;
    QLabel* lblMailMsg = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// One hint area: a frame with an icon and a wrapped text.
    struct THint {
        QWidget* Frame = nullptr;
        QLabel* Icon = nullptr;
        QLabel* Text = nullptr;
    };
    THint hintUserName, hintRealName, hintPassWord, hintRePassWord;

    bool UserNameOk = false, RealNameOk = false, PassWordOk = false, RePassWordOk = false, MobileOk = true,
         EmailOk = true;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    enum class TIcon { Focus, Error, Correct };
    void ShowHint(THint& AHint, TIcon AIcon, const QString& AText);
    THint* HintOf(QLineEdit* AEdit);
};

/// Opens the editor modally: AParam is the user id of the logged-in user for my account (mode 2).
int OpenMyAccount(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
