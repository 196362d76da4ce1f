/*
 * Turns a host and port into address bytes with getaddrinfo and drives one non-blocking TCP socket
 * per StreamSocket. A caller passes a resolved address to startConnect, waits until the handle is
 * writable, asks connectError, and then sends and receives. The descriptor in handle_ is the state
 * these calls share, with -1 for none.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace marovia::platform {

namespace {

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

Resolution resolve(const QByteArray& host, quint16 port, int flags)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int status = getaddrinfo(host.constData(), service.constData(), &hints, &found);
    // Takes the list over before the status is checked, so that both returns below free it; a null
    // list never reaches the deleter.
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    Resolution resolution;
    if (status != 0) {
        // Under AI_NUMERICHOST, EAI_NONAME only says that a host such as "example.org" is not a
        // numeric address, so the error stays empty; without that flag it is a real failure.
        if (!(flags & AI_NUMERICHOST) || status != EAI_NONAME)
            resolution.error = QString::fromLocal8Bit(gai_strerror(status));
        return resolution;
    }
    for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
        resolution.addresses.push_back({ entry->ai_family,
            QByteArray(reinterpret_cast<const char*>(entry->ai_addr), qsizetype(entry->ai_addrlen)) });
    }
    return resolution;
}

StreamSocket::Transfer failedWith(int error)
{
    // An interrupted call moved no data, so it can be repeated just like one that would block.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
        return { StreamSocket::Outcome::WouldBlock, 0, 0 };
    return { StreamSocket::Outcome::Failed, 0, error };
}

} // namespace

Resolution resolveNumericHost(const QByteArray& host, quint16 port)
{
    return resolve(host, port, AI_NUMERICHOST);
}

Resolution resolveHostName(const QByteArray& host, quint16 port)
{
    return resolve(host, port, 0);
}

StreamSocket::~StreamSocket()
{
    close();
}

int StreamSocket::startConnect(const SocketAddress& address)
{
    close();
    const int handle = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0)
        return errno;
    handle_ = handle;
    // A request goes out in one piece; it need not wait for more to send.
    const int on = 1;
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.constData());
    if (::connect(handle, target, socklen_t(address.bytes.size())) == 0 || errno == EINPROGRESS)
        return 0;
    // Kept first, because close() may change errno.
    const int error = errno;
    close();
    return error;
}

int StreamSocket::connectError() const
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call would return 0 for the same failed
    // connection.
    if (getsockopt(int(handle_), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

StreamSocket::Transfer StreamSocket::send(const char* data, qint64 size)
{
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE. The
    // system may take less than size: if it accepts 4096 of 10000 bytes, the caller still has 5904
    // to send.
    const ssize_t sent = ::send(int(handle_), data, std::size_t(size), MSG_NOSIGNAL);
    if (sent < 0)
        return failedWith(errno);
    return { Outcome::Done, qint64(sent), 0 };
}

StreamSocket::Transfer StreamSocket::receive(char* buffer, qint64 size)
{
    const ssize_t received = ::recv(int(handle_), buffer, std::size_t(size), 0);
    if (received < 0)
        return failedWith(errno);
    // Zero means that the peer has finished sending; a size of 0 would look the same, so the
    // buffer must have room.
    if (received == 0)
        return { Outcome::Closed, 0, 0 };
    return { Outcome::Done, qint64(received), 0 };
}

bool StreamSocket::isOpen() const
{
    return handle_ >= 0;
}

void StreamSocket::close()
{
    if (handle_ >= 0)
        ::close(int(handle_));
    handle_ = -1;
}

QString socketErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace marovia::platform
