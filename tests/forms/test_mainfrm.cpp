// The main window: the query run, the record line, start-up, activation, toolbar and tray.

#include "about/about.h"
#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/failuremark.h"
#include "common/placement.h"
#include "data/recordline.h"
#include "lookups/countqueries.h"
#include "mainFrm/mainFrm.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"
#include "text/textfile.h"
#include "updata/updata.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

using marovia::testing::fileBytes;
using marovia::testing::writeFile;

const QDateTime kAfternoon(QDate(2026, 12, 20), QTime(13, 4, 5));

// The n-th count query's answer in this fixture's engine pages, cleaned.
QString countAnswer(int index)
{
    return QString::number(index + 1) + QStringLiteral("000");
}

int cellColumn(int index) { return 1 + index % 2; }
int cellRow(int index) { return 1 + index / 2; }

// A page with the markers of the n-th count query around "<n>,000".
Reply countPage(int index)
{
    const lookups::CountQueryRow& row = lookups::countQueryRows()[std::size_t(index)];
    const QString page = QStringLiteral("<html>") + row.opening.toString() + QString::number(index + 1)
        + QStringLiteral(",000") + row.closing.toString() + QStringLiteral("</html>");
    if (row.decoding == net::Decoding::Declared)
        return Reply::ok(page.toUtf8(), "text/html; charset=utf-8");
    return Reply::ok(text::encodeCodePage(page));
}

