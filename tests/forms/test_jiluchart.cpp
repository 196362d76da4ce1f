// The history window's trend chart tab and its exports: the chart made on the first
// showing of its tab, its lines from a small record file, the legend, the logarithmic
// scale and the hover text; the CSV file and the chart's picture through the save dialog.

#include "Jilu/Jilu.h"
#include "Jilu/historychart.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "common/filedialog.h"
#include "data/historycsv.h"

#include "support/files.h"
#include "support/filesizelimit.h"
#include "support/sidewindowcontrols.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QLogValueAxis>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::fileBytes;
using marovia::testing::writeFile;

namespace {

// Four runs, oldest first: a zh_CN line with an "about" count, a C line whose back-link
// count is empty, a failed run (every lookup gave its default) and a line whose time
// cannot be read.
const QByteArray kRecords
    = QStringLiteral("约1234/56,0/0,1234/7,8/9,10/11,12/13,14/15,5,50,99,7,2026/12/20 05:04:28\r\n"
                     "1300/,0/0,1240/7,8/9,10/11,12/13,14/15,5,60,1,000,8,21 Dec 2026 04:57:51\r\n"
                     "0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0,2026/12/22\r\n"
                     "1400/60,0/0,1250/7,8/9,10/11,12/13,14/15,5,70,暂无,9,昨天\r\n")
          .toUtf8();

// Builds local time, as the chart's time axis values are compared with it; without a time of day
// it gives midnight.
qint64 msecs(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toMSecsSinceEpoch();
}

// The window's hooks write to boxes and requests and read answer, all declared after the window
// and so destroyed before it. TearDown drops the window while they still exist.
class JiluChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        writeFile(context.dataFolder.sitesListPath(), "site.example\r\n");
        // The byte order mark is put in front here and is not part of kRecords, so the export
        // tests can split kRecords into plain lines.
        writeFile(
            context.dataFolder.recordFilePath(QStringLiteral("site.example")), "\xEF\xBB\xBF" + kRecords);
        context.services.showMessage = [this](MessageKind, const QString& text) { boxes << text; };
        // Stands in for the save dialog: it notes what was asked and returns answer at once. An
        // empty answer means that the user cancelled, so a test sets the path before it clicks.
        context.services.askSaveFileName = [this](QWidget*, const SaveFileRequest& request) {
            requests.push_back(request);
            return answer;
        };
        window = std::make_unique<TfrmJilu>(context);
        window->show();
        // Loads the list at once instead of waiting for the window system. The row is chosen
        // afterwards because a reload drops the selection.
        window->FormActivate();
        urlList(*window)->setCurrentRow(0);
    }

    void TearDown() override { window.reset(); }

    // Switching to the tab is what creates the chart, and processing events lets its layout
    // settle. Returns null if there is no chart view, so callers check the result before using it.
    QChart* showChart()
    {
        tabs(*window)->setCurrentIndex(TfrmJilu::ChartTab);
        QApplication::processEvents();
        auto* view = window->findChild<QChartView*>();
        return view ? view->chart() : nullptr;
    }

    // Finds the button by its visible text and clicks it as a user would. An unknown text records
    // a failure without stopping the test, and the view stays as it was.
    void chooseView(const QString& text)
    {
        for (QToolButton* button : window->findChildren<QToolButton*>()) {
            if (button->text() == text) {
                button->click();
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no view button " << text.toStdString();
    }

    // Every stretch of a line is a series of its own; the first carries the legend entry.
    static QList<QLineSeries*> stretches(QChart* chart, const QString& name)
    {
        // Keeps the order of the chart's series, so place 0 is the stretch that carries the legend
        // entry. The cast yields null for a series that is not a line.
        QList<QLineSeries*> found;
        for (QAbstractSeries* series : chart->series())
            if (series->name() == name)
                found << qobject_cast<QLineSeries*>(series);
        return found;
    }

    // Joins the stretches into one list, which hides the gaps; a test that cares where a line
    // breaks asks for the stretches themselves.
    static QList<QPointF> pointsOf(QChart* chart, const QString& name)
    {
        QList<QPointF> points;
        for (QLineSeries* series : stretches(chart, name))
            points += series->points();
        return points;
    }

    // Where a value of a series stands in the chart view's viewport.
    static QPoint viewportPosOf(QChartView* view, QXYSeries* series, const QPointF& value)
    {
        // Three steps: from the value to a position in the chart, then to the scene, then to the
        // viewport. The series is needed because its axes decide where a value lies.
        QChart* chart = view->chart();
        return view->mapFromScene(chart->mapToScene(chart->mapToPosition(value, series)));
    }

    // The chart on the screen, and the first stretch of Baidu's line.
    QLineSeries* showBaiduOnScreen()
    {
        // Positions on the screen mean something once the window is exposed, so this waits for
        // that. An empty list gives null, as a missing chart does.
        QChart* chart = showChart();
        if (!chart || !QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return stretches(chart, "百度").value(0);
    }

    // Returns true as soon as the tip is gone, and false after the full time has passed with the
    // tip still there. A test that expects false therefore spends the whole wait.
    static bool tipGoesWithin(int msecs)
    {
        return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, msecs);
    }

    static QStringList legendNames(QChart* chart)
    {
        // Hidden markers are skipped: each stretch has a marker of its own, but a broken line
        // should show a single entry.
        QStringList names;
        for (QLegendMarker* marker : chart->legend()->markers())
            if (marker->isVisible())
                names << marker->label();
        return names;
    }

    QTemporaryDir base;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<TfrmJilu> window;
    QStringList boxes;
    std::vector<SaveFileRequest> requests;
    QString answer;
};

TEST_F(JiluChartTest, TheChartIsMadeOnTheFirstShowingOfItsTab)
{
    EXPECT_EQ(tabs(*window)->tabText(TfrmJilu::TableTab), "表格");
    EXPECT_EQ(tabs(*window)->tabText(TfrmJilu::ChartTab), "趋势图");
    // Before the tab is shown neither the window's chart nor a chart view may exist.
    EXPECT_EQ(window->chart(), nullptr);
    EXPECT_EQ(window->findChild<QChartView*>(), nullptr);
    EXPECT_TRUE(sgLishi(*window)->isVisible());

    ASSERT_NE(showChart(), nullptr);
    EXPECT_NE(window->chart(), nullptr);
    EXPECT_FALSE(sgLishi(*window)->isVisible());
    EXPECT_FALSE(Sbar(*window)->isVisible());
    // Going back to the table has to bring the grid back into view; creating the chart must not
    // replace it.
    tabs(*window)->setCurrentIndex(TfrmJilu::TableTab);
    EXPECT_TRUE(sgLishi(*window)->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(JiluChartTest, IndexedPagesHaveOneLinePerEngineOverTheRunsMoments)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(legendNames(chart), QStringList({ "百度", "谷歌", "雅虎", "搜狗", "搜搜", "有道", "必应" }));

    // The undated fourth run stands a day after the last dated one.
    const QList<QPointF> baidu = pointsOf(chart, "百度");
    // The number before the slash is the indexed count, and the "about" sign in front of 1234 is
    // ignored. The failed run counts as a real zero. A date without a time means midnight, so the
    // undated run lands on 23 December at midnight.
    const QList<QPointF> expected { { qreal(msecs(2026, 12, 20, 5, 4, 28)), 1234 },
        { qreal(msecs(2026, 12, 21, 4, 57, 51)), 1300 }, { qreal(msecs(2026, 12, 22)), 0 },
        { qreal(msecs(2026, 12, 23)), 1400 } };
    EXPECT_EQ(baidu, expected);
    auto* time = qobject_cast<QDateTimeAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(time, nullptr);
    // The axis title tells how many runs had no readable time, here one, since their place on the
    // axis is not their real one.
    EXPECT_TRUE(time->titleText().contains("1 次查询的时间无法识别")) << time->titleText().toStdString();
}

TEST_F(JiluChartTest, AValueThatCannotBeReadBreaksItsLine)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    chooseView("反链");
    // Back-links are the numbers after the slash: 56, nothing, 0 and 60. The empty one gives no
    // point, so three are left from four runs.
    const QList<QPointF> links = pointsOf(chart, "百度");
    ASSERT_EQ(links.size(), 3) << "the empty back-link count is a gap, not a zero";
    EXPECT_EQ(links[0].y(), 56);
    EXPECT_EQ(links[1].y(), 0);
    EXPECT_EQ(links[2].y(), 60);
    // Baidu's line breaks after its first run: two stretches, of one point and of two.
    ASSERT_EQ(stretches(chart, "百度").size(), 2);
    EXPECT_EQ(stretches(chart, "百度")[0]->count(), 1);
    // Google's back-links are 0 in all four runs. Zeros are values on the linear scale, so its
    // line stays in one piece.
    EXPECT_EQ(stretches(chart, "谷歌").size(), 1);
    EXPECT_EQ(legendNames(chart).count("百度"), 1) << "one legend entry for a broken line";

    chooseView("排名");
    EXPECT_EQ(legendNames(chart), QStringList({ "PageRank", "SogouRank", "AlexaRank", "ChinaRank" }));
    EXPECT_EQ(pointsOf(chart, "AlexaRank").size(), 3) << "暂无 is a gap";
    // The field 1,000 is read as the number 1000 despite its comma. The three points are 99, 1000
    // and the failed run's 0.
    EXPECT_EQ(pointsOf(chart, "AlexaRank")[1].y(), 1000);
}

TEST_F(JiluChartTest, TheLegendSwitchesALineOffAndOn)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    QLineSeries* google = stretches(chart, "谷歌").value(0);
    ASSERT_NE(google, nullptr);
    QLegendMarker* marker = chart->legend()->markers(google).value(0);
    ASSERT_NE(marker, nullptr);
    // Emitting the signal stands for a click on the entry, without needing its position on the
    // screen.
    emit marker->clicked();
    EXPECT_FALSE(google->isVisible());
    // Qt Charts hides a legend marker together with its series, so the entry has to be made
    // visible again. Events are processed first so that a late hiding would be noticed.
    QApplication::processEvents();
    EXPECT_TRUE(chart->legend()->markers(google).value(0)->isVisible())
        << "the entry stays to switch the line back on";
    emit marker->clicked();
    EXPECT_TRUE(google->isVisible());
}

