/*
 * Runs work on Qt threads through a fixed chain of hooks and keeps the launched threads in a list
 * that owns them. Start leads to run, which calls BeforeExecute, Execute and AfterExecute, then
 * Cleanup and DoTerminate, and sends exceptions from either group to DoException.
 * TActiveThreadList holds shared pointers under one mutex, frees finished threads whenever it is
 * next used, and through Launch refuses a second live thread with the same caption. Stopping is a
 * request by flag, so a wait has to follow where the end matters.
 */
#include "BaseThread.h"

#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "threads/WindowRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

namespace tessaro {

TActiveThreadList ActiveThreadList;

TBaseThread::TBaseThread() = default;

// Destroying a QThread that still runs ends the process, so the destructor asks it to stop and
// waits without a time limit.
TBaseThread::~TBaseThread() {
    if (isRunning()) {
        Terminate();
        wait();
    }
}

// Returns a copy made under the lock, because the list reads captions while other threads may set
// them.
QString TBaseThread::Caption() const {
    const std::lock_guard lock(FTextMutex);
    return FCaption;
}

void TBaseThread::SetCaption(const QString& ACaption) {
    const std::lock_guard lock(FTextMutex);
    FCaption = ACaption;
}

QString TBaseThread::Name() const {
    const std::lock_guard lock(FTextMutex);
    return FName;
}

void TBaseThread::SetName(const QString& AName) {
    const std::lock_guard lock(FTextMutex);
    FName = AName;
}

void TBaseThread::Start() {
    // Set before start(): afterwards, a short thread could already have cleared the flag in run,
    // and it would then stay live for good.
    FLive.store(true);
    start();
}

// Only asks; it does not wait, and DoStopped runs on the calling thread.
void TBaseThread::Stop() {
    Terminate();
    DoStopped();
}

void TBaseThread::Terminate() {
    FTerminated.store(true);
    requestInterruption();
}

bool TBaseThread::TerminateAndWaitFor(int ATimeoutMs) {
    Terminate();
    return WaitForThread(*this, ATimeoutMs);
}

// AfterRun follows even when CheckThreadRun says no, but an exception from Run skips it.
void TBaseThread::Execute() {
    BeforeRun();
    if (CheckThreadRun())
        Run();
    AfterRun();
}

void TBaseThread::DoException(const QString& AMessage) {
    CreateErrorLogInfo(nullptr, LogKey(Name()), Name(), Caption(), AMessage, false);
}

void TBaseThread::run() {
    try {
        BeforeExecute();
        Execute();
        AfterExecute();
    } catch (const std::exception& e) {
        DoException(QString::fromUtf8(e.what()));
    } catch (...) {
        DoException(QStringLiteral("未知错误"));
    }
    // A separate block, so that Cleanup still runs after the work has failed. An exception leaving
    // run would end the process.
    try {
        Cleanup();
        DoTerminate();
    } catch (const std::exception& e) {
        DoException(QString::fromUtf8(e.what()));
    } catch (...) {
        DoException(QStringLiteral("未知错误"));
    }
    // Comes last, so the caption stays taken until cleanup is over. QThread reports the thread as
    // finished only a little later.
    FLive.store(false);
}

// Waits in short slices and serves pending sends between them, so the waiting thread keeps
// answering. A negative timeout waits without limit; with 0 there is still one slice.
bool WaitForThread(QThread& AThread, int ATimeoutMs) {
    const QDeadlineTimer deadline =
        ATimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ATimeoutMs);
    const bool serve = QCoreApplication::instance() != nullptr;
    while (!AThread.wait(serve ? 10 : 100)) {
        if (serve)
            ServePendingSends();
        // Asks once more, because the thread may have ended between the last slice and the
        // deadline.
        if (deadline.hasExpired())
            return AThread.isFinished();
    }
    return true;
}

TActiveThreadList::~TActiveThreadList() {
    StopAllAndWait(5000);
    const std::lock_guard lock(FMutex);
    // A thread that outlived the bound stays alive: freeing a running thread would end the process.
    static auto* const leftRunning = new std::vector<std::shared_ptr<TBaseThread>>();
    for (auto& thread : FThreads)
        if (!thread->isFinished())
            leftRunning->push_back(thread);
    FThreads.clear();
}

