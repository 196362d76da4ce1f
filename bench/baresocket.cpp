#include "baresocket.h"

#include "net/pagefetch.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

namespace marovia::bench {

QByteArray bareRequest(const QString& hostPort, const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + hostPort.toLatin1()
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: " + net::kDefaultUserAgent
        + "\r\n\r\n";
}

qsizetype bareGet(bool tls, quint16 port, const QByteArray& request)
{
    // The handlers capture this pointer by reference, so it must be filled before connecting
    // starts and outlive the event loop below.
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto secure = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = secure->sslConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        secure->setSslConfiguration(configuration);
        QObject::connect(secure.get(), &QSslSocket::encrypted, secure.get(), [&socket, &request] {
            socket->write(request);
            socket->flush();
        });
        socket = std::move(secure);
    } else {
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [&socket, &request] {
            socket->write(request);
            socket->flush();
        });
    }
    socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QByteArray answer;
    qsizetype bodyStart = -1;
    qsizetype length = -1;
    bool ended = false;
    QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [&] {
        answer += socket->readAll();
        // The length is looked for once, when the blank line ending the headers arrives. After
        // "HTTP/1.1 200 OK\r\n" the field starts at 17 and its 16-character name ends at 33; with
        // '\r' at 38 the five digits between give 16384.
        if (bodyStart < 0 && (bodyStart = answer.indexOf("\r\n\r\n")) >= 0) {
            bodyStart += 4;
            const qsizetype at = answer.indexOf("Content-Length: ");
            length = at < 0 ? -1 : answer.mid(at + 16, answer.indexOf('\r', at) - at - 16).toLongLong();
        }
        ended = ended || (length >= 0 && answer.size() - bodyStart >= length);
    });
    // A close by the server also arrives here, so an answer cut short ends the loop too.
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(), [&] { ended = true; });
    if (tls)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    else
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Handlers go first, so that aborting cannot call back into them.
    socket->disconnect();
    socket->abort();
    return length >= 0 && answer.size() - bodyStart >= length ? length : -1;
}

} // namespace marovia::bench
