/*
 * Shows the login window and takes a user from the stored settings to a finished login. FormShow
 * reads the parameter file and opens the database pool; while the database cannot be reached,
 * tmrDataBase repeats OpenPool until DataBaseBack lets ContinueOpening do the rest. The button,
 * the Enter key, a registration and the automatic timer all meet in imgPassClick, which runs LogIn
 * under a guard. LogIn overwrites application-wide values such as LogInInfo and LogInUserName
 * early, and TLogInRollback puts them back unless the login is committed. Dialogs opened here let
 * timers and messages run meanwhile, so flags such as FLoggingIn and FClickWaiting, and repeated
 * ApplicationTerminating checks, keep the steps in order.
 */
#include "fmLogInForm.h"

#include "AppTermination.h"
#include "ApplicationConsole.h"
#include "CommonFunction.h"
#include "PruViewThread.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/VersionUtils.h"
#include "caption/CaptionImg.h"
#include "company/LogInAccessUtils.h"
#include "company/PurviewAccess.h"
#include "database/uDBUtils.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmCheckUser.h"
#include "fmFindPassword.h"
#include "fmIniDataBaseInfo.h"
#include "fmRegistration.h"
#include "fmSetDataBase.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uPurviewUtils.h"
#include "platform/uURLUtils.h"
#include "settings/DataProtection.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/PassDigest.h"
#include "text/uFunctionUitls_Text.h"
#include "uMsgUtils.h"
#include "uRunOnce.h"
#include "uThreadUtils_Update.h"
#include "uUpdateHandling.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kFirstHint = QStringLiteral("请输入Yorvane网站账户");
const QString kLeftHint = QStringLiteral("请输入Tessaro账户");
const QString kUnreadablePassWordHint = QStringLiteral("保存的密码无法读取，请重新输入");
const QString kNoServer = QStringLiteral("连接Yorvane服务器失败，请确定网络是否正常？");
const QString kSignInHint = QStringLiteral("请使用Yorvane网站用户名及密码登录");
const QString kDataBaseWait = QStringLiteral("数据库连接失败，正在自动重试，连接成功后将继续登录...");
// Lighter under the mouse, grey while a login runs.
const QString kPassStyle = QStringLiteral(
    "QPushButton { background: rgb(30, 136, 229); color: white; border: none; border-radius: 4px; "
    "font-weight: bold; } QPushButton:hover { background: rgb(66, 165, 245); } "
    "QPushButton:disabled { background: rgb(170, 170, 170); }");

// A QLabel has no clicked signal, so a link made here does nothing until the constructor installs
// the event filter on it and eventFilter has a branch for it.
QLabel* NewLink(const QString& AText, const char* AName, QWidget* AParent, bool AUnderline) {
    auto* link = new QLabel(AText, AParent);
    link->setObjectName(QString::fromLatin1(AName));
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(AUnderline ? QStringLiteral("QLabel { color: rgb(80, 80, 80); } QLabel:hover { "
                                                    "text-decoration: underline; }")
                                   : QStringLiteral("QLabel { color: rgb(80, 80, 80); } QLabel:hover { "
                                                    "color: red; }"));
    return link;
}

void LogError(const QString& AKey, const QString& AFunction, const QString& ATitle, const QString& AText) {
    CreateErrorLogInfo(nullptr, LogKey(AKey), AFunction, ATitle, AText, false);
}