// The four rank answers, in the order the run asks them.
Reply rankPage(int step)
{
    switch (step) {
    case 0:
        return Reply::ok("<strong>6</strong>");
    case 1:
        return Reply::ok(text::encodeCodePage(u"搜狗评级:85/100"_qs));
    case 2:
        return Reply::ok("<REACH RANK=\"1,234\"/>");
    default:
        return Reply::ok(text::encodeCodePage(
            u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>"_qs));
    }
}

// Every service fails with a 404 but the PageRank service, which answers 0: a run of
// fallbacks that still records its line.
Reply onlyPageRankZero(const Request& request)
{
    if (request.target.startsWith("/pr/"))
        return Reply::ok("<strong>0</strong>");
    return Reply::status(404);
}

const char kExpectedCounts[] = "1000/2000,3000/4000,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000";

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.settings.makerHost = QStringLiteral("maker.test");
        for (QString* host : { &context.settings.baiduHost, &context.settings.googleHost, &context.settings.yahooHost,
                               &context.settings.sogouHost, &context.settings.sosoHost, &context.settings.youdaoHost,
                               &context.settings.bingHost, &context.settings.alexaHost,
                               &context.settings.chinaRankHost })
            *host = server.hostPort();
        context.now = [this] { return clock; };
        setErrorBoxRecorder([this](const QString& text) { errorBoxes << text; });
        platform::setBrowserStarter([this](const QString& address, quintptr) { addresses << address; });
    }
    void TearDown() override
    {
        window.reset();
        frmAbout = nullptr;
        frmUpdate = nullptr;
        setErrorBoxRecorder({});
        platform::setBrowserStarter({});
    }

    // The PageRank service lives on the maker's host; point it at the server too.
    void serveEverything()
    {
        context.settings.makerHost = server.hostPort();
        server.setHandler([this](const Request&) {
            const int index = int(server.requests().size()) - 1;
            return index < 14 ? countPage(index) : rankPage(index - 14);
        });
    }

    void makeDataFolder(const QByteArray& sitesList)
    {
        QDir().mkpath(context.dataFolder.recordFolderPath());
        writeFile(context.dataFolder.sitesListPath(), sitesList);
    }

    TfrmMain& open()
    {
        window = std::make_unique<TfrmMain>(context);
        return *window;
    }

    TfrmMain& query(const QString& site)
    {
        window->txtUrl->setEditText(site);
        window->btnQure->click();
        return *window;
    }

    QString recordFile(const QString& site) const { return context.dataFolder.recordFilePath(site); }

    QTemporaryDir base;
    ScriptedServer server;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    QDateTime clock = kAfternoon;
    QStringList errorBoxes;
    QStringList addresses;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowTest, QueryRunShowsEachAnswerBeforeTheNextRequestAndRecordsTheLine)
{
    makeDataFolder("ab.test\r\n");
    open();
    serveEverything();
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        EXPECT_EQ(window->btnQure->text(), "停   止") << "request " << index;
        EXPECT_FALSE(window->txtUrl->isEnabled()) << "request " << index;
        for (int earlier = 0; earlier < std::min(index, 14); ++earlier)
            EXPECT_EQ(window->StringGD->Cells(cellColumn(earlier), cellRow(earlier)), countAnswer(earlier))
                << "request " << index;
        for (int later = index; later < 14; ++later)
            EXPECT_EQ(window->StringGD->Cells(cellColumn(later), cellRow(later)), "") << "request " << index;
        return index < 14 ? countPage(index) : rankPage(index - 14);
    });

    query("ab.test");

    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_TRUE(window->btnQure->isEnabled());
    EXPECT_TRUE(window->txtUrl->isEnabled());
    EXPECT_FALSE(window->ImagePR->pixmap().isNull());
    EXPECT_TRUE(window->SouGouRankG->isVisibleTo(window.get()));
    EXPECT_EQ(window->SouGouRankG->progress(), 85);
    EXPECT_EQ(window->lblAlexaRank->text(), "1,234");
    EXPECT_EQ(window->lblChinaRank->text(), "12345");
    const QString line = QString::fromLatin1(kExpectedCounts) + ",6,85,1,234,12345,"
        + data::dateTimeText(kAfternoon, QLocale::system());
    EXPECT_EQ(fileBytes(recordFile("ab.test")), text::encodeCodePage(line + "\r\n"));
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(MainWindowTest, EmptyOrMalformedSiteTextPutsTheDefaultSiteAndAsksNothing)
{
    makeDataFolder("");
    open();
    for (const char* text : { "", "localhost", "http://ab.test", "ab.test/", " ab.test", "a.test", "1.2.3.4" }) {
        query(text);
        EXPECT_EQ(window->txtUrl->currentText(), "maker.test") << text;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(MainWindowTest, ClearingHappensOnlyWhenTheFirstCellHoldsText)
{
    makeDataFolder("");
    open();
    serveEverything();
    query("ab.test");
    ASSERT_EQ(window->StringGD->Cells(1, 1), countAnswer(0));

    query("not a domain");  // clears, then stops
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(window->StringGD->Cells(cellColumn(index), cellRow(index)), "");
    EXPECT_FALSE(window->ImagePR->isVisibleTo(window.get()));
    EXPECT_FALSE(window->SouGouRankG->isVisibleTo(window.get()));
    EXPECT_EQ(window->lblAlexaRank->text(), "");

    // With cell (1, 1) empty nothing is cleared: a value in another cell stays
    // until the run overwrites it.
    window->StringGD->setCells(2, 7, "stale");
    window->lblChinaRank->setText("stale");
    query("");
    EXPECT_EQ(window->StringGD->Cells(2, 7), "stale");
    EXPECT_EQ(window->lblChinaRank->text(), "stale");
}

// Everything painted on one widget since the recorder was made.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* watched)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

TEST_F(MainWindowTest, AnswersAndTheClearingArePaintedAtOnce)
{
    makeDataFolder("");
    open();
    window->show();
    serveEverything();
    StringGrid* grid = window->StringGD;
    auto cellRect = [grid](int index) { return grid->visualItemRect(grid->item(cellRow(index), cellColumn(index))); };
    auto recorder = std::make_unique<PaintRecorder>(grid->viewport());
    server.setHandler([&](const Request&) {
        const int index = int(server.requests().size()) - 1;
        for (int earlier = 0; earlier < std::min(index, 14); ++earlier)
            EXPECT_TRUE(recorder->painted.contains(cellRect(earlier))) << "request " << index;
        return index < 14 ? countPage(index) : rankPage(index - 14);
    });
    query("ab.test");

    // The clearing is on the screen before the handler returns, not at the next pass of
    // the event loop.
    recorder = std::make_unique<PaintRecorder>(grid->viewport());
    query("not a domain");
    for (int index = 0; index < 14; ++index)
        EXPECT_TRUE(recorder->painted.contains(cellRect(index))) << index;
}

TEST_F(MainWindowTest, ClearingIsOnTheScreenBeforeTheRunsFirstRequest)
{
    makeDataFolder("");
    open();
    window->show();
    serveEverything();
    query("ab.test");

    StringGrid* grid = window->StringGD;
    PaintRecorder onGrid(grid->viewport());
    PaintRecorder onPicture(window->bsSkinPanel1);
    int index = 0;
    server.setHandler([&](const Request&) {
        if (index == 0) {
            for (int cell = 0; cell < 14; ++cell) {
                const QRect rect = grid->visualItemRect(grid->item(cellRow(cell), cellColumn(cell)));
                EXPECT_TRUE(onGrid.painted.contains(rect)) << cell;
            }
            EXPECT_TRUE(onPicture.painted.contains(window->ImagePR->geometry())) << "the hidden picture";
        }
        const int current = index++;
        return current < 14 ? countPage(current) : rankPage(current - 14);
    });
    query("ab.test");
    EXPECT_EQ(server.requests().size(), 36u);
}

TEST_F(MainWindowTest, ListedTwiceGivesTwoLinesAndOtherSitesNone)
{
    makeDataFolder("ab.test\r\nAB.TEST\r\nab.test\r\n");
    open();
    serveEverything();
    query("ab.test");
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 2);

    server.setHandler([](const Request&) { return Reply::status(404); });
    query("cd.test");
    query("Ab.test");
    EXPECT_FALSE(QFile::exists(recordFile("cd.test")));
    EXPECT_FALSE(QFile::exists(recordFile("Ab.test")));
}

TEST_F(MainWindowTest, MidnightGivesTheDateAlone)
{
    makeDataFolder("ab.test");
    clock = QDateTime(QDate(2026, 12, 21), QTime(0, 0, 0, 500));
    context.settings.makerHost = server.hostPort();
    open();
    server.setHandler(onlyPageRankZero);
    query("ab.test");
    const QString date = QLocale::system().toString(QDate(2026, 12, 21), QLocale::ShortFormat);
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
              QStringList { "0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0," + date });
}

