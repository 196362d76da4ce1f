/*
 * Fetches over HTTP by running one hop at a time, following redirects when the options allow it,
 * and can decode the final body into text. Host and target become an address, the address becomes
 * a hop request, and a redirect's address replaces it for the next round. One set of deadlines
 * serves all hops of a fetch, so a redirect buys no extra time. Failures are thrown, but reaching
 * the redirect limit comes back as an empty body with its reason.
 */
#include "net/pagefetch.h"

#include "net/address.h"
#include "net/hoptransfer.h"
#include "text/encoding.h"

#include <QDeadlineTimer>
#include <QUrl>

// Silent unless switched on: QT_LOGGING_RULES="marovia.net.info=true".
Q_LOGGING_CATEGORY(lcNet, "marovia.net", QtWarningMsg)

namespace marovia::net {

using detail::Address;
using detail::redirectAddress;
using detail::resolvedLocation;
using detail::startAddress;

namespace {

// Read anew whenever a hop is built, so a change also reaches the later hops of a fetch already
// running.
int unboundedWaitLimitMs = kUnboundedWaitLimitMs;

bool standsInTarget(char c)
{
    // The ranges are plain ASCII, so the bytes of a multi-byte UTF-8 character match none of them
    // and get encoded.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved marks, sub-delimiters, ":" "@" "/" "?", and "%" so that encoded
    // text goes out as it is.
    return c != '\0' && QByteArrayView("-._~!$&'()*+,;=:@/?%").contains(c);
}

FetchedBody fetchHops(const QString& host, const QString& target, const FetchOptions& options)
{
    Address address = startAddress(host, target);
    // Redirects are held against the host first asked for. Only the name is compared, so another
    // port or scheme on it still counts as the same host.
    const QByteArray requestHost = address.host;
    detail::FetchDeadlines deadlines(options);
    QString followed;
    for (int redirects = 0;;) {
        detail::HopAnswer answer = detail::runHop(detail::hopRequest(address, options, deadlines));
        if (!answer.redirect)
            return { std::move(answer.body), std::move(answer.contentType), answer.status, followed,
                std::nullopt };
        if (!options.followRedirects) {
            const QString to = answer.location.isEmpty()
                ? QString()
                : resolvedLocation(address, answer.location).toDisplayString();
            throw FetchError(FetchFailure::RedirectNotFollowed, to, answer.status, to);
        }
        if (answer.location.isEmpty())
            throw FetchError(FetchFailure::Malformed, QStringLiteral("redirect without a Location"));
        const QString to = resolvedLocation(address, answer.location).toDisplayString();
        // The count rises before the test: with a limit of 15, fourteen redirects are followed and
        // the fifteenth ends the fetch. The location returned is then the one not followed.
        if (++redirects >= kRedirectLimit) {
            qCInfo(lcNet).noquote() << "redirect limit reached at" << to;
            return { {}, {}, answer.status, to, FetchError(FetchFailure::RedirectOverLimit, to) };
        }
        const Address next = redirectAddress(address, answer.location);
        if (options.redirectsWithinHost && next.host.compare(requestHost, Qt::CaseInsensitive) != 0)
            throw FetchError(FetchFailure::RedirectNotFollowed, to, answer.status, to);
        qCDebug(lcNet).noquote() << "following a redirect to" << to;
        followed = to;
        address = next;
    }
}

} // namespace

FetchedBody fetchBytes(const QString& host, const QString& target, const FetchOptions& options)
{
    try {
        return fetchHops(host, target, options);
    } catch (const FetchError& error) {
        qCInfo(lcNet).noquote() << "fetch of" << host << target << "failed:" << error.what();
        throw;
    }
}

// Drops emptyBecause, so a fetch stopped by the redirect limit looks like an empty page;
// fetchDecodedPage keeps the reason.
QString fetchPage(const QString& host, const QString& target, const FetchOptions& options)
{
    return fetchDecodedPage(host, target, options).text;
}

FetchedPage fetchDecodedPage(const QString& host, const QString& target, const FetchOptions& options)
{
    return decodedPage(fetchBytes(host, target, options), options.decoding);
}

FetchedPage decodedPage(const FetchedBody& body, Decoding decoding)
{
    FetchedPage page;
    page.emptyBecause = body.emptyBecause;
    if (decoding == Decoding::Declared)
        page.text = text::decodeDeclared(body.bytes, body.contentType);
    else if (decoding == Decoding::Utf8)
        page.text = text::decode(body.bytes, QStringConverter::Utf8);
    else
        page.text = text::decodeCodePage(body.bytes);
    return page;
}

void setUnboundedWaitLimit(int ms)
{
    unboundedWaitLimitMs = ms > 0 ? ms : kUnboundedWaitLimitMs;
}

// Adds a missing leading slash, so "a b" becomes "/a%20b" and an empty target becomes "/".
QByteArray encodeRequestTarget(const QString& target)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = target.toUtf8();
    QByteArray wire;
    wire.reserve(utf8.size() + 1);
    if (!utf8.startsWith('/'))
        wire += '/';
    for (const char c : utf8) {
        if (standsInTarget(c)) {
            wire += c;
        } else {
            // Without the cast a signed char such as 0xC3 would shift to a negative index into
            // hex.
            const auto byte = static_cast<unsigned char>(c);
            wire += '%';
            wire += hex[byte >> 4];
            wire += hex[byte & 0xF];
        }
    }
    return wire;
}

// Also encodes "&", "=" and "%", which encodeRequestTarget leaves alone. A value must therefore
// pass here before it joins a target: "a&b" becomes "a%26b", and that stays unchanged on the way
// out.
QString encodeQueryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

namespace detail {

FetchDeadlines::FetchDeadlines(const FetchOptions& options)
{
    if (options.wholeDeadlineMs)
        wholeDeadline = QDeadlineTimer(*options.wholeDeadlineMs, Qt::PreciseTimer);
}

HopRequest hopRequest(const Address& address, const FetchOptions& options, FetchDeadlines& deadlines)
{
    HopRequest request;
    request.tls = address.tls;
    request.host = address.host;
    request.port = address.port;
    request.authority = address.authority;
    request.target = address.target;
    request.sendUserAgent = options.sendUserAgent;
    request.userAgent = options.userAgent.toByteArray();
    request.headers = QList<QPair<QByteArray, QByteArray>>(options.headers.begin(), options.headers.end());
    // An absent, zero or negative timeout falls back to the shared bound, so no hop waits without
    // limit.
    request.readTimeoutMs
        = options.readTimeoutMs.value_or(0) > 0 ? *options.readTimeoutMs : unboundedWaitLimitMs;
    request.maxBodyBytes = kMaxBodyBytes;
    // Passed by pointer so that the limit armed in the first hop holds for the later ones; the
    // FetchDeadlines must outlive the request.
    request.answerDeadline = &deadlines.answerDeadline;
    request.answerDeadlineMs = options.answerDeadlineMs;
    request.wholeDeadline = deadlines.wholeDeadline;
    request.wholeDeadlineMs = options.wholeDeadlineMs.value_or(0);
    return request;
}

} // namespace detail
} // namespace marovia::net
