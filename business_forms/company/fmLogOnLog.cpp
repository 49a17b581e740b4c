/*
 * Shows the platform's log-on records page by page. A search, a page step and a jump each change
 * FCondition and call Query, which fetches into a fresh dataset, swaps it into FLog and rebinds
 * the grid; the caller then updates the page labels and buttons. FLog is shared by the grid and
 * ShowDetail, which moves its cursor. The grid has to let go of a dataset before that dataset is
 * freed, so Query and FormDestroy detach it first.
 */
#include "company/fmLogOnLog.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/LogOnLogRules.h"
#include "company/UserMangerAccessUtils.h"
#include "company/fmLogOnLogDetail.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingRules.h"
#include "threads/FormJobThread.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

// Turns null by itself when the form is deleted, so test it before use.
QPointer<TfrmLogOnLog> frmLogOnLog;

namespace {

// An extra field beside the platform's own: it gives BindGrid a column in which to place the row
// buttons.
const QString kOperateField = QStringLiteral("Operate");

// Builds an empty log with the platform's fields plus Operate. FormShow and Query both start from
// it, so a bound log has the column BindGrid looks up.
std::unique_ptr<Dataset> NewLog() {
    std::unique_ptr<Dataset> log;
    UserManagerAccess->IniUserLogOnLogData(log);
    log->AddField(kOperateField, FieldType::String);
    return log;
}

} // namespace

TfrmLogOnLog::TfrmLogOnLog(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmLogOnLog"));
    setWindowTitle(QStringLiteral("登录日志"));
    lblFormTitle->hide();
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);

    auto* bar = new QHBoxLayout();
    const TActionBar barRow(pnlContent, bar);
    barRow.Label(QStringLiteral("登录名："));
    edtUserName = barRow.Edit("edtUserName", 120);
    barRow.Label(QStringLiteral("登录IP："));
    edtLogonIp = barRow.Edit("edtLogonIp", 120);
    barRow.Label(QStringLiteral("登录时间："));
    edtBeginDate = barRow.Edit("edtBeginDate", 96);
    barRow.Label(QStringLiteral("至"));
    edtEndDate = barRow.Edit("edtEndDate", 96);
    for (QLineEdit* date : {edtBeginDate, edtEndDate}) {
        date->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        // Limits typing to ten digits or hyphens but does not check the date: 2024-99-99 passes.
        // The text becomes a date in btnSearchClick, through DateOfText.
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]{0,10}")), date));
    }
    btnSearch = barRow.Button("btnSearch", QStringLiteral("查询"));
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    barRow.Stretch();
    layout->addLayout(bar);

    cxgrdLog = new TQVGrid(pnlContent);
    cxgrdLog->setObjectName(QStringLiteral("cxgrdLog"));
    layout->addWidget(cxgrdLog, 1);

    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(pnlContent, bottom);
    chkSelectAll = bottomRow.CheckAll(QStringLiteral("chkSelectAll"));
    btnDeleteByTime = bottomRow.Button("btnDeleteByTime", QStringLiteral("按时间范围删除"));
    btnDelete = bottomRow.Button("btnDelete", QStringLiteral("删除"));
    FormUI().LoadSkinButton(btnDelete, itPubDelete, itPubDeleteFocuse);
    for (QWidget* w : std::initializer_list<QWidget*>{chkSelectAll, btnDeleteByTime, btnDelete})
        w->hide();
    bottomRow.Stretch();
    btnPriorPage = bottomRow.Button("btnPriorPage", QStringLiteral("上页"));
    lblCurrPage = bottomRow.Label(QStringLiteral("0"));
    lblCurrPage->setObjectName(QStringLiteral("lblCurrPage"));
    bottomRow.Label(QStringLiteral("/"));
    lblPageCount = bottomRow.Label(QStringLiteral("0"));
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    btnNextPage = bottomRow.Button("btnNextPage", QStringLiteral("下页"));
    bottomRow.Label(QStringLiteral("到第"));
    edtJumpPage = bottomRow.Edit("edtJumpPage", 40);
    // Sends the box's key presses through eventFilter, where Enter acts as btnJump.
    edtJumpPage->installEventFilter(this);
    bottomRow.Label(QStringLiteral("页"));
    btnJump = bottomRow.Button("btnJump", QStringLiteral("确定"));
    layout->addLayout(bottom);
    // No page is loaded yet; SetButtons decides their state after the first search.
    for (QPushButton* b : {btnPriorPage, btnNextPage, btnJump})
        b->setEnabled(false);

    // Wraps a handler so that it runs inside RunGuarded under its own name. The returned lambda
    // keeps the AName pointer, not a copy of the text, so pass string literals only.
    const auto guard = [this](const char* AName, void (TfrmLogOnLog::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearch, &QPushButton::clicked, this, guard("btnSearchClick", &TfrmLogOnLog::btnSearchClick));
    connect(btnPriorPage, &QPushButton::clicked, this, guard("btnPriorClick", &TfrmLogOnLog::btnPriorClick));
    connect(btnNextPage, &QPushButton::clicked, this, guard("btnNextClick", &TfrmLogOnLog::btnNextClick));
    connect(btnJump, &QPushButton::clicked, this, guard("btnJumpClick", &TfrmLogOnLog::btnJumpClick));
    // Fires once, 100 ms after FormShow starts it, and runs the same search as the button.
    tmrSearch.setInterval(100);
    tmrSearch.setSingleShot(true);
    connect(&tmrSearch, &QTimer::timeout, this, guard("tmrSearch", &TfrmLogOnLog::btnSearchClick));
}

