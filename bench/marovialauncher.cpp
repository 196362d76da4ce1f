// Marovia started as src/app/main.cpp starts it (keep the two alike), for the start-up
// and memory figures. Only the settings differ: every host is MAROVIA_BENCH_HOSTS (a
// local server) and the data folder's base is MAROVIA_BENCH_DATA. MAROVIA_BENCH_MODE=query
// runs one query of the site in MAROVIA_BENCH_SITE once the main window is shown, then
// prints "ran" and the first count.

#include "common/accessibility.h"
#include "common/appcontext.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "mainFrm/mainFrm.h"
#include "platform/fontpreload.h"
#include "platform/platform.h"
#include "programwindows.h"
#include "shownprobe.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>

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
    return settings;
}

QString dataBase()
{
    const QString base = qEnvironmentVariable("MAROVIA_BENCH_DATA");
    return base.isEmpty() ? platform::dataFolderBase() : base;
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
        frmMain->txtUrl->setEditText(qEnvironmentVariable("MAROVIA_BENCH_SITE"));
        frmMain->btnQure->click();
        std::printf("ran %s\n", qPrintable(frmMain->StringGD->Cells(1, 1)));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    platform::FontConfigurationPreload fonts;
    QApplication app(argc, argv);
    fonts.finish();
    prepareApplication(app);

    const AppContext context { benchSettings(), data::DataFolder(dataBase()) };

    TfrmMain mainWindow(context);
    frmMain = &mainWindow;
    createSideWindows(context, frmMain);

    bench::ShownProbe probe(frmMain, afterShown);
    frmMain->show();
    frmMain->activateWindow();
    return app.exec();
}
