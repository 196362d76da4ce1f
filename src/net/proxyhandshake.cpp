/*
 * Negotiates a tunnel to a host and port through an HTTP or SOCKS5 proxy, dealing in bytes only
 * and leaving the sending and receiving to the caller. The bytes of opening() go out first; what
 * the proxy answers is given to feed(), whose result is sent back in turn. The stage says which
 * answer is due next, and pending_ holds bytes not yet used, so answers may arrive in pieces of
 * any size. The first failure is kept and ends the exchange.
 */
#include "net/proxyhandshake.h"

#include <QHostAddress>

namespace marovia::net::detail {

namespace {

// A longer answer to CONNECT is no honest proxy's.
constexpr qsizetype kMaxProxyAnswerBytes = 64 * 1024;

constexpr char kSocksVersion = 5;
constexpr char kNoLogin = 0;
constexpr char kUserPassword = 2;
// Converted to char because it is compared with a char, which may be signed; a plain 0xFF would
// then never match.
constexpr auto kNoMethod = char(0xFF);

QString socksRefusal(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("规则不允许这个连接");
    case 3:
        return QStringLiteral("网络不可达");
    case 4:
        return QStringLiteral("主机不可达");
    case 5:
        return QStringLiteral("连接被拒绝");
    case 6:
        return QStringLiteral("连接超时");
    case 7:
        return QStringLiteral("不支持 CONNECT");
    case 8:
        return QStringLiteral("不支持这种地址");
    default:
        return QStringLiteral("代理服务器内部出错");
    }
}

} // namespace

QByteArray basicProxyAuthorization(const ProxyChoice& proxy)
{
    return "Basic " + (proxy.user + ':' + proxy.password).toBase64();
}

ProxyHandshake::ProxyHandshake(const ProxyChoice& proxy, const QByteArray& host, quint16 port)
    : proxy_(proxy)
    , host_(host)
    , port_(port)
    , stage_(proxy.kind == ProxyChoice::Kind::Http ? Stage::HttpAnswer : Stage::SocksMethod)
{
}

QByteArray ProxyHandshake::opening()
{
    if (stage_ == Stage::HttpAnswer) {
        // An IPv6 address needs brackets to set its colons apart from the port's: "::1" with port
        // 443 gives "[::1]:443".
        const QByteArray authority
            = (host_.contains(':') ? '[' + host_ + ']' : host_) + ':' + QByteArray::number(port_);
        QByteArray bytes = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
        if (proxy_.hasCredentials())
            bytes += "Proxy-Authorization: " + basicProxyAuthorization(proxy_) + "\r\n";
        return bytes + "\r\n";
    }
    // SOCKS5 sends each of these lengths in a single byte, where 256 would wrap to 0. Checking
    // here, before anything is sent, is what lets takeSocks and socksConnect narrow the sizes to
    // char.
    if (proxy_.user.size() > 255 || proxy_.password.size() > 255)
        return fail(QStringLiteral("代理服务器 %1 的用户名或密码超过 255 字节").arg(proxyName()));
    if (host_.size() > 255)
        return fail(QStringLiteral("主机名太长，无法经代理服务器 %1 连接").arg(proxyName()));
    // Offers both no login and user with password, leaving the choice to the proxy. The size is
    // given explicitly because the literal contains a zero byte.
    if (proxy_.hasCredentials())
        return QByteArray("\x05\x02\x00\x02", 4);
    return QByteArray("\x05\x01\x00", 3);
}

QByteArray ProxyHandshake::feed(QByteArrayView data)
{
    if (failure_ || done())
        return {};
    if (stage_ == Stage::HttpAnswer) {
        takeHttpAnswer(data);
        return {};
    }
    pending_.append(data);
    // If the method choice and the connect reply arrive together, the first round yields the
    // connect request and the second adds nothing but opens the tunnel.
    QByteArray reply;
    // One piece of bytes may hold more than one answer of the proxy.
    for (QByteArray next; !failure_ && !done() && !(next = takeSocks()).isNull();)
        reply += next;
    return reply;
}

void ProxyHandshake::takeHttpAnswer(QByteArrayView data)
{
    pending_.append(data);
    if (pending_.size() > kMaxProxyAnswerBytes) {
        fail(QStringLiteral("代理服务器 %1 的应答无法读取").arg(proxyName()));
        return;
    }
    // Feeds whole lines only; an unfinished one stays in pending_ for the next call. With
    // "HTTP/1.1 200 OK\r\n\r\nabc", lines of 17 and 2 bytes are removed and "abc", already tunnel
    // data, remains.
    qsizetype start = 0;
    for (qsizetype end; !head_.complete() && (end = pending_.indexOf('\n', start)) >= 0; start = end + 1) {
        if (!head_.feed(QByteArrayView(pending_).sliced(start, end + 1 - start))) {
            fail(QStringLiteral("代理服务器 %1 的应答无法读取").arg(proxyName()));
            return;
        }
    }
    pending_.remove(0, start);
    if (!head_.complete())
        return;
    if (head_.status() == 407)
        fail(QStringLiteral("代理服务器要求登录（HTTP 407）"));
    else if (!head_.isSuccess())
        fail(QStringLiteral("代理服务器 %1 拒绝连接 %2（HTTP %3）")
                 .arg(proxyName(), QString::fromLatin1(host_))
                 .arg(head_.status()));
    else
        stage_ = Stage::Open;
}

