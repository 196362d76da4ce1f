// The query run of one site outside any window (the eighteen requests, decoding, scraping
// and the record line), its server in a process of its own answering each request after a
// delay, as engines do: against the limit, eighteen times the delay, against a libcurl
// loop of the same eighteen requests to the same server, and against a bare QTcpSocket loop
// of them: the least any client pays on this machine for a connection and the wake-ups
// around each wait. And the instructions the client spends on one run, counted by callgrind.

#include "baresocket.h"
#include "benchpages.h"
#include "benchrun.h"
#include "curlget.h"
#include "paired.h"
#include "report.h"
#include "serverprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace marovia::bench {
namespace {

constexpr int kCallgrindWaitMs = 600'000;

void delayedQueryRun(benchmark::State& state, int delayMs)
{
    const ServerProcess& server
        = sharedServer({ QStringLiteral("pages"), QStringLiteral("--delay=%1").arg(delayMs) });
    if (!server.isListening() || !curlReady()) {
        state.SkipWithError("the server or libcurl did not start");
        return;
    }
    const QString site = QString::fromLatin1(kBenchSite);
    const RunFolder folder(server.hostPort(), { site });
    std::vector<std::string> urls;
    std::vector<QByteArray> requests;
    for (const QByteArray& target : queryRunPages(site).targets) {
        urls.push_back(("http://" + server.hostPort().toUtf8() + target).toStdString());
        requests.push_back(bareRequest(server.hostPort(), target));
    }
    CurlClient curl;
    runPaired(state,
        { { kSubjectMs, [&] { return folder.runSite(site); } },
            { kCurlMs,
                [&] {
                    std::string body;
                    bool answered = true;
                    for (const std::string& url : urls)
                        answered = curl.get(url, body) == 200 && answered;
                    return answered;
                } },
            { kBareMs,
                [&] {
                    bool answered = true;
                    for (const QByteArray& request : requests)
                        answered = bareGet(false, server.port(), request) >= 0 && answered;
                    return answered;
                } } },
        "the query run did not get every answer");
    state.counters[kLimitMs] = double(requests.size()) * delayMs;
}

// Runs marovia_bench_client under callgrind: the instructions of its second query run.
void clientInstructions(benchmark::State& state)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        state.SkipWithError("valgrind is not installed");
        return;
    }
    const ServerProcess& server = sharedServer({ QStringLiteral("pages") });
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("callgrind.out"));
    double instructions = 0;
    for (auto _ : state) {
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(valgrind,
            { QStringLiteral("--tool=callgrind"), QStringLiteral("-q"), QStringLiteral("--instr-atstart=no"),
                QStringLiteral("--callgrind-out-file=") + output,
                QCoreApplication::applicationDirPath() + QStringLiteral("/marovia_bench_client"),
                server.hostPort() });
        if (!client.waitForFinished(kCallgrindWaitMs) || client.exitCode() != 0) {
            client.kill();
            state.SkipWithError("the client under callgrind did not finish its runs");
            return;
        }
        QFile counts(output);
        const QByteArray text = counts.open(QIODevice::ReadOnly) ? counts.readAll() : QByteArray();
        const QRegularExpressionMatch total
            = QRegularExpression(QStringLiteral("^totals: (\\d+)"), QRegularExpression::MultilineOption)
                  .match(QString::fromLatin1(text));
        if (!total.hasMatch()) {
            state.SkipWithError("callgrind wrote no total");
            return;
        }
        instructions = total.captured(1).toDouble();
        state.SetIterationTime(1e-3);
    }
    state.counters[kInstructions] = instructions;
}

} // namespace

void registerQueryRunBenchmarks()
{
    for (const int delayMs : { 20, 100 })
        registerPaired(std::string(kDelayedRunPairs) + std::to_string(delayMs),
            [delayMs](benchmark::State& state) { delayedQueryRun(state, delayMs); });
    benchmark::RegisterBenchmark(kClientInstructions, clientInstructions)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace marovia::bench
