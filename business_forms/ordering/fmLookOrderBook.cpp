/*
 * Shows the user's carts as tabs, one supplier order on each, and lets the user delete a cart,
 * order it or go back for more books. FormShow loads the carts and starts a short timer;
 * BuildPages then makes one TFrameQV per entry of FPageList. Every page works on the same two
 * datasets held by the form, so the pages are destroyed first. Each tab carries its supplier id as
 * tool tip, and the button handlers take the id from there. done collects what the pages did
 * before the dialog ends; result 9 means the chosen supplier goes back to ordering.
 */
#include "fmLookOrderBook.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "fmOrderBookGrid.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmLookOrderBook> frmLookOrderBook;

TfrmLookOrderBook::TfrmLookOrderBook(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmLookOrderBook"));
    resize(860, 560);
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 30, 6, 6);
    lblFormTitle->setGeometry(10, 4, 400, 22);
    cxpgcntrl = new QTabWidget(pnlContent);
    cxpgcntrl->setObjectName(QStringLiteral("cxpgcntrl"));
    layout->addWidget(cxpgcntrl, 1);
    lblEmpty = new QLabel(QStringLiteral("不存在已选图书！"), pnlContent);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->hide();
    layout->addWidget(lblEmpty);

    auto* buttons = new QHBoxLayout();
    const TActionBar buttonsRow(pnlContent, buttons);
    btnReturnComOrder = buttonsRow.Button("btnReturnComOrder", QStringLiteral("返回继续报订"));
    btnSelectZDBook = buttonsRow.Button("btnSelectZDBook", QStringLiteral("从征订单选择"));
    buttonsRow.Stretch();
    btnDeleteAllBook = buttonsRow.Button("btnDeleteAllBook", QStringLiteral("全部删除"));
    btnOrderNow = buttonsRow.Button("btnOrderNow", QStringLiteral("立即报订"));
    layout->addLayout(buttons);
    btnSelectZDBook->hide();

    connect(btnReturnComOrder, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnReturnComOrderClick"), [this] { btnReturnComOrderClick(); });
    });
    connect(btnDeleteAllBook, &QPushButton::clicked, this, [this] {
        RunGuarded(QStringLiteral("btnDeleteAllBookClick"), [this] { btnDeleteAllBookClick(); });
    });
    connect(btnOrderNow, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOrderNowClick"), [this] { btnOrderNowClick(); }); });
    connect(btnSelectZDBook, &QPushButton::clicked, this, [this] { done(6); });
    connect(cxpgcntrl, &QTabWidget::currentChanged, this, [this] {
        // BuildPages adds tabs with FTabEvents off, since the first addTab already changes the
        // current index while the rest is still missing.
        if (FTabEvents)
            RunGuarded(QStringLiteral("cxpgcntrlChange"), [this] { TabChanged(); });
    });
    tmrPages.setInterval(200);
    tmrPages.setSingleShot(true);
    connect(&tmrPages, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrPages"), [this] { BuildPages(); }); });
}

// Deleting a sheet also removes its tab, so count() falls and index 0 is the next sheet each time.
TfrmLookOrderBook::~TfrmLookOrderBook() {
    // The pages read the datasets: they go first.
    while (cxpgcntrl->count() > 0)
        delete cxpgcntrl->widget(0);
}

// Each entry reads order id;supplier id;name;QQ value, for example "17;S01;North;555". Rows equal
// in all four parts give one page, rows that differ in one give two. BuildPages splits by
// position, so the parts before the last must hold no semicolon. The dataset's current row moves
// and ends on the first.
QStringList TfrmLookOrderBook::BuildPageList(Dataset& AHeaders) {
    QStringList entries;
    for (AHeaders.First(); !AHeaders.Eof(); AHeaders.Next()) {
        const QString entry = AHeaders.FieldByName(QStringLiteral("ORDER_ID")).AsString() + u';' +
                              AHeaders.FieldByName(QStringLiteral("NetClient_ID")).AsString() + u';' +
                              AHeaders.FieldByName(QStringLiteral("NetClient_Name")).AsString() + u';' +
                              AHeaders.FieldByName(QStringLiteral("QQ")).AsString();
        if (!entries.contains(entry))
            entries << entry;
    }
    AHeaders.First();
    return entries;
}

namespace {

// The cart pages on a sheet (the page class has no meta-object of its own, so Qt's casts cannot tell it).
std::vector<TFrameQV*> PagesOn(QWidget* ASheet) {
    // Only direct children count, which is where BuildPages puts the page. A null sheet, as
    // widget(-1) returns when there are no tabs, gives an empty list.
    std::vector<TFrameQV*> pages;
    if (ASheet)
        for (QObject* child : ASheet->children())
            if (auto* page = dynamic_cast<TFrameQV*>(child))
                pages.push_back(page);
    return pages;
}

} // namespace

TFrameQV* TfrmLookOrderBook::PageOf(int ATab) const {
    const std::vector<TFrameQV*> pages = PagesOn(cxpgcntrl->widget(ATab));
    return pages.empty() ? nullptr : pages.front();
}

TFrameQV* TfrmLookOrderBook::ActivePage() const {
    return PageOf(cxpgcntrl->currentIndex());
}

int TfrmLookOrderBook::VisibleTabCount() const {
    // Finished carts are hidden and not removed, so count() alone would still include them.
    int count = 0;
    for (int i = 0; i < cxpgcntrl->count(); ++i)
        if (cxpgcntrl->isTabVisible(i))
            ++count;
    return count;
}

void TfrmLookOrderBook::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FormUI().LoadSkinButton(btnReturnComOrder, itReturnSelectOtherBook, itReturnSelectOtherBookFocuse);
    FormUI().LoadSkinButton(btnSelectZDBook, itSelectZDBook, itSelectZDBookFocuse);
    FormUI().LoadSkinButton(btnDeleteAllBook, itDeleteAllBook, itDeleteAllBookFocuse);
    FormUI().LoadSkinButton(btnOrderNow, itOrderNow, itOrderNowFocuse);
}

