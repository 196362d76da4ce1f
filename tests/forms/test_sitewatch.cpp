// "查询全部站点" in the real main window against the scripted server: order, record
// lines, progress, Stop, the summary, the schedule dialog and the schedule firing.

#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "common/errorbox.h"
#include "data/recordline.h"
#include "lookups/countqueries.h"
#include "mainFrm/mainFrm.h"
#include "sitewatch/batchsummary.h"
#include "sitewatch/schedule.h"
#include "sitewatch/sitewatch.h"
#include "support/enginepages.h"
#include "support/files.h"
#include "support/mainwindowcontrols.h"
#include "support/scriptedserver.h"
#include "support/sidewindowcontrols.h"
#include "text/encoding.h"
#include "text/textfile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::queryRunPage;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// The same time of day as the one the schedule test sets, so that test can take this moment as
// "today's time".
const QDateTime kMorning(QDate(2026, 12, 21), QTime(7, 30));
// Splits the flat count of requests into sites: index / 18 is the site and index % 18 the page
// within its run. Index 23, for example, is the second site's sixth request (23 % 18 = 5).
constexpr int kRequestsPerSite = 18;

// Only the first number varies; the other figures are those the scripted pages answer with. With
// "1000" the result is what a fully answered run records, with "500" an earlier day whose Baidu
// count has since doubled.
QString countsWithBaidu(const QString& baidu)
{
    return baidu + "/2000,3000/4000,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000";
}

// The whole line as the program saves it: the seven pairs of counts, the remaining fixed figures
// and the time in the system locale's format, so tests can compare it as one string.
QString recordLine(const QString& counts, const QDateTime& when)
{
    return counts + ",6,85,1,234,12345," + data::dateTimeText(when, QLocale::system());
}

