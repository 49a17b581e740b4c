/*
 * Runs HTTP exchanges over one libcurl easy handle per client. A request method calls prepare,
 * which resets the handle and points it at a fresh body buffer, then sets its own options and runs
 * the transfer. Meanwhile curl calls writeBody with received bytes and onProgress with its
 * counters, which become progress events. Handle and progress state serve one exchange at a time,
 * so two threads must not use a client at once. Get and the posts raise THttpError on failure,
 * while Probe returns false.
 */
#include "HttpClient.h"

#include <curl/curl.h>
#include <mutex>

namespace tessaro {

namespace {

void globalInit() {
    // The constructor comes here before curl_easy_init, which would otherwise do this set-up
    // itself, possibly in two threads at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl may call this many times for one reply; returning a number other than the bytes it passed
// aborts the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* userdata) {
    static_cast<QByteArray*>(userdata)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

} // namespace

struct THttpClient::Impl {
    CURL* curl = nullptr;
    TTransferTimeouts timeouts;
    THttpResponseEvent progress;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Progress state of the exchange in flight.
    bool uploadBegun = false, downloadBegun = false;
    curl_off_t lastUp = 0, lastDown = 0;

    void report(int mode, curl_off_t count) {
        if (progress)
            progress(this, mode, static_cast<int>(count));
    }

    // curl calls this often, even when nothing moved, so the last counts are kept to report only
    // changes. A total is announced once per direction; a nonzero return would abort the transfer.
    static int onProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow) {
        auto* impl = static_cast<Impl*>(self);
        if (!impl->progress)
            return 0;
        if (ultotal > 0 && !impl->uploadBegun) {
            impl->uploadBegun = true;
            impl->report(static_cast<int>(TCountMode::cTatol), ultotal);
        }
        if (ulnow != impl->lastUp) {
            impl->lastUp = ulnow;
            impl->report(static_cast<int>(TCountMode::cProcess), ulnow);
        }
        // A reply without a stated length has dltotal 0, so its first received bytes announce a
        // total of 0.
        if ((dltotal > 0 || dlnow > 0) && !impl->downloadBegun) {
            impl->downloadBegun = true;
            impl->report(static_cast<int>(TCountMode::cTatol), dltotal);
        }
        if (dlnow != impl->lastDown) {
            impl->lastDown = dlnow;
            impl->report(static_cast<int>(TCountMode::cProcess), dlnow);
        }
        return 0;
    }

