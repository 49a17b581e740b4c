/*
 * Shows the statements of a period in a grid and lets the user add, view, annotate, send, delete
 * and print them. FMasterData holds the rows and is shared by nearly every method: a search
 * replaces it whole, the grid is bound to it again, and RowsChanged brings the state texts and QQ
 * pictures up to date. Sending, deleting and printing begin with TickedIDs and then work on those
 * AccountIDs. The virtual methods let the list of received statements reuse this flow, so the
 * handlers here may end in its overrides.
 */
#include "statements/fmUpCheckAccount.h"

#include "MessageRows.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "database/uDBUtils_Dataset.h"
#include "settings/uAppPaths.h"
#include "statements/AccountColumns.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "statements/fmAccountPrint.h"
#include "statements/fmUpCheckAccountByAdd.h"
#include "statements/fmUpCheckAccountDetail.h"
#include "statements/uCheckAccountUtils.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace tessaro {

QPointer<TfrmUpCheckAccount> frmUpCheckAccount;

namespace {

const QString kAccountID = QStringLiteral("AccountID");

// Reads a field as text and gives an empty string when the dataset has no such column, so callers
// can ask for optional columns.
QString Value(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field ? field->AsString() : QString();
}

} // namespace

TfrmUpCheckAccount::TfrmUpCheckAccount(QWidget* AOwner, const QVariant& AParam)
    : TfrrmCustomAccount(AOwner, AParam) {
    setObjectName(QStringLiteral("frmUpCheckAccount"));
    setWindowTitle(QStringLiteral("我发送的对帐单"));
    chkAll = new QCheckBox(QStringLiteral("全选"), pnlButtons);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    ButtonRow->insertWidget(0, chkAll);
    btnAdd = new QPushButton(QStringLiteral("新增"), pnlButtons);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSend = new QPushButton(QStringLiteral("发送"), pnlButtons);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnDelete = new QPushButton(QStringLiteral("删除"), pnlButtons);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnPrint = new QPushButton(QStringLiteral("打印"), pnlButtons);
    FormUI().LoadSkinButton(btnAdd, itAddAccount, itAddAccountMove);
    FormUI().LoadSkinButton(btnSend, itUpAccount, itUpAccountFocuse);
    FormUI().LoadSkinButton(btnDelete, itPubDelete, itPubDeleteFocuse);
    FormUI().LoadSkinButtonFile(btnPrint, QStringLiteral("Public/Print.png"),
                                QStringLiteral("Public/PrintFocuse.png"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    for (QPushButton* button : {btnAdd, btnSend, btnDelete, btnPrint}) {
        button->setMinimumSize(80, 26);
        // Each button goes in just before the row's last item, which stays last while the buttons
        // keep the order of the list.
        ButtonRow->insertWidget(ButtonRow->count() - 1, button);
    }
    connect(btnAdd, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnAddClick"), [this] { btnAddClick(); }); });
    connect(btnSend, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSendClick"), [this] { btnSendClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnDeleteClick"), [this] { DeleteAccount(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnPrintClick"), [this] { btnPrintClick(); }); });
    // Qt emits clicked for the user's action but not for setChecked, so setting the box from code
    // does not tick or untick the rows.
    connect(chkAll, &QCheckBox::clicked, this, [this](bool AChecked) {
        RunGuarded(QStringLiteral("chkAllClick"), [&] { chkAllClick(AChecked); });
    });
    connect(cxgrdAccount->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        RunGuarded(QStringLiteral("cxgrdDblClick"), [&] {
            // The view may report a row the dataset no longer has, hence the bound. Model rows
            // count from 0 and record numbers from 1, so row 0 becomes record 1.
            if (AIndex.isValid() && AIndex.row() < FMasterData->RecordCount()) {
                FMasterData->SetRecNo(AIndex.row() + 1);
                LookDetail(1);
            }
        });
    });
    // A click in the Memo column alone opens the remark. The AccountID is read by row index, which
    // leaves the cursor alone; MemoClick does the positioning itself.
    connect(cxgrdAccount->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid() && cxgrdAccount->Model().Columns().size() > 0 &&
            AIndex.column() == cxgrdAccount->Model().ColumnOfField(QStringLiteral("Memo")) &&
            AIndex.row() < FMasterData->RecordCount()) {
            const int field = FMasterData->FieldIndex(kAccountID);
            const QString id = FMasterData->ValueAt(AIndex.row(), field).toString();
            RunGuarded(QStringLiteral("MemoClick"), [&] { MemoClick(id); });
        }
    });
}

void TfrmUpCheckAccount::FormShow() {
    TfrrmCustomAccount::FormShow();
    // The constructor of a derived form has set its own window title by now, so the heading
    // follows it.
    lblFormTitle->setText(windowTitle());
    // The datasets are prepared before the grid is bound to FMasterData, and the search starts
    // last, when there is a grid to show its rows.
    PrepareDataSets();
    BindGrid();
    btnSearchClick();
}

void TfrmUpCheckAccount::FormDestroy() {
    TfrrmCustomAccount::FormDestroy();
    // A derived form runs this method too while the pointer may belong to the sent list. Without
    // the test, closing one would clear the other's pointer.
    if (frmUpCheckAccount == this)
        frmUpCheckAccount = nullptr;
}

// Has to run again after each replacement of FMasterData, because the grid gets a plain pointer to
// the dataset. The view button passes the AccountID, so the cursor is put on that statement before
// LookDetail reads the current row.
void TfrmUpCheckAccount::BindGrid() {
    cxgrdAccount->SetDataset(
        FMasterData.get(),
        StatementColumns(FGrid, FGrid == TAccountGrid::Received ? QStringLiteral("1") : QStringLiteral("2")));
    SetActionButtons(kActionField, {QStringLiteral("查看")}, [this](const QString& AID, int) {
        PositionOn(AID);
        LookDetail(FGrid == TAccountGrid::Received ? 2 : 1);
    });
}

// This list is loaded whole, so the page arguments stay empty and DoSearchData ignores them.
void TfrmUpCheckAccount::SearchData() {
    DoSearchData(QString(), QString());
}

void TfrmUpCheckAccount::DoSearchData(const QString&, const QString&) {
    std::unique_ptr<Dataset> rows;
    CheckUpAccountAccess->GetTotalDataBySearch(rows, ClientID, cxdtBegin->text().trimmed(),
                                               cxdtEnd->text().trimmed());
    // Puts the statements of one partner together, ordered by their begin date.
    rows->Sort(QStringLiteral("ClientOrFactoryID;BeginDate"));
    // FillStateText gives up without this column, so it is added before the grid is bound to the
    // rows.
    if (!rows->FindField(kStateTextField))
        rows->AddField(kStateTextField, FieldType::String);
    // Detached first, since the next assignment releases the dataset the grid still points to.
    cxgrdAccount->SetDataset(nullptr);
    FMasterData = std::move(rows);
    BindGrid();
    RowsChanged();
}

// Translates State into the text the grid shows: "1" is sent, everything else, an empty value too,
// is not sent. It does nothing when either column is missing.
void TfrmUpCheckAccount::FillStateText() {
    if (!FMasterData->FindField(kStateTextField) || !FMasterData->FindField(QStringLiteral("State")))
        return;
    const int row = FMasterData->RecNo();
    const TControlsDisabledScope quiet(*FMasterData);
    for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next()) {
        const QString text = Value(*FMasterData, QStringLiteral("State")).trimmed() == QLatin1String("1")
                                 ? QStringLiteral("已发送")
                                 : QStringLiteral("未发送");
        // Rows that already show the right text are not edited, so a repeated call changes
        // nothing.
        if (Value(*FMasterData, kStateTextField) != text)
            EditRow(*FMasterData, [&] { FMasterData->FieldByName(kStateTextField).SetAsString(text); });
    }
    // Puts the cursor back where it was; a record number of 0 or one past the end is left out.
    if (row > 0 && row <= FMasterData->RecordCount())
        FMasterData->SetRecNo(row);
}

// To be called after any change to the rows. The timer has this form as its context, so a form
// destroyed before the event loop gets to it is not touched.
void TfrmUpCheckAccount::RowsChanged() {
    FillStateText();
    ShowQQPictures();
    // Laid again once the grid has its final layout.
    QTimer::singleShot(0, this, [this] { ShowQQPictures(); });
}

void TfrmUpCheckAccount::ShowQQPictures() {
    // The pictures belong to row positions and this method runs twice per refresh, so the old ones
    // go first; otherwise they would pile up or sit beside the wrong partner.
    DestroyAllGridImg();
    const int column = cxgrdAccount->Model().ColumnOfField(QStringLiteral("ClientOrFactoryName"));
    const int qq = FMasterData->FieldIndex(QStringLiteral("QQ"));
    const int key = FMasterData->FieldIndex(kAccountID);
    // Without the name column, the QQ field or the key there is nowhere to put a picture or
    // nothing to tie it to.
    if (column < 0 || qq < 0 || key < 0)
        return;
    for (int row = 0; row < FMasterData->RecordCount(); ++row) {
        const QString number = FMasterData->ValueAt(row, qq).toString().trimmed();
        // Partners without a QQ number get no picture. Values are read by index, so the current
        // record does not move.
        if (!number.isEmpty())
            CreateGridImg(cxgrdAccount->View(), row, column, kAccountID, FMasterData->ValueAt(row, key),
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), nullptr,
                          RetQQClickEvent(number));
    }
}

