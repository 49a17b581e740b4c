/*
 * Holds the hooks and shared state behind platform traffic and serialises changes of the session
 * id.
 */
#include "platform/BusinessParamUtils.h"

#include "logs/uFunctionUitls_Log.h"

#include <mutex>

namespace tessaro {

// The first pair drops any text given before; after that, pairs pile up in call order and repeated
// names are kept.
TRouterParams& TRouterParams::Add(const QString& AName, const QString& AValue) {
    if (!m_isList) {
        m_text.clear();
        m_isList = true;
    }
    m_items.append({AName, AValue});
    return *this;
}

TGetStrRemoteEvent OnGetStrRemoteEvent;
TGetMemoryRemoteEvent OnGetMemoryRemoteEvent;
TPostStrRemoteEvent OnPostStrRemoteEvent;
TPostMultiRemoteEvent OnPostMultiRemoteEvent;
TGetStrRemoteEventEx OnGetStrRemoteEventEx;
TGetMemoryRemoteEventEx OnGetMemoryRemoteEventEx;
TPostStrRemoteEventEx OnPostStrRemoteEventEx;
TPostStrRemoteLargeEventEx OnPostStrRemoteByLoargeEventEx;

TSetSessionIDEvent OnSetSessionIDEvent;
TShowMessageEvent OnShowMessageEvent;

namespace {
// A function-local static is built on first use, so the lock also works for calls made while other
// globals are still being set up.
std::mutex& sessionMutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

void ChangeSessionID(const QString& AId) {
    std::lock_guard lock(sessionMutex());
    LogInInfo.sessionId = AId;
    // The hook runs with the mutex held, so it must not call CurrentSessionID or either Change
    // function, which would lock it again.
    if (OnSetSessionIDEvent)
        OnSetSessionIDEvent(AId);
}

QString CurrentSessionID() {
    std::lock_guard lock(sessionMutex());
    return LogInInfo.sessionId;
}

void ChangeLogInInfo(const TLogInInfo& AInfo) {
    std::lock_guard lock(sessionMutex());
    LogInInfo = AInfo;
    if (OnSetSessionIDEvent)
        OnSetSessionIDEvent(AInfo.sessionId);
}

std::atomic<bool> FInternetState{true};
TWriteErrorLogEvent OnWriteErrorLogEvt = WriteErrorLogEvent;
TWriteMessageLogEvent OnWriteMessageLogEvt = WriteMessageLogEvent;
TSharedText DBIDValue;
TClientERPType ClientERPType = TClientERPType::None;

} // namespace tessaro
