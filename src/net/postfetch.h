#pragma once
// One HTTP POST of a small body over plain HTTP or TLS, on the page fetch's own
// transfer: a fresh connection, the same waits and limits, no redirect followed.
// Nothing about the request is logged here: a webhook's address is its secret.

#include "net/pagefetch.h"

#include <QByteArray>
#include <QUrl>

namespace marovia::net {

struct PostedAnswer {
    QByteArray body;
    QByteArray contentType;
};

// Posts body to url (http or https). Raises FetchError for every outcome other than
// a 2xx answer; a redirect is not followed.
PostedAnswer postBytes(
    const QUrl& url, const QByteArray& contentType, const QByteArray& body, const FetchOptions& options = {});

namespace detail {
struct HopRequest;
// The request exactly as it goes out: request line, Host, Content-Type and
// Content-Length, Accept-Encoding, the proxy's own line when one is given, then the body.
QByteArray postRequestBytes(
    const HopRequest& request, const QByteArray& target, const QByteArray& proxyLine = {});
} // namespace detail

} // namespace marovia::net