void TfrmUpCheckAccount::PositionOn(const QString& AAccountID) {
    FMasterData->Locate(kAccountID, {AAccountID});
}

// Gives the trimmed AccountIDs of the ticked rows in grid order and returns to the row that was
// current. Callers comparing against the list must trim their side as well.
QStringList TfrmUpCheckAccount::TickedIDs() {
    // A row still being edited is posted before the cursor moves, so a tick just set is counted.
    if (FMasterData->State() != DatasetState::Browse)
        FMasterData->Post();
    QStringList ids;
    const int row = FMasterData->RecNo();
    const TControlsDisabledScope quiet(*FMasterData);
    for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next())
        if (FMasterData->FieldByName(QStringLiteral("IsSelect")).AsBoolean())
            ids << FMasterData->FieldByName(kAccountID).AsString().trimmed();
    if (row > 0 && row <= FMasterData->RecordCount())
        FMasterData->SetRecNo(row);
    return ids;
}

// Sets every row to the state of the box, overriding single ticks, and ends on the first row.
void TfrmUpCheckAccount::chkAllClick(bool AChecked) {
    const TControlsDisabledScope quiet(*FMasterData);
    for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next())
        EditRow(*FMasterData,
                [&] { FMasterData->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(AChecked); });
    FMasterData->First();
}