class SiteWatchTest : public ::testing::Test {
protected:
    // The site list and the handler come before the window, and the history window after it, as
    // its child. Tests may still change context.settings, the clock and the handler later, and
    // several rely on the window noticing.
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        // No pause between sites, so a batch runs straight through. The tests about the pause
        // raise both values themselves after the window exists.
        context.settings.batchPauseMinMs = context.settings.batchPauseMaxMs = 0;
        for (QString* host : { &context.settings.baiduHost, &context.settings.googleHost,
                 &context.settings.yahooHost, &context.settings.sogouHost, &context.settings.sosoHost,
                 &context.settings.youdaoHost, &context.settings.bingHost, &context.settings.alexaHost,
                 &context.settings.chinaRankHost, &context.settings.makerHost })
            *host = server.hostPort();
        // Reads the member at each call, so a test moves the program's time by assigning to clock.
        context.now = [this] { return clock; };
        context.schedulePath = base.filePath("config/schedule.ini");
        server.setHandler([this](const Request& request) {
            // The request being answered is already in the server's list, hence the minus one: the
            // first request has index 0.
            const int index = int(server.requests().size()) - 1;
            seen << QString::fromLatin1(request.target);
            // The window does not exist yet when this handler is set; it is used only once a
            // request arrives, which takes a started batch.
            captions << window->captionBar()->title();
            return queryRunPage(index % kRequestsPerSite);
        });
        context.services.showMessage = [this](MessageKind, const QString& text) { errorBoxes << text; };
        QDir().mkpath(context.dataFolder.recordFolderPath());
        // Holds one invalid line, one duplicate and one blank line, so a batch has exactly three
        // sites to query: ab.test, cd.test and ef.test.
        marovia::testing::writeFile(context.dataFolder.sitesListPath(),
            "ab.test\r\nnot a site\r\ncd.test\r\nab.test\r\n\r\nef.test\r\n");
        window = std::make_unique<TfrmMain>(context);
        frmMain = window.get();
        // Owned by the main window as its child and deleted with it, which is why TearDown only
        // clears the pointer.
        frmJilu = new TfrmJilu(context, window.get());
        // Without a tray the batch tells its result in the summary window; the tests of the tray
        // message switch the tray on themselves.
        window->setTrayAvailable(false);
    }
    void TearDown() override
    {
        // Destroys the window, and with it the history window, before the program-wide references
        // are cleared and while the server and the fixture's lists still exist.
        window.reset();
        frmMain = nullptr;
        frmJilu = nullptr;
    }

    // Replaces the site's record file with this one line, in the program's code page. A test calls
    // it before the batch to give the site a previous day to be compared with.
    void writeRecord(const QString& site, const QString& line)
    {
        marovia::testing::writeFile(
            context.dataFolder.recordFilePath(site), text::encodeCodePage(line + "\r\n"));
    }
    // A file that does not exist reads as an empty list, so "nothing was recorded" can be checked
    // without an error from the reading.
    QStringList recordLines(const QString& site) const
    {
        const QString path = context.dataFolder.recordFilePath(site);
        return QFile::exists(path) ? text::readLines(path) : QStringList();
    }
    // The site each request asked about, one per site.
    QStringList sitesAsked() const
    {
        QStringList sites;
        // Looks only at the first request of each block of 18, that is at 0, 18 and 36 in a full
        // batch. A target that names none of the three sites adds nothing, which shows up as a
        // shorter list.
        for (int i = 0; i < seen.size(); i += kRequestsPerSite) {
            for (const char* site : { "ab.test", "cd.test", "ef.test" }) {
                if (seen[i].contains(QLatin1String(site)))
                    sites << site;
            }
        }
        return sites;
    }
    SiteWatch& watch() { return *window->siteWatch(); }

    // Acts in the pause after the first site, looking again until that site's run has ended.
    void onceTheRunEnds(const std::function<void()>& act)
    {
        // Polls with one-millisecond timers instead of blocking, as the run needs the event loop
        // to get on. No query running while the batch still runs means the pause. The timers
        // belong to the window and are dropped with it.
        if (window->isQueryRunning()) {
            QTimer::singleShot(1, window.get(), [this, act] { onceTheRunEnds(act); });
            return;
        }
        EXPECT_TRUE(watch().isBatchRunning());
        act();
    }
    // Presses the button in the pause after the first site.
    void stopOnceTheRunEnds()
    {
        onceTheRunEnds([this] {
            // In the pause the button still offers to stop and the site box stays locked: between
            // two sites the window must look as busy as during a run.
            EXPECT_EQ(btnQure(*window)->text(), "停   止");
            EXPECT_FALSE(txtUrl(*window)->isEnabled());
            btnQure(*window)->click();
        });
    }

    QTemporaryDir base;
    ScriptedServer server;
    // Takes its folder from base, which therefore has to be declared first.
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    QDateTime clock = kMorning;
    QStringList seen;
    QStringList captions;
    QStringList errorBoxes;
    // Declared last, so that even without TearDown it would be destroyed before the context and
    // server it uses.
    std::unique_ptr<TfrmMain> window;
};

