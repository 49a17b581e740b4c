/*
 * Runs one synchronisation job on its own thread and reports to the main window by messages. The
 * company type and the option switches choose the steps, and a stop request is checked between
 * most of them. The three downloads share one runner, which is handed a table of what differs,
 * refreshes the form, recounts and shows a notice. At the end comes the counting pass, which first
 * has to take a process-wide gate that opens when the navigation page is ready. Counters called
 * from a download step do not go through that gate.
 */
#include "uThreadUtils_AutoUpOrLoad.h"

#include "MessageRows.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessCallUtils.h"
#include "base/AccessManagerGlobals.h"
#include "business/BaseInfoUtils.h"
#include "business/BookCorvell.h"
#include "business/PxBussinessUtils.h"
#include "business/THBussinessUtils.h"
#include "business/uOrderBussinessUtils.h"
#include "database/uDBUtils.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "received/PXAccessUtils.h"
#include "received/ReceiveListUtils.h"
#include "received/THAccessUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_OwedReports.h"

#include <chrono>
#include <functional>

namespace tessaro {

TNavigateGate hMutex;

// Affects later Acquire calls only: a pass that already holds the gate carries on. Nobody is
// notified, since closing cannot satisfy a waiter.
void TNavigateGate::Close() {
    std::lock_guard lock(FMutex);
    FOpen = false;
}

void TNavigateGate::Open() {
    {
        std::lock_guard lock(FMutex);
        FOpen = true;
    }
    // Notified after the lock is released, so that woken waiters do not run straight into a mutex
    // still held here.
    FChanged.notify_all();
}

// The condition is tested under the lock before waiting and after every wake-up, so spurious
// wake-ups do no harm. A zero or negative time-out becomes a single test: an open, free gate is
// taken at once, otherwise the result is false.
bool TNavigateGate::Acquire(int ATimeoutMs) {
    std::unique_lock lock(FMutex);
    if (!FChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, ATimeoutMs)),
                           [this] { return FOpen && !FHeld; }))
        return false;
    FHeld = true;
    return true;
}

// Call it only after a successful Acquire. The flag does not record its holder, so a stray call
// would free the gate under another pass and let two run together.
void TNavigateGate::Release() {
    {
        std::lock_guard lock(FMutex);
        FHeld = false;
    }
    FChanged.notify_all();
}

namespace {

/// Gives the gate back however the counting pass ends.
class TGateGuard {
public:
    // Takes over a gate that is already acquired; it does not acquire one itself.
    explicit TGateGuard(TNavigateGate& AGate) : FGate(AGate) {}
    ~TGateGuard() { FGate.Release(); }
    // A copy would release the same gate a second time.
    TGateGuard(const TGateGuard&) = delete;
    TGateGuard& operator=(const TGateGuard&) = delete;

private:
    TNavigateGate& FGate;
};

THandle MainWindow() {
    return MainFormInfo.Handle.load();
}

void PostCount(unsigned AMsg, int ACount) {
    PostWindowMessage(MainWindow(), AMsg, ACount, 0);
}

/// Received documents still to process that the account may see.
int ReceivedCount(const QString& ATable, const QString& APartnerColumn) {
    TDataSetPtr rows;
    // A null State counts as 0, so documents never given a state are included, and the purview
    // term limits the count to partners the account may see.
    BaseAccess->GetDataEx(rows, ATable + CurrentSqlDialect().noLockHint(), QStringLiteral(" Count(*) "),
                          TSqlFilter::Equal(TSqlColumn::NullAs(QStringLiteral("State"), 0), 0) &&
                              PurviewTerm(APartnerColumn));
    if (!rows || rows->IsEmpty())
        return 0;
    rows->First();
    return rows->Fields(0).AsInteger();
}

/// What differs between the three download steps.
struct TDownloadStep {
    QString Caption;
    // Has to set both pointers, because the runner dereferences them straight away.
    std::function<void(TDataSetPtr& AMain, TDataSetPtr& ADetail)> OpenDatasets;
    std::function<int(Dataset& AMain, Dataset& ADetail)> Download;
    QString FormName;
    // Follows the number in the notice. The part before its first ASCII comma is reused when every
    // document was refused, so that comma has to stay.
    QString ToastTail;
    QString Action;
    QString NoDataText;
    QString ErrorText;
    QString LogTitle;
    QString StepName;
};

} // namespace

