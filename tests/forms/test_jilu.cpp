// The query history window: the site list, the newest twenty runs of the chosen site,
// the trim of its record file, and the reload of the list at each activation.

#include "Jilu/Jilu.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "support/sidewindowcontrols.h"
#include "text/textfile.h"

#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace marovia;
using namespace marovia::forms;

namespace {

using marovia::testing::fileBytes;
using marovia::testing::writeFile;

// Data rows are numbered from 1, since row 0 holds the headings. The same twenty is the length to
// which a longer record file is cut back, so the trim checks derive both the rows and the file
// from it.
constexpr int kRows = 20;
constexpr int kColumns = 12;

// Line i of a record file: every field names its line and its column.
QString numberedLine(int i)
{
    QStringList fields;
    for (int k = 1; k <= kColumns; ++k)
        fields << QStringLiteral("f%1.%2").arg(i).arg(k);
    return fields.join(QLatin1Char(','));
}

// Both ends are included, and the break also follows the last line. Lines go in ascending order,
// so the highest number stands last in the file and counts as the newest run.
QByteArray numberedFile(int first, int last, const char* lineBreak = "\r\n")
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i)
        bytes += numberedLine(i).toLatin1() + lineBreak;
    return bytes;
}

// The window holds hooks into this fixture, and boxes, declared after it, is destroyed before it.
// TearDown therefore drops the window first, while everything its hooks touch still exists.
class JiluTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        // The record folder lies two levels below the base folder. The cases with ../ entries
        // count on this depth: one step up lands in kavix, two steps up in the base folder itself.
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        // Set before the window is created, so that a box shown during construction is recorded
        // too. The message kind is dropped; tests look at the text and the number of boxes.
        context.services.showMessage = [this](MessageKind, const QString& text) { boxes << text; };
        createWindow();
    }

    void TearDown() override { window.reset(); }

    void createWindow()
    {
        // Destroys the old window before the new one is built. A bare assignment would construct
        // the second window while the first still lived on the same context.
        window.reset();
        window = std::make_unique<TfrmJilu>(context);
    }

    QString recordPath(const QString& site) const { return context.dataFolder.recordFilePath(site); }

    void writeRecords(const QString& site, const QByteArray& bytes) { writeFile(recordPath(site), bytes); }

    void writeSitesList(const QByteArray& bytes) { writeFile(context.dataFolder.sitesListPath(), bytes); }

    // Selects the site in the list as a click would, adding it to the list first when needed.
    void select(const QString& site)
    {
        // With duplicate entries the first match is taken. Making an item current that already is
        // current changes nothing in the list widget, so a repeated click on one site needs real
        // mouse events instead.
        QList<QListWidgetItem*> found = urlList(*window)->findItems(site, Qt::MatchExactly);
        if (found.isEmpty()) {
            urlList(*window)->addItem(site);
            found = urlList(*window)->findItems(site, Qt::MatchExactly);
        }
        urlList(*window)->setCurrentItem(found.first());
        // A fatal assertion in a helper leaves the helper alone: the calling test goes on, but is
        // already marked as failed.
        ASSERT_TRUE(found.first()->isSelected());
    }

    // Grid columns count from 1 and array places from 0, so column 1 goes to place 0 and column 12
    // to place 11.
    std::array<QString, kColumns> row(int n) const
    {
        std::array<QString, kColumns> cells;
        for (int k = 1; k <= kColumns; ++k)
            cells[std::size_t(k - 1)] = sgLishi(*window)->Cells(k, n);
        return cells;
    }

    // Expects row n to show line i of a numbered record file.
    void expectNumberedRow(int n, int i) const
    {
        for (int k = 1; k <= kColumns; ++k)
            EXPECT_EQ(sgLishi(*window)->Cells(k, n), QStringLiteral("f%1.%2").arg(i).arg(k))
                << "row " << n << ", column " << k;
    }

    // Checks nothing when from is greater than to. The trim test relies on that: with all twenty
    // rows filled it asks for rows 21 to 20.
    void expectEmptyRows(int from, int to) const
    {
        for (int n = from; n <= to; ++n)
            for (int k = 1; k <= kColumns; ++k)
                EXPECT_TRUE(sgLishi(*window)->Cells(k, n).isEmpty()) << "row " << n << ", column " << k;
    }

    QStringList listEntries() const
    {
        QStringList entries;
        for (int i = 0; i < urlList(*window)->count(); ++i)
            entries << urlList(*window)->item(i)->text();
        return entries;
    }

    // Fills every data cell with the history of a twenty-line record file.
    void showFullHistory()
    {
        // Exactly twenty lines fill the grid without reaching the trim. Called before the site
        // under test is selected, it leaves text in every cell, so a row found empty afterwards
        // was really cleared.
        writeRecords(QStringLiteral("full.example"), numberedFile(101, 120));
        select(QStringLiteral("full.example"));
        expectNumberedRow(1, 120);
        expectNumberedRow(kRows, 101);
    }

    // The declaration order matters: context is built from the path of base, so base has to come
    // first.
    QTemporaryDir base;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<TfrmJilu> window;
    QStringList boxes;
};

