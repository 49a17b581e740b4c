/*
 * Sends plain GET and multipart POST calls, decodes their replies and retries them on failure.
 * Each public call wraps its request in a lambda for RunAttempts, which owns the HTTP client and
 * turns exceptions into a result. Text passes through the encoder chain on the way out and the
 * decoder chain on the way back. One mutex guards the callbacks, the time-outs and the client
 * list, but not the chains, so rebuild those only while no call is running.
 */
#include "UnMulticastor.h"

#include "GbkCodec.h"
#include "HttpClient.h"

#include <algorithm>
#include <exception>

namespace tessaro {

namespace {

const QString kDownloadTitle = QStringLiteral("下载报文数据");
const QString kUploadTitle = QStringLiteral("上传报文数据");
constexpr qsizetype kRawReplyChars = 1000;

// Decoding comes before the cut, so a multi-byte character is never split: a reply of 1500
// two-byte characters gives the first 1000 characters, not 1000 bytes. The input is the reply as
// received, still compressed if the server compressed it.
QString rawReplyHead(const QByteArray& raw) {
    return Gbk::decode(raw).left(kRawReplyChars);
}

} // namespace

TMulticastor::TMulticastor() {
    // An override is not reached from a base constructor, so a derived executor has to build its
    // own chains.
    TMulticastor::SetInterceptor();
}

TMulticastor::~TMulticastor() = default;

void TMulticastor::SetInterceptor() {
    // Clearing first lets a repeated call rebuild the chains instead of doubling them. It also
    // destroys the old interceptors, so raw pointers to them become invalid.
    Encoders.clear();
    Decoders.clear();
    // Order matters: the text is compressed first, then made printable for the form field. Replies
    // lack that second layer, so the decoder chain holds the compressor alone.
    Encoders.push_back(std::make_unique<TCompress>());
    Encoders.push_back(std::make_unique<TEncorDecCtrl>());
    Decoders.push_back(std::make_unique<TCompress>());
    // New decoders do not know a limit set earlier, so it is applied again.
    for (const auto& decoder : Decoders)
        decoder->SetDecodeLimit(m_decodeLimit);
}

void TMulticastor::SetWorkEvent(const THttpResponseEvent&) {}

QByteArray TMulticastor::EncodeManage(const QByteArray& AText) {
    if (AText.isEmpty())
        return {};
    QByteArray text = AText;
    for (const auto& encoder : Encoders)
        text = encoder->EncodeOutString(text);
    return text;
}

QByteArray TMulticastor::DecodeManage(const QByteArray& AText) {
    if (AText.isEmpty())
        return {};
    QByteArray text = AText;
    // Reverse order undoes a chain listed in encoding order: with decoders A and B, B runs first
    // and A gets its output.
    for (auto it = Decoders.rbegin(); it != Decoders.rend(); ++it)
        text = (*it)->DecodeOutString(text);
    return text;
}

void TMulticastor::SetOnWriteErrorLogEvt(const TWriteErrorLogEvent& AEvent) {
    std::lock_guard lock(m_mutex);
    OnWriteErrorLogEvt = AEvent;
}

void TMulticastor::SetOnWriteMessageLogEvt(const TWriteMessageLogEvent& AEvent) {
    std::lock_guard lock(m_mutex);
    OnWriteMessageLogEvt = AEvent;
}

void TMulticastor::SetTimeouts(const TTransferTimeouts& ATimeouts) {
    std::lock_guard lock(m_mutex);
    m_timeouts = ATimeouts;
}

void TMulticastor::SetDecodeLimit(qsizetype ABytes) {
    // The value is kept as well as passed on, because SetInterceptor needs it for the decoders it
    // creates later.
    m_decodeLimit = ABytes;
    for (const auto& decoder : Decoders)
        decoder->SetDecodeLimit(ABytes);
}

// Counts calls, not attempts: two threads inside RunAttempts give 2, even if one is on its third
// try.
int TMulticastor::ActiveClientCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(Clients.size());
}

// Returns a copy, so the callback can run without the mutex being held.
THttpResponseEvent TMulticastor::WorkEvent() const {
    std::lock_guard lock(m_mutex);
    return OnWork;
}

void TMulticastor::StoreWorkEvent(const THttpResponseEvent& AEvent) {
    std::lock_guard lock(m_mutex);
    OnWork = AEvent;
}

