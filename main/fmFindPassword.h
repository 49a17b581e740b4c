#pragma once

#include "forms/fmNormalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// Asks the platform to mail a password reset for a user name, or the user name for a registered
/// e-mail address ("password.find"); the platform sends the mail, the dialog reports the outcome.
class TfrmFindPassword : public TfrmNormalForm {
public:
    explicit TfrmFindPassword(QWidget* AOwner = nullptr);

    void FormShow() override;
    void btnFindPasswordClick();
    void btnFindUserNameClick();

    /// True once a request succeeded and the dialog shows the sent state.
    bool Sent() const { return FSent; }
    /// The address the platform named for the password route.
    QString Email() const { return FEmail; }

    QLineEdit* cxtxtdtUserName = nullptr;
    QLineEdit* cxtxtdtEmail = nullptr;
    QPushButton* btnFindPassword = nullptr;
    QPushButton* btnFindUserName = nullptr;
    QLabel* lblSent = nullptr;
    QLabel* lblSentNote = nullptr;

private:
    void ShowSent();
    QList<QWidget*> FInputs;
    bool FSent = false;
    QString FEmail;
};

} // namespace tessaro
