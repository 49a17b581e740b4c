#pragma once

#include "BrannicForms.h"
#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "uUpdateHandling.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QToolButton;

namespace tessaro {

class TApplicationConsole;
class TBaseThread;
class TfrmTableForm;
class TNavigatePage;
class TQVPageControl;
class TCaptionImg;
class TCheckInternetStateThread;
class TTrayPicThread;
class TMainFormFunc;

/// Opens a modal dialog for a key; the dialog's modal result.
using TModalOpener = std::function<int(QWidget* AParent, const QVariant& AParam)>;

/// What an entry of the open-by-name table opens.
enum class TOpenKind { Tab, Modal, Options, Close };

/// One entry of the open-by-name table: the first entry whose key text the trimmed key contains wins.
struct TOpenFormEntry {
    QString KeyText;
    /// The class the registries are searched by, then the key text.
    QString FormClass;
    QVariant Param;
    int TabNumber = 0;
    TOpenKind Kind = TOpenKind::Tab;
};

/// The table in order (1-based numbers in the table are the index plus one).
const std::vector<TOpenFormEntry>& OpenFormTable();
/// The index of the entry a key opens, -1 for none.
int FindOpenFormEntry(const QString& AKey);

/// The placeholder of a form that is not built yet: caption the key, one line of text.
QString PlaceholderText(const QString& AKey);

/// The sizing edges at a screen point of a borderless window: within 5 pixels of a corner's two edges
/// that corner (bottom-right, top-left, top-right, bottom-left first), else within 2 pixels of an edge
/// that edge (right, bottom, left, top); none elsewhere or while maximised.
Qt::Edges FrameHitTest(const QPoint& APos, const QRect& AWindow, bool AMaximized);

/// A platform page under the platform address without any ":8080" (any case), with the login query.
QString PlatformPageUrl(const QString& APage);

/// True when the previous login name is set and differs, in any case, from the current one.
bool UserChanged();

/// The jobs the scheduler may find due, in the order they are checked.
enum class TScanJob {
    UpStock,
    UpBook,
    LoadOrder,
    LoadRation,
    LoadTH,
    LoadOrderNoCreate,
    LoadRationNoCreate,
    LoadTHNoCreate,
    UpPX,
    UpTH,
    UpSaleData,
    UpOrder,
    Count
};

/// The flag and minutes elements of a job under Param/LoadOrUp.
struct TScanJobDef {
    TScanJob Job;
    const char16_t* Flag;
    const char16_t* Minutes;
};
const std::array<TScanJobDef, static_cast<size_t>(TScanJob::Count)>& ScanJobTable();

/// Only when AFlag: due becomes false, and true (last run now) once now is at or after last run plus the
/// minutes; "0" or empty minutes are never due. Raises std::invalid_argument for minutes that are no
/// whole number.
void IsTaskDue(bool AFlag, const QString& AMinutes, bool& ADue, QDateTime& ALastRun, const QDateTime& ANow);

/// The main window: title bar and tool buttons, the navigation page, the tab strip of business forms, the
/// status bar; the receiver of the main window's messages, the owner of the timers, the scheduler, the
/// tray icon and the exit.
class TfrmMainForm : public QMainWindow {
public:
    explicit TfrmMainForm(TApplicationConsole& AConsole, QWidget* AParent = nullptr);
    ~TfrmMainForm() override;

    THandle Handle() const { return FHandle; }
    TUpdateHandling& UpdateHandling() { return FUpdateHandling; }
    TNavigatePage& NavigatePage() const { return *wbNavigate; }
    TQVPageControl& PageControl() const { return *FPageControl; }

    // Registries of the forms opened by key: by class name, else by key text. A class that is in
    // neither opens a placeholder (tabs) or an information box (modal dialogs).
    static std::map<QString, TFormFactory>& FormRegistry();
    static std::map<QString, TModalOpener>& ModalRegistry();

    /// A hook run at the end of creation, for the commands that other units add to the window.
    using TInstaller = std::function<void(TfrmMainForm&)>;
    static void SetMaintenanceInstaller(TInstaller AInstaller);

