// The benchmark runner: runs every benchmark with its baseline, interleaved in random
// order, prints one table and, with --report=<file>, writes it with the machine it ran on.

#include "report.h"

#include "common/skin.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace marovia::bench {
void registerQueryRunBenchmarks();
void registerEventLoopBenchmarks();
void registerTextBenchmarks();
void registerProcessBenchmarks();
void registerBatchBenchmarks();
void registerHttpsBenchmarks();
void registerHistoryBenchmarks();
} // namespace marovia::bench

using namespace marovia::bench;

namespace {

const char kMethod[] = R"(## How each figure is measured

Every benchmark runs in ten repetitions (six for the 2 s waits, thirty start-up pairs), and
the repetitions of all benchmarks run interleaved in random order (Google Benchmark's random
interleaving), so that a noisy spell hits subject and baseline alike. A time figure compares
the least disturbed repetition of each side: on a busy machine noise only ever adds time,
while a cost of the code shows in every repetition. Start-up is the exception: a process
start depends on the state of the whole machine, which on a shared machine drifts within
seconds, so that the least disturbed starts of the two sides came from different states and
their ratio swung from run to run (1.22 to 1.61 for the same build). The two programs are
started in pairs, back to back, and the figure is the median of the pairs' ratios; the
measured and baseline columns are the medians of each side. Resident memory compares the
medians.

- **Query run**: the real `TfrmMain` on the offscreen platform, shown, its site box holding a
  listed site; one iteration is `btnQure->click()`, which returns once the record line is
  appended (fourteen counts, four ranks, the record line, the grid and rank repaints). A
  `ScriptedServer` on the same thread answers at once, served while each fetch waits; each
  count, Sogou and ChinaRank answer carries 16 KB of result markup before its markers.
  Baseline: the same eighteen requests to a `ThreadedScriptedServer` with the same answers,
  one `curl_easy_perform` each on a fresh easy handle.
- **Longest UI pause**: the largest gap between two firings of a 1 ms precise `QTimer` while
  `net::fetchPage` waits out its 2 s read time-out on a server that never answers. Baseline:
  the same timer while a `QEventLoop` runs for 2 s with no fetch.
- **Scrape**: `spanBetween` with the Baidu count markers on an 8 MB code page 936 result
  page (decoded beforehand), the markers in its last bytes. Baseline: `QString::indexOf` of the
  opening literal, then of the closing literal after it.
- **Domain check**: `IsValidDomain` (a fresh matcher each call) on five hostile
  20,000-character texts (one letter repeated, "a." repeated, "a-" repeated, labels ending in a
  top label with a digit, labels with underscores and hyphens ending in "-a"); the worst is
  reported. Baseline: a 20-character valid name.
- **Decode**: `text::decodeCodePage` of the same 8 MB page (on Linux glibc's iconv itself, with
  the cases it refuses filled in as Windows' code page 936 reads them). Baseline: glibc `iconv`
  from CP936 to UTF-16LE into a buffer of the same size, converter opened once.
- **HTTPS**: ten `net::fetchBytes` of a 4 KB page from a `ThreadedScriptedServer` speaking
  TLS with the test certificate (tests/support/certs), each a fresh connection and a full
  handshake, the test CA trusted. Baseline: the same ten by `curl_easy_perform` on fresh easy
  handles, TLS 1.2 or later, `CURLOPT_CAINFO` the same CA.
- **Start-up**: `marovia_bench_launcher`, which builds the application, the skin and the seven
  windows exactly as `src/app/main.cpp` does (the side windows build their controls when first
  shown), with every host (the IP service's included) on a
  local server answering at once and its data folder in a temporary folder with one listed
  site. Timed from just before the process is started to its main window's first expose and
  paint (reported by the process itself on the monotonic clock). Baseline: a bare Qt Widgets
  program (`marovia_bench_bare`: one `QWidget` with one `QLabel` of Chinese text) timed the same
  way, on the same platform, started right before or right after (in turns) each start of
  the launcher.
- **History**: the real `TfrmJilu` on the offscreen platform, shown with its trend chart tab
  (the chart module loaded beforehand) and two listed sites whose record files hold twenty
  runs each, with values of their own; one iteration selects the other site (its selection
  handler reads the file, fills the grid, works out the chart's three views and refills its
  lines), then processes the pending events and repaints the window synchronously, which
  draws the chart. Baseline: the same with the table tab shown, so the repaint draws the grid.
- **Resident memory**: VmRSS of the launcher 300 ms after one query run of the listed site.
  Baseline: VmRSS of the bare program 300 ms after its window is shown.
- **Batch**: the real `TfrmMain` as for the query run, 100 listed sites ("s000.test" to
  "s099.test"), the pause between sites at zero; one iteration is `N11Click()` ("查询全部站点"),
  which returns once the hundredth record line is appended. Baseline: the same hundred sites
  run one after another with `querySite` (as if each were typed) in the same window with the
  same list, so that both sides take as long and meet the same noise. Both are divided by 100.
- **Resident memory after a batch**: the launcher with a sites list of the first site only
  runs the batch and reads its own VmRSS 300 ms later; then, with the hundred sites listed, the
  batch again and VmRSS 300 ms after it. The figure is the second against the first.
)";

QString markdown(const QString& table, const QString& machine)
{
    return QStringLiteral("# Benchmarks\n\nMeasured by `bash scripts/bench.sh` on %1 (Release build in "
                          "`build-bench`).\n\n")
               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")))
        + table + QStringLiteral("\n## Machine\n\n") + machine + QStringLiteral("\n")
        + QString::fromUtf8(kMethod);
}

// Offscreen warns unless the runtime folder exists with mode 0700, as a temporary folder does.
std::unique_ptr<QTemporaryDir> prepareRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (folder->isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QTemporaryDir> runtimeFolder = prepareRuntimeFolder();
    QApplication app(argc, argv);
    // The query run's window looks, lays out and paints as in the program.
    marovia::forms::applySkin(app);

    QString reportPath;
    std::vector<std::string> arguments { argv[0], "--benchmark_enable_random_interleaving=true",
        "--benchmark_repetitions=10", "--benchmark_min_time=0.2" };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--report=", 0) == 0)
            reportPath = QString::fromStdString(argument.substr(9));
        else
            arguments.push_back(argument);
    }
    std::vector<char*> benchmarkArgv;
    for (std::string& argument : arguments)
        benchmarkArgv.push_back(argument.data());
    int benchmarkArgc = int(benchmarkArgv.size());

    const QString childPlatform
        = qEnvironmentVariable("MAROVIA_BENCH_CHILD_PLATFORM", QStringLiteral("offscreen"));
    const QString machine = machineDescription(childPlatform);

    registerQueryRunBenchmarks();
    registerEventLoopBenchmarks();
    registerTextBenchmarks();
    registerProcessBenchmarks();
    registerBatchBenchmarks();
    registerHttpsBenchmarks();
    registerHistoryBenchmarks();
    benchmark::Initialize(&benchmarkArgc, benchmarkArgv.data());
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, benchmarkArgv.data()))
        return 2;

    std::fprintf(stderr, "Running the benchmarks (progress on stderr, the table on stdout)...\n");
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const std::vector<Figure> results = figures(collector);
    const QString table = figureTable(results);
    std::fputs(qPrintable(table), stdout);

    if (!reportPath.isEmpty()) {
        QFile file(reportPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
            || file.write(markdown(table, machine).toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(reportPath));
            return 1;
        }
        std::fprintf(stderr, "Written to %s\n", qPrintable(reportPath));
    }
    bool measured = true;
    for (const Figure& figure : results)
        measured = measured && figure.measured != QLatin1String("not measured");
    return measured ? 0 : 1;
}
