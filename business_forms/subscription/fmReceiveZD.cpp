/*
 * Shows received subscription sheets one page at a time and lets the user filter them, mark them
 * as viewed, delete them or turn one into an order. FormShow starts a one-shot timer whose handler
 * builds the dataset and grid once, then runs a search. Search, filter and paging handlers write
 * their part of FCondition, call SearchData to refill FList, then call ShowPageBar. FCondition
 * keeps its values between calls, so turning a page repeats the last criteria. Row actions go to
 * ZDAccess first and then change or reload FList.
 */
#include "fmReceiveZD.h"

#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/UpBookListRules.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingRules.h"
#include "ordering/fmLookOrderBook.h"
#include "settings/uAppPaths.h"
#include "subscription/SheetWidgets.h"
#include "subscription/ZDAccessUtils.h"
#include "subscription/fmZDToOrder.h"
#include "ui/uFormUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmReceiveZD> frmReceiveZD;

namespace {

const QString kPageSize = QStringLiteral("17");
const QString kIdField = QStringLiteral("aforder_id");
// The code is held as text: "0" is drawn in red, "1" is written when sheets are marked as viewed,
// and rows at "2" are left out of that marking.
const QString kStateField = QStringLiteral("total_status");
const QString kSupplierField = QStringLiteral("company_name");

// Reads by zero-based row index, so a caller can test rows without first moving to each one with
// SetRecNo.
bool Ticked(const Dataset& ARows, int ARow) {
    return ARows.ValueAt(ARow, ARows.FieldIndex(QStringLiteral("IsSelect"))).toBool();
}

} // namespace