TEST_F(SiteWatchTest, TrayItemQueriesEachValidListedSiteOnceInListOrder)
{
    const QDateTime yesterday = kMorning.addDays(-1);
    // The pages answer 1000 for Baidu, so ab.test stays as it was and cd.test rises from 500.
    // ef.test has no earlier record, and a first record is no move.
    writeRecord("ab.test", recordLine(countsWithBaidu("1000"), yesterday));
    writeRecord("cd.test", recordLine(countsWithBaidu("500"), yesterday));

    // Returns only when the whole batch has ended, so the checks below can follow directly without
    // waiting.
    trayItem(*window, "N11")->trigger();

    EXPECT_EQ(sitesAsked(), QStringList({ "ab.test", "cd.test", "ef.test" }));
    ASSERT_EQ(seen.size(), 3 * kRequestsPerSite);
    EXPECT_EQ(captions[0], "1/3 ab.test");
    EXPECT_EQ(captions[kRequestsPerSite], "2/3 cd.test");
    // Index 2 * 18 + 17 = 53 is the last of the 54 requests: the caption names its site up to the
    // very end.
    EXPECT_EQ(captions[2 * kRequestsPerSite + 17], "3/3 ef.test");
    const QString line = recordLine(countsWithBaidu("1000"), kMorning);
    EXPECT_EQ(recordLines("ab.test").last(), line);
    EXPECT_EQ(recordLines("cd.test").last(), line);
    EXPECT_EQ(recordLines("ef.test"), QStringList({ line }));
    // Listed twice, queried once: the saving writes one line per entry, as for a typed run.
    EXPECT_EQ(recordLines("ab.test").size(), 3);

    EXPECT_EQ(watch().lastSummary().moved, QStringList({ "cd.test" }));
    EXPECT_TRUE(watch().summaryWindow()->isVisible());
    EXPECT_EQ(lblSummary(*watch().summaryWindow())->text(),
        "已查询 3 个站点。\n有变化：cd.test（百度收录）\n不是有效的域名，已跳过：not a site");
    // Caption, tool tip, button and site box all return to their idle state; a batch that left one
    // behind would look as if it were still running.
    EXPECT_EQ(window->captionBar()->title(), "Marovia");
    EXPECT_EQ(bsTrayIcon(*window)->toolTip(), "Marovia");
    EXPECT_EQ(btnQure(*window)->text(), "查   询");
    EXPECT_TRUE(txtUrl(*window)->isEnabled());
    EXPECT_TRUE(errorBoxes.isEmpty());

    // "查看记录" opens the history at the site that moved.
    btnHistory(*watch().summaryWindow())->click();
    EXPECT_TRUE(frmJilu->isVisible());
    ASSERT_NE(urlList(*frmJilu)->currentItem(), nullptr);
    EXPECT_EQ(urlList(*frmJilu)->currentItem()->text(), "cd.test");
    // Row 1 is today's record and row 2 yesterday's: the history shows the newest first.
    EXPECT_EQ(sgLishi(*frmJilu)->Cells(1, 1), "1000/2000");
    EXPECT_EQ(sgLishi(*frmJilu)->Cells(1, 2), "500/2000");
}

TEST_F(SiteWatchTest, WithATrayTheMessageOpensTheHistoryAtTheFirstMove)
{
    // Two sites move, so the test can tell that the message leads to the first in list order and
    // not to the last one queried.
    writeRecord("cd.test", recordLine(countsWithBaidu("500"), kMorning.addDays(-1)));
    writeRecord("ef.test", recordLine(countsWithBaidu("500"), kMorning.addDays(-1)));
    window->setTrayAvailable(true);
    window->N11Click();
    EXPECT_EQ(watch().lastSummary().moved, QStringList({ "cd.test", "ef.test" }));
    EXPECT_FALSE(watch().summaryWindow()->isVisible()) << "the tray message tells it";
    // Sent by hand in place of a click on the desktop's message, which a test cannot perform.
    emit bsTrayIcon(*window)->messageClicked();
    EXPECT_TRUE(frmJilu->isVisible());
    ASSERT_NE(urlList(*frmJilu)->currentItem(), nullptr);
    EXPECT_EQ(urlList(*frmJilu)->currentItem()->text(), "cd.test");
}

TEST_F(SiteWatchTest, AFailedLookupIsNoMoveAndASiteWhereAllFailedRecordsNothing)
{
    writeRecord("cd.test", recordLine(countsWithBaidu("500"), kMorning.addDays(-1)));
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        const bool cdBaidu = index == kRequestsPerSite; // would read as a fall from 500 to 0
        const bool efAll = index >= 2 * kRequestsPerSite;
        return cdBaidu || efAll ? Reply::status(404) : queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    EXPECT_EQ(server.requests().size(), std::size_t(3 * kRequestsPerSite));
    EXPECT_TRUE(watch().lastSummary().moved.isEmpty());
    EXPECT_EQ(recordLines("cd.test").size(), 2);
    // The failed lookup is saved as 0 beside the answered 2000, yet the fall from 500 is not
    // reported as a move.
    EXPECT_EQ(recordLines("cd.test").last().left(7), "0/2000,");
    EXPECT_TRUE(recordLines("ef.test").isEmpty());
    // A site counts as run even if none of its lookups answered; only its record is left out.
    EXPECT_EQ(watch().lastSummary().ran, QStringList({ "ab.test", "cd.test", "ef.test" }));
}

