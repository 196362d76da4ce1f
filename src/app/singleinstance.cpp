#include "app/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace marovia::app {
namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// A first copy listens at once after taking the lock, and the system takes a request
// even while its window is busy; a later copy that cannot reach it within this time says
// so instead of waiting on.
constexpr int kReachWithinMs = 1000;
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
    unreachable_ = false;
    if (takeLock())
        return true;
    QDeadlineTimer deadline(kReachWithinMs);
    while (!askRunningCopy()) {
        // The first copy may have ended meanwhile: then this one is the first.
        if (takeLock())
            return true;
        if (deadline.hasExpired()) {
            unreachable_ = true;
            return false;
        }
        QThread::msleep(kRetryAfterMs);
    }
    return false;
}

QString SingleInstance::unreachableMessage() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    const QString holder = lock_.getLockInfo(&pid, &host, &application)
        ? QStringLiteral("进程 %1").arg(pid)
        : QStringLiteral("锁文件 %1").arg(QDir::toNativeSeparators(lock_.fileName()));
    return QStringLiteral("Marovia 已在运行（%1），但它没有应答经由 %2 发出的请求。请从通知区域的图标打开它；"
                          "若它已无响应，请先结束它再启动")
        .arg(holder, QDir::toNativeSeparators(socketPath_));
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
    listenAgainWhenRemoved();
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

// A cleaner of the runtime folder may delete the socket file while this copy runs: it is
// made again, so later starts still reach this copy. Windows' pipes have no file.
void SingleInstance::listenAgainWhenRemoved()
{
#ifdef Q_OS_UNIX
    auto* watcher = new QFileSystemWatcher({ QFileInfo(socketPath_).absolutePath() }, server_);
    connect(watcher, &QFileSystemWatcher::directoryChanged, server_, [this] {
        if (QFileInfo::exists(socketPath_) || !server_->isListening())
            return;
        server_->close();
        server_->listen(socketPath_);
    });
#endif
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
