#pragma once

#include "forms/fmBaseForm.h"

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "修改密码": a new password for the platform users in UserIds; the digest goes to the platform.
class TfrmReSetPassWord : public TfrmBaseForm {
public:
    explicit TfrmReSetPassWord(QWidget* AOwner = nullptr);

    /// The users whose password changes, as the opener lists them.
    QString UserIds;

    QLineEdit* edtNewPassWord = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// Checks both fields, applies the password and closes with 6; a refusal or failure stays open.
    void btnOKClick();

protected:
    /// Stores or sends the new password; false on failure.
    virtual bool ApplyPassWord(const QString& APassWord);
};

/// The password dialog of handheld users: their stored digest changes.
class TfrmPDAReSetPassWord : public TfrmReSetPassWord {
public:
    explicit TfrmPDAReSetPassWord(QWidget* AOwner = nullptr);

protected:
    bool ApplyPassWord(const QString& APassWord) override;
};

} // namespace tessaro
