// The failure notes beside a record file: a failed lookup's "0" stays in the record line,
// and the history, the chart, the export and the move rule read it as no value.

#include "data/datafolder.h"
#include "data/failurenotes.h"
#include "data/folderpreparation.h"
#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/recordfile.h"
#include "data/trendseries.h"
#include "support/files.h"
#include "text/textfile.h"
#include "watch/moves.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::data;

namespace {

// Seven pages/links pairs, four ranks and the time, separated by commas. The third rank is written
// 1,000 with a comma of its own, so splitting the line at commas yields one piece more than there
// are fields.
const QString kHealthy
    = QStringLiteral("1000/456,7890/321,2468/2468,1357/97,8642/13,5000/64,9753/86,4,72,1,000,500,"
                     "2026/12/20 13:04:05");
// The run after one in which some engines and every rank failed: "0" in place of each.
const QString kFailedAt = QStringLiteral("2026/12/21 13:04:05");
// Zeros stand on one or both sides of three pairs and for all four ranks. Nothing in the line
// itself tells them from real zeros; only the note does.
const QString kPartlyFailed
    = QStringLiteral("0/0,7890/321,0/2468,1357/97,8642/13,5000/0,9753/86,0,0,0,0,") + kFailedAt;
const QString kHealthyAgain = QStringLiteral(
    "1000/456,7890/321,2468/2468,1357/97,8642/13,5000/64,9753/86,4,72,1,000,500,2026/12/22 13:04:05");

// Values are numbered 0 to 13 through the pairs, pages before links, then 14 to 17 for the ranks.
// Links of the sixth pair are therefore 2 * 5 + 1 = 11.
RunFailures partlyFailed()
{
    RunFailures failures;
    for (const int value : { 0, 1, 4, 11, 14, 15, 16, 17 })
        failures.reasons[std::size_t(value)] = QStringLiteral("连接超时");
    // Replaces the reason set in the loop with one that contains a tab, to test how such a
    // character survives being stored.
    failures.reasons[17] = QStringLiteral("没有找到排名\t（页面改版）");
    return failures;
}

// Starts each test with a record file of three runs, the middle one partly failed, and one note
// for that run.
class FailureNotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder.recordFolderPath()));
        record = folder.recordFilePath(QStringLiteral("example.com"));
        for (const QString& line : { kHealthy, kPartlyFailed, kHealthyAgain })
            appendRecordLine(record, line);
        // The note carries the same time as the failed line, and that time is what joins the two
        // when they are read.
        appendFailureNote(record, kFailedAt, partlyFailed());
    }
    QStringList lines() const { return text::readLines(record); }

    QTemporaryDir dir;
    // Built from dir.path(), so dir must stay declared above it: members are initialised in the
    // order of their declaration.
    DataFolder folder { dir.path() };
    QString record;
};

TEST_F(FailureNotesTest, TheNoteNamesNoRecordFileAndNoSaveLeftover)
{
    const QString notes = failureNotesPath(record);
    EXPECT_EQ(QFileInfo(notes).fileName(), "example.com.failures");
    EXPECT_FALSE(notes.endsWith(".txt")) << "a site's record file is <site>.txt";
    // The time passed lies a day ahead, which makes the files just written older than it. The
    // notes must survive the preparation even so.
    prepareDataFolder(folder, QDateTime::currentDateTime().addDays(1));
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_EQ(lines(), QStringList({ kHealthy, kPartlyFailed, kHealthyAgain })) << "the record lines stay";
}

// An empty set of failures adds nothing, so only the note from SetUp is counted.
TEST_F(FailureNotesTest, AHealthyRunWritesNoNote)
{
    appendFailureNote(record, QStringLiteral("2026/12/23 13:04:05"), {});
    EXPECT_EQ(readFailureNotes(record).size(), 1);
}

TEST_F(FailureNotesTest, NotesReadBackByTheLinesTime)
{
    const FailureNotes notes = readFailureNotes(record);
    RunFailures expected = partlyFailed();
    // The tab comes back as a blank, so the expected reason differs from the one that was written.
    expected.reasons[17] = QStringLiteral("没有找到排名 （页面改版）");
    EXPECT_EQ(failuresOf(notes, kPartlyFailed).reasons, expected.reasons);
    EXPECT_FALSE(failuresOf(notes, kHealthy).any()) << "a line without a note holds answers";
    // These numbers count the line's fields, not single values: a pair is one field and reports a
    // failure of either side. Field 5 is 5000/0, where only value 11 failed, while field 1 has two
    // answers and gives an empty text.
    EXPECT_EQ(fieldFailure(failuresOf(notes, kPartlyFailed), 0), "连接超时");
    EXPECT_EQ(fieldFailure(failuresOf(notes, kPartlyFailed), 1), "");
    EXPECT_EQ(fieldFailure(failuresOf(notes, kPartlyFailed), 5), "连接超时");
}

