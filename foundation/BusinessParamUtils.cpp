/*
 * Adds named values to request parameters and defines the process-wide remote-call and log hooks,
 * which start out unassigned.
 */
#include "BusinessParamUtils.h"

namespace tessaro {

TRouterParams& TRouterParams::Add(const QString& AName, const QString& AValue) {
    // The first pair discards any plain text and switches to list form; later pairs append in call
    // order, repeated names included.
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

std::atomic<bool> FInternetState{true};
TWriteErrorLogEvent OnWriteErrorLogEvt;
TWriteMessageLogEvent OnWriteMessageLogEvt;
QString DBIDValue;
TClientERPType ClientERPType = TClientERPType::None;

} // namespace tessaro
