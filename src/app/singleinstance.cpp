#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace marovia::app {
namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// A first copy that holds the lock may still be starting; a later one waits this long for
// its socket.
constexpr int kReachWithinMs = 5000;
constexpr int kRetryAfterMs = 50;

} // namespace

SingleInstance::SingleInstance(const QString& runtimeFolder, QObject* parent)
    : QObject(parent)
    , socketPath_(QDir(runtimeFolder).filePath(QStringLiteral("marovia.socket")))
    , lock_(QDir(runtimeFolder).filePath(QStringLiteral("marovia.lock")))
{
    // A running copy's lock never goes stale by age; one whose process is gone does.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (takeLock())
        return true;
    QDeadlineTimer deadline(kReachWithinMs);
    while (!askRunningCopy()) {
        // The first copy may have ended meanwhile: then this one is the first.
        if (takeLock())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryAfterMs);
    }
    return false;
}

// A lock that cannot be made at all (no runtime folder, no right to write there) does not
// keep the program from starting: it runs without the one-copy guard.
bool SingleInstance::takeLock()
{
    if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError)
        return false;
    if (lock_.isLocked())
        listen();
    return true;
}

void SingleInstance::listen()
{
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that was killed would refuse the name.
    QLocalServer::removeServer(socketPath_);
    server_->listen(socketPath_);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

void SingleInstance::release()
{
    delete server_;
    server_ = nullptr;
    lock_.unlock();
}

bool SingleInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kRetryAfterMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace marovia::app
