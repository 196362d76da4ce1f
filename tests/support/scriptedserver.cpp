/*
 * Runs a small HTTP server on the loopback address that answers with scripts supplied by the test.
 * The listener's signal leads to accept, which makes a Connection for each socket; that gathers a
 * whole request, asks replyFor for a Reply and plays its steps. The queue, handler, recorded
 * requests and connection count are changed under one mutex, so another thread can set up replies
 * while the server runs. ThreadedScriptedServer creates and destroys such a server on its own
 * thread, because Qt sockets and timers belong to the thread they are made in.
 */
#include "support/scriptedserver.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
using NativeSocket = SOCKET;
#else
#include <sys/socket.h>
using NativeSocket = int;
#endif

namespace marovia::testing {

namespace {

QByteArray reasonPhrase(int code)
{
    static const QHash<int, QByteArray> phrases {
        { 100, "Continue" },
        { 200, "OK" },
        { 201, "Created" },
        { 204, "No Content" },
        { 301, "Moved Permanently" },
        { 302, "Found" },
        { 303, "See Other" },
        { 304, "Not Modified" },
        { 307, "Temporary Redirect" },
        { 308, "Permanent Redirect" },
        { 401, "Unauthorized" },
        { 404, "Not Found" },
        { 407, "Proxy Authentication Required" },
        { 500, "Internal Server Error" },
    };
    // A code outside the table still gets a phrase, so 418 gives "HTTP/1.1 418 Status".
    return phrases.value(code, "Status");
}

// Closing a socket with a zero linger time sends RST instead of FIN.
void abortWithReset(QTcpSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    // The descriptor is -1 once the socket has no native handle; the option is then skipped.
    if (descriptor != -1) {
        linger option {};
        option.l_onoff = 1;
        option.l_linger = 0;
        ::setsockopt(static_cast<NativeSocket>(descriptor), SOL_SOCKET, SO_LINGER,
            reinterpret_cast<const char*>(&option), sizeof option);
    }
    // Must follow setsockopt, since the linger setting takes effect when the socket is closed.
    socket.abort();
}

} // namespace

// The first match wins when a field is repeated. An empty result can also mean a field sent with
// no value; hasHeader tells the two apart.
QByteArray Request::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool Request::hasHeader(QByteArrayView name) const
{
    for (const auto& field : headers) {
        if (QByteArrayView(field.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Request parseRequest(QByteArray head)
{
    Request request;
    request.raw = std::move(head);
    QList<QByteArray> lines = request.raw.split('\n');
    // The lines are copies, so cutting the carriage returns leaves request.raw as it was received.
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.isEmpty())
        return request;
    // value() gives an empty array for a missing part, so "GET /" leaves the version empty instead
    // of failing.
    const QList<QByteArray> parts = lines.front().split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    request.version = parts.value(2);
    for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({ lines[i].first(colon).trimmed(), lines[i].sliced(colon + 1).trimmed() });
    }
    return request;
}

Reply Reply::raw(QByteArray bytes)
{
    Reply reply;
    reply.send(std::move(bytes)).close();
    return reply;
}

Reply Reply::ok(QByteArray body, QByteArray contentType)
{
    return status(200, std::move(body), { { "Content-Type", std::move(contentType) } });
}

Reply Reply::status(int code, QByteArray body, QList<QPair<QByteArray, QByteArray>> extraHeaders)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonPhrase(code) + "\r\n";
    for (const auto& [name, value] : extraHeaders)
        bytes += name + ": " + value + "\r\n";
    // The length counts bytes and is written for an empty body too: "abc" gives "Content-Length:
    // 3", a redirect gives 0.
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return raw(std::move(bytes));
}

Reply Reply::redirect(int code, QByteArray location)
{
    return status(code, {}, { { "Location", std::move(location) } });
}

Reply Reply::silent()
{
    return Reply();
}

Reply Reply::steps()
{
    return Reply();
}

// Returns the same object so that steps can be chained, as in
// Reply::steps().send(a).wait(50).send(b).
Reply& Reply::send(QByteArray bytes)
{
    steps_.emplace_back(Send { std::move(bytes) });
    return *this;
}

Reply& Reply::wait(int ms)
{
    steps_.emplace_back(Wait { ms });
    return *this;
}

Reply& Reply::close()
{
    steps_.emplace_back(Close {});
    return *this;
}

Reply& Reply::reset()
{
    steps_.emplace_back(Reset {});
    return *this;
}

// One accepted connection: reads the request head, then plays its reply's script.
class ScriptedServer::Connection : public QObject {
public:
    Connection(ScriptedServer* server, QTcpSocket* socket)
        : QObject(server)
        , server_(server)
        , socket_(socket)
    {
        // The server owns the connection and the connection owns its socket, so deleting either
        // owner frees what lies below it.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Bytes may have arrived before readyRead was connected, and no signal would come again
        // for those, so they are read now.
        read();
    }

private:
    void read()
    {
        // Drained even after the reply has started, and then dropped: one connection serves one
        // request.
        const QByteArray data = socket_->readAll();
        if (started_)
            return;
        head_ += data;
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The 4 takes in the blank line's own bytes. For "GET / HTTP/1.1" and a blank line, end is
        // 14 and the head is 18 bytes.
        Request request = parseRequest(head_.first(end + 4));
        // A missing Content-Length is an empty array, which converts to 0, so such a request is
        // answered as soon as its head is complete.
        const qsizetype bodyLength = request.header("Content-Length").toLongLong();
        if (head_.size() - (end + 4) < bodyLength)
            return;
        started_ = true;
        request.body = head_.sliced(end + 4, bodyLength);
        head_.truncate(end + 4);
        // Copies the steps while the temporary Reply still exists; advance needs them after this
        // call returns.
        script_ = server_->replyFor(request).script();
        advance();
    }

    // Plays steps until a wait, a close, a reset or the end. next_ keeps the place: with send,
    // wait, send, the first call writes and returns with next_ at 2, and the timer's call writes
    // the rest.
    void advance()
    {
        while (next_ < script_.size()) {
            const Reply::Step& step = script_[next_++];
            if (const auto* send = std::get_if<Reply::Send>(&step)) {
                socket_->write(send->bytes);
                // Hands the bytes to the system now, so that a following wait falls between two
                // pieces of the reply and a reset comes after them.
                socket_->flush();
            } else if (const auto* wait = std::get_if<Reply::Wait>(&step)) {
                // With this as the context object, the timer's call is dropped if the connection
                // is deleted during the wait.
                QTimer::singleShot(wait->ms, Qt::PreciseTimer, this, &Connection::advance);
                return;
            } else if (std::holds_alternative<Reply::Close>(step)) {
                // Bytes still waiting are written before the socket closes; its disconnected
                // signal then deletes this object. Later steps are not played.
                socket_->disconnectFromHost();
                return;
            } else {
                abortWithReset(*socket_);
                deleteLater();
                return;
            }
        }
    }

    ScriptedServer* server_;
    QTcpSocket* socket_;
    QByteArray head_;
    bool started_ = false;
    std::vector<Reply::Step> script_;
    std::size_t next_ = 0;
};

ScriptedServer::ScriptedServer(quint16 port)
    : listener_(new QTcpServer(this))
{
    connect(listener_, &QTcpServer::newConnection, this, &ScriptedServer::accept);
    // Port 0 lets the system choose a free port, which port() then reports. A failed listen shows
    // only through isListening().
    listener_->listen(QHostAddress::LocalHost, port);
}

ScriptedServer::ScriptedServer(const TlsIdentity& tls, quint16 port)
{
    // The identity is a base name: "server" stands for server.pem and server.key in the
    // certificates folder.
    const QString base = testCertificatesDir() + QLatin1Char('/') + tls.certificate;
    QFile keyFile(base + QStringLiteral(".key"));
    keyFile.open(QIODevice::ReadOnly);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(QSslCertificate::fromPath(base + QStringLiteral(".pem")));
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
    // The server asks clients for no certificate; the client's own check of the server is not
    // affected.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto* server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    listener_ = server;
    // A TLS connection is handed over once its handshake is done, not when it is accepted.
    connect(listener_, &QTcpServer::pendingConnectionAvailable, this, &ScriptedServer::accept);
    listener_->listen(QHostAddress::LocalHost, port);
}

QString testCertificatesDir()
{
    return QStringLiteral(MAROVIA_TEST_CERTS_DIR);
}

void trustTestCa()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(testCertificatesDir() + QStringLiteral("/ca.pem"));
    // Changes the default for the whole process, so call it before making the connections that
    // should accept the test certificates.
    QSslConfiguration::setDefaultConfiguration(configuration);
}

ScriptedServer::~ScriptedServer() = default;

bool ScriptedServer::isListening() const
{
    return listener_->isListening();
}

quint16 ScriptedServer::port() const
{
    return listener_->serverPort();
}

QString ScriptedServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString ScriptedServer::httpsHostPort() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void ScriptedServer::setHandler(std::function<Reply(const Request&)> handler)
{
    QMutexLocker lock(&mutex_);
    handler_ = std::move(handler);
}

void ScriptedServer::enqueue(Reply reply)
{
    QMutexLocker lock(&mutex_);
    queue_.push_back(std::move(reply));
}

// Gives the live vector without taking the lock, so it is for the serving thread; other threads
// use requestsCopy.
const std::vector<Request>& ScriptedServer::requests() const
{
    return requests_;
}

std::vector<Request> ScriptedServer::requestsCopy() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

int ScriptedServer::connectionCount() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

void ScriptedServer::accept()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        {
            // The lock must be released before the Connection is made: its constructor reads at
            // once and may reach replyFor, which takes the same non-recursive mutex.
            QMutexLocker lock(&mutex_);
            ++connections_;
        }
        new Connection(this, socket);
    }
}

