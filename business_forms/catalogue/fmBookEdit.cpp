/*
 * Builds the catalogue window as a row of empty tab sheets and fills a sheet with its page form
 * only when that tab becomes active. The sheet's object name is the key that leads to its page
 * factory, and the form found directly under the sheet is the only record that the page exists.
 * Showing the window first settles which tabs are visible, then chooses the starting tab, and only
 * then is a page made. A creation that fails is removed from its sheet, so activating the tab
 * again starts afresh. Pages are closed before their host.
 */
#include "catalogue/fmBookEdit.h"

#include "Definition.h"
#include "business/BookCorvell.h"
#include "catalogue/fmB2CUpLoadBook.h"
#include "catalogue/fmBookImport.h"
#include "catalogue/fmBookOfPublished.h"
#include "catalogue/fmBookOfRecommend.h"
#include "catalogue/fmBookUnderShelf.h"
#include "catalogue/fmNoMatchBook.h"
#include "forms/FormGuard.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uPurviewUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmBookEdit> frmBookEdit;

namespace {

// The lambda keeps a reference to the page's global pointer, not a copy, so each creation writes
// the new instance into the variable that other code reads. This holds only for variables with
// static storage, because the factory lives as long as the program.
template <class T> TBookEditPageFactory SheetFactory(QPointer<T>& AInstance) {
    return [&AInstance](QWidget* ASheet) {
        AInstance = RunFormCreate(new T(ASheet, QVariant(0)));
        return static_cast<TfrmTableForm*>(AInstance.data());
    };
}

/// Frees what a failed creation left in the sheet; the page's global clears with it.
void FreeHalfMade(QWidget* ASheet) {
    // Only direct children are taken: a form nested deeper goes with its parent and must not be
    // deleted a second time. findChildren returns a separate list, so deleting while looping is
    // fine.
    for (TfrmTableForm* form : ASheet->findChildren<TfrmTableForm*>(Qt::FindDirectChildrenOnly))
        delete form;
}

} // namespace

// The map is built on the first call and returned by reference, so a change made by a caller lasts
// for later pages. Each key must equal the name given to AddSheet, or the tab stays empty without
// any message.
std::map<QString, TBookEditPageFactory>& TfrmBookEdit::PageFactories() {
    static std::map<QString, TBookEditPageFactory> factories{
        {QStringLiteral("cxtbshtPublished"), SheetFactory(frmBookOfPublished)},
        {QStringLiteral("cxtbshtRecomded"), SheetFactory(frmBookOfRecommend)},
        {QStringLiteral("cxtbshtUnderShelf"), SheetFactory(frmBookUnderShelf)},
        {QStringLiteral("cxtbshtUnpublished"), SheetFactory(frmNoMatchBook)},
        {QStringLiteral("cxtbshtBookImport"), SheetFactory(frmBookImport)},
        {QStringLiteral("cxtbshtB2CUpLoad"), SheetFactory(frmB2CUpLoadBook)},
    };
    return factories;
}