// --- The newest twenty lines, newest first, and the trim of longer files ---

struct TrimCase {
    const char* name;
    int lines;
    const char* lineBreak;
};

const TrimCase kTrimCases[] = {
    { "TwentyFiveLines", 25, "\r\n" },
    { "FortyFiveLines", 45, "\r\n" },
    // Lone line feeds show a needless rewrite, which would turn them into CR LF.
    { "TwentyLinesLeftUntouched", 20, "\n" },
    { "ThreeLines", 3, "\r\n" },
};

class JiluTrimTest : public JiluTest, public ::testing::WithParamInterface<TrimCase> { };

TEST_P(JiluTrimTest, ShowsTheNewestTwentyNewestFirstAndCutsTheFileBack)
{
    const TrimCase& c = GetParam();
    const QString site = QStringLiteral("site.example");
    // Kept in memory so that the file can be compared byte by byte after the window has read it.
    const QByteArray original = numberedFile(1, c.lines, c.lineBreak);
    writeRecords(site, original);
    showFullHistory();

    select(site);

    const int shown = std::min(c.lines, kRows);
    for (int n = 1; n <= shown; ++n)
        expectNumberedRow(n, c.lines - n + 1);
    expectEmptyRows(shown + 1, kRows);
    // For 25 lines the expected file runs from 25 - 20 + 1 = 6 to 25, with CR LF breaks. A file
    // within the limit is compared with its original bytes, line breaks included.
    if (c.lines > kRows)
        EXPECT_EQ(fileBytes(recordPath(site)), numberedFile(c.lines - kRows + 1, c.lines));
    else
        EXPECT_EQ(fileBytes(recordPath(site)), original);
    EXPECT_TRUE(boxes.isEmpty());
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so each
// case carries its own name.
INSTANTIATE_TEST_SUITE_P(RecordFiles, JiluTrimTest, ::testing::ValuesIn(kTrimCases),
    [](const ::testing::TestParamInfo<TrimCase>& row) { return std::string(row.param.name); });

// --- Fields and their columns ---

struct FieldCase {
    const char* name;
    const char16_t* line;
    std::array<const char16_t*, kColumns> cells;
};

// The separator case has thirteen comma-separated parts for twelve columns. The first nine and the
// last two keep their columns, and what lies between, 35 and 821, is expected as 35,821 in column
// 10. An empty field still takes up its column, and quotes have no special meaning.
const FieldCase kFieldCases[] = {
    { "TwelveFields", u"1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,35821,子网站不参与排名,2024-05-07 21:40:07",
        { u"1/2", u"3/4", u"5/6", u"7/8", u"9/10", u"11/12", u"13/14", u"6", u"85", u"35821",
            u"子网站不参与排名", u"2024-05-07 21:40:07" } },
    { "EmptyAlexaKeepsItsColumn", u"1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,,12345,2024-05-07 21:40:07",
        { u"1/2", u"3/4", u"5/6", u"7/8", u"9/10", u"11/12", u"13/14", u"6", u"85", u"", u"12345",
            u"2024-05-07 21:40:07" } },
    { "EmptyFirstField", u",3/4,5/6,7/8,9/10,11/12,13/14,6,85,77,12345,t",
        { u"", u"3/4", u"5/6", u"7/8", u"9/10", u"11/12", u"13/14", u"6", u"85", u"77", u"12345", u"t" } },
    { "AlexaWithThousandsSeparators", u"1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,35,821,12345,t",
        { u"1/2", u"3/4", u"5/6", u"7/8", u"9/10", u"11/12", u"13/14", u"6", u"85", u"35,821", u"12345",
            u"t" } },
    { "QuoteIsPlainText", u"\"1/2,3/4,5'/6,7/8,9/10,11/12,13/14,6,85,77,12345,t",
        { u"\"1/2", u"3/4", u"5'/6", u"7/8", u"9/10", u"11/12", u"13/14", u"6", u"85", u"77", u"12345",
            u"t" } },
};

class JiluFieldTest : public JiluTest, public ::testing::WithParamInterface<FieldCase> { };

TEST_P(JiluFieldTest, EachFieldLandsInItsOwnColumn)
{
    const FieldCase& c = GetParam();
    // Written through the program's text writer, which leaves the encoding of the Chinese text to
    // it.
    text::saveLines(recordPath(QStringLiteral("site.example")), { QString::fromUtf16(c.line) });
    showFullHistory();

    select(QStringLiteral("site.example"));

    const std::array<QString, kColumns> cells = row(1);
    for (int k = 0; k < kColumns; ++k)
        EXPECT_EQ(cells[std::size_t(k)], QString::fromUtf16(c.cells[std::size_t(k)])) << "column " << k + 1;
    expectEmptyRows(2, kRows);
}

INSTANTIATE_TEST_SUITE_P(RecordLines, JiluFieldTest, ::testing::ValuesIn(kFieldCases),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.name); });