// Baidu's back-links break after the first run: two series, one legend entry, before and
// after the line is switched off and on.
TEST_F(JiluChartTest, ALineWithAGapKeepsOneLegendEntry)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    chooseView("反链");
    ASSERT_EQ(stretches(chart, "百度").size(), 2);
    QLegendMarker* marker = chart->legend()->markers(stretches(chart, "百度")[0]).value(0);
    ASSERT_NE(marker, nullptr);
    // Odd clicks switch the line off, even ones on, so four clicks end with the line shown. Each
    // time the second stretch's marker could come back as a duplicate, hence the check of the
    // whole legend.
    for (int click = 1; click <= 4; ++click) {
        emit marker->clicked();
        QApplication::processEvents();
        EXPECT_EQ(legendNames(chart).join(' ').toStdString(), "百度 谷歌 雅虎 搜狗 搜搜 有道 必应")
            << "after " << click << " clicks";
    }
    // A click has to switch every stretch of the line, not just the one whose marker was clicked.
    EXPECT_TRUE(stretches(chart, "百度")[1]->isVisible());
}

// A line switched off stays off whatever is shown next, until its entry switches it on.
TEST_F(JiluChartTest, ASwitchedOffLineStaysOffAcrossViewsSitesAndTheScale)
{
    // The second site has an indexed count for Google but an empty back-link count, so in the
    // back-links view its line has no value at all.
    writeFile(context.dataFolder.sitesListPath(), "site.example\r\nother.example\r\n");
    writeFile(context.dataFolder.recordFilePath(QStringLiteral("other.example")),
        "900/90,800/,700/70,600/60,500/50,400/40,300/30,3,30,300,3,2026/12/01 08:00:00\r\n");
    window->FormActivate();
    urlList(*window)->setCurrentRow(0);
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    // Looks the series up at each call, since a change of view, scale or site may replace them. It
    // is also false when no series exists, so the loop checks the legend entry separately.
    const auto googleShown = [chart] {
        const QList<QLineSeries*> google = stretches(chart, "谷歌");
        return !google.isEmpty() && google.first()->isVisible();
    };
    emit chart->legend()->markers(stretches(chart, "谷歌").value(0)).value(0)->clicked();
    ASSERT_FALSE(googleShown());

    // The steps build on each other, so their order matters. After the back-links view and the log
    // scale, Google's values are all zeros and none can be drawn, yet its entry has to stay in the
    // legend as the way to switch it on again.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "排名 and back",
            [this] {
                chooseView("排名");
                chooseView("收录");
            } },
        { "反链", [this] { chooseView("反链"); } },
        { "the log scale", [this] { window->findChild<QCheckBox*>()->click(); } },
        { "another site", [this] { urlList(*window)->setCurrentRow(1); } },
        { "the linear scale", [this] { window->findChild<QCheckBox*>()->click(); } },
        { "the first site", [this] { urlList(*window)->setCurrentRow(0); } },
    };
    for (const auto& [name, change] : changes) {
        change();
        QApplication::processEvents();
        EXPECT_FALSE(googleShown()) << "谷歌 came back after " << name;
        EXPECT_EQ(legendNames(chart).count("谷歌"), 1) << name;
    }
    // The marker is fetched anew because the one clicked at the start may be gone by now. The
    // choice of a view afterwards shows that being switched on lasts as well.
    emit chart->legend()->markers(stretches(chart, "谷歌").value(0)).value(0)->clicked();
    EXPECT_TRUE(googleShown());
    chooseView("收录");
    EXPECT_TRUE(googleShown());
}

