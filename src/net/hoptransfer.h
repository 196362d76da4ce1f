#pragma once
// One request on a fresh connection, driven by the calling thread's event loop:
// the caller blocks while pending events go on being processed.

#include <QByteArray>

namespace marovia::net::detail {

struct HopRequest {
    QByteArray authority; // "host" or "host:port"
    QByteArray target; // request target, already fit for the request line
    bool sendUserAgent = true;
    int readWaitMs = 0; // bound of one wait for data
    bool followRedirects = false;
    qsizetype maxBodyBytes = 0;
};

struct HopAnswer {
    bool redirect = false;
    QByteArray location; // of a redirect
    QByteArray contentType;
    QByteArray body; // empty for a redirect
};

// Throws FetchError for every outcome other than a 2xx answer or a redirect
// that is to be followed.
HopAnswer runHop(const HopRequest& request);

} // namespace marovia::net::detail
