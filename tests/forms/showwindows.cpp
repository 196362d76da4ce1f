// Shows all seven windows side by side with sample contents, and the tray menu, for
// screenshots (scripts/screenshot-windows.sh). Prints each window's frame as
// "window <name> x y w h", the centre of the main window's roll-up button as "rollup x y",
// then "ready"; later "menu closed" when the tray menu closes, and every size change of the
// main window as "resized w h". All in the screen's device pixels, so that the output fits
// a screenshot at any QT_SCALE_FACTOR.

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/appcontext.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "lookups/sources/sourcechoice.h"
#include "mainFrm/mainFrm.h"
#include "programwindows.h"
#include "sitewatch/schedule.h"
#include "sitewatch/sitewatch.h"
#include "sources/sources.h"
#include "support/mainwindowcontrols.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>

using namespace marovia;
using namespace marovia::forms;

namespace {

qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// The device pixels a logical rectangle covers.
QRect devicePixels(const QRect& logical)
{
    const qreal ratio = screenRatio();
    const int left = int(std::floor(logical.x() * ratio));
    const int top = int(std::floor(logical.y() * ratio));
    const int right = int(std::ceil((logical.x() + logical.width()) * ratio));
    const int bottom = int(std::ceil((logical.y() + logical.height()) * ratio));
    return { left, top, right - left, bottom - top };
}

void report(const char* name, const QWidget* window)
{
    const QRect frame = devicePixels(window->frameGeometry());
    std::printf("window %s %d %d %d %d\n", name, frame.x(), frame.y(), frame.width(), frame.height());
}

class ResizeReporter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QSize size
                = devicePixels(QRect(QPoint(), static_cast<QResizeEvent*>(event)->size())).size();
            std::printf("resized %d %d\n", size.width(), size.height());
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

void fillMain(TfrmMain& w, const Settings& settings)
{
    w.layoutGrid();
    const char* counts[7][2] = { { "1,270,000", "85,300" }, { "963,000", "12,400" }, { "48,200", "3,910" },
        { "305,112", "7,020" }, { "88,600", "2,115" }, { "41,900", "960" }, { "27,300", "1,884" } };
    for (int row = 1; row <= 7; ++row)
        for (int col = 1; col <= 2; ++col)
            StringGD(w)->setCells(col, row, QString::fromLatin1(counts[row - 1][col - 1]));
    QComboBox* const siteBox = txtUrl(w);
    siteBox->addItems({ settings.makerHost, QStringLiteral("example.com"), QStringLiteral("站点.example") });
    siteBox->setEditText(settings.makerHost);
    siteBox->lineEdit()->setCursorPosition(0);
    ImagePR(w)->setPixmap(pageRankPicture(6));
    SouGouRankG(w)->setProgress(85);
    SouGouRankG(w)->show();
    lblAlexaRank(w)->setText(QStringLiteral("35,821"));
    lblChinaRank(w)->setText(QStringLiteral("子网站不参与排名"));
}

// The history comes from a sample sites list and record file, shown by the window's own
// activation and selection handlers.
void fillHistory(TfrmJilu& w, const data::DataFolder& folder)
{
    text::saveLines(folder.sitesListPath(),
        { QStringLiteral("marovia.example"), QStringLiteral("example.com"),
            QStringLiteral("中文站点.example") });
    QStringList lines;
    for (int row = 6; row >= 1; --row) {
        const QStringList fields = { QStringLiteral("12%1000/8530").arg(row), QStringLiteral("963000/12400"),
            QStringLiteral("48200/3910"), QStringLiteral("305112/7020"), QStringLiteral("88600/2115"),
            QStringLiteral("41900/960"), QStringLiteral("27300/1884"), QStringLiteral("6"),
            QStringLiteral("85"), QStringLiteral("35,821"), QStringLiteral("子网站不参与排名"),
            QStringLiteral("2024-05-0%1 21:4%1:07").arg(7 - row) };
        lines << fields.join(QLatin1Char(','));
    }
    text::saveLines(folder.recordFilePath(QStringLiteral("marovia.example")), lines);
    w.FormActivate();
    urlList(w)->setCurrentRow(0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marovia"));
    QApplication::setOrganizationName(QStringLiteral("Marovia"));
    QApplication::setWindowIcon(programIcon());
    applySkin(app);

    QTemporaryDir base;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    // The sources window tells a sources.json with a mistake in it.
    QDir().mkpath(context.dataFolder.folderPath());
    text::saveText(context.dataFolder.folderPath() + QStringLiteral("/sources.json"),
        QStringLiteral("{\n  \"format\": 1,\n  \"lookups\": {\n    \"BaiduSiteCount\": {\n"
                       "      \"request\": { \"scheme\": \"ftp\" }\n    }\n  }\n}\n"));
    lookups::SourcesInUse sources(context.settings, context.dataFolder,
        lookups::SourceChoiceStore(base.filePath(QStringLiteral("sources.ini"))));
    context.sources = &sources;
    sources.load();

    TfrmMain mainWindow(context);
    frmMain = &mainWindow;
    createSideWindows(context, frmMain);

    fillMain(mainWindow, context.settings);
    fillHistory(*frmJilu, context.dataFolder);
    MoUrl(*frmManiSite)
        ->setPlainText(QStringLiteral("marovia.example\r\nexample.com\r\n中文站点.example\r\n"));
    txtUrl(*frmWhois)->setEditText(QStringLiteral("example.com"));
    MoWhois(*frmWhois)->setPlainText(
        QStringLiteral("\r\n域名：example.com\r\n注册商：示例注册服务有限公司\r\n"
                       "注册日期：1995-08-14\r\n过期日期：2030-08-13\r\n"
                       "域名服务器：a.iana-servers.net\r\n域名服务器：b.iana-servers.net\r\n"));
    MoIP(*frmIP)->setPlainText(QStringLiteral("您的IP是：127.0.0.1\r\n来自：本机地址 局域网"));

    const struct {
        const char* name;
        QWidget* window;
        QPoint at;
    } layout[] = {
        { "mainFrm", frmMain, { 20, 20 } },
        { "ManiSite", frmManiSite, { 240, 20 } },
        { "about", frmAbout, { 460, 20 } },
        { "updata", frmUpdate, { 460, 220 } },
        { "IP", frmIP, { 800, 20 } },
        { "whois", frmWhois, { 1110, 20 } },
        { "Jilu", frmJilu, { 20, 460 } },
        { "schedule", frmMain->siteWatch()->scheduleDialog(), { 1200, 460 } },
        { "sources", frmSources, { 1440, 700 } },
    };
    // Moved after showing: some windows place themselves when they are shown.
    for (const auto& entry : layout) {
        entry.window->show();
        entry.window->move(entry.at);
    }

    // The tray menu opens in the free space right of the history window.
    QMenu* trayMenu = bsPmenu(mainWindow);
    QObject::connect(trayMenu, &QMenu::aboutToHide, &app, [] {
        std::printf("menu closed\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(200, &app, [trayMenu] { trayMenu->popup(QPoint(800, 460)); });

    ResizeReporter reporter;
    mainWindow.installEventFilter(&reporter);
    // Give the server time to map and paint the windows before announcing them.
    QTimer::singleShot(900, &app, [&] {
        for (const auto& entry : layout)
            report(entry.name, entry.window);
        report("trayMenu", trayMenu);
        const QToolButton* rollUp = mainWindow.captionBar()->rollUpButton();
        const QPoint centre
            = devicePixels(QRect(rollUp->mapToGlobal(rollUp->rect().center()), QSize(1, 1))).topLeft();
        std::printf("rollup %d %d\nready\n", centre.x(), centre.y());
        std::fflush(stdout);
    });
    return app.exec();
}