TAutoUpOrLoadThread::TAutoUpOrLoadThread(const TAutoUpOrLoadOptions& AOptions) : Options(AOptions) {
    SetName(QStringLiteral("TAutoUpOrLoadThread"));
}

void TAutoUpOrLoadThread::Run() {
    const QString type = LogInInfo.companyType;
    // A wholesaler both sells and buys and runs both groups of steps; a publisher only sells and a
    // retail store only buys.
    const bool sells = IsPublisher(type) || IsWholesaler(type);
    const bool buys = IsWholesaler(type) || IsRetailStore(type);
    // Looks at the stop request just before a step starts; a step already running has to notice it
    // by itself.
    const auto step = [this](bool AWanted, const std::function<void()>& AStep) {
        if (AWanted && !Terminated())
            AStep();
    };
    // The document kinds (XS or SD, GR or YD) follow the link settings: they are read before a creation
    // step when the check at start-up could not read them.
    if (Options.IsLoadOrderTable || Options.IsLoadRationTable || Options.IsLoadTHTable)
        EnsureLinkSettings();
    // What earlier runs created and could not report (refused, offline, or the program ended first).
    step(true, [] { SendOwedReports(); });
    // Creation stands before the download of the same document kind, so documents fetched in this
    // run get to the creation step in a later run.
    if (sells) {
        step(Options.IsLoadOrderTable, [this] { LoadOrderTableOrCreateTable(); });
        step(Options.IsLoadOrderData,
             [this] { LoadOrderData(Options.IsShowNoOrderData, Options.IsNotifyOrderData); });
        step(Options.IsUpPXTable, [this] { UpPXTable(); });
    }
    if (buys) {
        step(Options.IsLoadRationTable, [this] { LoadRationTableOrCreateTable(); });
        step(Options.IsLoadRationData,
             [this] { LoadRationData(Options.IsShowNoRationData, Options.IsNotifyRationData); });
        step(Options.IsUpTHTable, [this] { UpTHTable(); });
        step(Options.IsUpOrderTable, [this] { UpOrderTable(); });
    }
    // The returns come from the buying side but are received by the seller, hence a second selling
    // block after the uploads.
    if (sells) {
        step(Options.IsLoadTHTable, [this] { LoadTHTableOrCreateTable(); });
        step(Options.IsLoadTHData, [this] { LoadTHData(Options.IsShowNoTHData, Options.IsNotifyTHData); });
    }
    // Called without the step helper, so a stop request does not skip it at this point; the same
    // holds for the book download below.
    if (Options.IsUpBookType && !IsRetailStore(type) && BookBussiness)
        BookBussiness->UpBookType();
    if (Options.IsLoadBookData && !IsRetailStore(type))
        LoadBookData();
    if (!IsRetailStore(type))
        step(Options.IsUpStockInfo, [this] { UpStockInfo(); });
    // Reached after a stop as well, because the pass itself decides what a stopped job still
    // counts.
    CountingPass();
}

void TAutoUpOrLoadThread::EnsureLinkSettings() {
    if (!OtherSetinfo)
        return;
    try {
        OtherSetinfo->EnsureOtherSetLoaded();
    } catch (const std::exception& e) {
        // The creators refuse to run without the settings; this run's steps go on and log their own.
        CreateErrorLogInfo(nullptr, LogKey("EnsureOtherSetLoaded"), QStringLiteral("EnsureOtherSetLoaded"),
                           QStringLiteral("读取物流单据站点和操作员"), QString::fromUtf8(e.what()), false);
    }
}

