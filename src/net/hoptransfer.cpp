#include "net/hoptransfer.h"

#include "net/bodyreader.h"
#include "net/cancellation.h"
#include "net/pagefetch.h"
#include "net/responsehead.h"
#include "platform/socket.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace marovia::net::detail {

namespace {

using platform::StreamSocket;

// A head longer than this is no honest answer's.
constexpr qsizetype kMaxHeadBytes = 256 * 1024;
constexpr qsizetype kReadPieceBytes = 64 * 1024;

struct HostAndPort {
    QByteArray host;
    quint16 port = 80;
};

// "host", "host:port", "[v6]" or "[v6]:port", as the fetch builds it.
HostAndPort splitAuthority(const QByteArray& authority)
{
    HostAndPort parts;
    qsizetype portStart = -1;
    if (authority.startsWith('[')) {
        const qsizetype close = authority.indexOf(']');
        parts.host = authority.mid(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            portStart = close + 2;
    } else {
        const qsizetype colon = authority.lastIndexOf(':');
        parts.host = authority.left(colon < 0 ? authority.size() : colon);
        portStart = colon < 0 ? -1 : colon + 1;
    }
    if (portStart >= 0) {
        bool ok = false;
        const uint port = authority.mid(portStart).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw FetchError(FetchFailure::BadAddress, QString::fromLatin1(authority));
        parts.port = quint16(port);
    }
    return parts;
}

QByteArray requestBytes(const HopRequest& request)
{
    QByteArray bytes = "GET " + request.target + " HTTP/1.1\r\nHost: " + request.authority
        + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n";
    if (request.sendUserAgent)
        bytes += QByteArray("User-Agent: ") + kDefaultUserAgent + "\r\n";
    return bytes + "\r\n";
}

// A name lookup on a thread of its own. Its answer reaches the transfer through the
// transfer's event target, and only while that target exists.
struct LookupLink {
    std::mutex mutex;
    QObject* target = nullptr;
};

class Transfer {
public:
    explicit Transfer(const HopRequest& request);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    HopAnswer run();

private:
    void start();
    void lookUpInBackground(const HostAndPort& address);
    void resolved(platform::Resolution resolution);
    void connectNext();
    void watchSocket();
    void retireNotifiers();
    void onWritable();
    void onReadable();
    void sendRequest();
    bool takeHead(QByteArrayView& data);
    bool acceptHead();
    void onClosed();
    void fail(FetchFailure kind, QString detail);
    void failBody();
    QString host() const;
    void finish();

    const HopRequest& request_;
    QObject eventTarget_; // receives the name lookup's answer
    std::shared_ptr<LookupLink> lookup_;
    std::vector<platform::SocketAddress> addresses_;
    std::size_t nextAddress_ = 0;
    QString lastConnectError_;
    StreamSocket socket_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    // Notifiers of sockets given up; freed with the transfer, never inside their own signal.
    std::vector<std::unique_ptr<QSocketNotifier>> retired_;
    QTimer connectLimit_;
    QTimer readWait_;
    bool connected_ = false;
    QByteArray request_bytes_;
    qsizetype sent_ = 0;
    QByteArray headBytes_;
    qsizetype received_ = 0;
    ResponseHead head_;
    std::optional<BodyReader> body_;
    bool redirect_ = false;
    bool finished_ = false;
    std::optional<FetchError> failure_;
};

Transfer::Transfer(const HopRequest& request)
    : request_(request)
    , request_bytes_(requestBytes(request))
{
    connectLimit_.setSingleShot(true);
    connectLimit_.setInterval(kConnectLimitMs);
    QObject::connect(&connectLimit_, &QTimer::timeout, &connectLimit_,
        [this] { fail(FetchFailure::ConnectLimit, host()); });
    readWait_.setSingleShot(true);
    readWait_.setTimerType(Qt::PreciseTimer);
    readWait_.setInterval(request.readWaitMs);
    QObject::connect(&readWait_, &QTimer::timeout, &readWait_, [this] { fail(FetchFailure::ReadTimeout, QString::number(request_.readWaitMs)); });
}

Transfer::~Transfer()
{
    if (lookup_) {
        const std::lock_guard lock(lookup_->mutex);
        lookup_->target = nullptr;
    }
    retireNotifiers();
}

HopAnswer Transfer::run()
{
    if (!QAbstractEventDispatcher::instance())
        throw FetchError(FetchFailure::NetworkError, QStringLiteral("no event loop on the calling thread"));
    throwIfCancelled();
    start();
    // Not a QEventLoop: quit() ends every running QEventLoop, which must not cut
    // the fetch short. A quit asked for meanwhile takes effect once the caller
    // returns to the main loop.
    while (!finished_) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        throwIfCancelled();
    }
    if (failure_)
        throw *failure_;
    HopAnswer answer;
    answer.redirect = redirect_;
    answer.location = head_.location();
    answer.contentType = head_.contentType();
    if (body_)
        answer.body = body_->takeBody();
    return answer;
}

void Transfer::start()
{
    connectLimit_.start();
    const HostAndPort address = splitAuthority(request_.authority);
    platform::Resolution numeric = platform::resolveNumericHost(address.host, address.port);
    if (numeric.addresses.empty() && numeric.error.isEmpty())
        lookUpInBackground(address);
    else
        resolved(std::move(numeric));
}

void Transfer::lookUpInBackground(const HostAndPort& address)
{
    lookup_ = std::make_shared<LookupLink>();
    lookup_->target = &eventTarget_;
    std::thread([link = lookup_, address, this] {
        platform::Resolution resolution = platform::resolveHostName(address.host, address.port);
        const std::lock_guard lock(link->mutex);
        if (link->target) {
            QMetaObject::invokeMethod(
                link->target, [this, resolution = std::move(resolution)]() mutable { resolved(std::move(resolution)); },
                Qt::QueuedConnection);
        }
    }).detach();
}

void Transfer::resolved(platform::Resolution resolution)
{
    if (finished_)
        return;
    if (resolution.addresses.empty()) {
        fail(FetchFailure::NameNotFound, host());
        return;
    }
    addresses_ = std::move(resolution.addresses);
    connectNext();
}

// Tries the addresses in turn until one takes the connection.
void Transfer::connectNext()
{
    retireNotifiers();
    while (nextAddress_ < addresses_.size()) {
        const int error = socket_.startConnect(addresses_[nextAddress_++]);
        if (error == 0) {
            watchSocket();
            return;
        }
        lastConnectError_ = platform::socketErrorText(error);
    }
    fail(FetchFailure::ConnectionRefused, host());
}

void Transfer::watchSocket()
{
    readable_ = std::make_unique<QSocketNotifier>(socket_.handle(), QSocketNotifier::Read);
    writable_ = std::make_unique<QSocketNotifier>(socket_.handle(), QSocketNotifier::Write);
    readable_->setEnabled(false);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, readable_.get(), [this] { onReadable(); });
    QObject::connect(writable_.get(), &QSocketNotifier::activated, writable_.get(), [this] { onWritable(); });
}

