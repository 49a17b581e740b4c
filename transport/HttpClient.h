#pragma once

#include "ComUtils.h"

#include <QByteArray>
#include <stdexcept>

namespace tessaro {

/// A failed HTTP exchange: a network failure, a time-out or an error status.
class THttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One call's HTTP client over a libcurl easy handle; blocking, never shared between threads.
/// Progress goes to the callback given at creation: total (0), bytes so far (1), for the request body
/// and for the reply, one after the other.
class THttpClient {
public:
    THttpClient(const TTransferTimeouts& ATimeouts, THttpResponseEvent AProgress);
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    /// GET; the reply body of a success status (below 400), else throws THttpError.
    QByteArray Get(const QByteArray& AUrl);
    /// POST of a body with the given content type.
    QByteArray Post(const QByteArray& AUrl, const QByteArray& ABody, const QByteArray& AContentType);
    /// POST of a multipart form.
    QByteArray PostMultipart(const QByteArray& AUrl, const TMultiPartFormData& AForm);

    /// A HEAD request with the agent name and no cache: true when any HTTP status came back, false for a
    /// refused connection, a name or TLS failure or a time-out (AWholeTimeoutMs for the whole request).
    /// Uses the proxy named by the environment.
    bool Probe(const QByteArray& AUrl, const QByteArray& AAgent, int AWholeTimeoutMs);

    /// Reports the end of the call (count 100) to the progress callback.
    void ReportEnd();

    /// Percent-encodes the bytes that may not stand in an address (blanks, controls, non-ASCII).
    static QByteArray EscapeAddress(const QByteArray& AUrl);

private:
    struct Impl;
    Impl* d;
};

} // namespace tessaro
