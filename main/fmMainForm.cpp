/*
 * Builds the main window and connects its menus, tabs, tray, timers and worker threads. The
 * constructor creates the controls, registers a window handle and fills the handler table; the
 * first show then publishes that handle and starts the periodic work. Messages sent to the handle
 * pass through WndProc, first to the update handling and then to the table. A form asked for by
 * key is looked up in OpenFormTable and opened as a tab or modal window through factories held in
 * two registries, with a placeholder where none is registered. The destructor closes the tabs
 * before it stops timers and threads and gives up the handle.
 */
#include "fmMainForm.h"

#include "ApplicationConsole.h"
#include "Clock.h"
#include "CommonFunction.h"
#include "DelLogThread.h"
#include "MainMenuStyle.h"
#include "MsgCautionThread.h"
#include "NavigatePage.h"
#include "boxes/MsgBoxUtils.h"
#include "business/VersionUtils.h"
#include "caption/CaptionImg.h"
#include "company/fmCompanyFirstPage.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "erplink/fmOtherSet.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "forms/QVPageControl.h"
#include "forms/fmTableForm.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "pickers/fmSelectForm.h"
#include "platform/uClientComUtils.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"
#include "threads/ProgressThread.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"
#include "uThreadUtils.h"
#include "ui/uFormUIUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace tessaro {

QPointer<TfrmMainForm> frmMainForm;