void Transfer::retireNotifiers()
{
    for (std::unique_ptr<QSocketNotifier>* notifier : { &readable_, &writable_ }) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            retired_.push_back(std::move(*notifier));
        }
    }
}

void Transfer::onWritable()
{
    if (finished_)
        return;
    if (!connected_) {
        if (const int error = socket_.connectError()) {
            lastConnectError_ = platform::socketErrorText(error);
            socket_.close();
            connectNext();
            return;
        }
        connected_ = true;
        connectLimit_.stop();
        // The wait for the answer is bounded from here on.
        readWait_.start();
        readable_->setEnabled(true);
    }
    sendRequest();
}

void Transfer::sendRequest()
{
    while (sent_ < request_bytes_.size()) {
        const StreamSocket::Transfer result
            = socket_.send(request_bytes_.constData() + sent_, request_bytes_.size() - sent_);
        if (result.outcome == StreamSocket::Outcome::WouldBlock)
            return; // the write notifier stays on
        if (result.outcome != StreamSocket::Outcome::Done) {
            fail(FetchFailure::NetworkError, platform::socketErrorText(result.error));
            return;
        }
        sent_ += result.bytes;
    }
    writable_->setEnabled(false);
    // The request has gone out: the first wait for data starts now.
    readWait_.start();
}

