#pragma once
// The opening of a tunnel through a proxy to host:port, before the first byte for
// the service: an HTTP CONNECT, or SOCKS5 (RFC 1928) with the username and password
// of RFC 1929 when the proxy address names them. It holds no socket, so any split
// of the proxy's bytes can be fed to it.

#include "net/desktopproxy.h"
#include "net/fetcherror.h"
#include "net/responsehead.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace marovia::net::detail {

class ProxyHandshake {
public:
    ProxyHandshake(const ProxyChoice& proxy, const QByteArray& host, quint16 port);

    // The first bytes for the proxy; empty when the tunnel cannot even be asked for
    // (failure() then says why).
    QByteArray opening();
    // Takes the proxy's next bytes and returns what to send it next (often nothing).
    QByteArray feed(QByteArrayView data);

    bool done() const { return stage_ == Stage::Open; }
    const std::optional<FetchError>& failure() const { return failure_; }

private:
    enum class Stage { HttpAnswer, SocksMethod, SocksLogin, SocksReply, Open };

    void takeHttpAnswer(QByteArrayView data);
    QByteArray takeSocks();
    QByteArray socksConnect() const;
    QByteArray fail(QString reason);
    QString proxyName() const { return proxy_.displayName(); }

    ProxyChoice proxy_;
    QByteArray host_;
    quint16 port_;
    Stage stage_;
    QByteArray pending_; // bytes of the proxy's answer not used yet
    ResponseHead head_;
    std::optional<FetchError> failure_;
};

// The Proxy-Authorization value of Basic credentials ("Basic " + base64 of "user:password").
QByteArray basicProxyAuthorization(const ProxyChoice& proxy);

} // namespace marovia::net::detail