namespace {

/// The window's background as a Windows colour value: red 0xBE, green 0xE6, blue 0xFA.
constexpr TColor kMainFormColor = 0xFAE6BE;

// A static inside a function is built at the first call, so an installer can be set during static
// initialisation of another source file without depending on the order of files. While it is
// empty, the constructor skips it.
TfrmMainForm::TInstaller& MaintenanceInstaller() {
    static TfrmMainForm::TInstaller installer;
    return installer;
}

/// The tab of a form that is not built yet.
class TfrmPlaceholder : public TfrmTableForm {
public:
    // The counter is shared by the placeholders, so the first is named TfrmPlaceholder1 and the
    // next TfrmPlaceholder2. AKey serves both as the window title and as part of the text shown.
    TfrmPlaceholder(QWidget* AOwner, const QString& AKey) : TfrmTableForm(AOwner, QVariant()) {
        static int number = 0;
        // A name no sender asks for, so messages meant for the real form find nothing.
        setObjectName(QStringLiteral("TfrmPlaceholder%1").arg(++number));
        setWindowTitle(AKey);
        pnlPage->hide();
        auto* layout = new QVBoxLayout(pnlContent);
        auto* text = new QLabel(PlaceholderText(AKey), pnlContent);
        text->setObjectName(QStringLiteral("lblPlaceholder"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
};

// The fixed width of 84 gives the tool row an even spacing, since LayoutToolButtons steps from one
// button to the next by its width.
QToolButton* ToolButton(QWidget* AParent, const QString& AName, const QString& ACaption) {
    auto* button = new QToolButton(AParent);
    button->setObjectName(AName);
    button->setText(ACaption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFixedSize(84, 40);
    button->setStyleSheet(QStringLiteral("QToolButton{color:white;font-size:13px;border:none;}"
                                         "QToolButton:hover{background:rgba(255,255,255,60);}"));
    return button;
}

} // namespace

// ---- open by key

const std::vector<TOpenFormEntry>& OpenFormTable() {
    // Built once at the first call and constant afterwards; a caller that needs another parameter
    // copies the entry. FindOpenFormEntry takes the first match in this order, so a key that is
    // part of a longer key would have to stand after the longer one.
    static const std::vector<TOpenFormEntry> table = [] {
        // Both defaults are strings, so a tab form receives a QString in either case, empty or
        // "0".
        const QVariant empty = QString();
        const QVariant zero = QStringLiteral("0");
        auto tab = [](const char* AKey, const char* AClass, const QVariant& AParam, int ATab) {
            return TOpenFormEntry{QString::fromUtf8(AKey), QString::fromUtf8(AClass), AParam, ATab,
                                  TOpenKind::Tab};
        };
        return std::vector<TOpenFormEntry>{
            tab("frmNoMatchClient", "TfrmNoMatchClient", empty, 2),
            tab("frmBookEdit", "TfrmBookEdit", empty, 1),
            tab("frmSendZD", "TfrmSendZD", zero, 5),
            tab("frmReceiveZD", "TfrmReceiveZD", zero, 5),
            tab("frmBookType", "TfrmBookType", empty, 9),
            tab("frmFactoryinfo", "TfrmFactoryinfo", empty, 7),
            tab("frmLoadOrder", "TfrmLoadOrder", zero, 5),
            tab("frmSendOrder", "TfrmSendOrder", zero, 5),
            tab("frmUpOrder", "TfrmUpOrder", empty, 10),
            tab("frmUpPX", "TfrmUpPX", empty, 3),
            tab("frmUpCheckAccount", "TfrmUpCheckAccount", empty, 3),
            tab("frmLoadRation", "TfrmLoadRation", zero, 0),
            tab("frmLoadCheckAccount", "TfrmLoadCheckAccount", zero, 0),
            tab("frmPurchaseTH", "TfrmPurchaseTH", empty, 4),
            tab("frmBookOrder", "TfrmBookOrderNew", empty, 11),
            tab("frmPXTH", "TfrmPXTH", empty, 6),
            tab("frmUpStock", "TfrmUpStock", empty, 8),
            TOpenFormEntry{
                QStringLiteral("frmSetDataBase"), QStringLiteral("TfrmSetDataBase"), {}, 0, TOpenKind::Modal},
            tab("frmUserManager", "TfrmUserManager", empty, 6),
            tab("frmPDAPackageManage", "TfrmPDAPackageManage", empty, 6),
            TOpenFormEntry{QStringLiteral("选项设置"), QString(), {}, 0, TOpenKind::Options},
            TOpenFormEntry{QStringLiteral("退出"), QString(), {}, 0, TOpenKind::Close},
            // The tray panel's keys of the received and outgoing returns open their hosts.
            tab("frmLoadTH", "TfrmPXTH", empty, 6),
            tab("frmUpTH", "TfrmPurchaseTH", empty, 4),
        };
    }();
    return table;
}

// Searches for the table's key inside the given text, not the reverse, and minds upper and lower
// case: "TfrmSendZD" finds frmSendZD, while "SendZD" finds nothing. A blank or unknown text gives
// -1, which must not be used as an index.
int FindOpenFormEntry(const QString& AKey) {
    const QString key = AKey.trimmed();
    if (key.isEmpty())
        return -1;
    const auto& table = OpenFormTable();
    for (size_t i = 0; i < table.size(); ++i)
        if (key.contains(table[i].KeyText))
            return static_cast<int>(i);
    return -1;
}

// Tells which edges of the borderless window a press at APos should drag. Both arguments must be
// in the same coordinates; eventFilter passes global ones. A maximised window, or a point outside
// the rectangle, gives no edges.
Qt::Edges FrameHitTest(const QPoint& APos, const QRect& AWindow, bool AMaximized) {
    if (AMaximized || !AWindow.contains(APos))
        return {};
    // QRect::right() and bottom() are the last pixels inside, so distances start at 0 on the rim:
    // in a window 100 wide that begins at 0, x = 99 is 0 away from the right and x = 95 is 4 away.
    const int left = APos.x() - AWindow.left();
    const int right = AWindow.right() - APos.x();
    const int top = APos.y() - AWindow.top();
    const int bottom = AWindow.bottom() - APos.y();
    // Corners come before single edges and reach 5 pixels instead of 2; the first hit wins. In a
    // window of 100 by 100 at the origin, (96, 97) gives the lower right corner, (98, 50) the
    // right edge and (96, 50) nothing.
    const struct {
        bool Hit;
        Qt::Edges Edges;
    } order[] = {
        {right < 5 && bottom < 5, Qt::RightEdge | Qt::BottomEdge},
        {left < 5 && top < 5, Qt::LeftEdge | Qt::TopEdge},
        {right < 5 && top < 5, Qt::RightEdge | Qt::TopEdge},
        {left < 5 && bottom < 5, Qt::LeftEdge | Qt::BottomEdge},
        {right < 2, Qt::RightEdge},
        {bottom < 2, Qt::BottomEdge},
        {left < 2, Qt::LeftEdge},
        {top < 2, Qt::TopEdge},
    };
    for (const auto& o : order)
        if (o.Hit)
            return o.Edges;
    return {};
}

QString PlatformPageUrl(const QString& APage) {
    QString address = www;
    address.remove(QStringLiteral(":8080"), Qt::CaseInsensitive);
    return address + APage + wwwLogInUserOrPass.get();
}

QString PlaceholderText(const QString& AKey) {
    return QStringLiteral("此功能暂未提供：") + AKey;
}

// OpenTab searches these factories by form class first and by the table's key text second. An
// entry must be registered before the form is first opened, or a placeholder takes its tab.
std::map<QString, TFormFactory>& TfrmMainForm::FormRegistry() {
    static std::map<QString, TFormFactory> registry;
    return registry;
}

// Searched by form class alone. OpenModal shows a notice for a class that has no opener here.
std::map<QString, TModalOpener>& TfrmMainForm::ModalRegistry() {
    static std::map<QString, TModalOpener> registry;
    return registry;
}

// Must be called before the window is constructed, because the constructor is where the installer
// runs.
void TfrmMainForm::SetMaintenanceInstaller(TInstaller AInstaller) {
    MaintenanceInstaller() = std::move(AInstaller);
}

// ---- creation

TfrmMainForm::TfrmMainForm(TApplicationConsole& AConsole, QWidget* AParent)
    : QMainWindow(AParent), FConsole(AConsole),
      FUpdateHandling(this, AConsole, {[this] { LogoutAndTerminate(); }, [this] { Exit(); }}) {
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Kelmar数据交互系统"));
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(
        QStringLiteral("QMainWindow#frmMainForm{background:%1;}").arg(WinColor(kMainFormColor).name()));
    // Set before the controls are made, so code running during their creation can already find the
    // window. As a QPointer it becomes null by itself when the window is destroyed.
    frmMainForm = this;

    // Counting passes wait until the page has loaded.
    hMutex.Close();
    CreateControls();
    // The callbacks are in place before LoadPage, so the end of a quick load is not missed.
    wbNavigate->OnLoaded = [this](bool AOk) { wbNavigateDocumentComplete(AOk); };
    wbNavigate->OnLink = [this](const QString& AUrl) {
        RunGuarded(QStringLiteral("wbNavigateBeforeNavigate2"), [&] { wbNavigateLink(AUrl); });
    };
    wbNavigate->LoadPage(AppResourcePath(QStringLiteral("Skin/Main/Navigate/navigate.html")));

    // The handle stands for this window in the message registry. Progress threads get it as their
    // target, and FormShow makes it known to the rest of the program.
    FHandle = WindowRegistry().Register(this, [this](const TWindowMessage& AMessage) {
        qintptr result = 0;
        RunGuarded(QStringLiteral("WndProc"), [&] { result = WndProc(AMessage); });
        return result;
    });
    BuildHandlerTable();
    SetupTimers();
    tmrUpLimitBook.start();
    // StartThread hands its threads to this hook, so a replacement changes how the window's jobs
    // are launched without touching the places that create them.
    StartJobThread = [](std::unique_ptr<TBaseThread> AThread) {
        ActiveThreadList.LaunchUnguarded(std::move(AThread));
    };
    CreateMainFormFunc = [](QObject* AOwner) { return new TMainFormFunc(AOwner); };
    CreateTray();
    resize(1100, 720);
    // Runs last, when the controls, handlers, timers and tray have been set up, so the installer
    // can work on a complete window.
    if (MaintenanceInstaller())
        MaintenanceInstaller()(*this);
}

TfrmMainForm::~TfrmMainForm() {
    // The forms close as a user would close them, before their parents go.
    while (FPageControl->count() > 0)
        FPageControl->CloseTab(0);
    // The timers stop before the threads are ended, so no tick starts new work during the shutdown
    // below.
    for (QTimer* timer : Timers())
        timer->stop();
    // A progress thread holds this window's handle as its target, so it is ended and waited for,
    // up to 5 seconds, before the handle is unregistered.
    for (auto& [name, pump] : FPumps)
        if (pump)
            pump->TerminateAndWaitFor(5000);
    FPumps.clear();
    StopPanelWatcher();
    StopFlash();
    if (FInternetThread)
        FInternetThread->Terminate();
    if (FTray)
        FTray->hide();
    // The global handle is cleared only while it still is this window's. If another main window
    // has already stored its own, that one stays untouched.
    if (MainFormHandle.load() == FHandle) {
        SetMainFormHandle(0);
        MainFormInfo.MainForm = nullptr;
        MainFormInfo.PageControl = nullptr;
    }
    WindowRegistry().Unregister(FHandle);
    // Counterpart of the Close in the constructor: if the window goes before its page has loaded,
    // a waiting counting pass is still released.
    hMutex.Open();
}

// The destructor stops exactly the timers listed here, so a new timer member has to be added to
// the list.
QList<QTimer*> TfrmMainForm::Timers() {
    return {&tmrScan,         &tmrGetNoMatchCountScan2, &tmrLoadNetDataScan, &tmrUpBookType30,
            &tmrReSetData,    &tmrUpdateBookISBN,       &tmrUpLimitBook,     &tmrUpBookJHTime,
            &tmrCheckStation, &tmrUpdatePXAndTH,        &tmrShowMenu,        &tmrShowMsg,
            &tmrTrayPic,      &tmrPopuFormClose};
}

// Builds the window from top to bottom: title picture with the tool row, menu page beside the
// tabs, and status bar. The order matters in places, as menus must exist before they are attached
// to buttons or given a style, and the layout pass at the end needs the complete row.
void TfrmMainForm::CreateControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    pnlTop = new QWidget(central);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(131);
    // The title bar's picture spans the whole top area; the tool buttons lie over its lower part.
    CaptionImg = new TCaptionImg(pnlTop, this);
    CaptionImg->CreateHeader(AppResourcePath(QStringLiteral("Skin/Main/Header.jpg")));
    CaptionImg->OnCloseClick = [this] {
        RunGuarded(QStringLiteral("CloseClick"), [this] { CloseAction(); });
    };
    // pmMainSet is created further down; the handler reads the member at the click, not now.
    CaptionImg->OnSetClick = [this] { pmMainSet->popup(QCursor::pos()); };
    CaptionImg->ShowSizeButtons([this] { showMinimized(); },
                                [this] {
                                    if (isMaximized())
                                        showNormal();
                                    else
                                        showMaximized();
                                });
    auto* toolRow = new QWidget(pnlTop);
    toolRow->setObjectName(QStringLiteral("pnlTools"));
    toolRow->setAttribute(Qt::WA_TranslucentBackground);
    // The width of 1 is provisional. LayoutToolButtons sets the real one and keeps it in step with
    // the window.
    toolRow->setGeometry(0, 40, 1, 91);
    imgLogoHeader = new QLabel(toolRow);
    imgLogoHeader->setObjectName(QStringLiteral("imgLogoHeader"));
    imgLogoHeader->setPixmap(QPixmap(AppResourcePath(QStringLiteral("Skin/Main/LogoHeader.PNG"))));
    imgLogoHeader->setScaledContents(false);
    imgLogoHeader->move(10, 0);

    btnQVFirst = ToolButton(toolRow, QStringLiteral("btnQVFirst"), QStringLiteral("我的首页"));
    btnSearchMyAccount =
        ToolButton(toolRow, QStringLiteral("btnSearchMyAccount"), QStringLiteral("我的账号"));
    cxbtnCompanyMsg = ToolButton(toolRow, QStringLiteral("cxbtnCompanyMsg"), QStringLiteral("消息"));
    cxbtnBookOrder = ToolButton(toolRow, QStringLiteral("cxbtnBookOrder"), QStringLiteral("图书报订"));
    cxbtnBkAlreadyOrder =
        ToolButton(toolRow, QStringLiteral("cxbtnBkAlreadyOrder"), QStringLiteral("购物车"));
    btnClient = ToolButton(toolRow, QStringLiteral("btnClient"), QStringLiteral("联系客服"));
    btnClose = ToolButton(toolRow, QStringLiteral("btnClose"), QStringLiteral("退出"));
    btnHelp = ToolButton(toolRow, QStringLiteral("btnHelp"), QStringLiteral("帮助(B)"));
    btnBookStock = ToolButton(toolRow, QStringLiteral("btnBookStock"), QStringLiteral("图书库存"));
    btnBookType = ToolButton(toolRow, QStringLiteral("btnBookType"), QStringLiteral("图书类别"));
    btnShowMsg = ToolButton(toolRow, QStringLiteral("btnShowMsg"), QStringLiteral("首页消息"));
    btnComMSG = ToolButton(toolRow, QStringLiteral("btnComMSG"), QStringLiteral("商家消息"));
    btnTest = ToolButton(toolRow, QStringLiteral("btnTest"), QStringLiteral("btnTest"));
    for (QToolButton* hidden : {btnHelp, btnBookStock, btnBookType, btnShowMsg, btnComMSG, btnTest})
        hidden->hide();
    // Stays hidden until FormShow has looked at the login data.
    btnQVFirst->hide();

    // Connects a button to a member function through RunGuarded. Name and function pointer are
    // captured by value because the handler outlives this function.
    auto guarded = [this](QToolButton* AButton, const QString& AName, void (TfrmMainForm::*AAction)()) {
        connect(AButton, &QToolButton::clicked, this,
                [this, AName, AAction] { RunGuarded(AName, [&] { (this->*AAction)(); }); });
    };
    guarded(btnQVFirst, QStringLiteral("btnQVFirstClick"), &TfrmMainForm::btnQVFirstClick);
    guarded(btnSearchMyAccount, QStringLiteral("btnSearchMyAccountClick"),
            &TfrmMainForm::btnSearchMyAccountClick);
    guarded(cxbtnCompanyMsg, QStringLiteral("cxbtnCompanyMsgClick"), &TfrmMainForm::cxbtnCompanyMsgClick);
    guarded(cxbtnBookOrder, QStringLiteral("cxbtnBookOrderClick"), &TfrmMainForm::cxbtnBookOrderClick);
    guarded(cxbtnBkAlreadyOrder, QStringLiteral("cxbtnBkAlreadyOrderClick"),
            &TfrmMainForm::cxbtnBkAlreadyOrderClick);
    guarded(btnClose, QStringLiteral("btnCloseClick"), &TfrmMainForm::CloseAction);
    guarded(btnShowMsg, QStringLiteral("btnShowMsgClick"), &TfrmMainForm::LoadHomePageMessages);
    guarded(btnComMSG, QStringLiteral("btnComMSGClick"), &TfrmMainForm::cxbtnCompanyMsgClick);
    guarded(btnTest, QStringLiteral("btnTestClick"), &TfrmMainForm::tmrShowMenuTimer);

    pmMainSet = new QMenu(this);
    pmMainSet->setObjectName(QStringLiteral("pmMainSet"));
    connect(pmMainSet->addAction(QStringLiteral(" 数据库设置")), &QAction::triggered, this,
            [this] { OpenFormByName(QStringLiteral("frmSetDataBase")); });
    connect(pmMainSet->addAction(QStringLiteral(" 商家信息维护")), &QAction::triggered, this, [this] {
        OpenModal(QStringLiteral("TfrmCompanyInfoMaintenance"), QStringLiteral(" 商家信息维护"));
    });
    connect(pmMainSet->addAction(QStringLiteral(" 选项设置")), &QAction::triggered, this,
            [this] { RunGuarded(QStringLiteral("OpenOptionsDialog"), [this] { OpenOptionsDialog(); }); });
    pmMainHelp = new QMenu(this);
    pmMainHelp->setObjectName(QStringLiteral("pmMainHelp"));
    connect(pmMainHelp->addAction(QStringLiteral(" 关于(&G)")), &QAction::triggered, this,
            [this] { OpenModal(QStringLiteral("TfrmAbout"), QStringLiteral(" 关于(&G)")); });
    btnHelp->setMenu(pmMainHelp);
    btnHelp->setPopupMode(QToolButton::InstantPopup);
    pmClient = new QMenu(this);
    pmClient->setObjectName(QStringLiteral("pmClient"));
    // The service numbers belong to the installation, not to the program: an entry without one is left
    // out. Without a chat host the messenger call fails, which is said, not fatal.
    for (const auto& [caption, key] : {std::pair{QStringLiteral("在线客服一"), u"ServiceQQ1"},
                                       std::pair{QStringLiteral("在线客服二"), u"ServiceQQ2"}}) {
        const QString number = ReadParamValue(u"OtherSet", key).trimmed();
        if (!number.isEmpty())
            connect(pmClient->addAction(caption), &QAction::triggered, this, [number] {
                RunGuarded(QStringLiteral("pmClientClick"), [number] { ConnectQQ(number); });
            });
    }
    if (const QString hotline = ReadParamValue(u"OtherSet", u"ServiceHotline").trimmed(); !hotline.isEmpty())
        pmClient->addAction(QStringLiteral("客服热线：") + hotline);
    // With neither a service number nor a hotline configured the menu is empty, and the button is
    // disabled instead of opening nothing.
    btnClient->setEnabled(!pmClient->isEmpty());
    btnClient->setMenu(pmClient);
    btnClient->setPopupMode(QToolButton::InstantPopup);
    // Made after the menus, so that it goes after them.
    auto* menuStyle = new TMainMenuStyle();
    // QWidget::setStyle does not take ownership, so the parent is what frees the style.
    menuStyle->setParent(this);
    for (QMenu* menu : {pmMainSet, pmMainHelp, pmClient})
        menu->setStyle(menuStyle);
    layout->addWidget(pnlTop);

    auto* body = new QWidget(central);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    pnlMenu = new QWidget(body);
    pnlMenu->setObjectName(QStringLiteral("pnlMenu"));
    pnlMenu->setFixedWidth(205);
    auto* menuLayout = new QVBoxLayout(pnlMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    wbNavigate = new TNavigatePage(pnlMenu);
    menuLayout->addWidget(wbNavigate);
    bodyLayout->addWidget(pnlMenu);
    FPageControl = new TQVPageControl(body, RefreshAllTableForms);
    FPageControl->setObjectName(QStringLiteral("QVPageControl"));
    // A form fills the room the window gives it; one that asks for more, if only while it sets itself
    // up, must not push the window beyond its size.
    FPageControl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    bodyLayout->addWidget(FPageControl, 1);
    layout->addWidget(body, 1);

    pnlStatus = new QWidget(central);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFixedHeight(28);
    auto* statusLayout = new QHBoxLayout(pnlStatus);
    statusLayout->setContentsMargins(8, 0, 8, 0);
    cxlblVerAndHost = new QLabel(QStringLiteral("当前版本："), pnlStatus);
    cxlblVerAndHost->setObjectName(QStringLiteral("cxlblVerAndHost"));
    cxlblUserAndLoginTime = new QLabel(pnlStatus);
    cxlblUserAndLoginTime->setObjectName(QStringLiteral("cxlblUserAndLoginTime"));
    cxlblPlatForm = new QLabel(pnlStatus);
    cxlblPlatForm->setObjectName(QStringLiteral("cxlblPlatForm"));
    statusLayout->addWidget(cxlblVerAndHost);
    statusLayout->addStretch(1);
    statusLayout->addWidget(cxlblUserAndLoginTime);
    statusLayout->addWidget(cxlblPlatForm);
    layout->addWidget(pnlStatus);
    setCentralWidget(central);

    // The page and the tab strip's extra control take no keys and show no context menu.
    FPageControl->AuxControl()->installEventFilter(this);
    // Installed when the tool row, page and tab control already exist, since eventFilter decides
    // by comparing widgets with them.
    qApp->installEventFilter(this);
    LayoutToolButtons();
}

QList<QToolButton*> TfrmMainForm::ToolButtonsRightToLeft() const {
    // Revealed maintenance buttons continue the row to the left, so that they read, left to right,
    // 帮助(B), 图书库存, 图书类别, 首页消息, 商家消息, btnTest.
    return {btnClose,   btnClient, cxbtnBkAlreadyOrder, cxbtnBookOrder, cxbtnCompanyMsg, btnSearchMyAccount,
            btnQVFirst, btnTest,   btnComMSG,           btnShowMsg,     btnBookType,     btnBookStock,
            btnHelp};
}

void TfrmMainForm::LayoutToolButtons() {
    // Right to left from the window's right edge: 退出, 联系客服, 购物车, 图书报订, 消息, 我的账号, 我的首页
    // (5 pixels left of 我的账号), then the revealed hidden buttons; hidden ones leave no gap.
    if (FLayingOut)
        return;
    // setVisible below makes Qt send show and hide events, which eventFilter answers by calling
    // this method again. The flag ends that recursion at its first step.
    FLayingOut = true;
    QWidget* row = btnClose->parentWidget();
    // Before the top panel has a width of its own, the window's width is used.
    const int width = pnlTop->width() > 0 ? pnlTop->width() : this->width();
    row->setGeometry(0, 40, width, 91);
    const int top = 40;
    const int gap = 4;
    const bool publisher = IsPublisher(LogInInfo.companyType);
    // Publishers get neither the ordering button nor the cart. This comes before the loop so that
    // the loop sees the new state and closes the gap.
    cxbtnBookOrder->setVisible(!publisher);
    cxbtnBkAlreadyOrder->setVisible(!publisher);
    // Holds the right border of the next button. With a width of 1100 it starts at 1090, so the
    // first button, 84 wide, sits at 1006; the border then moves to 1002 and the second button
    // sits at 918.
    int right = width - 10;
    for (QToolButton* button : ToolButtonsRightToLeft()) {
        if (button->isHidden())
            continue;
        // The border already lies 4 pixels left of the previous button; adding 4 - 5 = -1 makes
        // the distance 5. This relies on btnQVFirst coming directly after btnSearchMyAccount in
        // the list.
        if (button == btnQVFirst)
            right += gap - 5;
        button->move(right - button->width(), top);
        right = button->x() - gap;
    }
    FLayingOut = false;
}

void TfrmMainForm::resizeEvent(QResizeEvent* AEvent) {
    QMainWindow::resizeEvent(AEvent);
    LayoutToolButtons();
}

// The first matching kind wins, and a type that matches none gives an empty string, so the status
// line then shows the user name alone.
QString TfrmMainForm::CompanyTypeText(const QString& ACompanyType) {
    if (IsPublisher(ACompanyType))
        return QStringLiteral("(出版商)");
    if (IsWholesaler(ACompanyType))
        return QStringLiteral("(中盘商)");
    if (IsRetailStore(ACompanyType))
        return QStringLiteral("(零售商)");
    return {};
}

// Version "2.1" with server "SRV" gives "当前版本：2.1  |  本地服务器：SRV". A blank server name drops the
// separator and the second part together.
QString TfrmMainForm::VersionAndHostText(const QString& AVersion, const QString& AServer) {
    // The caption stays when the version is not known yet.
    QString text = QStringLiteral("当前版本：") + AVersion.trimmed();
    if (!AServer.trimmed().isEmpty())
        text += QStringLiteral("  |  本地服务器：") + AServer;
    return text;
}

// The login time is the clock's reading at this call, so calling the method again later would show
// a later time. The platform label gets its text but stays hidden.
void TfrmMainForm::SetStatusTexts() {
    cxlblVerAndHost->setText(VersionAndHostText(UserEnvir.PluginVersion, ServerName));
    cxlblUserAndLoginTime->setText(
        QStringLiteral("登录用户：") + LogInUserName + CompanyTypeText(LogInInfo.companyType) +
        QStringLiteral("  |  登录时间：") + QVDateTimeToStr(TDateTime(Clock::Now()), false));
    cxlblPlatForm->setText(QStringLiteral("平台网站：") + www + QStringLiteral("(Yorvane)"));
    cxlblPlatForm->hide();
}

// ---- showing

void TfrmMainForm::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    // Qt sends a show event again when the window returns from being hidden. The flag limits the
    // start-up work to the first one.
    if (FShown)
        return;
    FShown = true;
    RunGuarded(QStringLiteral("FormShow"), [this] { FormShow(); });
}

// Starts the working part of the window, once. The order counts: MainFormFunc is created before
// the calls that use it, and the handle is published before the threads and timers below begin.
void TfrmMainForm::FormShow() {
    pnlStatus->raise();
    MainFormFunc = CreateMainFormFunc ? CreateMainFormFunc(this) : new TMainFormFunc(this);
    MainFormFunc->SetMsgCautionThreadFactory([] { return std::make_unique<TMsgCautionThread>(); });
    // Depends on the login data, so it is decided here, and the row is laid out again because a
    // button may have appeared.
    btnQVFirst->setVisible(LogInInfo.isP2P == u"2");
    LayoutToolButtons();
    // While threads are told to stop, the connection probe is not started and FInternetThread is
    // not set here.
    if (!IsStopAllThread.load()) {
        auto* probe = new TCheckInternetStateThread();
        FInternetThread = probe;
        probe->start();
    }
    const QDateTime now = Clock::Now();
    // One clock reading serves the last-run slots and the update check, so they count from the
    // same moment.
    FLastRun.fill(now);
    FLastUpdateCheck = now;
    SetMainFormHandle(FHandle);
    MainFormInfo.MainForm = this;
    MainFormInfo.PageControl = FPageControl;
    if (ERPVersionInfo)
        IsISBNTo10 = ERPVersionInfo->GetIsbnTo10();
    tmrScan.start();
    SetStatusTexts();
    tmrGetNoMatchCountScan2.start();
    tmrTrayPic.start();
    StartThread(std::make_unique<TDelLogThread>());
    tmrCheckStation.start();
    tmrUpBookType30.start();
    tmrReSetData.start();
    // Called directly as well, so the first pass runs now and not only after the timer's first
    // interval.
    tmrReSetDataTimer();
    tmrUpdatePXAndTH.start();
    tmrUpdateBookISBN.start();
    tmrUpBookJHTime.start();
    if (MainFormFunc) {
        MainFormFunc->AutoStandBookISBN();
        MainFormFunc->AutoSynCompanyInfo();
    }
    tmrLoadNetDataScan.start();
    // Once IsCheckUpdate is set, a later show starts the check again only if a different user has
    // logged in.
    if (!IsCheckUpdate || UserChanged()) {
        FUpdateHandling.StartUpdateCheck(false, false);
        IsCheckUpdate = true;
    }
    IsStopAllThread = false;
    if (MainFormFunc)
        MainFormFunc->AutoLoadMsgCaution();
    tmrShowMenu.start();
}

// Compares names without outer spaces and without regard to case, so "Admin " and "admin" are the
// same user. With no previous name there was no change, which covers the first login.
bool UserChanged() {
    const QString previous = OldLogInUserName.trimmed();
    return !previous.isEmpty() && previous.compare(LogInUserName.trimmed(), Qt::CaseInsensitive) != 0;
}

// ---- open by key

void TfrmMainForm::OpenFormByName(const QString& AKey) {
    // An unknown key is ignored without a message. Since the lookup accepts a longer text that
    // contains a key, the matched entry's own KeyText is passed on, not the text received.
    const int index = FindOpenFormEntry(AKey);
    if (index < 0)
        return;
    const TOpenFormEntry& entry = OpenFormTable()[static_cast<size_t>(index)];
    switch (entry.Kind) {
    case TOpenKind::Tab:
        OpenTab(entry, entry.KeyText);
        break;
    case TOpenKind::Modal:
        OpenModal(entry.FormClass, entry.KeyText, entry.Param);
        break;
    case TOpenKind::Options:
        OpenOptionsDialog();
        break;
    case TOpenKind::Close:
        close();
        break;
    }
}

// Gives the tab that hosts the key's form, or null if the key is unknown, the form was never
// opened, or its widget is no longer among the tabs. Keys with the same host class give the same
// widget.
QWidget* TfrmMainForm::OpenTabOf(const QString& AKey) const {
    const int index = FindOpenFormEntry(AKey);
    if (index < 0)
        return nullptr;
    const auto found = FOpenTabs.find(OpenFormTable()[static_cast<size_t>(index)].FormClass);
    if (found == FOpenTabs.end() || !found->second || FPageControl->indexOf(found->second) < 0)
        return nullptr;
    return found->second;
}

// Brings the entry's form to the front, building it if no tab holds it. AKey is only the caption
// of a placeholder; the form itself is chosen by AEntry.
void TfrmMainForm::OpenTab(const TOpenFormEntry& AEntry, const QString& AKey) {
    // Entries that open one host share its tab.
    QPointer<QWidget>& open = FOpenTabs[AEntry.FormClass];
    // An open tab is only activated. AEntry.Param goes to the factory alone, so it takes part only
    // when the form is built anew.
    if (open && FPageControl->indexOf(open) >= 0) {
        FPageControl->setCurrentWidget(open);
        return;
    }
    const auto& registry = FormRegistry();
    auto factory = registry.find(AEntry.FormClass);
    // A factory may be registered under the entry's key instead of its class, which lets two keys
    // with one host class differ.
    if (factory == registry.end())
        factory = registry.find(AEntry.KeyText);
    TfrmTableForm* form = nullptr;
    if (factory != registry.end() && factory->second)
        form = factory->second(FPageControl, AEntry.Param);
    // A missing factory, an empty one and one that returns null end alike, in the placeholder
    // branch.
    if (form) {
        form->TabNumber = AEntry.TabNumber;
        // A factory receives the tab control and may have added the form itself; the test prevents
        // a second tab for it.
        if (FPageControl->indexOf(form) < 0)
            FPageControl->AddForm(form, form->windowTitle());
    } else {
        form = RunFormCreate(new TfrmPlaceholder(FPageControl, AKey));
        form->TabNumber = AEntry.TabNumber;
        FPageControl->AddForm(form, AKey);
    }
    form->ShowMode = 0;
    FPageControl->setCurrentWidget(form);
    form->show();
    // Recorded for placeholders too, so asking again shows the same tab instead of adding another.
    // The QPointer empties itself when the form is deleted.
    open = form;
}

// Returns what the opener returns, or 0 after the notice when no opener is registered. A caller
// cannot tell that 0 from an opener's own 0.
int TfrmMainForm::OpenModal(const QString& AFormClass, const QString& AKey, const QVariant& AParam) {
    const auto& registry = ModalRegistry();
    const auto opener = registry.find(AFormClass);
    if (opener != registry.end() && opener->second)
        return opener->second(this, AParam);
    ShowMsgEx(PlaceholderText(AKey.trimmed()), itIcoOk, this, QStringLiteral("提示"));
    return 0;
}

void TfrmMainForm::OpenOptionsDialog() {
    const auto form = std::make_unique<TfrmOtherSet>(this);
    form->OnShowMsg = [this](const QString& AMsg) {
        if (!AMsg.isEmpty())
            ShowMsgEx(AMsg, itIcoOk, this, QStringLiteral("提示"));
    };
    // The caller's value is replaced only when the selection reports success and the selection
    // form still exists; otherwise ARetValue keeps its old content.
    form->OnShowSelectForm = [](QString& ARetValue, Dataset* AData, const QString& AFields,
                                const QString& ATypes, const QString& ACaptions, const QString& AWidths,
                                const QString& ACaption, const QString& AOk, bool AIsReturn,
                                const QString& AReturnField, bool AShowButton) {
        if (ShowSelectFrom(AData, AFields, ATypes, ACaptions, AWidths, ACaption, AOk, AIsReturn, AReturnField,
                           AShowButton) &&
            frmSelectForm)
            ARetValue = frmSelectForm->ResultText;
    };
    // Blocks until the dialog is closed, so the handlers above, which capture this window, are not
    // used after the method returns.
    form->exec();
}

// ---- tool actions

void TfrmMainForm::btnQVFirstClick() {
    OpenUrl(PlatformPageUrl(QStringLiteral("/logonFrontPage.html")));
}

void TfrmMainForm::btnSearchMyAccountClick() {
    OpenModal(QStringLiteral("TfrmAddUser"), QStringLiteral("我的账号"), QVariantList{2, LogInInfo.userId});
}

void TfrmMainForm::cxbtnCompanyMsgClick() {
    OpenModal(QStringLiteral("TfrmCompanyMessage"), QStringLiteral("消息"));
}

void TfrmMainForm::cxbtnBookOrderClick() {
    const int index = FindOpenFormEntry(QStringLiteral("frmBookOrder"));
    // Works on a copy, because the table is shared and constant. The index is used without a test
    // as the key is a fixed row of the table; renaming that row means changing this place and the
    // WM_OPEN_BOOK_ORDER handler too.
    TOpenFormEntry entry = OpenFormTable()[static_cast<size_t>(index)];
    entry.Param = QString();
    OpenTab(entry, entry.KeyText);
}

void TfrmMainForm::cxbtnBkAlreadyOrderClick() {
    // The cart hands its supplier to the ordering form itself when the user goes back to ordering (9).
    OpenModal(QStringLiteral("TfrmLookOrderBook"), QStringLiteral("购物车"), 0);
}

// ---- messages

void TfrmMainForm::BuildHandlerTable() {
    // Registers a handler that stores the number carried in WParam as the counter of that message.
    // The message number is captured by value, since the loop variable is gone when the handler
    // runs.
    auto count = [this](unsigned AMsg) {
        FHandlers[AMsg] = [this, AMsg](const TWindowMessage& M) {
            SetCounter(AMsg, static_cast<int>(M.WParam));
        };
    };
    for (unsigned msg : {WM_CLIENT_NOMATCH_COUNT, WM_SUPPLIER_NOMATCH_COUNT, WM_RATION_COUNT, WM_ORDER_COUNT,
                         WM_TH_COUNT, WM_UPPX_COUNT, WM_UPTH_COUNT, WM_UPORDER_COUNT, WM_PENDING_BOOK_COUNT,
                         WM_CONFLICT_BOOK_COUNT, WM_COMPANY_MESSAGE_COUNT})
        count(msg);
    // Unlike the counter messages above, these bring no number; they ask for a fresh count of a
    // single kind.
    for (unsigned msg : {WM_RECOUNT_CLIENT_NOMATCH, WM_RECOUNT_SUPPLIER_NOMATCH, WM_RECOUNT_ORDER,
                         WM_RECOUNT_RATION, WM_RECOUNT_UPPX, WM_RECOUNT_TH, WM_RECOUNT_UPTH,
                         WM_RECOUNT_UPORDER, WM_RECOUNT_PENDING_BOOKS, WM_LOCAL_BOOK_UPLOADED})
        FHandlers[msg] = [this, msg](const TWindowMessage&) { ScanSingleNoMatch(msg); };
    FHandlers[WM_TRAY_NOTIFY] = [this](const TWindowMessage& M) { TrayNotify(M.LParam); };
    // The form is told to refresh only when the count differs from the last one seen, so repeated
    // messages with an equal count cost nothing.
    FHandlers[WM_NOMATCHBOOK_REFRESH] = [this](const TWindowMessage& M) {
        if (M.WParam == FNoMatchBookCount)
            return;
        FNoMatchBookCount = static_cast<int>(M.WParam);
        SendWindowMessageToForm(QStringLiteral("frmNoMatchBook"),
                                TWindowMessage{WM_REFRESH_DATA, 0, 0, {}, {}});
    };
    FHandlers[WM_RECOUNT_ALL] = [this](const TWindowMessage&) { GetNoMatchCountAutoThread(); };
    // Texts are optional in a message. A missing one becomes an empty string, which
    // MainProgressStart ignores.
    FHandlers[WM_MAIN_PROGRESS_START] = [this](const TWindowMessage& M) {
        MainProgressStart(M.WText.value_or(QString()));
    };
    FHandlers[WM_MAIN_PROGRESS_END] = [this](const TWindowMessage& M) {
        MainProgressEnd(M.WText.value_or(QString()));
    };
    FHandlers[WM_MAIN_PROGRESS_PUMP] = [this](const TWindowMessage&) { MainProgressPump(); };
    FHandlers[WM_RESTORE_AND_OPEN_FORM] = [this](const TWindowMessage& M) {
        RestoreAndOpenForm(M.WText.value_or(QString()));
    };
    FHandlers[WM_TRAY_ICON_STATE] = [this](const TWindowMessage& M) { TrayIconState(M.WParam); };
    FHandlers[WM_CLOSE_INFO_PANEL] = [this](const TWindowMessage&) { CloseInfoPanel(); };
    FHandlers[WM_STOP_TRAY_FLASH] = [this](const TWindowMessage&) { StopPanelWatcher(); };
    FHandlers[WM_DESKTOP_MESSAGE] = [this](const TWindowMessage& M) {
        DesktopMessage(M.WText.value_or(QString()), M.LText.value_or(QString()));
    };
    FHandlers[WM_NOTE_ICONIC] = [this](const TWindowMessage&) { NoteIconic(); };
    FHandlers[WM_USER_MESSAGE_COUNTS] = [this](const TWindowMessage& M) {
        UserMessageCounts(M.WText.value_or(QString()));
    };
    // Works as a switch: a window that is already maximised goes back to its normal size.
    FHandlers[WM_SHOW_MAXIMIZED] = [this](const TWindowMessage&) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
    };
    FHandlers[WM_CHECK_ACCOUNT_MENU] = [this](const TWindowMessage& M) {
        CheckAccountMenu(M.LText.value_or(QString()));
    };
    // The page runs modally, so this handler returns only after the page is closed. A message
    // without a company key opens nothing.
    FHandlers[WM_SHOW_COMPANY_PAGE] = [](const TWindowMessage& M) {
        const QString key = M.LText.value_or(QString());
        if (key.isEmpty())
            return;
        const auto page = NewForm<TfrmCompanyFirstPage>();
        page->CompanyID = key;
        page->exec();
    };
    // The text is framed for display: "abc" is shown as " abc！", and an empty text shows no box.
    FHandlers[WM_PLATFORM_ERROR_TEXT] = [this](const TWindowMessage& M) {
        const QString text = M.LText.value_or(QString());
        if (!text.isEmpty())
            ShowMsgEx(QStringLiteral(" ") + text + QStringLiteral("！"), itIcoExcl, this,
                      QStringLiteral("提示"));
    };
    FHandlers[WM_OPEN_FORM_BY_NAME] = [this](const TWindowMessage& M) {
        const QString key = M.LText.value_or(QString());
        if (!key.isEmpty())
            OpenFormByName(key);
    };
    // Acts only when WParam is 11 and hands the message text to the ordering form as its
    // parameter.
    FHandlers[WM_OPEN_BOOK_ORDER] = [this](const TWindowMessage& M) {
        if (M.WParam != 11)
            return;
        TOpenFormEntry entry =
            OpenFormTable()[static_cast<size_t>(FindOpenFormEntry(QStringLiteral("frmBookOrder")))];
        entry.Param = M.LText.value_or(QString());
        entry.TabNumber = 11;
        OpenTab(entry, entry.KeyText);
    };
}

// The update handling sees a message first, and what it takes does not reach the table. Messages
// without an entry are ignored, and the answer is 0 in either case.
qintptr TfrmMainForm::WndProc(const TWindowMessage& AMessage) {
    if (FUpdateHandling.HandleMessage(AMessage))
        return 0;
    const auto handler = FHandlers.find(AMessage.Msg);
    if (handler != FHandlers.end())
        handler->second(AMessage);
    return 0;
}

void TfrmMainForm::RestoreAndOpenForm(const QString& AKey) {
    // Read before showNormal, which ends both states; afterwards there would be no way to tell
    // that the window had been minimised or hidden.
    const bool wasMinimized = isMinimized() || isHidden();
    showNormal();
    raise();
    activateWindow();
    OpenFormByName(AKey);
    if (wasMinimized)
        FIsIconic = false;
}

void TfrmMainForm::MainProgressStart(const QString& AFormName) {
    if (AFormName.isEmpty())
        return;
    try {
        // Pending events are handled before the duplicate test, because one of them may start or
        // end a progress pump and so change FPumps.
        MainProgressPump();
        if (FPumps.count(AFormName))
            return;
        IsMainProcessTerm = false;
        auto pump = std::make_unique<TProgressThread>(FHandle);
        pump->Start();
        // Stored only after a successful start. If Start throws, the pointer frees the thread and
        // the name stays free for another attempt.
        FPumps[AFormName] = std::move(pump);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("MainProgressStart")),
                           QStringLiteral("MainProgressStart"), QStringLiteral("进度条起始"), FailureText(e),
                           true);
    }
}

