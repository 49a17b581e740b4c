#pragma once

#include "QVXmlDocument.h"
#include "forms/fmNormalForm.h"

#include <QPointer>
#include <QTimer>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QWidget;

namespace tessaro {

class TApplicationConsole;
class TCaptionImg;

/// The first window: reads the local settings, reaches the ERP's database, logs the user into the
/// platform, makes sure the local database exists and belongs to the company, and saves the login
/// settings. Closes with 6 once all of it is done; nothing is written to the parameter file before.
class TfrmLogInForm : public TfrmNormalForm {
public:
    static constexpr int kAutoLogInMs = 500;
    static constexpr int kUpdateAppMs = 100;
    /// The wait after the first check for updates, so that its answer still reaches this form.
    static constexpr int kUpdateAnswerWaitMs = 500;
    /// How often the form tries the database again after it was unreachable at opening.
    static constexpr int kDataBaseRetryMs = 10000;

    explicit TfrmLogInForm(TApplicationConsole& AConsole, QWidget* AOwner = nullptr);
    ~TfrmLogInForm() override;

    QLineEdit* cxUserName = nullptr;
    QLineEdit* cxPassWord = nullptr;
    QCheckBox* chkPassWord = nullptr;
    QCheckBox* chkAutoIn = nullptr;
    QPushButton* imgPass = nullptr;
    QPushButton* imgDataBase = nullptr;
    QLabel* cxlblNewAccce = nullptr;
    QLabel* cxlblGetPassWord = nullptr;
    QLabel* cxlbSetDatabase = nullptr;
    QProgressBar* cxProgressBar = nullptr;
    QLabel* cxlbl1 = nullptr;
    /// Shown when the protection key is gone: what cannot be read, and what to do.
    QLabel* lblKeyFile = nullptr;
    QWidget* pnlBottom = nullptr;
    TCaptionImg* CaptionImg = nullptr;
    QTimer tmrAutoLogIn;
    QTimer tmrUpdateApp;
    /// Runs while the database is unreachable; the opening goes on once it answers.
    QTimer tmrDataBase;

    /// No company id was stored when the form opened.
    bool FirstUse() const { return FFirstUse; }
    /// The mode of the rights download the last login started; -1 for none.
    int RightsMode() const { return FRightsMode; }
    /// True while a login runs.
    bool LoggingIn() const { return FLoggingIn; }

    void FormShow() override;
    void FormDestroy() override;

    /// The login, guarded: a failure is logged and shown, and the user stays in the form.
    void imgPassClick();
    void tmrAutoLogInTimer();
    /// Starts the check for updates that answers this form.
    void tmrUpdateAppTimer();
    /// Tries the database again, quietly; once it answers, the pool opens and the opening goes on
    /// (the update check, an automatic login).
    void tmrDataBaseTimer();
    /// True while the form waits for the database.
    bool WaitingForDataBase() const { return tmrDataBase.isActive(); }
    void cxlblNewAccceClick();
    void cxlblGetPassWordClick();
    void cxlbSetDatabaseClick();
    /// Writes the login keys in one step. A file that cannot be written keeps them in force until it
    /// can; raises EParamSaveError only when the file cannot be read.
    void SaveLogInParam();

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// The login itself; true once it closed the form with 6. Raises on unexpected failures.
    bool LogIn();
    /// The platform address, the client description and the database settings; false when one is
    /// missing.
    bool GetServiceInfoOrDataBase();
    /// The pool, created when the settings reach the database. Otherwise the box says so while the form
    /// keeps trying; true when a try opened the pool while the box was shown (it then went by itself).
    bool EnsurePool();
    /// The box of an unreachable database; the tries go on behind it.
    void ShowDataBaseBox();
    /// EnsurePool without the message.
    bool OpenPool();
    /// Names a missing protection key and the stored values it leaves unreadable.
    void ShowKeyFileMissing(const QVXmlDocument& AXml);
    /// What the opening does once the database answers; AAutoLogIn lets a stored automatic login start.
    void ContinueOpening(bool AAutoLogIn);
    /// Says that the database is unreachable and starts trying it again.
    void WaitForDataBase();
    void DataBaseBack(bool AAutoLogIn);
    /// Whether the database may serve the logged-in company, asking the user when it belonged to
    /// another one.
    bool CheckBinding();
    void StartRights(int AMode);
    /// The rights and the menu of the new session.
    void LoadRights(int AMode);
    void StartAnimation();
    void StopAnimation();
    void ShowHint(const QString& AHint);

    TApplicationConsole& FConsole;
    QString FStoredUser;
    QString FStoredDigest;
    bool FAutoLogIn = false;
    bool FFirstUse = false;
    bool FLoggingIn = false;
    /// A click waits behind the database box: the login goes on from there, not automatically.
    bool FClickWaiting = false;
    int FRightsMode = -1;
    QPointer<QDialog> FDataBaseBox;
};

} // namespace tessaro
