/*
 * Two request managers hand each call to an executor they own and turn its bool result into the
 * AIsSucess out parameter. The plain manager takes whole addresses, while the router manager takes
 * a method name with parameters. The router manager derives from the plain one, so it holds both
 * executors, and its overridden setters address the router executor. Encoding, attempts and error
 * logging are left to the executors.
 */
#include "MulticastorManager.h"

#include "UnMulticastor.h"

namespace tessaro {

TMulticastorManager::TMulticastorManager() : Multicastor(std::make_unique<TMulticastor>()) {
    // OnWork is still empty here, and the plain executor ignores the callback in any case, so
    // plain calls report no progress.
    Multicastor->SetWorkEvent(OnWork);
}

// Defined here because the header only forward-declares the executor, and unique_ptr needs the
// complete type to delete it.
TMulticastorManager::~TMulticastorManager() = default;

void TMulticastorManager::SetWorkEvent(const THttpResponseEvent&) {}

// The executor works from its own copy, so changing the protected field alone has no effect on
// logging. An empty callback turns the error log off.
void TMulticastorManager::SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent) {
    OnWriteErrorLogEvt = AEvent;
    Multicastor->SetOnWriteErrorLogEvt(AEvent);
}

void TMulticastorManager::SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent) {
    OnWriteMessageLogEvt = AEvent;
    Multicastor->SetOnWriteMessageLogEvt(AEvent);
}

// The executor copies the time-outs when a call starts, so a call under way keeps its old values
// for its remaining attempts.
void TMulticastorManager::SetTimeouts(const TTransferTimeouts& ATimeouts) {
    Multicastor->SetTimeouts(ATimeouts);
}

void TMulticastorManager::SetDecodeLimit(qsizetype ABytes) {
    Multicastor->SetDecodeLimit(ABytes);
}

// A failed call overwrites AResultXML too, with the failure text instead of a reply, so test
// AIsSucess before parsing it.
void TMulticastorManager::GetStrRemote(const QString& AUrl, QString& AResultXML, bool& AIsSucess) {
    AIsSucess = Multicastor->GetStringToRemote(AUrl, AResultXML);
}

// The bytes are neither inflated nor converted to text. After a failure AMemory is empty, whatever
// it held before.
void TMulticastorManager::GetMemoryRemote(const QString& AUrl, QByteArray& AMemory, bool& AIsSucess) {
    AIsSucess = Multicastor->GetStreamToRemote(AUrl, AMemory);
}

// Unlike GetStrRemote, a failed post leaves AResultXML as it was, so only AIsSucess tells whether
// the text belongs to this call.
void TMulticastorManager::PostStrRemote(const QString& AUrl, const QString& AXmlStr, QString& AResultXML,
                                        bool& AIsSucess, bool AUpError) {
    AIsSucess = Multicastor->PostStringToRemote(AUrl, AXmlStr, AResultXML, AUpError);
}

// The form goes out as the caller built it, without the encoding that PostStrRemote applies to its
// text. AUpError is missing because the executor passes true itself.
void TMulticastorManager::PostMultiRemote(const QString& AUrl, const TMultiPartFormData& ADataStrimParam,
                                          QString& AResultXML, bool& AIsSucess) {
    AIsSucess = Multicastor->PostStreamToRemote(AUrl, ADataStrimParam, AResultXML);
}

TCustomMulticastorManager::TCustomMulticastorManager()
    : CustomMulticastor(std::make_unique<TCustomMulticastor>()) {
    // The fields are default-built before this body runs, so the executor starts with an empty
    // session id and no signature callback.
    CustomMulticastor->SetSessionId(FSessionID);
    CustomMulticastor->SetFSHA1EncryptEvent(FSHA1EncryptEvent);
}

TCustomMulticastorManager::~TCustomMulticastorManager() = default;

void TCustomMulticastorManager::SetWorkEvent(const THttpResponseEvent& AEvent) {
    OnWork = AEvent;
    CustomMulticastor->SetWorkEvent(AEvent);
}