TfrmBookEdit::TfrmBookEdit(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookEdit"));
    setWindowTitle(QStringLiteral("图书管理"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lblFormTitle->setParent(pnlContent);
    layout->addWidget(lblFormTitle);
    cxpgcntrl = new QTabWidget(pnlContent);
    cxpgcntrl->setObjectName(QStringLiteral("cxpgcntrl"));
    cxpgcntrl->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 27px; }"));
    layout->addWidget(cxpgcntrl, 1);
    cxtbshtPublished = AddSheet("cxtbshtPublished", QStringLiteral("已发布的图书"));
    cxtbshtRecomded = AddSheet("cxtbshtRecomded", QStringLiteral("已推荐的图书"));
    cxtbshtUnderShelf = AddSheet("cxtbshtUnderShelf", QStringLiteral("已下架图书"));
    cxtbshtUnpublished = AddSheet("cxtbshtUnpublished", QStringLiteral("未发布图书"));
    cxtbshtB2CUpLoad = AddSheet("cxtbshtB2CUpLoad", QStringLiteral("图书同步(商城)"));
    // The default sheet has no factory and no caption; FormShow hides it and CreatePage passes
    // over it.
    cxtbsDefault = AddSheet("cxtbsDefault", QString());
    cxtbshtBookImport = AddSheet("cxtbshtBookImport", QStringLiteral("图书下载"));
    // Connected after the sheets are added, because the first addTab already changes the current
    // tab and would otherwise create a page before the window is shown.
    connect(cxpgcntrl, &QTabWidget::currentChanged, this, [this] { cxpgcntrlChange(); });
}

// Every sheet gets its layout here since CreatePage adds the page to it without checking for null.
QWidget* TfrmBookEdit::AddSheet(const char* AName, const QString& ACaption) {
    auto* sheet = new QWidget(cxpgcntrl);
    sheet->setObjectName(QString::fromLatin1(AName));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    cxpgcntrl->addTab(sheet, ACaption);
    return sheet;
}

TfrmTableForm* TfrmBookEdit::PageOf(const QWidget* ASheet) {
    return ASheet ? ASheet->findChild<TfrmTableForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TfrmBookEdit::FormShow() {
    TfrmTableForm::FormShow();
    // Hiding the current tab moves the selection; no page is made until the right tab is chosen.
    const QSignalBlocker blocker(cxpgcntrl);
    cxpgcntrl->setTabVisible(cxpgcntrl->indexOf(cxtbsDefault), false);
    // With no purview manager the shop upload tab stays hidden, the same as when the right is
    // refused.
    cxpgcntrl->setTabVisible(cxpgcntrl->indexOf(cxtbshtB2CUpLoad),
                             PurviewManager && PurviewManager->CheckB2CBookUpLoad());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(206, 238, 253));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->setText(windowTitle());
    lblFormTitle->show();
    // A retail store keeps the download tab, and also the shop upload tab if the check above
    // allowed it; the four hidden sheets never get a page unless they are selected by code.
    if (IsRetailStore(LogInInfo.companyType)) {
        for (QWidget* sheet : {cxtbshtPublished, cxtbshtRecomded, cxtbshtUnderShelf, cxtbshtUnpublished})
            cxpgcntrl->setTabVisible(cxpgcntrl->indexOf(sheet), false);
        Activate(cxtbshtBookImport);
        return;
    }
    // Without the business object the start falls on the unpublished books, as it does when there
    // is no matched data.
    Activate(BookBussiness && BookBussiness->CheckHasMatchBookData() ? cxtbshtPublished : cxtbshtUnpublished);
}

void TfrmBookEdit::Activate(QWidget* ASheet) {
    // Called with the tab's signals blocked, so showing again on the same tab still creates a
    // page that failed before.
    cxpgcntrl->setCurrentWidget(ASheet);
    cxpgcntrlChange();
}

void TfrmBookEdit::cxpgcntrlChange() {
    CreatePage(cxpgcntrl->currentWidget());
}

// Safe to call repeatedly for the same sheet: one that already holds a page returns at once, so a
// page keeps its state when the user switches tabs.
void TfrmBookEdit::CreatePage(QWidget* ASheet) {
    if (!ASheet || ASheet == cxtbsDefault || PageOf(ASheet))
        return;
    const auto factory = PageFactories().find(ASheet->objectName());
    if (factory == PageFactories().end() || !factory->second)
        return;
    auto create = [&] {
        TfrmTableForm* page = factory->second(ASheet);
        if (!page)
            return;
        // Made with the sheet as owner, a form is still a dialog window until it is embedded.
        page->setParent(ASheet, Qt::Widget);
        ASheet->layout()->addWidget(page);
        page->raise();
        // setParent hides a widget, so the page has to be shown explicitly after it is embedded.
        page->show();
    };
    // Two pages leave their failure to the common guard, which also shows it; the others only log it.
    if (ASheet == cxtbshtRecomded || ASheet == cxtbshtUnderShelf) {
        if (!RunGuarded(QStringLiteral("cxpgcntrlChange"), create))
            FreeHalfMade(ASheet);
        return;
    }
    try {
        create();
    } catch (const std::exception& e) {
        // The remains are freed before logging; otherwise PageOf would find the broken form next
        // time and the page would never be made again.
        FreeHalfMade(ASheet);
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("cxpgcntrlChange")),
                           QStringLiteral("cxpgcntrlChange"), QStringLiteral("窗体事件"),
                           QString::fromUtf8(e.what()), false);
    }
}

// Tabs that were never opened hold no page and are skipped. The global is cleared only while it
// still points to this window, so closing an older instance does not wipe a newer one.
void TfrmBookEdit::FormDestroy() {
    for (QWidget* sheet : {cxtbshtPublished, cxtbshtRecomded, cxtbshtUnderShelf, cxtbshtUnpublished,
                           cxtbshtB2CUpLoad, cxtbshtBookImport})
        if (TfrmTableForm* page = PageOf(sheet))
            page->DestroyForm();
    TfrmTableForm::FormDestroy();
    if (frmBookEdit == this)
        frmBookEdit = nullptr;
}

} // namespace tessaro
