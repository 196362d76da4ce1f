#pragma once
// One program per user: the first copy holds a lock file in the per-user runtime folder and
// listens on a local socket beside it; a later copy finds the lock taken, asks the first
// through the socket to bring its main window to the front, and ends. A lock whose copy
// has ended is taken over; a first copy whose socket file was deleted makes it again.

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace marovia::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other copy runs for this user: this one now holds the lock and listens.
    // False when one runs: it has been asked to come to the front, or could not be reached.
    bool claim();
    // Lets a later copy be the first from now on, before this one has ended.
    void release();

    // After a false claim(): the running copy did not take the request through its socket.
    bool unreachable() const { return unreachable_; }
    // What such a start tells the user.
    QString unreachableMessage() const;

signals:
    // A later copy asked this one to bring its main window to the front.
    void activationRequested();

private:
    bool takeLock();
    void listen();
    bool askRunningCopy();
    void listenAgainWhenRemoved();

    QString socketPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool unreachable_ = false;
};

} // namespace marovia::app
