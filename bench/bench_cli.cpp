// The command line against the window, as real processes on one scripted server that
// runs in a process of its own (this program started with --serve) and stamps each
// request with the system's monotonic clock:
// - the query run: from the run's first request to its last, `marovia query ab.test
//   --json` against the program as src/app/main.cpp starts it (marovia_bench_launcher)
//   querying the same site once its main window is shown;
// - the start-up: from just before the process is started to its first request (the
//   window's is the IP service's request it makes while it is created).
// Both reach the server as their desktop proxy, so both ask the same requests the same
// way. The command line runs without a display; the window on the platform the other
// process benchmarks use (MAROVIA_BENCH_CHILD_PLATFORM, offscreen when unset). The two
// programs run in pairs, in random order within each pair; each figure is
// the median of the pairs' ratios (command line / window) with its interquartile range.
//
//   marovia_bench_cli [pairs]      (50 and more; 60 by default)

#include "benchpages.h"
#include "shownprobe.h"

#include "lookups/sourcetable.h"
#include "support/scriptedserver.h"
#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace marovia;
using namespace marovia::bench;

namespace {

constexpr int kWaitMs = 30'000;
// A run asks each lookup once.
constexpr int kRunRequests = lookups::kLookupCount;

// The server's side: every request as "req <ns> <path>", answered from the run's pages.
int serve()
{
    testing::ScriptedServer server;
    QueryRunPages pages = queryRunPages(QString::fromLatin1(kBenchSite));
    auto answer = pageHandler(std::move(pages));
    server.setHandler([answer](const testing::Request& request) {
        const long long now = steadyNowNs();
        testing::Request asked = request;
        // A proxy is sent the whole address: the path is what the pages are keyed by.
        if (asked.target.startsWith("http://"))
            asked.target = asked.target.mid(asked.target.indexOf('/', 7));
        std::printf("req %lld %s\n", now, asked.target.constData());
        std::fflush(stdout);
        return answer(asked);
    });
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

struct Request {
    long long ns = 0;
    QByteArray path;
};

class ServerProcess {
public:
    bool start()
    {
        process_.setProgram(QCoreApplication::applicationFilePath());
        process_.setArguments({ QStringLiteral("--serve") });
        process_.start();
        const std::optional<QByteArray> port = line("port");
        if (!port)
            return false;
        port_ = port->toUShort();
        return port_ != 0;
    }
    ~ServerProcess()
    {
        process_.kill();
        process_.waitForFinished(kWaitMs);
    }

    QString proxy() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // The requests the server logs up to the run's last one, or nothing when they do not come.
    std::optional<std::vector<Request>> requestsOfARun()
    {
        std::vector<Request> seen;
        int ofTheRun = 0;
        while (ofTheRun < kRunRequests) {
            const std::optional<QByteArray> rest = line("req");
            if (!rest)
                return std::nullopt;
            const qsizetype blank = rest->indexOf(' ');
            seen.push_back({ rest->left(blank).toLongLong(), rest->mid(blank + 1) });
            if (seen.back().path.contains(kBenchSite))
                ++ofTheRun;
        }
        return seen;
    }

private:
    std::optional<QByteArray> line(const QByteArray& word)
    {
        for (;;) {
            while (process_.canReadLine()) {
                const QByteArray text = process_.readLine().trimmed();
                if (text.startsWith(word + ' '))
                    return text.mid(word.size() + 1);
            }
            if (!process_.waitForReadyRead(kWaitMs))
                return std::nullopt;
        }
    }

    QProcess process_;
    quint16 port_ = 0;
};

struct Timing {
    double startupNs = 0; // process start to first request
    double runNs = 0; // the run's first request to its last
};

enum class Program { CommandLine, Window };

QProcessEnvironment environment(const QString& proxy, const QString& dataBase, const QString& runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "no_proxy", "NO_PROXY",
             "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "MAROVIA_BENCH_HOSTS" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("http_proxy"), proxy);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("MAROVIA_BENCH_DATA"), dataBase);
    environment.insert(QStringLiteral("MAROVIA_BENCH_MODE"), QStringLiteral("query"));
    environment.insert(QStringLiteral("MAROVIA_BENCH_SITE"), QString::fromLatin1(kBenchSite));
    return environment;
}

std::optional<Timing> runOnce(Program program, ServerProcess& server, const QProcessEnvironment& base)
{
    const QString folder = QCoreApplication::applicationDirPath();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = base;
    if (program == Program::Window) {
        // As the other process benchmarks: the platform scripts/bench.sh picks (xcb under
        // Xvfb when it is there), offscreen when none is named.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
            qEnvironmentVariable("MAROVIA_BENCH_CHILD_PLATFORM", QStringLiteral("offscreen")));
        if (qEnvironmentVariableIsSet("DISPLAY"))
            environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        process.setProgram(folder + QStringLiteral("/marovia_bench_launcher"));
    } else {
        process.setProgram(folder + QStringLiteral("/../src/marovia"));
        process.setArguments(
            { QStringLiteral("query"), QString::fromLatin1(kBenchSite), QStringLiteral("--json") });
    }
    process.setProcessEnvironment(environment);
    const long long started = steadyNowNs();
    process.start();
    // The window asks the IP service first, while it is created.
    const std::optional<std::vector<Request>> requests = server.requestsOfARun();
    if (program == Program::Window)
        process.kill();
    process.waitForFinished(kWaitMs);
    if (!requests)
        return std::nullopt;
    std::vector<long long> run;
    for (const Request& request : *requests) {
        if (request.path.contains(kBenchSite))
            run.push_back(request.ns);
    }
    return Timing { double(requests->front().ns - started), double(run.back() - run.front()) };
}

struct Spread {
    double median = 0;
    double lowQuartile = 0;
    double highQuartile = 0;
};

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double place = q * double(values.size() - 1);
    const auto below = std::size_t(place);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (place - double(below));
}