// Members such as FLog are destroyed before the base class deletes the child widgets, so the grid
// would outlive its dataset. Detaching here also covers a form deleted without FormDestroy.
TfrmLogOnLog::~TfrmLogOnLog() {
    cxgrdLog->SetDataset(nullptr);
}

// Binds an empty log at once and leaves the first fetch to the timer.
void TfrmLogOnLog::FormShow() {
    TfrmTableForm::FormShow();
    FLog = NewLog();
    BindGrid();
    tmrSearch.start();
}

// Stopping the timer comes first, so that no search starts on a form being taken down; the grid is
// detached before FLog is freed.
void TfrmLogOnLog::FormDestroy() {
    tmrSearch.stop();
    cxgrdLog->SetDataset(nullptr);
    FLog.reset();
    TfrmTableForm::FormDestroy();
}

// Rebuilds the columns and puts a button into each row's Operate cell. Without a log the grid
// stays detached.
void TfrmLogOnLog::BindGrid() {
    cxgrdLog->SetDataset(nullptr);
    if (!FLog)
        return;
    FLog->First();
    cxgrdLog->SetDataset(
        FLog.get(), {
                        TGridColumn::Select(QStringLiteral("IsSelect")),
                        TGridColumn::Text(QStringLiteral("user_name"), QStringLiteral("用户名"), 140),
                        TGridColumn::Text(QStringLiteral("logon_ip"), QStringLiteral("登录IP"), 140),
                        TGridColumn::DateTime(QStringLiteral("logon_time"), QStringLiteral("登录时间"), 160),
                        TGridColumn::DateTime(QStringLiteral("logout_time"), QStringLiteral("退出时间"), 160),
                        TGridColumn::Text(kOperateField, QStringLiteral("操作"), 80),
                    });
    FormUI().IniGridUI(cxgrdLog->View());
    QTableView* view = cxgrdLog->View();
    const int operate = cxgrdLog->Model().ColumnOfField(kOperateField);
    for (int row = 0; row < FLog->RecordCount(); ++row) {
        auto* look = new QPushButton(QStringLiteral("查看"));
        look->setObjectName(QStringLiteral("btnView"));
        look->setFlat(true);
        look->setCursor(Qt::PointingHandCursor);
        look->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        // The button remembers its 0-based row by value, so it matches the log bound now. A new
        // log needs a new BindGrid call.
        connect(look, &QPushButton::clicked, this,
                [this, row] { RunGuarded(QStringLiteral("ViewClick"), [&] { ShowDetail(row); }); });
        // The view takes ownership of the button.
        view->setIndexWidget(cxgrdLog->Model().index(row, operate), look);
    }
}

