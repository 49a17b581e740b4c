/*
 * Builds, shows, saves, sends and prints statements, with ShowType choosing between new (0),
 * stored (1) and received (2) ones. The creator sets the public fields first; FormShow then
 * arranges the controls and queues SearchData, which loads the datasets and only afterwards binds
 * the grid. In mode 0 FMasterData holds the statements and FDetailData their lines, joined by
 * AccountID, while the other modes show lines only. Saving and sending also update CallerList when
 * there is one, so the list behind this window needs no reload. FStoredIDs remembers which new
 * statements have been stored and therefore have to be deleted there too.
 */
#include "statements/fmUpCheckAccountDetail.h"

#include "CommonFunctionDataset.h"
#include "MessageRows.h"
#include "WorkFuncFieldUtils.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "database/uDBUtils_Dataset.h"
#include "statements/AccountColumns.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "statements/fmAccountPrint.h"
#include "statements/uCheckAccountUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// Links statements to their lines and finds rows in the caller's list, so all of these datasets
// need a field of this name.
const QString kAccountID = QStringLiteral("AccountID");

QString FiveSpaces() {
    return QStringLiteral("     ");
}

} // namespace

TfrmUpCheckAccountDetail::TfrmUpCheckAccountDetail(QWidget* AOwner) : TfrrmCustomAccount(AOwner, QVariant()) {
    setObjectName(QStringLiteral("frmUpCheckAccountDetail"));
    setWindowTitle(QStringLiteral("对帐明细"));
    resize(1000, 620);
    FLoadPickData = false;
    auto* content = static_cast<QVBoxLayout*>(pnlContent->layout());
    lblInfo = new QLabel(pnlContent);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->hide();
    content->insertWidget(0, lblInfo);

    btnSave = new QPushButton(QStringLiteral("保存"), pnlButtons);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSaveAndSend = new QPushButton(QStringLiteral("保存并发送"), pnlButtons);
    btnSaveAndSend->setObjectName(QStringLiteral("btnSaveAndSend"));
    btnSend = new QPushButton(QStringLiteral("发送"), pnlButtons);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnPrint = new QPushButton(QStringLiteral("打印"), pnlButtons);
    FormUI().LoadSkinButton(btnSave, itSaveAccount, itSaveAccountFocese);
    FormUI().LoadSkinButton(btnSaveAndSend, itSaveAccountAndUp, itSaveAccountAndUpFocuse);
    FormUI().LoadSkinButton(btnSend, itUpAccount, itUpAccountFocuse);
    FormUI().LoadSkinButtonFile(btnPrint, QStringLiteral("Public/Print.png"),
                                QStringLiteral("Public/PrintFocuse.png"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    for (QPushButton* button : {btnSave, btnSaveAndSend, btnSend, btnPrint}) {
        button->setMinimumSize(80, 26);
        // Inserts before the last item of the row, which therefore stays last. The count is read
        // anew each time, so the buttons keep the order of the list.
        ButtonRow->insertWidget(ButtonRow->count() - 1, button);
    }
    // FormShow brings it back for a stored statement that has not been sent.
    btnSend->hide();

    auto* memo = new QWidget(pnlContent);
    auto* memoRow = new QHBoxLayout(memo);
    memoRow->setContentsMargins(0, 0, 0, 0);
    lblMemo = new QLabel(QStringLiteral("备注"), memo);
    edtMemo = new QLineEdit(memo);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaxLength(kAccountMemoLength);
    lblMemoNote = new QLabel(QStringLiteral("关闭当前窗口，修改后的备注自动保存。"), memo);
    lblMemoNote->setStyleSheet(QStringLiteral("color: #888;"));
    memoRow->addWidget(lblMemo);
    memoRow->addWidget(edtMemo, 1);
    memoRow->addWidget(lblMemoNote);
    content->addWidget(memo);
    // FormShow looks the panel up by this name and uses the result without a test, so both strings
    // must stay equal.
    memo->setObjectName(QStringLiteral("pnlMemo"));

    // Wraps a member function as a click handler that runs under RunGuarded with the given name.
    // The handler's type is left open and its result dropped, so btnSaveClick, which returns bool,
    // fits as well as the void ones.
    const auto guarded = [this](const char* AName, auto AHandler) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnSave, &QPushButton::clicked, this,
            guarded("btnSaveClick", &TfrmUpCheckAccountDetail::btnSaveClick));
    connect(btnSaveAndSend, &QPushButton::clicked, this,
            guarded("btnSaveAndSendClick", &TfrmUpCheckAccountDetail::btnSaveAndSendClick));
    connect(btnSend, &QPushButton::clicked, this,
            guarded("btnSendClick", &TfrmUpCheckAccountDetail::btnSendClick));
    connect(btnPrint, &QPushButton::clicked, this,
            guarded("btnPrintClick", &TfrmUpCheckAccountDetail::btnPrintClick));
}

// Reads the fields the creator has set, so changing them after the window is shown does not
// rearrange it. Mode 0 shows the two save buttons; modes 1 and 2 show the partner's details and
// the remark instead.
void TfrmUpCheckAccountDetail::FormShow() {
    TfrrmCustomAccount::FormShow();
    const bool fresh = ShowType == 0;
    lblFormTitle->setText(fresh ? QStringLiteral("新增对帐单") : QStringLiteral("对帐单明细"));
    setWindowTitle(lblFormTitle->text());
    pnlSearch->hide();
    btnSave->setVisible(fresh);
    btnSaveAndSend->setVisible(fresh);
    // A State of "1" means already sent. Such a statement has no send button, and its remark is
    // read-only below.
    btnSend->setVisible(ShowType == 1 && State.trimmed() != QLatin1String("1"));
    findChild<QWidget*>(QStringLiteral("pnlMemo"))->setVisible(!fresh);
    if (!fresh) {
        lblInfo->setText(QStringLiteral("商家名称: ") + ClientName + QStringLiteral("\n对帐时段: ") +
                         BeginDate + u'~' + EndDate + FiveSpaces() + QStringLiteral("联系人：") + LinkMan +
                         FiveSpaces() + QStringLiteral("联系电话：") + Tel);
        lblInfo->show();
        // The picture sits 24 pixels from the label's right edge and 2 from its top: a width of
        // 600 puts it at x 576.
        if (!QQ.trimmed().isEmpty())
            GetQQPic(lblInfo, QQ.trimmed(), QPoint(lblInfo->width() - 24, 2));
        edtMemo->setText(Memo.left(kAccountMemoLength));
        edtMemo->setReadOnly(ShowType == 2 || State.trimmed() == QLatin1String("1"));
    }
    PrepareDataSets();
    SetButtons();
    // The window is up before the ledgers are read.
    QTimer::singleShot(0, this,
                       [this] { RunGuarded(QStringLiteral("SearchData"), [this] { SearchData(); }); });
}

// Hands the edited remark back through the public Memo field; nothing is stored here. Mode 0 is
// left out because its remarks belong to the single statements and are edited with EditMemo.
void TfrmUpCheckAccountDetail::FormClose() {
    TfrrmCustomAccount::FormClose();
    if (ShowType != 0)
        Memo = edtMemo->text().trimmed();
}

// Mode 0 binds statements with their lines nested below; the other modes bind the lines alone, as
// the partner and period already stand in lblInfo.
void TfrmUpCheckAccountDetail::InitGrid() {
    if (ShowType == 0) {
        cxgrdAccount->SetDataset(FMasterData.get(), StatementColumns(TAccountGrid::New, BussinssType));
        cxgrdAccount->SetTickedRowsSelected(QStringLiteral("IsSelect"), true);
        cxgrdAccount->SetDetail(FDetailData.get(), LineColumns(BussinssType, true), kAccountID, kAccountID);
        // The handler receives the position of the button, so the order of the captions decides
        // its meaning: 0 deletes, 1 opens the remark.
        SetActionButtons(kActionField, {QStringLiteral("删除"), QStringLiteral("备注")},
                         [this](const QString& AID, int AButton) {
                             if (AButton == 0)
                                 DeleteStatement(AID);
                             else
                                 EditMemo(AID);
                         });
    } else {
        cxgrdAccount->SetDataset(FDetailData.get(), LineColumns(BussinssType, false));
    }
}

// Fills the datasets by mode, then binds the grid. FLoaded is set last, so Loaded() stays false
// when an exception breaks off the load.
void TfrmUpCheckAccountDetail::SearchData() {
    if (ShowType == 0) {
        // Points at the form's own datasets, so GetSearchData fills them in place and nothing is
        // copied afterwards.
        TCheckUpAccountRet ret{FMasterData.get(), FDetailData.get()};
        {
            // Both scopes end with this block, before the move to the first row, so the controls
            // follow the datasets again from there on.
            const TControlsDisabledScope quietMaster(*FMasterData);
            const TControlsDisabledScope quietLines(*FDetailData);
            CheckUpAccountAccess->GetSearchData(
                ClientIDs, BeginDate, EndDate,
                BussinssType.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"),
                ret);
        }
        FMasterData->First();
    } else if (ShowType == 1) {
        std::unique_ptr<Dataset> lines;
        CheckUpAccountAccess->GetAccountDetailByAccountID(lines, AccountID);
        const TControlsDisabledScope quiet(*FDetailData);
        CopyDataSet(*lines, *FDetailData);
    } else {
        // The download writes into empty copies of the layouts. The form's own lines are touched
        // only after RunWaiting has returned, in one copy.
        auto header = FMasterData->CloneLayout();
        auto lines = FDetailData->CloneLayout();
        const QString id = AccountID;
        // Only "1", with or without blanks around it, gives 1; any other text, an empty one
        // included, counts as 2.
        const int kind = BussinssType.trimmed() == QLatin1String("1") ? 1 : 2;
        RunWaiting(QStringLiteral("下载对帐明细"),
                   [&] { CheckUpAccountAccess->GetAccountDetailByNet(*header, *lines, id, kind); });
        const TControlsDisabledScope quiet(*FDetailData);
        CopyDataSet(*lines, *FDetailData);
    }
    // Bound once the window is laid out, so that the columns spread over the grid's width.
    InitGrid();
    if (ShowType == 0 && !FMasterData->IsEmpty()) {
        cxgrdAccount->View()->selectRow(0);
        cxgrdAccount->ShowDetailOf(0);
    }
    FLoaded = true;
    SetButtons();
}

// Saving needs at least one statement. Called before and after the load and after each deletion,
// because the row count may differ each time.
void TfrmUpCheckAccountDetail::SetButtons() {
    const bool any = !FMasterData->IsEmpty();
    btnSave->setEnabled(any);
    btnSaveAndSend->setEnabled(any);
}

// Stores the new statements and returns false, with nothing stored, when no line is ticked. The
// order matters: totals are computed from the ticked lines before the rows are written, and the
// caller's list is merged last, from rows that already carry those totals.
bool TfrmUpCheckAccountDetail::Store() {
    // An edit still open in a row, such as a fresh tick, is posted first so that the check and the
    // totals below see it.
    if (FMasterData->State() != DatasetState::Browse)
        FMasterData->Post();
    if (FDetailData->State() != DatasetState::Browse)
        FDetailData->Post();
    if (!TAccountStore::HasTickedLine(*FDetailData)) {
        ShowMsgEx(QStringLiteral("没有数据可保存, 请选择要保存的数据。"), itIcoExcl, this);
        return false;
    }
    TAccountStore::SetTotalsFromTickedLines(*FMasterData, *FDetailData);
    TAccountStore::StoreStatements(*FMasterData, *FDetailData);
    // Noted so that DeleteStatement later removes these from the store as well.
    for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next())
        FStoredIDs.insert(FMasterData->FieldByName(kAccountID).AsString());
    FMasterData->First();
    if (CallerList)
        TAccountStore::MergeIntoList(*FMasterData, *CallerList);
    return true;
}

