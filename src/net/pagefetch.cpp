#include "net/pagefetch.h"

#include "net/hoptransfer.h"
#include "text/encoding.h"

#include <QUrl>

namespace marovia::net {

namespace {

int unboundedWaitLimitMs = kUnboundedWaitLimitMs;

struct Address {
    QByteArray authority;
    QByteArray target;
};

bool standsInTarget(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved marks, sub-delimiters, ":" "@" "/" "?", and "%" so that encoded
    // text goes out as it is.
    return c != '\0' && QByteArrayView("-._~!$&'()*+,;=:@/?%").contains(c);
}

QByteArray checkedAuthority(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        throw FetchError(FetchFailure::BadAddress, url.toDisplayString());
    QByteArray authority = url.host(QUrl::FullyEncoded).toLatin1();
    if (authority.contains(':'))
        authority = '[' + authority + ']';
    if (url.port() >= 0 && url.port() != 80)
        authority += ':' + QByteArray::number(url.port());
    return authority;
}

Address startAddress(const QString& host, const QString& target)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(host, QUrl::StrictMode);
    return { checkedAuthority(url), encodeRequestTarget(target) };
}

// A relative Location is resolved against the address that answered.
Address redirectAddress(const Address& from, const QByteArray& location)
{
    const QUrl base = QUrl::fromEncoded("http://" + from.authority + from.target);
    const QUrl next = base.resolved(QUrl(QString::fromUtf8(location)));
    QByteArray target = next.path(QUrl::FullyEncoded).toUtf8();
    if (next.hasQuery())
        target += '?' + next.query(QUrl::FullyEncoded).toUtf8();
    return { checkedAuthority(next), encodeRequestTarget(QString::fromUtf8(target)) };
}

detail::HopRequest hopRequest(const Address& address, const FetchOptions& options)
{
    detail::HopRequest request;
    request.authority = address.authority;
    request.target = address.target;
    request.sendUserAgent = options.sendUserAgent;
    request.readWaitMs
        = options.readTimeoutMs.value_or(0) > 0 ? *options.readTimeoutMs : unboundedWaitLimitMs;
    request.followRedirects = options.followRedirects;
    request.maxBodyBytes = kMaxBodyBytes;
    return request;
}

} // namespace

FetchedBody fetchBytes(const QString& host, const QString& target, const FetchOptions& options)
{
    Address address = startAddress(host, target);
    for (int redirects = 0;;) {
        detail::HopAnswer answer = detail::runHop(hopRequest(address, options));
        if (!answer.redirect)
            return { std::move(answer.body), std::move(answer.contentType), std::nullopt };
        if (++redirects >= kRedirectLimit)
            return { {}, {}, FetchError(FetchFailure::RedirectOverLimit, QString::fromUtf8(answer.location)) };
        address = redirectAddress(address, answer.location);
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
