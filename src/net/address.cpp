#include "net/address.h"

#include "net/pagefetch.h"

namespace marovia::net::detail {

namespace {

// shown: the address as the user or the server wrote it, for the reason.
Address checkedAddress(const QUrl& url, const QByteArray& target, FetchFailure failure, const QString& shown)
{
    const bool tls = url.scheme() == QLatin1String("https");
    if (!url.isValid() || !(tls || url.scheme() == QLatin1String("http")) || url.host().isEmpty()
        || !url.userInfo().isEmpty() || url.port() == 0)
        throw FetchError(failure, shown);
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

} // namespace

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
    return checkedAddress(url, encodeRequestTarget(target), FetchFailure::BadAddress, host);
}

QUrl resolvedLocation(const Address& from, const QByteArray& location)
{
    return from.url().resolved(QUrl(QString::fromUtf8(location)));
}

Address redirectAddress(const Address& from, const QByteArray& location)
{
    const QUrl next = resolvedLocation(from, location);
    if (from.tls && next.scheme() == QLatin1String("http"))
        throw FetchError(FetchFailure::RedirectDowngrade, next.toDisplayString());
    QByteArray target = next.path(QUrl::FullyEncoded).toUtf8();
    if (next.hasQuery())
        target += '?' + next.query(QUrl::FullyEncoded).toUtf8();
    return checkedAddress(next, encodeRequestTarget(QString::fromUtf8(target)), FetchFailure::BadRedirect,
        QString::fromUtf8(location));
}

} // namespace marovia::net::detail
