// One query run outside any window, run under callgrind by the benchmarks: it runs the site
// twice against the server at host:port and counts the instructions of the second run
// only, so that what a process does once (loading the code page's converter, the first
// name lookup) is left out.
//   marovia_bench_client HOST:PORT

#include "benchpages.h"
#include "benchrun.h"

#include <QCoreApplication>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MAROVIA_COUNT_START CALLGRIND_START_INSTRUMENTATION
#define MAROVIA_COUNT_STOP CALLGRIND_STOP_INSTRUMENTATION
#else
#define MAROVIA_COUNT_START
#define MAROVIA_COUNT_STOP
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    const QString site = QString::fromLatin1(marovia::bench::kBenchSite);
    const marovia::bench::RunFolder folder(app.arguments().at(1), { site });
    if (!folder.runSite(site))
        return 1;
    MAROVIA_COUNT_START;
    const bool answered = folder.runSite(site);
    MAROVIA_COUNT_STOP;
    return answered ? 0 : 1;
}
