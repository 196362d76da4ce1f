// The look of the seven windows: places and sizes of their controls, their fixed texts,
// the caption bars, and the stand-in controls (grid, gauge, PageRank pictures).

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "about/about.h"
#include "common/appcontext.h"
#include "common/gauge.h"
#include "common/pictures.h"
#include "common/skin.h"
#include "common/stringgrid.h"
#include "mainFrm/mainFrm.h"
#include "programwindows.h"
#include "support/mainwindowcontrols.h"
#include "support/sidewindowcontrols.h"
#include "updata/updata.h"
#include "whois/whois.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Takes the host as an argument because one test builds a second set of windows with a longer one.
Settings testSettings(const QString& makerHost)
{
    Settings settings;
    settings.makerHost = makerHost;
    return settings;
}

// One instance of every window, made as the program makes them and skinned as each one
// is when it first shows.
struct Windows {
    // The IP window asks the maker's host for the own address while it is made: a host that
    // is no scripted server's leaves it out, so that no test asks a real name server.
    enum class IpWindow { Made, Left };
    // The windows are made directly with main as their parent argument, and the program's global
    // pointers are not used. Members are built in declaration order, so the folder's path is there
    // for the context and the context for main.
    explicit Windows(const QString& makerHost, IpWindow ip = IpWindow::Made)
        : context { testSettings(makerHost), data::DataFolder(base.path()) }
        , main(context)
    {
        // Set before the map is filled, so the context that the side windows are made from already
        // names the chart module.
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        byName = {
            { "TfrmMain", &main },
            { "TfrmManiSite", new TfrmManiSite(context, &main) },
            { "TfrmJilu", new TfrmJilu(context, &main) },
            { "TfrmWhois", new TfrmWhois(context, &main) },
            { "TfrmAbout", new TfrmAbout(context, &main) },
            { "TfrmUpdate", new TfrmUpdate(context, &main) },
        };
        // With IpWindow::Left the map has no TfrmIP entry at all, so asking such a set for that
        // window throws.
        if (ip == IpWindow::Made)
            byName.emplace("TfrmIP", new TfrmIP(context, &main));
        // The tests measure most windows without showing them, so the skinning that a first
        // showing would bring is done here; otherwise sizes and size hints would be those of an
        // unskinned window.
        for (const auto& entry : byName)
            entry.second->ensureSkinned();
    }

    // The cast is unchecked: the caller must name the type that belongs to the name. An unknown
    // name throws std::out_of_range.
    template <typename T> T* window(const std::string& name) const
    {
        return static_cast<T*>(byName.at(name));
    }

    // Looks in the client area only, so the caption's buttons are not found here and are tested
    // through captionBar(). Gives null when the name is absent.
    QWidget* control(const std::string& windowName, const char* objectName) const
    {
        return byName.at(windowName)->clientArea()->findChild<QWidget*>(QString::fromLatin1(objectName));
    }

    // Declared first so that it is destroyed last: the windows are gone before their data folder
    // is deleted.
    QTemporaryDir base;
    AppContext context;
    TfrmMain main;
    std::map<std::string, SkinWindow*> byName;
};

// One set of windows serves all tests of this suite, which saves building seven windows each time.
// In return a test has to leave them as it found them: what it shows it hides again, what it rolls
// up it unrolls, and what it adds to a list it clears.
class LayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The skin goes on the application before any window is made, so the windows are built and
        // measured under it.
        applySkin(*qApp);
        windows = std::make_unique<Windows>(QStringLiteral("127.0.0.1:9"));
    }
    // The pointer is static, and without this reset it would be destroyed after main() has
    // returned, when the QApplication that widgets need no longer exists.
    static void TearDownTestSuite() { windows.reset(); }

    static std::unique_ptr<Windows> windows;
};
std::unique_ptr<Windows> LayoutTest::windows;

// A label's size depends on the font of the machine, so for GrowsWithText the table's size is a
// lower bound; for Exact it must be met to the pixel. The position is exact for both.
enum class Fit { Exact, GrowsWithText };

// A row without a fourth value is Exact, so only labels whose text may need more room have to say
// so.
struct Placement {
    const char* window;
    const char* control;
    QRect geometry; // relative to the control's parent (client area or panel)
    Fit fit = Fit::Exact;
};

