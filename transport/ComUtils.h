#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

namespace tessaro {

/// Phase of a progress report: total announced, bytes so far, finished (count 100).
enum class TCountMode { cTatol, cProcess, cEnd };

/// Progress of one HTTP exchange: (sender, TCountMode ordinal, count).
using THttpResponseEvent = std::function<void(void* Sender, int ACountMode, int AWorkCount)>;
/// SHA-1 of a text as hexadecimal digits.
using TSHA1Encrypt = std::function<void(const QString& APass, QString& AEncryptPass)>;
/// Writes one error-log entry; AUpError asks for it to be reported to the platform later.
using TWriteErrorLogEvent =
    std::function<void(const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
                       const QString& ALogMessage, bool AUpError, bool& AResult)>;
/// Writes one message-log entry.
using TWriteMessageLogEvent =
    std::function<void(const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
                       const QString& ALogMessage, bool& AResult)>;

/// One router parameter.
struct TParamItem {
    QString Name;
    QString Value;
    friend bool operator==(const TParamItem&, const TParamItem&) = default;
};
/// Router parameters in call order; values are kept whole, whatever characters they hold.
using TParamList = QList<TParamItem>;

/// Splits a "name=value;name=value" text: empty items are skipped, a value ends at a second "=",
/// an item without "=" is a name with an empty value, names and values are trimmed.
TParamList SplitParamString(const QString& AParamStr);

/// Sorts parameters by name without regard to case; equal names keep their order.
void SortParams(TParamList& AParams);

/// One part of a multipart form built by a caller.
struct TMimePart {
    QString Name;
    QByteArray Data;
    QString FileName;    // empty: a plain field
    QString ContentType; // empty: the client's default
};
/// A multipart form-data body, sent part by part as given.
using TMultiPartFormData = QList<TMimePart>;

/// Connection and stall limits of one HTTP exchange; a stalled transfer is one that moves no byte for
/// StallTimeoutSec seconds, so large transfers still complete while a dead peer is given up.
struct TTransferTimeouts {
    int ConnectTimeoutMs = 30000;
    int StallTimeoutSec = 180;
};

/// The most bytes one inflate or one Base64 decode gives by default: far above any real reply, yet a
/// small compressed reply can never take the machine's memory.
inline constexpr qsizetype DefaultDecodeLimit = qsizetype(64) * 1024 * 1024;

/// A URL with the values of "password" and "sessionId" masked, fit for logs and error texts.
QString MaskUrl(const QString& AUrl);

/// A transform of outgoing or incoming text. Texts are byte strings in the system code page (GBK).
/// The four operations are abstract here; calling one that a subclass does not override throws.
class TInterceptor {
public:
    virtual ~TInterceptor() = default;
    virtual QByteArray EncodeOutString(const QByteArray& AText);
    virtual QByteArray EncodeOutStream(const QByteArray& AStream);
    virtual QByteArray DecodeOutString(const QByteArray& AText);
    virtual QByteArray DecodeOutStream(const QByteArray& AStream);
    /// The most bytes a decode may give; no effect on a transform that does not decode.
    virtual void SetDecodeLimit(qsizetype ABytes);
};

/// gzip (10-byte header with zero time stamp and OS 0, raw deflate, CRC-32 and length little-endian).
class TCompress : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
    /// Throws std::runtime_error with zlib's message when the bytes are not a whole gzip stream, and
    /// stops with an error as soon as the inflated bytes would pass the decode limit.
    QByteArray DecodeOutString(const QByteArray& AText) override;
    QByteArray EncodeOutStream(const QByteArray& AStream) override { return EncodeOutString(AStream); }
    QByteArray DecodeOutStream(const QByteArray& AStream) override { return DecodeOutString(AStream); }
    void SetDecodeLimit(qsizetype ABytes) override { m_limit = ABytes; }

private:
    std::atomic<qsizetype> m_limit{DefaultDecodeLimit};
};

/// Base64 with "=" padding and CR LF after every 76 output characters.
class TEncorDecCtrl : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
    /// Throws std::runtime_error on characters outside the alphabet, and before decoding when the
    /// decoded bytes would pass the decode limit.
    QByteArray DecodeOutString(const QByteArray& AText) override;
    QByteArray EncodeOutStream(const QByteArray& AStream) override { return EncodeOutString(AStream); }
    QByteArray DecodeOutStream(const QByteArray& AStream) override { return DecodeOutString(AStream); }
    void SetDecodeLimit(qsizetype ABytes) override { m_limit = ABytes; }

private:
    std::atomic<qsizetype> m_limit{DefaultDecodeLimit};
};

/// Parameter string to signing text: pairs sorted by name, name and value concatenated, "image" left out.
class TParamSort : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
    /// The signing text of parameter pairs (already split).
    static QString SigningText(TParamList AParams);
    /// The signing text of two parallel lists, entries taken as they are (not trimmed); lists unchanged.
    QString ForMatStr(const QStringList& ANames, const QStringList& AValues) const;
};

/// Wraps the text in the signing secret: Secret + text + Secret.
class TSecretKey : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
    void SetSecret(const QString& ASecret);
    QString Secret() const;

private:
    mutable std::mutex m_mutex;
    QString m_secret;
};

/// Replaces the text by what the SHA-1 callback gives for it; empty without a callback.
class TSHA1Interceptor : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
    void SetOnSHA1Encrypt(const TSHA1Encrypt& AEvent);

private:
    mutable std::mutex m_mutex;
    TSHA1Encrypt m_onSHA1Encrypt;
};

/// Turns a to z into A to Z; every other character is left as it is.
class TStringUpCase : public TInterceptor {
public:
    QByteArray EncodeOutString(const QByteArray& AText) override;
};

} // namespace tessaro
