/*
 * Adds hidden service buttons and help-menu entries to a window and reveals them by key chords. A
 * controls struct is built complete by Create, or filled elsewhere and extended by AddHelpEntries,
 * and has to be ready before the TMainFormMaintenance constructor connects its controls. From then
 * on an application-wide event filter tracks the held keys in FHeld, KeyPressed turns them into
 * chord numbers and Chord switches visibility. Clicks on the revealed controls open tool dialogs,
 * call the host, or clear stored marks and start a job again through MainFormFunc.
 */
#include "fmMainForm_Maintenance.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils.h"
#include "fmAbout.h"
#include "fmCompress.h"
#include "fmErrorInfo.h"
#include "fmLogInfo.h"
#include "fmSql.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "platform/uFunctionUitls_Purview.h"
#include "platform/uPurviewUtils.h"
#include "threads/BaseThread.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace tessaro {

namespace {

// The lookup key handed to CheckThreadExists, not a mere label, so rewording it changes which
// running task the check finds.
const QString kSaleDataCaption = QStringLiteral("正在同步商业数据信息");

QAbstractButton* HiddenButton(const QString& ACaption, const char* AName, QWidget* AParent) {
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    // A push button inside a dialog is auto-default unless told otherwise, and Enter could then
    // press it.
    button->setAutoDefault(false);
    // The explicit hide keeps the button out of sight when its parent is shown later, and sets the
    // isHidden state that Chord flips.
    button->hide();
    return button;
}

QAction* HiddenAction(QMenu* AMenu, const QString& ACaption, const char* AName) {
    QAction* action = AMenu->addAction(ACaption);
    action->setObjectName(QString::fromLatin1(AName));
    action->setVisible(false);
    return action;
}

template <class F> void Guarded(const char* AName, F AHandler) {
    RunGuarded(QString::fromLatin1(AName), AHandler);
}

/// Opens a maintenance tool modally, owned by the window.
template <class T> void OpenTool(QWidget* AOwner) {
    // The call to exec blocks, so the form stays in scope until the user closes it.
    const auto form = NewForm<T>(AOwner);
    form->exec();
}

} // namespace

// Builds a full set for a window without such controls of its own. The parent owns the buttons and
// the menu; About is added first and is the one entry visible from the start.
TMaintenanceControls TMaintenanceControls::Create(QWidget* AParent) {
    TMaintenanceControls c;
    c.btnBookStock = HiddenButton(QStringLiteral("图书库存"), "btnBookStock", AParent);
    c.btnShowMsg = HiddenButton(QStringLiteral("首页消息"), "btnShowMsg", AParent);
    c.btnComMSG = HiddenButton(QStringLiteral("商家消息"), "btnComMSG", AParent);
    c.btnHelp = HiddenButton(QStringLiteral("帮助(B)"), "btnHelp", AParent);
    c.btnBookType = HiddenButton(QStringLiteral("图书类别"), "btnBookType", AParent);
    c.btnTest = HiddenButton(QStringLiteral("btnTest"), "btnTest", AParent);
    auto* menu = new QMenu(AParent);
    menu->setObjectName(QStringLiteral("pmMainHelp"));
    c.mniAbout = menu->addAction(QStringLiteral(" 关于(&G)"));
    c.mniAbout->setObjectName(QStringLiteral("mniAbout"));
    c.AddHelpEntries(menu);
    return c;
}

// Appends to whatever the menu already holds. Call it once per set: a second call would add seven
// more entries and leave the earlier ones with no field pointing at them, out of reach of the
// chords.
void TMaintenanceControls::AddHelpEntries(QMenu* AHelpMenu) {
    pmMainHelp = AHelpMenu;
    mniLookParam = HiddenAction(AHelpMenu, QStringLiteral(" 查看参数(&P)"), "mniLookParam");
    mniNPur = HiddenAction(AHelpMenu, QStringLiteral(" 重置权限"), "mniNPur");
    mniNReSetData = HiddenAction(AHelpMenu, QStringLiteral(" 重置数据"), "mniNReSetData");
    mniNUpAllSaleData = HiddenAction(AHelpMenu, QStringLiteral(" 上传商业数据(全部)"), "mniNUpAllSaleData");
    mniNLogInfo = HiddenAction(AHelpMenu, QStringLiteral(" 报文日志"), "mniNLogInfo");
    NErrorInfo = HiddenAction(AHelpMenu, QStringLiteral(" 错误日志"), "NErrorInfo");
    NSQL = HiddenAction(AHelpMenu, QStringLiteral(" SQL语法"), "NSQL");
}