// A site with nothing to place in time: no axis is made up, the chart says so.
TEST_F(JiluChartTest, AChartWithoutADatedRunSaysThereIsNothingToDraw)
{
    // Two ways to have nothing to draw: the first new site has one run whose time cannot be read
    // and no dated run to place it after, the second has no record file.
    writeFile(context.dataFolder.sitesListPath(), "site.example\r\nundated.example\r\nnew.example\r\n");
    writeFile(context.dataFolder.recordFilePath(QStringLiteral("undated.example")),
        "900/90,800/80,700/70,600/60,500/50,400/40,300/30,3,30,300,3,昨天\r\n");
    window->FormActivate();
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    auto* view = window->findChild<QChartView*>();
    // Looks for a visible label with this text, so a label that exists but is hidden counts as no
    // note.
    const auto note = [this]() -> QLabel* {
        for (auto* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == "没有可画的查询记录")
                return label;
        return nullptr;
    };
    for (const int row : { 1, 2 }) {
        urlList(*window)->setCurrentRow(row);
        QApplication::processEvents();
        EXPECT_NE(note(), nullptr) << "row " << row;
        EXPECT_FALSE(view->isVisible()) << "row " << row;
    }
    // Going back to a site with dated runs has to undo the empty state: the note goes, the view
    // returns, and the legend has its seven engines again.
    urlList(*window)->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_EQ(note(), nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(legendNames(chart).size(), 7);
}

TEST_F(JiluChartTest, TheLogarithmicScaleLeavesTheZerosOut)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    auto* logScale = window->findChild<QCheckBox*>();
    ASSERT_NE(logScale, nullptr);
    logScale->click();
    QApplication::processEvents();
    auto* logAxis = qobject_cast<QLogValueAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(logAxis, nullptr);
    // Every stretch needs the new axis, not just the first one of each line; a series left without
    // it would be placed on a different scale.
    for (QAbstractSeries* series : chart->series())
        EXPECT_TRUE(series->attachedAxes().contains(logAxis)) << series->name().toStdString();
    const QList<QPointF> baidu = pointsOf(chart, "百度");
    // Zero has no logarithm, so the failed run drops out and 1234, 1300 and 1400 remain. Back on
    // the linear scale the zero has to return, which makes four points again.
    ASSERT_EQ(baidu.size(), 3);
    EXPECT_EQ(baidu[2].y(), 1400);
    logScale->click();
    EXPECT_EQ(qobject_cast<QLogValueAxis*>(chart->axes(Qt::Vertical).value(0)), nullptr);
    EXPECT_EQ(pointsOf(chart, "百度").size(), 4);
}