// --- Clearing and silent failures ---

// The grid is cleared before every site, whatever its first cell holds: no site's rows
// stay under another site's name.
TEST_F(JiluTest, EverySiteIsShownOnAClearedGrid)
{
    writeRecords(QStringLiteral("a.example"), numberedFile(1, 5));
    writeRecords(QStringLiteral("b.example"), numberedFile(11, 12) + "\r\n");
    writeRecords(QStringLiteral("c.example"), numberedFile(21, 21));

    select(QStringLiteral("a.example"));
    select(QStringLiteral("b.example"));
    expectEmptyRows(1, 1);
    expectNumberedRow(2, 12);
    expectNumberedRow(3, 11);
    expectEmptyRows(4, kRows);

    // Row 1 is blank at this point while rows 2 and 3 are filled. Clearing that depended on the
    // first cell would leave those two rows standing under a site without a record file.
    select(QStringLiteral("missing.example"));
    expectEmptyRows(1, kRows);

    select(QStringLiteral("b.example"));
    select(QStringLiteral("c.example"));
    expectNumberedRow(1, 21);
    expectEmptyRows(2, kRows);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(JiluTest, ClickingTheShownSiteAgainReloadsIt)
{
    writeSitesList("a.example\r\nb.example\r\n");
    writeRecords(QStringLiteral("a.example"), numberedFile(1, 2));
    // The list needs a shown window for its item positions and mouse events. FormActivate is
    // called directly to load the list without waiting for the window system.
    window->show();
    window->FormActivate();
    QListWidgetItem* item = urlList(*window)->item(0);
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the list widget.
    const QPoint centre = urlList(*window)->visualItemRect(item).center();
    QTest::mouseClick(urlList(*window)->viewport(), Qt::LeftButton, {}, centre);
    expectNumberedRow(1, 2);

    writeRecords(QStringLiteral("a.example"), numberedFile(1, 3));
    QTest::mouseClick(urlList(*window)->viewport(), Qt::LeftButton, {}, centre);
    expectNumberedRow(1, 3);
    expectNumberedRow(3, 1);
    EXPECT_EQ(window->shownSite(), "a.example");
}

TEST_F(JiluTest, AMissingRecordFileClearsTheGridWithoutABox)
{
    showFullHistory();
    select(QStringLiteral("missing.example"));
    expectEmptyRows(1, kRows);
    // Looking up a site without records must not create an empty file for it.
    EXPECT_FALSE(QFile::exists(recordPath(QStringLiteral("missing.example"))));
    EXPECT_TRUE(boxes.isEmpty());
}

struct HostileCase {
    const char* name;
    const char* entry;
    const char* target; // where the entry's record file would lie, below the base folder
};

// Each target is the path that results when the entry is joined to the record folder and given the
// .txt ending: from kavix/data, ../x leads to kavix/x.txt.
const HostileCase kHostileCases[] = {
    { "ParentOfTheRecordFolder", "../x", "kavix/x.txt" },
    { "OutsideTheDataFolder", "../../x", "x.txt" },
};

class JiluHostileTest : public JiluTest, public ::testing::WithParamInterface<HostileCase> { };

TEST_P(JiluHostileTest, AnEntryThatIsNoFileNameShowsAndWritesNothing)
{
    const HostileCase& c = GetParam();
    const QString target = QDir(base.path()).filePath(QString::fromLatin1(c.target));
    // More than twenty lines on purpose: if the window took this file for a record file, the trim
    // would shorten it and the byte comparison would show it.
    const QByteArray original = numberedFile(1, 25);
    writeFile(target, original);
    showFullHistory();

    select(QString::fromLatin1(c.entry));

    expectEmptyRows(1, kRows);
    EXPECT_EQ(fileBytes(target), original);
    EXPECT_TRUE(boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SitesList, JiluHostileTest, ::testing::ValuesIn(kHostileCases),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// --- The site list at creation and activation ---

TEST_F(JiluTest, CreationLoadsTheSitesListWhenItExists)
{
    // SetUp has already created a window while no sites list existed, so this checks that first
    // window.
    EXPECT_TRUE(listEntries().isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << "no sites list at creation is no error";

    // The blank line in the middle, the repeated site and the last line without a break each have
    // to become an entry, four in all.
    writeSitesList("a.example\r\n\r\nb.example\r\na.example");
    createWindow();
    EXPECT_EQ(listEntries(), QStringList({ "a.example", "", "b.example", "a.example" }));
    EXPECT_EQ(sgLishi(*window)->Cells(1, 0), QStringLiteral("百度/反链")) << "the grid is laid out";
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(JiluTest, ActivationWithoutASitesListShowsOneBoxAndAnEmptyList)
{
    // The list starts with two entries, so finding it empty later proves that the failed reload
    // cleared it.
    writeSitesList("a.example\r\nb.example\r\n");
    createWindow();
    ASSERT_EQ(listEntries().size(), 2);
    ASSERT_TRUE(QFile::remove(context.dataFolder.sitesListPath()));

    window->show();
    // Activation arrives as an event from the window system some time after show, hence the wait.
    // The events processed next give a second box the chance to appear before the count is
    // checked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.isEmpty(); }));
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("website.txt"))) << boxes.first().toStdString();
    EXPECT_TRUE(listEntries().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(JiluTest, EachActivationReloadsTheListAndKeepsTheGrid)
{
    writeSitesList("a.example\r\nb.example\r\n");
    writeRecords(QStringLiteral("a.example"), numberedFile(1, 3));
    createWindow();
    select(QStringLiteral("a.example"));

    writeSitesList("c.example\r\n");
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return listEntries() == QStringList { "c.example" }; }));
    // The reload drops the selection, but the rows of a.example stay in the grid although the new
    // list no longer holds that site.
    EXPECT_TRUE(urlList(*window)->selectedItems().isEmpty());
    expectNumberedRow(1, 3);
    expectNumberedRow(3, 1);

    // The focus goes to another of the program's windows and comes back.
    SkinWindow other(CaptionBar::CloseButton);
    other.setClientSize(100, 100);
    other.show();
    other.activateWindow();
    // The other window has to be active first, or activating the history window again would bring
    // no new activation. The list is rewritten after this point, so d.example can come from the
    // second activation alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    writeSitesList("d.example\r\n");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return listEntries() == QStringList { "d.example" }; }));
    expectNumberedRow(1, 3);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(JiluTest, FirstShownOnTheDesktopCentreThenWhereItWasLeft)
{
    // An empty list that exists is no error, so activation has nothing to report here.
    writeSitesList("");
    window->show();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The centre of a rectangle is rounded to whole pixels, so a small distance is allowed.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);

    window->move(5, 5);
    // Closing leaves the window object alive, so the second show has to keep the position and not
    // centre it again.
    window->close();
    window->show();
    EXPECT_EQ(window->pos(), QPoint(5, 5));
}

// --- Shown at a site, as the batch's summary opens it ---

TEST_F(JiluTest, ShownAtASiteKeepsItSelectedThroughTheActivationThatFollows)
{
    writeSitesList("a.example\r\n");
    writeRecords(QStringLiteral("b.example"), numberedFile(1, 2));
    createWindow();
    // The window was created when the list lacked b.example. The entry is added to the file
    // afterwards, so showing the site requires a fresh read of the list.
    writeSitesList("a.example\r\n\r\nb.example\r\n");
    window->showAtSite(QStringLiteral("b.example"));
    // Waiting for the focus and then processing events lets the activation's own reload finish.
    // That reload would otherwise drop the selection, which is what the checks below look for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(listEntries(), QStringList({ "a.example", "", "b.example" }));
    ASSERT_EQ(urlList(*window)->selectedItems().size(), 1);
    EXPECT_EQ(urlList(*window)->selectedItems().first()->text(), QStringLiteral("b.example"));
    expectNumberedRow(1, 2);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(JiluTest, ShownAtNoSiteSelectsNothingNotEvenAnEmptyEntry)
{
    writeSitesList("a.example\r\n\r\n");
    createWindow();
    // A null QString equals an empty one, so a plain search by text would find the entry made by
    // the blank line. No site has to mean no selection.
    window->showAtSite(QString());
    ASSERT_TRUE(QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    QCoreApplication::processEvents();

    EXPECT_EQ(listEntries(), QStringList({ "a.example", "" }));
    EXPECT_TRUE(urlList(*window)->selectedItems().isEmpty());
}

} // namespace