bool TfrmUpCheckAccountDetail::btnSaveClick() {
    if (!Store())
        return false;
    ShowMsgEx(QStringLiteral("保存成功。"), itIcoOk, this);
    done(6);
    return true;
}

// Marks exactly the ids that SendAccounts put into sent, before the report is looked at. If A and
// B go out and only A comes back in sent, A is marked here and in the caller's list while B stays
// unsent.
bool TfrmUpCheckAccountDetail::Send(const QStringList& AAccountIDs) {
    QStringList sent;
    QString result;
    RunWaiting(QStringLiteral("发送对帐单"), [&] { result = SendAccounts(AAccountIDs, 2, sent); });
    MarkSent(*FMasterData, sent);
    if (CallerList)
        MarkSent(*CallerList, sent);
    const TSendReport report = SendReport(result, false);
    ShowMsgEx(report.Text, report.Sent ? itIcoOk : itIcoExcl, this);
    return report.Sent;
}

// Storing comes first and is not undone when sending fails. The window then stays open, and the
// statements remain stored and listed with the caller.
void TfrmUpCheckAccountDetail::btnSaveAndSendClick() {
    if (!Store())
        return;
    QStringList ids;
    for (FMasterData->First(); !FMasterData->Eof(); FMasterData->Next())
        ids << FMasterData->FieldByName(kAccountID).AsString();
    FMasterData->First();
    if (Send(ids))
        done(6);
}