TEST_F(JiluChartTest, HoveringAPointTellsItsRunsTimeAndValue)
{
    QChart* chart = showChart();
    ASSERT_NE(chart, nullptr);
    QLineSeries* baidu = stretches(chart, "百度").value(0);
    ASSERT_NE(baidu, nullptr);
    // The signal is emitted by hand with the second run's point, so this checks the text of the
    // tip without a pointer. The time appears as the record file wrote it, the value in the format
    // of the current locale.
    emit baidu->hovered(baidu->points()[1], true);
    EXPECT_TRUE(QToolTip::text().contains("21 Dec 2026 04:57:51")) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains("百度")) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(QLocale().toString(1300))) << QToolTip::text().toStdString();
    // The fourth point stands at a made-up moment, so its tip has to give the original text and
    // say that the time was not recognised.
    emit baidu->hovered(baidu->points()[3], true);
    EXPECT_TRUE(QToolTip::text().contains("昨天")) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains("无法识别")) << QToolTip::text().toStdString();
}

// The application asks the pointer's widget for a tooltip once the pointer has rested a
// moment; the chart view's own answer must not take the point's tip away.
TEST_F(JiluChartTest, TheTipStaysWhileThePointerRestsOnAPoint)
{
    QLineSeries* baidu = showBaiduOnScreen();
    ASSERT_NE(baidu, nullptr);
    auto* view = window->findChild<QChartView*>();
    const QPoint at = viewportPosOf(view, baidu, baidu->points()[1]);
    QTest::mouseMove(view->viewport(), at);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(QLocale().toString(1300))) << QToolTip::text().toStdString();

    // Sends the request for a tooltip directly instead of waiting for the pointer to rest. A
    // graphics view answers it with the tip of the scene item under the pointer, and an empty text
    // there would hide the tip already shown.
    QHelpEvent rest(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &rest);
    EXPECT_FALSE(tipGoesWithin(1000)) << "the tip vanished while the pointer rested on its point";
    EXPECT_TRUE(QToolTip::text().contains(QLocale().toString(1300))) << QToolTip::text().toStdString();
}

