/*
 * Runs an HTTP server on a loopback port in its own thread and answers two protocols there: signed
 * calls on "/router" with plain UTF-8 XML, and other paths with gzip-compressed GBK. GET and POST
 * requests both end in Impl::handle(), which parses the request, checks a router call, picks a
 * canned reply, records the request, lets a responder replace the reply and finally applies at
 * most one injected fault. The setters and getters run on the caller's threads and share their
 * state with handle() through one mutex. Listeners and responders are called with that mutex
 * released. stop() and start() end and renew the serving thread while the port and the configured
 * replies stay.
 */
#include "PlatformServer.h"

#include "GbkCodec.h"

#include <QCryptographicHash>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <zlib.h>

namespace tessaro::demo {

namespace {

// The plus signs are replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc"
// becomes "a b+c". In the other order it would turn into a space.
QString decodeComponent(std::string text) {
    std::replace(text.begin(), text.end(), '+', ' ');
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(text));
}

// Keeps arrival order and duplicates, which the signature check depends on. Empty items are
// skipped and a name without "=" gets an empty value: "a=1&&b" gives (a, 1) and (b, ""). Only the
// first "=" splits, so "k=x==" keeps the value "x==".
TNamedValues parsePairs(const std::string& text) {
    TNamedValues pairs;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(pos, end - pos);
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            if (eq == std::string::npos)
                pairs.append({decodeComponent(item), QString()});
            else
                pairs.append({decodeComponent(item.substr(0, eq)), decodeComponent(item.substr(eq + 1))});
        }
        // After the last item end equals text.size(), so this moves pos one past it and ends the
        // loop. Empty text makes one pass with an empty item and yields no pairs.
        pos = end + 1;
    }
    return pairs;
}

// Names are compared case-sensitively. The found flag tells a parameter that is present but empty
// from one that is absent, since both return an empty string.
QString firstValue(const TNamedValues& pairs, const QString& name, bool* found = nullptr) {
    for (const auto& [key, value] : pairs) {
        if (key == name) {
            if (found)
                *found = true;
            return value;
        }
    }
    if (found)
        *found = false;
    return {};
}

// Resets the TCP connection whose peer port is `peerPort` on the simulator's port.
void resetConnection(int localPort, int peerPort) {
    // The connection is looked up by its two ports among the process's descriptors, starting after
    // the three standard streams. When none matches, nothing happens.
    for (int fd = 3; fd < 4096; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // Fails for descriptors that are not sockets, such as open files, which are passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            local.sin_family != AF_INET)
            continue;
        // The listening socket has the same local port but no peer, so it drops out here.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        // Both ports must match in this direction. With the server on 5000 and a client on 40000
        // in the same process, the client's own socket has local port 40000 and peer port 5000 and
        // is left alone.
        if (ntohs(local.sin_port) != localPort || ntohs(peer.sin_port) != peerPort)
            continue;
        // Linger switched on with zero seconds makes the connection end with a reset that discards
        // unsent data, instead of an orderly shutdown.
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        // Connecting to AF_UNSPEC dissolves the connection but leaves the descriptor open. The
        // HTTP library still owns it and closes it later; closing it here could make that later
        // close hit a reused descriptor number.
        sockaddr unspec{};
        unspec.sa_family = AF_UNSPEC;
        connect(fd, &unspec, sizeof unspec); // disconnects with a reset
        return;
    }
}

// A queued failure: times counts the calls it still applies to, an empty target matches any call,
// and delayMs matters for Delay alone.
struct Fault {
    TFault kind;
    int times;
    QString target;
    int delayMs;
};

} // namespace

// Presence decides, not content: with "a=" in the query and a=1 in the form, the result is the
// empty query value.
QString TRecordedRequest::value(const QString& name) const {
    bool found = false;
    const QString inQuery = firstValue(Query, name, &found);
    return found ? inQuery : firstValue(Form, name);
}

bool TRecordedRequest::has(const QString& name) const {
    bool inQuery = false, inForm = false;
    firstValue(Query, name, &inQuery);
    firstValue(Form, name, &inForm);
    return inQuery || inForm;
}

