/*
 * Runs one request, plain or TLS, direct or through a proxy, over a Qt socket on the calling
 * thread. runHop builds a Transfer, whose run() starts the connection and waits for events until
 * finish() sets finished_. Control goes from onConnected through the proxy tunnel and the TLS
 * handshake, where needed, to sendRequest; after that onReadyRead feeds the AnswerReader. Four
 * deadlines share one timer. Failures on the way go to fail(), which keeps the first and closes
 * the socket, and run() throws it once the loop has ended.
 */
#include "net/hoptransfer.h"

#include "net/answerreader.h"
#include "net/cancellation.h"
#include "net/desktopproxy.h"
#include "net/pagefetch.h"
#include "net/postfetch.h"
#include "net/proxyhandshake.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace marovia::net::detail {

// In absolute form the request line carries the whole URL, because an HTTP proxy learns the target
// from it. proxyAuthorization is dropped in the other form, so the proxy's login does not go to
// the target server.
QByteArray requestBytes(const HopRequest& request, bool absoluteForm, const QByteArray& proxyAuthorization)
{
    const QByteArray target = absoluteForm ? "http://" + request.authority + request.target : request.target;
    const QByteArray proxyLine = absoluteForm && !proxyAuthorization.isEmpty()
        ? "Proxy-Authorization: " + proxyAuthorization + "\r\n"
        : QByteArray();
    // A content type is what marks the request as a POST.
    if (!request.postContentType.isEmpty())
        return postRequestBytes(request, target, proxyLine);
    QByteArray bytes = "GET " + target + " HTTP/1.1\r\nHost: " + request.authority
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n";
    if (request.sendUserAgent)
        bytes += "User-Agent: "
            + (request.userAgent.isEmpty() ? QByteArray(kDefaultUserAgent) : request.userAgent) + "\r\n";
    for (const auto& [name, value] : request.headers)
        bytes += name + ": " + value + "\r\n";
    return bytes + proxyLine + "\r\n";
}

namespace {

// The weaknesses that OpenSSL refuses at its default security level.
QString weaknessOf(const QSslCertificate& certificate)
{
    const QString subject = certificate.subjectDisplayName();
    const QSslKey key = certificate.publicKey();
    if (key.algorithm() == QSsl::Rsa && key.length() < 2048)
        return QStringLiteral("证书“%1”的 RSA 密钥只有 %2 位，太弱（至少要 2048 位）")
            .arg(subject)
            .arg(key.length());
    // QSslCertificate has no accessor for the signature algorithm, so it is looked up in the text
    // dump; the prefix covers names such as sha1WithRSAEncryption.
    if (certificate.toText().contains(QLatin1String("Signature Algorithm: sha1With")))
        return QStringLiteral("证书“%1”用 SHA-1 签名，这种签名已不安全").arg(subject);
    return {};
}

} // namespace

// Joins the complaints into one line and names each text once, as several certificates of a chain
// may raise the same one.
QString tlsComplaintText(const QList<QSslError>& errors, const QList<QSslCertificate>& chain)
{
    QStringList complaints;
    for (const QSslError& error : errors) {
        QString complaint;
        // This code says nothing about the cause, so the certificate named by the error, then the
        // server's chain, is searched for a known weakness. The first one found becomes the text.
        if (error.error() == QSslError::UnspecifiedError) {
            QList<QSslCertificate> suspects = chain;
            if (!error.certificate().isNull())
                suspects.prepend(error.certificate());
            for (const QSslCertificate& certificate : suspects) {
                if (!(complaint = weaknessOf(certificate)).isEmpty())
                    break;
            }
            if (complaint.isEmpty())
                complaint = QStringLiteral("服务器的证书没有通过检查（原因不明）");
        } else {
            complaint = error.errorString();
        }
        if (!complaints.contains(complaint))
            complaints.append(complaint);
    }
    return complaints.join(QStringLiteral("; "));
}