void Transfer::onReadable()
{
    QByteArray piece(kReadPieceBytes, Qt::Uninitialized);
    while (!finished_) {
        const StreamSocket::Transfer result = socket_.receive(piece.data(), piece.size());
        switch (result.outcome) {
        case StreamSocket::Outcome::WouldBlock:
            return;
        case StreamSocket::Outcome::Closed:
            onClosed();
            return;
        case StreamSocket::Outcome::Failed:
            fail(FetchFailure::NetworkError, platform::socketErrorText(result.error));
            return;
        case StreamSocket::Outcome::Done:
            break;
        }
        // Each arrival starts a new wait for the next piece.
        readWait_.start();
        received_ += result.bytes;
        QByteArrayView data(piece.constData(), qsizetype(result.bytes));
        if (!head_.complete() && !takeHead(data))
            return;
        if (!body_->feed(data)) {
            failBody();
            return;
        }
        if (body_->done())
            finish();
    }
}

// Takes the head's lines from data and leaves the rest in it. Returns false when
// nothing of the body is to be read yet, or the transfer ended.
bool Transfer::takeHead(QByteArrayView& data)
{
    headBytes_.append(data);
    data = {};
    qsizetype lineStart = 0;
    while (!head_.complete()) {
        const qsizetype end = headBytes_.indexOf('\n', lineStart);
        if (end < 0)
            break;
        if (!head_.feed(QByteArrayView(headBytes_).sliced(lineStart, end + 1 - lineStart))) {
            fail(FetchFailure::Malformed, head_.failure());
            return false;
        }
        lineStart = end + 1;
    }
    if (!head_.complete()) {
        headBytes_.remove(0, lineStart);
        if (received_ > kMaxHeadBytes)
            fail(FetchFailure::Malformed, QStringLiteral("answer head too long"));
        return false;
    }
    if (!acceptHead())
        return false;
    body_.emplace(head_.framing(), head_.contentLength(), request_.maxBodyBytes);
    if (!body_->feed(QByteArrayView(headBytes_).sliced(lineStart))) {
        failBody();
        return false;
    }
    headBytes_.clear();
    return true;
}

bool Transfer::acceptHead()
{
    if (head_.isRedirect()) {
        if (!request_.followRedirects)
            fail(FetchFailure::RedirectNotFollowed, QString::fromUtf8(head_.location()));
        else if (head_.location().isEmpty())
            fail(FetchFailure::Malformed, QStringLiteral("redirect without a Location"));
        else {
            // The connection is never used again, so a redirect's own body is not read.
            redirect_ = true;
            finish();
        }
        return false;
    }
    if (!head_.isSuccess())
        fail(FetchFailure::Status, QString::number(head_.status()));
    else if (!head_.hasValidLength())
        fail(FetchFailure::Malformed, QStringLiteral("answer with an unusable Content-Length"));
    else if (head_.framing() == BodyFraming::Length && head_.contentLength() > request_.maxBodyBytes)
        fail(FetchFailure::BodyTooLarge, QString::number(request_.maxBodyBytes));
    else
        return true;
    return false;
}

void Transfer::onClosed()
{
    if (!head_.complete())
        fail(FetchFailure::Malformed, received_ == 0 ? QStringLiteral("connection closed without an answer")
                                                     : QStringLiteral("answer cut short in its head"));
    else if (!body_->finishAtClose())
        failBody();
    else
        finish();
}

void Transfer::fail(FetchFailure kind, QString detail)
{
    if (finished_)
        return;
    failure_.emplace(kind, std::move(detail));
    finish();
}

void Transfer::failBody()
{
    if (body_->overCap())
        fail(FetchFailure::BodyTooLarge, QString::number(request_.maxBodyBytes));
    else
        fail(FetchFailure::Malformed, body_->failure());
}

QString Transfer::host() const
{
    return QString::fromLatin1(splitAuthority(request_.authority).host);
}

void Transfer::finish()
{
    finished_ = true;
    connectLimit_.stop();
    readWait_.stop();
    retireNotifiers();
    socket_.close();
}

} // namespace

HopAnswer runHop(const HopRequest& request)
{
    return Transfer(request).run();
}

} // namespace marovia::net::detail