TMulticastor::TAttemptsResult TMulticastor::RunAttempts(const TAttempt& AAttempt,
                                                        const THttpResponseEvent& AProgress) {
    TTransferTimeouts timeouts;
    {
        std::lock_guard lock(m_mutex);
        timeouts = m_timeouts;
    }
    // WorkEvent locks the same non-recursive mutex, so this line must stay outside the locked
    // block above or the call would deadlock.
    THttpClient client(timeouts, AProgress ? AProgress : WorkEvent());
    {
        std::lock_guard lock(m_mutex);
        Clients.push_back(&client);
    }
    TAttemptsResult result;
    // Stops at the first success and does not pause between tries. If the first try fails and the
    // second succeeds, LastError still holds the first message, so callers must check Success.
    for (int attempt = 0; attempt < 3 && !result.Success; ++attempt) {
        try {
            AAttempt(client);
            result.Success = true;
        } catch (const std::exception& e) {
            result.LastError = QString::fromUtf8(e.what());
        }
    }
    // Reported once per call, after failure too, and before the client leaves the list, so the
    // call still counts as active during the callback.
    client.ReportEnd();
    {
        std::lock_guard lock(m_mutex);
        // The list holds plain pointers to a local object, so the entry must go before the client
        // is destroyed on return.
        Clients.erase(std::remove(Clients.begin(), Clients.end(), &client), Clients.end());
    }
    return result;
}

void TMulticastor::WriteErrorLog(const QString& AFuncName, const QString& ALogTitle,
                                 const QString& ALogMessage, const QString& ALastError, bool AUpError) const {
    TWriteErrorLogEvent event;
    {
        std::lock_guard lock(m_mutex);
        // The callback is copied and then run unlocked, so a handler may call this object's
        // setters without deadlocking.
        event = OnWriteErrorLogEvt;
    }
    if (!event)
        return;
    // The match ignores case: with "Socket error" as the last error, an AUpError of true is passed
    // on as false.
    const bool upError = ALastError.toLower().contains(QLatin1String("socket")) ? false : AUpError;
    bool written = false;
    event(AFuncName, AFuncName, ALogTitle, ALogMessage, upError, written);
}

bool TMulticastor::GetStringToRemote(const QString& AUrl, QString& AResult) {
    const QString shownUrl = MaskUrl(AUrl);
    QString failure;
    QString reply;
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) {
            // Declared outside the try so the handler can quote it: empty if the request itself
            // failed, the received bytes if decoding failed.
            QByteArray raw;
            try {
                raw = client.Get(AUrl.toUtf8());
                reply = Gbk::decode(DecodeManage(raw));
            } catch (const std::exception& e) {
                failure = QStringLiteral("GetStringToRemote,") + kDownloadTitle + ",<" + shownUrl + ">" +
                          rawReplyHead(raw) + QString::fromUtf8(e.what());
                // Without the rethrow RunAttempts would take the attempt for a success and stop
                // retrying.
                throw;
            }
        },
        {});
    if (result.Success) {
        AResult = reply;
        return true;
    }
    AResult = failure;
    WriteErrorLog(QStringLiteral("GetStringToRemote"), kDownloadTitle, "<" + shownUrl + ">" + AResult,
                  result.LastError, true);
    return false;
}

bool TMulticastor::GetStreamToRemote(const QString& AUrl, QByteArray& AStream) {
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) {
            AStream.clear();
            // Writes straight to the caller's buffer with no decoding, so the decode limit plays
            // no part here.
            AStream = client.Get(AUrl.toUtf8());
        },
        {});
    if (result.Success)
        return true;
    WriteErrorLog(QStringLiteral("GetStreamToRemote"), kDownloadTitle,
                  "<" + MaskUrl(AUrl) + ">" + result.LastError, result.LastError, true);
    return false;
}

bool TMulticastor::PostStringToRemote(const QString& AUrl, const QString& AXml, QString& AResult,
                                      bool AUpError) {
    // The text is encoded once, before the first attempt, so each retry sends the same bytes.
    return PostFormToRemote(
        QStringLiteral("PostStringToRemote"), AUrl,
        {{QStringLiteral("message"), EncodeManage(Gbk::encode(AXml)), QString(), QString()}}, AResult,
        AUpError);
}

bool TMulticastor::PostStreamToRemote(const QString& AUrl, const TMultiPartFormData& AStream,
                                      QString& AResult) {
    return PostFormToRemote(QStringLiteral("PostStreamToRemote"), AUrl, AStream, AResult, true);
}

bool TMulticastor::PostFormToRemote(const QString& AFuncName, const QString& AUrl,
                                    const TMultiPartFormData& AForm, QString& AResult, bool AUpError) {
    const QString shownUrl = MaskUrl(AUrl);
    QString failure;
    QString reply;
    const TAttemptsResult result = RunAttempts(
        [&](THttpClient& client) {
            QByteArray raw;
            try {
                raw = client.PostMultipart(AUrl.toUtf8(), AForm);
                // A reply that cannot be decoded fails the attempt like a network error, so the
                // form is posted again and the server may receive it up to three times.
                reply = Gbk::decode(DecodeManage(raw));
            } catch (const std::exception& e) {
                failure = AFuncName + "," + kUploadTitle + ",<" + shownUrl + ">" + rawReplyHead(raw) +
                          QString::fromUtf8(e.what());
                throw;
            }
        },
        {});
    if (result.Success) {
        AResult = reply;
        return true;
    }
    // The failure text goes only to the log; AResult is left untouched, unlike in
    // GetStringToRemote.
    WriteErrorLog(AFuncName, kUploadTitle, failure, result.LastError, AUpError);
    return false;
}

} // namespace tessaro
