/*
 * Runs the shared work of the outgoing lists: loading, sending, cancelling and status display.
 * Derived forms provide the actual loading, upload and cancel calls through virtual methods, and
 * the kind number selects texts and messages. DoGetData loads new datasets in a worker and swaps
 * them in when they are complete. Both send paths, the button and the row link, end in UpData,
 * which filters MainData down to the rows to send, uploads them and then lifts the filter.
 * MainData is shared by all these steps, so its filter and cursor must be restored after use.
 */
#include "outgoing/fmUpForm.h"

#include "base/AccessBaseUtils.h"
#include "base/SqlFilter.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmSpecialShowModal.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace tessaro {

namespace {

constexpr TColor kNavy = 0x800000;

} // namespace

// FKind is set in the initialiser list because KindInfo reads it at once. The derived part does
// not exist yet, so the pure virtual methods must not be called here; the lambdas reach them only
// later, on user action.
TfrmUpForm::TfrmUpForm(QWidget* AOwner, const QVariant& AParam, int AKind)
    : TfrmCustomerUpForm(AOwner, AParam), FKind(AKind) {
    const TOutgoingKind& kind = KindInfo();
    setWindowTitle(kind.Caption);
    lblPartner->setText(kind.PartnerLabel);
    rbUnsent->setText(kind.Lists[0]);
    rbNotSend->setText(kind.Lists[1]);
    rbSent->setText(kind.Lists[2]);
    SetRefreshMsg(static_cast<int>(WM_REFRESH_DATA));
    cxgrdTotalData->SetTickedRowsSelected();
    connect(btnUp, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnUpClick"), [this] { btnUpClick(); }); });
    connect(btnCancelUp, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnCancelUpClick"), [this] { btnCancelUpClick(); }); });
    // Clicks outside the Memo column are ignored. The column is recognised by comparing field
    // indexes, so it is still found if the grid columns are ordered differently.
    connect(cxgrdTotalData->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (cxgrdTotalData->Model().FieldIndexOf(AIndex.column()) !=
            MainData->FieldIndex(QStringLiteral("Memo")))
            return;
        // The link sends the document of its own row, wherever the list's cursor was left.
        RunGuarded(QStringLiteral("cxgrdTotalDataColumnMemoPropertiesStartClick"),
                   [this, row = AIndex.row()] {
                       // Record numbers start at 1 and view rows at 0, so row 0 is record 1.
                       MainData->SetRecNo(row + 1);
                       cxgrdTotalDataColumnMemoPropertiesStartClick();
                   });
    });
    SetColumnRule(QStringLiteral("MarkFlag"), [this](const QModelIndex& AIndex) {
        return TOutgoingFormRules::MarkFlagCaption(
            MasterValue(AIndex.row(), QStringLiteral("MarkFlag")).toString());
    });
    SetColumnRule(QStringLiteral("Status"), [this](const QModelIndex& AIndex) {
        return TOutgoingFormRules::StatusCaption(
            FKind, MasterValue(AIndex.row(), QStringLiteral("Status")).toString());
    });
    for (const char* link : {"Memo", "Code"})
        SetColumnRule(QString::fromLatin1(link), {},
                      [](const QModelIndex&) { return QColor(0x1a, 0x5f, 0xb4); });
    SetColumnRule(
        QStringLiteral("h_discount"),
        [this](const QModelIndex& AIndex) {
            return TOutgoingFormRules::DiscountText(FKind,
                                                    DetailValue(AIndex.row(), QStringLiteral("h_discount")));
        },
        {}, true);
}

// The message number comes from the kind, so each list triggers its own recount in the main
// window.
void TfrmUpForm::Recount() const {
    SendWindowMessage(MainFormHandle.load(), {KindInfo().RecountMsg, 0, 0, {}, {}});
}

void TfrmUpForm::FormShow() {
    TfrmCustomerUpForm::FormShow();
}

// Asks for the processing state only when SetStatus leaves some ids, the derived form has a status
// kind and the main form functions are available. The initial kind stands if StatusKind returns
// true without changing it.
void TfrmUpForm::DoUpdateStatus() {
    TfrmCustomerUpForm::DoUpdateStatus();
    QString ids;
    Business().SetStatus(*MainData, MasterKey, ids);
    TLoadTableStatusType kind = lttUpPxStatus;
    if (!ids.isEmpty() && StatusKind(kind) && MainFormFunc)
        MainFormFunc->LoadTableStatus(ids, kind, Handle());
}

// Loads the list and its details. The job captures local variables by reference and MainData is
// used right after it, so RunWorker must return only once the job has ended.
void TfrmUpForm::DoGetData(TQryUPFields& AFields) {
    TfrmCustomerUpForm::DoGetData(AFields);
    if (FRecountBefore)
        Recount();
    // Copied after the base call, so that anything it changed in the fields reaches the query.
    const TQryUPFields fields = AFields;
    const bool unsent = SendState() == 0;
    RunWorker(QStringLiteral("加载") + KindInfo().Caption, [&] {
        // The rows go into local datasets and replace the members only at the end. If the load
        // throws, the members keep their previous data.
        auto main = std::make_unique<Dataset>();
        auto detail = std::make_unique<Dataset>();
        auto third = std::make_unique<Dataset>();
        auto fourth = std::make_unique<Dataset>();
        GetUpData(*main, *detail, *third, *fourth, fields);
        for (main->First(); !main->Eof(); main->Next()) {
            main->Edit();
            // The Memo field serves as the caption of the send link, so its loaded text is
            // overwritten on the unsent list. On the other lists the text stays and the column is
            // hidden further down.
            if (unsent && main->FindField(QStringLiteral("Memo")))
                main->FieldByName(QStringLiteral("Memo")).SetAsString(QStringLiteral("发送"));
            // The shipping link appears only on rows with a transport number; without one, Code
            // keeps its loaded value.
            if (!FTransportField.isEmpty() && main->FindField(FTransportField) &&
                !main->FieldByName(FTransportField).AsString().trimmed().isEmpty() &&
                main->FindField(QStringLiteral("Code")))
                main->FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("查看"));
            if (FClearTicks && main->FindField(QStringLiteral("IsSelect")))
                main->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
            main->Post();
        }
        if (main->FindField(QStringLiteral("input_date")))
            main->Sort(QStringLiteral("input_date DESC"));
        main->First();
        MainData = std::move(main);
        DetailData = std::move(detail);
        SelectData = std::move(third);
        DetailData2 = std::move(fourth);
    });
    const int memo = cxgrdTotalData->Model().ColumnOfField(QStringLiteral("Memo"));
    if (memo >= 0)
        cxgrdTotalData->View()->setColumnHidden(memo, !unsent);
    // A row count that differs from the counter means the counter is out of date, so the main
    // window is asked to recount.
    if (MainData->RecordCount() != MainCounter())
        Recount();
}