// A site where no lookup answered is counted, and named apart so that the user sees it.
TEST_F(SiteWatchTest, ASiteWhoseLookupsAllFailedIsNamedApartInTheSummary)
{
    // Only the first 18 requests get pages, so ab.test succeeds while cd.test and ef.test fail in
    // full. No site has an earlier record here, so there is no move to report.
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        return index >= kRequestsPerSite ? Reply::status(404) : queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    EXPECT_EQ(watch().lastSummary().ran, QStringList({ "ab.test", "cd.test", "ef.test" }));
    EXPECT_EQ(lblSummary(*watch().summaryWindow())->text(),
        "已查询 3 个站点。\n没有站点的数值有明显变化。\n2 个站点全部查询失败：cd.test，ef.test\n"
        "不是有效的域名，已跳过：not a site");
}

// A D-Bus tray shows the message without its click, so the tray menu opens the summary again.
TEST_F(SiteWatchTest, TheTrayMenuOpensTheLastSummary)
{
    QAction* item = trayItem(*window, "N13");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "最近一次批量查询…");
    item->trigger();
    EXPECT_TRUE(watch().summaryWindow()->isVisible());
    // Before the first batch the item opens the same window with a text of its own instead of an
    // empty summary.
    EXPECT_EQ(lblSummary(*watch().summaryWindow())->text(), "还没有批量查询。");
    // Closed so that the later check for a hidden window really tells whether the batch opened it.
    watch().summaryWindow()->close();

    writeRecord("cd.test", recordLine(countsWithBaidu("500"), kMorning.addDays(-1)));
    window->setTrayAvailable(true);
    window->N11Click();
    EXPECT_FALSE(watch().summaryWindow()->isVisible()) << "the tray message tells it";
    item->trigger();
    EXPECT_TRUE(watch().summaryWindow()->isVisible());
    // The menu shows the kept result of the last batch, so its text has to equal the one made from
    // lastSummary().
    EXPECT_EQ(lblSummary(*watch().summaryWindow())->text(), watch::summaryText(watch().lastSummary()));
    btnHistory(*watch().summaryWindow())->click();
    ASSERT_NE(urlList(*frmJilu)->currentItem(), nullptr);
    EXPECT_EQ(urlList(*frmJilu)->currentItem()->text(), "cd.test");
}

// A batch in which many sites failed names them all: the window grows, nothing is cut off.
TEST_F(SiteWatchTest, TheSummaryWindowFitsALongListOfSites)
{
    QStringList sites;
    for (int i = 1; i <= 12; ++i)
        sites << QStringLiteral("www.site-number-%1.example.com.cn").arg(i);
    TfrmBatchSummary* summary = watch().summaryWindow();
    // Passes the text in directly: the size of the window depends on the text alone and needs no
    // batch.
    summary->showSummary(
        QStringLiteral("已查询 12 个站点。\n没有站点的数值有明显变化。\n12 个站点全部查询失败：")
        + sites.join(QStringLiteral("，")));
    QLabel* label = lblSummary(*summary);
    // heightForWidth gives the height the wrapped text needs at the label's present width; a label
    // lower than that would hide its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the list is cut off";
    QWidget* button = btnHistory(*summary);
    EXPECT_GE(button->y(), label->geometry().bottom()) << "the buttons cover the list";
    EXPECT_LE(button->geometry().bottom(), summary->clientSize().height());
    EXPECT_TRUE(summary->geometry().height() <= summary->screen()->availableGeometry().height());

    // Follows the long text in the same window on purpose: a window that only ever grew would keep
    // the tall size here.
    summary->showSummary(QStringLiteral("已查询 1 个站点。"));
    EXPECT_EQ(summary->clientSize(), QSize(260, 130)) << "a short summary takes the window's own size";
}

TEST_F(SiteWatchTest, AnUnwritableRecordFileIsReportedAndTheBatchGoesOn)
{
    QDir().mkpath(context.dataFolder.recordFilePath("cd.test")); // a folder where the file should be
    window->N11Click();
    // One box for the one file that failed, naming it. ef.test comes after cd.test in the list, so
    // its record below shows that the batch carried on.
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.first().contains("cd.test.txt")) << errorBoxes.first().toStdString();
    EXPECT_EQ(recordLines("ef.test").size(), 1);
    EXPECT_EQ(watch().lastSummary().ran, QStringList({ "ab.test", "cd.test", "ef.test" }));
}