    /// Creates the job controller when the window is first shown; tests put a recording one in place.
    std::function<TMainFormFunc*(QObject* AOwner)> CreateMainFormFunc;
    /// Starts a synchronisation thread that the window builds; tests replace it to see the switches.
    std::function<void(std::unique_ptr<TBaseThread>)> StartJobThread;

    // Open by key.
    void OpenFormByName(const QString& AKey);
    /// The open tab of a key's entry or placeholder, nullptr when none.
    QWidget* OpenTabOf(const QString& AKey) const;
    void OpenOptionsDialog();
    /// A registered modal dialog by class, else the information box of a missing function.
    int OpenModal(const QString& AFormClass, const QString& AKey, const QVariant& AParam = {});

    /// The forms that have a message pump running.
    QStringList PumpNames() const;

    // Tool actions.
    void btnQVFirstClick();
    void btnSearchMyAccountClick();
    void cxbtnCompanyMsgClick();
    void cxbtnBookOrderClick();
    void cxbtnBkAlreadyOrderClick();

    // Messages.
    qintptr WndProc(const TWindowMessage& AMessage);

    // Navigation page.
    /// The page has finished loading (or failed to).
    void wbNavigateDocumentComplete(bool AOk);
    /// A link the page handed over.
    void wbNavigateLink(const QString& AUrl);
    void NotisClick(const QString& AArgument);
    /// Keeps a counter and calls the page only when it changed.
    void SetCounter(unsigned AMsg, int AValue);
    int Counter(unsigned AMsg) const;
    void CheckAccountMenu(const QString& ASetting);
    /// Starts a counting thread with only the switch of the recount request on.
    void ScanSingleNoMatch(unsigned ARequest);

    // Timers and scheduler.
    QTimer tmrScan, tmrGetNoMatchCountScan2, tmrLoadNetDataScan, tmrUpBookType30, tmrReSetData,
        tmrUpdateBookISBN, tmrUpLimitBook, tmrUpBookJHTime, tmrCheckStation, tmrUpdatePXAndTH, tmrShowMenu,
        tmrShowMsg, tmrTrayPic, tmrPopuFormClose;
    /// Every timer of the window.
    QList<QTimer*> Timers();
    void tmrScanTimer();
    void GetNoMatchCountAutoThread();
    void tmrReSetDataTimer();
    void tmrCheckStationTimer();
    void tmrUpdatePXAndTHTimer();
    void tmrShowMenuTimer();
    void tmrShowMsgTimer();
    void tmrTrayPicTimer();
    void tmrPopuFormCloseTimer();
    void UserMessageCounts(const QString& AText);
    /// The thirteen platform message counters as last received.
    const std::array<int, 13>& MessageCounts() const { return FMessageCounts; }
    /// Fetches "/userMessage.html" and sends the counters to the window.
    void LoadHomePageMessages();
    QDateTime LastRun(TScanJob AJob) const { return FLastRun[static_cast<size_t>(AJob)]; }
    QDateTime LastUpdateCheck() const { return FLastUpdateCheck; }

    // Tray, close and exit.
    enum class TTrayPicture { Normal, HasData, Offline };
    TTrayPicture TrayPicture() const { return FTrayPicture; }
    bool TrayAvailable() const { return FTray != nullptr; }
    bool MinimisedFlag() const { return FIsIconic; }
    bool FlashRunning() const;
    /// The number of plays of the arrival sound so far.
    int SoundPlays() const { return FSoundPlays; }
    void TrayNotify(qintptr AMouse);
    void TrayIconState(qintptr AState);
    void NoteIconic();
    void CloseInfoPanel();
    void DesktopMessage(const QString& AText, const QString& AControl);
    /// The minimise to the tray, or to the taskbar where no tray exists.
    void MinimizeToTray();
    void CloseAction();
    void Exit();
    /// True when the user chose not to exit.
    bool CheckThreadsBeforeExit(bool AForExit);
    void LogoutAndTerminate();
    /// The longest the exit waits for the background tasks, in all; never longer than the program's stop
    /// bound (StopWaitLeftMs).
    int ExitWaitMs = 5000;