/// What a login changes before it is complete; put back unless the login went through.
class TLogInRollback {
public:
    // Takes its copies when constructed, so it must exist before the login writes the first of
    // these values; one built later would restore the new values instead of the old.
    explicit TLogInRollback(TApplicationConsole& AConsole)
        : FConsole(AConsole), FInfo(LogInInfo), FUserName(LogInUserName), FPassWord(LogInPassWord),
          FQuery(wwwLogInUserOrPass), FQueryCompress(wwwLogInUserOrPassCompress) {
        FInfo.sessionId = CurrentSessionID();
        FConsole.LogInQueryCredentials(FQueryUser, FQueryDigest);
    }
    // Runs on each way out of LogIn, early returns and exceptions included, and does nothing after
    // Commit.
    ~TLogInRollback() {
        if (FCommitted)
            return;
        // Compared before ChangeLogInInfo puts the old record back; afterwards both company ids
        // would be equal and the database name would stay that of the failed company.
        const bool otherCompany = LogInInfo.companyId.compare(FInfo.companyId, Qt::CaseInsensitive) != 0;
        LogInUserName = FUserName;
        LogInPassWord = FPassWord;
        FConsole.SetLogInQuery(FQueryUser, FQueryDigest);
        ChangeLogInInfo(FInfo);
        wwwLogInUserOrPass = FQuery;
        wwwLogInUserOrPassCompress = FQueryCompress;
        // The local database name was worked out for the company that did not log in.
        if (otherCompany && DataTable)
            DataTable->SetDataBaseName(QString());
    }
    // A copy would have its own FCommitted flag and could undo a login that was committed through
    // the other object.
    TLogInRollback(const TLogInRollback&) = delete;
    TLogInRollback& operator=(const TLogInRollback&) = delete;
    void Commit() { FCommitted = true; }

private:
    TApplicationConsole& FConsole;
    TLogInInfo FInfo;
    QString FUserName;
    QString FPassWord;
    QString FQuery;
    QString FQueryCompress;
    QString FQueryUser;
    QString FQueryDigest;
    bool FCommitted = false;
};

} // namespace

