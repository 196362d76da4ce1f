// Opening a site's history of twenty runs in the real history window: with the trend
// chart shown and drawn, against the same with the table alone.

#include "report.h"

#include "Jilu/Jilu.h"
#include "Jilu/historychart.h"
#include "common/appcontext.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace marovia::bench {
namespace {

// Twenty runs written as this program writes them in the C locale, a day apart; each site
// has counts of its own.
QStringList twentyRuns(int site)
{
    QStringList lines;
    for (int run = 0; run < 20; ++run) {
        const auto grown
            = [run, site](int base, int step) { return QString::number(base * (site + 1) + run * step); };
        const QStringList fields { QStringLiteral("约") + grown(120000, 2300) + "/" + grown(8500, 90),
            grown(96300, 1500) + "/" + grown(12400, 60), grown(48200, -300) + "/" + grown(3910, 25),
            grown(30500, 400) + "/" + grown(7020, 15), grown(88600, 900) + "/" + grown(2115, 5),
            grown(41900, 700) + "/" + grown(960, 12), grown(27300, 1100) + "/" + grown(1884, 40),
            QStringLiteral("6"), QStringLiteral("85"), QStringLiteral("35,821"), grown(5230, -20),
            QStringLiteral("%1 Dec 2026 08:15:04").arg(run + 1) };
        lines << fields.join(QLatin1Char(','));
    }
    return lines;
}

void openHistory(benchmark::State& state, bool chartShown)
{
    QTemporaryDir base;
    const forms::AppContext context { .settings = Settings {},
        .dataFolder = data::DataFolder(base.path()),
        .services = { .chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE) } };
    QDir().mkpath(context.dataFolder.recordFolderPath());
    const QStringList sites { QStringLiteral("a.example"), QStringLiteral("b.example") };
    text::saveLines(context.dataFolder.sitesListPath(), sites);
    for (int site = 0; site < sites.size(); ++site)
        text::saveLines(context.dataFolder.recordFilePath(sites[site]), twentyRuns(site));

    forms::TfrmJilu window(context);
    window.show();
    window.activateWindow();
    // Activation reloads the site list; the site is chosen after it.
    QCoreApplication::processEvents();
    QListWidget* const siteList = urlList(window);
    siteList->setCurrentRow(0);
    if (chartShown)
        tabs(window)->setCurrentIndex(forms::TfrmJilu::ChartTab);
    QCoreApplication::processEvents();

    // One iteration: the other site selected (its selection handler runs), then the window
    // laid out and painted.
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        siteList->setCurrentRow(row);
        QCoreApplication::processEvents();
        window.repaint();
    }
    if (sgLishi(window)->Cells(12, 20) != QLatin1String("1 Dec 2026 08:15:04")
        || window.shownSite() != sites[row])
        state.SkipWithError("the history was not shown");
    else if (chartShown && !window.chart())
        state.SkipWithError("the trend chart could not be loaded");
}

} // namespace

void registerHistoryBenchmarks()
{
    benchmark::RegisterBenchmark(kHistoryWithChart, openHistory, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(kHistoryTableAlone, openHistory, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace marovia::bench
