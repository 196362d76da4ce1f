#include "net/pagefetch.h"

#include "net/hoptransfer.h"
#include "text/encoding.h"

#include <QDeadlineTimer>
#include <QUrl>

// Silent unless switched on: QT_LOGGING_RULES="marovia.net.info=true".
Q_LOGGING_CATEGORY(lcNet, "marovia.net", QtWarningMsg)

namespace marovia::net {

namespace {

int unboundedWaitLimitMs = kUnboundedWaitLimitMs;

struct Address {
    bool tls = false;
    QByteArray host; // without brackets
    quint16 port = 80;
    QByteArray authority;
    QByteArray target;

    QUrl url() const
    {
        return QUrl::fromEncoded((tls ? "https://" : "http://") + authority + target);
    }
};

bool standsInTarget(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved marks, sub-delimiters, ":" "@" "/" "?", and "%" so that encoded
    // text goes out as it is.
    return c != '\0' && QByteArrayView("-._~!$&'()*+,;=:@/?%").contains(c);
}

Address checkedAddress(const QUrl& url, const QByteArray& target)
{
    const bool tls = url.scheme() == QLatin1String("https");
    if (!url.isValid() || !(tls || url.scheme() == QLatin1String("http")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        throw FetchError(FetchFailure::BadAddress, url.toDisplayString());
    Address address;
    address.tls = tls;
    address.host = url.host(QUrl::FullyEncoded).toLatin1();
    const int defaultPort = tls ? 443 : 80;
    address.port = quint16(url.port(defaultPort));
    address.authority = address.host.contains(':') ? '[' + address.host + ']' : address.host;
    if (address.port != defaultPort)
        address.authority += ':' + QByteArray::number(address.port);
    address.target = target;
    return address;
}

// A host setting is "host", "host:port", or either after "http://" or "https://".
Address startAddress(const QString& host, const QString& target)
{
    QUrl url;
    QString authority = host;
    url.setScheme(QStringLiteral("http"));
    for (const QString& scheme : { QStringLiteral("https"), QStringLiteral("http") }) {
        if (host.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive)) {
            url.setScheme(scheme);
            authority = host.mid(scheme.size() + 3);
            break;
        }
    }
    url.setAuthority(authority, QUrl::StrictMode);
    return checkedAddress(url, encodeRequestTarget(target));
}

QUrl resolvedLocation(const Address& from, const QByteArray& location)
{
    return from.url().resolved(QUrl(QString::fromUtf8(location)));
}

// A relative Location is resolved against the address that answered. A step from
// https down to plain http is refused.
Address redirectAddress(const Address& from, const QByteArray& location)
{
    const QUrl next = resolvedLocation(from, location);
    if (from.tls && next.scheme() == QLatin1String("http"))
        throw FetchError(FetchFailure::RedirectDowngrade, next.toDisplayString());
    QByteArray target = next.path(QUrl::FullyEncoded).toUtf8();
    if (next.hasQuery())
        target += '?' + next.query(QUrl::FullyEncoded).toUtf8();
    return checkedAddress(next, encodeRequestTarget(QString::fromUtf8(target)));
}

struct Limits {
    QDeadlineTimer answerDeadline { QDeadlineTimer::Forever };
    QDeadlineTimer wholeLimit { QDeadlineTimer::Forever };
};

detail::HopRequest hopRequest(const Address& address, const FetchOptions& options, Limits& limits)
{
    detail::HopRequest request;
    request.tls = address.tls;
    request.host = address.host;
    request.port = address.port;
    request.authority = address.authority;
    request.target = address.target;
    request.sendUserAgent = options.sendUserAgent;
    request.readWaitMs
        = options.readTimeoutMs.value_or(0) > 0 ? *options.readTimeoutMs : unboundedWaitLimitMs;
    request.maxBodyBytes = kMaxBodyBytes;
    request.answerDeadline = &limits.answerDeadline;
    request.answerDeadlineMs = options.deadlineMs;
    request.wholeLimit = limits.wholeLimit;
    request.wholeLimitMs = options.totalLimitMs.value_or(0);
    return request;
}

FetchedBody fetchHops(const QString& host, const QString& target, const FetchOptions& options)
{
    Address address = startAddress(host, target);
    Limits limits;
    if (options.totalLimitMs)
        limits.wholeLimit = QDeadlineTimer(*options.totalLimitMs, Qt::PreciseTimer);
    for (int redirects = 0;;) {
        detail::HopAnswer answer = detail::runHop(hopRequest(address, options, limits));
        if (!answer.redirect)
            return { std::move(answer.body), std::move(answer.contentType), std::nullopt };
        if (!options.followRedirects) {
            const QString to = answer.location.isEmpty() ? QString() : resolvedLocation(address, answer.location).toDisplayString();
            throw FetchError(FetchFailure::RedirectNotFollowed, to);
        }
        if (answer.location.isEmpty())
            throw FetchError(FetchFailure::Malformed, QStringLiteral("redirect without a Location"));
        const QString to = resolvedLocation(address, answer.location).toDisplayString();
        if (++redirects >= kRedirectLimit) {
            qCInfo(lcNet).noquote() << "redirect limit reached at" << to;
            return { {}, {}, FetchError(FetchFailure::RedirectOverLimit, to) };
        }
        qCDebug(lcNet).noquote() << "following a redirect to" << to;
        address = redirectAddress(address, answer.location);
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

QString fetchPage(const QString& host, const QString& target, const FetchOptions& options)
{
    return fetchDecodedPage(host, target, options).text;
}

FetchedPage fetchDecodedPage(const QString& host, const QString& target, const FetchOptions& options)
{
    FetchedBody body = fetchBytes(host, target, options);
    FetchedPage page;
    page.emptyBecause = std::move(body.emptyBecause);
    if (options.decoding == Decoding::Declared)
        page.text = text::decodeDeclared(body.bytes, body.contentType);
    else
        page.text = text::decodeCodePage(body.bytes);
    return page;
}

void setUnboundedWaitLimit(int ms)
{
    unboundedWaitLimitMs = ms > 0 ? ms : kUnboundedWaitLimitMs;
}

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
            const auto byte = static_cast<unsigned char>(c);
            wire += '%';
            wire += hex[byte >> 4];
            wire += hex[byte & 0xF];
        }
    }
    return wire;
}

QString encodeQueryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace marovia::net