TfrmLogInForm::TfrmLogInForm(TApplicationConsole& AConsole, QWidget* AOwner)
    : TfrmNormalForm(AOwner), FConsole(AConsole) {
    setObjectName(QStringLiteral("frmLogInForm"));
    setWindowTitle(QStringLiteral("登录"));
    lblFormTitle->setText(QStringLiteral("登录"));

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    CaptionImg = new TCaptionImg(header, this);
    // 7 closes the form without a login, 6 is kept for a completed one.
    CaptionImg->OnCloseClick = [this] { done(7); };
    CaptionImg->OnSetClick = [this] {
        RunGuarded(QStringLiteral("cxlbSetDatabaseClick"), [this] { cxlbSetDatabaseClick(); });
    };

    cxlbl1 = new QLabel(kSignInHint, this);
    cxlbl1->setObjectName(QStringLiteral("cxlbl1"));
    lblKeyFile = new QLabel(this);
    lblKeyFile->setObjectName(QStringLiteral("lblKeyFile"));
    lblKeyFile->setWordWrap(true);
    lblKeyFile->setStyleSheet(QStringLiteral("QLabel { color: rgb(200, 0, 0); }"));
    lblKeyFile->hide();
    cxUserName = new QLineEdit(this);
    cxUserName->setObjectName(QStringLiteral("cxUserName"));
    QPalette hint = cxUserName->palette();
    hint.setColor(QPalette::PlaceholderText, QColor(151, 151, 151));
    hint.setColor(QPalette::Text, Qt::black);
    cxUserName->setPalette(hint);
    cxPassWord = new QLineEdit(this);
    cxPassWord->setObjectName(QStringLiteral("cxPassWord"));
    cxPassWord->setEchoMode(QLineEdit::Password);
    cxPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    chkPassWord = new QCheckBox(QStringLiteral("记住密码"), this);
    chkPassWord->setObjectName(QStringLiteral("chkPassWord"));
    chkAutoIn = new QCheckBox(QStringLiteral("自动登录"), this);
    chkAutoIn->setObjectName(QStringLiteral("chkAutoIn"));
    imgPass = new QPushButton(QStringLiteral("登  录"), this);
    imgPass->setObjectName(QStringLiteral("imgPass"));
    // With auto default on, a dialog presses such a button on Enter by itself, in addition to the
    // returnPressed connections below.
    imgPass->setAutoDefault(false);
    imgPass->setMinimumSize(160, 34);
    imgPass->setStyleSheet(kPassStyle);
    imgDataBase = new QPushButton(this);
    imgDataBase->setObjectName(QStringLiteral("imgDataBase"));
    imgDataBase->hide();
    // The same widget under a second name: pbFlash comes from the base form, as does the tmrFlash
    // timer that StartAnimation starts.
    cxProgressBar = pbFlash;
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setRange(0, 100);
    cxProgressBar->setTextVisible(true);
    cxProgressBar->setAlignment(Qt::AlignCenter);
    cxProgressBar->setFormat(QStringLiteral("正在登录请稍候..."));
    cxProgressBar->hide();

    cxlblNewAccce = NewLink(QStringLiteral("注册新用户"), "cxlblNewAccce", this, false);
    cxlblGetPassWord = NewLink(QStringLiteral("取回密码？"), "cxlblGetPassWord", this, false);
    cxlbSetDatabase = NewLink(QStringLiteral("数据库设置"), "cxlbSetDatabase", this, true);

    auto* fields = new QFormLayout;
    fields->setHorizontalSpacing(12);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(cxUserName, 1);
    nameRow->addWidget(cxlblNewAccce);
    auto* passRow = new QHBoxLayout;
    passRow->addWidget(cxPassWord, 1);
    passRow->addWidget(cxlblGetPassWord);
    fields->addRow(QStringLiteral("账 户"), nameRow);
    fields->addRow(QStringLiteral("密 码"), passRow);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkPassWord);
    checks->addWidget(chkAutoIn);
    checks->addStretch();
    fields->addRow(QString(), checks);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    auto* bottomRow = new QHBoxLayout(pnlBottom);
    bottomRow->addWidget(cxlbSetDatabase);
    bottomRow->addStretch();
    bottomRow->addWidget(imgDataBase);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    lblFormTitle->hide();
    auto* body = new QVBoxLayout;
    body->setContentsMargins(36, 12, 36, 12);
    body->addWidget(cxlbl1);
    body->addWidget(lblKeyFile);
    body->addLayout(fields);
    body->addWidget(imgPass, 0, Qt::AlignHCenter);
    body->addWidget(cxProgressBar);
    layout->addLayout(body);
    layout->addStretch();
    layout->addWidget(pnlBottom);
    resize(420, 320);

    // The first two timers fire once per start. tmrDataBase repeats until it is stopped, and its
    // running state is also what WaitingForDataBase reports.
    tmrAutoLogIn.setInterval(kAutoLogInMs);
    tmrAutoLogIn.setSingleShot(true);
    tmrUpdateApp.setInterval(kUpdateAppMs);
    tmrUpdateApp.setSingleShot(true);
    tmrDataBase.setInterval(kDataBaseRetryMs);
    // Not wrapped in RunGuarded like its neighbours, because this path ends in imgPassClick, which
    // has its own guard; the same holds for the button and the Enter key.
    QObject::connect(&tmrAutoLogIn, &QTimer::timeout, this, [this] { tmrAutoLogInTimer(); });
    QObject::connect(&tmrUpdateApp, &QTimer::timeout, this, [this] {
        RunGuarded(QStringLiteral("tmrUpdateAppTimer"), [this] { tmrUpdateAppTimer(); });
    });
    QObject::connect(&tmrDataBase, &QTimer::timeout, this, [this] {
        RunGuarded(QStringLiteral("tmrDataBaseTimer"), [this] { tmrDataBaseTimer(); });
    });
    // The button is disabled while a login runs, so Enter follows the same rule and cannot start a
    // second one.
    const auto enter = [this] {
        if (imgPass->isEnabled())
            imgPassClick();
    };
    QObject::connect(imgPass, &QPushButton::clicked, this, [this] { imgPassClick(); });
    QObject::connect(cxUserName, &QLineEdit::returnPressed, this, enter);
    QObject::connect(cxPassWord, &QLineEdit::returnPressed, this, enter);
    QObject::connect(imgDataBase, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("cxlbSetDatabaseClick"), [this] { cxlbSetDatabaseClick(); });
    });
    for (QObject* watched : {static_cast<QObject*>(cxlblNewAccce), static_cast<QObject*>(cxlblGetPassWord),
                             static_cast<QObject*>(cxlbSetDatabase), static_cast<QObject*>(cxUserName),
                             static_cast<QObject*>(imgPass)})
        watched->installEventFilter(this);
}

TfrmLogInForm::~TfrmLogInForm() {
    // The exchange clears the global only while it still holds this form's handle, so a login form
    // opened later keeps its own. It needs a local variable because a failed exchange writes the
    // current value into it.
    THandle mine = Handle();
    LogInFormHandle.compare_exchange_strong(mine, 0);
}

void TfrmLogInForm::FormDestroy() {
    // Stopped before the base class tears the form down, so that no timer calls into a form being
    // destroyed.
    tmrAutoLogIn.stop();
    tmrUpdateApp.stop();
    tmrDataBase.stop();
    TfrmNormalForm::FormDestroy();
    THandle mine = Handle();
    LogInFormHandle.compare_exchange_strong(mine, 0);
}

