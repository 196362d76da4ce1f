// Real processes: Marovia (started as src/app/main.cpp starts it, its hosts on a local
// server that answers at once) against a bare Qt Widgets program showing one window,
// both on the platform MAROVIA_BENCH_CHILD_PLATFORM names (offscreen when unset).
// Start-up runs from just before the process is started to its main window shown, the
// two programs in pairs; resident memory is VmRSS after one query run, against the bare
// program idle.

#include "benchpages.h"
#include "report.h"
#include "shownprobe.h"

#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace marovia::bench {
namespace {

using testing::ThreadedScriptedServer;

constexpr int kLineWaitMs = 30'000;
// Both programs are left this long after their last report before their memory is read.
constexpr int kSettleMs = 300;
// Start-up pairs per run, spread over the run by the random interleaving.
constexpr int kStartPairCount = 30;

enum class Program { Marovia, Bare };

QString executable(Program program)
{
    return QCoreApplication::applicationDirPath()
        + (program == Program::Marovia ? QStringLiteral("/marovia_bench_launcher")
                                       : QStringLiteral("/marovia_bench_bare"));
}

// A data folder with the bench site listed, and a server with every page of a run.
class Surroundings {
public:
    explicit Surroundings(QueryRunPages pages = queryRunPages(QString::fromLatin1(kBenchSite)))
    {
        server_.setHandler(pageHandler(std::move(pages)));
        QDir().mkpath(base_.path() + QStringLiteral("/kavix/data"));
        text::saveText(base_.path() + QStringLiteral("/kavix/website.txt"),
            QString::fromLatin1(kBenchSite) + QStringLiteral("\r\n"));
    }

    QProcessEnvironment environment(const QString& mode) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString platform
            = qEnvironmentVariable("MAROVIA_BENCH_CHILD_PLATFORM", QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("MAROVIA_BENCH_MODE"), mode);
        environment.insert(QStringLiteral("MAROVIA_BENCH_HOSTS"), server_.hostPort());
        environment.insert(QStringLiteral("MAROVIA_BENCH_DATA"), base_.path());
        environment.insert(QStringLiteral("MAROVIA_BENCH_SITE"), QString::fromLatin1(kBenchSite));
        for (const char* proxy : { "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" })
            environment.remove(QString::fromLatin1(proxy));
        return environment;
    }

    std::size_t requestCount() const { return server_.requests().size(); }

private:
    ThreadedScriptedServer server_;
    QTemporaryDir base_;
};

// The rest of the first line from the process that starts with the word, or nothing.
std::optional<QByteArray> waitForLine(QProcess& process, const QByteArray& word)
{
    for (;;) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == word || line.startsWith(word + ' '))
                return line.mid(word.size()).trimmed();
        }
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(kLineWaitMs))
            return std::nullopt;
    }
}

void endProcess(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kLineWaitMs);
    }
}

std::optional<double> residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return std::nullopt;
}

// One start, from just before the process is started to its main window shown.
std::optional<double> startupNs(const Surroundings& surroundings, Program program)
{
    QProcess process;
    process.setProcessEnvironment(surroundings.environment(QStringLiteral("startup")));
    process.setStandardErrorFile(QProcess::nullDevice());
    const long long started = steadyNowNs();
    process.start(executable(program), {});
    const std::optional<QByteArray> shown = waitForLine(process, "shown");
    if (!process.waitForFinished(kLineWaitMs) || !shown)
        endProcess(process);
    if (!shown)
        return std::nullopt;
    return double(shown->toLongLong() - started);
}

// The two programs started back to back, each pair the other way round from the one
// before, so that both starts of a pair meet the machine in the same state.
void startupPair(benchmark::State& state)
{
    static bool bareFirst = false;
    const Surroundings surroundings;
    for (auto _ : state) {
        std::optional<double> marovia, bare;
        if (bareFirst) {
            bare = startupNs(surroundings, Program::Bare);
            marovia = startupNs(surroundings, Program::Marovia);
        } else {
            marovia = startupNs(surroundings, Program::Marovia);
            bare = startupNs(surroundings, Program::Bare);
        }
        bareFirst = !bareFirst;
        if (!marovia || !bare) {
            state.SkipWithError("a program did not show its window");
            return;
        }
        state.SetIterationTime((*marovia + *bare) / 1e9);
        state.counters[kStartMaroviaMs] = *marovia / 1e6;
        state.counters[kStartBareMs] = *bare / 1e6;
        state.counters[kStartRatio] = *marovia / *bare;
    }
}

void residentMemory(benchmark::State& state, Program program)
{
    const Surroundings surroundings;
    double kb = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(surroundings.environment(
            program == Program::Marovia ? QStringLiteral("query") : QStringLiteral("idle")));
        process.setStandardErrorFile(QProcess::nullDevice());
        const long long started = steadyNowNs();
        process.start(executable(program), {});
        bool reported = waitForLine(process, "shown").has_value();
        if (reported && program == Program::Marovia)
            reported = waitForLine(process, "ran") == QByteArray("1000");
        QThread::msleep(kSettleMs);
        const std::optional<double> resident = residentKb(process.processId());
        state.SetIterationTime(double(steadyNowNs() - started) / 1e9);
        endProcess(process);
        if (!reported || !resident) {
            state.SkipWithError("the program did not report its run");
            return;
        }
        kb = *resident;
    }
    state.counters[kRssKb] = kb;
}

// The launcher's two batches: memory after the first site, then after a hundred.
void batchMemory(benchmark::State& state)
{
    const Surroundings surroundings(batchPages(batchSites()));
    double first = 0, after = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(surroundings.environment(QStringLiteral("batch")));
        process.setStandardErrorFile(QProcess::nullDevice());
        const long long started = steadyNowNs();
        process.start(executable(Program::Marovia), {});
        const bool shown = waitForLine(process, "shown").has_value();
        const std::optional<QByteArray> figures = shown ? waitForLine(process, "batch") : std::nullopt;
        state.SetIterationTime(double(steadyNowNs() - started) / 1e9);
        endProcess(process);
        const QList<QByteArray> kb = figures ? figures->split(' ') : QList<QByteArray>();
        if (kb.size() != 2 || surroundings.requestCount() < 18 * std::size_t(kBatchSiteCount + 1)) {
            state.SkipWithError("the launcher did not report its batches");
            return;
        }
        first = kb[0].toDouble();
        after = kb[1].toDouble();
    }
    state.counters[kRssFirstKb] = first;
    state.counters[kRssKb] = after;
}

} // namespace

void registerProcessBenchmarks()
{
    benchmark::RegisterBenchmark(kStartPairs, startupPair)
        ->Iterations(1)
        ->Repetitions(kStartPairCount)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const auto& [name, program] :
        { std::pair { kRssMarovia, Program::Marovia }, { kRssBare, Program::Bare } })
        benchmark::RegisterBenchmark(name, residentMemory, program)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kRssBatch, batchMemory)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace marovia::bench