TEST_F(MainWindowTest, EmptyLabelAndCellLeaveTheirPlacesEmpty)
{
    makeDataFolder("ab.test");
    open();
    window->txtUrl->setEditText("ab.test");
    window->StringGD->setCells(1, 1, "5");
    window->lblAlexaRank->setText("");
    window->lblChinaRank->setText("9");
    window->SaveToFile("3");
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
              QStringList { "5/,/,/,/,/,/,/,3,0,,9," + data::dateTimeText(kAfternoon, QLocale::system()) });
}

TEST_F(MainWindowTest, AnUnwritableRecordFileIsReportedAndTheRunEnds)
{
    makeDataFolder("ab.test");
    QDir(context.dataFolder.recordFolderPath()).removeRecursively();
    context.settings.makerHost = server.hostPort();
    open();
    server.setHandler(onlyPageRankZero);
    query("ab.test");
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes.first().contains("ab.test.txt")) << errorBoxes.first().toStdString();
    EXPECT_TRUE(window->btnQure->isEnabled());
    EXPECT_TRUE(window->txtUrl->isEnabled());
}

TEST_F(MainWindowTest, FirstStartMakesTheDataFolderAndAnEmptySitesList)
{
    open();
    EXPECT_TRUE(QFileInfo(context.dataFolder.recordFolderPath()).isDir());
    EXPECT_EQ(fileBytes(context.dataFolder.sitesListPath()), QByteArray());
    EXPECT_TRUE(QFile::exists(context.dataFolder.sitesListPath()));
    EXPECT_EQ(window->txtUrl->count(), 0);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(MainWindowTest, DataFolderWithoutSitesListGetsAnEmptyOne)
{
    QDir().mkpath(context.dataFolder.folderPath());
    writeFile(context.dataFolder.folderPath() + "/keep.txt", "x");
    open();
    EXPECT_TRUE(QFile::exists(context.dataFolder.sitesListPath()));
    EXPECT_EQ(fileBytes(context.dataFolder.folderPath() + "/keep.txt"), "x");
    EXPECT_TRUE(QFileInfo(context.dataFolder.recordFolderPath()).isDir());
}

TEST_F(MainWindowTest, SitesListIsReadWithEachByteOrderMark)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } lists[] = {
        { "utf-16le", QByteArray("\xFF\xFE") + text::encode(u"a.test\r\n好", "UTF-16LE") },
        { "utf-16be", QByteArray("\xFE\xFF") + text::encode(u"a.test\r\n好", "UTF-16BE") },
        { "utf-8", "\xEF\xBB\xBF" "a.test\r\n" + u"好"_qs.toUtf8() },
        { "code page", "a.test\r\n" + text::encodeCodePage(u"好"_qs) },
    };
    for (const auto& list : lists) {
        makeDataFolder(list.bytes);
        open();
        ASSERT_EQ(window->txtUrl->count(), 2) << list.name;
        EXPECT_EQ(window->txtUrl->itemText(0), "a.test") << list.name;
        EXPECT_EQ(window->txtUrl->itemText(1), u"好"_qs) << list.name;
        EXPECT_EQ(window->txtUrl->currentText(), "") << list.name;
    }
}