void TfrmLookOrderBook::FormShow() {
    TfrmTableForm::FormShow();
    static const QString titles[] = {QStringLiteral("查看已选图书"), QStringLiteral("报订已选图书"),
                                     QStringLiteral("确认报订信息")};
    lblFormTitle->setText(titles[std::clamp(OrderKind, 0, 2)]);
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->show();
    setWindowTitle(lblFormTitle->text());
    btnDeleteAllBook->setEnabled(false);
    btnOrderNow->setEnabled(false);
    lblEmpty->hide();

    // The pages keep plain pointers to these two datasets, so load them before BuildPages runs and
    // do not replace them while pages exist.
    OrderAccess->GetUserCarts(FHeaders, FLines);
    FPageList = BuildPageList(*FHeaders);
    if (!FPageList.isEmpty()) {
        btnDeleteAllBook->setEnabled(true);
        btnOrderNow->setEnabled(true);
        tmrPages.start();
    } else {
        lblEmpty->show();
        btnReturnComOrder->setEnabled(false);
        btnDeleteAllBook->setEnabled(false);
        btnOrderNow->setEnabled(false);
    }
    btnSelectZDBook->setVisible(ShowType == 1);
}

void TfrmLookOrderBook::BuildPages() {
    FTabEvents = false;
    int active = -1;
    for (const QString& entry : FPageList) {
        const QStringList parts = entry.split(u';');
        // The sheet has no parent until addTab takes it, so the failing path below has to delete
        // it; the page goes with it as its child.
        auto* sheet = new QWidget();
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new TFrameQV(sheet);
        layout->addWidget(page);
        page->OrderId = parts.value(0);
        page->SupplierId = parts.value(1);
        page->SupplierName = parts.value(2);
        page->QQ = parts.value(3);
        page->CartHeaders = FHeaders.get();
        page->CartLines = FLines.get();
        page->OwnerForm = this;
        page->ViewerHandle = Handle();
        // A cart that cannot be loaded is left out and the others still get their tabs.
        if (!RunGuarded(QStringLiteral("SetDataSet"), [page] { page->SetDataSet(); })) {
            delete sheet;
            continue;
        }
        // The blanks around the name are why readers of tabText trim it before they use or compare
        // it.
        const int tab = cxpgcntrl->addTab(sheet, u' ' + page->SupplierName + u' ');
        cxpgcntrl->setTabToolTip(tab, page->SupplierId);
        // The first matching tab wins, and upper or lower case makes no difference. With no match
        // the first tab stays current.
        if (active < 0 && !SupplierId.isEmpty() &&
            page->SupplierId.compare(SupplierId, Qt::CaseInsensitive) == 0)
            active = tab;
    }
    if (active >= 0)
        cxpgcntrl->setCurrentIndex(active);
    FTabEvents = true;
    TabChanged();
}

void TfrmLookOrderBook::TabChanged() {
    // A page is shown only if nothing was sent from it and it still has lines, so switching back
    // to a finished cart does not bring it up again.
    if (TFrameQV* page = ActivePage();
        page && !page->isVisible() && page->SentSupplier.isEmpty() && !page->PageLines().IsEmpty())
        page->show();
    if (ShowType == 1) {
        const int tab = cxpgcntrl->currentIndex();
        btnSelectZDBook->setVisible(tab >= 0 &&
                                    cxpgcntrl->tabToolTip(tab).compare(SupplierId, Qt::CaseInsensitive) == 0);
    }
}

void TfrmLookOrderBook::btnReturnComOrderClick() {
    if (VisibleTabCount() == 0)
        return;
    const int tab = cxpgcntrl->currentIndex();
    ReturnSupplierId = cxpgcntrl->tabToolTip(tab);
    ReturnSupplierName = cxpgcntrl->tabText(tab).trimmed();
    done(9);
}