// Rectangles are x, y, width, height. Inside a panel they count from the panel: bsSkinStdLabel1 at
// 9, 5 in bsSkinPanel1 at 6, 224 stands at 15, 229 in the client area.
const Placement kPlacements[] = {
    { "TfrmMain", "bsSkinPanel5", { 6, 0, 181, 18 } },
    { "TfrmMain", "btnSite", { 0, 0, 18, 18 } },
    { "TfrmMain", "bsSkinSpeedButton1", { 18, 0, 18, 18 } },
    { "TfrmMain", "bsSkinSpeedButton2", { 38, 0, 18, 18 } },
    { "TfrmMain", "bsSkinSpeedButton5", { 98, 0, 18, 18 } },
    { "TfrmMain", "txtUrl", { 6, 22, 125, 20 } },
    { "TfrmMain", "btnQure", { 136, 22, 50, 25 } },
    { "TfrmMain", "StringGD", { 6, 49, 181, 168 } },
    { "TfrmMain", "bsSkinPanel1", { 6, 224, 181, 25 } },
    { "TfrmMain", "bsSkinStdLabel1", { 9, 5, 60, 13 }, Fit::GrowsWithText },
    { "TfrmMain", "ImagePR", { 70, 5, 70, 16 } },
    { "TfrmMain", "bsSkinPanel2", { 6, 255, 181, 25 } },
    { "TfrmMain", "bsSkinStdLabel2", { 3, 5, 66, 13 }, Fit::GrowsWithText },
    { "TfrmMain", "SouGouRankG", { 72, 5, 66, 12 } },
    { "TfrmMain", "bsSkinPanel3", { 6, 287, 181, 25 } },
    { "TfrmMain", "bsSkinPanel4", { 6, 318, 181, 25 } },
    { "TfrmMain", "bsSkinStdLabel4", { 6, 5, 63, 13 }, Fit::GrowsWithText },
    { "TfrmManiSite", "MoUrl", { 3, 0, 185, 265 } },
    { "TfrmManiSite", "brnSave", { 16, 271, 57, 25 } },
    { "TfrmManiSite", "brnCanc", { 104, 271, 57, 25 } },
    { "TfrmManiSite", "btnQueryAll", { 16, 301, 145, 25 } },
    // The grid and its bar stand as described, below the tab bar that switches to the chart.
    { "TfrmJilu", "urlList", { 8, 8, 161, 489 } },
    { "TfrmJilu", "tabs", { 175, 8, 329, 24 } },
    { "TfrmJilu", "btnExportCsv", { 508, 8, 100, 22 } },
    { "TfrmJilu", "btnSaveChart", { 612, 8, 100, 22 } },
    { "TfrmJilu", "sgLishi", { 175, 32, 537, 440 } },
    { "TfrmJilu", "Sbar", { 175, 478, 537, 19 } },
    { "TfrmJilu", "chartPage", { 175, 32, 537, 465 } },
    { "TfrmWhois", "txtUrl", { 8, 8, 273, 20 } },
    { "TfrmWhois", "btnCX", { 295, 8, 58, 25 } },
    { "TfrmWhois", "MoWhois", { 8, 39, 345, 358 } },
    { "TfrmIP", "txtIP", { 8, 8, 185, 18 } },
    { "TfrmIP", "btnCX", { 199, 8, 75, 25 } },
    { "TfrmIP", "MoIP", { 8, 39, 266, 154 } },
    { "TfrmAbout", "bsSkinStdLabel1", { 56, 16, 148, 13 }, Fit::GrowsWithText },
    { "TfrmAbout", "bsSkinStdLabel4", { 64, 104, 60, 13 }, Fit::GrowsWithText },
    { "TfrmAbout", "bsSkinLinkLabel1", { 128, 103, 100, 17 }, Fit::GrowsWithText },
    { "TfrmUpdate", "bsSkinStdLabel1", { 24, 32, 165, 16 }, Fit::GrowsWithText },
    { "TfrmUpdate", "bsSkinStdLabel2", { 24, 88, 60, 13 }, Fit::GrowsWithText },
    { "TfrmUpdate", "bsSkinLinkLabel1", { 90, 85, 102, 21 }, Fit::GrowsWithText },
};