// The runs are places in the first stretch's list of points, counted from 0, so 1 to 2 leads from
// the run with 1300 to the failed one.
struct AlongALine {
    const char* name;
    int from; // runs of Baidu's indexed pages
    int to;
    const char* nearFrom; // the tip's time text nearer each end
    const char* nearTo;
};

// GoogleTest finds this function by the type's namespace and prints the case by name; without it
// the message would show the raw bytes of the struct.
void PrintTo(const AlongALine& along, std::ostream* out)
{
    *out << along.name;
}

class JiluChartTipTest : public JiluChartTest, public ::testing::WithParamInterface<AlongALine> { };

// The pointer moves along Baidu's line from one run to the next: the tip tells the nearer one.
TEST_P(JiluChartTipTest, TheTipFollowsTheNearestPoint)
{
    const AlongALine& along = GetParam();
    QLineSeries* baidu = showBaiduOnScreen();
    ASSERT_NE(baidu, nullptr);
    auto* view = window->findChild<QChartView*>();
    const QPointF from = viewportPosOf(view, baidu, baidu->points()[along.from]);
    const QPointF to = viewportPosOf(view, baidu, baidu->points()[along.to]);
    // Eleven positions from one end to the other. Step 5 lies halfway, where neither point is
    // nearer and rounding to pixels would decide, so it is left out.
    for (int step = 0; step <= 10; ++step) {
        if (step == 5)
            continue;
        // Computed in floating point from the two ends and rounded once, so that errors don't add
        // up over the steps.
        QTest::mouseMove(view->viewport(), (from + (to - from) * step / 10.0).toPoint());
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); })) << "step " << step;
        const char* expected = step < 5 ? along.nearFrom : along.nearTo;
        EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf8(expected)))
            << "step " << step << ": " << QToolTip::text().toStdString();
    }
    // The pointer now rests on the far point. Leaving other lines on the way there must not have
    // started a late hiding of the tip.
    EXPECT_FALSE(tipGoesWithin(1000)) << "the tip vanished on the line";
    EXPECT_TRUE(QToolTip::text().contains("百度")) << QToolTip::text().toStdString();
}