QStringList TfrmMainForm::PumpNames() const {
    QStringList names;
    for (const auto& [name, pump] : FPumps)
        names << name;
    return names;
}

void TfrmMainForm::MainProgressEnd(const QString& AFormName) {
    try {
        const auto found = FPumps.find(AFormName);
        if (found == FPumps.end())
            return;
        // The thread is taken out of the map before the wait, so the name no longer counts as
        // running while it ends. An unknown name is ignored, and the local pointer frees the
        // thread when the block is left.
        std::unique_ptr<TBaseThread> pump = std::move(found->second);
        FPumps.erase(found);
        pump->Terminate();
        WaitForThread(*pump, 5000);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("MainProgressEnd")),
                           QStringLiteral("MainProgressEnd"), QStringLiteral("进度条结束"), FailureText(e),
                           true);
    }
}

// Keeps the window responsive during long work by handling waiting events. Those events may
// include another pump message, which would lead back here; FPumping makes that inner call return
// at once. Nothing happens while IsMainProcessTerm is set.
void TfrmMainForm::MainProgressPump() {
    // A pump pass never nests in another.
    if (IsMainProcessTerm || FPumping)
        return;
    FPumping = true;
    QApplication::processEvents();
    FPumping = false;
}

// Takes over the thread object. With no launch hook set, it is destroyed here without having been
// started.
void TfrmMainForm::StartThread(std::unique_ptr<TBaseThread> AThread) {
    if (StartJobThread)
        StartJobThread(std::move(AThread));
}