TEST_F(LayoutTest, ControlsStandWhereTheFormsPutThem)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(std::string(p.window) + "." + p.control);
        const QWidget* control = windows->control(p.window, p.control);
        // Asserted because the lines below call through the pointer; a renamed control ends the
        // test here, with its name in the trace.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->pos(), p.geometry.topLeft());
        if (p.fit == Fit::Exact) {
            EXPECT_EQ(control->size(), p.geometry.size());
        } else {
            // A label may grow to the right and downwards only, since its top left corner has been
            // checked above.
            EXPECT_GE(control->width(), p.geometry.width());
            EXPECT_GE(control->height(), p.geometry.height());
        }
    }
}

// The client sizes fit the placements: in TfrmMain the panels start at 6 and are 181 wide, so they
// end at 187, and a margin of 6 on the right makes 193.
TEST_F(LayoutTest, ClientAreasAndWindowsHaveFixedSizes)
{
    const struct {
        const char* window;
        QSize client;
    } sizes[] = {
        { "TfrmMain", { 193, 349 } },
        { "TfrmManiSite", { 191, 330 } },
        { "TfrmJilu", { 722, 505 } },
        { "TfrmWhois", { 361, 405 } },
        { "TfrmIP", { 282, 204 } },
        { "TfrmAbout", { 238, 150 } },
        { "TfrmUpdate", { 195, 127 } },
    };
    for (const auto& entry : sizes) {
        SCOPED_TRACE(entry.window);
        const SkinWindow* window = windows->byName.at(entry.window);
        EXPECT_EQ(window->clientSize(), entry.client);
        // Equal minimum and maximum leave no room for resizing, whether by the user or by a
        // layout.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not be resizable";
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
}

// Every control lies wholly inside its client area (and a panel's controls inside the
// panel), and every label is at least as large as its text needs.
void expectEveryControlShowsWhole(const SkinWindow* window)
{
    const QWidget* client = window->clientArea();
    const QRect clientRect = client->rect();
    // Only direct children are taken, because a geometry is relative to its own parent; a label
    // inside a panel would be compared with the wrong rectangle here. It gets its turn in the
    // inner loop.
    for (const QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(control->objectName().toStdString());
        // A note shown only now and then makes room for itself when it shows.
        if (control->isHidden())
            continue;
        EXPECT_TRUE(clientRect.contains(control->geometry())) << "reaches past the client area";
        // The exact class is compared on purpose. Labels and scroll areas derive from QFrame too,
        // and a test by inheritance would go on to check their inner parts; only a plain QFrame is
        // one of the panels.
        if (control->metaObject() != &QFrame::staticMetaObject)
            continue;
        for (const QWidget* inner : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(inner->objectName().toStdString());
            EXPECT_TRUE(control->rect().contains(inner->geometry())) << "reaches past its panel";
        }
    }
    // Here all levels are searched, so the labels in the panels are measured as well. An empty
    // label has no text to cut off and is passed over.
    for (const QLabel* label : client->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        // sizeHint follows the font and text in use, so this holds the real text against the real
        // label and not against a number in a table.
        EXPECT_GE(label->width(), label->sizeHint().width()) << "text cut off";
        EXPECT_GE(label->height(), label->sizeHint().height()) << "text cut off";
    }
}

TEST_F(LayoutTest, EveryControlShowsWhole)
{
    for (const auto& [name, window] : windows->byName) {
        SCOPED_TRACE(name);
        expectEveryControlShowsWhole(window);
    }
    // A long maker's host widens the two windows whose link label shows it.
    const Windows longHost(
        QStringLiteral("www.a-much-longer-maker-host-name.example"), Windows::IpWindow::Left);
    // This second set was made without the IP window, so its map must not be walked for all seven
    // names. Only the two windows that show the host can be changed by it.
    for (const char* name : { "TfrmAbout", "TfrmUpdate" }) {
        SCOPED_TRACE(std::string("long host ") + name);
        expectEveryControlShowsWhole(longHost.byName.at(name));
    }
}

TEST_F(LayoutTest, TextsAndCaptions)
{
    // The texts are compared to the character: the spaces inside some button texts and in front of
    // some captions are part of what is expected.
    const struct {
        const char* window;
        const char* control; // nullptr: the window's caption
        const char16_t* text;
    } texts[] = {
        { "TfrmMain", nullptr, u"Marovia" },
        { "TfrmManiSite", nullptr, u"管理站点" },
        { "TfrmJilu", nullptr, u" 查询记录" },
        { "TfrmWhois", nullptr, u"域名查询" },
        { "TfrmIP", nullptr, u" IP地址查询" },
        { "TfrmAbout", nullptr, u" 关于软件" },
        { "TfrmUpdate", nullptr, u" Marovia" },
        { "TfrmMain", "btnQure", u"查   询" },
        { "TfrmMain", "bsSkinStdLabel1", u"PageRank：" },
        { "TfrmMain", "bsSkinStdLabel2", u"SogouRank：" },
        { "TfrmMain", "bsSkinStdLabel3", u"AlexaRank：" },
        { "TfrmMain", "bsSkinStdLabel4", u"ChinaRank：" },
        { "TfrmMain", "lblAlexaRank", u"" },
        { "TfrmMain", "lblChinaRank", u"" },
        { "TfrmManiSite", "brnSave", u"保  存" },
        { "TfrmManiSite", "brnCanc", u"取 消" },
        { "TfrmManiSite", "btnQueryAll", u"查询全部站点" },
        { "TfrmWhois", "btnCX", u"查 询" },
        { "TfrmIP", "btnCX", u"查   询" },
        { "TfrmAbout", "bsSkinStdLabel4", u"官方网址：" },
        { "TfrmAbout", "bsSkinLinkLabel1", u"127.0.0.1:9" },
        { "TfrmUpdate", "bsSkinStdLabel1", u"软件有更新请下载最新版" },
        { "TfrmUpdate", "bsSkinStdLabel2", u"官方网址：" },
        { "TfrmUpdate", "bsSkinLinkLabel1", u"127.0.0.1:9" },
    };
    for (const auto& entry : texts) {
        const QString expected = QString::fromUtf16(entry.text);
        SCOPED_TRACE(std::string(entry.window) + "." + (entry.control ? entry.control : "caption"));
        // A caption is held in two places, the window title that the system shows and the title
        // the caption bar paints, and both must agree with the table.
        if (!entry.control) {
            const SkinWindow* window = windows->byName.at(entry.window);
            EXPECT_EQ(window->windowTitle(), expected);
            EXPECT_EQ(window->captionBar()->title(), expected);
            continue;
        }
        const QWidget* control = windows->control(entry.window, entry.control);
        ASSERT_NE(control, nullptr);
        // The table may name only labels and buttons: what is not a QLabel is cast to
        // QAbstractButton and used without a check. The IP window's edit is therefore tested by
        // itself below.
        if (const auto* label = qobject_cast<const QLabel*>(control))
            EXPECT_EQ(label->text(), expected);
        else
            EXPECT_EQ(qobject_cast<const QAbstractButton*>(control)->text(), expected);
    }
    EXPECT_EQ(txtIP(*windows->window<TfrmIP>("TfrmIP"))->text(), QStringLiteral("请输入IP地址或者域名"));
    EXPECT_EQ(
        MoUrl(*windows->window<TfrmManiSite>("TfrmManiSite"))->toolTip(), QStringLiteral("按行输入网址"));

    const char16_t* hints[]
        = { u"管理站点", u"查询记录", u"域名查询", u"IP地址查询", u"访问官网", u"关于软件" };
    const TfrmMain* main = &windows->main;
    const QToolButton* toolbar[] = { btnSite(*main), bsSkinSpeedButton1(*main), bsSkinSpeedButton2(*main),
        bsSkinSpeedButton3(*main), bsSkinSpeedButton4(*main), bsSkinSpeedButton5(*main) };
    // Each hint names the button's shortcut, Ctrl+1 to Ctrl+6 in toolbar order.
    for (int i = 0; i < 6; ++i) {
        // For i = 0 this expects 管理站点（Ctrl+1）, with full-width brackets, and for i = 5
        // 关于软件（Ctrl+6）.
        EXPECT_EQ(
            toolbar[i]->toolTip(), QString::fromUtf16(hints[i]) + QStringLiteral("（Ctrl+%1）").arg(i + 1));
        EXPECT_FALSE(toolbar[i]->icon().isNull());
    }
}

TEST_F(LayoutTest, RankDisplaysStartEmptyAndTheGaugeHidden)
{
    const TfrmMain& main = windows->main;
    // isHidden is true for a child only if it was hidden itself, while isVisible would also be
    // false just because the main window is not shown. As the windows are shared, the four checks
    // count on no other test having filled the displays.
    EXPECT_TRUE(SouGouRankG(main)->isHidden());
    EXPECT_TRUE(ImagePR(main)->pixmap().isNull());
    EXPECT_TRUE(lblAlexaRank(main)->text().isEmpty());
    EXPECT_TRUE(lblChinaRank(main)->text().isEmpty());
}

TEST_F(LayoutTest, TabOrders)
{
    // Only controls that can take the focus are listed, so the panels of the main window do not
    // appear here.
    const struct {
        const char* window;
        std::vector<QString> order;
    } orders[] = {
        { "TfrmMain", { "btnQure", "StringGD", "txtUrl" } },
        { "TfrmManiSite", { "MoUrl", "brnSave", "brnCanc", "btnQueryAll" } },
        { "TfrmIP", { "btnCX", "MoIP", "txtIP" } },
    };
    for (const auto& entry : orders) {
        SCOPED_TRACE(entry.window);
        // The byte array made from the name is a temporary, which lives until the call has
        // finished; control() uses the pointer only within it.
        const QWidget* first = windows->control(entry.window, entry.order.front().toLatin1().constData());
        std::vector<QString> seen;
        const QWidget* w = first;
        do {
            // Widgets that are not in the list are passed over, so their place in the chain does
            // not matter. The second condition of the loop ends the walk after one full round at
            // the latest.
            if (std::find(entry.order.begin(), entry.order.end(), w->objectName()) != entry.order.end())
                seen.push_back(w->objectName());
            w = w->nextInFocusChain();
        } while (w != first && seen.size() < entry.order.size());
        EXPECT_EQ(seen, entry.order);
    }
}

TEST_F(LayoutTest, ResultGridHoldsItsFixedTexts)
{
    TfrmMain& main = windows->main;
    // The layout is asked for directly, as this test does not show the window.
    main.layoutGrid();
    StringGrid* grid = StringGD(main);
    ASSERT_EQ(grid->columnCount(), 3);
    ASSERT_EQ(grid->rowCount(), 8);
    // The three columns take 40 + 69 + 69 = 178 of the grid's 181 pixels, so they fit its width
    // without scrolling.
    EXPECT_EQ(grid->columnWidth(0), 40);
    EXPECT_EQ(grid->columnWidth(1), 69);
    EXPECT_EQ(grid->columnWidth(2), 69);
    // The rows are 20 pixels high, and share what is left of the grid's height.
    for (int row = 0; row < 8; ++row) {
        // Eight rows of 20 take 160 of the grid's 168 pixels. At most 8 are left over, one for
        // each row, so a row is 20 or 21 high and never more.
        EXPECT_GE(grid->rowHeight(row), 20) << "row " << row;
        EXPECT_LE(grid->rowHeight(row), 21) << "row " << row;
    }

    const char16_t* expected[8][3] = {
        { u"", u"收录情况", u"反向链接" },
        { u"百度", u"", u"" },
        { u"谷歌", u"", u"" },
        { u"雅虎", u"", u"" },
        { u"搜狗", u"", u"" },
        { u"搜搜", u"", u"" },
        { u"有道", u"", u"" },
        { u"必应", u"", u"" },
    };
    // Mind the order of the arguments: Cells takes column and then row, while the table here, like
    // item(), has the row first.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(grid->Cells(col, row), QString::fromUtf16(expected[row][col])) << col << "," << row;

    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
    // item(1, 0) is the caption cell of the first engine's row and item(1, 1) the first cell for a
    // result, so the two lines check both sides of the border between fixed and free cells.
    EXPECT_FALSE(grid->item(1, 0)->flags().testFlag(Qt::ItemIsSelectable)) << "fixed cells take no selection";
    EXPECT_TRUE(grid->item(1, 1)->flags().testFlag(Qt::ItemIsSelectable));
}

TEST_F(LayoutTest, HistoryGridHoldsHeadersAndRowNumbers)
{
    TfrmJilu* jilu = windows->window<TfrmJilu>("TfrmJilu");
    // Called before the grid is read, so that the test finds it freshly set up whichever tests ran
    // earlier on the same window.
    jilu->chushihua();
    StringGrid* grid = sgLishi(*jilu);
    ASSERT_EQ(grid->columnCount(), 13);
    ASSERT_EQ(grid->rowCount(), 21);
    const struct {
        int width;
        const char16_t* header;
    } columns[] = { { 30, u"序号" }, { 85, u"百度/反链" }, { 85, u"谷歌/反链" }, { 85, u"雅虎/反链" },
        { 85, u"搜狗/反链" }, { 85, u"搜搜/反链" }, { 85, u"有道/反链" }, { 85, u"必应/反链" },
        { 65, u"PageRank" }, { 70, u"SogouRank" }, { 65, u"AlexaRank" }, { 65, u"ChinaRank" },
        { 150, u"查询时间" } };
    // The widths add up to 1040 pixels (30, seven times 85, then 65, 70, 65, 65 and 150), almost
    // twice the 537 of the grid, which is why the window needs a bar for scrolling sideways.
    for (int col = 0; col < 13; ++col) {
        EXPECT_EQ(grid->columnWidth(col), columns[col].width) << "column " << col;
        EXPECT_EQ(grid->Cells(col, 0), QString::fromUtf16(columns[col].header)) << "column " << col;
    }
    // Row 0 is the heading, so rows 1 to 20 carry their own numbers. With it the 21 rows take 420
    // of the 440 pixels; at most 20 are left, fewer than one for each row, hence 20 or 21.
    for (int row = 1; row <= 20; ++row) {
        EXPECT_EQ(grid->Cells(0, row), QString::number(row));
        // 20 high, and the pixels left under the last row shared out from the top.
        EXPECT_GE(grid->rowHeight(row), 20);
        EXPECT_LE(grid->rowHeight(row), 21);
        EXPECT_TRUE(grid->Cells(1, row).isEmpty());
    }
}

TEST_F(LayoutTest, HistoryScrollBarScrollsTheGridSideways)
{
    TfrmJilu* jilu = windows->window<TfrmJilu>("TfrmJilu");
    jilu->chushihua();
    // The grid's own bar gets its range when the grid is laid out, so the window is shown and the
    // pending events are run before any value is read.
    jilu->show();
    QApplication::processEvents();
    const QScrollBar* own = sgLishi(*jilu)->horizontalScrollBar();
    // The grid's own bar is never seen but still does the scrolling; Sbar stands in for it with a
    // range of 0 to 127 that does not depend on the columns.
    EXPECT_EQ(sgLishi(*jilu)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Sbar(*jilu)->minimum(), 0);
    EXPECT_EQ(Sbar(*jilu)->maximum(), 127);
    EXPECT_EQ(Sbar(*jilu)->singleStep(), 18);
    EXPECT_EQ(Sbar(*jilu)->pageStep(), 18);
    ASSERT_GT(own->maximum(), 0) << "the columns are wider than the grid";

    // The two bars have different ranges, so positions are converted: 127 must land on the last
    // position of the grid's bar, whatever its number is, and 0 on its first.
    Sbar(*jilu)->setValue(127);
    EXPECT_EQ(own->value(), own->maximum());
    Sbar(*jilu)->setValue(0);
    EXPECT_EQ(own->value(), 0);
    // Now the other way round, as when the grid is scrolled by keyboard. own points to a const
    // bar, so the bar is fetched again in order to move it.
    sgLishi(*jilu)->horizontalScrollBar()->setValue(own->maximum());
    EXPECT_EQ(Sbar(*jilu)->value(), 127) << "the outside bar follows the grid";
    jilu->hide();
}

TEST_F(LayoutTest, CaptionBarsCarryTheirButtons)
{
    const CaptionBar* mainBar = windows->main.captionBar();
    // Asserted because the next lines read names through these pointers.
    ASSERT_NE(mainBar->minimizeButton(), nullptr);
    ASSERT_NE(mainBar->rollUpButton(), nullptr);
    ASSERT_NE(mainBar->closeButton(), nullptr);
    EXPECT_EQ(mainBar->minimizeButton()->accessibleName(), QStringLiteral("最小化"));
    EXPECT_EQ(mainBar->rollUpButton()->accessibleName(), QStringLiteral("卷起"));
    EXPECT_EQ(mainBar->closeButton()->accessibleName(), QStringLiteral("关闭"));
    for (const auto& [name, window] : windows->byName) {
        if (name == "TfrmMain")
            continue;
        SCOPED_TRACE(name);
        // A side window has no such button at all, so the getter gives null; a button that was
        // merely hidden would fail here.
        EXPECT_EQ(window->captionBar()->minimizeButton(), nullptr);
        EXPECT_EQ(window->captionBar()->rollUpButton(), nullptr);
        EXPECT_NE(window->captionBar()->closeButton(), nullptr);
    }
}

TEST_F(LayoutTest, RollUpFoldsTheMainWindowToItsCaptionAndBack)
{
    TfrmMain& main = windows->main;
    // Kept before the first click, as the size to return to can no longer be read once the window
    // is folded.
    const QSize unrolled = main.size();
    main.captionBar()->rollUpButton()->click();
    EXPECT_TRUE(main.isRolledUp());
    // What stays is the caption's height and the border twice, once above and once below it. The
    // width must not change.
    EXPECT_EQ(main.height(), CaptionBar::kHeight + 2 * SkinWindow::kBorder);
    EXPECT_EQ(main.width(), unrolled.width());
    EXPECT_TRUE(main.clientArea()->isHidden());
    // The second click is part of the test and also puts the shared window back for the tests that
    // follow.
    main.captionBar()->rollUpButton()->click();
    EXPECT_FALSE(main.isRolledUp());
    EXPECT_EQ(main.size(), unrolled);
    EXPECT_FALSE(main.clientArea()->isHidden());
}

TEST_F(LayoutTest, CloseButtonHidesASideWindowWithoutDestroyingIt)
{
    // A QPointer turns null when its widget is destroyed, so the check after closing can tell a
    // hidden window from a deleted one; a plain pointer would dangle.
    QPointer<SkinWindow> about = windows->byName.at("TfrmAbout");
    about->show();
    ASSERT_TRUE(about->isVisible());
    about->captionBar()->closeButton()->click();
    // Gives events posted by the close a chance to run before the window is looked at.
    QApplication::processEvents();
    ASSERT_FALSE(about.isNull());
    EXPECT_FALSE(about->isVisible());
}

// The tooltip shown for the text at pos, as painted; an empty picture when none shows.
QImage shownTooltip(QPoint pos, const QString& text, QWidget* control)
{
    // Qt shows a tooltip in a top-level window of a private class, which can be recognised only by
    // its class name. Other top-level windows, and a tooltip no longer visible, are passed over.
    QToolTip::showText(pos, text, control);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget->grab().toImage();
    }
    // A null image gives an invalid colour for any pixel, so a tooltip that did not appear fails
    // the colour checks of the caller.
    return {};
}