TfrmReceiveZD::TfrmReceiveZD(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmReceiveZD"));
    setWindowTitle(QStringLiteral("收到的征订单"));
    lblFormTitle->setText(QStringLiteral("收到的征订单"));
    pnlPage->hide();

    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* bar = new QHBoxLayout();
    const TActionBar barRow(pnlContent, bar);
    barRow.Label(QStringLiteral("征订日期："));
    cxdtdBeginDataZD = barRow.Edit("cxdtdBeginDataZD", 96);
    barRow.Label(QStringLiteral("至"));
    cxdtdEndDataZD = barRow.Edit("cxdtdEndDataZD", 96);
    // The pattern limits the characters, not the form: empty text and partly typed dates are
    // accepted here, and the text passes through DateCondition when a search starts.
    for (QLineEdit* date : {cxdtdBeginDataZD, cxdtdEndDataZD})
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), date));
    barRow.Label(QStringLiteral("发单商家："));
    cxedtSupplierZD = barRow.Edit("cxedtSupplierZD", 160);
    btnSelectFactoryZD = barRow.Button("btnSelectFactoryZD", QStringLiteral("选择"));
    btnSearchZD = barRow.Button("btnSearchZD", QStringLiteral("查询"));
    barRow.Stretch();
    cbbQuickFilterZD = new QComboBox(pnlContent);
    cbbQuickFilterZD->setObjectName(QStringLiteral("cbbQuickFilterZD"));
    // The order of these entries matters, because cbbQuickFilterZDPropertiesChange turns the index
    // into the state code by subtracting one. Inserting or moving an entry changes what is
    // searched for.
    cbbQuickFilterZD->addItems({QStringLiteral("-快速过滤-"), QStringLiteral("未查看"),
                                QStringLiteral("已查看"), QStringLiteral("已报订")});
    bar->addWidget(cbbQuickFilterZD);
    layout->addLayout(bar);

    cxgrdZDBook = new TQVGrid(pnlContent);
    cxgrdZDBook->setObjectName(QStringLiteral("cxgrdZDBook"));
    layout->addWidget(cxgrdZDBook, 1);
    lblEmptyZD = NewEmptyLabel(cxgrdZDBook, "lblEmptyZD", 900);

    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(pnlContent, bottom);
    cxchkCheckAllZD = bottomRow.CheckAll(QStringLiteral("cxchkCheckAllZD"));
    btnSetAlreadyLookZD = bottomRow.Button("btnSetAlreadyLookZD", QStringLiteral("标记为已查看"));
    btnDeleteZD = bottomRow.Button("btnDeleteZD", QStringLiteral("删除"));
    FormUI().LoadSkinButton(btnSelectFactoryZD, itPubSelectDate, itPubSelectDateFocuse);
    FormUI().LoadSkinButtonFile(btnSearchZD, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(btnSetAlreadyLookZD, itSetAlreadyLook, itSetAlreadyLookFocuse);
    FormUI().LoadSkinButton(btnDeleteZD, itPubDelete, itPubDeleteFocuse);
    bottomRow.Stretch();
    PageBar.Build(pnlContent, bottom);
    // Lets eventFilter see key presses on the jump button before the button handles them.
    PageBar.btnOk->installEventFilter(this);
    layout->addLayout(bottom);

    // Builds a slot that runs a handler through RunGuarded under the given name. The slot keeps
    // AName as a bare pointer for as long as the connection lives, so pass a string literal.
    const auto guard = [this](const char* AName, void (TfrmReceiveZD::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSearchZD, &QPushButton::clicked, this,
            guard("btnSearchZDClick", &TfrmReceiveZD::btnSearchZDClick));
    connect(btnSelectFactoryZD, &QPushButton::clicked, this,
            guard("btnSelectFactoryZDClick", &TfrmReceiveZD::btnSelectFactoryZDClick));
    connect(cxedtSupplierZD, &QLineEdit::editingFinished, this,
            guard("cxedtSupplierZDExit", &TfrmReceiveZD::cxedtSupplierZDExit));
    // The activated signal comes only from a choice by the user, even of the entry already shown,
    // so setting the index in code starts no search.
    connect(cbbQuickFilterZD, &QComboBox::activated, this,
            guard("cbbQuickFilterZDPropertiesChange", &TfrmReceiveZD::cbbQuickFilterZDPropertiesChange));
    connect(PageBar.btnPrePage, &QPushButton::clicked, this,
            guard("btnPrePageClick", &TfrmReceiveZD::btnPrePageClick));
    connect(PageBar.btnNextPage, &QPushButton::clicked, this,
            guard("btnNextPageClick", &TfrmReceiveZD::btnNextPageClick));
    connect(PageBar.btnOk, &QPushButton::clicked, this, guard("btnOkClick", &TfrmReceiveZD::btnOkClick));
    // Connected to clicked rather than a toggle signal, so changing the box in code does not tick
    // or untick the rows.
    connect(cxchkCheckAllZD, &QCheckBox::clicked, this,
            guard("cxchkCheckAllZDClick", &TfrmReceiveZD::cxchkCheckAllZDClick));
    connect(btnDeleteZD, &QPushButton::clicked, this,
            guard("btnDeleteZDClick", &TfrmReceiveZD::btnDeleteZDClick));
    connect(btnSetAlreadyLookZD, &QPushButton::clicked, this,
            guard("btnSetAlreadyLookZDClick", &TfrmReceiveZD::btnSetAlreadyLookZDClick));
    tmrGetDate.setInterval(100);
    tmrGetDate.setSingleShot(true);
    connect(&tmrGetDate, &QTimer::timeout, this, guard("tmrGetDateTimer", &TfrmReceiveZD::tmrGetDateTimer));
}

// The grid is a child widget, deleted by the base class after this body has run. It is detached
// here so that it does not still point at the dataset while the form is being torn down.
TfrmReceiveZD::~TfrmReceiveZD() {
    cxgrdZDBook->SetDataset(nullptr);
}

// State -1 equals the value of the first quick filter entry. The row actions stay disabled until
// SearchData finds rows, and the first load waits for the timer instead of running inside the show
// call.
void TfrmReceiveZD::FormShow() {
    TfrmTableForm::FormShow();
    FCondition.State = -1;
    ZDSetEnable(false);
    tmrGetDate.start();
}

void TfrmReceiveZD::InitGrid() {
    FormUI().IniGridUI(cxgrdZDBook->View());
}

void TfrmReceiveZD::tmrGetDateTimer() {
    tmrGetDate.stop();
    // The dataset, columns and delegate are set up only on the first run; showing the form again
    // goes straight to the search. FList must exist before that search, since SearchData returns
    // at once without it.
    if (!FList) {
        ZDAccess->IniData(FList);
        std::vector<TGridColumn> columns = {
            TGridColumn::Select(QStringLiteral("IsSelect")),
            TGridColumn::Text(QStringLiteral("aforder_no"), QStringLiteral("征订单号"), 150),
            TGridColumn::Text(QStringLiteral("aforder_title"), QStringLiteral("征订单名称"), 200),
            TGridColumn::Text(kSupplierField, QStringLiteral("供应商"), 200),
            TGridColumn::Date(QStringLiteral("create_time"), QStringLiteral("征订日期"), 100),
            TGridColumn::Text(kStateField, QStringLiteral("订单状态")),
            TGridColumn::Button(QStringLiteral("Memo"), QStringLiteral("操作")),
        };
        cxgrdZDBook->SetDataset(FList.get(), columns);
        InitGrid();
        QTableView* view = cxgrdZDBook->View();
        auto* state = new TCellColorDelegate(
            [this](const QModelIndex& AIndex) {
                return CellText(*FList, AIndex.row(), kStateField).trimmed() == u"0" ? QColor(Qt::red)
                                                                                     : QColor();
            },
            view);
        // Only the displayed text changes. FList keeps the raw code, which the colour rule above
        // and btnSetAlreadyLookZDClick compare against.
        state->SetTextRule([this](const QModelIndex& AIndex) {
            return SheetStateText(CellText(*FList, AIndex.row(), kStateField));
        });
        view->setItemDelegateForColumn(cxgrdZDBook->Model().ColumnOfField(kStateField), state);
        // The pictures are laid for the rows' current positions, so each vertical scroll has to
        // lay them again.
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { LayCellPictures(); });
    }
    btnSearchZDClick();
}

