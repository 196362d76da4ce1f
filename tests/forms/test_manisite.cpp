// The site list editor: the one read at creation, the save with its removal of empty
// lines, the leave without saving, and where the window first appears.

#include "ManiSite/ManiSite.h"
#include "common/appcontext.h"
#include "common/errorbox.h"
#include "mainFrm/mainFrm.h"
#include "support/sidewindowcontrols.h"
#include "text/encoding.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Each test gets its own temporary data folder, an AppContext over it and a list that collects
// message boxes. The order of calls matters: the sites list has to be written before
// createWindow(), because the editor reads it while being created and not when shown. Tests then
// drive the editor's real buttons and compare the file's raw bytes, the box's text and the
// collected messages.
class ManiSiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(base.isValid());
        // QFile creates a missing file but not a missing folder, so the folders have to exist
        // before a list is written.
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        context.services.showMessage = [this](MessageKind, const QString& text) { boxes << text; };
    }

    // Members are destroyed in reverse order, which would take `boxes` before `window`. Resetting
    // the window here means that a message sent while it closes still finds the list it is
    // appended to.
    void TearDown() override { window.reset(); }

    void createWindow() { window = std::make_unique<TfrmManiSite>(context); }

    QString sitesList() const { return context.dataFolder.sitesListPath(); }

    // WriteOnly truncates, so a second call replaces the list. Without the Text flag the line
    // breaks reach the disk exactly as given. A failed ASSERT leaves only this helper, not the
    // calling test.
    void writeSitesList(const QByteArray& bytes)
    {
        QFile file(sitesList());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A missing file gives a marker instead of empty bytes, so the cases that expect an empty file
    // cannot pass when none was written.
    QByteArray sitesListBytes() const
    {
        QFile file(sitesList());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Types at the end of the box, as the user would.
    void typeAtEnd(const QString& latin1Text)
    {
        // The text goes after whatever was loaded: "b.com" typed into "a.com\r\n" lands on the
        // empty last line and gives "a.com\r\nb.com".
        MoUrl(*window)->moveCursor(QTextCursor::End);
        QTest::keyClicks(MoUrl(*window), latin1Text);
    }

    // The declaration order counts: `context` is initialised from base.path(), and `window` is
    // built on `context`, so each must follow the one it uses.
    QTemporaryDir base;
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<TfrmManiSite> window;
    QStringList boxes;
};

// --- Saving: empty lines go, everything else is written as it stands ---

struct SaveCase {
    const char* name;
    QByteArray loaded; // the sites list when the editor is created
    QByteArray saved; // the sites list after "保  存"; the box then holds the same text
};

// Empty means no characters at all, so a line of two spaces stays. Every kind of line break comes
// back as CR LF: in "a.com\r\rb.com" the two lone returns enclose one empty line, which goes,
// leaving a single "\r\n". In the last row the mark is dropped and three UTF-8 bytes become two
// code page bytes.
const SaveCase kSaveCases[] = {
    { "EmptyLinesInTheMiddle", "a.com\r\n\r\nb.com\r\n", "a.com\r\nb.com\r\n" },
    { "ThreeEmptyLinesInARow", "a.com\r\n\r\n\r\n\r\nb.com", "a.com\r\nb.com" },
    { "EmptyLinesAtTheStart", "\r\n\r\na.com\r\n", "a.com\r\n" },
    { "EmptyLinesAtTheEnd", "a.com\r\n\r\n\r\n", "a.com\r\n" },
    { "LineOfSpacesIsKept", "a.com\r\n  \r\nb.com\r\n", "a.com\r\n  \r\nb.com\r\n" },
    { "FinalLineBreakIsKept", "a.com\r\nb.com\r\n", "a.com\r\nb.com\r\n" },
    { "NoFinalLineBreakIsAdded", "a.com\r\nb.com", "a.com\r\nb.com" },
    { "OnlyEmptyLinesGiveAnEmptyFile", "\r\n\r\n\r\n", "" },
    { "EmptyListStaysEmpty", "", "" },
    { "LoneLineFeedsComeBackAsCrLf", "a.com\nb.com\n", "a.com\r\nb.com\r\n" },
    { "LoneCarriageReturnsComeBackAsCrLf", "a.com\r\rb.com", "a.com\r\nb.com" },
    { "CodePageTextRoundTrips", "\xD5\xBE\xB5\xE3.example\r\n", "\xD5\xBE\xB5\xE3.example\r\n" },
    { "Utf8MarkIsReadAndNotWritten", "\xEF\xBB\xBF\xE7\xAB\x99.example\r\n\r\n", "\xD5\xBE.example\r\n" },
};

class ManiSiteSaveTest : public ManiSiteTest, public ::testing::WithParamInterface<SaveCase> { };

// The click runs the save before it returns, so the file can be read straight away. The box is
// compared with the decoded file, which ties both to the same row. No message may appear, because
// the text in every row fits the code page.
TEST_P(ManiSiteSaveTest, WritesTheBoxWithoutItsEmptyLines)
{
    const SaveCase& c = GetParam();
    writeSitesList(c.loaded);
    createWindow();
    window->show();

    brnSave(*window)->click();

    EXPECT_EQ(sitesListBytes(), c.saved);
    EXPECT_EQ(window->memoText(), text::decodeCodePage(c.saved)) << "the empty lines leave the box too";
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
}

// gtest accepts only letters, digits and underscores in these names and needs them unique, which
// is why the rows are named without spaces.
INSTANTIATE_TEST_SUITE_P(SitesList, ManiSiteSaveTest, ::testing::ValuesIn(kSaveCases),
    [](const ::testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.name); });