TEST_F(MainWindowTest, ActivationReloadsTheListAndKeepsTheTypedText)
{
    makeDataFolder("a.test");
    open();
    window->txtUrl->setEditText("typed.test");
    writeFile(context.dataFolder.sitesListPath(), "x.test\r\ny.test\r\nz.test\r\n");
    window->FormActivate();
    ASSERT_EQ(window->txtUrl->count(), 3);
    EXPECT_EQ(window->txtUrl->itemText(2), "z.test");
    EXPECT_EQ(window->txtUrl->currentText(), "typed.test");
}

TEST_F(MainWindowTest, ActivationWithoutSitesListShowsOneBoxAndAnEmptyList)
{
    makeDataFolder("a.test");
    open();
    QFile::remove(context.dataFolder.sitesListPath());
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    errorBoxes.clear();
    guarded([this] { window->FormActivate(); });
    EXPECT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(window->txtUrl->count(), 0);
}

TEST(Placement, BottomRightCornerSitsFiftyPixelsFromTheScreens)
{
    EXPECT_EQ(bottomRightPlacement(QSize(1920, 1080), QSize(185, 380), QSize(50, 50)), QPoint(1685, 650));
}

TEST_F(MainWindowTest, BrowserAddressesOfToolbarGridAndTray)
{
    makeDataFolder("");
    open();
    window->bsSkinSpeedButton4->click();
    window->StringGDDblClick();  // nothing with an empty site box
    window->txtUrl->setEditText(" ab.test&x=1");
    window->bsSkinSpeedButton4->click();
    window->StringGDDblClick();
    window->N7->trigger();
    window->N9->trigger();
    EXPECT_EQ(addresses, (QStringList { "http://maker.test", "http://maker.test/?domain=%20ab.test%26x%3D1",
                                        "http://maker.test/?domain=%20ab.test%26x%3D1", "http://maker.test",
                                        "http://maker.test" }));
}

TEST_F(MainWindowTest, TrayMenuMakesAFurtherAboutWindowThatTheToolbarShows)
{
    makeDataFolder("");
    open();
    frmAbout = new TfrmAbout(context, window.get());
    TfrmAbout* first = frmAbout;
    window->N8->trigger();
    TfrmAbout* second = frmAbout;
    ASSERT_NE(first, second);
    EXPECT_EQ(second->parentWidget(), window.get());
    EXPECT_TRUE(second->isVisible());
    second->hide();
    window->bsSkinSpeedButton5->click();
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
}

TEST_F(MainWindowTest, CloseRequestHidesTheWindowWhenThereIsATray)
{
    makeDataFolder("");
    open();
    window->setTrayAvailable(true);
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    window->N6->trigger();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, EveryCloseRequestHidesTheWindowAndChecksForAnUpdate)
{
    makeDataFolder("");
    context.settings.makerHost = server.hostPort();
    open();
    window->setTrayAvailable(true);
    frmUpdate = new TfrmUpdate(context, window.get());
    server.setHandler([](const Request&) { return Reply::ok("1.5"); });
    for (int close = 1; close <= 3; ++close) {
        window->show();
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(frmUpdate->isVisible()) << "close " << close;
        frmUpdate->hide();
    }
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests().back().target, "/version.html");
    EXPECT_EQ(server.requests().back().header("User-Agent"), net::kDefaultUserAgent);

    server.setHandler([](const Request&) { return Reply::ok("1.4"); });
    window->show();
    window->close();
    EXPECT_FALSE(frmUpdate->isVisible());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ExitDuringAQueryRunEndsTheProgramAfterTheRun)
{
    makeDataFolder("ab.test");
    open();
    serveEverything();
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        if (index == 3)
            window->N10->trigger();
        return index < 14 ? countPage(index) : rankPage(index - 14);
    });
    window->txtUrl->setEditText("ab.test");
    QTimer::singleShot(0, window->btnQure, &QPushButton::click);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 1);
    // The line holds every answer of the run, the ones after the exit included.
    EXPECT_EQ(fileBytes(recordFile("ab.test")),
              text::encodeCodePage(QString::fromLatin1(kExpectedCounts) + ",6,85,1,234,12345,"
                                   + data::dateTimeText(kAfternoon, QLocale::system()) + "\r\n"));
}