void TfrmReceiveZD::ZDSetEnable(bool AEnabled) {
    cxchkCheckAllZD->setEnabled(AEnabled);
    btnSetAlreadyLookZD->setEnabled(AEnabled);
    btnDeleteZD->setEnabled(AEnabled);
}

// Only the dates are read from the controls here. Supplier and state come from what their own
// handlers left in FCondition, and a new search starts at page 1.
void TfrmReceiveZD::btnSearchZDClick() {
    FCondition.BeginDate = DateCondition(cxdtdBeginDataZD->text());
    FCondition.EndDate = DateCondition(cxdtdEndDataZD->text());
    FCondition.PageNo = QStringLiteral("1");
    FCondition.PageSize = kPageSize;
    SearchData();
    ShowPageBar();
}

// Reloads FList for the current FCondition and rebuilds everything that hangs on its rows. The
// search button is disabled until the function returns. Callers set PageNo beforehand and call
// ShowPageBar afterwards, because the page bar is not updated here.
void TfrmReceiveZD::SearchData() {
    if (!FList)
        return;
    const TDisabledWhile enableAgain(btnSearchZD);
    FList->EmptyDataSet();
    DestroyAllGridImg();
    // A partner id counts only together with a company name, so an id left over from an earlier
    // choice cannot narrow the search unseen.
    if (FCondition.CompanyName.isEmpty())
        FCondition.PartnerId.clear();
    // A failed call leaves no rows, so no pages either.
    FCondition.TotalCount = 0;
    ZDAccess->SearchReceiveZDData(*FList, FCondition);
    FList->First();
    LayRowButtons();
    LayCellPictures();
    ShowEmptyText(lblEmptyZD, FList->IsEmpty(), QStringLiteral("对不起，没有查到您要的征订单数据！\r\n\r\n"));
    // An empty page leaves nothing to tick, mark or delete, so those controls follow the presence
    // of rows.
    ZDSetEnable(!FList->IsEmpty());
}

// Each button captures its row number by value, so the buttons must be laid anew whenever the rows
// change, as SearchData does. The view takes ownership of each widget passed to setIndexWidget.
void TfrmReceiveZD::LayRowButtons() {
    QTableView* view = cxgrdZDBook->View();
    const int operate = cxgrdZDBook->Model().ColumnOfField(QStringLiteral("Memo"));
    for (int row = 0; row < FList->RecordCount(); ++row) {
        QPushButton* order = NewLinkButton(QStringLiteral("转报订单"), "btnToOrder");
        connect(order, &QPushButton::clicked, this, [this, row] {
            RunGuarded(QStringLiteral("cxtvBookDataColumnNemoPropertiesButtonClick"),
                       [&] { cxtvBookDataColumnNemoPropertiesButtonClick(row); });
        });
        view->setIndexWidget(cxgrdZDBook->Model().index(row, operate), order);
    }
}