void TfrmLogInForm::FormShow() {
    // Workers and the error object reach the form from the first moment, whatever stops the opening.
    LogInFormHandle = Handle();
    QPalette bottom = pnlBottom->palette();
    bottom.setColor(QPalette::Window, QColor(120, 208, 251));
    pnlBottom->setPalette(bottom);
    QVSetSysDateTimeFormat();
    TfrmNormalForm::FormShow();
    ApplicatonTitle = QStringLiteral("Tessaro");
    setWindowTitle(ApplicatonTitle);
    CaptionImg->CreateHeader(AppResourcePath(QStringLiteral("Skin/Main/LoginHeader.jpg")));
    imgDataBase->hide();
    cxPassWord->setFocus();
    IsCheckUpdate = false;

    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    MsgSound = GetParamValue(xml, u"OtherSet", u"MsgSound");
    AutoLoadTableRemind = GetParamValue(xml, u"OtherSet", u"AutoLoadTableRemind");
    const bool autoLogIn = GetParamValue(xml, u"LogIn", u"AutoLogIn").trimmed() == u"1";
    const bool remember = GetParamValue(xml, u"LogIn", u"RememberPassWord").trimmed() == u"1";
    chkAutoIn->setChecked(autoLogIn);
    const QString storedUser = GetParamValue(xml, u"LogIn", u"UserName").trimmed();
    const QString storedPass = GetParamValue(xml, u"LogIn", u"PassWord");
    cxUserName->setText(storedUser);
    // LogIn compares the typed name with this one to decide whether the user has changed.
    OldLogInUserName = storedUser;
    // A stored automatic login also ticks the remember box. With AutoLogIn 1 and RememberPassWord
    // 0 the password is filled in and the box appears checked, so the next save writes
    // RememberPassWord as 1 unless the user clears it.
    if (remember || autoLogIn) {
        chkPassWord->setChecked(true);
        cxUserName->setText(storedUser);
        cxPassWord->setText(storedPass);
        if (ParamValueUnreadable(xml, u"LogIn", u"PassWord"))
            cxPassWord->setPlaceholderText(kUnreadablePassWordHint);
    }
    ShowKeyFileMissing(xml);
    LogInInfo.companyId = GetParamValue(xml, u"LogIn", u"CompanyID").trimmed();
    // Decided from the stored id before a login can fill it in. ContinueOpening then leaves out
    // the timed update check, and LogIn treats the user as new.
    FFirstUse = LogInInfo.companyId.isEmpty();
    LookNoMatch = GetParamValue(xml, u"LogIn", u"LookNoMatch");
    DeskPicFilePath = GetParamValue(xml, u"FileName", u"PicFileName");
    PicIsStretch = GetParamValue(xml, u"FileName", u"PicIsStretch");

    GetServiceInfo(www, TempWWW);
    FConsole.SetWWW(TempWWW);
    if (cxUserName->text().isEmpty())
        ShowHint(kFirstHint);
    // Without a platform address the opening ends here, with no pool, no retry timer and no
    // automatic login. A later click opens the pool through EnsurePool and reads the address
    // again.
    if (www.trimmed().isEmpty())
        return;

    // An empty password keeps an empty digest, so getPass is not called on nothing.
    const QString storedDigest = storedPass.isEmpty() ? QString() : getPass(storedPass.trimmed()).trimmed();
    if (!storedUser.isEmpty() && !storedPass.isEmpty())
        FConsole.SetLogInQuery(storedUser, storedDigest);

    // Kept in fields because ContinueOpening may need them long after this method has returned,
    // when a retry finally reaches the database.
    FStoredUser = storedUser;
    FStoredDigest = storedDigest;
    FAutoLogIn = autoLogIn;
    if (!OpenPool()) {
        // The retry timer starts before the box, because the box holds this call until it closes
        // and the tries have to go on behind it. The opening is not continued here afterwards:
        // DataBaseBack does that when a try succeeds, and a second call would start the same work
        // twice.
        WaitForDataBase();
        ShowDataBaseBox();
        return;
    }
    ContinueOpening(true);
}