// The run is stopped while the fourth fetch waits for an answer that never comes.
class StopTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void stop()
    {
        if (GetParam()) {
            EXPECT_EQ(window->btnQure->text(), "停   止");
            EXPECT_TRUE(window->btnQure->isEnabled());
            window->btnQure->click();
        } else {
            QTest::keyClick(window.get(), Qt::Key_Escape);
        }
    }
};

TEST_P(StopTest, AbandonsTheWaitingFetchAndRecordsNothing)
{
    makeDataFolder("ab.test\r\n");
    open();
    if (!GetParam()) {
        window->show();
        window->windowHandle()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    serveEverything();
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        EXPECT_FALSE(window->txtUrl->isEnabled());
        if (index < 3)
            return countPage(index);
        QTimer::singleShot(0, window.get(), [this] { stop(); });
        return Reply::silent();
    });
    query("ab.test");
    EXPECT_EQ(server.requests().size(), 4u);
    for (int index = 0; index < 14; ++index)
        EXPECT_EQ(window->StringGD->Cells(cellColumn(index), cellRow(index)), index < 3 ? countAnswer(index) : "")
            << index;
    EXPECT_FALSE(window->SouGouRankG->isVisibleTo(window.get()));
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(window->btnQure->text(), "查   询");
    EXPECT_TRUE(window->txtUrl->isEnabled());
    EXPECT_FALSE(window->isQueryRunning());
}

INSTANTIATE_TEST_SUITE_P(ButtonOrEscape, StopTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Button" : "Escape"; });

TEST_F(MainWindowTest, EnterDuringARunDoesNotStopIt)
{
    makeDataFolder("ab.test");
    open();
    serveEverything();
    window->show();
    window->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    server.setHandler([this](const Request&) {
        const int index = int(server.requests().size()) - 1;
        if (index == 3)
            QTest::keyClick(window.get(), Qt::Key_Return);
        return index < 14 ? countPage(index) : rankPage(index - 14);
    });
    query("ab.test");
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 1);
}

// "AB.TEST" typed beside a listed "ab.test", then the button clicked or Enter pressed.
class TypedSiteTest : public MainWindowTest, public ::testing::WithParamInterface<bool> { };

TEST_P(TypedSiteTest, IsQueriedAsTypedAndNotRecorded)
{
    makeDataFolder("ab.test\r\n");
    open();
    serveEverything();
    window->show();
    window->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->txtUrl->setFocus();
    QTest::keyClicks(window->txtUrl, "AB.TEST");
    if (GetParam())
        QTest::mouseClick(window->btnQure, Qt::LeftButton);
    else
        QTest::keyClick(window->txtUrl, Qt::Key_Return);
    ASSERT_EQ(server.requests().size(), 18u);
    EXPECT_TRUE(server.requests().front().target.contains("AB.TEST")) << server.requests().front().target.data();
    EXPECT_EQ(window->txtUrl->currentText(), "AB.TEST");
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_FALSE(QFile::exists(recordFile("AB.TEST")));
}

INSTANTIATE_TEST_SUITE_P(ClickOrEnter, TypedSiteTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Click" : "Enter"; });

TEST_F(MainWindowTest, TheDefaultSiteShowsFromItsStart)
{
    context.settings.makerHost = QStringLiteral("www.a-rather-long-maker-name.example");
    open();
    window->show();
    query("");
    EXPECT_EQ(window->txtUrl->currentText(), context.settings.makerHost);
    EXPECT_EQ(window->txtUrl->lineEdit()->cursorPosition(), 0);
}

TEST_F(MainWindowTest, RankLabelsShowAValueThatStartsWithATagAsItStands)
{
    open();
    for (QLabel* label : { window->lblAlexaRank, window->lblChinaRank }) {
        label->setText("<b>12</b>");
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance("<b>12</b>"));
    }
}

// ---- Failed lookups, marked with their reason ----

const QString kNoCount = QStringLiteral("页面中没有找到计数（可能为 0，也可能页面已改版）");

QString accessibleCellDescription(StringGrid* grid, int col, int row)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row, col);
    return cell ? cell->text(QAccessible::Description) : QStringLiteral("<no cell>");
}

// Each lookup answers or fails in its own way, in the order the run asks them.
struct LookupScript {
    const char* what;
    Reply reply;
    QString reason;  // empty: a real answer
};

