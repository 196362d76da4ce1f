// "查询全部站点" of the real main window over 100 listed sites, the pause at zero,
// against a local server that answers at once; the baseline is the same hundred query
// runs started one after another, as if typed, in the same window.

#include "benchpages.h"
#include "report.h"

#include "common/appcontext.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "sitewatch/sitewatch.h"
#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace marovia::bench {
namespace {

using testing::ScriptedServer;

// A window with the hundred sites listed, every host on a server of this thread.
class BatchSurroundings {
public:
    BatchSurroundings()
        : sites_(batchSites())
    {
        server_.setHandler(pageHandler(batchPages(sites_)));
        Settings settings = settingsAt(server_.hostPort());
        settings.batchPauseMinMs = settings.batchPauseMaxMs = 0;
        context_ = std::make_unique<forms::AppContext>(
            forms::AppContext { settings, data::DataFolder(base_.path()) });
        context_->schedulePath = base_.filePath(QStringLiteral("schedule.ini"));
        QDir().mkpath(context_->dataFolder.recordFolderPath());
        text::saveText(context_->dataFolder.sitesListPath(),
            sites_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        context_->services.showMessage = [this](forms::MessageKind, const QString& text) { errors_ << text; };
        window_ = std::make_unique<forms::TfrmMain>(*context_);
        window_->show();
        QCoreApplication::processEvents();
    }

    forms::TfrmMain& window() { return *window_; }
    const QStringList& sites() const { return sites_; }
    std::size_t requests() const { return server_.requests().size(); }
    QString error() const { return errors_.value(0); }

private:
    QStringList sites_;
    QTemporaryDir base_;
    ScriptedServer server_;
    std::unique_ptr<forms::AppContext> context_;
    QStringList errors_;
    std::unique_ptr<forms::TfrmMain> window_;
};

void batchOfSites(benchmark::State& state)
{
    BatchSurroundings surroundings;
    for (auto _ : state)
        surroundings.window().N11Click();
    const auto& summary = surroundings.window().siteWatch()->lastSummary();
    if (!surroundings.error().isEmpty())
        state.SkipWithError(qPrintable(surroundings.error()));
    else if (summary.ran.size() != kBatchSiteCount
        || surroundings.requests() != 18 * kBatchSiteCount * std::size_t(state.iterations()))
        state.SkipWithError("the batch did not run every site");
}

// The same hundred runs, each as if typed, one after another: a batch's iteration and this
// one take as long, so that noise on a busy machine meets both alike.
void typedRunsInTheBatchWindow(benchmark::State& state)
{
    BatchSurroundings surroundings;
    for (auto _ : state) {
        for (const QString& site : surroundings.sites())
            surroundings.window().querySite(site);
    }
    if (!surroundings.error().isEmpty())
        state.SkipWithError(qPrintable(surroundings.error()));
    else if (surroundings.requests() != 18 * kBatchSiteCount * std::size_t(state.iterations()))
        state.SkipWithError("the query runs did not get every answer");
}

} // namespace

void registerBatchBenchmarks()
{
    benchmark::RegisterBenchmark(kBatch, batchOfSites)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kBatchSingleRun, typedRunsInTheBatchWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace marovia::bench