// The mutex guards the fields declared after it. The port is set once in the constructor, before
// the thread starts, and is only read from then on, so it needs no lock.
struct TPlatformServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable silentReleased;
    // The condition silentReleased waits on: while true, NoAnswer connections are held.
    bool silentOpen = true;
    QString appKey;
    QString secret;
    bool recording = true;
    bool unknownUrlAsError = false;
    std::vector<QString> unhandled;
    std::function<void(const TRecordedRequest&, bool)> listener;
    // Without a value any session is accepted, though checkRouter() still requires the parameter
    // to be present.
    std::optional<QString> sessionId;
    std::map<QString, QByteArray> routerReplies;
    std::map<QString, QByteArray> urlReplies; // as sent
    std::map<QString, TResponder> routerResponders;
    std::map<QString, TResponder> urlResponders;
    std::map<QString, TResponder> urlRawResponders;
    std::deque<Fault> faults;
    std::vector<TRecordedRequest> requests;

    // Takes the first queued fault that fits the target and uses up one of its calls; faults for
    // other targets keep their place. With Http500 for "/a" queued before a Delay for any call, a
    // call to "/b" gets the Delay and a call to "/a" the Http500.
    std::optional<Fault> takeFault(const QString& target) {
        std::lock_guard lock(mutex);
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (!it->target.isEmpty() && it->target != target)
                continue;
            // Copied before the erase below, which invalidates the iterator.
            Fault fault = *it;
            if (--it->times <= 0)
                faults.erase(it);
            return fault;
        }
        return std::nullopt;
    }

    // Returns the first reason to refuse the call, or an empty string to accept it. It locks the
    // mutex itself, so the caller must not hold it.
    QString checkRouter(const TRecordedRequest& r) const {
        std::lock_guard lock(mutex);
        // A large post carries method, session and format (and the signature over them) as form fields.
        const bool large = !std::any_of(r.Query.begin(), r.Query.end(),
                                        [](const auto& p) { return p.first == QLatin1String("method"); });
        if (appKey.isEmpty() || secret.isEmpty())
            return QStringLiteral("no application key");
        // The application key and version are looked up in the address even for a large post,
        // whose other parameters come from the form.
        if (firstValue(r.Query, QStringLiteral("appKey")) != appKey)
            return QStringLiteral("invalid appKey");
        if (firstValue(r.Query, QStringLiteral("v")) != QLatin1String("1.0"))
            return QStringLiteral("invalid v");
        const TNamedValues& signedPart = large ? r.Form : r.Query;
        bool hasMethod = false, hasSession = false, hasFormat = false;
        const QString method = firstValue(signedPart, QStringLiteral("method"), &hasMethod);
        const QString session = firstValue(signedPart, QStringLiteral("sessionId"), &hasSession);
        const QString format = firstValue(signedPart, QStringLiteral("msgFormat"), &hasFormat);
        if (!hasMethod || method.isEmpty())
            return QStringLiteral("missing method");
        if (!hasSession)
            return QStringLiteral("missing sessionId");
        if (sessionId && session != *sessionId)
            return QStringLiteral("invalid sessionId");
        if (!hasFormat || format != QLatin1String("xml"))
            return QStringLiteral("invalid msgFormat");
        // The signature cannot cover itself, so "sign" is set apart and the remaining pairs are
        // hashed in arrival order, duplicates included.
        TNamedValues pairs;
        QString sign;
        for (const auto& pair : signedPart) {
            if (pair.first == QLatin1String("sign"))
                sign = pair.second;
            else
                pairs.append(pair);
        }
        if (!large && sign.isEmpty()) // a post with its parameters in the address signs in the body
            sign = firstValue(r.Form, QStringLiteral("sign"));
        // The comparison is exact and signatureOf() yields upper-case hex, so a lower-case
        // signature is refused. A missing one is refused too, as a digest is never empty.
        if (sign != signatureOf(pairs, secret))
            return QStringLiteral("invalid signature");
        return {};
    }

    // Bodies are read through a content reader so that large url-encoded forms are not refused.
    void handle(const httplib::Request& req, httplib::Response& res, const std::string& body,
                const httplib::MultipartFormDataItems& parts) {
        TRecordedRequest r;
        r.HttpMethod = QString::fromStdString(req.method);
        r.Path = QString::fromStdString(req.path);
        r.Target = QString::fromStdString(req.target);
        // The query is cut from the undecoded target, because splitting at "&" and "=" must come
        // before percent-decoding: an encoded "%26" inside a value would otherwise split it.
        const std::size_t q = req.target.find('?');
        const std::string rawQuery = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        r.RawQuery = QString::fromStdString(rawQuery);
        r.Query = parsePairs(rawQuery);
        r.ContentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.UserAgent = QString::fromStdString(req.get_header_value("User-Agent"));
        r.Body = QByteArray::fromStdString(body);
        // A prefix test, since the header may go on with "; charset=UTF-8". For other content
        // types Form stays empty.
        if (r.ContentType.startsWith(QLatin1String("application/x-www-form-urlencoded")))
            r.Form = parsePairs(body);
        for (const auto& part : parts)
            r.Parts.append({QString::fromStdString(part.name), QByteArray::fromStdString(part.content)});
        const bool router = r.Path == QLatin1String("/router");
        QByteArray reply;
        bool known = true;
        int status = 200;
        QString contentType = QStringLiteral("text/xml");

        if (router) {
            // Set before the check, so a refused call still carries its method for the record and
            // for matching faults.
            r.RouterMethod = r.value(QStringLiteral("method"));
            // Must come before the lock on the next line: checkRouter() takes the same
            // non-recursive mutex.
            r.Problem = checkRouter(r);
            std::lock_guard lock(mutex);
            if (!r.Problem.isEmpty()) {
                reply = errorDocument(QStringLiteral("isv.invalid-request"), r.Problem).toUtf8();
            } else if (auto it = routerReplies.find(r.RouterMethod); it != routerReplies.end()) {
                reply = it->second;
            } else {
                known = false;
                reply = errorDocument(QStringLiteral("isv.invalid-method"),
                                      QStringLiteral("unknown method ") + r.RouterMethod)
                            .toUtf8();
            }
        } else {
            for (const auto& [name, data] : r.Parts) {
                if (name != QLatin1String("message") || data.isEmpty())
                    continue;
                // Base64 may arrive wrapped into lines, so the line breaks are removed first.
                QByteArray base64 = data;
                base64.replace("\r\n", "");
                // A message that cannot be unpacked leaves its reason in Problem, and the request
                // is still recorded and answered. Unlike on the router, Problem does not block a
                // URL reply.
                try {
                    r.Message = Gbk::decode(gunzip(QByteArray::fromBase64(base64)));
                } catch (const std::exception& e) {
                    r.Problem = QString::fromUtf8(e.what());
                }
            }
            std::lock_guard lock(mutex);
            if (auto it = urlReplies.find(r.Path); it != urlReplies.end()) {
                reply = it->second;
            } else if (unknownUrlAsError) {
                known = false;
                reply = gzip(Gbk::encode(errorDocument(QStringLiteral("isv.invalid-path"),
                                                       QStringLiteral("unknown path ") + r.Path)));
            } else {
                known = false;
                status = 404;
                reply = "not found";
                contentType = QStringLiteral("text/plain");
            }
        }
        TResponder responder;
        bool raw = false;
        std::function<void(const TRecordedRequest&, bool)> listen;
        {
            // Everything needed from the shared state is copied in this block. The listener and
            // responder run after it, so they may call the server's setters and getters without
            // deadlocking.
            std::lock_guard lock(mutex);
            if (recording)
                requests.push_back(r);
            auto& responders = router ? routerResponders : urlResponders;
            const auto it = responders.find(router ? r.RouterMethod : r.Path);
            if (it != responders.end()) {
                known = true;
                // A refused router call keeps its error document; the responder is never asked.
                if (!router || r.Problem.isEmpty())
                    responder = it->second;
            } else if (auto plain = urlRawResponders.find(r.Path);
                       !router && plain != urlRawResponders.end()) {
                // Reached only when no ordinary responder is set for the path, so that one wins
                // over a raw one.
                known = true;
                raw = true;
                responder = plain->second;
            }
            // A refused router call is the caller's fault, not a gap in the replies.
            if (!known && (!router || r.Problem.isEmpty()))
                unhandled.push_back(router ? r.RouterMethod : r.Path);
            listen = listener;
        }
        // Runs before the responder and the fault, so a call that is later delayed or reset has
        // already been reported.
        if (listen)
            listen(r, known);
        if (responder) {
            const QString text = responder(r);
            // Router text goes out as UTF-8, raw text as uncompressed Latin-1, and other URL text
            // as gzip-compressed GBK.
            reply = router ? text.toUtf8() : raw ? text.toLatin1() : gzip(Gbk::encode(text));
            // Replaces the 404 set above for a path that has a responder but no canned reply.
            status = 200;
            contentType = QStringLiteral("text/xml");
        }

        // Faults act on the finished reply. The request has been recorded and the responder's side
        // effects have happened, even if the client sees a failure, much like a real server
        // failing after doing its work.
        if (auto fault = takeFault(router ? r.RouterMethod : r.Path)) {
            switch (fault->kind) {
            case TFault::Delay:
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
                break;
            case TFault::Http500:
                status = 500;
                reply = "Internal Server Error";
                contentType = QStringLiteral("text/plain");
                break;
            case TFault::HtmlErrorPage:
                reply = "<html><head><title>502 Bad Gateway</title></head><body><h1>Bad "
                        "Gateway</h1></body></html>";
                contentType = QStringLiteral("text/html");
                break;
            case TFault::ConnectionReset:
                resetConnection(port, req.remote_port);
                return;
            case TFault::TruncatedGzip:
                // Cuts the bytes as sent, so a 101-byte reply becomes 50 bytes. The length header
                // is made from the shortened reply, so the damage shows when unpacking, not in the
                // transfer.
                reply = reply.left(reply.size() / 2);
                break;
            case TFault::MalformedXml:
                reply = router ? QByteArray("<response><unclosed attr=\"1\">")
                               : gzip("<message><head successful=\"1\"><body>");
                break;
            case TFault::NoAnswer: {
                // Waiting releases the mutex, so other calls are served meanwhile. The predicate
                // covers spurious wake-ups and a release that came before the wait began; after 60
                // seconds the connection is reset anyway.
                std::unique_lock lock(mutex);
                silentReleased.wait_for(lock, std::chrono::seconds(60), [this] { return !silentOpen; });
                resetConnection(port, req.remote_port);
                return;
            }
            }
        }
        res.status = status;
        res.set_content(reply.toStdString(), contentType.toStdString());
    }
};

