/*
 * Starts the background jobs of the main window: each launcher builds a thread, sets its options
 * and hands ownership to ActiveThreadList. Guarded launchers go through Launch, which compares
 * captions and refuses a second job of the same kind. Unguarded ones may overlap, and two of them
 * test the stop-all flag themselves. The overrides call their TMainFormBase method first, so that
 * part runs even when the job is then skipped.
 */
#include "CommonFunction.h"
#include "PruViewThread.h"
#include "database/OtherSetTable.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"
#include "uThreadUtils.h"

#include <exception>

namespace tessaro {

// Null until it is assigned, and null again by itself once the controller is destroyed, so users
// must test it.
QPointer<TMainFormFunc> MainFormFunc;

namespace {

// The guarded launch: the caption set here is the one compared by the active-thread list.
void LaunchGuarded(std::unique_ptr<TBaseThread> AThread, const QString& ACaption, const QString& AName = {}) {
    AThread->SetCaption(ACaption);
    if (!AName.isEmpty())
        AThread->SetName(AName);
    // The thread is given away whether or not it is accepted, and the launcher gets no word of a
    // refusal.
    ActiveThreadList.Launch(std::move(AThread));
}

// One thread class serves many jobs: the launcher picks the job through Options, which must be set
// before the thread is moved into the list.
std::unique_ptr<TAutoUpOrLoadThread> JobThread(bool AIsUpStockInfo = false) {
    return std::make_unique<TAutoUpOrLoadThread>(TAutoUpOrLoadOptions{.IsUpStockInfo = AIsUpStockInfo});
}

// The mode selects the work of the thread; this controller uses 3 for the ISBN check and 4 for the
// company information.
std::unique_ptr<TUpDataThread> MaintenanceThread(int AMode) {
    auto thread = std::make_unique<TUpDataThread>();
    thread->DealType = AMode;
    return thread;
}

} // namespace

TMainFormFunc::TMainFormFunc(QObject* AParent) : QObject(AParent) {}

TMainFormFunc::~TMainFormFunc() = default;

void TMainFormFunc::SetMsgCautionThreadFactory(TThreadFactory AFactory) {
    // The member has no lock, so set the factory before launchers can run on other threads.
    FMsgCautionFactory = std::move(AFactory);
}

void TMainFormFunc::AutoUpStock() {
    TMainFormBase::AutoUpStock();
    LaunchGuarded(JobThread(true), QStringLiteral("正在同步图书库存信息"),
                  QStringLiteral("AutoUpStockThread"));
}

void TMainFormFunc::AutoUpBook() {
    TMainFormBase::AutoUpBook();
    // Retail stores do not start this job; the same test stands in the other book and category
    // uploads and in the book service download.
    if (IsRetailStore(LogInInfo.companyType))
        return;
    LaunchGuarded(std::make_unique<TAutoUpBookThread>(), QStringLiteral("正在上传图书"),
                  QStringLiteral("AutoUpBookThread"));
}

void TMainFormFunc::AutoUpBookByJH() {
    TMainFormBase::AutoUpBookByJH();
    if (IsRetailStore(LogInInfo.companyType))
        return;
    LaunchGuarded(std::make_unique<TUpUpdateBookThread>(), QStringLiteral("上传最近到货图书信息"),
                  QStringLiteral("AutoUpBookByJHThread"));
}

void TMainFormFunc::AutoUpBookType() {
    TMainFormBase::AutoUpBookType();
    if (IsRetailStore(LogInInfo.companyType))
        return;
    try {
        // LaunchUnguarded ignores the stop-all flag, so it has to be tested here.
        if (IsStopAllThread.load())
            return;
        auto thread = JobThread();
        thread->Options.IsUpBookType = true;
        // No caption test: a second category upload may run beside the first.
        ActiveThreadList.LaunchUnguarded(std::move(thread));
    } catch (const std::exception& error) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("UpBookTypeAutoThread")),
                           QStringLiteral("tmrUpBookTypeTimer"), QStringLiteral("自动上传图书类型"),
                           FailureText(error), false);
    }
}