void TAutoUpOrLoadThread::CountingPass() {
    // A stopped job counts only what it was told to count in any case: it does not wait for the page.
    if (Terminated() && !Options.IsForceGetPendingBookCount)
        return;
    // The wait is bounded so that a page that never loads cannot hold the job forever; on time-out
    // the counts are skipped for this run and the reason is logged.
    if (!hMutex.Acquire(NavigateWaitMs)) {
        CreateErrorLogInfo(nullptr, LogKey("GetDealInfo"), QStringLiteral("GetDealInfo"),
                           QStringLiteral("计算待处理数量"),
                           QStringLiteral("导航页未加载完成, 本次不计算待处理数量"), false);
        return;
    }
    // Created only after Acquire succeeded: on the time-out path a guard would release a gate that
    // another pass may hold.
    const TGateGuard guard(hMutex);
    const auto count = [this](bool AWanted, const std::function<void()>& ACounter) {
        if (AWanted && !Terminated())
            ACounter();
    };
    count(Options.IsGetDealInfo, [this] { GetDealInfo(); });
    count(Options.IsGetOrderCount, [this] { GetOrderCount(); });
    count(Options.IsGetRationCount, [this] { GetRationCount(); });
    count(Options.IsGetTHCount, [this] { GetTHCount(); });
    count(Options.IsGetUpTHCount, [this] { GetUpTHCount(); });
    count(Options.IsGetPxCount, [this] { GetPxCount(); });
    count(Options.IsGetUpOrderCount, [this] { GetUpOrderCount(); });
    // The forced count bypasses the stop check. A stopped job with this switch takes the gate,
    // skips the other counts and still posts the pending books.
    if (Options.IsForceGetPendingBookCount)
        GetPendingBookCount();
    else
        count(Options.IsGetPendingBookCount, [this] { GetPendingBookCount(); });
    count(Options.IsGetNoMatchClientCount, [this] { GetNoMatchClientOrFactoryCount(2); });
    count(Options.IsGetNoMatchFactoryCount, [this] { GetNoMatchClientOrFactoryCount(1); });
}

// Picks the counters by company type: a publisher gets the selling counts and unmatched clients, a
// retail store the buying counts and unmatched suppliers, a wholesaler all of them. The stop
// request is not looked at between them.
void TAutoUpOrLoadThread::GetDealInfo() {
    const QString type = LogInInfo.companyType;
    const bool sells = IsPublisher(type) || IsWholesaler(type);
    if (sells) {
        GetOrderCount();
        GetPxCount();
        GetPendingBookCount();
    }
    if (IsWholesaler(type) || IsRetailStore(type)) {
        GetRationCount();
        GetUpTHCount();
        GetUpOrderCount();
    }
    if (sells)
        GetTHCount();
    if (IsPublisher(type))
        GetNoMatchClientOrFactoryCount(2);
    if (IsRetailStore(type))
        GetNoMatchClientOrFactoryCount(1);
    if (IsWholesaler(type)) {
        GetNoMatchClientOrFactoryCount(1);
        GetNoMatchClientOrFactoryCount(2);
    }
}

void TAutoUpOrLoadThread::GetOrderCount() {
    SetCaption(QStringLiteral("计算未处理报订单数"));
    PostCount(WM_ORDER_COUNT,
              ReceivedCount(DataTable->GetKX_RECEIVE_ORDER(), QStringLiteral("NetClient_ID")));
}

void TAutoUpOrLoadThread::GetRationCount() {
    SetCaption(QStringLiteral("计算未处理进货单数"));
    PostCount(WM_RATION_COUNT,
              ReceivedCount(DataTable->GetKX_RECEIVE_ALLOT(), QStringLiteral("NetSupplier_ID")));
}

void TAutoUpOrLoadThread::GetTHCount() {
    SetCaption(QStringLiteral("计算未处理退货单数"));
    PostCount(WM_TH_COUNT, ReceivedCount(DataTable->GetKX_RECEIVE_REJECT(), QStringLiteral("NetClient_ID")));
}

void TAutoUpOrLoadThread::GetPxCount() {
    SetCaption(QStringLiteral("计算未处理批销单数"));
    PostCount(WM_UPPX_COUNT, PXBusiness->GetPxCount());
}

void TAutoUpOrLoadThread::GetUpOrderCount() {
    SetCaption(QStringLiteral("计算未上传报订单数"));
    PostCount(WM_UPORDER_COUNT, OrderBunessiness->GetOrderCount());
}

void TAutoUpOrLoadThread::GetUpTHCount() {
    SetCaption(QStringLiteral("计算未上传退货单数"));
    PostCount(WM_UPTH_COUNT, THBusiness->GetTHCount());
}

// Posts two numbers, the books waiting for download and those in conflict, each under its own
// message.
void TAutoUpOrLoadThread::GetPendingBookCount() {
    SetCaption(QStringLiteral("计算下载图书"));
    PostCount(WM_PENDING_BOOK_COUNT, BookBussiness->GetDownBookCount());
    PostCount(WM_CONFLICT_BOOK_COUNT, BookBussiness->GetConflictBookCount());
}

