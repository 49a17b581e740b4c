// The main window's timers, its scheduler, the counters and the navigation page's links.
#include "Clock.h"
#include "MsgCautionThread.h"
#include "NavigatePage.h"
#include "QVXmlDocument.h"
#include "ReSetDataThread.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BaseInfoUtils.h"
#include "database/uDBUtils.h"
#include "fmMainForm.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils.h"

#include <stdexcept>

namespace tessaro {

namespace {

// Runs the main window's periodic work and keeps the counts shown on the navigation page.
// SetupTimers binds each timer to a job; the minute tick turns settings from the parameter file
// into due flags through IsTaskDue, then hands them to one TAutoUpOrLoadThread or to MainFormFunc.
// Counts arrive through SetCounter and UserMessageCounts, are kept in FCounters and
// FMessageCounts, and go on to wbNavigate as numbers or notices. Links clicked on the page come
// back through wbNavigateLink, which opens a form or passes a notice to NotisClick, where handled
// requests lower the kept count.
struct TCounterDef {
    unsigned Msg;
    const char16_t* Key;
    // Chooses the page call in SetCounter: true goes to ShowNoti, false to addNumber.
    bool Noti;
    // Optional mirror of the count in MainFormInfo; null where the count is kept in FCounters
    // alone.
    std::atomic<int>* Info;
};

// SetCounter searches this table by Msg and takes the first match, so a second row with the same
// message would never be reached, and a message without a row is dropped.
const std::vector<TCounterDef>& CounterTable() {
    static const std::vector<TCounterDef> table{
        {WM_CLIENT_NOMATCH_COUNT, u"ClientInfo", false, nullptr},
        {WM_SUPPLIER_NOMATCH_COUNT, u"SupplierInfo", false, nullptr},
        {WM_ORDER_COUNT, u"frmLoadOrder", false, &MainFormInfo.ReceiveOrderCount},
        {WM_RATION_COUNT, u"frmLoadRation", false, &MainFormInfo.ReceiveRationCount},
        {WM_TH_COUNT, u"frmPXTH", false, &MainFormInfo.ReceiveTHCount},
        {WM_UPPX_COUNT, u"frmUpPX", false, &MainFormInfo.UpPXCount},
        {WM_UPTH_COUNT, u"frmPurchaseTH", false, &MainFormInfo.UpTHCount},
        {WM_UPORDER_COUNT, u"frmUpOrder", false, &MainFormInfo.UpOrderCount},
        {WM_PENDING_BOOK_COUNT, u"match", true, nullptr},
        {WM_CONFLICT_BOOK_COUNT, u"conflict", true, nullptr},
        {WM_COMPANY_MESSAGE_COUNT, u"companymessage", true, nullptr},
    };
    return table;
}

// Zero-based positions in the 13-value array that UserMessageCounts fills, so both must stay below
// 13.
constexpr size_t kCompanyMessages = 10; // item 11
constexpr size_t kNoAcceptClients = 12; // item 13

// Shared by the two try blocks of tmrScanTimer, so that a failure in one is logged and the steps
// after it still run.
void LogScanError(const std::exception& AError) {
    CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("tmrScanTimer")), QStringLiteral("tmrScanTimer"),
                       QStringLiteral("自动扫描"), FailureText(AError), false);
}

// Throws rather than returning the 0 that toInt gives for text such as "abc", which could not be
// told from a real zero. In the scan the exception ends the reading of further jobs and is logged;
// jobs already found due still run.
int WholeNumber(const QString& AText) {
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("'" + AText.toStdString() + "' is not a valid integer value");
    return value;
}

} // namespace