void TMainFormFunc::AutoStandBookISBN() {
    TMainFormBase::AutoStandBookISBN();
    // No thread name is passed, so LaunchGuarded leaves the name as the thread has it; the guard
    // depends on the caption alone.
    LaunchGuarded(MaintenanceThread(3), QStringLiteral("正在检查图书ISBN"));
}

void TMainFormFunc::AutoUpPublish() {
    TMainFormBase::AutoUpPublish();
    try {
        // Tested by hand for the same reason as in AutoUpBookType; an earlier job of this kind may
        // still be running when the next one starts.
        if (IsStopAllThread.load())
            return;
        ActiveThreadList.LaunchUnguarded(JobThread());
    } catch (const std::exception& error) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("LoadPublishAutoThread")),
                           QStringLiteral("tmrLoadPublish30Timer"), QStringLiteral("自动下载出版社"),
                           FailureText(error), false);
    }
}

void TMainFormFunc::AutoUpSaleData() {
    TMainFormBase::AutoUpSaleData();
    const QString caption = QStringLiteral("正在同步商业数据信息");
    // A cheap early exit that saves the database query below. It does not replace the guard:
    // another thread could register the same caption in between, so LaunchGuarded checks again in
    // one step.
    if (IsStopAllThread.load() || CheckThreadExists(caption))
        return;
    // Limits the upload to once per server day, going by the stored date. CheckIsDo also answers
    // false when its query fails, and the upload then starts.
    if (CheckIsDo(nullptr, OtherSetKeys::UpSaleData.SetName()))
        return;
    LaunchGuarded(std::make_unique<TUpSaleDataThread>(), caption, QStringLiteral("AutoUpSaleDataThread"));
}

void TMainFormFunc::CheckOtherSet() {
    TMainFormBase::CheckOtherSet();
}

void TMainFormFunc::AutoUpLimitBook() {
    TMainFormBase::AutoUpLimitBook();
    if (IsRetailStore(LogInInfo.companyType))
        return;
    LaunchGuarded(std::make_unique<TUpLimitBookThread>(), QStringLiteral("上传限购书目"),
                  QStringLiteral("AutoUpLimitBookThread"));
}

void TMainFormFunc::AutoLoadDownBook() {
    TMainFormBase::AutoLoadDownBook();
    if (IsRetailStore(LogInInfo.companyType))
        return;
    auto thread = JobThread();
    thread->Options.IsLoadBookData = true;
    LaunchGuarded(std::move(thread), QStringLiteral("正在下载图书服务"),
                  QStringLiteral("AutoLoadDownBookThread"));
}

void TMainFormFunc::AutoLoadMsgCaution() {
    TMainFormBase::AutoLoadMsgCaution();
    if (!FMsgCautionFactory) {
        // exchange returns the previous value, so the first caller sees false and logs, and later
        // ones see true and stay silent, even when two threads arrive together.
        if (!FMsgCautionMissingLogged.exchange(true))
            CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("AutoLoadMsgCaution")),
                               QStringLiteral("TMainFormFunc.AutoLoadMsgCaution"),
                               QStringLiteral("正在下载首页消息"),
                               QStringLiteral("home-page message thread not available"), false);
        return;
    }
    // A factory that returns null starts nothing and logs nothing.
    if (auto thread = FMsgCautionFactory())
        LaunchGuarded(std::move(thread), QStringLiteral("正在下载首页消息"));
}

void TMainFormFunc::AutoSynCompanyInfo() {
    TMainFormBase::AutoSynCompanyInfo();
    // Without a PurviewManager the permission cannot be checked, and the job is skipped as if it
    // were refused.
    if (!PurviewManager || !PurviewManager->CheckHasPDA())
        return;
    LaunchGuarded(MaintenanceThread(4), QStringLiteral("正在同步商家信息"));
}

// This and the next two launchers use the same thread class under different captions, so orders,
// allots and returns can download side by side, but not two of one kind.
void TMainFormFunc::AutoLoadOrder() {
    auto thread = JobThread();
    thread->Options.IsLoadOrderData = true;
    thread->Options.IsShowNoOrderData = false;
    LaunchGuarded(std::move(thread), QStringLiteral("正在下载我收到的报订单"));
}