std::vector<LookupScript> failingServices()
{
    std::vector<LookupScript> script;
    for (int index = 0; index < 14; ++index)
        script.push_back({ "count", countPage(index), {} });
    script[1] = { "404", Reply::status(404), QStringLiteral("HTTP 404") };
    script[2] = { "redirect", Reply::redirect(302, "https://elsewhere.test/"),
        QStringLiteral("重定向到 https://elsewhere.test/，未跟随") };
    script[3] = { "no markers", Reply::ok("<html>nothing here</html>"), kNoCount };
    script.push_back({ "PageRank 404", Reply::status(404), QStringLiteral("HTTP 404") });
    script.push_back({ "Sogou 500", Reply::status(500), QStringLiteral("HTTP 500") });
    script.push_back({ "Alexa", rankPage(2), {} });
    script.push_back({ "ChinaRank 403", Reply::status(403), QStringLiteral("HTTP 403") });
    return script;
}

TEST_F(MainWindowTest, FailedLookupsAreMarkedWithTheirReasonAndRealAnswersAreNot)
{
    makeDataFolder("ab.test");
    open();
    serveEverything();
    const std::vector<LookupScript> script = failingServices();
    server.setHandler([this, &script](const Request&) {
        return script[std::min(server.requests().size(), script.size()) - 1].reply;
    });
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::Finished);
    ASSERT_EQ(server.requests().size(), 18u);

    StringGrid* grid = window->StringGD;
    for (int index = 0; index < 14; ++index) {
        SCOPED_TRACE(script[std::size_t(index)].what);
        const QString& reason = script[std::size_t(index)].reason;
        const int col = cellColumn(index);
        const int row = cellRow(index);
        EXPECT_EQ(grid->Cells(col, row), reason.isEmpty() ? countAnswer(index) : "0");
        EXPECT_EQ(grid->item(row, col)->toolTip(), reason);
        EXPECT_EQ(accessibleCellDescription(grid, col, row), reason);
        EXPECT_EQ(grid->item(row, col)->icon().isNull(), reason.isEmpty()) << "the warning mark";
    }
    const struct {
        QWidget* display;
        const LookupScript& lookup;
    } ranks[] = { { window->ImagePR, script[14] }, { window->SouGouRankG, script[15] },
        { window->lblAlexaRank, script[16] }, { window->lblChinaRank, script[17] } };
    for (const auto& rank : ranks) {
        SCOPED_TRACE(rank.lookup.what);
        EXPECT_EQ(hasFailureMark(rank.display), !rank.lookup.reason.isEmpty());
        EXPECT_EQ(rank.display->toolTip(), rank.lookup.reason);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rank.display)->text(QAccessible::Description),
            rank.lookup.reason);
    }
    // The record line keeps "0" for every failed value.
    EXPECT_EQ(text::readLines(recordFile("ab.test")),
        QStringList { "1000/0,0/0,5000/6000,7000/8000,9000/10000,11000/12000,13000/14000,0,0,1,234,0,"
            + data::dateTimeText(kAfternoon, QLocale::system()) });
    EXPECT_TRUE(window->lblQueryNote->isHidden());
}

TEST_F(MainWindowTest, ARunInWhichEveryLookupFailedRecordsNothingAndSaysSo)
{
    installAccessibility();
    makeDataFolder("ab.test");
    open();
    window->show();
    serveEverything();
    server.setHandler([](const Request&) { return Reply::status(404); });
    const QSize before = window->clientArea()->size();
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::AllFailed);
    EXPECT_EQ(server.requests().size(), 18u);
    EXPECT_FALSE(QFile::exists(recordFile("ab.test")));
    EXPECT_EQ(window->StringGD->Cells(1, 1), "0");
    ASSERT_TRUE(window->lblQueryNote->isVisible());
    EXPECT_EQ(window->lblQueryNote->text(), "全部查询失败，未保存记录");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->lblQueryNote)->text(QAccessible::Name),
        "查询提示 全部查询失败，未保存记录");
    EXPECT_TRUE(window->clientArea()->rect().contains(window->lblQueryNote->geometry()));
    EXPECT_GT(window->lblQueryNote->geometry().top(), window->bsSkinPanel4->geometry().bottom());
    EXPECT_TRUE(errorBoxes.isEmpty()) << "no box";

    // The note stays until the next run, which records again once anything answers.
    serveEverything();
    EXPECT_EQ(window->querySite("ab.test"), QueryRunEnd::Finished);
    EXPECT_TRUE(window->lblQueryNote->isHidden());
    EXPECT_EQ(window->clientArea()->size(), before);
    EXPECT_EQ(text::readLines(recordFile("ab.test")).size(), 1);
}

}  // namespace