// Takes one answer of the proxy from pending_ when it is all there; a null array
// while it is not.
QByteArray ProxyHandshake::takeSocks()
{
    // Read as unsigned, so that a name length of 200 does not turn negative.
    const auto byte = [this](qsizetype i) { return quint8(pending_.at(i)); };
    switch (stage_) {
    case Stage::SocksMethod: {
        if (pending_.size() < 2)
            return {};
        if (byte(0) != kSocksVersion)
            return fail(QStringLiteral("代理服务器 %1 的应答无法读取").arg(proxyName()));
        const char method = pending_.at(1);
        pending_.remove(0, 2);
        if (method == kNoLogin) {
            stage_ = Stage::SocksReply;
            return socksConnect();
        }
        // The login is sent only if there are credentials, since otherwise this method was never
        // offered.
        if (method == kUserPassword && proxy_.hasCredentials()) {
            stage_ = Stage::SocksLogin;
            return QByteArray(1, '\x01') + char(proxy_.user.size()) + proxy_.user
                + char(proxy_.password.size()) + proxy_.password;
        }
        if (method == kNoMethod && !proxy_.hasCredentials())
            return fail(QStringLiteral("代理服务器要求登录（SOCKS5）"));
        return fail(QStringLiteral("代理服务器 %1 不接受本程序的登录方式（SOCKS5）").arg(proxyName()));
    }
    case Stage::SocksLogin: {
        if (pending_.size() < 2)
            return {};
        const bool accepted = pending_.at(1) == 0;
        pending_.remove(0, 2);
        if (!accepted)
            return fail(QStringLiteral("代理服务器 %1 不接受这个用户名和密码（SOCKS5）").arg(proxyName()));
        stage_ = Stage::SocksReply;
        return socksConnect();
    }
    case Stage::SocksReply: {
        // The fifth byte is the name's length when the address is a name. The shortest full reply
        // has 7 bytes, so waiting for five holds back no complete one.
        if (pending_.size() < 5)
            return {};
        if (byte(0) != kSocksVersion)
            return fail(QStringLiteral("代理服务器 %1 的应答无法读取").arg(proxyName()));
        if (byte(1) != 0)
            return fail(QStringLiteral("代理服务器 %1 无法连接 %2：%3")
                            .arg(proxyName(), QString::fromLatin1(host_), socksRefusal(byte(1))));
        // Four leading bytes, the address and a two-byte port: 10 bytes for IPv4, 22 for IPv6, and
        // 5 + 11 + 2 = 18 for a name of 11 bytes.
        qsizetype length = 0;
        switch (byte(3)) {
        case 1:
            length = 4 + 4 + 2;
            break;
        case 3:
            length = 5 + byte(4) + 2;
            break;
        case 4:
            length = 4 + 16 + 2;
            break;
        default:
            return fail(QStringLiteral("代理服务器 %1 的应答无法读取").arg(proxyName()));
        }
        if (pending_.size() < length)
            return {};
        pending_.remove(0, length);
        stage_ = Stage::Open;
        // Empty but not null: the answer was taken and needs no reply, whereas null means that
        // more bytes are awaited.
        return QByteArray("");
    }
    case Stage::HttpAnswer:
    case Stage::Open:
        break;
    }
    return {};
}

QByteArray ProxyHandshake::socksConnect() const
{
    QByteArray request("\x05\x01\x00", 3);
    // A host name does not parse as an address and goes out as text, which leaves its lookup to
    // the proxy.
    const QHostAddress address(QString::fromLatin1(host_));
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = address.toIPv4Address();
        request += char(1);
        for (int shift = 24; shift >= 0; shift -= 8)
            request += char((ip >> shift) & 0xFF);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR ip = address.toIPv6Address();
        request += char(4);
        request.append(reinterpret_cast<const char*>(ip.c), 16);
    } else {
        request += char(3);
        request += char(host_.size());
        request += host_;
    }
    // High byte first, as for the IPv4 address above: port 443 goes out as 01 BB.
    request += char(port_ >> 8);
    request += char(port_ & 0xFF);
    return request;
}

// Returns a null array so that callers can fail and return in one statement; a later reason does
// not replace the first.
QByteArray ProxyHandshake::fail(QString reason)
{
    if (!failure_)
        failure_.emplace(FetchFailure::Proxy, std::move(reason));
    return {};
}

} // namespace marovia::net::detail
