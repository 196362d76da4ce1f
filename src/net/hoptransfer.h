#pragma once
// One request on a fresh connection, driven by the calling thread's event loop:
// the caller blocks while pending events go on being processed.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

namespace marovia::net::detail {

struct HopRequest {
    bool tls = false;
    QByteArray host; // a name or an address, without brackets
    quint16 port = 80;
    QByteArray authority; // the Host line: "host" or "host:port"
    QByteArray target; // request target, already fit for the request line
    bool sendUserAgent = true;
    QByteArray userAgent; // in place of the default one when not empty
    QList<QPair<QByteArray, QByteArray>> headers; // after the usual ones
    int readTimeoutMs = 0; // bound of one wait for data
    qsizetype maxBodyBytes = 0;
    // From the first request sent to the end of the last body; armed by the first hop.
    QDeadlineTimer* answerDeadline = nullptr;
    int answerDeadlineMs = 0;
    // From the start of the fetch, connecting included; Forever when unbounded.
    QDeadlineTimer wholeDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    int wholeDeadlineMs = 0;
    // Set for a POST (net/postfetch): the body's type and the body; a GET otherwise.
    QByteArray postContentType;
    QByteArray postBody;
};

struct HopAnswer {
    int status = 0;
    bool redirect = false; // a 3xx other than 304, or any answer with a Location
    QByteArray location; // of a redirect
    QByteArray contentType;
    QByteArray body; // empty for a redirect
};

// Throws FetchError for every outcome other than a 2xx answer or a redirect.
HopAnswer runHop(const HopRequest& request);

// The request exactly as it goes out: origin form, or absolute form for an HTTP
// proxy, which alone is given proxyAuthorization when it is not empty.
QByteArray requestBytes(
    const HopRequest& request, bool absoluteForm, const QByteArray& proxyAuthorization = {});

// What the certificate check found wrong, for the user. OpenSSL's refusals that Qt
// does not know (a key or a signature too weak) are told from the chain itself.
QString tlsComplaintText(const QList<QSslError>& errors, const QList<QSslCertificate>& chain);

} // namespace marovia::net::detail
