// Windows on a small screen: each one is placed inside the screen's available area, and
// one larger than that area is made smaller to fit. This test runs on a 1600 x 900 screen
// at 200 % (800 x 450 logical pixels, see CMakeLists.txt); the placement itself on any area.

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/appcontext.h"
#include "common/placement.h"
#include "mainFrm/mainFrm.h"
#include "support/sidewindowcontrols.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Placement is checked at two levels. The parameterised rows hand plain rectangles to fittedFrame
// and compare the result, so they need no particular screen. The fixture builds the main window
// and six more that are given it, and its tests show them and compare their real frames with the
// primary screen's available area. The last test uses a bare SkinWindow, which is reached through
// a scroller instead of being laid out again.
struct FitCase {
    const char* name;
    QRect area;
    QRect frame;
    QRect fitted;
};

class FittedFrame : public ::testing::TestWithParam<FitCase> { };

TEST_P(FittedFrame, LiesWhollyInsideTheArea)
{
    EXPECT_EQ(fittedFrame(GetParam().area, GetParam().frame), GetParam().fitted);
}

const QRect kArea(0, 24, 800, 426); // a panel of 24 pixels along the top

// The area ends at x = 800 and y = 24 + 426 = 450. A frame 300 wide at x = 700 would end at 1000,
// so it moves to 800 - 300 = 500; one 50 high at y = 440 moves up to 400. Only a side longer than
// the area's is cut, as 537 becomes 426. The last row catches clamping to zero instead of to the
// area's own corner. Each name becomes part of a test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Frames, FittedFrame,
    ::testing::Values(FitCase { "inside_stays", kArea, { 10, 40, 300, 200 }, { 10, 40, 300, 200 } },
        FitCase { "above_moves_down", kArea, { 40, -58, 300, 200 }, { 40, 24, 300, 200 } },
        FitCase { "past_the_right_moves_left", kArea, { 700, 100, 300, 200 }, { 500, 100, 300, 200 } },
        FitCase {
            "past_the_bottom_right_moves_up_left", kArea, { 780, 440, 100, 50 }, { 700, 400, 100, 50 } },
        FitCase { "taller_is_cut_to_the_area", kArea, { 38, -43, 724, 537 }, { 38, 24, 724, 426 } },
        FitCase { "larger_both_ways", kArea, { -5, -5, 1000, 1000 }, { 0, 24, 800, 426 } },
        FitCase { "area_off_the_origin", { 1600, 0, 800, 450 }, { 0, 0, 100, 100 }, { 1600, 0, 100, 100 } }),
    [](const auto& row) { return std::string(row.param.name); });

// A request to makerHost stays on this machine; the other hosts keep their defaults.
Settings unreachableHosts()
{
    Settings settings;
    settings.makerHost = QStringLiteral("127.0.0.1:9");
    return settings;
}

class SmallScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        // QFile creates no missing directories, so the folder has to exist before a file in it is
        // opened for writing.
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        QFile sites(context.dataFolder.sitesListPath());
        ASSERT_TRUE(sites.open(QIODevice::WriteOnly));
        main = std::make_unique<TfrmMain>(context);
        // The order matters: the history window's test casts windows[2] to TfrmJilu.
        windows = { main.get(), new TfrmManiSite(context, main.get()), new TfrmJilu(context, main.get()),
            new TfrmWhois(context, main.get()), new TfrmIP(context, main.get()),
            new TfrmAbout(context, main.get()), new TfrmUpdate(context, main.get()) };
    }

    QTemporaryDir base;
    // Declared after base, whose path it takes, and before main, so the windows are destroyed
    // before the context and the folder.
    AppContext context { unreachableHosts(), data::DataFolder(base.path()) };
    std::unique_ptr<TfrmMain> main;
    std::vector<SkinWindow*> windows;
};

TEST_F(SmallScreenTest, TheScreenIs1600By900At200Percent)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "run with the small screen's configuration file";
    EXPECT_EQ(screen->availableGeometry(), QRect(0, 0, 800, 450));
}

TEST_F(SmallScreenTest, EveryWindowShowsWhollyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (SkinWindow* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        window->show();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << window->frameGeometry().y() << " " << window->frameGeometry().height();
        // Equal minimum and maximum sizes mean the user cannot resize the window, even after it
        // was made smaller to fit.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "still of fixed size";
        window->hide();
    }
}

TEST_F(SmallScreenTest, TheHistoryWindowGivesUpHeightAndItsGridScrolls)
{
    auto* history = static_cast<TfrmJilu*>(windows[2]);
    history->show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(history->frameGeometry().height(), area.height());
    EXPECT_EQ(history->frameGeometry().top(), area.top()) << "the caption is on the screen";
    const QRect client = history->clientArea()->rect();
    for (QWidget* control :
        { static_cast<QWidget*>(urlList(*history)), static_cast<QWidget*>(sgLishi(*history)),
            static_cast<QWidget*>(Sbar(*history)), static_cast<QWidget*>(tabs(*history)) }) {
        SCOPED_TRACE(control->objectName().toStdString());
        // A control's geometry is in its parent's coordinates, so this comparison suits controls
        // placed directly on the client area.
        EXPECT_TRUE(client.contains(control->geometry()));
    }
    // The width stays whole and only the height shrinks.
    EXPECT_EQ(sgLishi(*history)->width(), 537);
    EXPECT_LT(sgLishi(*history)->height(), 440);
    EXPECT_GT(sgLishi(*history)->verticalScrollBar()->maximum(), 0) << "the rows that do not fit scroll";
    tabs(*history)->setCurrentIndex(TfrmJilu::ChartTab);
    const QWidget* chart = history->clientArea()->findChild<QWidget*>(QStringLiteral("chartPage"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(client.contains(chart->geometry()));
}

// A window without a way of its own to give up room: its client area scrolls in a frame
// the size of the screen.
TEST(SmallScreen, AnyWindowLargerThanTheScreenScrollsItsClientArea)
{
    SkinWindow window(CaptionBar::CloseButton);
    // Both sides exceed the 800 x 450 area, so both scroll bars are needed.
    window.setClientSize(1000, 600);
    window.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    const auto* scroller = window.findChild<QScrollArea*>(QStringLiteral("clientScroller"));
    ASSERT_NE(scroller, nullptr);
    // The client area itself sits in the scroller, so its controls stay where they were laid out.
    EXPECT_EQ(scroller->widget(), window.clientArea());
    EXPECT_EQ(window.clientSize(), QSize(1000, 600)) << "the client area keeps its layout";
    // The view is at most 450 high for 600 pixels of content, which leaves at least 150 to scroll.
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
}

} // namespace