    // Controls.
    QWidget* pnlTop = nullptr;
    QWidget* pnlMenu = nullptr;
    QWidget* pnlStatus = nullptr;
    TCaptionImg* CaptionImg = nullptr;
    QLabel* imgLogoHeader = nullptr;
    QToolButton *btnQVFirst = nullptr, *btnSearchMyAccount = nullptr, *cxbtnCompanyMsg = nullptr,
                *cxbtnBookOrder = nullptr, *cxbtnBkAlreadyOrder = nullptr, *btnClient = nullptr,
                *btnClose = nullptr, *btnHelp = nullptr;
    // Hidden until a maintenance command shows them.
    QToolButton *btnBookStock = nullptr, *btnBookType = nullptr, *btnShowMsg = nullptr, *btnComMSG = nullptr,
                *btnTest = nullptr;
    QMenu *pmMainSet = nullptr, *pmMainHelp = nullptr, *pmClient = nullptr;
    QLabel *cxlblVerAndHost = nullptr, *cxlblUserAndLoginTime = nullptr, *cxlblPlatForm = nullptr;
    TNavigatePage* wbNavigate = nullptr;

    /// The status texts.
    static QString CompanyTypeText(const QString& ACompanyType);
    /// The version label: "当前版本：" and the version, "本地服务器：" and the server, each part only
    /// when its value is known.
    static QString VersionAndHostText(const QString& AVersion, const QString& AServer);
    /// The tool buttons right to left from the row's right edge, the hidden ones once revealed.
    QList<QToolButton*> ToolButtonsRightToLeft() const;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreateControls();
    void CreateTray();
    void FormShow();
    void LayoutToolButtons();
    /// True for the navigation page, the tab strip's extra control and their children, which take no
    /// keys, no right button and show no context menu.
    bool TakesNoInput(const QWidget* AWidget) const;
    void SetStatusTexts();
    void SetupTimers();
    void BuildHandlerTable();
    void MainProgressStart(const QString& AFormName);
    void MainProgressEnd(const QString& AFormName);
    void MainProgressPump();
    void RestoreAndOpenForm(const QString& AKey);
    void OpenTab(const TOpenFormEntry& AEntry, const QString& AKey);
    void SetTrayPicture(TTrayPicture APicture);
    void PlaySound(const QString& ARelative);
    QString PanelLines(QString& AKeys, int& ACount) const;
    int PendingCount() const;
    QRect TrayRect() const;
    void StopFlash();
    void StopPanelWatcher();
    void StartThread(std::unique_ptr<TBaseThread> AThread);

    TApplicationConsole& FConsole;
    THandle FHandle = 0;
    TUpdateHandling FUpdateHandling;
    TQVPageControl* FPageControl = nullptr;
    std::map<unsigned, std::function<void(const TWindowMessage&)>> FHandlers;
    std::map<QString, QPointer<QWidget>> FOpenTabs;
    std::map<QString, std::unique_ptr<TBaseThread>> FPumps;
    bool FPumping = false;
    bool FShown = false;
    bool FLayingOut = false;
    bool FClosingAllowed = false;

    std::map<unsigned, int> FCounters;
    int FNoMatchBookCount = 0;
    std::array<int, 13> FMessageCounts{};
    std::array<QDateTime, static_cast<size_t>(TScanJob::Count)> FLastRun;
    QDateTime FLastUpdateCheck;

    QSystemTrayIcon* FTray = nullptr;
    TTrayPicture FTrayPicture = TTrayPicture::Normal;
    bool FIsIconic = false;
    int FSoundPlays = 0;
    QPointer<TTrayPicThread> FFlashThread;
    QPointer<TTrayPicThread> FPanelWatcher;
    QPointer<TCheckInternetStateThread> FInternetThread;
};

/// The one main window once created.
extern QPointer<TfrmMainForm> frmMainForm;

} // namespace tessaro