void TfrmReceiveZD::LayCellPictures() {
    // Clearing first keeps repeated calls, such as those from scrolling, from stacking pictures on
    // one another.
    DestroyAllGridImg();
    QTableView* view = cxgrdZDBook->View();
    const int column = cxgrdZDBook->Model().ColumnOfField(kSupplierField);
    for (int row = 0; row < FList->RecordCount(); ++row) {
        // Rows with a blank QQ get no picture and so no click target.
        const QString qq = CellText(*FList, row, QStringLiteral("QQ")).trimmed();
        if (!qq.isEmpty())
            CreateGridImg(view, row, column, kIdField, CellText(*FList, row, kIdField),
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(),
                          RetQQClickEvent(qq));
    }
}

void TfrmReceiveZD::cbbQuickFilterZDPropertiesChange() {
    // Index 0 gives -1, the value FormShow also sets. Index 2, the viewed entry, gives 1, matching
    // the code UpdateStatus writes. The dates stay as the last search left them.
    FCondition.State = cbbQuickFilterZD->currentIndex() - 1;
    FCondition.PageNo = QStringLiteral("1");
    FCondition.PageSize = kPageSize;
    SearchData();
    ShowPageBar();
}

// Stores the chosen supplier for later searches without starting one. Nothing changes when no
// picker is installed or it returns anything but 1. Name and id are set together because
// SearchData drops an id that has no name.
void TfrmReceiveZD::btnSelectFactoryZDClick() {
    if (!SelectFactoryByNet)
        return;
    QString id;
    QString name;
    if (SelectFactoryByNet(this, 3, id, name) != 1)
        return;
    FCondition.CompanyName = name;
    FCondition.PartnerId = id;
    cxedtSupplierZD->setText(name);
    cxedtSupplierZD->setProperty("supplierId", id);
}

// Runs when the supplier box loses focus or Enter is pressed. Emptying the box is how the user
// lifts the supplier filter; other text leaves the stored choice as it was.
void TfrmReceiveZD::cxedtSupplierZDExit() {
    if (!cxedtSupplierZD->text().isEmpty())
        return;
    FCondition.CompanyName.clear();
    FCondition.PartnerId.clear();
}

void TfrmReceiveZD::btnPrePageClick() {
    // The floor of 1 means that a step back from page 1 reloads page 1 and never asks for page 0.
    FCondition.PageNo = QString::number(std::max(1, CurrentPage() - 1));
    SearchData();
    ShowPageBar();
}

void TfrmReceiveZD::btnNextPageClick() {
    FCondition.PageNo = QString::number(CurrentPage() + 1);
    SearchData();
    ShowPageBar();
}

void TfrmReceiveZD::btnOkClick() {
    const int page = PageBar.JumpPage(this);
    // A result below 1 means there is no page to go to, so the list and the typed text stay as
    // they are.
    if (page < 1)
        return;
    FCondition.PageNo = QString::number(page);
    SearchData();
    ShowPageBar();
    PageBar.edtPage->clear();
}

bool TfrmReceiveZD::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    // Returning true stops the key from also reaching the button's own handling.
    if (AEvent->type() == QEvent::KeyPress &&
        PageBar.IsJumpKey(qobject_cast<QWidget*>(AWatched), static_cast<QKeyEvent*>(AEvent)->key())) {
        RunGuarded(QStringLiteral("btnOkKeyDown"), [this] { btnOkClick(); });
        return true;
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

void TfrmReceiveZD::cxchkCheckAllZDClick() {
    if (!FList || FList->IsEmpty())
        return;
    // Reaches only the rows in FList, which is the page on screen; ticks do not carry over, since
    // every search empties the list.
    TickAll(*FList, cxchkCheckAllZD->isChecked());
}

void TfrmReceiveZD::btnDeleteZDClick() {
    if (!FList)
        return;
    const QString ids = BaseAccess->GetSelectID(*FList, QStringLiteral("IsSelect"), kIdField);
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n请选择要删除的征订单！"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除所选征订单？"), QString(), this,
                    itIcoQues))
        return;
    if (ZDAccess->DelReceiveZD(ids))
        ShowMsgEx(QStringLiteral("\r\n删除成功。"), itIcoOk, this);
    else
        ShowMsgEx(QStringLiteral("\r\n删除失败。"), itIcoExcl, this);
    // The list is reloaded whether or not the deletion succeeded, so it shows what the platform
    // now holds.
    SearchData();
    // A page past the new last one gives way to the last.
    const int last = PageCount();
    // With 17 rows a page, 69 sheets fill five pages; deleting the single row on page 5 leaves 68
    // on four, so 5 > 4 triggers a second search. The test for at least one page skips this when
    // nothing is left.
    if (last >= 1 && CurrentPage() > last) {
        FCondition.PageNo = QString::number(TUpBookListRules::RepeatPage(CurrentPage(), last));
        SearchData();
    }
    ShowPageBar();
}