namespace {

// Used as the socket's read buffer size: Qt stops taking data from the network once that much
// waits unread, so a fast server cannot fill the memory.
constexpr qint64 kReadPieceBytes = 64 * 1024;

// Used for a single run(). The socket's and timer's lambdas hold this object's address, hence no
// copying.
class Transfer {
public:
    explicit Transfer(const HopRequest& request);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HopAnswer run();

private:
    void start();
    std::unique_ptr<QTcpSocket> makeSocket();
    void onConnected();
    void openTunnel();
    void startTls();
    void onEncrypted();
    void sendRequest();
    void armAnswerDeadline();
    void startReadTimeout();
    void stopConnectLimit();
    void rearm();
    void onTimer();
    void onReadyRead();
    void readTunnel();
    void onReadTimeout();
    void onSocketError(QAbstractSocket::SocketError error);
    void onClosed();
    QString host() const { return QString::fromLatin1(request_.host); }
    // Before the tunnel is open every failure of the connection is the proxy's.
    bool talkingToProxy() const
    {
        // A direct connection gives false. With a tunnel this holds until the tunnel is done; in
        // absolute form there is no tunnel_, so sending the request ends it.
        return proxy_.kind != ProxyChoice::Kind::None && (!tunnel_ || !tunnel_->done()) && !sent_;
    }
    void failProxy(QString reason) { fail(FetchFailure::Proxy, std::move(reason)); }
    void fail(FetchFailure kind, QString detail);
    void fail(const FetchError& error);
    void finish();

    // Not owned. sendRequest() writes through its answerDeadline pointer, which is how one
    // deadline spans several hops.
    const HopRequest& request_;
    ProxyChoice proxy_;
    bool absoluteForm_ = false; // a plain-HTTP request to an HTTP proxy
    std::optional<ProxyHandshake> tunnel_;
    std::unique_ptr<QTcpSocket> socket_;
    // Filled by sslErrors, for onSocketError() to report when the handshake then fails.
    QString tlsComplaint_;
    // The bounds that run, Forever while one does not; one timer is armed for the nearest.
    QDeadlineTimer connectBy_ { QDeadlineTimer::Forever };
    // Bounds the silence between two arrivals, not the whole answer; each arrival sets it anew.
    QDeadlineTimer readBy_ { QDeadlineTimer::Forever };
    QDeadlineTimer answerBy_ { QDeadlineTimer::Forever };
    QDeadlineTimer wholeBy_ { QDeadlineTimer::Forever };
    QTimer timer_;
    // Set when the request is written: it goes out once, and no answer bytes are read before.
    bool sent_ = false;
    AnswerReader reader_;
    bool finished_ = false;
    std::optional<FetchError> failure_;
};

Transfer::Transfer(const HopRequest& request)
    : request_(request)
    , reader_(request.maxBodyBytes)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { onTimer(); });
}

// Failures of the connection arrive through failure_, and a cancellation is thrown straight from
// the loop. The status is judged only after the answer has been read.
HopAnswer Transfer::run()
{
    if (!QAbstractEventDispatcher::instance())
        throw FetchError(FetchFailure::NetworkError, QStringLiteral("no event loop on the calling thread"));
    const CarriedCancellation cancellation;
    cancellation.throwIfCancelled();
    start();
    while (!finished_) {
        cancellation.waitForEvents();
        cancellation.throwIfCancelled();
    }
    if (failure_)
        throw *failure_;
    const ResponseHead& head = reader_.head();
    HopAnswer answer;
    answer.status = head.status();
    answer.redirect = head.isRedirect();
    answer.location = head.location();
    answer.contentType = head.contentType();
    // Only in absolute form does a 407 come from the proxy. Through a tunnel it is the server's
    // own status and falls to the general check below, so this test must come first.
    if (absoluteForm_ && head.status() == 407)
        throw FetchError(FetchFailure::Proxy, QStringLiteral("代理服务器要求登录（HTTP 407）"));
    // A redirect is handed back to the caller with its location instead of being thrown.
    if (!answer.redirect && !head.isSuccess())
        throw FetchError(FetchFailure::Status, QString::number(head.status()), head.status());
    answer.body = reader_.takeBody();
    return answer;
}