// Each window carries the skin itself, so the pop-ups of its controls, windows of their
// own, must take it from them: the tooltips a pale yellow face inside a slate-grey border,
// the site box's drop-down list a slate-grey border of its own.
TEST_F(LayoutTest, PopupsWearTheSkin)
{
    auto* siteBox = static_cast<QComboBox*>(windows->control("TfrmMain", "txtUrl"));
    // A combo box without entries opens no list, so it is given one; clear() takes it out again
    // below.
    siteBox->addItem(QStringLiteral("marovia.example"));
    siteBox->showPopup();
    // The view lies inside a pop-up window of its own, and the border is drawn by that window, not
    // by the view.
    QWidget* list = siteBox->view()->window();
    ASSERT_TRUE(list->isVisible());
    const QImage popup = list->grab().toImage();
    // Column 0 at half height lies on the left border, away from the corners and from the entry's
    // text.
    EXPECT_EQ(popup.pixelColor(0, popup.height() / 2), QColor(0x83, 0x96, 0xad));
    siteBox->hidePopup();
    siteBox->clear();

    // A tooltip of no control, as the tray icon's on X11, takes the skin's face colour
    // from the palette; a control's tooltip takes the whole skin from its window.
    const QImage lone = shownTooltip(QPoint(40, 40), QStringLiteral("Marovia"), nullptr);
    // Row 1, just under the top edge, is still above the text, so the pixel shows the bare face.
    EXPECT_EQ(lone.pixelColor(lone.width() / 2, 1), QColor(0xff, 0xfd, 0xf2));

    SkinWindow* editor = windows->byName.at("TfrmManiSite");
    editor->show();
    QWidget* memo = windows->control("TfrmManiSite", "MoUrl");
    const QImage face = shownTooltip(memo->mapToGlobal(QPoint(10, 10)), memo->toolTip(), memo);
    // The two neighbouring pixels show that the border is one pixel wide: column 0 is border and
    // column 1 already face.
    EXPECT_EQ(face.pixelColor(0, face.height() / 2), QColor(0x83, 0x96, 0xad));
    EXPECT_EQ(face.pixelColor(1, face.height() / 2), QColor(0xff, 0xfd, 0xf2));
    QToolTip::hideText();
    editor->hide();
}