// From the failed run every line leaves the same point, zero: leaving the others is no
// reason to hide the tip of the line still under the pointer.
INSTANTIATE_TEST_SUITE_P(Baidu, JiluChartTipTest,
    ::testing::Values(AlongALine { "FromTheRunWhereItEntered", 1, 2, "21 Dec 2026 04:57:51", "2026/12/22" },
        AlongALine { "AwayFromTheLinesThatMeet", 2, 3, "2026/12/22", "昨天" }),
    [](const ::testing::TestParamInfo<AlongALine>& row) { return std::string(row.param.name); });

// What the window shows of the chart is what the chart draws afresh: nothing of the chart
// before a change stays on the screen.
class JiluChartRepaintTest : public JiluChartTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Compares the pixels on the screen with a fresh rendering of the view. The position is taken
    // relative to the window because that is where the screen grab starts, and both images get the
    // same format so that the comparison is about colours alone.
    bool showsWhatItDraws()
    {
        auto* view = window->findChild<QChartView*>();
        const QPoint at = view->mapTo(window.get(), QPoint(0, 0));
        const QImage shown = window->screen()
                                 ->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        return shown == view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_P(JiluChartRepaintTest, TheWholeViewRepaintsWhenItsDataChanges)
{
    writeFile(context.dataFolder.sitesListPath(), "site.example\r\nother.example\r\n");
    writeFile(context.dataFolder.recordFilePath(QStringLiteral("other.example")),
        "900/90,800/80,700/70,600/60,500/50,400/40,300/30,3,30,300,3,2026/12/01 08:00:00\r\n"
        "950/95,850/85,750/75,650/65,550/55,450/45,350/35,4,40,200,2,2026/12/11 08:00:00\r\n");
    window->FormActivate();
    urlList(*window)->setCurrentRow(0);
    ASSERT_NE(showChart(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The picture has to match before the change, or a mismatch afterwards would say nothing about
    // the change.
    ASSERT_TRUE(QTest::qWaitFor([this] { return showsWhatItDraws(); }));

    const QString change = QString::fromUtf8(GetParam());
    // Goes to the second site and back, checking each time, and then to the second site once more;
    // that last change is checked by the assertion shared with the other cases.
    if (change == "site") {
        for (const int row : { 1, 0 }) {
            urlList(*window)->setCurrentRow(row);
            EXPECT_TRUE(QTest::qWaitFor([this] { return showsWhatItDraws(); }, 2000))
                << "stale pixels after changing to site " << row;
        }
        urlList(*window)->setCurrentRow(1);
    } else if (change == "log")
        window->findChild<QCheckBox*>()->click();
    else
        chooseView(change);
    EXPECT_TRUE(QTest::qWaitFor([this] { return showsWhatItDraws(); }, 2000))
        << "stale pixels after changing the " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Changes, JiluChartRepaintTest, ::testing::Values("site", "log", "反链", "排名"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        // Test names may hold ASCII letters, digits and underscores, so the two Chinese view names
        // are translated. The std::string makes the comparison look at the text and not at the
        // pointers.
        const std::string change = row.param;
        return change == "反链" ? std::string("links") : change == "排名" ? std::string("ranks") : change;
    });

// --- Exports ---

TEST_F(JiluChartTest, ExportWritesEveryLineOfTheRecordFileAsCsv)
{
    answer = base.filePath("out.csv");
    btnExportCsv(*window)->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "导出 CSV");
    // The proposed folder is the user's documents folder, or the home folder where that one
    // doesn't exist.
    QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!documents.exists())
        documents.setPath(QDir::homePath());
    EXPECT_EQ(requests[0].proposedPath, documents.filePath("site.example-历史.csv"));
    const QByteArray csv = fileBytes(answer);
    // Expects what the CSV function makes of the same lines. The split drops the empty piece after
    // the last line break, which is no run.
    EXPECT_EQ(csv, data::historyCsv(QString::fromUtf8(kRecords).split("\r\n", Qt::SkipEmptyParts)));
    // These literal checks keep the test from relying on that function alone, which the export may
    // use as well: the byte order mark, the headings, and one row with an ISO time, the original
    // time and an empty cell for the empty back-link count.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"
                               "查询时间,查询时间（原文）,百度收录,百度反链,"));
    EXPECT_TRUE(csv.contains("\r\n2026-12-21T04:57:51,21 Dec 2026 04:57:51,1300,,0,0,1240,7,"));
    EXPECT_TRUE(boxes.isEmpty());
}