// An empty reply goes to the base class only and leaves the derived form's status data alone.
void TfrmUpForm::RefreshTableStatus(const QString& AReply) {
    TfrmCustomerUpForm::RefreshTableStatus(AReply);
    if (!AReply.isEmpty())
        UpdateStatus(AReply);
}

void TfrmUpForm::btnUpClick() {
    const TOutgoingKind& kind = KindInfo();
    // A tick still being edited is posted first; moving through the rows would otherwise meet a
    // dataset in edit state.
    if (MainData->State() != DatasetState::Browse)
        MainData->Post();
    int ticked = 0;
    for (MainData->First(); !MainData->Eof(); MainData->Next())
        if (const Field* flag = MainData->FindField(QStringLiteral("IsSelect")); flag && flag->AsBoolean())
            ++ticked;
    MainData->First();
    if (ticked == 0) {
        ShowMsgEx(kind.SelectSend, itIcoExcl, this);
        return;
    }
    // The filter also demands a matched partner, so fewer rows than ticked may go out. With 5
    // ticked and 2 unmatched, 3 are sent; with none matched, UpData reports that there is nothing
    // to send.
    if (ShowMsgBox(QStringLiteral("提示"), kind.ConfirmSend, QString(), this, itIcoQues))
        UpData(TOutgoingFormRules::TickedSendable());
}

void TfrmUpForm::cxgrdTotalDataColumnMemoPropertiesStartClick() {
    if (MainData->IsEmpty() || SendState() != 0)
        return;
    // The key is read before the question is asked, so the document sent is the one clicked even
    // if the cursor moves while the box is open.
    const QString key = MainData->FieldByName(MasterKey).AsString().trimmed();
    if (ShowMsgBox(QStringLiteral("提示"), KindInfo().ConfirmOne, QString(), this, itIcoQues))
        UpData(TOutgoingFormRules::OneSendable(MasterKey, key));
}