// Fetches the page that FCondition names. FLog, TotalResult and FPageCount change only after the
// job has returned, so an exception from it leaves their old values.
void TfrmLogOnLog::Query() {
    std::unique_ptr<Dataset> log = NewLog();
    cxgrdLog->SetDataset(nullptr);
    // The job works on a copy; of what it writes there, only TotalResult is taken over.
    TLogOnLogSearchCondition condition = FCondition;
    {
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("查询登录日志"),
                   [&] { UserManagerAccess->SearchLogOnLog(*log, condition); });
    }
    FCondition.TotalResult = condition.TotalResult;
    // The assignment frees the old log, which the grid let go of above.
    FLog = std::move(log);
    BindGrid();
    FPageCount = logonlog::PageCount(FCondition.TotalResult);
}

// Passes the buttons' present states along with the page, so what a handler disabled before its
// query counts as input to PageButtons.
void TfrmLogOnLog::SetButtons(int APage) {
    const logonlog::TPageButtons buttons = logonlog::PageButtons(
        APage, FPageCount, {btnPriorPage->isEnabled(), btnNextPage->isEnabled(), btnJump->isEnabled()});
    btnPriorPage->setEnabled(buttons.Prior);
    btnNextPage->setEnabled(buttons.Next);
    btnJump->setEnabled(buttons.Jump);
}

void TfrmLogOnLog::btnSearchClick() {
    // A search clicked before the timer fires replaces the automatic one instead of running twice.
    tmrSearch.stop();
    btnSearch->setEnabled(false);
    FCondition = logonlog::NewSearch(edtUserName->text(), edtLogonIp->text(),
                                     DateOfText(edtBeginDate->text()), DateOfText(edtEndDate->text()));
    Query();
    // With no pages the labels read 0/0, although FCondition keeps the page number of the new
    // search.
    if (FPageCount < 1) {
        lblCurrPage->setText(QStringLiteral("0"));
        lblPageCount->setText(QStringLiteral("0"));
    } else {
        lblCurrPage->setText(FCondition.PageNo);
        lblPageCount->setText(QString::number(FPageCount));
    }
    SetButtons(FCondition.PageNo.toInt());
    btnSearch->setEnabled(true);
}

void TfrmLogOnLog::btnPriorClick() {
    // Disabled before the fetch, so a second click cannot step again meanwhile; SetButtons settles
    // the state afterwards.
    btnPriorPage->setEnabled(false);
    MovePage(-1);
}

void TfrmLogOnLog::btnNextClick() {
    btnNextPage->setEnabled(false);
    MovePage(1);
}

// Does no range check of its own and relies on the page buttons being enabled only where a step is
// possible. From page "3" a step of -1 stores and loads "2".
void TfrmLogOnLog::MovePage(int AStep) {
    const int page = FCondition.PageNo.toInt() + AStep;
    FCondition.PageNo = QString::number(page);
    Query();
    lblPageCount->setText(QString::number(FPageCount));
    lblCurrPage->setText(FCondition.PageNo);
    SetButtons(page);
}

void TfrmLogOnLog::btnJumpClick() {
    int page = 0;
    // An empty refusal means the jump is accepted and page has been set. The limit is the page
    // count as shown in the label.
    const QString refusal = logonlog::JumpRefusal(edtJumpPage->text(), lblPageCount->text(), page);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl);
        return;
    }
    FCondition.PageNo = QString::number(page);
    Query();
    lblCurrPage->setText(FCondition.PageNo);
    SetButtons(page);
    // Cleared only after a jump; a refused entry stays for correction.
    edtJumpPage->clear();
}

void TfrmLogOnLog::ShowDetail(int ARow) {
    if (!FLog || ARow < 0 || ARow >= FLog->RecordCount())
        return;
    // Rows count from 0 and records from 1, so row 0 is record 1. The cursor must be placed before
    // the detail form is made, because its constructor reads the current record.
    FLog->SetRecNo(ARow + 1);
    const auto detail = NewForm<TfrmLogOnLogDetail>(this, *FLog);
    detail->exec();
}

bool TfrmLogOnLog::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edtJumpPage && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter. While
        // btnJump is disabled the key passes on to the base class; otherwise it is consumed here.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && btnJump->isEnabled()) {
            RunGuarded(QStringLiteral("edtJumpPageKeyPress"), [this] { btnJumpClick(); });
            return true;
        }
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

TfrmLogOnLog* CreateLogOnLog(QWidget* ASheet) {
    frmLogOnLog = RunFormCreate(new TfrmLogOnLog(ASheet, QVariant(0)));
    return frmLogOnLog.data();
}

} // namespace tessaro