// The array length is tied to TScanJob::Count: a row too many does not compile, but a forgotten
// one would only be value-initialised. Row order is free, because tmrScanTimer indexes its arrays
// by the Job field and not by position.
const std::array<TScanJobDef, static_cast<size_t>(TScanJob::Count)>& ScanJobTable() {
    static const std::array<TScanJobDef, static_cast<size_t>(TScanJob::Count)> table{{
        {TScanJob::UpStock, u"AutoLoadOrUpStock", u"AutoLoadOrUpStockTime"},
        {TScanJob::UpBook, u"AutoUpBook", u"AutoUpBookTime"},
        {TScanJob::LoadOrder, u"AutoLoadOrder", u"AutoLoadOrderTime"},
        {TScanJob::LoadRation, u"AutoLoadRation", u"AutoLoadRationTime"},
        {TScanJob::LoadTH, u"AutoLoadTH", u"AutoLoadTHTime"},
        {TScanJob::LoadOrderNoCreate, u"AutoLoadOrderNoCreate", u"AutoLoadOrderNoCreateTime"},
        {TScanJob::LoadRationNoCreate, u"AutoLoadRationNoCreate", u"AutoLoadRationNoCreateTime"},
        {TScanJob::LoadTHNoCreate, u"AutoLoadTHNoCreate", u"AutoLoadTHNoCreateTime"},
        {TScanJob::UpPX, u"AutoUpPX", u"AutoUpPXTime"},
        {TScanJob::UpTH, u"AutoUpTH", u"AutoUpTHTime"},
        {TScanJob::UpSaleData, u"AutoUpSaleData", u"AutoUpSaleDataTime"},
        {TScanJob::UpOrder, u"AutoUpOrder", u"AutoUpOrderTime"},
    }};
    return table;
}

// Decides whether a job runs on this tick and, if so, moves its last run to ANow. With the flag
// off it returns before touching ADue, so the caller must pass in a variable that is already
// false.
void IsTaskDue(bool AFlag, const QString& AMinutes, bool& ADue, QDateTime& ALastRun, const QDateTime& ANow) {
    if (!AFlag)
        return;
    ADue = false;
    const QString minutes = AMinutes.trimmed();
    // Blank or "0" minutes switch the job off even though its flag is on.
    if (minutes == u"0" || minutes.isEmpty())
        return;
    // The scheduler's 60-second timer may fire a little early; without slack such a tick would wait a whole
    // period. Half a tick is enough and can never let two ticks in a row both run the job.
    constexpr qint64 kTickSlackSeconds = 30;
    // With 15 minutes the threshold is 15 * 60 - 30 = 870 seconds, so a tick that comes 899
    // seconds after the last run still counts. The cast to qint64 comes before the multiplication
    // because a large setting, such as 40000000 minutes, would overflow an int.
    if (ANow >= ALastRun.addSecs(static_cast<qint64>(WholeNumber(minutes)) * 60 - kTickSlackSeconds)) {
        // The period is counted from the tick that found the job due, not from the end of the job,
        // so a job that then fails to start waits a full period as well.
        ALastRun = ANow;
        ADue = true;
    }
}

