#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QAction;
class QMenu;

namespace tessaro {

class TNavigationMenuPage;

/// What the maintenance commands need of the window that carries them.
class TMaintenanceHost {
public:
    virtual ~TMaintenanceHost() = default;
    /// The window whose key presses (and its children's) are watched.
    virtual QWidget* MaintenanceWindow() = 0;
    /// Opens a form by its class name modally, owned by the window (a placeholder naming ACaption while
    /// it is not built).
    virtual void OpenModalForm(const QString& AClassName, const QString& ACaption,
                               const QVariant& AParam) = 0;
    /// The running-task dialog in view mode.
    virtual void ShowRunningTasks() = 0;
    /// A full count pass of the navigation counters.
    virtual void StartCountPass() = 0;
    /// The periodic data reset, run now.
    virtual void ResetData() = 0;
    /// The home-page message request.
    virtual void RequestHomePageMessages() = 0;
    /// The navigation page the menu is drawn into; may be nullptr.
    virtual TNavigationMenuPage* NavigationPage() = 0;
};

/// The hidden controls: buttons of the tool row and entries of the help menu, all hidden at first.
struct TMaintenanceControls {
    QAbstractButton* btnBookStock = nullptr;
    QAbstractButton* btnShowMsg = nullptr;
    QAbstractButton* btnComMSG = nullptr;
    QAbstractButton* btnHelp = nullptr;
    QAbstractButton* btnBookType = nullptr;
    QAbstractButton* btnTest = nullptr;
    QMenu* pmMainHelp = nullptr;
    QAction* mniAbout = nullptr;
    QAction* mniLookParam = nullptr;
    QAction* mniNPur = nullptr;
    QAction* mniNReSetData = nullptr;
    QAction* mniNUpAllSaleData = nullptr;
    QAction* mniNLogInfo = nullptr;
    QAction* NErrorInfo = nullptr;
    QAction* NSQL = nullptr;
    /// The window already runs the commands of "首页消息", "商家消息", "btnTest", "帮助(B)" and " 关于(&G)".
    bool HostRunsItsButtons = false;

    /// Creates the buttons on AParent (hidden; the caller places them) and the help menu with every entry.
    static TMaintenanceControls Create(QWidget* AParent);
    /// Adds the hidden entries to a help menu the window already has.
    void AddHelpEntries(QMenu* AHelpMenu);
};

/// The hidden maintenance commands of the main window: key chords (Control, Alt and Shift with one
/// further key) reveal or hide controls, F5 starts a count pass, and the revealed commands open the
/// maintenance tools or reset marks so that data is sent again.
class TMainFormMaintenance : public QObject {
public:
    /// The further keys of the seven chords, in table order.
    static const QList<int>& ChordKeys();
    static constexpr int kCountPassKey = Qt::Key_F5;

    TMainFormMaintenance(TMaintenanceHost& AHost, const TMaintenanceControls& AControls,
                         QObject* AParent = nullptr);
    ~TMainFormMaintenance() override;

    const TMaintenanceControls& Controls() const { return FControls; }
    /// The keys held now, as the watched key events tell.
    const QSet<int>& HeldKeys() const { return FHeld; }

    // The revealed commands.
    void btnBookStockClick();
    void btnBookTypeClick();
    void btnShowMsgClick();
    void btnComMSGClick();
    void btnTestClick();
    void mniAboutClick();
    void mniLookParamClick();
    void mniNLogInfoClick();
    void NErrorInfoClick();
    void NSQLClick();
    /// Empties the rights mark and downloads every right again.
    void mniNPurClick();
    void mniNReSetDataClick();
    /// Empties the day record and the mark of the sales-data upload and starts it.
    void mniNUpAllSaleDataClick();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void KeyPressed(int AKey);
    void Chord(int AIndex);
    bool Watched(QObject* AObject) const;

    TMaintenanceHost& FHost;
    TMaintenanceControls FControls;
    QSet<int> FHeld;
    // The last key event seen: one event reaches the filter once per widget it propagates through.
    const QEvent* FLastEvent = nullptr;
    int FLastType = 0;
    int FLastKey = 0;
    QPointer<QWidget> FLastReceiver;
};

} // namespace tessaro