void TCustomMulticastorManager::SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent) {
    OnWriteErrorLogEvt = AEvent;
    CustomMulticastor->SetOnWriteErrorLogEvt(AEvent);
}

void TCustomMulticastorManager::SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent) {
    OnWriteMessageLogEvt = AEvent;
    CustomMulticastor->SetOnWriteMessageLogEvt(AEvent);
}

void TCustomMulticastorManager::SetTimeouts(const TTransferTimeouts& ATimeouts) {
    CustomMulticastor->SetTimeouts(ATimeouts);
}

void TCustomMulticastorManager::SetWWW(const QString& AWWW) {
    FWWW = AWWW;
    CustomMulticastor->SetWWW(AWWW);
}

void TCustomMulticastorManager::SetSessionID(const QString& AId) {
    FSessionID = AId;
    CustomMulticastor->SetSessionId(AId);
}

void TCustomMulticastorManager::SetFSHA1EncryptEvent(const TSHA1Encrypt& AEvent) {
    FSHA1EncryptEvent = AEvent;
    CustomMulticastor->SetFSHA1EncryptEvent(AEvent);
}

// No copy stays in the manager; the key goes straight to the executor.
void TCustomMulticastorManager::SetAppKey(const QString& AAppKey) {
    CustomMulticastor->SetAppKey(AAppKey);
}

void TCustomMulticastorManager::SetSecret(const QString& ASecret) {
    CustomMulticastor->SetSecret(ASecret);
}

// The router overloads hide the inherited address-based ones of the same name, so on a router
// manager those need the TMulticastorManager:: qualifier.
void TCustomMulticastorManager::GetStrRemote(const QString& AMethod, const QString& AParamValueStr,
                                             QString& AResultXML, bool& AIsSucess) {
    AIsSucess = CustomMulticastor->GetStrRemote(AMethod, AParamValueStr, AResultXML);
}

void TCustomMulticastorManager::GetStrRemote(const QString& AMethod, const TParamList& AParams,
                                             QString& AResultXML, bool& AIsSucess) {
    AIsSucess = CustomMulticastor->GetStrRemote(AMethod, AParams, AResultXML);
}

void TCustomMulticastorManager::GetMemoryRemote(const QString& AMethod, const QString& AParamValueStr,
                                                QByteArray& AMemory, bool& AIsSucess) {
    AIsSucess = CustomMulticastor->GetMemoryRemote(AMethod, AParamValueStr, AMemory);
}

void TCustomMulticastorManager::GetMemoryRemote(const QString& AMethod, const TParamList& AParams,
                                                QByteArray& AMemory, bool& AIsSucess) {
    AIsSucess = CustomMulticastor->GetMemoryRemote(AMethod, AParams, AMemory);
}

void TCustomMulticastorManager::PostStrRemote(const QString& AMethod, const QString& AParamValueStr,
                                              QString& AResultXML, bool& AIsSucess, bool AUpError) {
    AIsSucess = CustomMulticastor->PostStrRemote(AMethod, AParamValueStr, AResultXML, AUpError);
}

void TCustomMulticastorManager::PostStrRemote(const QString& AMethod, const TParamList& AParams,
                                              QString& AResultXML, bool& AIsSucess, bool AUpError) {
    AIsSucess = CustomMulticastor->PostStrRemote(AMethod, AParams, AResultXML, AUpError);
}

// Both lists are passed on by reference, so entries the executor appends show up in the caller's
// own lists.
void TCustomMulticastorManager::PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                                       QStringList& AParamValueList, QString& AResultXML,
                                                       bool& AIsSucess, bool AUpError,
                                                       const THttpResponseEvent& AProgress) {
    AIsSucess = CustomMulticastor->PostStrRemoteByLargeEx(AMethod, AParamNameList, AParamValueList,
                                                          AResultXML, AUpError, AProgress);
}

} // namespace tessaro