void Transfer::start()
{
    wholeBy_ = request_.wholeDeadline;
    // A hop after a redirect runs under what is left of the fetch's deadline, its
    // connect and handshakes included.
    if (request_.answerDeadline && !request_.answerDeadline->isForever())
        armAnswerDeadline();
    proxy_ = desktopProxyFor(request_.tls, request_.host, request_.port);
    // A proxy that is named but unusable ends the hop before a socket exists, so nothing goes
    // round the proxy.
    if (!proxy_.refusal.isEmpty()) {
        failProxy(proxy_.refusal);
        return;
    }
    const bool throughProxy = proxy_.kind != ProxyChoice::Kind::None;
    connectBy_ = QDeadlineTimer(kConnectLimitMs, Qt::PreciseTimer);
    rearm();
    if (request_.tls && !QSslSocket::supportsSsl()) {
        fail(FetchFailure::Tls, QStringLiteral("TLS is not available on this system"));
        return;
    }
    // A plain request to an HTTP proxy needs no tunnel. TLS through any proxy, and everything
    // through SOCKS5, opens one first.
    absoluteForm_ = !request_.tls && proxy_.kind == ProxyChoice::Kind::Http;
    if (throughProxy && !absoluteForm_)
        tunnel_.emplace(proxy_, request_.host, request_.port);
    socket_ = makeSocket();
    if (throughProxy) {
        qCDebug(lcNet).noquote() << "through the proxy" << proxy_.displayName();
        socket_->connectToHost(QString::fromLatin1(proxy_.host), proxy_.port);
    } else if (request_.tls) {
        // Qt connects and then shakes hands by itself here. Through a proxy, TLS must wait until
        // the tunnel is open, so startTls() begins it.
        static_cast<QSslSocket*>(socket_.get())
            ->connectToHostEncrypted(QString::fromLatin1(request_.host), request_.port);
    } else {
        // Qt looks the name up and tries each address in turn.
        socket_->connectToHost(QString::fromLatin1(request_.host), request_.port);
    }
}