// The position in this list plus one is the case number in Chord, so reordering the keys reassigns
// the chords. E has index 3 and therefore runs case 4, the error log entry.
const QList<int>& TMainFormMaintenance::ChordKeys() {
    // Six letters and one non-letter; none is F5 or the settings dialog's H.
    static const QList<int> keys = {Qt::Key_K, Qt::Key_P,     Qt::Key_M, Qt::Key_E,
                                    Qt::Key_Q, Qt::Key_Space, Qt::Key_T};
    return keys;
}

TMainFormMaintenance::TMainFormMaintenance(TMaintenanceHost& AHost, const TMaintenanceControls& AControls,
                                           QObject* AParent)
    : QObject(AParent), FHost(AHost), FControls(AControls) {
    const TMaintenanceControls& c = FControls;
    // A null control is skipped, so a partly filled struct is allowed. With this object as context
    // the connection ends when it is destroyed, even if the button lives on. AName is kept as a
    // bare pointer and must be a string literal.
    const auto click = [this](QAbstractButton* AButton, const char* AName,
                              void (TMainFormMaintenance::*AHandler)()) {
        if (AButton)
            QObject::connect(AButton, &QAbstractButton::clicked, this, [this, AName, AHandler] {
                Guarded(AName, [this, AHandler] { (this->*AHandler)(); });
            });
    };
    const auto trigger = [this](QAction* AAction, const char* AName,
                                void (TMainFormMaintenance::*AHandler)()) {
        if (AAction)
            QObject::connect(AAction, &QAction::triggered, this, [this, AName, AHandler] {
                Guarded(AName, [this, AHandler] { (this->*AHandler)(); });
            });
    };
    click(c.btnBookStock, "btnBookStockClick", &TMainFormMaintenance::btnBookStockClick);
    click(c.btnBookType, "btnBookTypeClick", &TMainFormMaintenance::btnBookTypeClick);
    // When the host runs these controls itself, connecting them here too would handle one click
    // twice. The help popup further down follows the same flag.
    if (!c.HostRunsItsButtons) {
        click(c.btnShowMsg, "btnShowMsgClick", &TMainFormMaintenance::btnShowMsgClick);
        click(c.btnComMSG, "btnComMSGClick", &TMainFormMaintenance::btnComMSGClick);
        click(c.btnTest, "btnTestClick", &TMainFormMaintenance::btnTestClick);
        trigger(c.mniAbout, "mniAboutClick", &TMainFormMaintenance::mniAboutClick);
    }
    trigger(c.mniLookParam, "mniLookParamClick", &TMainFormMaintenance::mniLookParamClick);
    trigger(c.mniNLogInfo, "mniNLogInfoClick", &TMainFormMaintenance::mniNLogInfoClick);
    trigger(c.NErrorInfo, "NErrorInfoClick", &TMainFormMaintenance::NErrorInfoClick);
    trigger(c.NSQL, "NSQLClick", &TMainFormMaintenance::NSQLClick);
    trigger(c.mniNPur, "mniNPurClick", &TMainFormMaintenance::mniNPurClick);
    trigger(c.mniNReSetData, "mniNReSetDataClick", &TMainFormMaintenance::mniNReSetDataClick);
    trigger(c.mniNUpAllSaleData, "mniNUpAllSaleDataClick", &TMainFormMaintenance::mniNUpAllSaleDataClick);
    if (!c.HostRunsItsButtons && c.btnHelp && c.pmMainHelp)
        QObject::connect(c.btnHelp, &QAbstractButton::clicked, this, [this] {
            // Opens the menu at the button's lower left corner: a button 24 pixels high at screen
            // position (100, 50) gives (100, 74).
            FControls.pmMainHelp->popup(
                FControls.btnHelp->mapToGlobal(QPoint(0, FControls.btnHelp->height())));
        });
    // Installed on the application because keys go to the focused child, which a filter on the
    // window alone would not see.
    qApp->installEventFilter(this);
}

