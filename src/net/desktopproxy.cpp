#include "net/desktopproxy.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

namespace marovia::net::detail {

namespace {

// On Linux the desktop's proxy is these variables: with none of them set nothing is
// asked, which spares each fetch the factory's query (a quarter of a millisecond).
bool mayNameAProxy()
{
#ifdef Q_OS_WIN
    return true;
#else
    for (const char* name :
        { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
#endif
}

// no_proxy: "*", or names and domain suffixes separated by commas.
bool excludedByNoProxy(const QByteArray& host)
{
    const QByteArray list = qEnvironmentVariableIsSet("no_proxy") ? qgetenv("no_proxy") : qgetenv("NO_PROXY");
    for (QByteArray entry : list.split(',')) {
        entry = entry.trimmed().toLower();
        if (entry.startsWith('.'))
            entry.remove(0, 1);
        if (entry == "*" || (!entry.isEmpty() && (host == entry || host.endsWith('.' + entry))))
            return true;
    }
    return false;
}

// all_proxy, which Qt's factory leaves aside on Linux: socks5:// or http://.
QNetworkProxy allProxyFor(const QByteArray& host)
{
    const QByteArray value
        = qEnvironmentVariableIsSet("all_proxy") ? qgetenv("all_proxy") : qgetenv("ALL_PROXY");
    const QUrl url(QString::fromLocal8Bit(value));
    if (value.isEmpty() || url.host().isEmpty() || excludedByNoProxy(host.toLower()))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    if (url.scheme().startsWith(QLatin1String("socks")))
        return QNetworkProxy(
            QNetworkProxy::Socks5Proxy, url.host(), quint16(url.port(1080)), url.userName(), url.password());
    if (url.scheme() == QLatin1String("http"))
        return QNetworkProxy(
            QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)), url.userName(), url.password());
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

} // namespace

QNetworkProxy desktopProxyFor(bool tls, const QByteArray& host, quint16 port)
{
    if (!mayNameAProxy())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QUrl url;
    url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QString::fromLatin1(host));
    url.setPort(port);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy& proxy : proxies) {
        if (proxy.type() == QNetworkProxy::NoProxy)
            break;
        if ((proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            && !proxy.hostName().isEmpty())
            return proxy;
    }
#ifdef Q_OS_WIN
    return QNetworkProxy(QNetworkProxy::NoProxy);
#else
    return allProxyFor(host);
#endif
}

} // namespace marovia::net::detail
