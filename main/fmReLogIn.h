#pragma once

#include "forms/fmNormalForm.h"

class QLineEdit;
class QPushButton;

namespace tessaro {

class TApplicationConsole;

/// Logs the user in again after the platform ended the session; closes with 6 once the platform
/// accepted the password, with the new session in place.
class TfrmReLogIn : public TfrmNormalForm {
public:
    explicit TfrmReLogIn(TApplicationConsole& AConsole, QWidget* AOwner = nullptr);

    QLineEdit* cxUserName = nullptr;
    QLineEdit* cxPassWord = nullptr;
    QPushButton* imgPass = nullptr;

    void FormShow() override;
    void SetFormColor() override;
    void imgPassClick();

private:
    TApplicationConsole& FConsole;
};

} // namespace tessaro
