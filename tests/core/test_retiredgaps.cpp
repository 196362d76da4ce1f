// A retired service leaves its record field empty ("123/" when only the back-links are
// gone): every reader of the history takes that for a gap, never for 0 or a failure.

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/runvalues.h"
#include "data/trendseries.h"
#include "watch/moves.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace marovia;
using namespace marovia::data;

namespace {

// Baidu's back-links, Google, Yahoo, Soso, Youdao and the four ranks retired.
const QString kToday = QStringLiteral("123/,,,500/60,,,700/80,,,,,2026/12/21 10:00:00");
// A line with every field filled, used as the earlier run or as the neighbour of a gap.
const QString kDescribed
    = QStringLiteral("100/40,3/4,5/6,400/50,9/10,11/12,600/70,5,50,99,7,2026/12/20 10:00:00");

TEST(RetiredGaps, AnEngineFieldWithOneValueLeftReadsThatValueAndAnEmptyOne)
{
    const RunValues values = RunValues::parse(kToday);
    // Engine n has its pages in counts[2n] and its back-links in counts[2n + 1]. "123/" therefore
    // fills slot 0 and leaves slot 1 empty, and Google's empty field leaves slots 2 and 3 empty.
    EXPECT_EQ(values.counts[0].toStdString(), "123");
    EXPECT_TRUE(values.counts[1].isEmpty());
    EXPECT_TRUE(values.counts[2].isEmpty());
    EXPECT_TRUE(values.counts[3].isEmpty());
    // The slash is written as soon as one half has a value. With both halves empty the field is
    // empty, not "/", or the line would not come back unchanged.
    EXPECT_EQ(values.field(0).toStdString(), "123/");
    EXPECT_EQ(values.field(1).toStdString(), "");
    EXPECT_EQ(values.toLine(), kToday) << "the line is written back as it was read";

    const RunValues linksOnly = RunValues::parse(QStringLiteral("/45,,,,,,,,,,,x"));
    EXPECT_TRUE(linksOnly.counts[0].isEmpty());
    EXPECT_EQ(linksOnly.counts[1].toStdString(), "45");
}

// A reading has three outcomes: a value, a failure text, or neither. A gap is the last one, so
// both members are checked; a missing value alone could also mean a failed query.
TEST(RetiredGaps, HistoryReadsThemAsGapsWithoutAFailure)
{
    const HistoryRun run = readHistoryRun(kToday);
    EXPECT_EQ(run.pages[0].value, 123);
    EXPECT_FALSE(run.links[0].value);
    EXPECT_TRUE(run.links[0].failure.isEmpty());
    // Google, Yahoo, Soso and Youdao. Engines 0, 3 and 6 still carry numbers in this line.
    for (std::size_t engine : { 1U, 2U, 4U, 5U }) {
        EXPECT_FALSE(run.pages[engine].value) << engine;
        EXPECT_FALSE(run.links[engine].value) << engine;
        EXPECT_TRUE(run.pages[engine].failure.isEmpty()) << engine;
    }
    for (const Reading& rank : run.ranks) {
        EXPECT_FALSE(rank.value);
        EXPECT_TRUE(rank.failure.isEmpty());
    }
}

TEST(RetiredGaps, CsvLeavesTheirCellsEmptyAndNamesNoFailure)
{
    const HistoryCsvTable table = historyCsvTable({ kDescribed, kToday });
    // The column for failure reasons appears only when some run has a failure, and gaps do not
    // count as one.
    EXPECT_FALSE(table.header.contains(QStringLiteral("失败原因")));
    ASSERT_EQ(table.rows.size(), 2);
    // Joining with a bar makes empty cells countable: two for the time, fourteen for the engines
    // and four for the ranks, twenty in all.
    EXPECT_EQ(table.rows[1].join(QLatin1Char('|')).toStdString(),
        "2026-12-21T10:00:00|2026/12/21 10:00:00|123||||||500|60|||||700|80||||");
}

// The gap lies between two complete runs, so a retired value must give two segments, ending at run
// 0 and starting again at run 2. One segment would mean a line drawn straight across the missing
// run.
TEST(RetiredGaps, TheChartBreaksItsLinesThere)
{
    const QList<HistoryRun> runs = readHistoryRuns({ kDescribed, kToday, kDescribed });
    const TrendChartData pages = trendChartData(runs, TrendView::Pages);
    EXPECT_EQ(pages.lines[0].segments.size(), 1) << "Baidu's pages answered every time";
    ASSERT_EQ(pages.lines[1].segments.size(), 2) << "Google's gap in the middle run";
    EXPECT_EQ(pages.lines[1].segments[0].last().run, 0);
    EXPECT_EQ(pages.lines[1].segments[1].first().run, 2);
    const TrendChartData links = trendChartData(runs, TrendView::Links);
    EXPECT_EQ(links.lines[0].segments.size(), 2) << "Baidu's back-links retired in the middle run";
    const TrendChartData ranks = trendChartData(runs, TrendView::Ranks);
    for (const TrendLine& line : ranks.lines) {
        ASSERT_EQ(line.segments.size(), 2) << line.name.toStdString();
        // A segment with a single point is kept, so a lone reading between gaps is not lost.
        for (const QList<TrendPoint>& segment : line.segments)
            EXPECT_EQ(segment.size(), 1);
    }
}

struct MoveCase {
    const char* name;
    QString previous;
    QString now;
    QStringList moved;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c)
{
    return out << c.name;
}

// Compared with kDescribed, every value of kBig that stands moved by far more than 20 %.
const QString kBig
    = QStringLiteral("900/400,30/40,50/60,4000/500,90/100,110/120,6000/700,9,90,999,70,2026/12/22 10:00:00");

// A move needs a value on both sides. Baidu's pages go from 123 to 900 and are named, but its
// back-links have 400 on one side and nothing on the other, so they are not. The swapped case
// expects the same five names, since a fall counts like a rise. Between two complete lines all
// eighteen values move; PageRank, for example, goes from 5 to 9, which is 80 %.
const MoveCase kMoveCases[] = {
    { "FromAGapOnlyTheAnsweredMove", kToday, kBig,
        { QStringLiteral("百度收录"), QStringLiteral("搜狗收录"), QStringLiteral("搜狗反链"),
            QStringLiteral("必应收录"), QStringLiteral("必应反链") } },
    { "ToAGapOnlyTheAnsweredMove", kBig, kToday,
        { QStringLiteral("百度收录"), QStringLiteral("搜狗收录"), QStringLiteral("搜狗反链"),
            QStringLiteral("必应收录"), QStringLiteral("必应反链") } },
    { "RetiredOnBothSides", kToday, kToday, {} },
    { "TheDescribedValuesStillMove", kDescribed, kBig,
        { QStringLiteral("百度收录"), QStringLiteral("百度反链"), QStringLiteral("谷歌收录"),
            QStringLiteral("谷歌反链"), QStringLiteral("雅虎收录"), QStringLiteral("雅虎反链"),
            QStringLiteral("搜狗收录"), QStringLiteral("搜狗反链"), QStringLiteral("搜搜收录"),
            QStringLiteral("搜搜反链"), QStringLiteral("有道收录"), QStringLiteral("有道反链"),
            QStringLiteral("必应收录"), QStringLiteral("必应反链"), QStringLiteral("PageRank"),
            QStringLiteral("SogouRank"), QStringLiteral("AlexaRank"), QStringLiteral("ChinaRank") } },
};

class RetiredMoves : public testing::TestWithParam<MoveCase> { };

// The names are compared as one joined text, so their order is part of the expectation: engines in
// field order, pages before back-links, then the ranks.
TEST_P(RetiredMoves, AGapNeverMoves)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(
        watch::movedValues(RunValues::parse(c.previous), RunValues::parse(c.now)).join(u' ').toStdString(),
        c.moved.join(u' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Lines, RetiredMoves, testing::ValuesIn(kMoveCases),
    [](const testing::TestParamInfo<MoveCase>& row) { return std::string(row.param.name); });

} // namespace
