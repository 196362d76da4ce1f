#pragma once
// The proxy the desktop names for an address: on Linux the http_proxy,
// https_proxy, all_proxy and no_proxy variables, on Windows the system settings.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace marovia::net::detail {

struct ProxyChoice {
    enum class Kind { None, Http, Socks5 };
    Kind kind = Kind::None;
    QByteArray host; // without brackets
    quint16 port = 0;
    QByteArray user; // percent-decoded; empty when the address names none
    QByteArray password;
    // Set when the desktop names a proxy that cannot be used: the fetch fails with
    // this text rather than going round the proxy.
    QString refusal;

    bool hasCredentials() const { return !user.isEmpty() || !password.isEmpty(); }
    // "host:port", never the credentials: the proxy as reasons and logs name it.
    QString displayName() const;
};

ProxyChoice desktopProxyFor(bool tls, QByteArrayView host, quint16 port);

// A proxy variable's value: "http://[user:password@]host:port", "socks5://…" or
// "socks5h://…" (names are resolved by the proxy either way), or "host:port" for
// an HTTP proxy. A SOCKS5 proxy without a port is on 1080; an HTTP proxy has no
// usual port and must name one.
ProxyChoice parseProxyAddress(QByteArrayView value);

// Whether a no_proxy list exempts host (and port): entries separated by commas
// or spaces, "*" for every host, "name" or ".name" or "*.name" for the name and
// every name under it, any of these with ":port" for that port only.
bool exemptByNoProxy(QByteArrayView list, QByteArrayView host, quint16 port);

} // namespace marovia::net::detail