// Narrows MainData to the rows to send, uploads them in a worker and reports the outcome. Returns
// false both when the filter leaves no row and when the upload is refused; an exception is passed
// on to the caller.
bool TfrmUpForm::UpData(const Dataset::FilterPredicate& AFilter) {
    const TOutgoingKind& kind = KindInfo();
    // Lifts the filter, rewinds and recounts on each way out, exceptions included. It reads
    // MainData through the form at that moment, so it also works on a dataset that was swapped in
    // meanwhile.
    struct TEnd {
        TfrmUpForm* Form;
        ~TEnd() {
            Form->MainData->SetFiltered(false);
            Form->MainData->SetFilter({});
            Form->MainData->First();
            Form->Recount();
        }
    } end{this};
    MainData->SetFiltered(false);
    MainData->SetFilter(AFilter);
    MainData->SetFiltered(true);
    if (MainData->IsEmpty()) {
        ShowMsgEx(kind.NothingToSend, itIcoExcl, this);
        return false;
    }
    WaitShow(0);
    // Counted while the filter is on, so this is the number of rows handed to the upload, not the
    // length of the list.
    const int count = MainData->RecordCount();
    int others = 0;
    bool uploaded = false;
    TUpTableRet result;
    try {
        RunWorker(QStringLiteral("发送") + kind.Caption, [&] {
            uploaded = Upload(*MainData, *DetailData, others);
            result = Business().UpTableRet();
            // The mark says when the platform last accepted a send; it follows the acceptance.
            if (uploaded && !kind.HighWaterRow.isEmpty())
                UpdateParamValue(kind.HighWaterRow, GetTodayDateTime());
        });
    } catch (...) {
        // The wait display has to be closed here as well, because the rethrow skips the normal
        // WaitHide below.
        WaitHide();
        throw;
    }
    WaitHide();
    bool numeric = false;
    // Rows without a match are taken off the success count: 5 rows and a NoMatchCount of "2"
    // report 3 sent. Text that is not a number takes nothing off.
    const int failed = result.NoMatchCount.trimmed().toInt(&numeric);
    if (uploaded) {
        ShowSpecialMsg(TOutgoingFormRules::SuccessText(FKind, count - (numeric ? failed : 0)),
                       QStringLiteral("\r\n") +
                           TOutgoingFormRules::UnmatchedNote(FKind, result.NoMatchRComNames, true),
                       itIcoOk, 11, 9, 0, kNavy, this);
        // The filter is removed before the search runs, so the refresh does not start from the
        // narrowed rows.
        MainData->SetFiltered(false);
        MainData->SetFilter({});
        SearchData();
    } else {
        ShowSpecialMsg(
            TOutgoingFormRules::FailureText(FKind, numeric ? QString::number(failed) : QStringLiteral("0")),
            TOutgoingFormRules::UnmatchedNote(FKind, result.NoMatchRComNames, false), itIcoExcl, 11, 9, 0,
            kNavy, this);
    }
    // Documents already sent by other users are reported separately, whether or not this upload
    // succeeded.
    if (others > 0)
        ShowMsgEx(TOutgoingFormRules::OthersSentText(FKind, others), itIcoExcl, this);
    return uploaded;
}

void TfrmUpForm::btnCancelUpClick() {
    const TOutgoingKind& kind = KindInfo();
    const THandle self = Handle();
    SendWindowMessage(MainFormHandle.load(), {WM_MAIN_PROGRESS_START, static_cast<qintptr>(self), 0, {}, {}});
    // Pairs the progress start above with its end on each return and on exceptions, so the main
    // window's progress display is not left running.
    struct TEnd {
        THandle Self;
        ~TEnd() {
            SendWindowMessage(MainFormHandle.load(),
                              {WM_MAIN_PROGRESS_END, static_cast<qintptr>(Self), 0, {}, {}});
        }
    } end{self};
    if (MainData->State() != DatasetState::Browse)
        MainData->Post();
    bool ticked = false;
    for (MainData->First(); !MainData->Eof() && !ticked; MainData->Next())
        if (const Field* flag = MainData->FindField(QStringLiteral("IsSelect")); flag && flag->AsBoolean())
            ticked = true;
    // The search stops one row past the first tick it finds, so the cursor is put back at the top.
    MainData->First();
    if (!ticked) {
        ShowMsgEx(kind.SelectCancel, itIcoExcl, this, kind.CancelTitle);
        return;
    }
    if (ShowMsgBox(kind.CancelTitle, kind.ConfirmCancel, QString(), this, itIcoQues))
        RunWorker(QStringLiteral("取消发送"), [this] {
            // Only a document listed as sent may lose its sent mark: the job may have sent another since.
            if (SendState() != 2)
                UntickSentMeanwhile();
            CancelUp(*MainData, *DetailData);
        });
    // These two also run when the user declines the question; only the case without ticks returns
    // earlier.
    Recount();
    SearchData();
}

