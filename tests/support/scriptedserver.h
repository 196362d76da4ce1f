#pragma once
// A loopback HTTP server for tests: it records every request head exactly as
// received and answers each connection with a script of raw bytes, pauses,
// closes and resets.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QTcpServer;

namespace marovia::testing {

struct Request {
    QByteArray raw; // the request head exactly as received, through the empty line
    QByteArray method, target, version;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, as sent
    QByteArray body; // as many bytes as a Content-Length names, read before the reply starts
    QByteArray header(QByteArrayView name) const; // case-insensitive; empty when absent
    bool hasHeader(QByteArrayView name) const;
};

// What the server does with one connection after reading a request head: the
// steps run in order. When the script ends without close() or reset(), the
// connection stays open until the client closes it.
class Reply {
public:
    struct Send {
        QByteArray bytes;
    };
    struct Wait {
        int ms;
    };
    struct Close { };
    struct Reset { };
    using Step = std::variant<Send, Wait, Close, Reset>;

    static Reply raw(QByteArray bytes); // send these bytes, then close
    static Reply ok(
        QByteArray body, QByteArray contentType = "text/html"); // 200 with Content-Length, then close
    static Reply status(
        int code, QByteArray body = {}, QList<QPair<QByteArray, QByteArray>> extraHeaders = {});
    static Reply redirect(int code, QByteArray location);
    static Reply silent(); // never answer; keep the connection open
    static Reply steps(); // empty script, to build with the steps below

    Reply& send(QByteArray bytes);
    Reply& wait(int ms); // timer-based, never a sleep on the serving thread
    Reply& close(); // orderly close
    Reply& reset(); // abort the connection (RST)

    const std::vector<Step>& script() const { return steps_; }

private:
    std::vector<Step> steps_;
};

// The scripted server's certificate for TLS: files of tests/support/certs.
struct TlsIdentity {
    QString certificate; // "server", "expired" or "elsewhere"
};

// The folder of the test-only CA and certificates.
QString testCertificatesDir();
// Lets the fetch trust the test-only CA, as a system store holding it would.
void trustTestCa();

class ScriptedServer : public QObject {
public:
    // Listens on 127.0.0.1 on an ephemeral port (or the port given, e.g. 80) in
    // the calling thread: it serves while that thread processes events, which a
    // page fetch's wait does. So a handler runs on the test's thread.
    explicit ScriptedServer(quint16 port = 0);
    // The same, speaking TLS with the given certificate.
    explicit ScriptedServer(const TlsIdentity& tls, quint16 port = 0);
    ~ScriptedServer() override;

    bool isListening() const;
    quint16 port() const;
    QString hostPort() const; // "127.0.0.1:<port>"
    QString httpsHostPort() const; // "https://127.0.0.1:<port>", an address the certificate holds
    void setHandler(std::function<Reply(const Request&)> handler); // consulted when the queue is empty
    void enqueue(Reply reply); // replies used in order, before the handler
    const std::vector<Request>& requests() const;
    std::vector<Request> requestsCopy() const; // under the lock, for other threads
    int connectionCount() const;

private:
    class Connection;

    void accept();
    Reply replyFor(const Request& request);

    QTcpServer* listener_;
    mutable QMutex mutex_;
    std::deque<Reply> queue_;
    std::function<Reply(const Request&)> handler_;
    std::vector<Request> requests_;
    int connections_ = 0;
};

// The same server on a thread of its own, for code that blocks its thread (a
// bare libcurl loop in a benchmark). The handler runs on that thread.
class ThreadedScriptedServer {
public:
    explicit ThreadedScriptedServer(quint16 port = 0);
    explicit ThreadedScriptedServer(const TlsIdentity& tls, quint16 port = 0);
    ~ThreadedScriptedServer();
    ThreadedScriptedServer(const ThreadedScriptedServer&) = delete;
    ThreadedScriptedServer& operator=(const ThreadedScriptedServer&) = delete;

    bool isListening() const;
    quint16 port() const;
    QString hostPort() const;
    void setHandler(std::function<Reply(const Request&)> handler);
    void enqueue(Reply reply);
    std::vector<Request> requests() const;
    int connectionCount() const;

private:
    void onServerThread(const std::function<void()>& work);

    QThread thread_;
    std::unique_ptr<QObject> anchor_; // lives on thread_, the target of queued calls
    std::unique_ptr<ScriptedServer> server_;
};

// Parses a request head (through the empty line); exposed for the server's own use.
Request parseRequest(QByteArray head);

} // namespace marovia::testing
