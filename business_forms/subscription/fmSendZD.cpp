/*
 * Lists the subscription sheets the trader sent and leads from there to viewing, copying, deleting
 * and creating them. FormShow starts a timer whose handler runs the first search; btnSearchClick
 * reads the filter boxes into FCondition, and SearchData fetches that page into a new FList and
 * rebuilds the grid. The page handlers change just FCondition.PageNo, call SearchData again and
 * then update PageBar, since SearchData leaves the bar alone. Row buttons and double-clicks go
 * through OpenDetail. The second tab creates its form on first use, and WM_REFRESH_DATA brings the
 * user back to a freshly searched list.
 */
#include "fmSendZD.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/UpBookListRules.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingRules.h"
#include "subscription/SheetWidgets.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/fmAddZD.h"
#include "subscription/fmSendZDDetail.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSendZD> frmSendZD;

namespace {

// kIdField is the key sent to the platform for deleting and opening a sheet. kCopyField is added
// to the list by SearchData so that the grid has a column to carry the copy buttons.
const QString kIdField = QStringLiteral("aforder_id");
const QString kCopyField = QStringLiteral("CopyOperate");

} // namespace

TfrmSendZD::TfrmSendZD(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmSendZD"));
    setWindowTitle(QStringLiteral("发送的征订单"));
    lblFormTitle->setText(QStringLiteral("发送的征订单"));
    pnlPage->hide();

    auto* outer = new QVBoxLayout(pnlContent);
    outer->setContentsMargins(0, 0, 0, 0);
    cxpgZDInfo = new QTabWidget(pnlContent);
    cxpgZDInfo->setObjectName(QStringLiteral("cxpgZDInfo"));
    tsSendZD = new QWidget();
    tsSendZD->setObjectName(QStringLiteral("tsSendZD"));
    tsAddZD = new QWidget();
    tsAddZD->setObjectName(QStringLiteral("tsAddZD"));
    auto* hostLayout = new QVBoxLayout(tsAddZD);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    cxpgZDInfo->addTab(tsSendZD, QStringLiteral("发送的征订单"));
    cxpgZDInfo->addTab(tsAddZD, QStringLiteral("新增征订单"));
    // With the tab bar hidden the tabs change through code alone: cxButton2Click goes to the
    // second, FormShow and RefreshData go to the first.
    cxpgZDInfo->tabBar()->hide();
    outer->addWidget(cxpgZDInfo);

    auto* layout = new QVBoxLayout(tsSendZD);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* bar = new QHBoxLayout();
    // Both helpers append to the bar, so the order of the calls below is the order on screen from
    // left to right.
    const auto label = [this, bar](const QString& AText) { bar->addWidget(new QLabel(AText, tsSendZD)); };
    const auto edit = [this, bar](const char* AName, int AWidth) {
        auto* e = new QLineEdit(tsSendZD);
        e->setObjectName(QString::fromLatin1(AName));
        e->setFixedWidth(AWidth);
        bar->addWidget(e);
        return e;
    };
    label(QStringLiteral("征订单号"));
    cxedtTableNo = edit("cxedtTableNo", 120);
    label(QStringLiteral("单据名称"));
    cxedtTableName = edit("cxedtTableName", 150);
    label(QStringLiteral("征订日期"));
    cxdtBegin = edit("cxdtBegin", 96);
    label(QStringLiteral("至"));
    cxdtEnd = edit("cxdtEnd", 96);
    // The validator limits the characters to digits and hyphens but does not check for a real
    // date: 2024-13 can be typed. btnSearchClick passes the text through DateCondition before it
    // becomes a filter.
    for (QLineEdit* date : {cxdtBegin, cxdtEnd})
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), date));
    btnSearch = new QPushButton(QStringLiteral("查询"), tsSendZD);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    bar->addWidget(btnSearch);
    bar->addStretch(1);
    cxButton2 = new QPushButton(QStringLiteral("+新增征订单"), tsSendZD);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    bar->addWidget(cxButton2);
    layout->addLayout(bar);

    cxgrdSendZD = new TQVGrid(tsSendZD);
    cxgrdSendZD->setObjectName(QStringLiteral("cxgrdSendZD"));
    layout->addWidget(cxgrdSendZD, 1);
    lblEmpty = NewEmptyLabel(cxgrdSendZD, "lblEmpty", 900);

    auto* bottom = new QHBoxLayout();
    btnDel = new QPushButton(QStringLiteral("删除"), tsSendZD);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    // There is nothing to delete before the first search; SearchData enables the button when the
    // list has rows.
    btnDel->setEnabled(false);
    bottom->addWidget(btnDel);
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButtonFile(cxButton2, QStringLiteral("Table/Order/AddZD.png"),
                                QStringLiteral("Table/Order/AddZDFocuse.png"));
    FormUI().LoadSkinButton(btnDel, itPubDelete, itPubDeleteFocuse);
    bottom->addStretch(1);
    PageBar.Build(tsSendZD, bottom);
    // Key presses on the button and in the page field both arrive in eventFilter, which turns them
    // into a page jump.
    PageBar.btnOk->installEventFilter(this);
    PageBar.edtPage->installEventFilter(this);
    layout->addLayout(bottom);

    // Wraps a handler without parameters into a slot that runs under RunGuarded. The lambda keeps
    // the bare AName pointer and reads it when the signal fires, so the name must be a string
    // literal or live as long as the form.
    const auto guard = [this](const char* AName, void (TfrmSendZD::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearch, &QPushButton::clicked, this, guard("btnSearchClick", &TfrmSendZD::btnSearchClick));
    for (QLineEdit* box : {cxedtTableNo, cxedtTableName, cxdtEnd})
        connect(box, &QLineEdit::returnPressed, this, guard("btnSearchClick", &TfrmSendZD::btnSearchClick));
    connect(PageBar.btnPrePage, &QPushButton::clicked, this,
            guard("btnPrePageClick", &TfrmSendZD::btnPrePageClick));
    connect(PageBar.btnNextPage, &QPushButton::clicked, this,
            guard("btnNextPageClick", &TfrmSendZD::btnNextPageClick));
    connect(PageBar.btnOk, &QPushButton::clicked, this, guard("btnOkClick", &TfrmSendZD::btnOkClick));
    connect(btnDel, &QPushButton::clicked, this, guard("btnDelClick", &TfrmSendZD::btnDelClick));
    connect(cxButton2, &QPushButton::clicked, this, guard("cxButton2Click", &TfrmSendZD::cxButton2Click));
    // Connected after both addTab calls, so building the tabs does not reach the handler.
    connect(cxpgZDInfo, &QTabWidget::currentChanged, this, [this](int AIndex) {
        RunGuarded(QStringLiteral("cxpgZDInfoChange"), [&] { cxpgZDInfoChange(AIndex); });
    });
    connect(cxgrdSendZD->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        RunGuarded(QStringLiteral("cxgrdtvSendZDDblClick"),
                   [&] { cxgrdtvSendZDColumnMemoPropertiesButtonClick(AIndex.row()); });
    });
    tmrGetDate.setInterval(100);
    tmrGetDate.setSingleShot(true);
    connect(&tmrGetDate, &QTimer::timeout, this, guard("tmrGetDateTimer", &TfrmSendZD::tmrGetDateTimer));

    // The qualified name is needed: inside this class a plain OpenSendZDDetail means the member
    // being assigned here, not the free function.
    OpenSendZDDetail = [](QWidget* AOwner, int AMode, const QString& ATitle, const QString& APostscript,
                          const QString& AAforderId, const QString& AAforderNo) {
        return tessaro::OpenSendZDDetail(AOwner,
                                         {AMode, nullptr, ATitle, APostscript, AAforderId, AAforderNo})
            .ModalResult;
    };
    // The new form gets the tab sheet as its owner and is also published in frmAddZD. The caller
    // keeps it in a QPointer, which does not own it.
    CreateAddZD = [](QWidget* ATabSheet) -> QWidget* {
        auto* form = RunFormCreate(new TfrmAddZD(ATabSheet, QVariant(0)));
        frmAddZD = form;
        return form;
    };
}

