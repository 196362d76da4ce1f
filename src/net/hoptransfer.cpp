#include "net/hoptransfer.h"

#include "net/answerreader.h"
#include "net/cancellation.h"
#include "net/desktopproxy.h"
#include "net/pagefetch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace marovia::net::detail {

QByteArray requestBytes(const HopRequest& request, bool absoluteForm)
{
    const QByteArray target = absoluteForm ? "http://" + request.authority + request.target : request.target;
    QByteArray bytes = "GET " + target + " HTTP/1.1\r\nHost: " + request.authority
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n";
    if (request.sendUserAgent)
        bytes += QByteArray("User-Agent: ") + kDefaultUserAgent + "\r\n";
    return bytes + "\r\n";
}

namespace {

constexpr qint64 kReadPieceBytes = 64 * 1024;

class Transfer {
public:
    explicit Transfer(const HopRequest& request);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HopAnswer run();

private:
    void start();
    std::unique_ptr<QTcpSocket> makeSocket();
    void sendRequest();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onClosed();
    QString host() const { return QString::fromLatin1(request_.host); }
    void fail(FetchFailure kind, QString detail);
    void fail(const FetchError& error);
    void finish();

    const HopRequest& request_;
    QNetworkProxy proxy_;
    bool absoluteForm_ = false; // a plain-HTTP request to an HTTP proxy
    std::unique_ptr<QTcpSocket> socket_;
    QString tlsComplaint_;
    QTimer connectLimit_;
    QTimer readWait_;
    QTimer answerDeadline_;
    QTimer wholeLimit_;
    bool sent_ = false;
    AnswerReader reader_;
    bool finished_ = false;
    std::optional<FetchError> failure_;
};

void startSingleShot(QTimer& timer, qint64 ms, std::function<void()> onTimeout)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, std::move(onTimeout));
    timer.start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
}

Transfer::Transfer(const HopRequest& request)
    : request_(request)
    , reader_(request.maxBodyBytes)
{
    readWait_.setSingleShot(true);
    readWait_.setTimerType(Qt::PreciseTimer);
    readWait_.setInterval(request.readWaitMs);
    QObject::connect(&readWait_, &QTimer::timeout, &readWait_,
        [this] { fail(FetchFailure::ReadTimeout, QString::number(request_.readWaitMs)); });
}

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
    if (!answer.redirect && !head.isSuccess())
        throw FetchError(FetchFailure::Status, QString::number(head.status()));
    answer.body = reader_.takeBody();
    return answer;
}

void Transfer::start()
{
    if (!request_.wholeLimit.isForever()) {
        startSingleShot(wholeLimit_, request_.wholeLimit.remainingTime(),
            [this] { fail(FetchFailure::Deadline, QString::number(request_.wholeLimitMs)); });
    }
    startSingleShot(connectLimit_, kConnectLimitMs, [this] { fail(FetchFailure::ConnectLimit, host()); });
    if (request_.tls && !QSslSocket::supportsSsl()) {
        fail(FetchFailure::Tls, QStringLiteral("TLS is not available on this system"));
        return;
    }
    proxy_ = desktopProxyFor(request_.tls, request_.host, request_.port);
    absoluteForm_ = !request_.tls && proxy_.type() == QNetworkProxy::HttpProxy;
    socket_ = makeSocket();
    if (absoluteForm_) {
        socket_->connectToHost(proxy_.hostName(), proxy_.port());
    } else if (request_.tls) {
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
        QObject::connect(tls.get(), &QSslSocket::encrypted, tls.get(), [this] { sendRequest(); });
        // No certificate complaint is ever ignored: the handshake fails with it.
        QObject::connect(
            tls.get(), &QSslSocket::sslErrors, tls.get(), [this](const QList<QSslError>& errors) {
                QStringList complaints;
                for (const QSslError& error : errors)
                    complaints.append(error.errorString());
                tlsComplaint_ = complaints.join(QStringLiteral("; "));
            });
        socket = std::move(tls);
    } else {
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [this] { sendRequest(); });
    }
    socket->setProxy(absoluteForm_ ? QNetworkProxy(QNetworkProxy::NoProxy) : proxy_);
    socket->setReadBufferSize(kReadPieceBytes);
    QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] { onReadyRead(); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
        [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    QObject::connect(socket.get(), &QTcpSocket::disconnected, socket.get(), [this] { onClosed(); });
    return socket;
}

void Transfer::sendRequest()
{
    if (finished_ || sent_)
        return;
    connectLimit_.stop();
    sent_ = true;
    socket_->write(requestBytes(request_, absoluteForm_));
    // Out now rather than on the next turn of the event loop.
    socket_->flush();
    // The request has gone out: the first wait for data starts now.
    readWait_.start();
    if (request_.answerDeadline) {
        if (request_.answerDeadline->isForever())
            *request_.answerDeadline = QDeadlineTimer(request_.answerDeadlineMs, Qt::PreciseTimer);
        startSingleShot(answerDeadline_, request_.answerDeadline->remainingTime(),
            [this] { fail(FetchFailure::Deadline, QString::number(request_.answerDeadlineMs)); });
    }
}

void Transfer::onReadyRead()
{
    while (!finished_ && socket_->bytesAvailable() > 0) {
        const QByteArray piece = socket_->readAll();
        if (piece.isEmpty())
            return;
        // Each arrival starts a new wait for the next piece.
        readWait_.start();
        if (!reader_.feed(piece))
            fail(*reader_.failure());
        else if (reader_.done())
            finish();
    }
}

void Transfer::onSocketError(QAbstractSocket::SocketError error)
{
    if (finished_)
        return;
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError:
        onClosed();
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(FetchFailure::NameNotFound, absoluteForm_ ? proxy_.hostName() : host());
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(FetchFailure::ConnectionRefused, absoluteForm_ ? proxy_.hostName() : host());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(FetchFailure::ConnectLimit, host());
        return;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(FetchFailure::Tls, tlsComplaint_.isEmpty() ? socket_->errorString() : tlsComplaint_);
        return;
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        fail(FetchFailure::Proxy, socket_->errorString());
        return;
    default: {
        const bool throughProxy = proxy_.type() != QNetworkProxy::NoProxy && !sent_;
        fail(throughProxy ? FetchFailure::Proxy : FetchFailure::NetworkError, socket_->errorString());
        return;
    }
    }
}

void Transfer::onClosed()
{
    if (finished_)
        return;
    onReadyRead();
    if (finished_)
        return;
    if (!sent_)
        fail(FetchFailure::NetworkError, QStringLiteral("connection closed before the request was sent"));
    else if (!reader_.finishAtClose())
        fail(*reader_.failure());
    else
        finish();
}

void Transfer::fail(FetchFailure kind, QString detail)
{
    fail(FetchError(kind, std::move(detail)));
}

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
    connectLimit_.stop();
    readWait_.stop();
    answerDeadline_.stop();
    wholeLimit_.stop();
    if (socket_) {
        socket_->disconnect();
        socket_->abort();
    }
}

} // namespace

HopAnswer runHop(const HopRequest& request)
{
    return Transfer(request).run();
}

} // namespace marovia::net::detail