TEST(Gauge, ClampsToItsRange)
{
    const struct {
        int given;
        int shown;
        const char* text;
    } cases[]
        = { { -5, 0, "0%" }, { 0, 0, "0%" }, { 85, 85, "85%" }, { 100, 100, "100%" }, { 150, 100, "100%" } };
    Gauge gauge;
    // Starts from 40 so that the first case, -5, has to move the gauge to 0; a gauge fresh at its
    // start value might show 0 without having clamped anything.
    gauge.setProgress(40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        gauge.setProgress(c.given);
        EXPECT_EQ(gauge.progress(), c.shown);
        EXPECT_EQ(gauge.text(), QString::fromLatin1(c.text));
    }
}

// The gauge keeps its caption's layout between paints; whatever it showed before, it looks
// the same as a gauge that never showed anything else.
TEST(Gauge, KeptCaptionFollowsValueAndFont)
{
    // A new QImage holds undefined pixels. Filling it with one colour makes any spot the gauge
    // leaves unpainted equal in both pictures, so they differ only by what was painted.
    const auto painted = [](Gauge& gauge) {
        QImage image(gauge.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        gauge.render(&image);
        return image;
    };
    QFont larger = QApplication::font();
    larger.setPixelSize(11);
    // The steps cover a change of value, a return to an earlier value (40, 41, 40) and a change of
    // font alone while the value stays 100. In that last case a caption layout kept by value only
    // would show the old font.
    const struct {
        int value;
        bool largerFont;
    } steps[] = { { 40, false }, { 41, false }, { 40, false }, { 100, false }, { 100, true }, { 100, false },
        { 0, false } };
    Gauge gauge;
    gauge.resize(66, 12);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        gauge.setFont(step.largerFont ? larger : QApplication::font());
        gauge.setProgress(step.value);
        // Built anew in each step, so it has no earlier caption to keep and serves as the standard
        // for the gauge that went through all the steps.
        Gauge fresh;
        fresh.resize(66, 12);
        fresh.setFont(step.largerFont ? larger : QApplication::font());
        fresh.setProgress(step.value);
        EXPECT_EQ(painted(gauge), painted(fresh));
    }
}