void TfrmUpCheckAccount::LookDetail(int AShowType) {
    // An empty list or a cursor on no record leaves nothing to show.
    if (FMasterData->IsEmpty() || FMasterData->RecNo() < 1)
        return;
    // The id and remark are copied before the dialog runs, because the dialog gets the list itself
    // and the current row may be another one afterwards.
    const QString id = Value(*FMasterData, kAccountID);
    // Trimmed here and handed over in this form, so blanks around the stored remark do not look
    // like a change after the dialog closes.
    const QString memo = Value(*FMasterData, QStringLiteral("Memo")).trimmed();
    auto editor = NewForm<TfrmUpCheckAccountDetail>(this);
    editor->ShowType = AShowType;
    editor->BussinssType = Value(*FMasterData, QStringLiteral("BussinssType"));
    editor->AccountID = id;
    editor->ClientID = Value(*FMasterData, QStringLiteral("ClientOrFactoryID"));
    editor->ClientName = Value(*FMasterData, QStringLiteral("ClientOrFactoryName"));
    editor->Memo = memo;
    editor->QQ = Value(*FMasterData, QStringLiteral("QQ"));
    editor->LinkMan = Value(*FMasterData, QStringLiteral("LINKMAN"));
    editor->Tel = Value(*FMasterData, QStringLiteral("TEL_CODE"));
    editor->State = Value(*FMasterData, QStringLiteral("State"));
    // Keeps the date part: "2024-03-05 00:00:00" becomes "2024-03-05".
    editor->BeginDate = Value(*FMasterData, QStringLiteral("BeginDate")).left(10);
    editor->EndDate = Value(*FMasterData, QStringLiteral("EndDate")).left(10);
    // A borrowed pointer; FMasterData stays with this form and must not be replaced while the
    // dialog is open.
    editor->CallerList = FMasterData.get();
    editor->exec();
    // A sent statement keeps its remark: its box was read-only, so nothing changed.
    if (AShowType == 1 && editor->Memo != memo)
        SaveMemo(*FMasterData, id, editor->Memo);
    // Runs whatever the dialog's result, as it had access to the rows.
    RowsChanged();
}

void TfrmUpCheckAccount::MemoClick(const QString& AAccountID) {
    PositionOn(AAccountID);
    QString memo = Value(*FMasterData, QStringLiteral("Memo"));
    // The box edits the local copy. When it returns false the method ends there and the stored
    // remark stays as it was.
    if (!ShowMemo(QStringLiteral("备注"), kAccountMemoLength, memo, false, this))
        return;
    SaveMemo(*FMasterData, AAccountID, memo);
}

void TfrmUpCheckAccount::btnAddClick() {
    auto builder = NewForm<TfrmUpCheckAccountByAdd>(this);
    builder->CallerList = FMasterData.get();
    builder->exec();
    // The builder works on this list through CallerList, so the state texts and pictures are
    // renewed however it was closed.
    RowsChanged();
}

