// The benchmark runner: runs every benchmark with its baseline, interleaved in random
// order, prints one table and, with --report=<file>, writes it with the machine it ran on.

#include "report.h"
#include "serverprocess.h"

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
// These are declared here without a shared header, so a new group of benchmarks needs both a
// declaration here and a call in main() before the run starts.
void registerFetchBenchmarks();
void registerQueryRunBenchmarks();
void registerEventLoopBenchmarks();
void registerTextBenchmarks();
void registerProcessBenchmarks();
void registerBatchBenchmarks();
void registerHistoryBenchmarks();
} // namespace marovia::bench

using namespace marovia::bench;

namespace {

// Appended word for word to the report. The numbers in it are plain text, not taken from the
// constants: changing kSettleMs (300) or kStartPairCount (30) in bench_processes.cpp, for example,
// means changing the prose here as well. A closing parenthesis directly followed by a double quote
// would end the literal.
const char kMethod[] = R"(## How each figure is measured

Two kinds of figure share one run, their repetitions interleaved in random order (Google
Benchmark's random interleaving).

**Paired figures** (the fetch, query run, https and batch rows): every repetition runs each
side once (the plain fetches in ten rounds), back to back, starting with another side each
time, so that the sides of one
repetition meet the machine in the same state; the figure is the median of the repetitions'
ratios (subject / baseline) with its interquartile range, over 60 repetitions, never the
fastest repetition. The measured and baseline columns are the medians of each side. The
scripted server (`marovia_bench_server`, the tests' `ScriptedServer`) runs in a process of
its own for every side, started once per kind of server and kept for the whole run.

**The other rows** stand as they were: ten repetitions (six for the 2 s waits, thirty
start-up pairs), each side's least disturbed repetition compared (noise on a busy machine
only ever adds time); start-up is the median of pairs' ratios, memory the medians.

- **Plain HTTP**: 18 `net::fetchBytes` of a 16 KB page (`Content-Length`, then the server
  closes), each on a fresh connection; a repetition is ten rounds, each round the three sides
  one after another (from another side each time), each side's time the sum. Baselines: libcurl
  with one easy handle, `CURLOPT_FRESH_CONNECT` and `CURLOPT_FORBID_REUSE`, sending the same
  request lines; and a bare `QTcpSocket` per fetch that writes the same request once connected
  and reads until the length, waiting in the same nested `processEvents(WaitForMoreEvents)`.
- **Query run**: `run::QueryRun` of a listed site outside any window (the eighteen requests,
  decoding, scraping, the record line appended; nothing shown), the server answering each
  request after 20 ms or 100 ms. Baselines: the limit, 18 × the delay; the libcurl loop of
  the same eighteen requests (one handle, fresh connections) to the same server; and the bare
  `QTcpSocket` loop of them (as in the plain fetch), the machine's floor: no client can do
  less than a fresh connection and the wake-ups around each wait, and the limit row names
  what that floor and the libcurl loop reach against the limit in the same run.
- **Client-side instructions**: `marovia_bench_client` runs the query run of the listed site
  twice against the server (answering at once) under `valgrind --tool=callgrind
  --instr-atstart=no`; only the second run is instrumented (the first loads what a process
  loads once: the code page's converter, the first name lookup). The server's process is not
  counted. Three repetitions; instruction counts hardly vary with the load.
- **HTTPS**: ten `net::fetchBytes` of a 4 KB page over TLS, each a fresh connection and a
  full handshake, trusting the system CA store with the test CA added in a private copy (the
  default configuration's CA list plus tests/support/certs/ca.pem, as the tests trust it).
  Baselines: a bare `QSslSocket` per fetch with the same configuration (TLS 1.2 or later, peer
  verified), writing the request once encrypted; libcurl's best full handshake: one easy
  handle, fresh connections, no TLS session cache, `CURLOPT_CAPATH` a private copy of the
  system's hashed CA folder with the test CA linked in (OpenSSL reads the one issuer it needs);
  and beside it libcurl's default: a fresh easy handle per fetch with `CURLOPT_CAINFO` a
  private copy of the system bundle plus the test CA, which libcurl parses for every handle.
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
- **Decode**: `text::decodeCodePage` of the same 8 MB page (runs of bytes below 0x80 copied
  directly, the rest through glibc's iconv, with the cases it refuses filled in as Windows'
  code page 936 reads them). Baseline: glibc `iconv` from CP936 to UTF-16LE into a buffer of
  the same size, converter opened once.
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
- **Batch**: `watch::BatchRun` outside any window over 100 listed sites ("s000.test" to
  "s099.test"), the pause between sites at zero, each site a `run::QueryRun` of its own with
  nothing shown, the server answering at once. Baseline: the same hundred query runs one after
  another with the same list. Paired as above.
- **Resident memory after a batch**: the launcher with a sites list of the first site only
  runs the batch and reads its own VmRSS 300 ms later; then, with the hundred sites listed, the
  batch again and VmRSS 300 ms after it. The figure is the second against the first.
)";

QString markdown(const QString& table, const QString& machine)
{
    // arg() applies only to this heading, not to the joined text, so a percent sign followed by a
    // digit in the table or the machine description is left as it is.
    return QStringLiteral("# Benchmarks\n\nMeasured by `bash scripts/bench.sh` on %1 (Release build in "
                          "`build-bench`).\n\n")
               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd")))
        + table + QStringLiteral("\n## Machine\n\n") + machine + QStringLiteral("\n")
        + QString::fromUtf8(kMethod);
}

// Offscreen warns unless the runtime folder exists with mode 0700, as a temporary folder does.
std::unique_ptr<QTemporaryDir> prepareRuntimeFolder()
{
    // A folder the environment already names is kept, and the null pointer tells that there is
    // nothing to remove at the end.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    // If the temporary folder could not be made, the variable stays unset and the run goes on.
    // When it is set, the programs started by the process benchmarks inherit it, because they
    // start from this process's environment.
    if (folder->isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication below, which picks its platform plugin while it is
    // constructed. It replaces any value from outside; the child programs get their platform from
    // MAROVIA_BENCH_CHILD_PLATFORM instead.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application so that it is destroyed after it: the folder is removed only
    // when the application no longer needs it.
    const std::unique_ptr<QTemporaryDir> runtimeFolder = prepareRuntimeFolder();
    QApplication app(argc, argv);
    // The query run's window looks, lays out and paints as in the program.
    marovia::forms::applySkin(app);

    QString reportPath;
    // The defaults stand ahead of the caller's arguments, and the later of two equal flags wins,
    // so --benchmark_repetitions=3 on the command line replaces the 10. Benchmarks registered with
    // a count of their own, such as the 30 start-up pairs, keep that count either way.
    std::vector<std::string> arguments { argv[0], "--benchmark_enable_random_interleaving=true",
        "--benchmark_repetitions=10", "--benchmark_min_time=0.2" };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // rfind() from position 0 can match only at the start, which makes this a prefix test. The
        // prefix is 9 characters long, so "--report=out.md" gives "out.md". The option is kept
        // from the benchmark library, which would reject it as unknown. An empty name writes no
        // report.
        if (argument.rfind("--report=", 0) == 0)
            reportPath = QString::fromStdString(argument.substr(9));
        else
            arguments.push_back(argument);
    }
    // These pointers lead into the strings of arguments, so that vector must not be changed or
    // destroyed while the library may still read them.
    std::vector<char*> benchmarkArgv;
    for (std::string& argument : arguments)
        benchmarkArgv.push_back(argument.data());
    int benchmarkArgc = int(benchmarkArgv.size());

    // The same variable and default as in Surroundings::environment() in bench_processes.cpp. The
    // two must agree, or the report would name a platform the child programs did not run on.
    const QString childPlatform
        = qEnvironmentVariable("MAROVIA_BENCH_CHILD_PLATFORM", QStringLiteral("offscreen"));
    // Taken before the first benchmark runs; loadAtTheEnd() adds its part only when the report is
    // written, after the last one.
    const QString machine = machineDescription(childPlatform);

    // Registering only lists the benchmarks and measures nothing. All of it has to be done before
    // RunSpecifiedBenchmarks(), which runs what is listed by then.
    registerFetchBenchmarks();
    registerQueryRunBenchmarks();
    registerEventLoopBenchmarks();
    registerTextBenchmarks();
    registerProcessBenchmarks();
    registerBatchBenchmarks();
    registerHistoryBenchmarks();
    benchmark::Initialize(&benchmarkArgc, benchmarkArgv.data());
    // Initialize() has removed the flags it knows from the array and lowered the count, so
    // whatever follows the program name is a mistake. A misspelt option thus ends the program at
    // once, not after a long run.
    if (benchmark::ReportUnrecognizedArguments(benchmarkArgc, benchmarkArgv.data()))
        return 2;

    std::fprintf(stderr, "Running the benchmarks (progress on stderr, the table on stdout)...\n");
    Collector collector;
    // The collector takes the place of the library's own console output and gathers the runs, from
    // which figures() then works out the rows of the table.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // The benchmarks share server processes across repetitions, and random interleaving leaves no
    // earlier point at which one is known to be finished with, so they are stopped only after the
    // whole run.
    stopSharedServers();

    const std::vector<Figure> results = figures(collector);
    const QString table = figureTable(results);
    // Printed before the report file is opened, so a path that cannot be written does not lose the
    // measurements.
    std::fputs(qPrintable(table), stdout);

    if (!reportPath.isEmpty()) {
        QFile file(reportPath);
        // A failed open skips the write, and either failure leads to the same message and exit
        // code 1.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
            || file.write(markdown(table, machine + loadAtTheEnd(machine)).toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(reportPath));
            return 1;
        }
        std::fprintf(stderr, "Written to %s\n", qPrintable(reportPath));
    }
    bool measured = true;
    // The text is compared literally, so it must match the wording that figures() puts into a row.
    // One such row is enough for exit code 1, although the table and the report have been written
    // by then; 2 is kept for unknown arguments.
    for (const Figure& figure : results)
        measured = measured && figure.measured != QLatin1String("not measured");
    return measured ? 0 : 1;
}