// Sets intervals in milliseconds and makes the connections; no timer is started here. Call it once
// per window: the connections are to lambdas, which Qt cannot recognise as duplicates, so a second
// call would make every tick run its job twice.
void TfrmMainForm::SetupTimers() {
    const struct {
        QTimer* Timer;
        int Interval;
        bool Single;
        // Null marks a timer whose job belongs to MainFormFunc; those rows get their connection
        // from the controller lambda below.
        void (TfrmMainForm::*Tick)();
        const char* Name;
    } timers[] = {
        {&tmrScan, 60000, false, &TfrmMainForm::tmrScanTimer, "tmrScanTimer"},
        {&tmrGetNoMatchCountScan2, 120000, false, &TfrmMainForm::GetNoMatchCountAutoThread,
         "tmrGetNoMatchCountScan2Timer"},
        {&tmrLoadNetDataScan, 120000, false, nullptr, "tmrLoadNetDataScanTimer"},
        {&tmrUpBookType30, 1800000, false, nullptr, "tmrUpBookType30Timer"},
        {&tmrReSetData, 480000, false, &TfrmMainForm::tmrReSetDataTimer, "tmrReSetDataTimer"},
        {&tmrUpdateBookISBN, 300000, false, nullptr, "tmrUpdateBookISBNTimer"},
        {&tmrUpLimitBook, 900000, false, nullptr, "tmrUpLimitBookTimer"},
        {&tmrUpBookJHTime, 1800000, false, nullptr, "tmrUpBookJHTimeTimer"},
        {&tmrCheckStation, 500, true, &TfrmMainForm::tmrCheckStationTimer, "tmrCheckStationTimer"},
        {&tmrUpdatePXAndTH, 1000, true, &TfrmMainForm::tmrUpdatePXAndTHTimer, "tmrUpdatePXAndTHTimer"},
        {&tmrShowMenu, 500, true, &TfrmMainForm::tmrShowMenuTimer, "tmrShowMenuTimer"},
        {&tmrShowMsg, 500, true, &TfrmMainForm::tmrShowMsgTimer, "tmrShowMsgTimer"},
        {&tmrTrayPic, 1000, false, &TfrmMainForm::tmrTrayPicTimer, "tmrTrayPicTimer"},
        {&tmrPopuFormClose, 500, false, &TfrmMainForm::tmrPopuFormCloseTimer, "tmrPopuFormCloseTimer"},
    };
    for (const auto& t : timers) {
        t.Timer->setInterval(t.Interval);
        t.Timer->setSingleShot(t.Single);
        // The lambda copies the member pointer and the name, because the table is a local that is
        // gone by the time a timer fires.
        if (t.Tick)
            connect(t.Timer, &QTimer::timeout, this, [this, tick = t.Tick, name = QString::fromUtf8(t.Name)] {
                RunGuarded(name, [&] { (this->*tick)(); });
            });
    }
    // MainFormFunc is tested on every tick instead of being captured, so these timers may run
    // while it is null and then simply do nothing.
    auto controller = [this](QTimer& ATimer, void (TMainFormFunc::*AJob)(), const QString& AName) {
        connect(&ATimer, &QTimer::timeout, this, [AJob, AName] {
            RunGuarded(AName, [&] {
                if (MainFormFunc)
                    (MainFormFunc.data()->*AJob)();
            });
        });
    };
    controller(tmrLoadNetDataScan, &TMainFormFunc::AutoLoadMsgCaution,
               QStringLiteral("tmrLoadNetDataScanTimer"));
    controller(tmrUpBookType30, &TMainFormFunc::AutoUpBookType, QStringLiteral("tmrUpBookType30Timer"));
    controller(tmrUpdateBookISBN, &TMainFormFunc::AutoStandBookISBN,
               QStringLiteral("tmrUpdateBookISBNTimer"));
    controller(tmrUpLimitBook, &TMainFormFunc::AutoUpLimitBook, QStringLiteral("tmrUpLimitBookTimer"));
    controller(tmrUpBookJHTime, &TMainFormFunc::AutoUpBookByJH, QStringLiteral("tmrUpBookJHTimeTimer"));
    // The scheduled update check is started from tmrScanTimer, with its own flag and minutes, so
    // no separate timer is handed over.
    FUpdateHandling.ScheduledCheckTimer = nullptr;
}