// A changed remark is stored before sending, since it can no longer be edited here once the
// statement counts as sent. Both sides are trimmed, so "abc " against "abc" is no change and
// writes nothing.
void TfrmUpCheckAccountDetail::btnSendClick() {
    const QString memo = edtMemo->text().trimmed();
    if (CallerList && memo != Memo.trimmed()) {
        SaveMemo(*CallerList, AccountID, memo);
        Memo = memo;
    }
    if (!Send({AccountID}))
        return;
    if (CallerList)
        CallerList->Locate(kAccountID, {AccountID});
    done(6);
}

void TfrmUpCheckAccountDetail::btnPrintClick() {
    // The statements as the list would give them: the list's row in modes 1 and 2, the new ones in 0.
    std::unique_ptr<Dataset> master;
    // Locate also moves the caller's cursor onto the row, which AppendCopy then copies.
    if (ShowType != 0 && CallerList && CallerList->Locate(kAccountID, {AccountID})) {
        master = CallerList->CloneLayout();
        AppendCopy(*CallerList, *master);
    } else {
        master = FMasterData->CloneLayout();
        if (ShowType == 0) {
            CopyDataSet(*FMasterData, *master);
        } else {
            // Without a row in the caller's list, one is put together from the public fields;
            // columns not set here have nothing to print.
            master->AppendRecord({});
            EditRow(*master, [&] {
                master->FieldByName(kAccountID).SetAsString(AccountID);
                master->FieldByName(QStringLiteral("ClientOrFactoryName")).SetAsString(ClientName);
                master->FieldByName(QStringLiteral("BeginDate")).SetAsString(BeginDate);
                master->FieldByName(QStringLiteral("EndDate")).SetAsString(EndDate);
                master->FieldByName(QStringLiteral("BussinssType")).SetAsString(BussinssType);
            });
        }
    }
    const TAllRows all(*FDetailData);
    ShowAccountPrint(this, *master, *FDetailData);
}

