/*
 * Builds a dialog for the database server, port, database name, user and password, and puts the
 * values into effect on OK. FormCreate fills the boxes from the current connection settings and
 * keeps their starting text in the FOld fields. imgOKClick then checks the input, opens a test
 * connection, saves the file, publishes the settings and, if a value differs from its FOld field,
 * renews the connection pool. FormCreate has to run before OK, or that comparison has nothing to
 * go by. The dialog ends with 6 after a save and with 7 from its close buttons.
 */
#include "fmSetDataBase.h"

#include "boxes/MsgBoxUtils.h"
#include "caption/CaptionImg.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uAppPaths.h"
#include "threads/MainFormBase.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// The server box shows this address as ".", the short name SQL Server clients accept for the local
// machine.
const QString kLocalServer = QStringLiteral("127.0.0.1");
// Fills the port box when the stored settings hold no port.
const QString kDefaultPort = QStringLiteral("1433");

QLineEdit* NewEdit(QWidget* AParent, const char* AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}

} // namespace

TfrmSetDataBase::TfrmSetDataBase(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmSetDataBase"));
    setWindowTitle(QStringLiteral("数据库设置"));
    lblFormTitle->setText(QStringLiteral("数据库设置"));

    auto* header = new QWidget(this);
    CaptionImg = new TCaptionImg(header, this);
    CaptionImg->OnCloseClick = [this] { done(7); };

    cxedtServer = NewEdit(this, "cxedtServer");
    btnSelectServer = new QPushButton(QStringLiteral("选择"), this);
    btnSelectServer->setObjectName(QStringLiteral("btnSelectServer"));
    cxedtPort = NewEdit(this, "cxedtPort");
    cxedtDataBase = NewEdit(this, "cxedtDataBase");
    cxedtUserName = NewEdit(this, "cxedtUserName");
    cxedtPassWord = NewEdit(this, "cxedtPassWord");
    cxedtPassWord->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", which replaces the style's own mask character.
    cxedtPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(cxedtServer);
    serverRow->addWidget(btnSelectServer);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("服务器"), serverRow);
    fields->addRow(QStringLiteral("端口"), cxedtPort);
    fields->addRow(QStringLiteral("数据库"), cxedtDataBase);
    fields->addRow(QStringLiteral("用户名"), cxedtUserName);
    fields->addRow(QStringLiteral("密码"), cxedtPassWord);

    lblNewAccce = new QLabel(QStringLiteral("设置帮助"), this);
    lblNewAccce->setObjectName(QStringLiteral("lblNewAccce"));
    lblNewAccce->setCursor(Qt::PointingHandCursor);
    lblNewAccce->setStyleSheet(QStringLiteral("QLabel { color: #1c5ea8; } QLabel:hover { color: red; "
                                              "text-decoration: underline; }"));
    imgOK = new QPushButton(QStringLiteral("确定"), this);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgClose = new QPushButton(QStringLiteral("关闭"), this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    btnConn = new QPushButton(QStringLiteral("测试连接"), this);
    btnConn->setObjectName(QStringLiteral("btnConn"));
    btnConn->hide();

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    // A plain child widget paints no background of its own; without this the palette colour set
    // below would not show.
    bottom->setAutoFillBackground(true);
    QPalette palette = bottom->palette();
    palette.setColor(QPalette::Window, QColor(120, 208, 251));
    bottom->setPalette(palette);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addWidget(lblNewAccce);
    bottomRow->addStretch();
    bottomRow->addWidget(btnConn);
    bottomRow->addWidget(imgOK);
    bottomRow->addWidget(imgClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    // The header carries the title.
    lblFormTitle->hide();
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 12, 24, 12);
    body->addLayout(fields);
    layout->addLayout(body);
    layout->addWidget(bottom);
    resize(400, 330);

    QObject::connect(imgOK, &QPushButton::clicked, this, [this] { imgOKClick(); });
    QObject::connect(imgClose, &QPushButton::clicked, this, [this] { done(7); });
    QObject::connect(cxedtPassWord, &QLineEdit::returnPressed, this, [this] { imgOKClick(); });
    QObject::connect(cxedtPort, &QLineEdit::returnPressed, this, [this] { imgOKClick(); });
    QObject::connect(btnConn, &QPushButton::clicked, this,
                     [this] { RunGuarded(QStringLiteral("btnConnClick"), [this] { btnConnClick(); }); });
    lblNewAccce->installEventFilter(this);
    // Enter in the password or port box already runs imgOKClick through returnPressed. An
    // auto-default button could be clicked by the same key press as well.
    imgOK->setAutoDefault(false);
    imgClose->setAutoDefault(false);
}

void TfrmSetDataBase::FormCreate() {
    TfrmNormalForm::FormCreate();
    CaptionImg->CreateHeader(AppResourcePath(QStringLiteral("Skin/Main/DatabaseHeader.jpg")));
    const TConnectionSettings settings = CurrentConnectionSettings();
    // Refers into the local settings object, which therefore has to stay alive while the boxes are
    // filled.
    const TConnectionValues& values = settings.Values;
    cxedtServer->setText(values.Server == kLocalServer ? QStringLiteral(".") : values.Server);
    cxedtDataBase->setText(values.Database);
    cxedtUserName->setText(values.User);
    cxedtPassWord->setText(values.Password);
    cxedtPort->setText(values.Port.isEmpty() ? kDefaultPort : values.Port);
    FOldServer = cxedtServer->text().trimmed();
    FOldDataBase = cxedtDataBase->text().trimmed();
    FOldUserName = cxedtUserName->text().trimmed();
    FOldPassWord = cxedtPassWord->text().trimmed();
    FOldPort = cxedtPort->text().trimmed();
}