void TfrmLookOrderBook::btnDeleteAllBookClick() {
    const int tab = cxpgcntrl->currentIndex();
    if (tab < 0)
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n   确定要删除本单所有图书？"), QString(),
                    this, itIcoQues))
        return;
    const QString supplier = cxpgcntrl->tabToolTip(tab);
    if (supplier.isEmpty())
        return; // an empty id would empty every cart of the user
    // The stored cart goes first: if that throws, the tab stays and still matches the data.
    OrderAccess->DeleteAllBookOrder(supplier);
    delete cxpgcntrl->widget(tab);
    // The deleted page can no longer report a change to done, so the flag is set here.
    CartChanged = true;
    if (VisibleTabCount() == 0)
        done(6);
}

void TfrmLookOrderBook::btnOrderNowClick() {
    // Off while the pages handle the message, so a second click cannot order twice.
    btnOrderNow->setEnabled(false);
    const int tab = cxpgcntrl->currentIndex();
    if (tab >= 0 && !cxpgcntrl->tabToolTip(tab).isEmpty() &&
        cxpgcntrl->tabText(tab).trimmed() != kTestSupplierName) {
        for (TFrameQV* page : PagesOn(cxpgcntrl->widget(tab)))
            SendWindowMessage(page->Handle(), TWindowMessage{WM_BOOK_ORDER_NOW, 0, 0, {}, {}});
    }
    btnOrderNow->setEnabled(true);
}

void TfrmLookOrderBook::CartRefreshClose(qintptr AChoice) {
    const int tab = cxpgcntrl->currentIndex();
    // isHidden is true only for a page hidden itself, not for one that merely sits on an invisible
    // sheet. The tab is hidden rather than deleted because done still reads the page's results.
    if (TFrameQV* page = ActivePage(); page && page->isHidden() && tab >= 0)
        cxpgcntrl->setTabVisible(tab, false);
    const int visible = VisibleTabCount();
    if (AChoice == TFrameQV::ccSentOrders)
        SendWindowMessage(MainFormHandle.load(),
                          TWindowMessage{WM_OPEN_FORM_BY_NAME, 0, 0, {}, QStringLiteral("frmSendOrder")});
    // With two carts, finishing one with neither choice hides its tab and the viewer stays open;
    // finishing the second leaves no visible tab and closes with 6.
    if (visible == 0 || AChoice == TFrameQV::ccSentOrders || AChoice == TFrameQV::ccGoOn)
        done(6);
}

qintptr TfrmLookOrderBook::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_CART_REFRESH_CLOSE) {
        CartRefreshClose(AMessage.LParam);
        return 0;
    }
    return TfrmTableForm::WndProc(AMessage);
}

void TfrmLookOrderBook::done(int AResult) {
    // The results are gathered once, even if done is called again; otherwise SentSuppliers would
    // hold each supplier twice. Stopping the timer keeps BuildPages from running after the close,
    // and hidden tabs are included in the walk.
    if (!FDone) {
        FDone = true;
        tmrPages.stop();
        for (int i = 0; i < cxpgcntrl->count(); ++i) {
            const TFrameQV* page = PageOf(i);
            if (!page)
                continue;
            if (!page->SentSupplier.isEmpty())
                SentSuppliers.push_back({page->SentSupplier, page->CloseChoice == TFrameQV::ccSentOrders ? "0"
                                                             : page->CloseChoice == TFrameQV::ccGoOn     ? "1"
                                                                                                     : ""});
            if (page->Changed)
                CartChanged = true;
        }
    }
    TfrmTableForm::done(AResult);
}

int OpenLookOrderBook(QWidget* AParent, const QVariant& AParam) {
    auto viewer = NewForm<TfrmLookOrderBook>(AParent, AParam.isValid() ? AParam : QVariant(0));
    frmLookOrderBook = viewer.get();
    viewer->OrderKind = 0;
    viewer->ShowType = 2;
    const int result = viewer->exec();
    // Both values are filled by btnReturnComOrderClick just before it ends the dialog with 9; they
    // are read while viewer is still alive.
    if (result == 9)
        HandSupplierToOrdering(viewer->ReturnSupplierId + u';' + viewer->ReturnSupplierName);
    return result;
}

void HandSupplierToOrdering(const QString& ASupplierText) {
    // The text is "id;name", such as "S01;North". An answer above 0 ends it here; with 0 or less
    // the main form is asked to open the ordering with the same text.
    const qintptr answer = SendWindowMessageToForm(QStringLiteral("frmBookOrderNew"),
                                                   TWindowMessage{WM_REFRESH_DATA, 11, 0, {}, ASupplierText});
    if (answer <= 0)
        SendWindowMessage(MainFormHandle.load(),
                          TWindowMessage{WM_OPEN_BOOK_ORDER, 11, 0, {}, ASupplierText});
}

} // namespace tessaro