void TfrmLogInForm::ShowKeyFileMissing(const QVXmlDocument& AXml) {
    const QStringList unreadable = UnreadableProtectedParams(AXml);
    // Both conditions are needed: a value that cannot be read although the key file exists is not
    // reported by this label.
    if (unreadable.isEmpty() || DataProtectionKeyExists()) {
        lblKeyFile->hide();
        return;
    }
    struct TValue {
        const char16_t* Param;
        QString Name;
        QString Remedy;
    };
    // Each entry pairs a parameter path with its name and its remedy, so both lists keep the same
    // order. If the login and the database password are unreadable, the text names those two and
    // then gives their two remedies.
    const TValue values[] = {
        {u"LogIn/PassWord", QStringLiteral("登录密码"), QStringLiteral("在本窗口重新输入登录密码")},
        {u"SqlServer/PassWord", QStringLiteral("数据库密码"),
         QStringLiteral("在“数据库设置”中重新输入数据库密码")},
        {u"Service/Secret", QStringLiteral("服务密钥"), QStringLiteral("由管理员用设置工具重新写入服务密钥")},
    };
    QStringList names;
    QStringList remedies;
    for (const TValue& value : values)
        if (unreadable.contains(QString::fromUtf16(value.Param), Qt::CaseInsensitive)) {
            names << value.Name;
            remedies << value.Remedy;
        }
    // The three texts go into one arg call, which fills the places in a single pass; with chained
    // calls, a "%2" inside the file path would be taken for a place.
    lblKeyFile->setText(
        QStringLiteral("保护密钥文件 %1 不存在，保存的%2无法读取。请放回原密钥文件后重启程序，或%3。")
            .arg(DataProtectionKeyFile(), names.join(u'、'), remedies.join(u'，')));
    lblKeyFile->show();
    // The whole text is shown, however long the path.
    if (QLayout* const form = layout()) {
        // The layout must take in the label just shown before it is asked for a height. The form
        // only grows: at 320 high it becomes 380 if the text needs 380, and stays at 320 if 300
        // would do.
        form->activate();
        resize(width(), qMax(height(), form->heightForWidth(width())));
    }
}

// Needs an open pool. FormShow calls it directly when the database answers at once; otherwise it
// is reached through DataBaseBack, from a retry or from LogIn.
void TfrmLogInForm::ContinueOpening(bool AAutoLogIn) {
    if (URLManager)
        URLManager->InitURLParam(FStoredUser, FStoredDigest);
    // On first use the check is left to LogIn, which starts it itself for a new user.
    if (!FFirstUse)
        tmrUpdateApp.start();
    IsCheckUpdate = true;

    // Looks at the fields as they are now, not at the stored values, since the user may have
    // emptied them while the form waited for the database.
    if (AAutoLogIn && FAutoLogIn && !cxUserName->text().trimmed().isEmpty() &&
        !cxPassWord->text().trimmed().isEmpty())
        tmrAutoLogIn.start();
}

void TfrmLogInForm::WaitForDataBase() {
    cxlbl1->setText(kDataBaseWait);
    // Starting a running QTimer begins its interval anew, so clicks coming every 8 seconds would
    // put off the 10-second try again and again.
    if (!tmrDataBase.isActive())
        tmrDataBase.start();
}

void TfrmLogInForm::ShowDataBaseBox() {
    // One box at a time. FDataBaseBox is a QPointer, so it becomes null by itself once the dialog
    // is deleted.
    if (FDataBaseBox)
        return;
    ShowMsgEx(QStringLiteral("数据库连接失败！"), itIcoExcl, this, kTitle, FDataBaseBox);
}

// Called once the pool is open. The timer stops first, which also ends WaitingForDataBase. A
// caller held behind the box, FormShow or EnsurePool, resumes only after the opening's remaining
// work has been started here.
void TfrmLogInForm::DataBaseBack(bool AAutoLogIn) {
    tmrDataBase.stop();
    cxlbl1->setText(kSignInHint);
    // The box said what is over now.
    if (FDataBaseBox)
        FDataBaseBox->done(6);
    ContinueOpening(AAutoLogIn);
}

void TfrmLogInForm::tmrDataBaseTimer() {
    // Also called straight from cxlbSetDatabaseClick; once the wait has ended, a further call must
    // not run the opening's work again.
    if (!tmrDataBase.isActive())
        return;
    // A login under way opens the pool itself and goes on from there.
    if (FLoggingIn)
        return;
    try {
        if (!OpenPool())
            return;
    } catch (const EDBError&) {
        return; // gone again while the pool opened: the next try
    }
    // When a click waits in EnsurePool, LogIn continues by itself as soon as the box closes.
    // Allowing the automatic login as well would queue a second one.
    DataBaseBack(!FClickWaiting);
}

