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
    for (const char* name : { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
#endif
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
            return proxy;
        if ((proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            && !proxy.hostName().isEmpty())
            return proxy;
    }
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

} // namespace marovia::net::detail