std::unique_ptr<QTcpSocket> Transfer::makeSocket()
{
    std::unique_ptr<QTcpSocket> socket;
    if (request_.tls) {
        auto tls = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = tls->sslConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setSslConfiguration(configuration);
        // Through a proxy the socket is connected to the proxy's host, so the name that the
        // certificate must match is set explicitly.
        tls->setPeerVerifyName(QString::fromLatin1(request_.host));
        QObject::connect(tls.get(), &QSslSocket::encrypted, tls.get(), [this] { onEncrypted(); });
        // No certificate complaint is ever ignored: the handshake fails with it.
        QSslSocket* peer = tls.get();
        QObject::connect(peer, &QSslSocket::sslErrors, peer, [this, peer](const QList<QSslError>& errors) {
            tlsComplaint_ = tlsComplaintText(errors, peer->peerCertificateChain());
        });
        socket = std::move(tls);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    // The tunnel through a proxy is opened here, never by Qt.
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    socket->setReadBufferSize(kReadPieceBytes);
    QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [this] { onConnected(); });
    QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] { onReadyRead(); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
        [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    QObject::connect(socket.get(), &QTcpSocket::disconnected, socket.get(), [this] { onClosed(); });
    return socket;
}

// The TCP connection is up, to the proxy or to the server. The connect limit ends here; from now
// on the read timeout bounds each wait.
void Transfer::onConnected()
{
    if (finished_)
        return;
    stopConnectLimit();
    if (tunnel_)
        openTunnel();
    else if (request_.tls)
        startReadTimeout(); // the server's part of the handshake is waited for as data is
    else
        sendRequest();
}

void Transfer::openTunnel()
{
    const QByteArray opening = tunnel_->opening();
    if (tunnel_->failure()) {
        fail(*tunnel_->failure());
        return;
    }
    socket_->write(opening);
    socket_->flush();
    // The proxy's answer is waited for as any data is.
    startReadTimeout();
}

// Runs only for a TLS request whose tunnel is open; makeSocket() created a QSslSocket then, which
// makes the cast valid.
void Transfer::startTls()
{
    static_cast<QSslSocket*>(socket_.get())->startClientEncryption();
    startReadTimeout();
}

// Last check before the request: a failure here closes the connection with no request byte sent.
void Transfer::onEncrypted()
{
    // Browsers no longer read a host name from the CN: a certificate must list its
    // names as subjectAltName entries.
    const QSslCertificate certificate = static_cast<QSslSocket*>(socket_.get())->peerCertificate();
    const auto names = certificate.subjectAlternativeNames();
    if (!names.contains(QSsl::DnsEntry) && !names.contains(QSsl::IpAddressEntry)) {
        fail(FetchFailure::Tls,
            QStringLiteral("证书“%1”只在 CN 中写了主机名，没有列出 subjectAltName")
                .arg(certificate.subjectDisplayName()));
        return;
    }
    sendRequest();
}

void Transfer::sendRequest()
{
    if (finished_ || sent_)
        return;
    stopConnectLimit();
    sent_ = true;
    socket_->write(requestBytes(request_, absoluteForm_,
        absoluteForm_ && proxy_.hasCredentials() ? basicProxyAuthorization(proxy_) : QByteArray()));
    // Out now rather than on the next turn of the event loop.
    socket_->flush();
    // The request has gone out: the first wait for data starts now.
    startReadTimeout();
    // Forever means that no hop has started this clock yet. The first request sent starts it, and
    // a later hop finds it running in start(): with a limit of 1000 ms and 300 used by the first
    // hop, the second begins with 700.
    if (request_.answerDeadline && request_.answerDeadline->isForever()) {
        *request_.answerDeadline = QDeadlineTimer(request_.answerDeadlineMs, Qt::PreciseTimer);
        armAnswerDeadline();
    }
}

void Transfer::armAnswerDeadline()
{
    answerBy_ = *request_.answerDeadline;
    rearm();
}

void Transfer::startReadTimeout()
{
    readBy_ = QDeadlineTimer(request_.readTimeoutMs, Qt::PreciseTimer);
    rearm();
}

void Transfer::stopConnectLimit()
{
    connectBy_ = QDeadlineTimer(QDeadlineTimer::Forever);
    rearm();
}

// Must follow each change of a bound, as the single timer covers all four. With 5000 ms left on
// one and 800 on another it is set to 800. An expired bound has 0 left and fires on the next turn
// of the event loop.
void Transfer::rearm()
{
    if (finished_)
        return;
    qint64 nearest = -1;
    for (const QDeadlineTimer* bound : { &wholeBy_, &answerBy_, &connectBy_, &readBy_ }) {
        if (!bound->isForever())
            nearest = nearest < 0 ? bound->remainingTime() : std::min(nearest, bound->remainingTime());
    }
    if (nearest < 0)
        timer_.stop();
    else
        timer_.start(int(std::clamp<qint64>(nearest, 0, std::numeric_limits<int>::max())));
}

// Several bounds may have run out by the time this runs, so the order decides the reason given:
// the whole deadline, the answer deadline, the connect limit, then the read timeout.
void Transfer::onTimer()
{
    if (wholeBy_.hasExpired())
        fail(FetchFailure::Deadline, QString::number(request_.wholeDeadlineMs));
    else if (answerBy_.hasExpired())
        fail(FetchFailure::Deadline, QString::number(request_.answerDeadlineMs));
    else if (connectBy_.hasExpired() && proxy_.kind != ProxyChoice::Kind::None)
        failProxy(QStringLiteral("连接代理服务器 %1 超时").arg(proxy_.displayName()));
    else if (connectBy_.hasExpired())
        fail(FetchFailure::ConnectLimit, host());
    else if (readBy_.hasExpired())
        onReadTimeout();
    else
        rearm(); // woken a little early
}

void Transfer::onReadyRead()
{
    // Until the tunnel is done, what arrives is the proxy's part of the handshake and must not
    // reach the answer reader.
    if (!finished_ && tunnel_ && !tunnel_->done()) {
        readTunnel();
        return;
    }
    // finished_ is tested on each round, because fail() and finish() close the socket inside the
    // loop.
    while (!finished_ && sent_ && socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->readAll();
        if (piece.isEmpty())
            return;
        // Each arrival starts a new wait for the next piece.
        startReadTimeout();
        if (!reader_.feed(piece))
            fail(*reader_.failure());
        else if (reader_.done())
            finish();
    }
}

void Transfer::readTunnel()
{
    const QByteArray reply = tunnel_->feed(socket_->readAll());
    if (tunnel_->failure()) {
        fail(*tunnel_->failure());
        return;
    }
    startReadTimeout();
    // An empty reply means only that the handshake has nothing to send at this point; done() tells
    // whether it is over.
    if (!reply.isEmpty()) {
        socket_->write(reply);
        socket_->flush();
    }
    if (!tunnel_->done())
        return;
    if (request_.tls)
        startTls();
    else
        sendRequest();
}

void Transfer::onReadTimeout()
{
    if (talkingToProxy())
        failProxy(QStringLiteral("代理服务器 %1 没有应答").arg(proxy_.displayName()));
    else
        fail(FetchFailure::ReadTimeout, QString::number(request_.readTimeoutMs));
}

void Transfer::onSocketError(QAbstractSocket::SocketError error)
{
    if (finished_)
        return;
    const bool toProxy = talkingToProxy();
    switch (error) {
    // A close by the other side can be the regular end of an answer, so onClosed() judges it.
    case QAbstractSocket::RemoteHostClosedError:
        onClosed();
        return;
    case QAbstractSocket::HostNotFoundError:
        if (toProxy)
            failProxy(QStringLiteral("找不到代理服务器 %1").arg(QString::fromLatin1(proxy_.host)));
        else
            fail(FetchFailure::NameNotFound, host());
        return;
    case QAbstractSocket::ConnectionRefusedError:
        if (toProxy)
            failProxy(QStringLiteral("无法连接代理服务器 %1").arg(proxy_.displayName()));
        else
            fail(FetchFailure::ConnectionRefused, host());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(FetchFailure::ConnectLimit, host());
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        // Qt's own text serves only when sslErrors left no complaint.
        fail(FetchFailure::Tls, tlsComplaint_.isEmpty() ? socket_->errorString() : tlsComplaint_);
        return;
    default:
        if (toProxy)
            failProxy(
                QStringLiteral("代理服务器 %1 出错（%2）").arg(proxy_.displayName(), socket_->errorString()));
        else
            fail(FetchFailure::NetworkError, socket_->errorString());
        return;
    }
}

// Can be reached twice for one close, through errorOccurred and through disconnected; finished_
// stops the second call. Once the request has been sent, the reader decides whether an answer
// ended by the close is whole.
void Transfer::onClosed()
{
    if (finished_)
        return;
    // Data that came along with the close may still complete the answer, so it is read before the
    // close is judged.
    onReadyRead();
    if (finished_)
        return;
    if (talkingToProxy())
        failProxy(QStringLiteral("代理服务器 %1 断开了连接").arg(proxy_.displayName()));
    else if (!sent_ && request_.tls)
        fail(FetchFailure::Tls, QStringLiteral("%1 在握手中断开了连接").arg(host()));
    else if (!sent_)
        fail(FetchFailure::NetworkError, QStringLiteral("%1 在请求发出前断开了连接").arg(host()));
    else if (!reader_.finishAtClose())
        fail(*reader_.failure());
    else
        finish();
}

void Transfer::fail(FetchFailure kind, QString detail)
{
    fail(FetchError(kind, std::move(detail)));
}

// The first failure stands, since finish() sets finished_ and later calls return at once.
void Transfer::fail(const FetchError& error)
{
    if (finished_)
        return;
    failure_ = error;
    finish();
}

void Transfer::finish()
{
    finished_ = true;
    timer_.stop();
    // There is no socket yet when start() fails early, as for a refused proxy.
    if (socket_) {
        // This is QObject's disconnect(), which cuts all signal connections of the socket. Without
        // it abort() would emit disconnected and lead back into onClosed(). The socket is not
        // deleted here, as the call may come from one of its own signals.
        socket_->disconnect();
        socket_->abort();
    }
}

} // namespace

// Blocks until the hop is over. The request is only referenced, so it must stay alive and
// unchanged for the length of the call.
HopAnswer runHop(const HopRequest& request)
{
    return Transfer(request).run();
}

} // namespace marovia::net::detail