// Works in three steps: find the due jobs, start one thread for the jobs that can share it, then
// call MainFormFunc for the other three. The steps are guarded separately, so an unreadable
// setting does not hold back jobs that were already found due.
void TfrmMainForm::tmrScanTimer() {
    // The braces set every entry to false, which IsTaskDue relies on for jobs whose flag is off.
    std::array<bool, static_cast<size_t>(TScanJob::Count)> due{};
    // One time for the whole pass, so jobs with the same period and the same last run fall due
    // together and can share a thread.
    const QDateTime now = Clock::Now();
    try {
        QVXmlDocument xml;
        GetParam(xml, ParamFileName());
        // Without the node every flag would read as off and the scan would quietly do nothing;
        // throwing puts the reason in the log.
        if (ParamSection(xml, u"LoadOrUp").isNull())
            throw std::runtime_error("the parameter file has no Param/LoadOrUp node");
        for (const TScanJobDef& job : ScanJobTable()) {
            const auto index = static_cast<size_t>(job.Job);
            const bool flag = GetParamValue(xml, u"LoadOrUp", job.Flag).trimmed() == u"1";
            IsTaskDue(flag, GetParamValue(xml, u"LoadOrUp", job.Minutes), due[index], FLastRun[index], now);
        }
        bool updateDue = false;
        // The update check follows the same due rule, but keeps its last run in FLastUpdateCheck
        // because it has no entry in the job table.
        IsTaskDue(GetParamValue(xml, u"OtherSet", u"AutoScanUpdate") == u"1",
                  GetParamValue(xml, u"OtherSet", u"AutoAutoScanUpdateTime"), updateDue, FLastUpdateCheck,
                  now);
        if (updateDue)
            FUpdateHandling.StartUpdateCheck(false, true);
    } catch (const std::exception& e) {
        LogScanError(e);
    }
    auto isDue = [&](TScanJob AJob) { return due[static_cast<size_t>(AJob)]; };
    try {
        // The three jobs left out here go to MainFormFunc at the end of this method. The other
        // nine each have a matching option below, so a new thread job needs its option added too,
        // or an empty thread would start for it.
        const bool anyThreadJob =
            std::any_of(ScanJobTable().begin(), ScanJobTable().end(), [&](const TScanJobDef& J) {
                return J.Job != TScanJob::UpStock && J.Job != TScanJob::UpBook &&
                       J.Job != TScanJob::UpSaleData && isDue(J.Job);
            });
        // While an exit is under way no thread is started. The last runs have already been moved,
        // so if the exit is cancelled these jobs wait for their next period.
        if (anyThreadJob && !IsStopAllThread.load()) {
            // One setting switches the notification for orders, rations and TH alike.
            const bool notify = AutoLoadTableRemind.get() == u"1";
            auto thread = std::make_unique<TAutoUpOrLoadThread>(TAutoUpOrLoadOptions{
                .IsLoadOrderData = isDue(TScanJob::LoadOrderNoCreate),
                .IsLoadRationData = isDue(TScanJob::LoadRationNoCreate),
                .IsLoadTHData = isDue(TScanJob::LoadTHNoCreate),
                .IsNotifyOrderData = notify,
                .IsNotifyRationData = notify,
                .IsNotifyTHData = notify,
                .IsLoadOrderTable = isDue(TScanJob::LoadOrder),
                .IsLoadRationTable = isDue(TScanJob::LoadRation),
                .IsLoadTHTable = isDue(TScanJob::LoadTH),
                .IsUpPXTable = isDue(TScanJob::UpPX),
                .IsUpTHTable = isDue(TScanJob::UpTH),
                .IsUpOrderTable = isDue(TScanJob::UpOrder),
            });
            StartThread(std::move(thread));
        }
    } catch (const std::exception& e) {
        LogScanError(e);
    }
    const QString type = LogInInfo.companyType;
    // The jobs below need the controller; when it is null they are skipped for this period, while
    // the thread above has already been started.
    if (!MainFormFunc)
        return;
    // Retail stores upload neither books nor stock, and publishers upload no sales data; a company
    // of neither type can get all three.
    if (isDue(TScanJob::UpBook) && !IsRetailStore(type))
        MainFormFunc->AutoUpBook();
    if (isDue(TScanJob::UpStock) && !IsRetailStore(type))
        MainFormFunc->AutoUpStock();
    if (isDue(TScanJob::UpSaleData) && !IsPublisher(type))
        MainFormFunc->AutoUpSaleData();
}

// Asks for a full count pass on a worker thread. It serves both the 120-second timer and
// tmrCheckStationTimer, which calls it for the first counts.
void TfrmMainForm::GetNoMatchCountAutoThread() {
    try {
        StartThread(std::make_unique<TAutoUpOrLoadThread>(TAutoUpOrLoadOptions{.IsGetDealInfo = true}));
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("GetNoMatchCountAutoThread")),
                           QStringLiteral("tmrGetNoMatchCountScan2Timer"), QStringLiteral("取得未处理数据"),
                           FailureText(e), true);
    }
}