// Sends the ticked statements after three checks: none already sent, at least one ticked, and all
// partners matched. The first failing check shows its message and ends the method before anything
// is sent.
void TfrmUpCheckAccount::btnSendClick() {
    const QStringList ids = TickedIDs();
    // Has the list's columns but no rows; it collects copies of the ticked statements for the
    // matching check.
    auto ticked = FMasterData->CloneLayout();
    {
        const TControlsDisabledScope quiet(*FMasterData);
        const int row = FMasterData->RecNo();
        for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next()) {
            if (!ids.contains(Value(*FMasterData, kAccountID).trimmed()))
                continue;
            // One sent statement among the ticked ones stops the whole batch, not just that row.
            if (Value(*FMasterData, QStringLiteral("State")).trimmed() == QLatin1String("1")) {
                ShowMsgEx(QStringLiteral("已发送的对帐单不能再发送！"), itIcoExcl, this);
                return;
            }
            AppendCopy(*FMasterData, *ticked);
        }
        if (row > 0 && row <= FMasterData->RecordCount())
            FMasterData->SetRecNo(row);
    }
    // With no ticks the loop above has skipped every row, so this is the first message such a user
    // sees.
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要发送的对帐单！"), itIcoExcl, this);
        return;
    }
    // An empty answer means every partner is matched; otherwise the text is shown below the
    // message.
    const QString unmatched = CheckUpAccountAccess->CheckClientMatch(*ticked);
    if (!unmatched.isEmpty()) {
        ShowMsgEx(QStringLiteral("未匹配客户的对帐单不能发送：") + u'\n' + unmatched, itIcoExcl, this);
        return;
    }
    // "1" gives kind 1, any other or missing value gives 2. One kind is passed for the whole call.
    const int kind = Value(*ticked, QStringLiteral("BussinssType")).trimmed() == QLatin1String("1") ? 1 : 2;
    QStringList sent;
    QString result;
    RunWaiting(QStringLiteral("发送对帐单"), [&] { result = SendAccounts(ids, kind, sent); });
    // Marks the statements listed in sent, not all the ticked ones, and does so before the outcome
    // is looked at. A batch that ends in an error thus still shows the ones that went through.
    MarkSent(*FMasterData, sent);
    RowsChanged();
    const TSendReport report = SendReport(result, true);
    ShowMsgEx(report.Text, report.Sent ? itIcoOk : itIcoExcl, this);
    FMasterData->First();
}

// Returns the ticked ids once the user has agreed. No ticks and a refusal both give an empty list,
// so callers need a single test.
QStringList TfrmUpCheckAccount::AskDelete() {
    const QStringList ids = TickedIDs();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的对帐单！"), itIcoExcl, this);
        return {};
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定要删除所选对帐单？"), QString(), this,
                    itIcoQues))
        return {};
    return ids;
}

// Called once the deletion itself has succeeded, here or on the platform. Removing a row moves the
// ones below it up, so RowsChanged lays the pictures again.
void TfrmUpCheckAccount::DeletedRows(const QStringList& AAccountIDs) {
    DeleteADODataSet(*FMasterData, kAccountID, AAccountIDs);
    ShowMsgEx(QStringLiteral("删除成功。"), itIcoOk, this);
    FMasterData->First();
    RowsChanged();
}

QStringList TfrmUpCheckAccount::DeleteAccount() {
    const QStringList ids = AskDelete();
    if (ids.isEmpty())
        return {};
    // The tables first: rows leave the screen only once they are gone for good.
    TAccountStore::DeleteStatements(ids);
    // Not reached when DeleteStatements throws, so the rows stay and no success is reported.
    DeletedRows(ids);
    return ids;
}

void TfrmUpCheckAccount::btnPrintClick() {
    const QStringList ids = TickedIDs();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要打印的对帐单！"), itIcoExcl, this);
        return;
    }
    // The report gets copies of the ticked rows, so the dialog can move through them without
    // touching the grid's dataset.
    auto selection = FMasterData->CloneLayout();
    {
        const TControlsDisabledScope quiet(*FMasterData);
        for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next()) {
            if (!ids.contains(Value(*FMasterData, kAccountID).trimmed()))
                continue;
            AppendCopy(*FMasterData, *selection);
        }
        // The walk ends past the last row; the list goes back to its first row, not to the one
        // that was current.
        FMasterData->First();
    }
    std::unique_ptr<Dataset> lines;
    // One call fetches the lines of all chosen statements. The check above ensures the id list is
    // not empty.
    CheckUpAccountAccess->GetAccountDetailByAccountIDStr(lines, QuotedIdList(ids));
    // Both datasets belong to this method and the dialog only borrows them, which works because
    // the call returns after the dialog has ended.
    ShowAccountPrint(this, *selection, *lines);
}

} // namespace tessaro