TPlatformServer::TPlatformServer() : d(std::make_unique<Impl>()) {
    // The pattern matches any path, which leaves the choice between the protocols and the
    // unknown-path reply to handle().
    d->server.Get(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res, {}, {}); });
    d->server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                                const httplib::ContentReader& reader) {
        std::string body;
        httplib::MultipartFormDataItems parts;
        if (req.is_multipart_form_data()) {
            // The first callback opens a part and the second may run several times for it, so
            // content is appended to the latest part.
            reader(
                [&](const httplib::MultipartFormData& header) {
                    parts.push_back(header);
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    parts.back().content.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
        }
        d->handle(req, res, body, parts);
    });
    // Binding comes before the thread starts, so the port is known and a failure throws while
    // there is no thread to join.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        throw std::runtime_error("platform server: cannot bind to 127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // Waits until the server is running, so that a request or a stop() right after construction
    // meets a live server.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TPlatformServer::~TPlatformServer() {
    stop();
}

// A joinable thread marks the server as running, which makes repeated calls and the destructor
// harmless. It must not be called from a responder or listener, because join() would wait for that
// very call.
void TPlatformServer::stop() {
    if (!d->thread.joinable())
        return;
    // Comes first because handlers held by NoAnswer would otherwise keep join() waiting for up to
    // 60 seconds.
    releaseSilent();
    d->server.stop();
    d->thread.join();
}

