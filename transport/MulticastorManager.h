#pragma once

#include "ComUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

class TMulticastor;
class TCustomMulticastor;

/// The plain request manager: URL-style calls through one plain executor; the executor's result
/// becomes AIsSucess.
class TMulticastorManager {
public:
    TMulticastorManager();
    virtual ~TMulticastorManager();
    TMulticastorManager(const TMulticastorManager&) = delete;
    TMulticastorManager& operator=(const TMulticastorManager&) = delete;

    /// No effect here.
    virtual void SetWorkEvent(const THttpResponseEvent& AEvent);
    virtual void SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent);
    virtual void SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent);
    /// Connection and stall time-outs of every later call.
    virtual void SetTimeouts(const TTransferTimeouts& ATimeouts);
    /// The most bytes one inflated reply may have; larger replies fail as undecodable ones do.
    void SetDecodeLimit(qsizetype ABytes);

    void GetStrRemote(const QString& AUrl, QString& AResultXML, bool& AIsSucess);
    void GetMemoryRemote(const QString& AUrl, QByteArray& AMemory, bool& AIsSucess);
    void PostStrRemote(const QString& AUrl, const QString& AXmlStr, QString& AResultXML, bool& AIsSucess,
                       bool AUpError);
    void PostMultiRemote(const QString& AUrl, const TMultiPartFormData& ADataStrimParam, QString& AResultXML,
                         bool& AIsSucess);

protected:
    std::unique_ptr<TMulticastor> Multicastor;
    THttpResponseEvent OnWork;
    TWriteErrorLogEvent OnWriteErrorLogEvt;
    TWriteMessageLogEvent OnWriteMessageLogEvt;
};

/// The router request manager: signed router calls through one router executor. The application key
/// (default "738291") and the signing secret are settings handed in at start; neither is ever logged.
class TCustomMulticastorManager : public TMulticastorManager {
public:
    TCustomMulticastorManager();
    ~TCustomMulticastorManager() override;

    /// Default progress callback of router calls that bring none; empty clears it.
    void SetWorkEvent(const THttpResponseEvent& AEvent) override;
    void SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent) override;
    void SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent) override;
    void SetTimeouts(const TTransferTimeouts& ATimeouts) override;
    void SetWWW(const QString& AWWW);
    void SetSessionID(const QString& AId);
    void SetFSHA1EncryptEvent(const TSHA1Encrypt& AEvent);
    void SetAppKey(const QString& AAppKey);
    /// Without a secret every router call fails at once with an error-log entry.
    void SetSecret(const QString& ASecret);

    void GetStrRemote(const QString& AMethod, const QString& AParamValueStr, QString& AResultXML,
                      bool& AIsSucess);
    void GetStrRemote(const QString& AMethod, const TParamList& AParams, QString& AResultXML,
                      bool& AIsSucess);
    void GetMemoryRemote(const QString& AMethod, const QString& AParamValueStr, QByteArray& AMemory,
                         bool& AIsSucess);
    void GetMemoryRemote(const QString& AMethod, const TParamList& AParams, QByteArray& AMemory,
                         bool& AIsSucess);
    void PostStrRemote(const QString& AMethod, const QString& AParamValueStr, QString& AResultXML,
                       bool& AIsSucess, bool AUpError);
    void PostStrRemote(const QString& AMethod, const TParamList& AParams, QString& AResultXML,
                       bool& AIsSucess, bool AUpError);
    /// AProgress receives this call's progress only; empty falls back to the SetWorkEvent callback.
    void PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                QStringList& AParamValueList, QString& AResultXML, bool& AIsSucess,
                                bool AUpError, const THttpResponseEvent& AProgress = {});

protected:
    std::unique_ptr<TCustomMulticastor> CustomMulticastor;
    QString FSessionID;
    QString FWWW;
    TSHA1Encrypt FSHA1EncryptEvent;
};

} // namespace tessaro