// The grid is a child widget and outlives the members of this class, so it must let go of FList
// before FList is destroyed.
TfrmSendZD::~TfrmSendZD() {
    cxgrdSendZD->SetDataset(nullptr);
}

void TfrmSendZD::FormShow() {
    TfrmTableForm::FormShow();
    FCondition.PageNo = QStringLiteral("1");
    FCondition.PageSize = QString::number(TSheetPageBar::PageSize);
    cxpgZDInfo->tabBar()->hide();
    cxpgZDInfo->setCurrentIndex(0);
    // The first search waits for the timer, so showing the form does not itself wait for the
    // platform.
    tmrGetDate.start();
}

void TfrmSendZD::InitGrid() {
    FormUI().IniGridUI(cxgrdSendZD->View());
}

void TfrmSendZD::tmrGetDateTimer() {
    tmrGetDate.stop();
    btnSearchClick();
}

// A new search starts at page 1, because the page shown for the old filter may not exist in the
// new result. The local guard object covers the whole method, including the platform call in
// SearchData.
void TfrmSendZD::btnSearchClick() {
    const TDisabledWhile enableAgain(btnSearch);
    FCondition.PageNo = QStringLiteral("1");
    FCondition.PageSize = QString::number(TSheetPageBar::PageSize);
    FCondition.TableNo = cxedtTableNo->text().trimmed();
    FCondition.Title = cxedtTableName->text().trimmed();
    FCondition.BeginDate = DateCondition(cxdtBegin->text());
    FCondition.EndDate = DateCondition(cxdtEnd->text());
    SearchData();
    // PageCount() is derived from TotalCount, which SearchData has just renewed, so this call has
    // to come after it.
    SetBtnPageEnable(1, PageCount());
}

