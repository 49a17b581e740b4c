#pragma once

#include "WindowMessageDispatcher.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

/// A window-message dispatcher that records every message instead of delivering it. Install() makes a
/// fresh one the process-wide dispatcher; the guard it returns removes it again.
class RecordingDispatcher : public TWindowMessageDispatcher {
public:
    enum class Kind { Post, Send, SendToForm };
    struct Entry {
        Kind kind;
        THandle target; // 0 for SendToForm
        QString formName;
        TWindowMessage message;
    };

    /// Removes the dispatcher from the process when it goes out of scope.
    class Installation {
    public:
        explicit Installation(std::shared_ptr<RecordingDispatcher> d) : dispatcher(std::move(d)) {}
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;
        ~Installation() { SetWindowMessageDispatcher(nullptr); }
        RecordingDispatcher* operator->() const { return dispatcher.get(); }
        RecordingDispatcher& operator*() const { return *dispatcher; }
        std::shared_ptr<RecordingDispatcher> dispatcher;
    };
    static Installation Install();

    /// What a send returns; 1 unless a test says otherwise.
    void SetResult(std::function<qintptr(const Entry&)> result);

    std::vector<Entry> Entries() const;
    void Clear();

protected:
    bool DoPost(THandle target, const TWindowMessage& message) override;
    qintptr DoSend(THandle target, const TWindowMessage& message) override;
    qintptr DoSendToForm(const QString& formName, const TWindowMessage& message) override;

private:
    qintptr record(Entry entry);

    mutable std::mutex FMutex;
    std::vector<Entry> FEntries;
    std::function<qintptr(const Entry&)> FResult;
};

} // namespace tessaro
