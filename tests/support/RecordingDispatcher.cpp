/*
 * Keeps each posted or sent message in a list, in order of arrival, for a test to read through
 * Entries, which returns a copy. One mutex guards the list and the result function.
 */
#include "RecordingDispatcher.h"

namespace tessaro {

RecordingDispatcher::Installation RecordingDispatcher::Install() {
    auto dispatcher = std::make_shared<RecordingDispatcher>();
    SetWindowMessageDispatcher(dispatcher);
    return Installation(std::move(dispatcher));
}

void RecordingDispatcher::SetResult(std::function<qintptr(const Entry&)> result) {
    const std::lock_guard lock(FMutex);
    FResult = std::move(result);
}

std::vector<RecordingDispatcher::Entry> RecordingDispatcher::Entries() const {
    const std::lock_guard lock(FMutex);
    return FEntries;
}

void RecordingDispatcher::Clear() {
    const std::lock_guard lock(FMutex);
    FEntries.clear();
}

// The result function, if set, runs for posts too, but its value is dropped.
bool RecordingDispatcher::DoPost(THandle target, const TWindowMessage& message) {
    record({Kind::Post, target, {}, message});
    return true;
}

qintptr RecordingDispatcher::DoSend(THandle target, const TWindowMessage& message) {
    return record({Kind::Send, target, {}, message});
}

qintptr RecordingDispatcher::DoSendToForm(const QString& formName, const TWindowMessage& message) {
    return record({Kind::SendToForm, 0, formName, message});
}

qintptr RecordingDispatcher::record(Entry entry) {
    const std::lock_guard lock(FMutex);
    FEntries.push_back(entry);
    // The function runs with FMutex held, so it must not call Entries, Clear or SetResult, which
    // would lock it again.
    return FResult ? FResult(FEntries.back()) : 1;
}

} // namespace tessaro
