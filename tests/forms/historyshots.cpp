// Not a test: draws the history window offscreen with a sample site of twenty runs, once
// on each tab, and saves the pictures (scripts/screenshot-history.sh).
//
//   marovia_history_shots <folder>     writes Jilu-table.png and Jilu-chart.png

#include "Jilu/Jilu.h"
#include "Jilu/historychart.h"
#include "common/appcontext.h"
#include "common/skin.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Twenty runs a day apart: steady growth, one Sogou count that could not be read.
QStringList sampleRuns()
{
    QStringList lines;
    for (int run = 0; run < 20; ++run) {
        const QDateTime moment(QDate(2026, 12, 2).addDays(run), QTime(8 + run % 5, 15, 4));
        // A straight line from the base: with base 120000 and step 2300 the last run, number 19,
        // gives 163700. A negative step makes a falling curve, such as 48200 down to 42500.
        const auto grown = [run](int base, int step) { return QString::number(base + run * step); };
        // The thirteenth run has no first number, so its field reads "/7200", with the slash still
        // in place.
        const QString sogou = run == 12 ? QString() : grown(30500, 400);
        // The order is that of the record file's fields. There are twelve, but "35,821" has a
        // comma of its own, so a line split at its commas gives thirteen pieces.
        const QStringList fields { QStringLiteral("约") + grown(120000, 2300) + "/" + grown(8500, 90),
            grown(96300, 1500) + "/" + grown(12400, 60), grown(48200, -300) + "/" + grown(3910, 25),
            sogou + "/" + grown(7020, 15), grown(88600, 900) + "/" + grown(2115, 5),
            grown(41900, 700) + "/" + grown(960, 12), grown(27300, 1100) + "/" + grown(1884, 40),
            QStringLiteral("6"), QStringLiteral("85"), QStringLiteral("35,821"), grown(5230, -20),
            QLocale(QLocale::Chinese, QLocale::China).toString(moment, QStringLiteral("yyyy/M/d HH:mm:ss")) };
        lines << fields.join(QLatin1Char(','));
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked after the application object exists, because QApplication takes Qt's own options out
    // of argc and argv first.
    if (argc < 2) {
        std::fprintf(stderr, "usage: marovia_history_shots <folder>\n");
        return 2;
    }
    applySkin(app);
    // Declared before the context and the window, so the folder is deleted only after both are
    // gone.
    QTemporaryDir base;
    const AppContext context { .settings = Settings {},
        .dataFolder = data::DataFolder(base.path()),
        .services = { .chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE) } };
    // The folder must exist before the record file is saved into it.
    QDir().mkpath(context.dataFolder.recordFolderPath());
    text::saveLines(context.dataFolder.sitesListPath(),
        { QStringLiteral("marovia.example"), QStringLiteral("example.com") });
    text::saveLines(context.dataFolder.recordFilePath(QStringLiteral("marovia.example")), sampleRuns());

    TfrmJilu window(context);
    window.show();
    // Called directly so that the sites list is filled before a row is selected. Row 0 is
    // marovia.example, the one sample site with a record file.
    window.FormActivate();
    urlList(window)->setCurrentRow(0);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Lets pending layout and paint events run before the picture is taken; the same is needed
    // again after the tab changes.
    QApplication::processEvents();
    window.grab().save(out.filePath(QStringLiteral("Jilu-table.png")));
    tabs(window)->setCurrentIndex(TfrmJilu::ChartTab);
    QApplication::processEvents();
    window.grab().save(out.filePath(QStringLiteral("Jilu-chart.png")));
    return 0;
}
