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

    QDeadlineTimer answerDeadline(QDeadlineTimer::Forever);
    detail::HopRequest request;
    request.tls = address.tls;
    request.host = address.host;
    request.port = address.port;
    request.authority = address.authority;
    request.target = address.target;
    request.sendUserAgent = false;
    request.readTimeoutMs
        = options.readTimeoutMs.value_or(0) > 0 ? *options.readTimeoutMs : kUnboundedWaitLimitMs;
    request.maxBodyBytes = kMaxBodyBytes;
    request.answerDeadline = &answerDeadline;
    request.answerDeadlineMs = options.answerDeadlineMs;
    if (options.wholeDeadlineMs) {
        request.wholeDeadline = QDeadlineTimer(*options.wholeDeadlineMs, Qt::PreciseTimer);
        request.wholeDeadlineMs = *options.wholeDeadlineMs;
    }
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

QByteArray postRequestBytes(const HopRequest& request, const QByteArray& target, const QByteArray& proxyLine)
{
    return "POST " + target + " HTTP/1.1\r\nHost: " + request.authority + "\r\nContent-Type: "
        + request.postContentType + "\r\nContent-Length: " + QByteArray::number(request.postBody.size())
        + "\r\nAccept-Encoding: identity\r\n" + proxyLine + "\r\n" + request.postBody;
}

} // namespace detail
} // namespace marovia::net