Spread spread(const std::vector<double>& values)
{
    return { quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75) };
}

void printRow(
    const char* name, const Spread& ratio, const Spread& cli, const Spread& window, double goal, bool atMost)
{
    const bool met = atMost ? ratio.median <= goal : ratio.median >= goal;
    std::printf("| %s | %.3f (IQR %.3f–%.3f) | %.2f ms | %.2f ms | ≤ %.2f | %s |\n", name, ratio.median,
        ratio.lowQuartile, ratio.highQuartile, cli.median / 1e6, window.median / 1e6, goal,
        met ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve();
    const int pairs = argc > 1 ? std::max(50, QByteArray(argv[1]).toInt()) : 60;

    ServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    QTemporaryDir base;
    QTemporaryDir runtime;
    QDir().mkpath(base.path() + QStringLiteral("/kavix/data"));
    text::saveText(base.path() + QStringLiteral("/kavix/website.txt"), QStringLiteral("\r\n"));
    const QProcessEnvironment common = environment(server.proxy(), base.path(), runtime.path());

    std::vector<double> runRatios, startRatios, cliRuns, windowRuns, cliStarts, windowStarts;
    QRandomGenerator random(20261221);
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<Timing> cli;
        std::optional<Timing> window;
        if (random.bounded(2) == 0) {
            cli = runOnce(Program::CommandLine, server, common);
            window = runOnce(Program::Window, server, common);
        } else {
            window = runOnce(Program::Window, server, common);
            cli = runOnce(Program::CommandLine, server, common);
        }
        if (!cli || !window) {
            std::fprintf(stderr, "pair %d: a run did not ask its requests\n", pair + 1);
            return 1;
        }
        cliRuns.push_back(cli->runNs);
        windowRuns.push_back(window->runNs);
        cliStarts.push_back(cli->startupNs);
        windowStarts.push_back(window->startupNs);
        runRatios.push_back(cli->runNs / window->runNs);
        startRatios.push_back(cli->startupNs / window->startupNs);
        std::fprintf(stderr, "pair %d/%d\n", pair + 1, pairs);
    }
    std::printf("%d pairs, interleaved in random order; server in its own process\n\n", pairs);
    std::printf("| figure | median ratio, command line / window | command line (median) | window "
                "(median) | goal | met |\n|---|---|---|---|---|---|\n");
    printRow("query run, first request to last", spread(runRatios), spread(cliRuns), spread(windowRuns), 1.05,
        true);
    printRow("start-up to the first request", spread(startRatios), spread(cliStarts), spread(windowStarts),
        0.5, true);
    return 0;
}
