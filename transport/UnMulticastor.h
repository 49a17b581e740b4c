#pragma once

#include "ComUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro {

class THttpClient;

/// Executor of the platform's URL-style calls: bodies go out as the multipart field "message"
/// (Base64 of gzip), replies come back gzip-compressed. Each call has its own HTTP client and makes up to
/// three attempts; when all fail, one error-log entry is written. Safe to call from several threads.
class TMulticastor {
public:
    TMulticastor();
    virtual ~TMulticastor();
    TMulticastor(const TMulticastor&) = delete;
    TMulticastor& operator=(const TMulticastor&) = delete;

    virtual void SetInterceptor();
    /// No effect here: a plain executor reports no progress.
    virtual void SetWorkEvent(const THttpResponseEvent& AEvent);
    /// Runs the text through the encoders, first to last; empty stays empty.
    virtual QByteArray EncodeManage(const QByteArray& AText);
    /// Runs the text through the decoders, last to first; empty stays empty.
    virtual QByteArray DecodeManage(const QByteArray& AText);

    void SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent);
    void SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent);
    void SetTimeouts(const TTransferTimeouts& ATimeouts);
    /// The most bytes one decode of a reply may give (DefaultDecodeLimit until set); a reply that would
    /// give more fails its attempt like any reply that cannot be decoded.
    void SetDecodeLimit(qsizetype ABytes);

    /// GET; the gunzipped reply becomes AResult. After three failures AResult holds the failure text.
    bool GetStringToRemote(const QString& AUrl, QString& AResult);
    /// GET; the reply bytes as received. AStream is cleared before each attempt.
    bool GetStreamToRemote(const QString& AUrl, QByteArray& AStream);
    /// POST of AXml as the multipart field "message"; the gunzipped reply becomes AResult.
    bool PostStringToRemote(const QString& AUrl, const QString& AXml, QString& AResult, bool AUpError);
    /// POST of the caller's multipart form; the gunzipped reply becomes AResult.
    bool PostStreamToRemote(const QString& AUrl, const TMultiPartFormData& AStream, QString& AResult);

    /// Number of calls in progress.
    int ActiveClientCount() const;

protected:
    /// One attempt; throws on failure. The client is the call's own.
    using TAttempt = std::function<void(THttpClient& AClient)>;
    struct TAttemptsResult {
        bool Success = false;
        QString LastError;   // the exception's message of the last failed attempt
        QString LastFailure; // the failure text that the attempt left, when it names one
    };
    /// Runs up to three attempts on a fresh client and frees it; AProgress empty uses OnWork.
    TAttemptsResult RunAttempts(const TAttempt& AAttempt, const THttpResponseEvent& AProgress);
    /// Writes one error-log entry when the callback is set; AUpError is dropped for socket errors.
    void WriteErrorLog(const QString& AFuncName, const QString& ALogTitle, const QString& ALogMessage,
                       const QString& ALastError, bool AUpError) const;
    THttpResponseEvent WorkEvent() const;
    void StoreWorkEvent(const THttpResponseEvent& AEvent);

    std::vector<std::unique_ptr<TInterceptor>> Encoders;
    std::vector<std::unique_ptr<TInterceptor>> Decoders;
    std::atomic<qsizetype> m_decodeLimit{DefaultDecodeLimit};

private:
    /// The multipart POST both public forms share: attempts, reply decoding and the failure log entry.
    bool PostFormToRemote(const QString& AFuncName, const QString& AUrl, const TMultiPartFormData& AForm,
                          QString& AResult, bool AUpError);

    mutable std::mutex m_mutex; // guards the callbacks, the time-outs and Clients
    THttpResponseEvent OnWork;
    TWriteErrorLogEvent OnWriteErrorLogEvt;
    TWriteMessageLogEvent OnWriteMessageLogEvt;
    TTransferTimeouts m_timeouts;
    std::vector<THttpClient*> Clients;
};

/// Executor of the signed router calls: system parameters, sorted call parameters and an upper-case SHA-1
/// signature wrapped in the application secret; UTF-8 requests and replies without compression.
class TCustomMulticastor : public TMulticastor {
public:
    static constexpr const char* DefaultAppKey = "738291";

    TCustomMulticastor();
    ~TCustomMulticastor() override;

    void SetInterceptor() override;
    /// Default progress callback of calls that bring none of their own; empty clears it.
    void SetWorkEvent(const THttpResponseEvent& AEvent) override;
    void SetFSHA1EncryptEvent(const TSHA1Encrypt& AEvent);
    void SetSessionId(const QString& ASessionId);
    void SetWWW(const QString& AWWW);
    void SetAppKey(const QString& AAppKey);
    void SetSecret(const QString& ASecret);
    QString SessionId() const;
    QString WWW() const;
    QString AppKey() const;

    bool GetStrRemote(const QString& AMethod, const TParamList& AParams, QString& AResultXML);
    bool GetStrRemote(const QString& AMethod, const QString& AParamValueStr, QString& AResultXML);
    /// Reply bytes as received; AMemory is cleared before each attempt.
    bool GetMemoryRemote(const QString& AMethod, const TParamList& AParams, QByteArray& AMemory);
    bool GetMemoryRemote(const QString& AMethod, const QString& AParamValueStr, QByteArray& AMemory);
    /// Parameters in the address, the body "&sign=...".
    bool PostStrRemote(const QString& AMethod, const TParamList& AParams, QString& AResultXML, bool AUpError);
    bool PostStrRemote(const QString& AMethod, const QString& AParamValueStr, QString& AResultXML,
                       bool AUpError);
    /// Every parameter as a form field. The lists come back with "method", "sessionId" and "msgFormat"
    /// appended once. AProgress reports this call's progress only.
    bool PostStrRemoteByLargeEx(const QString& AMethod, QStringList& AParamNameList,
                                QStringList& AParamValueList, QString& AResultXML, bool AUpError,
                                const THttpResponseEvent& AProgress = {});

    /// Signature of a parameter string (the system parameters included by the caller).
    QString GetSign(const QString& AParamStr);
    /// Signature of parameter pairs.
    QString GetSign(const TParamList& AParams);
    /// Signature of two parallel lists.
    QString GetSign(const QStringList& AParamNameList, const QStringList& AParamValueList);

    /// The address of a call without its signature (base address and sorted, percent-encoded query).
    QString RouterAddress(const QString& AMethod, const TParamList& AParams) const;

private:
    struct TSettings {
        QString AppKey, SessionId, WWW;
    };
    TSettings Settings() const;
    TParamList SystemParams(const TSettings& ASettings, const QString& AMethod) const;
    QByteArray BaseAddress(const TSettings& ASettings, const QString& AMethod) const;
    QByteArray RouterAddress(const TSettings& ASettings, const QString& AMethod,
                             const TParamList& AParams) const;
    bool CheckSecret(const QString& AFuncName, const QString& ALogTitle, const QString& AMethod) const;
    QByteArray SignedAddressAndSign(const QString& AMethod, const TParamList& AParams, QByteArray& ASign);
    QString SignChainFromText(const QString& ASigningText);

    TParamSort* ParamSort = nullptr; // the four interceptors are owned by the encoder chain
    TSecretKey* SecretKey = nullptr;
    TSHA1Interceptor* SHA1Interceptor = nullptr;
    TStringUpCase* StringUpCase = nullptr;

    mutable std::mutex m_settingsMutex;
    TSHA1Encrypt OnSHA1Encrypt;
    QString m_sessionId;
    QString m_www;
    QString m_appKey = QString::fromLatin1(DefaultAppKey);
};

} // namespace tessaro