Reply ScriptedServer::replyFor(const Request& request)
{
    std::function<Reply(const Request&)> handler;
    {
        QMutexLocker lock(&mutex_);
        // Recorded before the reply is chosen, so a handler finds the current request last in the
        // list.
        requests_.push_back(request);
        if (!queue_.empty()) {
            Reply reply = std::move(queue_.front());
            queue_.pop_front();
            return reply;
        }
        // Copied so that setHandler can replace the handler while this one runs.
        handler = handler_;
    }
    // Called without the lock, so that the handler may look at the requests.
    return handler ? handler(request) : Reply::status(404);
}

ThreadedScriptedServer::ThreadedScriptedServer(quint16 port)
    : anchor_(std::make_unique<QObject>())
{
    thread_.start();
    anchor_->moveToThread(&thread_);
    // Built on thread_ so that the listener belongs there. The call blocks, so the server has
    // tried to listen by the time the constructor returns.
    onServerThread([this, port] { server_ = std::make_unique<ScriptedServer>(port); });
}

ThreadedScriptedServer::ThreadedScriptedServer(const TlsIdentity& tls, quint16 port)
    : anchor_(std::make_unique<QObject>())
{
    thread_.start();
    anchor_->moveToThread(&thread_);
    onServerThread([this, tls, port] { server_ = std::make_unique<ScriptedServer>(tls, port); });
}