    void prepare(const QByteArray& url, QByteArray& body) {
        // Drops the options of the previous exchange, among them pointers to its body buffer,
        // header list and form, which no longer exist.
        curl_easy_reset(curl);
        errorBuffer[0] = '\0';
        uploadBegun = downloadBegun = false;
        lastUp = lastDown = 0;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // Addresses may come from platform data: no other scheme (file, ftp, ...) may be reached.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.ConnectTimeoutMs));
        // A transfer that moves less than one byte per second for the stall time is given up.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.StallTimeoutSec));
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        // Progress is off by default; without this line curl would not call onProgress.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    }

    QByteArray perform(QByteArray& body) {
        const CURLcode rc = curl_easy_perform(curl);
        if (rc != CURLE_OK) {
            // Network-level failures read as socket errors, which the error log does not report upward.
            const char* detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
            throw THttpError(QStringLiteral("Socket Error # %1 %2")
                                 .arg(int(rc))
                                 .arg(QString::fromUtf8(detail))
                                 .toStdString());
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // Redirects are not followed, so a 302 passes here and its body is returned; a 404 throws
        // "HTTP/1.1 404 error status" and the received body is dropped.
        if (status >= 400)
            throw THttpError(QStringLiteral("HTTP/1.1 %1 error status").arg(status).toStdString());
        return body;
    }
};

THttpClient::THttpClient(const TTransferTimeouts& ATimeouts, THttpResponseEvent AProgress) : d(new Impl) {
    globalInit();
    d->curl = curl_easy_init();
    d->timeouts = ATimeouts;
    d->progress = std::move(AProgress);
    // The destructor does not run when a constructor throws, so the Impl must be freed here.
    if (!d->curl) {
        delete d;
        throw THttpError("Socket Error: cannot create an HTTP client");
    }
}

THttpClient::~THttpClient() {
    curl_easy_cleanup(d->curl);
    delete d;
}

QByteArray THttpClient::Get(const QByteArray& AUrl) {
    QByteArray body;
    d->prepare(EscapeAddress(AUrl), body);
    curl_easy_setopt(d->curl, CURLOPT_HTTPGET, 1L);
    return d->perform(body);
}

QByteArray THttpClient::Post(const QByteArray& AUrl, const QByteArray& ABody,
                             const QByteArray& AContentType) {
    QByteArray body;
    d->prepare(EscapeAddress(AUrl), body);
    curl_easy_setopt(d->curl, CURLOPT_POST, 1L);
    // curl does not copy the body: ABody has to stay alive until perform returns. The explicit
    // size lets it hold zero bytes.
    curl_easy_setopt(d->curl, CURLOPT_POSTFIELDS, ABody.constData());
    curl_easy_setopt(d->curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ABody.size()));
    const QByteArray header = "Content-Type: " + AContentType;
    curl_slist* headers = curl_slist_append(nullptr, header.constData());
    // The empty header stops curl from sending "Expect: 100-continue" and waiting for an answer
    // before a larger body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(d->curl, CURLOPT_HTTPHEADER, headers);
    // curl uses the list during the transfer but does not free it, so both ways out do.
    try {
        QByteArray result = d->perform(body);
        curl_slist_free_all(headers);
        return result;
    } catch (...) {
        curl_slist_free_all(headers);
        throw;
    }
}

QByteArray THttpClient::PostMultipart(const QByteArray& AUrl, const TMultiPartFormData& AForm) {
    QByteArray body;
    d->prepare(EscapeAddress(AUrl), body);
    curl_mime* mime = curl_mime_init(d->curl);
    for (const TMimePart& part : AForm) {
        curl_mimepart* field = curl_mime_addpart(mime);
        const QByteArray name = part.Name.toUtf8();
        curl_mime_name(field, name.constData());
        // The mime calls copy name, data, file name and type, so the temporaries may go after each
        // part.
        curl_mime_data(field, part.Data.constData(), static_cast<size_t>(part.Data.size()));
        if (!part.FileName.isEmpty())
            curl_mime_filename(field, part.FileName.toUtf8().constData());
        if (!part.ContentType.isEmpty())
            curl_mime_type(field, part.ContentType.toUtf8().constData());
    }
    curl_easy_setopt(d->curl, CURLOPT_MIMEPOST, mime);
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(d->curl, CURLOPT_HTTPHEADER, headers);
    try {
        QByteArray result = d->perform(body);
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        return result;
    } catch (...) {
        curl_slist_free_all(headers);
        curl_mime_free(mime);
        throw;
    }
}

bool THttpClient::Probe(const QByteArray& AUrl, const QByteArray& AAgent, int AWholeTimeoutMs) {
    QByteArray body;
    d->prepare(EscapeAddress(AUrl), body);
    curl_easy_setopt(d->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(d->curl, CURLOPT_USERAGENT, AAgent.constData());
    // Limits the whole exchange, connecting included, where prepare limits only connecting and
    // stalls.
    curl_easy_setopt(d->curl, CURLOPT_TIMEOUT_MS, static_cast<long>(AWholeTimeoutMs));
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(d->curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(d->curl);
    curl_slist_free_all(headers);
    long status = 0;
    if (rc == CURLE_OK)
        curl_easy_getinfo(d->curl, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP answer counts even when it is 404 or 500, for which perform would have thrown.
    return rc == CURLE_OK && status > 0;
}

// The request methods do not send this themselves; the end is reported when the caller asks for
// it.
void THttpClient::ReportEnd() {
    d->report(static_cast<int>(TCountMode::cEnd), 100);
}

QByteArray THttpClient::EscapeAddress(const QByteArray& AUrl) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(AUrl.size());
    for (char c : AUrl) {
        const auto b = static_cast<unsigned char>(c);
        // A space becomes %20 and the byte 0xE4 becomes %E4. "%" passes unchanged, so an address
        // that is already escaped is not escaped twice.
        if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out.append('%').append(hex[b >> 4]).append(hex[b & 0xF]);
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace tessaro
