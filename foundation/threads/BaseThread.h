#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

/// Base of the worker threads. Created suspended; Start runs BeforeExecute, Execute (which runs Run once
/// when CheckThreadRun allows), AfterExecute and Cleanup on the new thread. An exception escaping them is
/// logged by DoException and the thread ends normally. Run polls Terminated() between its steps.
class TBaseThread : public QThread {
public:
    TBaseThread();
    /// Waits for a thread that still runs (a running thread object is never freed).
    ~TBaseThread() override;

    /// Shown in the list of running tasks and compared by CheckThreadExists.
    QString Caption() const;
    void SetCaption(const QString& ACaption);
    /// Names the thread in its error-log entries.
    QString Name() const;
    void SetName(const QString& AName);

    /// True from Start until the run has ended.
    bool IsLive() const { return FLive.load(); }
    bool Terminated() const { return FTerminated.load(); }

    virtual void Start();
    /// Asks the thread to end and tells it so (DoStopped).
    virtual void Stop();
    /// Asks the thread to end.
    virtual void Terminate();
    /// Asks the thread to end and waits at most ATimeoutMs (negative: without bound); true once it has
    /// ended. A wait on the GUI thread keeps serving the sends of workers meanwhile.
    virtual bool TerminateAndWaitFor(int ATimeoutMs = -1);

protected:
    /// Called on the thread once the run has ended.
    virtual void DoTerminate() {}
    virtual void Execute();
    /// Whether Execute may run Run.
    virtual bool CheckThreadRun() { return !Terminated(); }
    /// Writes the error-log entry of a failed run.
    virtual void DoException(const QString& AMessage);
    virtual void DoStopped() {}
    /// The thread's work.
    virtual void Run() {}
    virtual void AfterRun() {}
    virtual void AfterExecute() {}
    virtual void BeforeExecute() {}
    virtual void BeforeRun() {}
    virtual void Cleanup() {}

private:
    void run() final;

    mutable std::mutex FTextMutex;
    QString FCaption;
    QString FName;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FLive{false};
};

/// Waits for the thread to end, at most ATimeoutMs (negative: without bound), serving pending sends of
/// other threads to this thread's windows meanwhile; true once it has ended.
bool WaitForThread(QThread& AThread, int ATimeoutMs);

/// The running background tasks. It owns every thread handed to it and frees each once it has ended.
class TActiveThreadList {
public:
    TActiveThreadList() = default;
    /// Stops the remaining threads and waits for them with a bound; one that still runs is left alive.
    ~TActiveThreadList();
    TActiveThreadList(const TActiveThreadList&) = delete;
    TActiveThreadList& operator=(const TActiveThreadList&) = delete;

    /// The launch rule: refused (the thread is freed unstarted, nullptr) while IsStopAllThread is set or
    /// a live thread has the same caption; otherwise listed and started in one step.
    TBaseThread* Launch(std::unique_ptr<TBaseThread> AThread);
    /// Lists and starts the thread without the launch rule.
    TBaseThread* LaunchUnguarded(std::unique_ptr<TBaseThread> AThread);
    /// True when a listed thread with that caption is live.
    bool CheckThreadExists(const QString& ACaption);
    /// The listed threads that have not ended.
    std::vector<std::shared_ptr<TBaseThread>> Snapshot();
    int Count();
    /// Stops every listed thread and waits for them, at most ATimeoutMs in all; true when all ended.
    bool StopAllAndWait(int ATimeoutMs);
    /// Frees the threads that have ended.
    void Purge();
    /// Called with each thread the list accepts, under its lock, just before the thread starts.
    void SetLaunchHook(std::function<void(TBaseThread&)> AHook);

private:
    void PurgeLocked();

    std::mutex FMutex;
    std::vector<std::shared_ptr<TBaseThread>> FThreads;
    std::function<void(TBaseThread&)> FLaunchHook;
};

extern TActiveThreadList ActiveThreadList;

/// ActiveThreadList.CheckThreadExists.
bool CheckThreadExists(const QString& ACaption);

} // namespace tessaro