void TAutoUpOrLoadThread::GetNoMatchClientOrFactoryCount(int AKind) {
    SetCaption(QStringLiteral("计算未匹配客户或商家数量"));
    const int count = BaseAccess->GetNoMatchClientOrFactoryCount(static_cast<TPartnerKind>(AKind));
    // The kind selects the message, so the supplier and client figures stay apart; a kind that is
    // neither posts nothing.
    if (AKind == static_cast<int>(TPartnerKind::Supplier))
        PostCount(WM_SUPPLIER_NOMATCH_COUNT, count);
    else if (AKind == static_cast<int>(TPartnerKind::Client))
        PostCount(WM_CLIENT_NOMATCH_COUNT, count);
}

namespace {

// The store leaves the reasons of a refused document on its header.
int RefusedCount(Dataset& AHeaders) {
    // A set without the reason column has no refusals to report. The field is looked up once and
    // read again on each row as the cursor moves.
    const Field* reasons = AHeaders.FindField(QStringLiteral("DataError"));
    if (!reasons)
        return 0;
    int refused = 0;
    const TControlsDisabledScope quiet(AHeaders);
    for (AHeaders.First(); !AHeaders.Eof(); AHeaders.Next())
        if (!reasons->AsString().trimmed().isEmpty())
            ++refused;
    // Leaves the headers on the first row for whoever reads them next.
    AHeaders.First();
    return refused;
}

// What was stored for work, and what was kept back with its reasons.
QString DownloadedText(const TDownloadStep& AStep, int ACount, int ARefused) {
    // ACount includes the refused documents. With 5 downloaded and 2 refused, the notice reports 3
    // as successful and adds a sentence about the other 2.
    const int stored = ACount - ARefused;
    if (ARefused == 0)
        return "已成功下载 " + QString::number(stored) + AStep.ToastTail;
    const QString refused = QString::number(ARefused) + " 笔数据有误, 未能生成单据, 请查看错误日志";
    // With 3 of 3 refused, only the tail up to the comma is used, which drops the request to check
    // the new documents, as none is ready for work.
    if (stored == 0)
        return "下载的 " + QString::number(ARefused) + AStep.ToastTail.section(u',', 0, 0) +
               " 数据有误, 未能生成单据, 请查看错误日志";
    return "已成功下载 " + QString::number(stored) + AStep.ToastTail + " 另有 " + refused;
}

// Standard exceptions end here in the log, so one failed download does not keep the later steps of
// the job from running. ACounter runs inside the same try block, so its failures are logged under
// this step too.
void RunDownloadStep(TBaseThread& AThread, const TDownloadStep& AStep, bool AIsShowNoData, bool AIsNotify,
                     const std::function<void()>& ACounter) {
    AThread.SetCaption(AStep.Caption);
    try {
        TDataSetPtr main, detail;
        AStep.OpenDatasets(main, detail);
        const int result = AStep.Download(*main, *detail);
        const int count = main->RecordCount();
        TWindowMessage desktop;
        desktop.Msg = WM_DESKTOP_MESSAGE;
        if (result == kLoadReplyRead) {
            // A reply that was read but brought no documents ends silently, whatever AIsShowNoData
            // says; that switch concerns the no-reply result below.
            if (count == 0)
                return;
            // The form is told to reload before the count and the notice, so that the list is
            // already being refreshed when the user is sent to it.
            SendMessageByFormName(AStep.FormName, WM_REFRESH_DATA, 0, QStringLiteral("0"));
            ACounter();
            desktop.WText = DownloadedText(AStep, count, RefusedCount(*main));
            desktop.LText = AStep.Action;
            SendWindowMessage(MainWindow(), desktop);
            if (AIsNotify) {
                TWindowMessage iconic;
                iconic.Msg = WM_NOTE_ICONIC;
                SendWindowMessage(MainWindow(), iconic);
            }
        } else if (result == kLoadNoReply) {
            if (!AIsShowNoData)
                return;
            desktop.WText = AStep.NoDataText;
            SendWindowMessage(MainWindow(), desktop);
        } else {
            // Any other result code is shown as an error, even when the "nothing to download"
            // notice is switched off.
            desktop.WText = AStep.ErrorText;
            SendWindowMessage(MainWindow(), desktop);
        }
    } catch (const std::exception& e) {
        LogFailure(AStep.StepName, AStep.LogTitle, e);
    }
}

} // namespace