bool TfrmLogInForm::OpenPool() {
    // An existing pool is returned without testing the connection; only a missing one leads to the
    // settings being read and tried.
    if (DBConnManager)
        return true;
    // The settings may have been corrected, or never read when the opening stopped early.
    GetDataBaseInfo();
    if (!TempCheckADOConn())
        return false;
    // If the constructor raises, DBConnManager stays null, so the next try starts again from the
    // settings.
    DBConnManager = std::make_unique<TDBConnManager>();
    return true;
}

bool TfrmLogInForm::EnsurePool() {
    if (OpenPool())
        return true;
    WaitForDataBase();
    // Set only while the box is open. If the user closes it before the database answers, the click
    // is over, and a later successful try may start the stored automatic login again.
    FClickWaiting = true;
    ShowDataBaseBox();
    FClickWaiting = false;
    // Asks for the pool itself rather than the box's answer, because a timer try may have opened
    // it while the box was shown.
    return DBConnManager != nullptr;
}

void TfrmLogInForm::ShowHint(const QString& AHint) {
    cxUserName->setPlaceholderText(AHint);
}

void TfrmLogInForm::StartAnimation() {
    cxProgressBar->setValue(0);
    tmrFlash.start();
}

// Leaves the bar's value and visibility alone, since LogIn pauses the animation around its dialogs
// and starts it again later; TEnd hides and clears the bar.
void TfrmLogInForm::StopAnimation() {
    tmrFlash.stop();
}

void TfrmLogInForm::imgPassClick() {
    if (FLoggingIn)
        return;
    RunGuarded(QStringLiteral("btnPassClick"), [this] {
        try {
            LogIn();
        } catch (const std::exception& e) {
            // By this point LogIn has unwound: the old login values are back and the button is
            // enabled again. The exception is logged here and then passed on to RunGuarded.
            LogError(QStringLiteral("btnPassClick"), QStringLiteral("btnPassClick"),
                     QStringLiteral("请求登录"), QString::fromUtf8(e.what()));
            throw;
        }
    });
}

// Works on global values, so LogIn must call GetServiceInfo before it. Blank text counts as
// missing: a server name of two spaces gives false. The database password is not among the values
// required.
bool TfrmLogInForm::GetServiceInfoOrDataBase() {
    try {
        if (www.trimmed().isEmpty())
            return false;
        if (ERPVersionInfo)
            ERPVersionInfo->GetErpInfo();
        UserEnvir.ComputerName = GetUserComputerName();
        GetSystemInfo(UserEnvir.OSName, UserEnvir.OSVersion);
        return !DataBaseName.trimmed().isEmpty() && !UserName.trimmed().isEmpty() &&
               !ServerName.trimmed().isEmpty();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("GetServiceInfoOrDataBase"),
                 QStringLiteral("GetServiceInfooORGetDataBaseInfo"), QStringLiteral("取得版本及WWW信息"),
                 QString::fromUtf8(e.what()));
        throw;
    }
}

// The dialog appears only when UserInfo is absent or does not confirm the binding. It shows the
// company from LogInInfo, so the platform login has to come first.
bool TfrmLogInForm::CheckBinding() {
    if (UserInfo && UserInfo->CheckUserInfo())
        return true;
    const auto dialog = NewForm<TfrmCheckUser>(this);
    dialog->NewCompanyName = LogInInfo.companyName;
    return dialog->exec() == 6;
}