void TPlatformServer::start() {
    if (d->thread.joinable())
        return;
    {
        std::lock_guard lock(d->mutex);
        // stop() left this false; without the reset, a NoAnswer fault after a restart would end at
        // once instead of staying silent.
        d->silentOpen = true;
    }
    // A failed bind throws before a thread is created, so start() can be tried again.
    if (!d->server.bind_to_port("127.0.0.1", d->port))
        throw std::runtime_error("platform server: cannot bind to its port again");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QString TPlatformServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}
int TPlatformServer::port() const {
    return d->port;
}

void TPlatformServer::setAppKey(const QString& appKey) {
    std::lock_guard lock(d->mutex);
    d->appKey = appKey;
}

void TPlatformServer::setSecret(const QString& secret) {
    std::lock_guard lock(d->mutex);
    d->secret = secret;
}

void TPlatformServer::setExpectedSessionId(std::optional<QString> sessionId) {
    std::lock_guard lock(d->mutex);
    d->sessionId = std::move(sessionId);
}

void TPlatformServer::setRouterReply(const QString& method, const QString& xml) {
    setRouterReplyBytes(method, xml.toUtf8());
}

void TPlatformServer::setRouterReplyBytes(const QString& method, const QByteArray& bytes) {
    std::lock_guard lock(d->mutex);
    d->routerReplies[method] = bytes;
}

void TPlatformServer::setUrlReply(const QString& path, const QString& xml) {
    // The text is encoded and compressed once here, outside the lock, and each call then sends the
    // stored bytes.
    setUrlReplyBytes(path, gzip(Gbk::encode(xml)));
}

void TPlatformServer::setUrlReplyBytes(const QString& path, const QByteArray& bytes) {
    std::lock_guard lock(d->mutex);
    d->urlReplies[path] = bytes;
}

void TPlatformServer::setRouterResponder(const QString& method, TResponder responder) {
    std::lock_guard lock(d->mutex);
    d->routerResponders[method] = std::move(responder);
}

