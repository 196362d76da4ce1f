/*
 * Sends a POST as one hop built by the page fetch's own hopRequest, and writes the bytes such a
 * request consists of. A redirect ends in an error, so the body goes to the given address alone.
 */
#include "net/postfetch.h"

#include "net/address.h"
#include "net/hoptransfer.h"

#include <QDeadlineTimer>

namespace marovia::net {

PostedAnswer postBytes(
    const QUrl& url, const QByteArray& contentType, const QByteArray& body, const FetchOptions& options)
{
    QString target = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    const detail::Address address
        = detail::startAddress(url.scheme() + QStringLiteral("://") + url.authority(QUrl::FullyEncoded),
            target.isEmpty() ? QStringLiteral("/") : target);

    FetchOptions post = options;
    post.sendUserAgent = false;
    detail::FetchDeadlines deadlines(post);
    detail::HopRequest request = detail::hopRequest(address, post, deadlines);
    // An empty type is replaced so that the Content-Type line never goes out blank.
    request.postContentType = contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType;
    request.postBody = body;

    detail::HopAnswer answer = detail::runHop(request);
    if (answer.redirect) {
        // The Location may carry a token of its own: only that there was one is told.
        throw FetchError(FetchFailure::RedirectNotFollowed, QStringLiteral("另一地址"));
    }
    return { std::move(answer.body), std::move(answer.contentType) };
}

namespace detail {

// Content-Length counts the bytes of postBody. A non-empty proxyLine must bring its own line end,
// because the "\r\n" after it is the blank line that closes the head.
QByteArray postRequestBytes(const HopRequest& request, const QByteArray& target, const QByteArray& proxyLine)
{
    return "POST " + target + " HTTP/1.1\r\nHost: " + request.authority + "\r\nContent-Type: "
        + request.postContentType + "\r\nContent-Length: " + QByteArray::number(request.postBody.size())
        + "\r\nAccept-Encoding: identity\r\n" + proxyLine + "\r\n" + request.postBody;
}

} // namespace detail
} // namespace marovia::net