// Loads the page named in FCondition and rebuilds the grid around it. The caller sets PageNo
// beforehand and updates the page bar afterwards.
void TfrmSendZD::SearchData() {
    // Moving the new list into FList destroys the old one, so the grid is detached first;
    // otherwise it would still refer to a deleted dataset.
    cxgrdSendZD->SetDataset(nullptr);
    std::unique_ptr<Dataset> list;
    ZDAccess->IniData(list);
    list->AddField(kCopyField, FieldType::String);
    FList = std::move(list);
    // A failed call leaves no rows, so no pages either.
    FCondition.TotalCount = 0;
    ZDAccess->SearchZDData(*FList, FCondition);
    FList->First();
    btnDel->setEnabled(!FList->IsEmpty());
    // Both button columns must be in this list, because LayRowButtons finds their positions by
    // field name.
    std::vector<TGridColumn> columns = {
        TGridColumn::Select(QStringLiteral("IsSelect")),
        TGridColumn::Text(QStringLiteral("aforder_no"), QStringLiteral("征订单号"), 150),
        TGridColumn::Text(QStringLiteral("aforder_title"), QStringLiteral("征订单名称"), 220),
        TGridColumn::Date(QStringLiteral("create_time"), QStringLiteral("征订日期"), 100),
        TGridColumn::Text(QStringLiteral("postscript"), QStringLiteral("留言"), 220),
        TGridColumn::Button(kCopyField, QString(), 60),
        TGridColumn::Button(QStringLiteral("Memo"), QString(), 60),
    };
    cxgrdSendZD->SetDataset(FList.get(), columns);
    InitGrid();
    // The buttons are placed on indexes of the grid's model, so they can be laid only once the
    // dataset and its columns are set.
    LayRowButtons();
    ShowEmptyText(lblEmpty, FList->IsEmpty(), QStringLiteral("对不起，没有查到您要的征订单数据！\r\n\r\n"));
}

// Puts a copy and an edit button on each row of the loaded page. The view takes ownership of the
// widgets given to setIndexWidget.
void TfrmSendZD::LayRowButtons() {
    QTableView* view = cxgrdSendZD->View();
    const int copyColumn = cxgrdSendZD->Model().ColumnOfField(kCopyField);
    const int viewColumn = cxgrdSendZD->Model().ColumnOfField(QStringLiteral("Memo"));
    for (int row = 0; row < FList->RecordCount(); ++row) {
        QPushButton* copy = NewLinkButton(QStringLiteral("复制"), "btnCopy");
        // The row is captured by value and is a 0-based position in the current FList, not a sheet
        // id. It loses its meaning when the list is replaced, which is why SearchData lays the
        // buttons anew.
        connect(copy, &QPushButton::clicked, this, [this, row] {
            RunGuarded(QStringLiteral("cxgrdtvSendZDColumn1PropertiesButtonClick"),
                       [&] { cxgrdtvSendZDColumn1PropertiesButtonClick(row); });
        });
        view->setIndexWidget(cxgrdSendZD->Model().index(row, copyColumn), copy);
        QPushButton* look = NewLinkButton(QStringLiteral("编辑"), "btnView");
        connect(look, &QPushButton::clicked, this, [this, row] {
            RunGuarded(QStringLiteral("cxgrdtvSendZDColumnMemoPropertiesButtonClick"),
                       [&] { cxgrdtvSendZDColumnMemoPropertiesButtonClick(row); });
        });
        view->setIndexWidget(cxgrdSendZD->Model().index(row, viewColumn), look);
    }
}

int TfrmSendZD::PageCount() const {
    return TSheetPageBar::PageCount(FCondition.TotalCount);
}

void TfrmSendZD::SetBtnPageEnable(int APage, int APageCount) {
    PageBar.Show(APage, APageCount);
}

void TfrmSendZD::btnPrePageClick() {
    // From page 3 this gives 2; from page 1 it gives max(1, 0), so page 1 is loaded again.
    FCondition.PageNo = QString::number(std::max(1, CurrentPage() - 1));
    SearchData();
    SetBtnPageEnable(CurrentPage(), PageCount());
}

void TfrmSendZD::btnNextPageClick() {
    FCondition.PageNo = QString::number(CurrentPage() + 1);
    SearchData();
    // The count is read after the search, so the bar follows a total that has changed on the
    // platform since the last page.
    SetBtnPageEnable(CurrentPage(), PageCount());
}

