#pragma once
// Plain TCP connections for the page fetch: name resolution and a non-blocking
// stream socket, over the system's socket interface.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace marovia::platform {

// One address to connect to, as the system's socket address bytes.
struct SocketAddress {
    int family = 0;
    QByteArray bytes;
};

struct Resolution {
    std::vector<SocketAddress> addresses; // in the system's order of preference
    QString error; // why there are none
};

// Resolves a numeric host ("127.0.0.1", "::1") at once, without asking any name
// service; an empty result with no error means the host is a name.
Resolution resolveNumericHost(const QByteArray& host, quint16 port);

// Resolves a host name through the system's name service; this may block for a long
// time, so it is meant to run away from the window system's thread.
Resolution resolveHostName(const QByteArray& host, quint16 port);

// A non-blocking TCP socket, closed when the object goes.
class StreamSocket {
public:
    enum class Outcome { Done, WouldBlock, Closed, Failed };
    struct Transfer {
        Outcome outcome = Outcome::Failed;
        qint64 bytes = 0;
        int error = 0; // the system's error when Failed
    };

    StreamSocket() = default;
    ~StreamSocket();
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // Opens a socket for the address's family and starts connecting. Returns 0 when
    // the connection is made or under way (it is done once the socket is writable),
    // else the system's error.
    int startConnect(const SocketAddress& address);
    // After the socket turned writable: 0 when connected, else why not.
    int connectError() const;

    Transfer send(const char* data, qint64 size);
    Transfer receive(char* buffer, qint64 size);

    bool isOpen() const;
    qintptr handle() const { return handle_; }
    void close();

private:
    qintptr handle_ = -1;
};

// The system's text for a socket error, for a fetch failure's message.
QString socketErrorText(int error);

} // namespace marovia::platform
