// A batch over 100 listed sites outside any window, the pause at zero, each site a query
// run of its own, against the same hundred query runs one after another; the server in a
// process of its own answering at once.

#include "benchpages.h"
#include "benchrun.h"
#include "paired.h"
#include "report.h"
#include "serverprocess.h"

#include "run/queryrun.h"
#include "watch/batchplan.h"
#include "watch/batchrun.h"

#include <benchmark/benchmark.h>

namespace marovia::bench {
namespace {

bool batchOfSites(const RunFolder& folder)
{
    watch::BatchRun batch(
        folder.settings(), folder.folder(),
        [&folder](const QString& site) {
            run::QueryRun queryRun(folder.settings(), folder.folder(), site, folder.listed(),
                [] { return QDateTime::currentDateTime(); });
            run::QueryRunSink unseen;
            const run::QueryRunEnd end = queryRun.run(unseen);
            return watch::SiteRun { end == run::QueryRunEnd::Finished || end == run::QueryRunEnd::AllFailed,
                queryRun.recorded(), end == run::QueryRunEnd::AllFailed };
        },
        [](int, int, const QString&) {});
    const watch::BatchSummary summary = batch.run(watch::planBatch(folder.listed()));
    return summary.ran.size() == folder.listed().size() && summary.allFailed.isEmpty();
}

void batchPairs(benchmark::State& state)
{
    const ServerProcess& server
        = sharedServer({ QStringLiteral("pages"), QStringLiteral("--sites=%1").arg(kBatchSiteCount) });
    if (!server.isListening()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const RunFolder folder(server.hostPort(), batchSites());
    runPaired(state,
        { { kSubjectMs, [&] { return batchOfSites(folder); } },
            { kBareMs,
                [&] {
                    bool answered = true;
                    for (const QString& site : folder.listed())
                        answered = folder.runSite(site) && answered;
                    return answered;
                } } },
        "the batch did not run every site");
}

} // namespace

void registerBatchBenchmarks()
{
    registerPaired(kBatchPairs, batchPairs);
}

} // namespace marovia::bench