// Without a list on disk the box starts empty and no message appears. Two Return keys between the
// sites make one empty line, which the save removes, and no line break is added after the last
// site.
TEST_F(ManiSiteTest, ABoxWithoutAFileStartsEmptyAndItsSaveCreatesTheFile)
{
    createWindow();
    EXPECT_TRUE(window->memoText().isEmpty());
    window->show();
    typeAtEnd(QStringLiteral("a.com"));
    QTest::keyClick(MoUrl(*window), Qt::Key_Return);
    QTest::keyClick(MoUrl(*window), Qt::Key_Return);
    typeAtEnd(QStringLiteral("b.com"));

    brnSave(*window)->click();

    EXPECT_EQ(sitesListBytes(), "a.com\r\nb.com");
    EXPECT_TRUE(boxes.isEmpty());
}

// Sites the code page cannot hold survive a save: the list is written as UTF-8 with its
// mark, and the user hears of it once.
TEST_F(ManiSiteTest, AnEmojiAndHangulListSavedUnchangedComesBackIdentical)
{
    const QByteArray list("\xEF\xBB\xBF\xF0\x9F\x98\x80.ws\r\n\xED\x95\x9C\xEA\xB5\xAD.kr\r\n");
    writeSitesList(list);
    createWindow();
    window->show();

    brnSave(*window)->click();
    EXPECT_EQ(sitesListBytes(), list);
    EXPECT_EQ(boxes, QStringList { kSavedAsUtf8Notice });

    // The same window saves again, and `boxes` is not cleared in between, so a size of 1 covers
    // both saves.
    window->show();
    brnSave(*window)->click();
    EXPECT_EQ(sitesListBytes(), list);
    EXPECT_EQ(boxes.size(), 1) << "told once";
}

// 查询全部站点 queries the saved list: with a site typed but not saved it asks first.
struct QueryAllCase {
    const char* name;
    bool typed;
    Answer answer;
    const char* fileAfter;
};

// gtest prints the parameter through this operator when a case fails; otherwise it would dump the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const QueryAllCase& c)
{
    return out << c.name;
}

// Only the Yes row changes the file. In the first row no question is expected, so its answer is
// never used.
const QueryAllCase kQueryAllCases[] = {
    { "NothingTypedAsksNothing", false, Answer::Cancel, "a.com\r\n" },
    { "YesSavesTheListFirst", true, Answer::Yes, "a.com\r\nb.com" },
    { "NoQueriesTheSavedList", true, Answer::No, "a.com\r\n" },
    { "CancelDoesNeither", true, Answer::Cancel, "a.com\r\n" },
};