// Recounts one figure instead of all: each request message sets exactly one option on a new
// thread.
void TfrmMainForm::ScanSingleNoMatch(unsigned ARequest) {
    try {
        auto thread = std::make_unique<TAutoUpOrLoadThread>();
        switch (ARequest) {
        case WM_RECOUNT_CLIENT_NOMATCH:
            thread->Options.IsGetNoMatchClientCount = true;
            break;
        case WM_RECOUNT_SUPPLIER_NOMATCH:
            thread->Options.IsGetNoMatchFactoryCount = true;
            break;
        case WM_RECOUNT_ORDER:
            thread->Options.IsGetOrderCount = true;
            break;
        case WM_RECOUNT_RATION:
            thread->Options.IsGetRationCount = true;
            break;
        case WM_RECOUNT_TH:
            thread->Options.IsGetTHCount = true;
            break;
        case WM_RECOUNT_UPTH:
            thread->Options.IsGetUpTHCount = true;
            break;
        case WM_RECOUNT_UPPX:
            thread->Options.IsGetPxCount = true;
            break;
        case WM_RECOUNT_UPORDER:
            thread->Options.IsGetUpOrderCount = true;
            break;
        case WM_RECOUNT_PENDING_BOOKS:
            // An explicit recount asks for the forced variant, whereas an uploaded local book,
            // handled next, asks for the plain one.
            thread->Options.IsForceGetPendingBookCount = true;
            break;
        case WM_LOCAL_BOOK_UPLOADED:
            thread->Options.IsGetPendingBookCount = true;
            break;
        default:
            // An unknown request starts nothing; the unique_ptr deletes the unused thread.
            return;
        }
        StartThread(std::move(thread));
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("ScanSingleNoMatchAutoThread")),
                           QStringLiteral("ScanSingleNoMatch"), QStringLiteral("单独计算未处理信息数量"),
                           FailureText(e), true);
    }
}

// Ticks every 480000 ms, which is eight minutes, and uses the same tick to tidy the thread list.
void TfrmMainForm::tmrReSetDataTimer() {
    StartThread(std::make_unique<TReSetDataThread>());
    // Entries of threads that are gone leave the list; finished and running ones stay for the exit check.
    if (!IsStopAllThread.load())
        ActiveThreadList.Purge();
}

// Shows at most one of the two warnings: a failed settings check comes first, and a changed user
// is looked at only when the settings pass or OtherSetinfo is null. The count pass follows in
// either case.
void TfrmMainForm::tmrCheckStationTimer() {
    tmrCheckStation.stop();
    if (OtherSetinfo && !OtherSetinfo->CheckOtherSet()) {
        ShowMsgEx(OtherSetinfo->CheckMessage, itIcoExcl, this, QStringLiteral("提示"));
        OpenOptionsDialog();
    } else if (UserChanged()) {
        ShowMsgEx(QStringLiteral("登录用户由<") + OldLogInUserName + QStringLiteral(">变成<") +
                      LogInUserName + QStringLiteral(">，请确认物流单据站点和操作员信息是否正确！"),
                  itIcoExcl, this, QStringLiteral("提示"));
        OpenOptionsDialog();
    }
    GetNoMatchCountAutoThread();
}

void TfrmMainForm::tmrUpdatePXAndTHTimer() {
    tmrUpdatePXAndTH.stop();
    if (!BaseAccess || !DataTable)
        return;
    const QStringList done = BaseAccess->DoneUpdateNames({QStringLiteral("UpdatePxDataBeforeSetUp"),
                                                          QStringLiteral("UpdateTHDataBeforeSetUp"),
                                                          QStringLiteral("UpdateOrderDataBeforeSetUp")});
    // Three names are asked for, so fewer than three in the answer means that at least one of the
    // updates has still to be done; with two recorded, the thread starts for the remaining one.
    if (!IsStopAllThread.load() && done.size() < 3) {
        auto thread = std::make_unique<TUpDataThread>();
        // The caption below is looked up by the same number, so change both together.
        thread->DealType = 2;
        thread->SetCaption(TUpDataThread::ModeCaption(2));
        StartThread(std::move(thread));
    }
}

void TfrmMainForm::tmrShowMenuTimer() {
    tmrShowMenu.stop();
    if (PurviewManager)
        PurviewManager->ShowMainMenu(wbNavigate);
}