// AMainNames is read by position: 0 date, 1 partner, 2 quantity, 3 and 4 the two money totals. The
// last three are used only when ATotals is true. A missing entry gives an empty field name, not an
// error. An empty ADetailKey means that the details are linked by the same key as the main rows.
void TfrmUpForm::BindColumns(const QStringList& AMainNames, const QString& AKey, const QString& ADetailKey,
                             bool ATotals, bool AShipping) {
    const TOutgoingKind& kind = KindInfo();
    MasterKey = AKey;
    DetailKey = ADetailKey.isEmpty() ? AKey : ADetailKey;
    MasterColumns = {TGridColumn::Select(QStringLiteral("IsSelect")),
                     TGridColumn::Date(AMainNames.value(0), kind.DateCaption, 100),
                     TGridColumn::Text(AMainNames.value(1), kind.PartnerCaption, 180)};
    // The partner's messenger picture after the name opens a chat with the partner.
    auto [messenger, chat] =
        QQCellPicture([this](int ARow) { return MasterValue(ARow, QStringLiteral("QQ")).toString(); });
    SetColumnPicture(AMainNames.value(1), std::move(messenger), std::move(chat));
    if (ATotals) {
        MasterColumns.push_back(TGridColumn::Number(AMainNames.value(2), QStringLiteral("总数量"), 70));
        MasterColumns.push_back(TGridColumn::Money(AMainNames.value(3), QStringLiteral("总实洋"), 90));
        MasterColumns.push_back(TGridColumn::Money(AMainNames.value(4), QStringLiteral("总码洋"), 90));
    }
    MasterColumns.push_back(TGridColumn::Text(MasterKey, QStringLiteral("单据号"), 120));
    MasterColumns.push_back(TGridColumn::Text(QStringLiteral("MarkFlag"), QStringLiteral("发送状态"), 70));
    MasterColumns.push_back(TGridColumn::Text(QStringLiteral("Status"), QStringLiteral("单据状态"), 70));
    if (AShipping)
        MasterColumns.push_back(TGridColumn::Text(QStringLiteral("Code"), QStringLiteral("发货信息"), 70));
    // It has no heading because it holds the send link; DoGetData looks it up by name to hide it
    // outside the unsent list.
    MasterColumns.push_back(TGridColumn::Text(QStringLiteral("Memo"), QString(), 50));
    DetailColumns = {TGridColumn::Text(QStringLiteral("h_isbn"), QStringLiteral("ISBN"), 110),
                     TGridColumn::Text(QStringLiteral("h_name"), QStringLiteral("图书名称"), 200),
                     TGridColumn::Money(QStringLiteral("h_price"), QStringLiteral("定价"), 70),
                     TGridColumn::Number(QStringLiteral("h_discount"), QStringLiteral("折扣")),
                     TGridColumn::Number(QStringLiteral("h_amount"), QStringLiteral("数量")),
                     TGridColumn::Text(QStringLiteral("h_writer"), QStringLiteral("作者"), 100),
                     TGridColumn::Text(QStringLiteral("pub_name"), QStringLiteral("出版社"), 120),
                     TGridColumn::Date(QStringLiteral("h_publish_date"), QStringLiteral("出版日期"))};
}

// Compares the ticked documents with the marks now in the database and unticks those sent since
// the list was loaded. With A, B and C ticked and only B marked 2, B loses its tick and the result
// is 1.
int TfrmUpForm::UntickSentMeanwhile() {
    QStringList ids;
    for (MainData->First(); !MainData->Eof(); MainData->Next())
        if (const Field* flag = MainData->FindField(QStringLiteral("IsSelect")); flag && flag->AsBoolean())
            ids << MainData->FieldByName(MasterKey).AsString().trimmed();
    MainData->First();
    // Without ticks there is nothing to compare, and the query is never built with an empty id
    // list.
    if (ids.isEmpty())
        return 0;
    TDataSetPtr sent;
    const TAccessBase access;
    access.GetDataEx(sent, MarkTable(), MarkKey(),
                     TSqlFilter::In(MarkKey(), ids) && TSqlFilter::Equal(QStringLiteral("MarkFlag"), 2));
    int cleared = 0;
    for (sent->First(); !sent->Eof(); sent->Next()) {
        // Locate also moves the cursor to the row that is edited next. An id that is not in the
        // list is skipped, so no other row loses its tick.
        if (!MainData->Locate(MasterKey, {sent->Fields(0).AsString().trimmed()}))
            continue;
        MainData->Edit();
        MainData->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
        MainData->Post();
        ++cleared;
    }
    MainData->First();
    return cleared;
}

} // namespace tessaro
