// Marovia started as src/app/main.cpp starts it (keep the two alike), for the start-up
// and memory figures. Only the settings differ: every host is MAROVIA_BENCH_HOSTS (a
// local server) and the data folder's base is MAROVIA_BENCH_DATA, which also holds the
// one-copy lock, the sources choice and the alerts' settings. MAROVIA_BENCH_MODE=query
// runs one query of the site in MAROVIA_BENCH_SITE once the main window is shown, then
// prints "ran" and the first count. MAROVIA_BENCH_MODE=batch runs "查询全部站点" with the
// first batch site listed, then with all of them, and prints the resident memory after
// each: "batch <first kB> <after all kB>".

#include "benchpages.h"

#include "alerts/keychainstore.h"
#include "app/singleinstance.h"
#include "app/sourcespreload.h"
#include "common/appcontext.h"
#include "lookups/sources/sourcechoice.h"
#include "mainFrm/mainFrm.h"
#include "platform/fontpreload.h"
#include "platform/platform.h"
#include "programwindows.h"
#include "shownprobe.h"
#include "sources/sources.h"
#include "support/mainwindowcontrols.h"
#include "text/textfile.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace marovia;
using namespace marovia::forms;

namespace {

Settings benchSettings()
{
    Settings settings;
    const QString hostPort = qEnvironmentVariable("MAROVIA_BENCH_HOSTS");
    if (!hostPort.isEmpty()) {
        for (QString* host : { &settings.baiduHost, &settings.googleHost, &settings.yahooHost,
                 &settings.sogouHost, &settings.sosoHost, &settings.youdaoHost, &settings.bingHost,
                 &settings.alexaHost, &settings.chinaRankHost, &settings.whoisHost, &settings.makerHost })
            *host = hostPort;
    }
    settings.batchPauseMinMs = settings.batchPauseMaxMs = 0;
    return settings;
}

QString dataBase()
{
    const QString base = qEnvironmentVariable("MAROVIA_BENCH_DATA");
    return base.isEmpty() ? platform::dataFolderBase() : base;
}

QString choicePath()
{
    return dataBase() + QStringLiteral("/sources.ini");
}

// Resident memory 300 ms after the last thing done, as the memory benchmarks read it.
QByteArray settledResidentKb()
{
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0);
        }
    }
    return "0";
}

void runBatches()
{
    const QString sitesList = dataBase() + QStringLiteral("/kavix/website.txt");
    const QStringList sites = bench::batchSites();
    text::saveText(sitesList, sites.front() + QStringLiteral("\r\n"));
    frmMain->N11Click();
    const QByteArray first = settledResidentKb();
    text::saveText(sitesList, sites.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    frmMain->N11Click();
    std::printf("batch %s %s\n", first.constData(), settledResidentKb().constData());
    std::fflush(stdout);
}

void afterShown()
{
    // As the tray menu's exit does: quit() would ask the main window to close, which
    // only hides it where there is a system tray.
    if (bench::quitsWhenShown()) {
        QCoreApplication::exit(0);
        return;
    }
    if (qEnvironmentVariable("MAROVIA_BENCH_MODE") == QLatin1String("query")) {
        txtUrl(*frmMain)->setEditText(qEnvironmentVariable("MAROVIA_BENCH_SITE"));
        btnQure(*frmMain)->click();
        std::printf("ran %s\n", qPrintable(StringGD(*frmMain)->Cells(1, 1)));
        std::fflush(stdout);
    }
    if (qEnvironmentVariable("MAROVIA_BENCH_MODE") == QLatin1String("batch"))
        runBatches();
}

} // namespace

int main(int argc, char** argv)
{
    platform::FontConfigurationPreload fonts;
    marovia::app::SourceSetPreload builtInSources(choicePath());
    QApplication app(argc, argv);
    marovia::app::SingleInstance instance(dataBase());
    if (!instance.claim())
        return 1;
    fonts.finish();
    prepareApplication(app);

    AppContext context { benchSettings(), data::DataFolder(dataBase()) };
    context.alerts
        = { std::make_shared<alerts::KeychainSecretStore>(), dataBase() + QStringLiteral("/alerts.ini") };
    lookups::SourcesInUse sources(
        context.settings, context.dataFolder, lookups::SourceChoiceStore(choicePath()));
    context.sources = &sources;
    builtInSources.finish();
    const lookups::LoadedSources loaded = sources.load();

    TfrmMain mainWindow(context);
    frmMain = &mainWindow;
    createSideWindows(context, frmMain);
    if (frmMain->isQuitting())
        return 0;
    QObject::connect(
        &instance, &marovia::app::SingleInstance::activationRequested, frmMain, &TfrmMain::bringBack);
    QObject::connect(frmMain, &TfrmMain::quitting, &instance, &marovia::app::SingleInstance::release);

    bench::ShownProbe probe(frmMain, afterShown);
    frmMain->show();
    frmMain->activateWindow();
    QTimer::singleShot(0, frmMain, [&] { tellSourcesAtStart(loaded, context.services); });
    return app.exec();
}