// Sends both notices from the kept values. UserMessageCounts restarts this 500 ms single-shot
// timer on a change, so several changes in quick succession reach the page as one update.
void TfrmMainForm::tmrShowMsgTimer() {
    tmrShowMsg.stop();
    wbNavigate->ShowNoti(QStringLiteral("noacceptclientmessage"), FMessageCounts[kNoAcceptClients]);
    wbNavigate->ShowNoti(QStringLiteral("companymessage"), FCounters[WM_COMPANY_MESSAGE_COUNT]);
}

// Takes up to 13 whole numbers separated by semicolons. Missing or non-numeric items count as 0
// and surplus ones are ignored: "0;0;3" gives values[2] = 3 and zeros elsewhere, which starts only
// AutoLoadOrder.
void TfrmMainForm::UserMessageCounts(const QString& AText) {
    const QStringList items = AText.split(u';');
    std::array<int, 13> values{};
    for (int i = 0; i < 13; ++i)
        values[static_cast<size_t>(i)] = i < items.size() ? items[i].trimmed().toInt() : 0;
    // Must be worked out before FMessageCounts is overwritten on the next line, or no difference
    // would ever be found.
    const bool changed = values[kCompanyMessages] != FMessageCounts[kCompanyMessages] ||
                         values[kNoAcceptClients] != FMessageCounts[kNoAcceptClients];
    FMessageCounts = values;
    // Written past SetCounter on purpose of timing: the page is not told here but when tmrShowMsg
    // fires.
    FCounters[WM_COMPANY_MESSAGE_COUNT] = values[kCompanyMessages];
    if (MainFormFunc) {
        if (values[2] > 0)
            MainFormFunc->AutoLoadOrder();
        if (values[3] > 0)
            MainFormFunc->AutoLoadJH();
        if (values[4] > 0)
            MainFormFunc->AutoLoadTH();
        if (values[6] > 0)
            MainFormFunc->AutoLoadPruView(false);
        // One count covers both kinds, so the loader is called once for each.
        if (values[7] > 0) {
            MainFormFunc->AutoLoadFactoryORClient(1);
            MainFormFunc->AutoLoadFactoryORClient(2);
        }
        if (values[11] > 0)
            MainFormFunc->LoadPuttJointInfo();
    }
    // Posted to the window as a message with 3 as its first value; only an exact 1 triggers it,
    // unlike the counts above, where anything positive does.
    if (values[9] == 1)
        SendWindowMessage(FHandle, TWindowMessage{WM_APP_EXIT_OR_UPDATE, 3, 0, {}, {}});
    if (changed)
        tmrShowMsg.start();
}

// The move hands the thread to ActiveThreadList, which the exit check goes through.
void TfrmMainForm::LoadHomePageMessages() {
    auto thread = std::make_unique<TMsgCautionThread>();
    ActiveThreadList.Launch(std::move(thread));
}

// ---- counters and the page

void TfrmMainForm::SetCounter(unsigned AMsg, int AValue) {
    const auto& table = CounterTable();
    const auto def =
        std::find_if(table.begin(), table.end(), [AMsg](const TCounterDef& D) { return D.Msg == AMsg; });
    // Returning before FCounters is touched keeps unknown messages from creating entries in it.
    if (def == table.end())
        return;
    // Counters start at 0; the page hears only of changes.
    int& kept = FCounters[AMsg];
    if (kept == AValue)
        return;
    // kept refers to the map entry itself, so this assignment is what stores the value. A first 5
    // is stored and sent on, a second 5 stops at the check above, and a later 0 is sent again to
    // clear the display.
    kept = AValue;
    if (def->Info)
        def->Info->store(AValue);
    const QString key = QString::fromUtf16(def->Key);
    if (def->Noti)
        wbNavigate->ShowNoti(key, AValue);
    else
        wbNavigate->addNumber(key, AValue);
}

// Uses find instead of the index operator, which would insert an entry and is not available on a
// const map; a message not counted yet reads as 0.
int TfrmMainForm::Counter(unsigned AMsg) const {
    const auto kept = FCounters.find(AMsg);
    return kept == FCounters.end() ? 0 : kept->second;
}

