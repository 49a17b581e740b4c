#pragma once

#include "platform/BusinessParamUtils.h"

#include <QString>
#include <memory>
#include <mutex>

namespace tessaro {

class TMulticastorManager;
class TCustomMulticastorManager;
struct TTransferTimeouts;

/// SHA-1 of the GBK bytes of APass as 40 lower-case hexadecimal digits.
void Sha1HexLower(const QString& APass, QString& AEncryptPass);

/// The composition root of the transport: owns the two request managers and binds its wrappers into the
/// remote-call slots for as long as it lives. Every wrapper returns at once, touching neither the reply
/// nor the success flag, while FInternetState is false.
class TApplicationConsole {
public:
    /// The log writers may be given later with SetLogEvents.
    explicit TApplicationConsole(const TWriteErrorLogEvent& AErrorLog = {},
                                 const TWriteMessageLogEvent& AMessageLog = {});
    /// Unbinds the slots, then frees both managers.
    ~TApplicationConsole();
    TApplicationConsole(const TApplicationConsole&) = delete;
    TApplicationConsole& operator=(const TApplicationConsole&) = delete;

    /// Hands the log manager's writers to both request managers.
    void SetLogEvents(const TWriteErrorLogEvent& AErrorLog, const TWriteMessageLogEvent& AMessageLog);
    /// The application key and signing secret of the service settings; never logged.
    void SetServiceKeys(const QString& AAppKey, const QString& ASecret);
    void SetTimeouts(const TTransferTimeouts& ATimeouts);
    /// The most bytes one inflated URL-style reply may have (the router replies are not compressed).
    void SetDecodeLimit(qsizetype ABytes);

    /// Keeps the session id and updates the router manager, SessionIDParam and the two login query
    /// texts together.
    void SetSessionID(const QString& AId);
    /// The user name and password digest of the login query texts; rebuilds them without a session
    /// part, which the next SetSessionID adds.
    void SetLogInQuery(const QString& AUserName, const QString& APassDigest);
    void LogInQueryCredentials(QString& AUserName, QString& APassDigest) const;
    /// "?userName=<u>&password=<d>" (+ "&compress=1" when ACompress) + "&sessionId=<id>" when there is
    /// one; the user name percent-encoded, so that it cannot add a parameter.
    static QString LogInQuery(const QString& AUserName, const QString& APassDigest, bool ACompress,
                              const QString& ASessionID);
    QString SessionID() const;
    /// Keeps the platform base address and hands it to the router manager.
    void SetWWW(const QString& AAddress);
    QString WWW() const;

    void GetStrRemote(const QString& AUrl, QString& AResultXML, bool& AIsSucess);
    void GetMemoryRemote(const QString& AUrl, QByteArray& AMemory, bool& AIsSucess);
    void PostMultiRemote(const QString& AUrl, const TMultiPartFormDataStream& ADataStrimParam,
                         QString& AResultXML, bool& AIsSucess);
    void PostStrRemote(const QString& AUrl, const QString& AXmlStr, QString& AResultXML, bool& AIsSucess,
                       bool AUpError);
    void GetStrRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr, QString& AResultXML,
                        bool& AIsSucess);
    void GetMemoryRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr, QByteArray& AMemory,
                           bool& AIsSucess);
    void PostStrRemoteEx(const QString& AMethod, const TRouterParams& AParamValueStr, QString& AResultXML,
                         bool& AIsSucess, bool AUpError);
    /// AResponseProgress reports this call's progress only.
    void PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                QStringList& AParamValueList, QString& AResultXML, bool& AIsSucess,
                                bool AUpError, const THttpWorkResponseEvent& AResponseProgress);

private:
    void BindSlots();
    static void UnbindSlots();

    std::unique_ptr<TMulticastorManager> FMulticastorManager;
    std::unique_ptr<TCustomMulticastorManager> FCustomMulticastorManager;
    mutable std::mutex m_mutex; // guards the session id and the address
    void PublishLogInQuery(const QString& ASessionID);

    QString FSessionID;
    QString FWWW;
    QString FLogInUserName;
    QString FLogInPassDigest;
};

} // namespace tessaro