// The caption check and the insertion share one lock, so two callers cannot both launch the same
// caption. A refused thread is destroyed without having been started, and the caller gets null.
TBaseThread* TActiveThreadList::Launch(std::unique_ptr<TBaseThread> AThread) {
    if (!AThread)
        return nullptr;
    const std::lock_guard lock(FMutex);
    PurgeLocked();
    if (IsStopAllThread.load())
        return nullptr;
    const QString caption = AThread->Caption();
    // Threads that are no longer live do not block their caption, even if they are still in the
    // list.
    const bool exists = std::any_of(FThreads.begin(), FThreads.end(), [&caption](const auto& thread) {
        return thread->IsLive() && thread->Caption() == caption;
    });
    if (exists)
        return nullptr;
    FThreads.push_back(std::shared_ptr<TBaseThread>(std::move(AThread)));
    // Runs before Start and under the list's lock, so the hook sees the thread before any of its
    // work begins.
    if (FLaunchHook)
        FLaunchHook(*FThreads.back());
    FThreads.back()->Start();
    // The list keeps ownership: once the thread has finished, any later call that purges may free
    // it. Snapshot gives pointers that hold it.
    return FThreads.back().get();
}

// Tests neither the caption nor IsStopAllThread, so duplicates and launches during a general stop
// are possible.
TBaseThread* TActiveThreadList::LaunchUnguarded(std::unique_ptr<TBaseThread> AThread) {
    if (!AThread)
        return nullptr;
    const std::lock_guard lock(FMutex);
    PurgeLocked();
    FThreads.push_back(std::shared_ptr<TBaseThread>(std::move(AThread)));
    if (FLaunchHook)
        FLaunchHook(*FThreads.back());
    FThreads.back()->Start();
    return FThreads.back().get();
}

void TActiveThreadList::SetLaunchHook(std::function<void(TBaseThread&)> AHook) {
    const std::lock_guard lock(FMutex);
    FLaunchHook = std::move(AHook);
}

bool TActiveThreadList::CheckThreadExists(const QString& ACaption) {
    const std::lock_guard lock(FMutex);
    PurgeLocked();
    return std::any_of(FThreads.begin(), FThreads.end(), [&ACaption](const auto& thread) {
        return thread->IsLive() && thread->Caption() == ACaption;
    });
}

std::vector<std::shared_ptr<TBaseThread>> TActiveThreadList::Snapshot() {
    const std::lock_guard lock(FMutex);
    PurgeLocked();
    return FThreads;
}

int TActiveThreadList::Count() {
    const std::lock_guard lock(FMutex);
    PurgeLocked();
    return static_cast<int>(FThreads.size());
}

bool TActiveThreadList::StopAllAndWait(int ATimeoutMs) {
    // Stop and wait outside the lock: an ending thread may launch or look up others.
    const auto threads = Snapshot();
    // All threads are asked first and waited for afterwards, so they wind down side by side.
    for (const auto& thread : threads)
        thread->Stop();
    const QDeadlineTimer deadline(ATimeoutMs);
    bool allEnded = true;
    // One deadline covers them all: with 5000 ms and a first thread that takes 3000, the rest
    // share 2000. The wait stands left of && so that it runs for every thread, even after one has
    // failed to end.
    for (const auto& thread : threads)
        allEnded = WaitForThread(*thread, static_cast<int>(std::max<qint64>(0, deadline.remainingTime()))) &&
                   allEnded;
    Purge();
    return allEnded;
}

void TActiveThreadList::Purge() {
    const std::lock_guard lock(FMutex);
    PurgeLocked();
}

// The caller must hold FMutex. The test is isFinished and not IsLive, because a thread clears its
// live flag while still inside run, and freeing it then would make the destructor wait under the
// lock.
void TActiveThreadList::PurgeLocked() {
    FThreads.erase(std::remove_if(FThreads.begin(), FThreads.end(),
                                  [](const auto& thread) { return thread->isFinished(); }),
                   FThreads.end());
}

bool CheckThreadExists(const QString& ACaption) {
    return ActiveThreadList.CheckThreadExists(ACaption);
}

} // namespace tessaro