TEST_F(FailureNotesTest, AFailedValueIsAGapInTheHistoryAndTheChart)
{
    // Runs come in the order of the lines, so index 1 is the failed one.
    const QList<HistoryRun> runs = readHistoryRuns(lines(), readFailureNotes(record));
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[1].pages[0].value, std::nullopt);
    EXPECT_EQ(runs[1].pages[0].failure, "连接超时");
    EXPECT_EQ(runs[1].pages[1].value, 7890);
    EXPECT_EQ(runs[1].links[2].value, 2468) << "the other side of a pair is an answer";

    const TrendChartData pages = trendChartData(runs, TrendView::Pages);
    // With run 1 missing, runs 0 and 2 cannot be joined and each forms a segment of its own.
    ASSERT_EQ(pages.lines[0].segments.size(), 2) << "the failed run breaks Baidu's line";
    for (const QList<TrendPoint>& segment : pages.lines[0].segments)
        for (const TrendPoint& point : segment)
            EXPECT_NE(point.run, 1);
    // All four ranks failed in the middle run, so every rank line is broken in the same way.
    const TrendChartData ranks = trendChartData(runs, TrendView::Ranks);
    for (const TrendLine& line : ranks.lines)
        EXPECT_EQ(line.segments.size(), 2) << line.name.toStdString();
}

TEST_F(FailureNotesTest, TheExportLeavesAFailedValueEmptyAndNamesWhy)
{
    // The first three bytes are the UTF-8 byte-order mark, cut off so that the header row starts
    // with its text.
    const QStringList rows = QString::fromUtf8(historyCsv(lines(), readFailureNotes(record)).mid(3))
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header row and three runs.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].endsWith(",ChinaRank,失败原因"));
    EXPECT_EQ(rows[2],
        "2026-12-21T13:04:05,2026/12/21 13:04:05,,,7890,321,,2468,1357,97,8642,13,5000,,9753,86,,,,,"
        "百度收录：连接超时；百度反链：连接超时；雅虎收录：连接超时；有道反链：连接超时；PageRank：连接超时；"
        "SogouRank：连接超时；AlexaRank：连接超时；ChinaRank：没有找到排名 （页面改版）");
    EXPECT_TRUE(rows[1].endsWith(",4,72,1000,500,")) << rows[1].toStdString();
}

TEST_F(FailureNotesTest, AFailedValueIsNoBaselineForAMove)
{
    const FailureNotes notes = readFailureNotes(record);
    // Read as plain numbers, 0 to 1000 would look like a move. With the older line's failures
    // known, those values are left out of the comparison.
    EXPECT_EQ(
        watch::movedValues(kPartlyFailed, failuresOf(notes, kPartlyFailed), kHealthyAgain, {}), QStringList())
        << "the fallback zeros are no baseline";
    // The opposite direction: a fall from 1000 to a failed lookup's 0 is no move either.
    EXPECT_EQ(watch::movedValues(
                  kHealthy, failuresOf(notes, kHealthy), kPartlyFailed, failuresOf(notes, kPartlyFailed)),
        QStringList());
}

TEST_F(FailureNotesTest, TheHistorysTrimKeepsTheNotesOfTheLinesItKeeps)
{
    // Makes 22 lines with the failed one second. Keeping the newest 20 drops it, and its note has
    // to go with it.
    for (int i = 0; i < 19; ++i)
        appendRecordLine(record, kHealthyAgain);
    // Called for its effect on the files; the lines it returns are not needed.
    newestRecordLines(record);
    EXPECT_TRUE(readFailureNotes(record).isEmpty()) << "the failed line was cut";
    // Once no note is left, the file itself is removed.
    EXPECT_FALSE(QFileInfo::exists(failureNotesPath(record)));
}

TEST_F(FailureNotesTest, TheHistorysTrimKeepsANoteStillNeeded)
{
    // One line fewer than in the test above: of 21 only the first is cut, so the failed line is
    // now the oldest kept and its note must stay.
    for (int i = 0; i < 18; ++i)
        appendRecordLine(record, kHealthyAgain);
    newestRecordLines(record);
    EXPECT_TRUE(failuresOf(readFailureNotes(record), kPartlyFailed).any());
}

} // namespace
