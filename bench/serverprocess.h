#pragma once
// The scripted server of a figure, started as a process of its own (marovia_bench_server)
// and ended with this object.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace marovia::bench {

class ServerProcess {
public:
    // The server's arguments: see benchserver.cpp.
    explicit ServerProcess(const QStringList& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    QProcess process_;
    quint16 port_ = 0;
};

// One server per set of arguments, started on first use and kept for the whole run, so
// that repetitions do not wait for a server to start; stopSharedServers() ends them all.
const ServerProcess& sharedServer(const QStringList& arguments);
void stopSharedServers();

} // namespace marovia::bench
