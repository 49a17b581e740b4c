/*
 * Turns router parameters into signing text and packs or unpacks message bytes. The transforms
 * share the TInterceptor interface and pass byte strings, so the result of one can be fed to
 * another; those that work on characters decode from GBK first and encode again at the end. The
 * decode limits are atomic, and the secret and the SHA-1 callback are copied out under a mutex, so
 * their setters may run while another thread transforms.
 */
#include "ComUtils.h"

#include "GbkCodec.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace tessaro {

namespace {

// A logic_error marks a wrong call, while bad data raises runtime_error, so a handler for the
// latter does not catch it.
[[noreturn]] void abstractCall() {
    throw std::logic_error("Abstract Error: interceptor operation not implemented");
}

void appendLittleEndian32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QString zlibMessage(const z_stream& stream, int code) {
    return QString::fromLatin1(stream.msg ? stream.msg : zError(code));
}

std::runtime_error limitError(const char* AWhat, qsizetype ALimit) {
    return std::runtime_error(QStringLiteral("%1 larger than the decode limit of %2 bytes")
                                  .arg(QLatin1String(AWhat))
                                  .arg(ALimit)
                                  .toStdString());
}

} // namespace

TParamList SplitParamString(const QString& AParamStr) {
    TParamList result;
    // The text " a = 1 ;;b=x=y;c" gives (a, 1), (b, x) and (c, empty), because value() returns an
    // empty string for a missing index.
    for (const QString& item : AParamStr.split(QLatin1Char(';'))) {
        if (item.trimmed().isEmpty())
            continue;
        const QStringList parts = item.split(QLatin1Char('='));
        result.append({parts.value(0).trimmed(), parts.value(1).trimmed()});
    }
    return result;
}

void SortParams(TParamList& AParams) {
    // For "B=2;a=1;b=3" the order is a, B, b; an unstable sort could swap the last two and change
    // the signing text.
    std::stable_sort(AParams.begin(), AParams.end(), [](const TParamItem& a, const TParamItem& b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
}

QString MaskUrl(const QString& AUrl) {
    // A value runs to the next "&" or "#" but not to ";", so in "?password=a;b&id=1" all of "a;b"
    // becomes "***" and id stays.
    static const QRegularExpression secretValue(QStringLiteral("([?&;](?:password|sessionId)=)[^&#]*"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString masked = AUrl;
    masked.replace(secretValue, QStringLiteral("\\1***"));
    return masked;
}

QByteArray TInterceptor::EncodeOutString(const QByteArray&) {
    abstractCall();
}
QByteArray TInterceptor::EncodeOutStream(const QByteArray&) {
    abstractCall();
}
QByteArray TInterceptor::DecodeOutString(const QByteArray&) {
    abstractCall();
}
QByteArray TInterceptor::DecodeOutStream(const QByteArray&) {
    abstractCall();
}
// Does nothing instead of throwing, so a limit can be set on a transform without asking whether it
// decodes.
void TInterceptor::SetDecodeLimit(qsizetype) {}

QByteArray TCompress::EncodeOutString(const QByteArray& AText) {
    z_stream stream{};
    // Negative window bits give raw deflate without a wrapper, so the gzip header and trailer are
    // added by hand below.
    int rc = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw std::runtime_error(zlibMessage(stream, rc).toStdString());

    QByteArray out;
    const char header[10] = {31, static_cast<char>(139), 8, 0, 0, 0, 0, 0, 0, 0};
    out.append(header, sizeof header);

    // With room for deflateBound bytes, a single Z_FINISH call can complete the stream; the buffer
    // is cut to the real size afterwards.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(AText.size()));
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(bound));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AText.constData()));
    stream.avail_in = static_cast<uInt>(AText.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream.avail_out = static_cast<uInt>(bound);
    rc = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip: deflate did not finish");
    out.resize(start + static_cast<qsizetype>(produced));

    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(AText.constData()),
                            static_cast<uInt>(AText.size()));
    appendLittleEndian32(out, static_cast<quint32>(crc));
    appendLittleEndian32(out, static_cast<quint32>(AText.size()));
    return out;
}

QByteArray TCompress::DecodeOutString(const QByteArray& AText) {
    if (AText.isEmpty())
        return {};
    z_stream stream{};
    int rc = inflateInit2(&stream, 16 + MAX_WBITS); // gzip wrapper only
    if (rc != Z_OK)
        throw std::runtime_error(zlibMessage(stream, rc).toStdString());

    // Read once, so a SetDecodeLimit call from another thread cannot change the limit halfway.
    const qsizetype limit = m_limit;
    QByteArray out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AText.constData()));
    stream.avail_in = static_cast<uInt>(AText.size());
    // A full buffer may leave output inside zlib even with all input consumed, so the loop goes on
    // in that case. If nothing more can come, inflate returns Z_BUF_ERROR, which is reported as a
    // cut-off stream.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            const QString message =
                rc == Z_BUF_ERROR ? QStringLiteral("unexpected end of gzip data") : zlibMessage(stream, rc);
            inflateEnd(&stream);
            throw std::runtime_error(("gzip: " + message).toStdString());
        }
        const auto produced = static_cast<qsizetype>(sizeof buffer - stream.avail_out);
        // Checked before appending: with a limit of 100000, the first 65536 bytes fit, and a
        // second full buffer exceeds the 34464 left and throws.
        if (produced > limit - out.size()) {
            inflateEnd(&stream);
            throw limitError("gzip: inflated reply", limit);
        }
        out.append(buffer, produced);
    } while (rc != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip: unexpected end of gzip data");
    return out;
}