// Every refusal returns before anything is saved and leaves the dialog open with the typed text,
// so the user can correct it and press OK again.
void TfrmSetDataBase::imgOKClick() {
    const QString server = cxedtServer->text().trimmed();
    const QString database = cxedtDataBase->text().trimmed();
    const QString user = cxedtUserName->text().trimmed();
    const QString password = cxedtPassWord->text().trimmed();
    const QString port = cxedtPort->text().trimmed();
    // The first empty value in this order is the one reported. The password is left out on purpose
    // of the list: an empty one goes on to the connection test.
    const std::pair<const QString&, QString> required[] = {
        {server, QStringLiteral("服务器不能为空！")},
        {database, QStringLiteral("数据库名不能为空！")},
        {user, QStringLiteral("用户名不能为空！")},
        {port, QStringLiteral("端口不能为空！")},
    };
    for (const auto& [value, message] : required)
        if (value.isEmpty()) {
            ShowMsgEx(message, itIcoExcl, this);
            return;
        }
    // Opened from the login window, the dialog skips this test. Otherwise one tab is accepted,
    // while two or more stop the save until the user closes them. If the page control is not a
    // QTabWidget, the cast gives null and nothing is refused.
    if (!FromLogIn) {
        const auto* tabs = dynamic_cast<const QTabWidget*>(MainFormInfo.PageControl.data());
        if (tabs && tabs->count() > 1) {
            ShowMsgEx(QStringLiteral("请关闭所有业务单据后再进行数据库设置，否则会造成数据异常！"), itIcoExcl,
                      this);
            return;
        }
    }
    // GetConnstring takes port, password, user, database after the server, while SetDataBaseInfo
    // and TConnectionValues take database, user, password, port. All are strings, so a mix-up
    // still compiles.
    if (!TempCheckADOConn(TDBConBase::GetConnstring(server, port, password, user, database))) {
        ShowMsgEx(QStringLiteral("数据库连接失败，请确认数据库设置是否正确？"), itIcoQues, this);
        return;
    }
    try {
        // The file first: a refused save changes neither the globals nor the pool.
        SetDataBaseInfo(server, database, user, password, port);
        // Starts from the current settings and replaces just Values, so whatever else the object
        // holds is published unchanged.
        TConnectionSettings settings = CurrentConnectionSettings();
        settings.Values = TConnectionValues{server, database, user, password, port};
        PublishConnectionSettings(settings);
        // An unchanged save still writes and publishes, but keeps the pool and leaves
        // SettingsChanged alone.
        if (server != FOldServer || database != FOldDataBase || user != FOldUserName ||
            password != FOldPassWord || port != FOldPort) {
            SettingsChanged = true;
            if (!DBConnManager) {
                DBConnManager = std::make_unique<TDBConnManager>();
            } else {
                // Existing connections were opened with the old values, so they are dropped before
                // the minimum set is opened again. This has to come after the new settings are
                // published.
                DBConnManager->DelAllConn();
                DBConnManager->IniMinConn();
            }
        }
    } catch (const std::exception&) {
        ShowMsgEx(QStringLiteral("设置失败！"), itIcoExcl, this);
        return;
    }
    ShowMsgEx(QStringLiteral("设置成功。"), itIcoOk, this);
    done(6);
}

// Tests the text in the boxes as it stands, without the checks for empty values, and saves
// nothing. Success is silent and failure is an EDBError; the button's handler calls this through
// RunGuarded, and a direct caller has to deal with the exception itself.
void TfrmSetDataBase::btnConnClick() {
    // The connection text carries the password: it is never logged or shown.
    if (!TempCheckADOConn(TDBConBase::GetConnstring(
            cxedtServer->text().trimmed(), cxedtPort->text().trimmed(), cxedtPassWord->text().trimmed(),
            cxedtUserName->text().trimmed(), cxedtDataBase->text().trimmed())))
        throw EDBError(QStringLiteral("数据库连接失败,请确认数据库设置是否正确?"));
}

// A QLabel has no clicked signal, so releasing the mouse on the help label stands in for one. The
// event still goes on to the base class.
bool TfrmSetDataBase::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == lblNewAccce && AEvent->type() == QEvent::MouseButtonRelease)
        lblNewAccceClick();
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

// Does nothing while there is no URLManager; a failure to get or open the address is shown as a
// message and does not leave the method.
void TfrmSetDataBase::lblNewAccceClick() {
    if (!URLManager)
        return;
    try {
        OpenUrl(URLManager->GetHelpURL());
    } catch (const std::exception& error) {
        ShowMsgEx(QString::fromLocal8Bit(error.what()), itIcoExcl, this);
    }
}

} // namespace tessaro
