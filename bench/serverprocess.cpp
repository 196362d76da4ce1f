/*
 * Starts the server program found beside the benchmark binary and learns its port from the first
 * line it prints. A map keeps one process per argument list until stopSharedServers() clears it.
 */
#include "serverprocess.h"

#include <QCoreApplication>

#include <map>
#include <memory>

namespace marovia::bench {

namespace {

constexpr int kStartWaitMs = 30'000;

std::map<QStringList, std::unique_ptr<ServerProcess>>& sharedServers()
{
    static std::map<QStringList, std::unique_ptr<ServerProcess>> servers;
    return servers;
}

} // namespace

ServerProcess::ServerProcess(const QStringList& arguments)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/marovia_bench_server"), arguments);
    // The second test catches a line already buffered when the wait fails. "port 8080" gives 8080;
    // a first line without that prefix leaves port_ at 0.
    while (process_.waitForReadyRead(kStartWaitMs) || process_.canReadLine()) {
        if (!process_.canReadLine())
            continue;
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("port "))
            port_ = quint16(line.mid(5).toUInt());
        break;
    }
}

ServerProcess::~ServerProcess()
{
    // End of input comes first, kill() only after 30 seconds.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kStartWaitMs))
        process_.kill();
    process_.waitForFinished(kStartWaitMs);
}

const ServerProcess& sharedServer(const QStringList& arguments)
{
    std::unique_ptr<ServerProcess>& server = sharedServers()[arguments];
    if (!server)
        server = std::make_unique<ServerProcess>(arguments);
    return *server;
}

void stopSharedServers()
{
    // References from sharedServer() dangle after this.
    sharedServers().clear();
}

} // namespace marovia::bench