void TMainFormFunc::AutoLoadJH() {
    auto thread = JobThread();
    thread->Options.IsLoadRationData = true;
    thread->Options.IsShowNoRationData = false;
    LaunchGuarded(std::move(thread), QStringLiteral("正在下载我收到的进货单"));
}

void TMainFormFunc::AutoLoadTH() {
    auto thread = JobThread();
    thread->Options.IsLoadTHData = true;
    thread->Options.IsShowNoTHData = false;
    LaunchGuarded(std::move(thread), QStringLiteral("正在下载我收到的退货单"));
}

void TMainFormFunc::AutoLoadPruView(bool AFlag) {
    // The caption repeats the one set in the TPruViewThread constructor; change both together, as
    // this one overwrites it and is what the guard compares.
    LaunchGuarded(std::make_unique<TPruViewThread>(AFlag ? 1 : 0), QStringLiteral("正在下载权限管理"));
}

void TMainFormFunc::AutoLoadFactoryORClient(int AKind) {
    // Kinds other than 1 share the caption of kind 2 and so block each other, while the thread
    // still receives AKind unchanged.
    const QString caption =
        AKind == 1 ? TLoadFactoryORClientThread::KindCaption(1) : TLoadFactoryORClientThread::KindCaption(2);
    LaunchGuarded(std::make_unique<TLoadFactoryORClientThread>(AKind), caption);
}

void TMainFormFunc::LoadPuttJointInfo() {
    LaunchGuarded(std::make_unique<TLoadPuttJointInfo>(), QStringLiteral("正在同步对接信息"),
                  QStringLiteral("LoadPuttJointInfoThread"));
}

void TMainFormFunc::BookMatchByGreen(const QString& ASupplierId) {
    auto thread = std::make_unique<TBookMatchByGreenThread>();
    thread->SupplierId = ASupplierId;
    // Not compared with running threads, so matches for two suppliers can run at the same time.
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void TMainFormFunc::LoadTableStatus(const QString& AIds, TLoadTableStatusType AKind, THandle AHandle) {
    auto thread = std::make_unique<TLoadTableStatus>();
    thread->StatusType = AKind;
    thread->DocIds = AIds;
    // Set before the launch like the other fields, because the thread may start working as soon as
    // the list has it.
    thread->ReplyHandle = AHandle;
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void TMainFormFunc::B2CLoadBookType(const QString& ABookIds, const QString& AIsbns, THandle AHandle) {
    auto thread = std::make_unique<TB2CLoadBookType>();
    thread->BookIds = ABookIds;
    thread->Isbns = AIsbns;
    thread->ReplyHandle = AHandle;
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

void TMainFormFunc::AutoLoadCompanyMessage() {
    // The job keeps its default options; its own caption stops other jobs of the same thread class
    // from blocking it.
    LaunchGuarded(JobThread(), QStringLiteral("AutoLoadCompanyMessage"),
                  QStringLiteral("AutoLoadCompanyMessage"));
}

void TMainFormFunc::AutoCheckUpdate(THandle AReplyHandle, bool AShowNoUpdate, bool AIsQuiet) {
    auto thread = std::make_unique<TUpdateThread>();
    thread->ReplyHandle = AReplyHandle;
    thread->ShowNoUpdate = AShowNoUpdate;
    thread->IsQuiet = AIsQuiet;
    // Guarded, but no caption is set here, so the guard compares the one TUpdateThread already
    // carries.
    ActiveThreadList.Launch(std::move(thread));
}

bool TMainFormFunc::CheckIsDo(TADOConnection* AConn, const QString& ASetName) {
    try {
        // AConn is not used for this lookup; it serves only to ask for the server date below.
        const QString value = GetOtherSetValue(ASetName).trimmed();
        if (value.isEmpty())
            return false;
        // Text that is not a date counts as not done, just like an empty value.
        const auto done = QVTryStrToDateTime(value);
        if (!done)
            return false;
        // Compares calendar days, not elapsed time: a mark of 23:50 yesterday is out of date at
        // 00:10 today, although only twenty minutes have passed.
        return done->date() == GetServerDate(AConn).date();
    } catch (const std::exception& error) {
        LogFailure(ASetName, QStringLiteral("检查当是否已处理"), error, false);
        return false;
    }
}

} // namespace tessaro