// "1" adds the account entries that suit the company type, "0" deletes both, and any other text
// leaves the menu as it is.
void TfrmMainForm::CheckAccountMenu(const QString& ASetting) {
    if (ASetting == u"1") {
        const QString type = LogInInfo.companyType;
        if (IsPublisher(type)) {
            wbNavigate->addChildMenu(QStringLiteral("frmUpCheckAccount"), QStringLiteral("对帐单"),
                                     QStringLiteral("Table_Manager"));
        } else if (IsWholesaler(type)) {
            // A wholesaler stands between the two sides, so it gets a sent entry under the client
            // menu and a received one under the factory menu; the other types get a single entry.
            wbNavigate->addChildMenu(QStringLiteral("frmUpCheckAccount"), QStringLiteral("发送的对帐单"),
                                     QStringLiteral("Client_Table_Manager"));
            wbNavigate->addChildMenu(QStringLiteral("frmLoadCheckAccount"), QStringLiteral("收到的对帐单"),
                                     QStringLiteral("Factory_Table_Manager"));
        } else if (IsRetailStore(type)) {
            wbNavigate->addChildMenu(QStringLiteral("frmLoadCheckAccount"), QStringLiteral("对帐单"),
                                     QStringLiteral("Table_Manager"));
        }
    } else if (ASetting == u"0") {
        wbNavigate->deleteMenu(QStringLiteral("frmUpCheckAccount"));
        wbNavigate->deleteMenu(QStringLiteral("frmLoadCheckAccount"));
    }
}

void TfrmMainForm::wbNavigateDocumentComplete(bool AOk) {
    if (!AOk)
        CreateLogInfoNoSql(QStringLiteral("MainForm"), QStringLiteral("wbNavigateDocumentComplete"),
                           QStringLiteral("导航页"), QStringLiteral("导航页未能加载"));
    // Opened after a failed load too, so that whatever waits on it is not held up by a page that
    // did not come.
    hMutex.Open();
}

// Links that do not parse, and verbs other than click and notis, are ignored; the verb is compared
// without regard to case.
void TfrmMainForm::wbNavigateLink(const QString& AUrl) {
    const auto link = ParseNavigateLink(AUrl);
    if (!link)
        return;
    if (link->Verb.compare(QStringLiteral("click"), Qt::CaseInsensitive) == 0)
        OpenFormByName(link->Argument);
    else if (link->Verb.compare(QStringLiteral("notis"), Qt::CaseInsensitive) == 0)
        NotisClick(link->Argument);
}

// The argument is lower-cased first, so the kinds compared below must be written in lower case. An
// unknown kind does nothing.
void TfrmMainForm::NotisClick(const QString& AArgument) {
    const QString kind = AArgument.toLower();
    if (kind == u"match") {
        OpenModal(QStringLiteral("SetMatchByLoadBook"), QStringLiteral("match"));
    } else if (kind == u"conflict") {
        OpenModal(QStringLiteral("TfrmBookConflictHandler"), QStringLiteral("conflict"));
    } else if (kind == u"invitation") {
        OpenUrl(PlatformPageUrl(QStringLiteral("/logonReceiveInvite.html")));
    } else if (kind == u"companymessage") {
        OpenModal(QStringLiteral("TfrmCompanyMessage"), QStringLiteral("companymessage"));
    } else if (kind == u"noacceptclientmessage") {
        // The dialog answers the number of requests the user handled.
        const int handled =
            OpenModal(QStringLiteral("TfrmNoAcceptClient"), QStringLiteral("noacceptclientmessage"));
        if (handled > 0) {
            // With 5 requests waiting and 2 handled, 3 remain and are shown at once, without
            // waiting for the next UserMessageCounts, which replaces the value.
            FMessageCounts[kNoAcceptClients] -= handled;
            wbNavigate->ShowNoti(QStringLiteral("noacceptclientmessage"), FMessageCounts[kNoAcceptClients]);
            wbNavigate->ShowNoti(QStringLiteral("companymessage"), FCounters[WM_COMPANY_MESSAGE_COUNT]);
        }
    }
}

} // namespace tessaro
