/*
 * Resolves hosts and runs the non-blocking TCP socket over Winsock. Both resolve and startConnect
 * start Winsock on demand, so no caller has to do it first. The SOCKET is stored in handle_ as a
 * signed number, and native turns it back for the system calls. A failed send or receive goes
 * through failedWith, which separates "try again" from a real error.
 */
#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <memory>

namespace marovia::platform {

namespace {

// Winsock must be started once before its first use; it stays up for the program.
bool startWinsock()
{
    // The static's initialiser runs once even if two threads arrive together, and its result is
    // kept, so a failed start is not tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

struct AddressListDeleter {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};

Resolution resolve(const QByteArray& host, quint16 port, int flags)
{
    Resolution resolution;
    if (!startWinsock()) {
        resolution.error = socketErrorText(WSAGetLastError());
        return resolution;
    }
    ADDRINFOW hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags | AI_NUMERICSERV;
    ADDRINFOW* found = nullptr;
    const std::wstring name = QString::fromUtf8(host).toStdWString();
    const std::wstring service = QString::number(port).toStdWString();
    const int status = GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found);
    const std::unique_ptr<ADDRINFOW, AddressListDeleter> list(found);
    if (status != 0) {
        // For the numeric lookup this status says that the host is a name, not an address; the
        // error stays empty so that the caller can tell this from a failure.
        if (!(flags & AI_NUMERICHOST) || status != WSAHOST_NOT_FOUND)
            resolution.error = socketErrorText(status);
        return resolution;
    }
    for (const ADDRINFOW* entry = list.get(); entry; entry = entry->ai_next) {
        resolution.addresses.push_back({ entry->ai_family,
            QByteArray(reinterpret_cast<const char*>(entry->ai_addr), qsizetype(entry->ai_addrlen)) });
    }
    return resolution;
}

StreamSocket::Transfer failedWith(int error)
{
    if (error == WSAEWOULDBLOCK || error == WSAEINTR)
        return { StreamSocket::Outcome::WouldBlock, 0, 0 };
    return { StreamSocket::Outcome::Failed, 0, error };
}

SOCKET native(qintptr handle)
{
    // INVALID_SOCKET has all bits set, so the -1 of an unopened object converts to it.
    return static_cast<SOCKET>(handle);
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
    if (!startWinsock())
        return WSAGetLastError();
    const SOCKET handle = ::socket(address.family, SOCK_STREAM, IPPROTO_TCP);
    if (handle == INVALID_SOCKET)
        return WSAGetLastError();
    handle_ = static_cast<qintptr>(handle);
    u_long nonBlocking = 1;
    const BOOL on = TRUE;
    // The socket is created blocking, so this must come before connect, which would otherwise wait
    // for the peer; a socket that cannot be switched is given up.
    if (ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) {
        const int error = WSAGetLastError();
        close();
        return error;
    }
    setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    const auto* target = reinterpret_cast<const sockaddr*>(address.bytes.constData());
    if (::connect(handle, target, int(address.bytes.size())) == 0)
        return 0;
    const int error = WSAGetLastError();
    // Winsock reports a connection under way with this code, where POSIX uses EINPROGRESS; the
    // socket stays open for connectError.
    if (error == WSAEWOULDBLOCK)
        return 0;
    close();
    return error;
}

int StreamSocket::connectError() const
{
    int error = 0;
    int length = sizeof error;
    if (getsockopt(native(handle_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
        return WSAGetLastError();
    return error;
}

StreamSocket::Transfer StreamSocket::send(const char* data, qint64 size)
{
    // Winsock takes the length as an int. A size of 3221225472 would not fit, so 1073741824 bytes
    // are offered, and the returned bytes tell the caller how far it got.
    const int chunk = int(qMin<qint64>(size, 1 << 30));
    const int sent = ::send(native(handle_), data, chunk, 0);
    if (sent == SOCKET_ERROR)
        return failedWith(WSAGetLastError());
    return { Outcome::Done, qint64(sent), 0 };
}

StreamSocket::Transfer StreamSocket::receive(char* buffer, qint64 size)
{
    const int chunk = int(qMin<qint64>(size, 1 << 30));
    const int received = ::recv(native(handle_), buffer, chunk, 0);
    if (received == SOCKET_ERROR)
        return failedWith(WSAGetLastError());
    if (received == 0)
        return { Outcome::Closed, 0, 0 };
    return { Outcome::Done, qint64(received), 0 };
}

bool StreamSocket::isOpen() const
{
    return handle_ != -1 && native(handle_) != INVALID_SOCKET;
}

void StreamSocket::close()
{
    if (isOpen())
        closesocket(native(handle_));
    handle_ = -1;
}

QString socketErrorText(int error)
{
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address through the cast pointer, so LocalFree
    // must release it. Inserts such as %1 are left alone because no arguments are passed.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
            | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed removes. If the system has no text for
    // code 12345, the message is "socket error 12345".
    const QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                                   : QStringLiteral("socket error %1").arg(error);
    LocalFree(text);
    return message;
}

} // namespace marovia::platform
