/*
 * Chooses the proxy for one target address. desktopProxyFor is the entry: on Windows it asks Qt
 * for the system's proxies, elsewhere it picks one of the cached proxy variables, checks the
 * target against the no_proxy list and hands the value to parseProxyAddress. A proxy address that
 * the parser cannot use does not come back as "no proxy": its reason is put in refusal, which a
 * caller must check before it connects anywhere.
 */
#include "net/desktopproxy.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

#ifdef Q_OS_WIN
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>
#endif

namespace marovia::net::detail {

namespace {

// An IPv6 literal holds colons itself, so a port after it could not be told apart without
// brackets.
QByteArray bracketed(const QByteArray& host)
{
    return host.contains(':') ? '[' + host + ']' : host;
}

// "name", "name:port", "[v6]" or "[v6]:port"; port 0 when none is given. False when
// the port is no number from 1 to 65535.
bool splitHostPort(QByteArrayView text, QByteArray& host, quint16& port)
{
    port = 0;
    QByteArrayView portText;
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return false;
        host = text.sliced(1, close - 1).toByteArray();
        const QByteArrayView rest = text.sliced(close + 1);
        if (!rest.isEmpty() && rest.front() != ':')
            return false;
        portText = rest.isEmpty() ? rest : rest.sliced(1);
    } else if (text.count(':') == 1) {
        const qsizetype colon = text.indexOf(':');
        host = text.first(colon).toByteArray();
        portText = text.sliced(colon + 1);
    } else {
        // No colon at all, or several as in a bare IPv6 literal: the whole text is the host and
        // there is no port.
        host = text.toByteArray();
        return true;
    }
    // "name:" with nothing after the colon counts as naming no port.
    if (portText.isEmpty())
        return true;
    bool ok = false;
    // The range is checked before the cast, which would turn 65537 into 1.
    const uint value = portText.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

#ifndef Q_OS_WIN
// The order matters: proxyVariables() picks by index, 0 and 1 for https, 2 for http, 3 and 4 for
// all, 5 and 6 for no_proxy.
constexpr const char* kVariableNames[]
    = { "https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" };

// A plain-HTTP proxy is named only in lower case: a program run for a web server may
// find HTTP_PROXY set by a request's "Proxy:" header.
struct ProxyVariables {
    // The getenv pointers seen last, compared as addresses and not by their text.
    std::array<const char*, std::size(kVariableNames)> raw {};
    QByteArray https, http, all, noProxy;
};

// The lower-case variable wins, and one that is blank after trimming counts as unset. QByteArray
// takes a null pointer as empty, so unset variables need no check.
QByteArray firstSet(const char* lower, const char* upper)
{
    QByteArray value = QByteArray(lower).trimmed();
    if (value.isEmpty() && upper)
        value = QByteArray(upper).trimmed();
    return value;
}

// Read and trimmed once; again only when the environment holds another string for one of
// them, as every value set gets a string of its own.
const ProxyVariables& proxyVariables()
{
    // One cache per thread needs no lock. It starts with null pointers, so with no variable set
    // the comparison finds no change and the fields stay empty.
    thread_local ProxyVariables variables;
    decltype(variables.raw) raw;
    std::transform(std::begin(kVariableNames), std::end(kVariableNames), raw.begin(),
        [](const char* name) { return std::getenv(name); });
    if (raw != variables.raw) {
        variables.raw = raw;
        variables.https = firstSet(raw[0], raw[1]);
        variables.http = firstSet(raw[2], nullptr);
        variables.all = firstSet(raw[3], raw[4]);
        variables.noProxy = firstSet(raw[5], raw[6]);
    }
    return variables;
}
#endif

} // namespace

QString ProxyChoice::displayName() const
{
    return QString::fromLatin1(bracketed(host) + ':' + QByteArray::number(port));
}

// Takes the value apart from the outside in: scheme, path, credentials, then host and port. The
// first refusal found is kept. A refused choice may still carry a kind and a host, so refusal must
// be looked at first.
ProxyChoice parseProxyAddress(QByteArrayView value)
{
    ProxyChoice choice;
    value = value.trimmed();
    if (value.isEmpty())
        return choice;
    QByteArray scheme = "http";
    const qsizetype schemeEnd = value.indexOf("://");
    if (schemeEnd >= 0) {
        scheme = value.first(schemeEnd).toByteArray().toLower();
        value = value.sliced(schemeEnd + 3);
    }
    const qsizetype pathStart = value.indexOf('/');
    if (pathStart >= 0)
        value = value.first(pathStart);
    // The last @ ends the credentials, since a password may hold one unescaped: a:b@c@host:8080
    // gives a:b@c and host:8080. Without any, at is -1 and the slice from 0 is the whole text.
    const qsizetype at = value.lastIndexOf('@');
    const QByteArrayView userInfo = at < 0 ? QByteArrayView() : value.first(at);
    const QByteArrayView hostPort = value.sliced(at + 1);
    quint16 port = 0;
    const bool portOk = splitHostPort(hostPort, choice.host, port);
    // What the refusals name: the address without its credentials.
    const QString shown = QString::fromLatin1(scheme + "://" + hostPort.toByteArray());
    if (scheme == "http")
        choice.kind = ProxyChoice::Kind::Http;
    else if (scheme == "socks5" || scheme == "socks5h")
        choice.kind = ProxyChoice::Kind::Socks5;
    else
        choice.refusal = QStringLiteral("不支持代理服务器 %1：只能用 http:// 或 socks5:// 代理").arg(shown);
    if (choice.refusal.isEmpty() && (!portOk || choice.host.isEmpty()))
        choice.refusal = QStringLiteral("代理服务器地址 %1 无效").arg(shown);
    if (choice.refusal.isEmpty() && port == 0) {
        if (choice.kind == ProxyChoice::Kind::Socks5)
            port = 1080;
        else
            choice.refusal = QStringLiteral("代理服务器地址 %1 没有端口号").arg(shown);
    }
    choice.port = port;
    if (at >= 0) {
        // Split before decoding, so an encoded colon (%3A) in the user name stays part of it.
        const qsizetype colon = userInfo.indexOf(':');
        choice.user = QByteArray::fromPercentEncoding(
            userInfo.first(colon < 0 ? userInfo.size() : colon).toByteArray());
        if (colon >= 0)
            choice.password = QByteArray::fromPercentEncoding(userInfo.sliced(colon + 1).toByteArray());
    }
    return choice;
}

bool exemptByNoProxy(QByteArrayView list, QByteArrayView host, quint16 port)
{
    QByteArray name = host.toByteArray().toLower();
    if (name.endsWith('.'))
        name.chop(1);
    // Separators in a row leave empty entries; these end up with an empty suffix and match
    // nothing.
    for (QByteArray entry : list.toByteArray().replace(' ', ',').replace('\t', ',').split(',')) {
        entry = entry.trimmed().toLower();
        if (entry == "*")
            return true;
        QByteArray suffix;
        quint16 entryPort = 0;
        if (!splitHostPort(entry, suffix, entryPort) || (entryPort != 0 && entryPort != port))
            continue;
        if (suffix.startsWith("*"))
            suffix.remove(0, 1);
        if (suffix.startsWith('.'))
            suffix.remove(0, 1);
        if (suffix.endsWith('.'))
            suffix.chop(1);
        // The added dot makes only whole labels match: the entry b.c covers b.c and a.b.c, but not
        // ab.c.
        if (!suffix.isEmpty() && (name == suffix || name.endsWith('.' + suffix)))
            return true;
    }
    return false;
}

ProxyChoice desktopProxyFor(bool tls, QByteArrayView host, quint16 port)
{
#ifdef Q_OS_WIN
    QUrl url;
    url.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QString::fromLatin1(host));
    url.setPort(port);
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    // The list is in order of preference: a NoProxy entry ends the search with a direct
    // connection, while kinds that cannot be used here are passed over.
    for (const QNetworkProxy& proxy : proxies) {
        if (proxy.type() == QNetworkProxy::NoProxy)
            break;
        if ((proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            && !proxy.hostName().isEmpty()) {
            ProxyChoice choice;
            choice.kind = proxy.type() == QNetworkProxy::HttpProxy ? ProxyChoice::Kind::Http
                                                                   : ProxyChoice::Kind::Socks5;
            choice.host = proxy.hostName().toLatin1();
            choice.port = proxy.port();
            choice.user = proxy.user().toUtf8();
            choice.password = proxy.password().toUtf8();
            return choice;
        }
    }
    return {};
#else
    const ProxyVariables& variables = proxyVariables();
    // A TLS target falls back from https_proxy to http_proxy and then to all_proxy; a plain one
    // skips https_proxy. An https address with only http_proxy set therefore goes through that
    // proxy.
    const QByteArray& value = tls && !variables.https.isEmpty() ? variables.https
        : !variables.http.isEmpty()                             ? variables.http
                                                                : variables.all;
    if (value.isEmpty() || exemptByNoProxy(variables.noProxy, host, port))
        return {};
    return parseProxyAddress(value);
#endif
}

} // namespace marovia::net::detail