TMainFormMaintenance::~TMainFormMaintenance() {
    // The application object may already be gone when this object is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

// True for the maintenance window and the widgets inside it. Receivers that are not widgets fail
// the cast, and a null window matches nothing.
bool TMainFormMaintenance::Watched(QObject* AObject) const {
    auto* widget = qobject_cast<QWidget*>(AObject);
    QWidget* window = FHost.MaintenanceWindow();
    // A dialog is a window of its own: its keys are its own business.
    return widget && window && widget->window() == window;
}

// Returns false on every path, so keys are observed but not consumed and still reach the focused
// widget.
bool TMainFormMaintenance::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const QEvent::Type type = AEvent->type();
    // Once the window loses activation, key releases go elsewhere. Without clearing, Ctrl or Alt
    // would count as held after switching windows.
    if (type == QEvent::WindowDeactivate && AWatched == FHost.MaintenanceWindow()) {
        FHeld.clear();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    auto* widget = qobject_cast<QWidget*>(AWatched);
    // An event that a child ignored comes by again on its way up to the parents.
    const bool propagated = AEvent == FLastEvent && static_cast<int>(type) == FLastType &&
                            key->key() == FLastKey && widget && FLastReceiver && widget != FLastReceiver &&
                            widget->isAncestorOf(FLastReceiver);
    // Recorded before the return below, so a climb from child to parent to grandparent is
    // recognised at each step. Handling the same press twice would flip a control on and straight
    // off again.
    FLastEvent = AEvent;
    FLastType = static_cast<int>(type);
    FLastKey = key->key();
    FLastReceiver = widget;
    if (propagated)
        return false;
    if (!Watched(AWatched))
        return false;
    // Auto-repeat would otherwise flip the controls back and forth while a chord is held down.
    if (key->isAutoRepeat())
        return false;
    if (type == QEvent::KeyRelease) {
        FHeld.remove(key->key());
        return false;
    }
    // Inserted before KeyPressed runs, so the key that completes a chord counts as held.
    FHeld.insert(key->key());
    KeyPressed(key->key());
    return false;
}

void TMainFormMaintenance::KeyPressed(int AKey) {
    // This key works with or without modifiers and returns before any chord is looked at.
    if (AKey == kCountPassKey) {
        Guarded("tmrGetNoMatchCountScan2Timer", [this] { FHost.StartCountPass(); });
        return;
    }
    if (!FHeld.contains(Qt::Key_Control) || !FHeld.contains(Qt::Key_Alt) || !FHeld.contains(Qt::Key_Shift))
        return;
    // Looks at all held keys, not just AKey, so the order of pressing does not matter: K first and
    // then Ctrl, Alt and Shift runs Chord(1) on the last modifier.
    const QList<int>& keys = ChordKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (FHeld.contains(keys[i]))
            Chord(i + 1);
}

void TMainFormMaintenance::Chord(int AIndex) {
    const TMaintenanceControls& c = FControls;
    const auto toggle = [](auto* AControl) {
        if (AControl)
            AControl->setVisible(!AControl->isVisible());
    };
    // Buttons take their visibility from a flag of their own: a hidden window reports every child hidden.
    const auto flip = [](QWidget* AWidget) {
        if (AWidget)
            AWidget->setVisible(AWidget->isHidden());
    };
    switch (AIndex) {
    case 1: {
        flip(c.btnBookStock);
        // The stock button leads and the two message buttons copy its new state, so they fall into
        // step even if they differed before. Without a stock button both are hidden.
        const bool shown = c.btnBookStock && !c.btnBookStock->isHidden();
        if (c.btnShowMsg)
            c.btnShowMsg->setVisible(shown);
        if (c.btnComMSG)
            c.btnComMSG->setVisible(shown);
        break;
    }
    case 2:
        flip(c.btnHelp);
        toggle(c.mniLookParam);
        toggle(c.mniNPur);
        toggle(c.mniNReSetData);
        toggle(c.mniNUpAllSaleData);
        break;
    case 3:
        toggle(c.mniNLogInfo);
        break;
    case 4:
        toggle(c.NErrorInfo);
        break;
    case 5:
        toggle(c.NSQL);
        break;
    case 6:
        Guarded("ShowRunningTasks", [this] { FHost.ShowRunningTasks(); });
        break;
    case 7:
        flip(c.btnBookType);
        flip(c.btnTest);
        break;
    default:
        break;
    }
}

void TMainFormMaintenance::btnBookStockClick() {
    FHost.OpenModalForm(QStringLiteral("TfrmUpStock"), QStringLiteral("图书库存"), 0);
}

void TMainFormMaintenance::btnBookTypeClick() {
    FHost.OpenModalForm(QStringLiteral("TfrmBookType"), QStringLiteral("图书类别"), 0);
}

void TMainFormMaintenance::btnShowMsgClick() {
    FHost.RequestHomePageMessages();
}

void TMainFormMaintenance::btnComMSGClick() {
    // Passes an invalid QVariant, where the stock and book type dialogs get the integer 0.
    FHost.OpenModalForm(QStringLiteral("TfrmCompanyMessage"), QStringLiteral("商家消息"), QVariant());
}

void TMainFormMaintenance::btnTestClick() {
    // Without a PurviewManager the click does nothing.
    if (PurviewManager)
        PurviewManager->ShowMainMenu(FHost.NavigationPage());
}

void TMainFormMaintenance::mniAboutClick() {
    OpenTool<TfrmAbout>(FHost.MaintenanceWindow());
}

void TMainFormMaintenance::mniLookParamClick() {
    OpenTool<TfrmCompress>(FHost.MaintenanceWindow());
}

void TMainFormMaintenance::mniNLogInfoClick() {
    OpenTool<TfrmLogInfo>(FHost.MaintenanceWindow());
}

void TMainFormMaintenance::NErrorInfoClick() {
    OpenTool<TfrmErrorInfo>(FHost.MaintenanceWindow());
}

void TMainFormMaintenance::NSQLClick() {
    OpenTool<TfrmSql>(FHost.MaintenanceWindow());
}

void TMainFormMaintenance::mniNPurClick() {
    // A failing statement raises: no download starts and no success is shown.
    BaseAccess->ClearContextParam(QStringLiteral("RECEIVE_PurView_HW"));
    // The mark is cleared first, so the download starts after the reset. Without a job controller
    // no download starts, but the message still appears.
    if (MainFormFunc)
        MainFormFunc->AutoLoadPruView(true);
    ShowMsgEx(QStringLiteral("重置成功，请退出后重新登录。"), itIcoOk, FHost.MaintenanceWindow());
}

void TMainFormMaintenance::mniNReSetDataClick() {
    FHost.ResetData();
}

void TMainFormMaintenance::mniNUpAllSaleDataClick() {
    // A running upload would write its own marks afterwards and undo the reset, and the launcher
    // would refuse a second run: nothing would be sent.
    if (CheckThreadExists(kSaleDataCaption)) {
        ShowMsgEx(QStringLiteral("商业数据正在上传，请稍后再试。"), itIcoOk, FHost.MaintenanceWindow());
        return;
    }
    // Both marks must be gone before the upload starts. If clearing the second one raises, the
    // first is already cleared and the launch is not reached.
    BaseAccess->ClearOtherSetValue(QStringLiteral("UpSaleData"));
    BaseAccess->ClearContextParam(QStringLiteral("SEND_BOOK_SaleData"));
    if (MainFormFunc)
        MainFormFunc->AutoUpSaleData();
}

} // namespace tessaro