// Runs recorded while the site is shown (a batch going on): the window shows the newest
// twenty again first, and the file holds exactly those, as the window says.
TEST_F(JiluChartTest, ExportWritesTheRunsTheWindowShowsAfterTheFileGrew)
{
    // Seventeen more runs make 21, one above the limit of twenty, so exactly the oldest run, the
    // one with 1234, has to drop out. The new counts go from 2001 to 2017, which makes the newest
    // easy to recognise.
    QByteArray later;
    for (int day = 1; day <= 17; ++day)
        later += QStringLiteral("%1/1,0/0,0/0,0/0,0/0,0/0,0/0,1,1,1,1,2027/1/%2 08:00:00\r\n")
                     .arg(2000 + day)
                     .arg(day)
                     .toUtf8();
    const QString record = context.dataFolder.recordFilePath(QStringLiteral("site.example"));
    // The file grows while the window still shows its four old runs, and nobody clicks the site
    // again: the export itself has to bring the grid up to date.
    writeFile(record, "\xEF\xBB\xBF" + kRecords + later);
    answer = base.filePath("out.csv");
    btnExportCsv(*window)->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    EXPECT_EQ(sgLishi(*window)->Cells(1, 1), "2017/1") << "the newest run is shown";
    const QStringList rows = QString::fromUtf8(fileBytes(answer)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1 + 20);
    EXPECT_TRUE(rows[1].contains("1300")) << "the oldest run shown is the second line";
    EXPECT_TRUE(rows[20].contains("2017")) << rows[20].toStdString();
    auto* note = window->findChild<QLabel*>(QStringLiteral("exportNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "已导出 20 次查询");
}

TEST_F(JiluChartTest, ACancelledDialogWritesNothing)
{
    // An empty answer is a cancelled dialog. Both buttons have to ask, giving two requests, and
    // then stop without an error box.
    answer.clear();
    btnExportCsv(*window)->click();
    btnSaveChart(*window)->click();
    EXPECT_EQ(requests.size(), 2u);
    // Lists files directly in the base folder, so the data folder below it does not disturb the
    // result.
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(boxes.isEmpty());
}

// A disk that fills up midway: the old file stays whole, and nothing else is left behind.
TEST_F(JiluChartTest, AFileThatCannotBeWrittenShowsTheErrorBoxAndKeepsTheOldFile)
{
    answer = base.filePath("kept.csv");
    writeFile(answer, "old contents");
    {
        // The export is longer than 100 bytes, so writing fails partway. The block ends the life
        // of the limit before the checks run.
        const marovia::testing::FileSizeLimit limit(100);
        btnExportCsv(*window)->click();
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(answer))) << boxes[0].toStdString();
    EXPECT_EQ(fileBytes(answer), "old contents");
    // No half-written or temporary file may stay beside the old one.
    EXPECT_EQ(QDir(base.path()).entryList(QDir::Files), QStringList({ "kept.csv" }));

    boxes.clear();
    // A second kind of failure: the target folder does not exist, so there is no old file to keep
    // and nothing may be created.
    answer = base.filePath("no-such-folder/new.csv");
    btnExportCsv(*window)->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(QFile::exists(answer));
}

TEST_F(JiluChartTest, SaveChartWritesThePictureAtTheScreensPixelRatio)
{
    answer = base.filePath("chart.png");
    btnSaveChart(*window)->click();
    // The button is pressed while the table is showing, so saving has to switch to the chart tab
    // first, which also creates the chart.
    EXPECT_EQ(tabs(*window)->currentIndex(), TfrmJilu::ChartTab) << "the chart is shown as it is saved";
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].proposedPath.endsWith("site.example-趋势图.png"));
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(fileBytes(answer), "PNG"));
    const QChartView* view = window->findChild<QChartView*>();
    // The view's size is in logical pixels and the picture's in device pixels: at a ratio of 2, a
    // view of 800 by 400 gives a picture of 1600 by 800.
    EXPECT_EQ(picture.size(), view->size() * view->devicePixelRatio());
}

} // namespace