TEST(PageRankPicture, ElevenPicturesOfSeventyBySixteen)
{
    // Null at first, so the comparison for picture 0 passes by itself; from picture 1 on each is
    // compared with the one before it.
    QImage previous;
    for (int n = 0; n <= 10; ++n) {
        const QPixmap picture = pageRankPicture(n, 1.0);
        ASSERT_FALSE(picture.isNull()) << n;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(70, 16)) << n;
        const QImage image = picture.toImage();
        EXPECT_NE(image, previous) << "picture " << n << " looks like picture " << n - 1;
        previous = image;
    }
    // One past either end of the range 0 to 10 gives a null pixmap and not the nearest picture.
    EXPECT_TRUE(pageRankPicture(11).isNull());
    EXPECT_TRUE(pageRankPicture(-1).isNull());

    const QPixmap sharp = pageRankPicture(6, 2.0);
    // At a scale of 2.0 the picture has 2 x 70 = 140 by 2 x 16 = 32 real pixels but still measures
    // 70 by 16 in the layout, so it is sharper and not larger.
    EXPECT_EQ(sharp.size(), QSize(140, 32));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(70, 16));
}

// The standard buttons of Qt's dialogs and an edit's context menu read as the program does.
TEST(QtTranslation, QtsOwnTextsAreChinese)
{
    // Must come before the buttons are made, because a standard button takes its text when it is
    // created.
    installQtTranslation(*qApp);
    const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), u"确定"_qs);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), u"保存"_qs);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_qs);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), u"复制(&C)"_qs);
    // The translations are children of the application and would stay active for every later test
    // in this process, so they are taken out and deleted. findChildren returns a list of its own,
    // so deleting inside the loop does not disturb it.
    for (QTranslator* translation : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translation);
        delete translation;
    }
}

} // namespace