TEST_F(SiteWatchTest, ProgressShowsInTheTrayToolTip)
{
    bsTrayIcon(*window)->show();
    QStringList tips;
    server.setHandler([&](const Request&) {
        const int index = int(server.requests().size()) - 1;
        // Read while the request is being answered, because the tool tip is back to the plain name
        // once the batch has ended.
        tips << bsTrayIcon(*window)->toolTip();
        return queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    ASSERT_EQ(tips.size(), 3 * kRequestsPerSite);
    EXPECT_EQ(tips[0], "Marovia\n1/3 ab.test");
    EXPECT_EQ(tips[kRequestsPerSite + 3], "Marovia\n2/3 cd.test");
}

TEST_F(SiteWatchTest, StopDuringTheSecondSiteEndsTheBatch)
{
    QPushButton* const queryButton = btnQure(*window);
    server.setHandler([this, queryButton](const Request&) {
        const int index = int(server.requests().size()) - 1;
        // The second site's sixth request gets no answer at all, so only the button can end the
        // wait. The click is queued to run after this handler has returned, when the window is
        // waiting for the reply.
        if (index == kRequestsPerSite + 5) {
            QTimer::singleShot(0, window.get(), [queryButton] {
                EXPECT_EQ(queryButton->text(), "停   止");
                queryButton->click();
            });
            return Reply::silent();
        }
        return queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    // 18 for the first site and 6 for the second, the last being the silent one: after the stop
    // nothing more is asked.
    EXPECT_EQ(server.requests().size(), std::size_t(kRequestsPerSite + 6));
    // The finished site keeps its two lines, one per listing, while the interrupted one writes no
    // partial record and is missing from ran.
    EXPECT_EQ(recordLines("ab.test").size(), 2);
    EXPECT_TRUE(recordLines("cd.test").isEmpty());
    EXPECT_TRUE(recordLines("ef.test").isEmpty());
    EXPECT_TRUE(watch().lastSummary().stopped);
    EXPECT_EQ(watch().lastSummary().ran, QStringList({ "ab.test" }));
    EXPECT_FALSE(watch().isBatchRunning());
    EXPECT_EQ(queryButton->text(), "查   询");
}

// 退出程序 while the second site's fetch waits, or in a pause: the batch ends with the
// program, asks nothing more, records nothing for the sites it did not finish and tells no
// summary.
class QuitBatchTest : public SiteWatchTest, public ::testing::WithParamInterface<bool> {
protected:
    bool inThePause() const { return GetParam(); }
};

TEST_P(QuitBatchTest, EndsAtOnceWithNoFurtherRequest)
{
    if (inThePause())
        context.settings.batchPauseMinMs = context.settings.batchPauseMaxMs = 60 * 1000;
    // The last request expected before the quit: 18 when it comes in the pause after the first
    // site, 24 when it comes during the second site's sixth fetch.
    const std::size_t quitAfter = inThePause() ? kRequestsPerSite : kRequestsPerSite + 6;
    server.setHandler([&](const Request&) {
        const std::size_t seenSoFar = server.requests().size();
        if (seenSoFar == kRequestsPerSite && inThePause()) {
            // The first site's last reply is not sent yet at this point, so the quit is not
            // triggered directly but through onceTheRunEnds, which waits for the pause.
            QTimer::singleShot(
                0, window.get(), [this] { onceTheRunEnds([this] { trayItem(*window, "N10")->trigger(); }); });
        } else if (seenSoFar == quitAfter) {
            QTimer::singleShot(0, window.get(), [this] { trayItem(*window, "N10")->trigger(); });
            // Holds the connection for five seconds and then drops it, so the fetch is still open
            // when the queued quit runs.
            return Reply::steps().wait(5000).reset();
        }
        return queryRunPage(int(seenSoFar - 1) % kRequestsPerSite);
    });
    // Queued so that the batch starts inside exec(). The quit then has to end both the batch's
    // waiting and the program's event loop, or exec() would not return.
    QTimer::singleShot(0, window.get(), [this] { trayItem(*window, "N11")->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(server.requests().size(), quitAfter) << "no request after the quit";
    EXPECT_EQ(recordLines("ab.test").size(), 2) << "the finished site keeps its lines";
    EXPECT_TRUE(recordLines("cd.test").isEmpty());
    EXPECT_TRUE(recordLines("ef.test").isEmpty());
    EXPECT_FALSE(watch().isBatchRunning());
    EXPECT_FALSE(watch().summaryWindow()->isVisible()) << "no summary";
}

INSTANTIATE_TEST_SUITE_P(WaitingOrPausing, QuitBatchTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "InThePause" : "WhileAFetchWaits"; });

TEST_F(SiteWatchTest, StopDuringThePauseEndsTheBatch)
{
    context.settings.batchPauseMinMs = context.settings.batchPauseMaxMs = 60 * 1000;
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        // Index 17 is the first site's last request, so the polling starts just before the pause
        // it waits for.
        if (index == kRequestsPerSite - 1)
            QTimer::singleShot(0, window.get(), [this] { stopOnceTheRunEnds(); });
        return queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    // No request of the second site went out: the stop ended the minute's pause and did not let
    // the next site begin.
    EXPECT_EQ(server.requests().size(), std::size_t(kRequestsPerSite));
    EXPECT_EQ(recordLines("ab.test").size(), 2);
    EXPECT_TRUE(watch().lastSummary().stopped);
}

// In the pause the query button reads "停   止": Enter, which presses it only to start a run,
// leaves the batch going.
TEST_F(SiteWatchTest, EnterInThePauseBetweenTwoSitesDoesNotStopTheBatch)
{
    // Long enough for the key press to fall into the pause, short enough for the batch to go
    // through all three sites afterwards.
    context.settings.batchPauseMinMs = context.settings.batchPauseMaxMs = 100;
    window->show();
    window->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        if (index == kRequestsPerSite - 1)
            QTimer::singleShot(0, window.get(),
                [this] { onceTheRunEnds([this] { QTest::keyClick(window.get(), Qt::Key_Return); }); });
        return queryRunPage(index % kRequestsPerSite);
    });
    window->N11Click();
    // All 54 requests were made, so the key neither ended the batch nor started another run.
    EXPECT_EQ(server.requests().size(), std::size_t(3 * kRequestsPerSite));
    EXPECT_FALSE(watch().lastSummary().stopped);
}

TEST_F(SiteWatchTest, TheSiteListEditorsButtonRunsTheBatch)
{
    frmManiSite = new TfrmManiSite(context, window.get());
    btnQueryAll(*frmManiSite)->click();
    // Clears only the program-wide reference; the editor is a child of the main window and is
    // deleted with it.
    frmManiSite = nullptr;
    EXPECT_EQ(sitesAsked(), QStringList({ "ab.test", "cd.test", "ef.test" }));
}

// The editor asks the main window that owns it, not whichever window the program-wide
// reference names.
TEST_F(SiteWatchTest, TheSiteListEditorsButtonRunsTheBatchOfTheWindowThatOwnsIt)
{
    // With the program-wide reference empty, the batch can start only through the editor's owner.
    frmMain = nullptr;
    auto* editor = new TfrmManiSite(context, window.get());
    btnQueryAll(*editor)->click();
    EXPECT_EQ(sitesAsked(), QStringList({ "ab.test", "cd.test", "ef.test" }));
}

TEST_F(SiteWatchTest, ScheduleDialogKeepsTheChoiceInItsOwnFile)
{
    TfrmSchedule* dialog = watch().scheduleDialog();
    window->N12Click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(rbOff(*dialog)->isChecked());
    btnOk(*dialog)->click();
    EXPECT_FALSE(QFile::exists(context.schedulePath)) << "nothing set, nothing written";

    window->N12Click();
    // Setting a time is enough to switch from off to daily; the user need not press the radio
    // button as well.
    teAt(*dialog)->setTime(QTime(9, 15));
    EXPECT_TRUE(rbDaily(*dialog)->isChecked());
    btnOk(*dialog)->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(watch().scheduleStore().schedule().at, QTime(9, 15));

    window->N12Click();
    EXPECT_TRUE(rbDaily(*dialog)->isChecked());
    EXPECT_EQ(teAt(*dialog)->time(), QTime(9, 15));
    rbOff(*dialog)->setChecked(true);
    btnOk(*dialog)->click();
    // Off is kept as the absence of the file, so saving it removes what the daily choice had
    // written.
    EXPECT_FALSE(QFile::exists(context.schedulePath));
}

// Centred on the main window that owns it, wherever that window went since the last showing.
TEST_F(SiteWatchTest, ScheduleDialogIsCentredOnItsMainWindowAtEveryShowing)
{
    // The dialog has to find its position from its owner, as the program-wide reference names no
    // window here.
    frmMain = nullptr;
    TfrmSchedule* dialog = watch().scheduleDialog();
    for (const QPoint& at : { QPoint(200, 150), QPoint(40, 300) }) {
        window->move(at);
        window->N12Click();
        // Two pixels of tolerance, across both directions together, allow for the rounding when
        // odd sizes are halved.
        EXPECT_LE((dialog->frameGeometry().center() - window->frameGeometry().center()).manhattanLength(), 2)
            << "main window at " << at.x() << "," << at.y();
        // Puts the dialog somewhere else before it closes, so that the next round fails if it
        // merely reopens where it was left.
        dialog->move(5, 5);
        dialog->close();
    }
}

TEST_F(SiteWatchTest, ScheduleFiresAtItsTimeAndAMissedDayIsCaughtUpOnce)
{
    // Daily at 7:30, as set three days before. The clock then stands at 6:30, before today's time,
    // so the batch that starts first can only be for the missed days.
    watch().scheduleStore().setSchedule({ QTime(7, 30) }, kMorning.addDays(-3));
    clock = kMorning.addSecs(-3600);
    watch().scheduler().check(); // the start after three days away: caught up once
    // One batch of 54 requests however many days were missed, and the second check at the same
    // time adds none.
    EXPECT_EQ(seen.size(), 3 * kRequestsPerSite);
    watch().scheduler().check();
    EXPECT_EQ(seen.size(), 3 * kRequestsPerSite);

    clock = kMorning; // today's time
    watch().scheduler().check();
    // Having caught up at 6:30 does not use up today's turn: at 7:30 a second batch brings the
    // total to 108, and an hour later it is still 108.
    EXPECT_EQ(seen.size(), 6 * kRequestsPerSite);
    clock = kMorning.addSecs(3600);
    watch().scheduler().check();
    EXPECT_EQ(seen.size(), 6 * kRequestsPerSite);
    EXPECT_EQ(recordLines("ef.test").size(), 2);
}

// The summary stands in the middle of the desktop each time it tells a batch, also when
// it was moved or is still open with the last one and grows for a longer list.
TEST(BatchSummaryWindow, CentredOnTheDesktopEachTimeItShowsASummary)
{
    // Stands alone without a main window; the function passed in may do nothing because the test
    // does not ask for the history.
    TfrmBatchSummary summary([] {});
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const auto offCentre = [&] { return (summary.frameGeometry().center() - centre).manhattanLength(); };

    summary.showSummary(QStringLiteral("已查询 1 个站点。"));
    EXPECT_LE(offCentre(), 2);
    const int shortHeight = summary.height();

    // Moved while still open: the next summary has to bring it back to the centre even though the
    // window is not newly shown.
    summary.move(5, 5);
    QStringList sites;
    for (int i = 0; i < 12; ++i)
        sites << QStringLiteral("site%1.test（百度收录）").arg(i);
    summary.showSummary(QStringLiteral("已查询 12 个站点。\n有变化：") + sites.join(QStringLiteral("、")));
    EXPECT_GT(summary.height(), shortHeight);
    // The position must be worked out from the new height. A window that grew downwards from its
    // old centred place would end up too low.
    EXPECT_LE(offCentre(), 2);

    summary.close();
    summary.move(5, 5);
    summary.showSummary(QStringLiteral("已查询 1 个站点。"));
    EXPECT_LE(offCentre(), 2);
    EXPECT_TRUE(summary.isVisible());
}

} // namespace