class ManiSiteQueryAllTest : public ManiSiteTest, public ::testing::WithParamInterface<QueryAllCase> { };

TEST_P(ManiSiteQueryAllTest, AsksWhetherToSaveATypedSite)
{
    const QueryAllCase& c = GetParam();
    writeSitesList("a.com\r\n");
    createWindow();
    window->show();
    if (c.typed)
        typeAtEnd(QStringLiteral("b.com"));
    QStringList questions;
    // The handler is installed after the window exists, so the editor has to look it up in the
    // context when it asks. It refers to locals of this test and may only be called while the body
    // runs.
    context.services.askQuestion = [&](const QString& question) {
        questions << question;
        return c.answer;
    };

    btnQueryAll(*window)->click();

    // Comparing whole lists checks the wording and also that the question came no more than once.
    EXPECT_EQ(questions, c.typed ? QStringList { kUnsavedListQuestion } : QStringList());
    EXPECT_EQ(sitesListBytes(), QByteArray(c.fileAfter));
    EXPECT_TRUE(boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(QueryAll, ManiSiteQueryAllTest, ::testing::ValuesIn(kQueryAllCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ManiSiteTest, CancelKeepsTheEditsAndWritesNothingUntilALaterSave)
{
    writeSitesList("a.com\r\n");
    createWindow();
    window->show();
    typeAtEnd(QStringLiteral("b.com"));

    brnCanc(*window)->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sitesListBytes(), "a.com\r\n");

    // Showing the window again does not reload the list: the typed site is still in the box
    // although the file never received it.
    window->show();
    EXPECT_EQ(window->memoText(), QStringLiteral("a.com\r\nb.com"));
    brnSave(*window)->click();
    EXPECT_EQ(sitesListBytes(), "a.com\r\nb.com");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ManiSiteTest, TheFileIsReadOnlyAtCreation)
{
    writeSitesList("a.com\r\n");
    createWindow();
    // The file changes between creation and showing, so a read at either moment would give a
    // different text.
    writeSitesList("changed.com\r\n");
    window->show();
    EXPECT_EQ(window->memoText(), QStringLiteral("a.com\r\n"));
}

TEST_F(ManiSiteTest, AnUnwritableListShowsOneBoxAndKeepsTheWindowOpen)
{
    // With the folder gone, the file cannot be opened for writing. Creation happens after the
    // removal, so the single box expected below also shows that a missing list is no error when
    // read.
    ASSERT_TRUE(QDir(context.dataFolder.folderPath()).removeRecursively());
    createWindow();
    // The edit control works with plain "\n", while memoText() gives "\r\n". The empty lines are
    // removed before the write is tried, so the failed save still leaves the shortened text in the
    // box.
    MoUrl(*window)->setPlainText(QStringLiteral("a.com\n\nb.com\n"));
    window->show();

    brnSave(*window)->click();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("website.txt"))) << boxes.first().toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->memoText(), QStringLiteral("a.com\r\nb.com\r\n")) << "the empty lines are gone already";
    EXPECT_FALSE(QFile::exists(sitesList()));
}

// --- Placement ---

TEST_F(ManiSiteTest, FirstShownOnTheScreenCentreWithoutAMainWindowThenWhereItWasLeft)
{
    ASSERT_EQ(frmMain, nullptr);
    createWindow();
    window->show();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The sum of both offsets may be 2, which allows one pixel of rounding in each direction for
    // odd sizes.
    EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);

    window->move(10, 20);
    brnCanc(*window)->click();
    window->show();
    EXPECT_EQ(window->pos(), QPoint(10, 20));
}

TEST_F(ManiSiteTest, FirstShownCentredOnTheMainWindow)
{
    TfrmMain main(context);
    main.move(200, 150);
    main.show();
    frmMain = &main;
    createWindow();
    window->show();
    // Placement is finished once show() returns. The global is cleared here because `main` is a
    // local, and a pointer left behind would dangle and break the null check in the placement test
    // above.
    frmMain = nullptr;

    EXPECT_LE((window->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
    // `main` is destroyed at the end of this body, before TearDown runs, so the editor is
    // destroyed first by hand.
    window.reset();
}

} // namespace