void TPlatformServer::setUrlResponder(const QString& path, TResponder responder) {
    std::lock_guard lock(d->mutex);
    d->urlResponders[path] = std::move(responder);
}

void TPlatformServer::setUrlRawResponder(const QString& path, TResponder responder) {
    std::lock_guard lock(d->mutex);
    d->urlRawResponders[path] = std::move(responder);
}

void TPlatformServer::injectFault(TFault fault, int times, const QString& target, int delayMs) {
    std::lock_guard lock(d->mutex);
    d->faults.push_back({fault, times, target, delayMs});
}

void TPlatformServer::releaseSilent() {
    {
        std::lock_guard lock(d->mutex);
        // Changed under the mutex so that a handler between testing the predicate and falling
        // asleep cannot miss the notification.
        d->silentOpen = false;
    }
    d->silentReleased.notify_all();
}

// Returns a copy, since the server may append to the list while the caller reads.
std::vector<TRecordedRequest> TPlatformServer::requests() const {
    std::lock_guard lock(d->mutex);
    return d->requests;
}

// Filters the copy from requests(), so no lock is held here. "/router" finds the calls of all
// router methods, a method name only its own.
std::vector<TRecordedRequest> TPlatformServer::requestsTo(const QString& target) const {
    std::vector<TRecordedRequest> hits;
    for (const TRecordedRequest& r : requests())
        if (r.Path == target || r.RouterMethod == target)
            hits.push_back(r);
    return hits;
}

TRecordedRequest TPlatformServer::lastRequest() const {
    std::lock_guard lock(d->mutex);
    // With nothing recorded, a default request with empty fields is returned.
    return d->requests.empty() ? TRecordedRequest{} : d->requests.back();
}

int TPlatformServer::requestCount() const {
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->requests.size());
}

void TPlatformServer::clearRequests() {
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

void TPlatformServer::setRecording(bool ARecording) {
    std::lock_guard lock(d->mutex);
    // Switching this off keeps what is already recorded; the listener and the unhandled list go on
    // working.
    d->recording = ARecording;
}

void TPlatformServer::setUnknownUrlAsErrorReply(bool AOn) {
    std::lock_guard lock(d->mutex);
    d->unknownUrlAsError = AOn;
}

std::vector<QString> TPlatformServer::unhandled() const {
    std::lock_guard lock(d->mutex);
    return d->unhandled;
}

void TPlatformServer::setRequestListener(std::function<void(const TRecordedRequest&, bool)> AListener) {
    std::lock_guard lock(d->mutex);
    d->listener = std::move(AListener);
}

// Takes the pairs by value because it sorts them. Names are ordered without regard to case but
// hashed as written, and equal names keep their arrival order. With secret "S" and the pairs b=2,
// A=1, image=x, the hashed text is "SA1b2S".
QString TPlatformServer::signatureOf(TNamedValues pairs, const QString& secret) {
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first.toLower() < b.first.toLower(); });
    QString text;
    for (const auto& [name, value] : pairs) {
        if (name.toLower() != QLatin1String("image"))
            text += name + value;
    }
    const QByteArray digest =
        QCryptographicHash::hash(Gbk::encode(secret + text + secret), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest).toUpper();
}

// Both texts are escaped because they land in attributes and may hold a caller's method or path: a
// quote becomes "&quot;". The two-argument arg() fills both places in one pass, so a "%1" inside
// the code is not expanded again.
QString TPlatformServer::errorDocument(const QString& code, const QString& message) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?><error code=\"%1\" message=\"%2\" "
               "solution=\"\"><subErrors><subError code=\"%1\" message=\"%2\"/></subErrors></error>")
        .arg(code.toHtmlEscaped(), message.toHtmlEscaped());
}

QByteArray TPlatformServer::gzip(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits selects the gzip header and trailer instead of the zlib ones.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: init failed");
    // Sized for the worst case, so a single deflate() call with Z_FINISH can complete the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size())) + 32), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    // Frees zlib's state before the result is checked, so the throw below does not leak it.
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gzip: deflate failed");
    return out;
}

// Unpacks one gzip stream and throws when it is damaged, cut short or empty; handle() turns that
// into the request's Problem.
QByteArray TPlatformServer::gunzip(const QByteArray& data) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw std::runtime_error("gunzip: init failed");
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Goes on while inflate() makes progress, one buffer at a time: 40000 unpacked bytes arrive as
    // 16384, 16384 and 7232. When a truncated stream runs out of input, inflate() reports
    // Z_BUF_ERROR, the loop ends without Z_STREAM_END and the check below throws.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
        if (rc == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("gunzip: not a whole gzip stream");
    return out;
}

} // namespace tessaro::demo