void TfrmSendZD::btnOkClick() {
    const int page = PageBar.JumpPage(this);
    // A result below 1 means no jump: the list, the current page and the typed text stay as they
    // are.
    if (page < 1)
        return;
    FCondition.PageNo = QString::number(page);
    SearchData();
    SetBtnPageEnable(page, PageCount());
    PageBar.edtPage->clear();
}

bool TfrmSendZD::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Enter in the page field jumps as "确定" does, while it is enabled.
        const QWidget* watched =
            AWatched == PageBar.edtPage ? PageBar.btnOk : qobject_cast<QWidget*>(AWatched);
        // Returning true ends the handling of the key here, so the button or field does not react
        // to it a second time. Other keys, such as the digits typed into the page field, go on to
        // the base class.
        if (PageBar.IsJumpKey(watched, key)) {
            RunGuarded(QStringLiteral("btnOkClick"), [this] { btnOkClick(); });
            return true;
        }
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

// Deletes the ticked sheets after a confirmation. FList is null until the first search, and an
// empty id string means that nothing is ticked; both end the method before the platform is asked.
void TfrmSendZD::btnDelClick() {
    if (!FList)
        return;
    const QString ids = BaseAccess->GetSelectID(*FList, QStringLiteral("IsSelect"), kIdField);
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的征订单!"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除所选征订单？"), QString(), this,
                    itIcoQues))
        return;
    // The ticked sheets go out in a single call. When it fails the list is not reloaded, so the
    // ticks remain for another try.
    if (!ZDAccess->DelSendZD(ids)) {
        ShowMsgEx(QStringLiteral("删除失败。"), itIcoOk, this);
        return;
    }
    ShowMsgEx(QStringLiteral("删除成功。"), itIcoOk, this);
    SearchData();
    // A page past the new last one gives way to the last.
    const int last = PageCount();
    // Deleting the last rows of page 3 leaves 2 pages: the search above asked for page 3 but
    // renewed the total, so 3 > 2 and a second search loads page 2. With last at 0 no sheets are
    // left to show, and the second search is skipped.
    if (last >= 1 && CurrentPage() > last) {
        FCondition.PageNo = QString::number(TUpBookListRules::RepeatPage(CurrentPage(), last));
        SearchData();
    }
    SetBtnPageEnable(CurrentPage(), PageCount());
}

// Opens the sheet of a row in the given mode. The checks cover a call before the first search, a
// row outside the loaded page and an opener that is not set.
void TfrmSendZD::OpenDetail(int ARow, int AMode) {
    if (!FList || ARow < 0 || ARow >= FList->RecordCount() || !OpenSendZDDetail)
        return;
    const int result = OpenSendZDDetail(this, AMode, CellText(*FList, ARow, QStringLiteral("aforder_title")),
                                        CellText(*FList, ARow, QStringLiteral("postscript")),
                                        CellText(*FList, ARow, kIdField),
                                        CellText(*FList, ARow, QStringLiteral("aforder_no")));
    // Only a copy that was sent adds a sheet, so only then is the list searched again, from page
    // 1. That replaces FList, and ARow must not be used after it.
    if (AMode == 1 && result == 6)
        btnSearchClick();
}

void TfrmSendZD::cxgrdtvSendZDColumnMemoPropertiesButtonClick(int ARow) {
    OpenDetail(ARow, 3);
}

void TfrmSendZD::cxgrdtvSendZDColumn1PropertiesButtonClick(int ARow) {
    OpenDetail(ARow, 1);
}

void TfrmSendZD::cxButton2Click() {
    // Switching the tab is enough: currentChanged then runs cxpgZDInfoChange, which creates the
    // form if needed.
    cxpgZDInfo->setCurrentIndex(1);
}

// Creates the book selection on the first visit to the second tab and keeps it for later visits.
// FAddZD turns null by itself if that form is deleted, so the next visit creates a new one; the
// same happens after the factory returned null.
void TfrmSendZD::cxpgZDInfoChange(int AIndex) {
    if (AIndex != 1 || FAddZD || !CreateAddZD)
        return;
    FAddZD = CreateAddZD(tsAddZD);
    if (!FAddZD)
        return;
    // The constructor gave tsAddZD its layout without margins, so the form fills the tab.
    tsAddZD->layout()->addWidget(FAddZD);
    FAddZD->raise();
    FAddZD->show();
}

// Going back to the first tab leaves the book selection alive. The search uses what now stands in
// the filter boxes and starts at page 1.
void TfrmSendZD::RefreshData() {
    cxpgZDInfo->setCurrentIndex(0);
    btnSearchClick();
}

// RefreshData runs before this returns, so a synchronous sender gets the 1 after the reload. Other
// messages go to the base form.
qintptr TfrmSendZD::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        RunGuarded(QStringLiteral("RefreshData"), [this] { RefreshData(); });
        return 1;
    }
    return TfrmTableForm::WndProc(AMessage);
}

} // namespace tessaro