ThreadedScriptedServer::~ThreadedScriptedServer()
{
    // The server must go while its thread still handles events; after quit() this blocking call
    // would never return. wait() then lets the thread end before the QThread is destroyed.
    onServerThread([this] { server_.reset(); });
    thread_.quit();
    thread_.wait();
}

void ThreadedScriptedServer::onServerThread(const std::function<void()>& work)
{
    // Blocking keeps the captured reference to work valid. Called from thread_ itself, this would
    // deadlock.
    QMetaObject::invokeMethod(
        anchor_.get(), [&work] { work(); }, Qt::BlockingQueuedConnection);
}

bool ThreadedScriptedServer::isListening() const
{
    return server_->isListening();
}

quint16 ThreadedScriptedServer::port() const
{
    return server_->port();
}

QString ThreadedScriptedServer::hostPort() const
{
    return server_->hostPort();
}

void ThreadedScriptedServer::setHandler(std::function<Reply(const Request&)> handler)
{
    server_->setHandler(std::move(handler));
}

void ThreadedScriptedServer::enqueue(Reply reply)
{
    server_->enqueue(std::move(reply));
}

std::vector<Request> ThreadedScriptedServer::requests() const
{
    return server_->requestsCopy();
}

int ThreadedScriptedServer::connectionCount() const
{
    return server_->connectionCount();
}

} // namespace marovia::testing
