/*
 * Hosts the account pages in a tab widget and builds each one on demand. The constructor lays out
 * empty sheets, FormShow decides which tabs are visible and opens the user page, and a tab change
 * looks up the sheet's object name in the factory map to create the form inside it. No list of
 * created pages is kept: a page counts as existing when PageOf finds it under its sheet, and both
 * creation and teardown rely on that.
 */
#include "company/fmUserManager.h"

#include "company/fmUserInfo.h"
#include "forms/FormGuard.h"
#include "platform/uPurviewUtils.h"
#include "users/fmPDAUserManage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmUserManager> frmUserManager;

namespace {

// The lambda holds AInstance by reference, so it must be given a pointer that outlives the factory
// map, such as the form globals used below.
template <class T> TUserManagerPageFactory SheetFactory(QPointer<T>& AInstance) {
    return [&AInstance](QWidget* ASheet) {
        AInstance = RunFormCreate(new T(ASheet, QVariant(0)));
        return static_cast<TfrmTableForm*>(AInstance.data());
    };
}

} // namespace

// Keys must equal the object names passed to AddSheet. The map is handed out by mutable reference,
// so an entry added later takes effect the next time its sheet becomes active without a page.
std::map<QString, TUserManagerPageFactory>& TfrmUserManager::PageFactories() {
    static std::map<QString, TUserManagerPageFactory> factories{
        {QStringLiteral("cxtbsUserInfo"), SheetFactory(frmUserInfo)},
        {QStringLiteral("cxtbshtPDAUserName"), SheetFactory(frmPDAUserManage)},
    };
    return factories;
}

TfrmUserManager::TfrmUserManager(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("用户管理"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    cxpgUserManager = new QTabWidget(pnlContent);
    cxpgUserManager->setObjectName(QStringLiteral("cxpgUserManager"));
    layout->addWidget(cxpgUserManager, 1);
    cxtbsUserInfo = AddSheet("cxtbsUserInfo", QStringLiteral("  用户管理  "));
    cxtbsUserRole = AddSheet("cxtbsUserRole", QStringLiteral("  角色管理  "));
    cxtbsUserAccess = AddSheet("cxtbsUserAccess", QStringLiteral("  访问控制  "));
    cxtbsUserLogOnLog = AddSheet("cxtbsUserLogOnLog", QStringLiteral("登录日志"));
    cxtbshtPDAUserName = AddSheet("cxtbshtPDAUserName", QStringLiteral("PDA用户管理"));
    cxtbsDefault = AddSheet("cxtbsDefault", QStringLiteral("cxtbsDefault"));
    // Connected last because adding the first tab to a QTabWidget already changes the current
    // index, which would build the user page during construction.
    connect(cxpgUserManager, &QTabWidget::currentChanged, this, [this] { cxpgUserManagerChange(); });
}

QWidget* TfrmUserManager::AddSheet(const char* AName, const QString& ACaption) {
    auto* sheet = new QWidget(cxpgUserManager);
    sheet->setObjectName(QString::fromLatin1(AName));
    // cxpgUserManagerChange puts the page into this layout, so a sheet must have one.
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    cxpgUserManager->addTab(sheet, ACaption);
    return sheet;
}

TfrmTableForm* TfrmUserManager::PageOf(const QWidget* ASheet) {
    // Only direct children count, so a form nested deeper inside a page is not mistaken for the
    // page itself.
    return ASheet ? ASheet->findChild<TfrmTableForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TfrmUserManager::FormShow() {
    TfrmTableForm::FormShow();
    const auto tab = [this](QWidget* ASheet) { return cxpgUserManager->indexOf(ASheet); };
    cxpgUserManager->setTabVisible(tab(cxtbshtPDAUserName), PurviewManager && PurviewManager->CheckHasPDA());
    {
        // Parked on the empty page first, so that choosing the user page below raises a change.
        const QSignalBlocker blocker(cxpgUserManager);
        cxpgUserManager->setTabVisible(tab(cxtbsDefault), false);
        cxpgUserManager->setCurrentWidget(cxtbsDefault);
        cxpgUserManager->setTabVisible(tab(cxtbsUserRole), false);
        cxpgUserManager->setTabVisible(tab(cxtbsUserAccess), false);
        cxpgUserManager->setTabVisible(tab(cxtbsUserLogOnLog), true);
    }
    cxpgUserManager->setCurrentWidget(cxtbsUserInfo);
    // Covers the case where the switch raised no signal; if it did, the page already exists and
    // this call returns at once.
    cxpgUserManagerChange();
}

void TfrmUserManager::cxpgUserManagerChange() {
    QWidget* sheet = cxpgUserManager->currentWidget();
    if (!sheet || PageOf(sheet))
        return;
    const auto factory = PageFactories().find(sheet->objectName());
    if (factory == PageFactories().end() || !factory->second)
        return;
    RunGuarded(QStringLiteral("cxpgUserManagerChange"), [&] {
        TfrmTableForm* page = factory->second(sheet);
        if (!page)
            return;
        // A dialog by birth: without this it would float as a window of its own.
        page->setParent(sheet, Qt::Widget);
        sheet->layout()->addWidget(page);
        page->raise();
        page->show();
    });
}

void TfrmUserManager::FormDestroy() {
    for (QWidget* sheet : {cxtbsUserInfo, cxtbsUserLogOnLog, cxtbshtPDAUserName})
        if (TfrmTableForm* page = PageOf(sheet))
            page->DestroyForm();
    TfrmTableForm::FormDestroy();
    // A newer instance may have taken over the global, which then has to stay.
    if (frmUserManager == this)
        frmUserManager = nullptr;
}

} // namespace tessaro