// Statements that were never saved are dropped from the datasets only; saved ones also leave the
// store and the caller's list. The lines go before their statement, and the first remaining
// statement then opens its lines, or -1 is passed when none is left.
void TfrmUpCheckAccountDetail::DeleteStatement(const QString& AAccountID) {
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("  确认删除当前行."), QString(), this, itIcoQues))
        return;
    if (FStoredIDs.contains(AAccountID)) {
        TAccountStore::DeleteStatements({AAccountID});
        FStoredIDs.remove(AAccountID);
        if (CallerList)
            DeleteADODataSet(*CallerList, kAccountID, AAccountID);
    }
    {
        // The inner block ends this scope before ShowDetailOf selects the lines of another
        // statement.
        const TAllRows all(*FDetailData);
        DeleteADODataSet(*FDetailData, kAccountID, AAccountID);
    }
    DeleteADODataSet(*FMasterData, kAccountID, AAccountID);
    FMasterData->First();
    cxgrdAccount->ShowDetailOf(FMasterData->IsEmpty() ? -1 : 0);
    SetButtons();
}

// Changes only the row in FMasterData; the text reaches the store with the next Store. An unknown
// id or a cancelled dialog changes nothing, and the text is cut to kAccountMemoLength, the limit
// edtMemo has too.
void TfrmUpCheckAccountDetail::EditMemo(const QString& AAccountID) {
    if (!FMasterData->Locate(kAccountID, {AAccountID}))
        return;
    QString memo = FMasterData->FieldByName(QStringLiteral("Memo")).AsString();
    if (!ShowMemo(QStringLiteral("备注"), kAccountMemoLength, memo, false, this))
        return;
    EditRow(*FMasterData, [&] {
        FMasterData->FieldByName(QStringLiteral("Memo")).SetAsString(memo.left(kAccountMemoLength));
    });
}

} // namespace tessaro
