#pragma once
// The proxy the desktop names for an address: on Linux the http_proxy,
// https_proxy, all_proxy and no_proxy variables, on Windows the system settings.

#include <QByteArray>
#include <QNetworkProxy>

namespace marovia::net::detail {

// NoProxy when the desktop names none (or one of a kind the fetch cannot use).
QNetworkProxy desktopProxyFor(bool tls, const QByteArray& host, quint16 port);

} // namespace marovia::net::detail
