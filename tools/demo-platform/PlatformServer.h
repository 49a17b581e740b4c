#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro::demo {

/// Name/value pairs in the order they arrived, percent-decoded (UTF-8).
using TNamedValues = QList<QPair<QString, QString>>;

/// A failure the simulator plays instead of (or before) its answer.
enum class TFault {
    Delay,           // wait, then answer normally
    Http500,         // status 500
    HtmlErrorPage,   // status 200 with an HTML page in place of the reply
    ConnectionReset, // the connection is reset without an answer
    TruncatedGzip,   // the reply cut in half
    MalformedXml,    // a reply that is not well-formed XML (gzip-compressed on the URL protocol)
    NoAnswer,        // the connection stays open and silent until releaseSilent() or the simulator ends
};

/// One request as the simulator received it.
struct TRecordedRequest {
    QString HttpMethod;                      // "GET", "POST" or "HEAD"
    QString Path;                            // "/router", "/sendOrder.html"
    QString Target;                          // path and query exactly as sent
    QString RawQuery;                        // the query as sent, without "?"
    TNamedValues Query;                      // the query, decoded
    TNamedValues Form;                       // fields of a url-encoded body, decoded
    QString ContentType;                     // of the request body
    QByteArray Body;                         // the raw request body
    QList<QPair<QString, QByteArray>> Parts; // multipart fields by name (raw)
    QString Message;      // the multipart field "message", Base64 and gzip undone, GBK decoded
    QString RouterMethod; // the "method" of a router call (query or form)
    QString Problem;      // why the router refused the call; empty when accepted
    QString UserAgent;    // the "User-Agent" header

    /// First value of a query parameter, then of a form field; empty when absent.
    QString value(const QString& name) const;
    bool has(const QString& name) const;
};

/// Computes the reply of one request as it arrives (the request is recorded first).
using TResponder = std::function<QString(const TRecordedRequest&)>;

/// A platform on 127.0.0.1 (port chosen by the OS) speaking the router protocol, which checks the system
/// parameters and the signature, and the URL protocol (multipart "message" = Base64 of gzip, gzip
/// replies). Serves canned replies, records every request and injects faults call by call. It serves
/// from its own thread as soon as it is constructed; router calls are refused until the application key
/// and the secret are set.
class TPlatformServer {
public:
    TPlatformServer();
    virtual ~TPlatformServer();
    TPlatformServer(const TPlatformServer&) = delete;
    TPlatformServer& operator=(const TPlatformServer&) = delete;

    /// Stops serving: connections are refused until start().
    void stop();
    /// Serves again on the same port.
    void start();

    /// "http://127.0.0.1:<port>", no trailing "/".
    QString baseUrl() const;
    int port() const;

    void setAppKey(const QString& appKey);
    void setSecret(const QString& secret);
    /// The session id that router calls must carry; nullopt (the default) accepts any.
    void setExpectedSessionId(std::optional<QString> sessionId);

    /// Router reply of a method, sent as UTF-8.
    void setRouterReply(const QString& method, const QString& xml);
    /// Router reply of a method, sent byte for byte.
    void setRouterReplyBytes(const QString& method, const QByteArray& bytes);
    /// URL-protocol reply of a path: the GBK bytes of the text, gzip-compressed.
    void setUrlReply(const QString& path, const QString& xml);
    /// URL-protocol reply of a path, sent byte for byte (pictures, files).
    void setUrlReplyBytes(const QString& path, const QByteArray& bytes);

    /// Router replies of a method made by the responder, sent as UTF-8; it takes the place of a canned
    /// reply. The responder runs on the server's thread, outside the simulator's lock.
    void setRouterResponder(const QString& method, TResponder responder);
    /// URL-protocol replies of a path made by the responder: GBK, gzip-compressed.
    void setUrlResponder(const QString& path, TResponder responder);
    /// URL-protocol replies of a path made by the responder, sent as plain Latin-1 text (the clock).
    void setUrlRawResponder(const QString& path, TResponder responder);

    /// Plays the fault on the next `times` calls whose router method or URL path is `target` (any call when
    /// empty). Faults are used in the order they were injected.
    void injectFault(TFault fault, int times = 1, const QString& target = {}, int delayMs = 0);
    /// Ends every silent connection held by TFault::NoAnswer.
    void releaseSilent();

    std::vector<TRecordedRequest> requests() const;
    /// The requests that reached a path or router method, in order.
    std::vector<TRecordedRequest> requestsTo(const QString& target) const;
    TRecordedRequest lastRequest() const;
    int requestCount() const;
    void clearRequests();

    /// Whether every request is kept for requests(); the demo keeps none.
    void setRecording(bool ARecording);
    /// Unknown URL paths are answered with the platform's error reply (gzip) instead of status 404.
    void setUnknownUrlAsErrorReply(bool AOn);
    /// The router methods and URL paths asked for that had neither a reply nor a responder, in order.
    std::vector<QString> unhandled() const;
    /// Called (on the server's thread) with each request and whether it had a reply.
    void setRequestListener(std::function<void(const TRecordedRequest&, bool AHandled)> AListener);

    /// The signature the platform expects of signing pairs: upper-case SHA-1 of the GBK bytes of
    /// secret + sorted names and values ("image" left out) + secret.
    static QString signatureOf(TNamedValues pairs, const QString& secret);
    /// An error reply of the platform.
    static QString errorDocument(const QString& code, const QString& message);
    /// gzip and gunzip as the platform does them.
    static QByteArray gzip(const QByteArray& data);
    static QByteArray gunzip(const QByteArray& data);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tessaro::demo