QByteArray TEncorDecCtrl::EncodeOutString(const QByteArray& AText) {
    const QByteArray plain = AText.toBase64();
    constexpr qsizetype lineLength = 76;
    QByteArray out;
    out.reserve(plain.size() + plain.size() / lineLength * 2);
    for (qsizetype pos = 0; pos < plain.size(); pos += lineLength) {
        if (pos > 0)
            out.append("\r\n");
        out.append(plain.mid(pos, lineLength));
    }
    return out;
}

QByteArray TEncorDecCtrl::DecodeOutString(const QByteArray& AText) {
    QByteArray compact;
    compact.reserve(AText.size());
    for (char c : AText) {
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact.append(c);
    }
    // Sized from the text before decoding, so that nothing past the limit is ever allocated.
    qsizetype padding = 0;
    while (padding < 2 && compact.size() > padding && compact[compact.size() - 1 - padding] == '=')
        ++padding;
    // "QUJDRA==" has 8 characters: 8 / 4 * 3 is 6, less 2 for padding gives 4 bytes. Without the
    // padding, 6 characters give 3 + 2 * 3 / 4 = 4 as well.
    const qsizetype decodedSize = compact.size() / 4 * 3 + compact.size() % 4 * 3 / 4 - padding;
    const qsizetype limit = m_limit;
    if (decodedSize > limit)
        throw limitError("Base64: decoded data", limit);
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("Base64: invalid input");
    return *decoded;
}

// The pairs of "b=2;A=1;image=x" become "A1b2". The list comes by value, so sorting leaves the
// caller's order alone.
QString TParamSort::SigningText(TParamList AParams) {
    SortParams(AParams);
    QString text;
    for (const TParamItem& item : AParams) {
        if (item.Name.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0)
            continue;
        text += item.Name + item.Value;
    }
    return text;
}

QByteArray TParamSort::EncodeOutString(const QByteArray& AText) {
    if (AText.isEmpty())
        return {};
    return Gbk::encode(SigningText(SplitParamString(Gbk::decode(AText))));
}

QString TParamSort::ForMatStr(const QStringList& ANames, const QStringList& AValues) const {
    TParamList pairs;
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        // Names go into the text untrimmed, so the filter in SigningText would let " image "
        // through; this trimmed test catches it. A name with no partner in AValues gets an empty
        // value.
        if (ANames[i].trimmed().compare(QLatin1String("image"), Qt::CaseInsensitive) == 0)
            continue;
        pairs.append({ANames[i], AValues.value(i)});
    }
    return SigningText(pairs);
}

QByteArray TSecretKey::EncodeOutString(const QByteArray& AText) {
    // Fetched once, so both ends carry the same secret even if SetSecret runs meanwhile.
    const QByteArray secret = Gbk::encode(Secret());
    return secret + AText + secret;
}

void TSecretKey::SetSecret(const QString& ASecret) {
    std::lock_guard lock(m_mutex);
    m_secret = ASecret;
}

QString TSecretKey::Secret() const {
    std::lock_guard lock(m_mutex);
    return m_secret;
}

QByteArray TSHA1Interceptor::EncodeOutString(const QByteArray& AText) {
    TSHA1Encrypt event;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the callback runs outside the lock; it can then take long or call
        // SetOnSHA1Encrypt without a deadlock.
        event = m_onSHA1Encrypt;
    }
    if (!event)
        return {};
    QString digest;
    event(Gbk::decode(AText), digest);
    return Gbk::encode(digest);
}

void TSHA1Interceptor::SetOnSHA1Encrypt(const TSHA1Encrypt& AEvent) {
    std::lock_guard lock(m_mutex);
    m_onSHA1Encrypt = AEvent;
}

QByteArray TStringUpCase::EncodeOutString(const QByteArray& AText) {
    // Decoded first so that the trail bytes of double-byte characters are never taken for letters.
    QString text = Gbk::decode(AText);
    for (QChar& c : text) {
        // Only ASCII letters change, 'b' becoming 98 - 97 + 65 = 66; toUpper would also alter
        // accented letters.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return Gbk::encode(text);
}

} // namespace tessaro