void TAutoUpOrLoadThread::LoadOrderData(bool AIsShowNoData, bool AIsNotify) {
    // Built on the first call and shared by all job threads, so its callables must not capture
    // anything from one job; the counter needs this thread and is passed separately.
    static const TDownloadStep step{
        .Caption = QStringLiteral("正在下载我收到的报订单"),
        .OpenDatasets =
            [](TDataSetPtr& AMain, TDataSetPtr& ADetail) {
                // The call asks for four sets, but the download works on the first two; the others
                // are dropped when the callable returns.
                TDataSetPtr third, fourth;
                OrderAccess->GetLoadOrderData(AMain, ADetail, third, fourth);
            },
        .Download = [](Dataset& AMain, Dataset& ADetail) { return LoadOrder(AMain, ADetail); },
        .FormName = QStringLiteral("frmLoadOrder"),
        .ToastTail = QStringLiteral(" 笔 我收到的报订单, 请查收!"),
        .Action = QStringLiteral("1;frmLoadOrder"),
        .NoDataText = QStringLiteral("没有报订单可下载"),
        .ErrorText = QStringLiteral("下载报订单异常"),
        .LogTitle = QStringLiteral("批次下载报订单"),
        .StepName = QStringLiteral("LoadOrderData")};
    RunDownloadStep(*this, step, AIsShowNoData, AIsNotify, [this] { GetOrderCount(); });
}

void TAutoUpOrLoadThread::LoadRationData(bool AIsShowNoData, bool AIsNotify) {
    static const TDownloadStep step{
        .Caption = QStringLiteral("正在下载我收到的进货单"),
        .OpenDatasets =
            [](TDataSetPtr& AMain, TDataSetPtr& ADetail) {
                TDataSetPtr third, fourth;
                PXAccess->GetLoadRationData(AMain, ADetail, third, fourth, nullptr);
            },
        .Download = [](Dataset& AMain, Dataset& ADetail) { return LoadRation(AMain, ADetail); },
        .FormName = QStringLiteral("frmLoadRation"),
        .ToastTail = QStringLiteral(" 笔 我收到的进货单, 请查收!"),
        .Action = QStringLiteral("1;frmLoadRation"),
        .NoDataText = QStringLiteral("没有进货单可下载"),
        .ErrorText = QStringLiteral("下载进货单异常"),
        .LogTitle = QStringLiteral("批次下载进货单"),
        .StepName = QStringLiteral("LoadRationData")};
    // Recounts the received allotments, the table this download adds to, so the number on the page
    // follows the new documents.
    RunDownloadStep(*this, step, AIsShowNoData, AIsNotify, [this] { GetRationCount(); });
}

void TAutoUpOrLoadThread::LoadTHData(bool AIsShowNoData, bool AIsNotify) {
    static const TDownloadStep step{
        .Caption = QStringLiteral("正在下载我收到的退货单"),
        .OpenDatasets =
            [](TDataSetPtr& AMain, TDataSetPtr& ADetail) {
                TDataSetPtr third, fourth;
                THAccess->GetLoadRejectData(AMain, ADetail, third, fourth, nullptr);
            },
        .Download = [](Dataset& AMain, Dataset& ADetail) { return LoadTH(AMain, ADetail); },
        .FormName = QStringLiteral("frmLoadTH"),
        .ToastTail = QStringLiteral(" 笔 我收到的退货单, 请查收!"),
        .Action = QStringLiteral("1;frmLoadTH"),
        .NoDataText = QStringLiteral("没有退货单可下载"),
        .ErrorText = QStringLiteral("下载退货单异常"),
        .LogTitle = QStringLiteral("批次下载退货单"),
        .StepName = QStringLiteral("LoadTHData")};
    // The received returns are recounted here, not the returns waiting for upload, which have
    // their own counter.
    RunDownloadStep(*this, step, AIsShowNoData, AIsNotify, [this] { GetTHCount(); });
}

} // namespace tessaro
