#pragma once

#include "forms/fmNormalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TCaptionImg;

/// Edits the connection to the ERP's database server: server, port, database, user and password.
class TfrmSetDataBase : public TfrmNormalForm {
public:
    explicit TfrmSetDataBase(QWidget* AOwner = nullptr);

    QLineEdit* cxedtServer = nullptr;
    QPushButton* btnSelectServer = nullptr;
    QLineEdit* cxedtPort = nullptr;
    QLineEdit* cxedtDataBase = nullptr;
    QLineEdit* cxedtUserName = nullptr;
    QLineEdit* cxedtPassWord = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgClose = nullptr;
    QLabel* lblNewAccce = nullptr;
    QPushButton* btnConn = nullptr;
    TCaptionImg* CaptionImg = nullptr;

    /// Set by the opener when the login window opened the dialog.
    bool FromLogIn = false;
    /// Set when a save changed the server, database, user, password or port.
    bool SettingsChanged = false;

    void FormCreate() override;
    /// Checks, tests and saves the five values; closes with 6 when saved.
    void imgOKClick();
    /// Opens a throw-away connection from the boxes; raises when it fails.
    void btnConnClick();
    void lblNewAccceClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QString FOldServer;
    QString FOldDataBase;
    QString FOldUserName;
    QString FOldPassWord;
    QString FOldPort;
};

} // namespace tessaro