void TfrmReceiveZD::btnSetAlreadyLookZDClick() {
    if (!FList)
        return;
    // A sheet already ordered keeps its state.
    QStringList ids;
    for (int row = 0; row < FList->RecordCount(); ++row)
        if (Ticked(*FList, row) && CellText(*FList, row, kStateField).trimmed() != u"2")
            ids << CellText(*FList, row, kIdField);
    // Covers both no ticks at all and ticks only on sheets already ordered.
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("\r\n您没有选择任何可操作资源！"), itIcoExcl, this);
        return;
    }
    UpdateStatus(ids.join(u','));
}

// Marks the comma-separated ids as viewed, on the platform first. If that call fails, the rows
// keep their state and ticks. On success the loaded rows are edited in place without a new search.
bool TfrmReceiveZD::UpdateStatus(const QString& AIds) {
    if (!ZDAccess->UpdateReceiveStatus(AIds, QStringLiteral("1")))
        return false;
    const QStringList ids = AIds.split(u',');
    for (int row = 0; row < FList->RecordCount(); ++row) {
        // Rows count from 0 but record numbers from 1, so row 0 is record 1.
        FList->SetRecNo(row + 1);
        const bool marked = ids.contains(CellText(*FList, row, kIdField));
        EditRow(*FList, [&] {
            if (marked)
                FList->FieldByName(kStateField).SetAsString(QStringLiteral("1"));
            // Every row loses its tick, including ordered sheets that were ticked but not in the
            // id list.
            FList->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
        });
    }
    FList->First();
    return true;
}

// Changes the loaded rows only, so the caller must have stored the state on the platform already.
// The current record is left on the matching row.
void TfrmReceiveZD::SetRowState(const QString& AId, const QString& AState) {
    for (int row = 0; row < FList->RecordCount(); ++row)
        if (CellText(*FList, row, kIdField) == AId) {
            FList->SetRecNo(row + 1);
            EditRow(*FList, [&] { FList->FieldByName(kStateField).SetAsString(AState); });
        }
}

// Opens the order dialog for one sheet and waits for it to close. The id and the old state are
// copied beforehand, as both are needed afterwards to work out and store the next state.
void TfrmReceiveZD::cxtvBookDataColumnNemoPropertiesButtonClick(int ARow) {
    if (!FList || ARow < 0 || ARow >= FList->RecordCount())
        return;
    const QString id = CellText(*FList, ARow, kIdField);
    const QString state = CellText(*FList, ARow, kStateField);
    auto dialog = NewForm<TfrmZDtoOrder>(this, QVariant(0));
    frmZDToOrder = dialog.get();
    dialog->AforderId = id;
    dialog->SupplierName = CellText(*FList, ARow, kSupplierField);
    dialog->SupplierId = CellText(*FList, ARow, QStringLiteral("company_id"));
    dialog->Title = CellText(*FList, ARow, QStringLiteral("aforder_title"));
    dialog->QQ = CellText(*FList, ARow, QStringLiteral("QQ"));
    dialog->Postscript = CellText(*FList, ARow, QStringLiteral("postscript"));
    const int result = dialog->exec();
    const QString next = SheetStateAfterOrder(state, dialog->ResultState);
    // The row moves on only once the platform took the new state.
    if (!next.isEmpty() && ZDAccess->UpdateReceiveStatus(id, next))
        SetRowState(id, next);
    // Result 9 passes the dialog's supplier on to ordering as id and name joined by a semicolon.
    // This happens whether or not the state update above went through.
    if (result == 9)
        HandSupplierToOrdering(dialog->ReturnSupplierId + u';' + dialog->ReturnSupplierName);
}

} // namespace tessaro
