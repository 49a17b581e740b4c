/*
 * Routes the program's remote calls to two request managers and keeps the login state that goes
 * with them. Callers go through global slots, which the constructor fills with this object's
 * wrappers and the destructor clears. The slots without "Ex" in their name take a URL and end in
 * FMulticastorManager; the "Ex" ones take a method name with its parameters and end in
 * FCustomMulticastorManager. m_mutex guards the session id, the address and the login name and
 * digest, and is not held while a remote call runs.
 */
#include "ApplicationConsole.h"

#include "GbkCodec.h"
#include "MulticastorManager.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "text/PassDigest.h"

#include <QUrl>
#include <stdexcept>

namespace tessaro {

namespace {

// Gives the router manager one parameter form, whichever of the two the caller used. A text goes
// through SplitParamString; a list is copied pair by pair with the outer blanks cut, so {" id ", "
// 7 "} becomes {"id", "7"}. Pairs are appended and not merged, so repeated names and their order
// are kept.
TParamList toParamList(const TRouterParams& AParams) {
    if (!AParams.IsList())
        return SplitParamString(AParams.Text());
    TParamList list;
    for (const auto& [name, value] : AParams.Items())
        list.append({name.trimmed(), value.trimmed()});
    return list;
}

// The braces hand over the four values by position, so their order must follow the members of the
// target type.
TMultiPartFormData toMimeForm(const TMultiPartFormDataStream& AForm) {
    TMultiPartFormData form;
    for (const TFormDataField& field : AForm)
        form.append({field.Name, field.Data, field.FileName, field.ContentType});
    return form;
}

// Tested once, before a call is handed to a manager; a change of the flag during the call is not
// noticed here.
bool online() {
    return FInternetState.load();
}

} // namespace

// A free function over getPass, so that the router manager can hold its address without depending
// on a console.
void Sha1HexLower(const QString& APass, QString& AEncryptPass) {
    getPass(APass, AEncryptPass);
}

// Both managers are complete before BindSlots runs as the last step, because from then on a call
// through a slot may reach either of them.
TApplicationConsole::TApplicationConsole(const TWriteErrorLogEvent& AErrorLog,
                                         const TWriteMessageLogEvent& AMessageLog)
    : FMulticastorManager(std::make_unique<TMulticastorManager>()) {
    FMulticastorManager->SetOnWriteErrorLogEvt(AErrorLog);
    FMulticastorManager->SetOnWriteMessageLogEvt(AMessageLog);
    FCustomMulticastorManager = std::make_unique<TCustomMulticastorManager>();
    FCustomMulticastorManager->SetOnWriteErrorLogEvt(AErrorLog);
    FCustomMulticastorManager->SetOnWriteMessageLogEvt(AMessageLog);
    FCustomMulticastorManager->SetSessionID(FSessionID);
    FCustomMulticastorManager->SetFSHA1EncryptEvent(&Sha1HexLower);
    BindSlots();
}

// Defined here, where both manager types are complete, as the unique_ptr members need for deleting
// them.
TApplicationConsole::~TApplicationConsole() {
    // The slots must not outlive the object bound into them.
    UnbindSlots();
}

// The lambdas hold a bare this, so they are valid only as long as the console lives. Replies and
// success flags pass through as references and land directly in the caller's variables.
void TApplicationConsole::BindSlots() {
    OnGetStrRemoteEvent = [this](const QString& u, QString& r, bool& ok) { GetStrRemote(u, r, ok); };
    OnGetMemoryRemoteEvent = [this](const QString& u, QByteArray& m, bool& ok) { GetMemoryRemote(u, m, ok); };
    OnPostMultiRemoteEvent = [this](const QString& u, const TMultiPartFormDataStream& f, QString& r,
                                    bool& ok) { PostMultiRemote(u, f, r, ok); };
    OnPostStrRemoteEvent = [this](const QString& u, const QString& x, QString& r, bool& ok, bool up) {
        PostStrRemote(u, x, r, ok, up);
    };
    OnGetStrRemoteEventEx = [this](const QString& m, const TRouterParams& p, QString& r, bool& ok) {
        GetStrRemoteEx(m, p, r, ok);
    };
    OnGetMemoryRemoteEventEx = [this](const QString& m, const TRouterParams& p, QByteArray& mem, bool& ok) {
        GetMemoryRemoteEx(m, p, mem, ok);
    };
    OnPostStrRemoteEventEx = [this](const QString& m, const TRouterParams& p, QString& r, bool& ok, bool up) {
        PostStrRemoteEx(m, p, r, ok, up);
    };
    OnPostStrRemoteByLoargeEventEx = [this](const QString& m, QStringList& n, QStringList& v, QString& r,
                                            bool& ok, bool up, const THttpWorkResponseEvent& progress) {
        PostStrRemoteByLargeEx(m, n, v, r, ok, up, progress);
    };
    // Sessions renewed by a reply check reach the router manager the same way as a login's.
    OnSetSessionIDEvent = [this](const QString& id) { SetSessionID(id); };
}

// Static, because the slots are global: it empties them whichever console bound them.
void TApplicationConsole::UnbindSlots() {
    OnGetStrRemoteEvent = nullptr;
    OnGetMemoryRemoteEvent = nullptr;
    OnPostMultiRemoteEvent = nullptr;
    OnPostStrRemoteEvent = nullptr;
    OnGetStrRemoteEventEx = nullptr;
    OnGetMemoryRemoteEventEx = nullptr;
    OnPostStrRemoteEventEx = nullptr;
    OnPostStrRemoteByLoargeEventEx = nullptr;
    OnSetSessionIDEvent = nullptr;
}

// Replaces the writers given to the constructor. Both managers must get the same pair, or the two
// kinds of call would log to different places.
void TApplicationConsole::SetLogEvents(const TWriteErrorLogEvent& AErrorLog,
                                       const TWriteMessageLogEvent& AMessageLog) {
    FMulticastorManager->SetOnWriteErrorLogEvt(AErrorLog);
    FMulticastorManager->SetOnWriteMessageLogEvt(AMessageLog);
    FCustomMulticastorManager->SetOnWriteErrorLogEvt(AErrorLog);
    FCustomMulticastorManager->SetOnWriteMessageLogEvt(AMessageLog);
}

// Only the router manager gets the keys; the URL-style calls do without them.
void TApplicationConsole::SetServiceKeys(const QString& AAppKey, const QString& ASecret) {
    FCustomMulticastorManager->SetAppKey(AAppKey);
    FCustomMulticastorManager->SetSecret(ASecret);
}

void TApplicationConsole::SetTimeouts(const TTransferTimeouts& ATimeouts) {
    FMulticastorManager->SetTimeouts(ATimeouts);
    FCustomMulticastorManager->SetTimeouts(ATimeouts);
}

void TApplicationConsole::SetDecodeLimit(qsizetype ABytes) {
    FMulticastorManager->SetDecodeLimit(ABytes);
}

// One lock covers all the copies of the id, so two logins at the same time cannot leave the
// manager with one id and the texts with another. The id "A1" makes SessionIDParam
// "&sessionId=A1", and an empty id clears it. The lock is not recursive, so nothing called in here
// may come back into a method that takes it.
void TApplicationConsole::SetSessionID(const QString& AId) {
    std::lock_guard lock(m_mutex);
    FSessionID = AId;
    FCustomMulticastorManager->SetSessionID(AId);
    SessionIDParam = AId.isEmpty() ? QString() : QStringLiteral("&sessionId=%1").arg(AId);
    PublishLogInQuery(AId);
}

// FSessionID and SessionIDParam stay as they are; only the two query texts lose their session
// part. A login therefore calls this first and SetSessionID afterwards, since the other order
// would leave the texts without the new id.
void TApplicationConsole::SetLogInQuery(const QString& AUserName, const QString& APassDigest) {
    std::lock_guard lock(m_mutex);
    FLogInUserName = AUserName;
    FLogInPassDigest = APassDigest;
    PublishLogInQuery(QString());
}

// Copies both under one lock, so that the name and the digest belong to the same login.
void TApplicationConsole::LogInQueryCredentials(QString& AUserName, QString& APassDigest) const {
    std::lock_guard lock(m_mutex);
    AUserName = FLogInUserName;
    APassDigest = FLogInPassDigest;
}

// For "ann", "d1", true and "s9" the result is
// "?userName=ann&password=d1&compress=1&sessionId=s9". The digest and the session id go in as
// given.
QString TApplicationConsole::LogInQuery(const QString& AUserName, const QString& APassDigest, bool ACompress,
                                        const QString& ASessionID) {
    // One arg call with both values replaces the markers in a single pass; with two chained calls
    // a percent sign in the encoded name could be taken for a marker.
    QString query = QStringLiteral("?userName=%1&password=%2").arg(UrlEncoded(AUserName), APassDigest);
    if (ACompress)
        query += QStringLiteral("&compress=1");
    if (!ASessionID.isEmpty())
        query += QStringLiteral("&sessionId=") + ASessionID;
    return query;
}

// The caller must hold m_mutex; taking it here again would deadlock. Publishing is skipped only
// when name and digest are both empty, so one of them alone is enough to rebuild the texts.
void TApplicationConsole::PublishLogInQuery(const QString& ASessionID) {
    // Before any login there is nothing to publish: the texts stay as the caller set them.
    if (FLogInUserName.isEmpty() && FLogInPassDigest.isEmpty())
        return;
    wwwLogInUserOrPass = LogInQuery(FLogInUserName, FLogInPassDigest, false, ASessionID);
    wwwLogInUserOrPassCompress = LogInQuery(FLogInUserName, FLogInPassDigest, true, ASessionID);
}

// Returns a copy made under the lock, which stays valid when another thread sets a new id.
QString TApplicationConsole::SessionID() const {
    std::lock_guard lock(m_mutex);
    return FSessionID;
}

// The manager is updated under the same lock, so FWWW and its address cannot end up from two
// different calls.
void TApplicationConsole::SetWWW(const QString& AAddress) {
    std::lock_guard lock(m_mutex);
    FWWW = AAddress;
    FCustomMulticastorManager->SetWWW(AAddress);
}

QString TApplicationConsole::WWW() const {
    std::lock_guard lock(m_mutex);
    return FWWW;
}

// Offline the caller's flag keeps its old value, so a caller has to set it to false beforehand to
// recognise a call that was not made. The same holds for the wrappers below.
void TApplicationConsole::GetStrRemote(const QString& AUrl, QString& AResultXML, bool& AIsSucess) {
    if (online())
        FMulticastorManager->GetStrRemote(AUrl, AResultXML, AIsSucess);
}

void TApplicationConsole::GetMemoryRemote(const QString& AUrl, QByteArray& AMemory, bool& AIsSucess) {
    if (online())
        FMulticastorManager->GetMemoryRemote(AUrl, AMemory, AIsSucess);
}

// The form is converted inside the online branch, so its fields are not copied for a call that is
// not made.
void TApplicationConsole::PostMultiRemote(const QString& AUrl,
                                          const TMultiPartFormDataStream& ADataStrimParam,
                                          QString& AResultXML, bool& AIsSucess) {
    if (online())
        FMulticastorManager->PostMultiRemote(AUrl, toMimeForm(ADataStrimParam), AResultXML, AIsSucess);
}

void TApplicationConsole::PostStrRemote(const QString& AUrl, const QString& AXmlStr, QString& AResultXML,
                                        bool& AIsSucess, bool AUpError) {
    if (online())
        FMulticastorManager->PostStrRemote(AUrl, AXmlStr, AResultXML, AIsSucess, AUpError);
}

// Runs without m_mutex, as the other wrappers do, so a reply check that renews the session during
// the call can enter SetSessionID without blocking on its own thread.
void TApplicationConsole::GetStrRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr,
                                         QString& AResultXML, bool& AIsSucess) {
    if (online())
        FCustomMulticastorManager->GetStrRemote(AMethod, toParamList(AParamValueStr), AResultXML, AIsSucess);
}

void TApplicationConsole::GetMemoryRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr,
                                            QByteArray& AMemory, bool& AIsSucess) {
    if (online())
        FCustomMulticastorManager->GetMemoryRemote(AMethod, toParamList(AParamValueStr), AMemory, AIsSucess);
}

void TApplicationConsole::PostStrRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr,
                                          QString& AResultXML, bool& AIsSucess, bool AUpError) {
    if (online())
        FCustomMulticastorManager->PostStrRemote(AMethod, toParamList(AParamValueStr), AResultXML, AIsSucess,
                                                 AUpError);
}

// The names and values go on as two separate lists, without the trimming of toParamList, and by
// non-const reference, so the manager works on the caller's own lists.
void TApplicationConsole::PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                                 QStringList& AParamValueList, QString& AResultXML,
                                                 bool& AIsSucess, bool AUpError,
                                                 const THttpWorkResponseEvent& AResponseProgress) {
    if (online())
        FCustomMulticastorManager->PostStrRemoteByLargeEx(AMethod, AParamNameList, AParamValueList,
                                                          AResultXML, AIsSucess, AUpError, AResponseProgress);
}

} // namespace tessaro
