// A whole query run of the real main window against a local server that answers at
// once, from the click to the record line, against the same eighteen requests sent one
// after another by a bare libcurl loop.

#include "benchpages.h"
#include "curlget.h"
#include "report.h"

#include "common/appcontext.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "support/mainwindowcontrols.h"
#include "text/textfile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace marovia::bench {
namespace {

using testing::ScriptedServer;
using testing::ThreadedScriptedServer;

void queryRun(benchmark::State& state)
{
    // Served on this thread while each fetch waits.
    ScriptedServer server;
    server.setHandler(pageHandler(queryRunPages(QString::fromLatin1(kBenchSite))));

    // A listed site, so that every run appends its record line.
    QTemporaryDir base;
    forms::AppContext context { settingsAt(server.hostPort()), data::DataFolder(base.path()) };
    QDir().mkpath(context.dataFolder.recordFolderPath());
    text::saveText(
        context.dataFolder.sitesListPath(), QString::fromLatin1(kBenchSite) + QStringLiteral("\r\n"));

    QStringList errors;
    context.services.showMessage = [&errors](forms::MessageKind, const QString& text) { errors << text; };
    forms::TfrmMain window(context);
    window.show();
    QCoreApplication::processEvents();
    txtUrl(window)->setEditText(QString::fromLatin1(kBenchSite));
    QPushButton* const query = btnQure(window);

    for (auto _ : state)
        query->click();

    const QStringList lines
        = text::readLines(context.dataFolder.recordFilePath(QString::fromLatin1(kBenchSite)));
    if (!errors.isEmpty())
        state.SkipWithError(qPrintable(errors.front()));
    else if (lines.size() != qsizetype(state.iterations())
        || StringGD(window)->Cells(1, 1) != QLatin1String("1000")
        || server.requests().size() != 18 * std::size_t(state.iterations()))
        state.SkipWithError("the query run did not get every answer");
}

void bareCurlLoop(benchmark::State& state)
{
    const QueryRunPages pages = queryRunPages(QString::fromLatin1(kBenchSite));
    ThreadedScriptedServer server;
    server.setHandler(pageHandler(pages));
    std::vector<std::string> urls;
    for (const QByteArray& target : pages.targets)
        urls.push_back(("http://" + server.hostPort().toUtf8() + target).toStdString());

    if (!curlReady()) {
        state.SkipWithError("libcurl could not be initialised");
        return;
    }
    std::string body;
    bool allAnswered = true;
    for (auto _ : state) {
        for (const std::string& url : urls) {
            if (curlGet(url, body) != 200)
                allAnswered = false;
            benchmark::DoNotOptimize(body.data());
        }
    }
    if (!allAnswered)
        state.SkipWithError("the local server did not answer every request");
}

} // namespace

void registerQueryRunBenchmarks()
{
    benchmark::RegisterBenchmark(kQueryRun, queryRun)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kCurlLoop, bareCurlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace marovia::bench