bool TfrmLogInForm::LogIn() {
    if (!EnsurePool())
        return false;
    // The user's click found the database back: the opening's other work follows, no second login.
    if (WaitingForDataBase())
        DataBaseBack(false);
    // Set only after EnsurePool, because tmrDataBaseTimer skips its try while this flag is true;
    // set earlier, no try could open the pool and close the box.
    FLoggingIn = true;
    imgPass->setEnabled(false);
    StartAnimation();
    // Cleans up on each later return and on exceptions. It is declared before the rollback and
    // therefore destroyed after it, so the button is enabled only once the old login values are
    // back.
    struct TEnd {
        TfrmLogInForm* Form;
        ~TEnd() {
            Form->FLoggingIn = false;
            Form->imgPass->setEnabled(true);
            Form->StopAnimation();
            Form->cxProgressBar->hide();
            Form->cxProgressBar->setValue(0);
        }
    } end{this};

    GetServiceInfo(www, TempWWW);
    if (!GetServiceInfoOrDataBase())
        return false;

    const QString typedUser = cxUserName->text().trimmed();
    // Another instance of this user takes over: nothing is sent and nothing is written.
    if (TRunOnce::IsRunning(typedUser)) {
        TRunOnce::RestoreRunning(typedUser);
        done(7);
        return false;
    }
    // Case does not matter: "Admin" typed over a stored "admin" is the same user.
    IsChangeUser = typedUser.compare(OldLogInUserName, Qt::CaseInsensitive) != 0;

    // The rollback and the company id are both taken before the lines below and the platform's
    // answer can change the values they preserve.
    TLogInRollback rollback(FConsole);
    const QString companyBefore = LogInInfo.companyId;
    LogInPassWord = getPass(cxPassWord->text().trimmed());
    LogInUserName = typedUser;
    FConsole.SetLogInQuery(LogInUserName, LogInPassWord);

    const int result = LogInAccess->LogIn(LogInUserName, LogInPassWord);
    if (result == LogInResult::Failed) {
        ShowMsgEx(kNoServer, itIcoQues, this, kTitle);
        return false;
    }
    if (result != LogInResult::LoggedIn)
        return false; // the error object showed the platform's text
    // The next two checks may open dialogs, so the animation rests until they are done.
    StopAnimation();

    // The database name was worked out for the company stored before; this one may own another.
    if (LogInInfo.companyId.compare(companyBefore, Qt::CaseInsensitive) != 0)
        DataTable->SetDataBaseName(QString());
    const bool setUp = CheckDataBaseExists(this);
    if (ApplicationTerminating())
        return false; // an update answer ended the program meanwhile
    if (!setUp) {
        ShowMsgEx(QStringLiteral("初始化数据库信息失败！"), itIcoExcl, this, kTitle);
        return false;
    }
    // A dialog lets messages through, so an update answer may have ended the program while the
    // user was deciding; the same check follows the wait further down.
    if (!CheckBinding() || ApplicationTerminating())
        return false;

    FConsole.SetSessionID(CurrentSessionID());
    StartAnimation();
    if (URLManager)
        URLManager->InitURLParam(LogInUserName, LogInPassWord);
    // New means that no company id was stored or that another user name was typed. It selects mode
    // 1 for the rights and brings the update check forward.
    const bool newUser = FFirstUse || IsChangeUser;
    LoadRights(newUser ? 1 : 0);
    if (newUser) {
        tmrUpdateApp.stop();
        tmrUpdateAppTimer();
        // The update thread replies by a message to this form's handle, so the form must stay open
        // and process messages for a while. User input is left out, so that no click or key press
        // acts on the half-finished login.
        QEventLoop wait;
        QTimer::singleShot(kUpdateAnswerWaitMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        if (ApplicationTerminating())
            return false;
    }
    // Saved before Commit, so that an exception from the save still restores the earlier login
    // values.
    SaveLogInParam();
    rollback.Commit();
    IsChangeUser = false;
    done(6);
    return true;
}

// SetUserEnviInfo runs once in either mode, but at a different point: for a new user (1) before
// the rights thread starts, for a known one (0) after the menu and the stored rights are loaded.
void TfrmLogInForm::LoadRights(int AMode) {
    if (AMode == 1 && UserInfo)
        UserInfo->SetUserEnviInfo();
    StartRights(AMode);
    QVSetUpDateTime = GetSetUpDateTime();
    if (PurviewManager)
        PurviewManager->LoadMenu();
    // The first counts see the rights last stored; the thread refreshes them.
    GetPruview();
    if (AMode == 0 && UserInfo)
        UserInfo->SetUserEnviInfo();
}

void TfrmLogInForm::StartRights(int AMode) {
    FRightsMode = AMode;
    ActiveThreadList.Launch(std::make_unique<TPruViewThread>(AMode));
}

void TfrmLogInForm::SaveLogInParam() {
    // An automatic login needs the password too. With only that box ticked, RememberPassWord is
    // written as 0 but the password is still stored; with neither ticked, an empty value replaces
    // any password saved earlier.
    const bool remember = chkPassWord->isChecked() || chkAutoIn->isChecked();
    const TLogInInfo info = LogInInfo;
    QString sound;
    ModifyParam([&](QVXmlDocument& AXml) {
        SetParamValue(AXml, u"LogIn", u"AutoLogIn", chkAutoIn->isChecked() ? "1" : "0");
        SetParamValue(AXml, u"LogIn", u"RememberPassWord", chkPassWord->isChecked() ? "1" : "0");
        SetParamValue(AXml, u"LogIn", u"UserName", cxUserName->text().trimmed());
        SetParamValue(AXml, u"LogIn", u"PassWord", remember ? cxPassWord->text().trimmed() : QString());
        SetParamValue(AXml, u"LogIn", u"UserType", info.companyType);
        SetParamValue(AXml, u"LogIn", u"CompanyID", info.companyId);
        SetParamValue(AXml, u"LogIn", u"CompanyName", info.companyName);
        SetParamValue(AXml, u"LogIn", u"UserID", info.userId);
        // Read in the same pass as the changes, but handed to IsSound only after ModifyParam
        // returns, so a failure leaves the old setting in force.
        sound = GetParamValue(AXml, u"LoadOrUp", u"IsSound");
    });
    IsSound = sound;
}

void TfrmLogInForm::tmrAutoLogInTimer() {
    tmrAutoLogIn.stop();
    // If the user clicks within the 500 ms before this fires, the button is already disabled and
    // the automatic login gives way.
    if (imgPass->isEnabled())
        imgPassClick();
}

void TfrmLogInForm::tmrUpdateAppTimer() {
    // LogIn also calls this directly; stopping the timer keeps a pending start from launching a
    // second check.
    tmrUpdateApp.stop();
    auto thread = std::make_unique<TUpdateThread>();
    // Set before the launch, because the thread may finish at once and needs to know where to send
    // its answer.
    thread->ReplyHandle = Handle();
    ActiveThreadList.Launch(std::move(thread));
}

void TfrmLogInForm::cxlblNewAccceClick() {
    const auto dialog = NewForm<TfrmRegistration>(this);
    dialog->exec();
    // Goes by what the dialog registered, not by how it was closed. The new name and password then
    // go through the ordinary login.
    if (!dialog->Registered())
        return;
    cxUserName->setText(dialog->UserName());
    cxPassWord->setText(dialog->PassWord());
    imgPassClick();
}

void TfrmLogInForm::cxlblGetPassWordClick() {
    const auto dialog = NewForm<TfrmFindPassword>(this);
    dialog->exec();
}

void TfrmLogInForm::cxlbSetDatabaseClick() {
    const auto dialog = NewForm<TfrmSetDataBase>(this);
    dialog->FromLogIn = true;
    if (dialog->exec() == 6 && dialog->SettingsChanged)
        tmrUpdateApp.start();
    // Corrected settings may reach the database at once.
    if (WaitingForDataBase())
        tmrDataBaseTimer();
}

qintptr TfrmLogInForm::WndProc(const TWindowMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_APP_EXIT_OR_UPDATE:
        // A further update message after the first one was accepted must not show the box or start
        // the updater again.
        if (ApplicationTerminating())
            return 0;
        ShowMsgEx(QStringLiteral("检查到有新的版本需要更新，更新完后将自动启动！"), itIcoExcl, this, kTitle);
        // The updater is started before the program is told to end. A LogIn still in progress then
        // sees ApplicationTerminating and returns without saving.
        StartUpdater(this);
        TerminateApplication();
        return 0;
    case WM_PLATFORM_ERROR_TEXT: {
        const QString text = AMessage.LText.value_or(QString());
        if (!text.isEmpty())
            ShowMsgEx(QStringLiteral(" ") + text + QStringLiteral("！"), itIcoExcl, this, kTitle);
        return 0;
    }
    default:
        return TfrmNormalForm::WndProc(AMessage);
    }
}

bool TfrmLogInForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::MouseButtonRelease) {
        if (AWatched == cxlblNewAccce) {
            RunGuarded(QStringLiteral("cxlblNewAccceClick"), [this] { cxlblNewAccceClick(); });
            // Returning true ends the handling of the release, so the label does not receive it as
            // well.
            return true;
        }
        if (AWatched == cxlblGetPassWord) {
            RunGuarded(QStringLiteral("cxlblGetPassWordClick"), [this] { cxlblGetPassWordClick(); });
            return true;
        }
        if (AWatched == cxlbSetDatabase) {
            RunGuarded(QStringLiteral("cxlbSetDatabaseClick"), [this] { cxlbSetDatabaseClick(); });
            return true;
        }
    }
    // Once the field is left empty, this hint replaces the one from the opening. The event is not
    // consumed, because the line edit still has to handle its own loss of focus.
    if (AWatched == cxUserName && type == QEvent::FocusOut && cxUserName->text().isEmpty())
        ShowHint(kLeftHint);
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