// Tests descendants as well, because an event is usually delivered to an inner widget of the page
// or tab control, not to the container itself.
bool TfrmMainForm::TakesNoInput(const QWidget* AWidget) const {
    const QWidget* aux = FPageControl ? FPageControl->AuxControl() : nullptr;
    return (wbNavigate && (AWidget == wbNavigate || wbNavigate->isAncestorOf(AWidget))) ||
           (aux && (AWidget == aux || aux->isAncestorOf(AWidget)));
}

bool TfrmMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The filter is application-wide: it sees the events of every widget of the program and holds back
    // only those of the navigation page and of the tab strip's extra control.
    auto* widget = qobject_cast<QWidget*>(AWatched);
    if (!widget)
        return false;
    switch (AEvent->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // A tool button shown or hidden later (the maintenance chords) moves the row along.
        if (btnClose && widget->parentWidget() == btnClose->parentWidget() &&
            qobject_cast<QToolButton*>(widget))
            LayoutToolButtons();
        return false;
    case QEvent::MouseButtonPress: {
        // A right press is held back only over the page and the tab strip's extra control. For
        // sizing, the press must be a left one in this very window while it is active, so dialogs
        // and other windows keep their own presses.
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (mouse->button() == Qt::RightButton)
            return TakesNoInput(widget);
        // A press at the window's rim sizes the borderless window.
        if (mouse->button() != Qt::LeftButton || widget->window() != this || !isActiveWindow())
            return false;
        // The event position is relative to the widget under the pointer, so the global position
        // is compared with the window's global rectangle.
        const Qt::Edges edges =
            FrameHitTest(mouse->globalPosition().toPoint(), frameGeometry(), isMaximized());
        // The press is swallowed only if the system really begins the resize; in any other case it
        // goes on to the widget under the pointer.
        return edges && windowHandle() && windowHandle()->startSystemResize(edges);
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Release and double click follow the same rule as the press, so a blocked widget does not
        // receive the rest of a right click whose start it never saw.
        return static_cast<QMouseEvent*>(AEvent)->button() == Qt::RightButton && TakesNoInput(widget);
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        return TakesNoInput(widget);
    default:
        return false;
    }
}

} // namespace tessaro
