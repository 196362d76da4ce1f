// A site's runs read as numbers and moments, drawn as lines, and written as a spreadsheet file.

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/trendseries.h"

#include <gtest/gtest.h>

using namespace marovia::data;

namespace {

// The tests follow a site's stored runs from comma-separated lines to a spreadsheet file and a
// chart. Single texts are first read as a number or a moment, or as nothing when they cannot be
// read; whole lines are then parsed into runs, and the runs become CSV bytes or line segments. One
// fixture of four lines feeds the parsing, CSV and chart tests, so a change to it shifts expected
// values in several places. Throughout, a missing value is a gap and is kept apart from a real
// zero.
struct ValueCase {
    const char* name;
    const char16_t* text;
    // Empty means that the text must read as a gap; a zero here demands a real zero.
    std::optional<double> value;
};

class ReadValue : public testing::TestWithParam<ValueCase> { };

TEST_P(ReadValue, ReadsTheNumberTheUserMeans)
{
    // Two optionals are equal when both are empty or both hold equal numbers, so a gap read as 0
    // fails.
    EXPECT_EQ(readValue(QString::fromUtf16(GetParam().text)), GetParam().value);
}

// Units multiply the number before them: 约1.5万 is 1.5 times 10,000, so 15000, and in 1.2万亿 both
// units apply, 10,000 times 100,000,000, which gives 1.2e12. Words such as 篇 after the number are
// ignored, but 3千 is a gap, since reading it as 3 would be wrong by a factor of a thousand.
INSTANTIATE_TEST_SUITE_P(Texts, ReadValue,
    testing::Values(ValueCase { "plain", u"1234", 1234 }, ValueCase { "zero", u"0", 0 },
        ValueCase { "about", u"约1234", 1234 }, ValueCase { "thousands", u"1,234", 1234 },
        ValueCase { "about_with_thousands", u"约12,345,678", 12345678 },
        ValueCase { "trailing_words", u"约 2,000 篇", 2000 }, ValueCase { "decimal", u"5.5", 5.5 },
        ValueCase { "empty_is_a_gap", u"", std::nullopt },
        ValueCase { "words_are_a_gap", u"暂无", std::nullopt },
        ValueCase { "dash_is_a_gap", u"-", std::nullopt }, ValueCase { "full_width", u"约１０００", 1000 },
        ValueCase { "full_width_thousands", u"１，２３４", 1234 },
        ValueCase { "ten_thousands", u"约1.5万", 15000 }, ValueCase { "hundred_millions", u"约1亿", 1e8 },
        ValueCase { "units_after_a_blank", u"约 2 万个", 20000 },
        ValueCase { "trillion", u"1.2万亿", 1.2e12 },
        ValueCase { "unknown_unit_is_a_gap", u"3千", std::nullopt }),
    [](const auto& row) { return std::string(row.param.name); });

struct TimeCase {
    const char* name;
    const char16_t* text;
    QDateTime moment; // invalid: not readable
};

class ReadQueryTime : public testing::TestWithParam<TimeCase> { };

TEST_P(ReadQueryTime, ReadsTheFormsThisProgramWrites)
{
    const std::optional<QDateTime> moment = readQueryTime(QString::fromUtf16(GetParam().text));
    if (!GetParam().moment.isValid()) {
        // The message is evaluated only when the check fails, and then the optional holds a value,
        // so the dereference is valid.
        EXPECT_FALSE(moment) << moment->toString(Qt::ISODate).toStdString();
        return;
    }
    // An empty optional must end the test here, before the next line dereferences it.
    ASSERT_TRUE(moment);
    EXPECT_EQ(*moment, GetParam().moment);
}

const QDateTime kRun(QDate(2026, 12, 21), QTime(5, 4, 28));

// The order of day and month depends on the form: 12/21/26 has the month first, 21.12.26 the day,
// and both two-digit years mean 2026. A date alone stands for midnight. 2026/2/30 must be refused,
// not rolled over into March.
INSTANTIATE_TEST_SUITE_P(Locales, ReadQueryTime,
    testing::Values(TimeCase { "zh_CN", u"2026/12/21 05:04:28", kRun },
        TimeCase { "zh_CN_date_alone", u"2026/12/21", QDateTime(QDate(2026, 12, 21), QTime(0, 0)) },
        TimeCase { "C", u"21 Dec 2026 05:04:28", kRun },
        TimeCase { "C_date_alone", u"21 Dec 2026", QDateTime(QDate(2026, 12, 21), QTime(0, 0)) },
        TimeCase { "en_US", u"12/21/26 5:04:28 AM", kRun },
        TimeCase { "en_US_afternoon", u"12/21/26 5:04:28 PM", kRun.addSecs(12 * 3600) },
        TimeCase { "de_DE", u"21.12.26 05:04:28", kRun }, TimeCase { "iso", u"2026-12-21 05:04:28", kRun },
        TimeCase { "not_a_date", u"昨天", QDateTime() }, TimeCase { "empty", u"", QDateTime() },
        TimeCase { "impossible_day", u"2026/2/30 05:04:28", QDateTime() }),
    [](const auto& row) { return std::string(row.param.name); });

// Four runs: a zh_CN line with an "about" count, a C line with a gap and a comma in the
// Alexa rank, a failed run (every lookup gave its default) and a line whose time cannot
// be read.
const QStringList kFixture {
    QStringLiteral("约1234/56,0/0,1234/7,8/9,10/11,12/13,14/15,5,50,99,7,2026/12/20 05:04:28"),
    QStringLiteral("1300/,0/0,1240/7,8/9,10/11,12/13,14/15,5,60,1,000,8,21 Dec 2026 04:57:51"),
    QStringLiteral("0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0,2026/12/22"),
    QStringLiteral("1400/60,0/0,1250/7,8/9,10/11,12/13,14/15,5,70,暂无,9,昨天"),
};

TEST(HistoryRun, ReadsEveryValueAndItsMoment)
{
    const QList<HistoryRun> runs = readHistoryRuns(kFixture);
    // The lines are indexed below, so a wrong count has to stop the test first. The unreadable
    // time in the last line must not drop its run.
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].pages[0].value, 1234);
    EXPECT_EQ(runs[0].links[0].value, 56);
    EXPECT_EQ(runs[0].pages[2].value, 1234);
    EXPECT_EQ(runs[0].links[2].value, 7);
    EXPECT_EQ(runs[0].time, QDateTime(QDate(2026, 12, 20), QTime(5, 4, 28)));

    EXPECT_EQ(runs[1].pages[0].value, 1300);
    EXPECT_EQ(runs[1].links[0].value, std::nullopt) << "an empty count is a gap";
    // The comma inside 1,000 is also the field separator, so this line splits into 13 pieces
    // instead of 12. The rank has to be put together again, or the 8 after it would land in the
    // wrong place.
    EXPECT_EQ(runs[1].ranks[2].text, "1,000");
    EXPECT_EQ(runs[1].ranks[2].value, 1000);
    EXPECT_EQ(runs[1].ranks[3].value, 8);
    EXPECT_EQ(runs[1].time, QDateTime(QDate(2026, 12, 21), QTime(4, 57, 51)));

    for (const Reading& reading : runs[2].pages)
        EXPECT_EQ(reading.value, 0) << "a failed run's zeros are zeros";
    EXPECT_EQ(runs[2].time, QDateTime(QDate(2026, 12, 22), QTime(0, 0)));

    EXPECT_EQ(runs[3].ranks[2].value, std::nullopt);
    // The text is kept as it was written even though no moment could be read from it, so that it
    // can still be shown.
    EXPECT_EQ(runs[3].timeText, "昨天");
    EXPECT_FALSE(runs[3].time);
}

TEST(HistoryRun, AnEmptyLineIsAllGaps)
{
    // Even a line with no fields at all gives a run whose arrays can be indexed.
    const HistoryRun run = readHistoryRun(QString());
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine) {
        EXPECT_FALSE(run.pages[engine].value);
        EXPECT_FALSE(run.links[engine].value);
    }
    EXPECT_FALSE(run.time);
}

TEST(HistoryCsv, WritesTheBytesASpreadsheetReads)
{
    // The byte order mark tells a spreadsheet that the file is UTF-8. The first column holds the
    // moment in ISO form and stays empty for 昨天, while the second repeats the stored text. Numbers
    // are written plainly, so 约1234 becomes 1234 and 1,000 becomes 1000; a gap is an empty cell,
    // but 暂无 is kept as text.
    const QByteArray expected = QByteArrayLiteral("\xEF\xBB\xBF")
        + QStringLiteral(
            "查询时间,查询时间（原文）,百度收录,百度反链,谷歌收录,谷歌反链,雅虎收录,雅虎反链,搜狗收录,"
            "搜狗反链,"
            "搜搜收录,搜搜反链,有道收录,有道反链,必应收录,必应反链,PageRank,SogouRank,AlexaRank,ChinaRank\r\n"
            "2026-12-20T05:04:28,2026/12/20 05:04:28,1234,56,0,0,1234,7,8,9,10,11,12,13,14,15,5,50,99,7\r\n"
            "2026-12-21T04:57:51,21 Dec 2026 04:57:51,1300,,0,0,1240,7,8,9,10,11,12,13,14,15,5,60,1000,8\r\n"
            "2026-12-22T00:00:00,2026/12/22,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
            ",昨天,1400,60,0,0,1250,7,8,9,10,11,12,13,14,15,5,70,暂无,9\r\n")
              .toUtf8();
    EXPECT_EQ(historyCsv(kFixture), expected);
}

TEST(HistoryCsv, ScrapedFormulaTextReachesTheSpreadsheetAsText)
{
    const QByteArray csv = historyCsv({ QStringLiteral(
        "1/2,3/4,5/6,7/8,9/10,11/12,13/14,5,50,@SUM(A:A),=HYPERLINK(\"x\"),2026/12/20 05:04:28") });
    // The apostrophe makes a spreadsheet take the cell as text. The second field also contains
    // quotes, so it is wrapped in quotes and its own are doubled.
    EXPECT_TRUE(csv.endsWith(",5,50,'@SUM(A:A),\"'=HYPERLINK(\"\"x\"\")\"\r\n")) << csv.toStdString();
}

struct FieldCase {
    const char* name;
    const char16_t* text;
    const char16_t* written;
};

class CsvField : public testing::TestWithParam<FieldCase> { };

TEST_P(CsvField, QuotesOnlyWhatMustBeQuoted)
{
    EXPECT_EQ(csvField(QString::fromUtf16(GetParam().text)), QString::fromUtf16(GetParam().written));
}

// The apostrophe goes in first and the quoting follows, so it ends up inside the quotes, as in the
// carriage_return row. Only the first character decides on it: a=b stays as it is, while -1 gets
// one although it is a number.
INSTANTIATE_TEST_SUITE_P(Rfc4180, CsvField,
    testing::Values(FieldCase { "plain", u"暂无", u"暂无" },
        FieldCase { "comma", u"1,000 名", u"\"1,000 名\"" }, FieldCase { "quote", u"a\"b", u"\"a\"\"b\"" },
        FieldCase { "line_break", u"a\r\nb", u"\"a\r\nb\"" }, FieldCase { "empty", u"", u"" },
        FieldCase { "formula", u"=HYPERLINK(\"http://x.test\",\"x\")",
            u"\"'=HYPERLINK(\"\"http://x.test\"\",\"\"x\"\")\"" },
        FieldCase { "at_function", u"@SUM(A:A)", u"'@SUM(A:A)" }, FieldCase { "plus", u"+1", u"'+1" },
        FieldCase { "minus", u"-1", u"'-1" }, FieldCase { "tab", u"\tx", u"'\tx" },
        FieldCase { "carriage_return", u"\rx", u"\"'\rx\"" }, FieldCase { "number", u"1234", u"1234" },
        FieldCase { "equals_inside", u"a=b", u"a=b" }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace

namespace {

// The moment is in local time, as are the other dates built in these tests.
qint64 msecsOf(QDate day, QTime time = QTime(0, 0))
{
    return QDateTime(day, time).toMSecsSinceEpoch();
}

TEST(TrendSeries, UndatedRunsKeepTheirPlaceBetweenTheirNeighbours)
{
    const QList<HistoryRun> runs
        = readHistoryRuns({ QStringLiteral("1/1,,,,,,,,,,,?"), QStringLiteral("1/1,,,,,,,,,,,2026/12/20"),
            QStringLiteral("1/1,,,,,,,,,,,?"), QStringLiteral("1/1,,,,,,,,,,,?"),
            QStringLiteral("1/1,,,,,,,,,,,2026/12/23"), QStringLiteral("1/1,,,,,,,,,,,?") });
    const qint64 day = 24LL * 3600 * 1000;
    const qint64 first = msecsOf(QDate(2026, 12, 20));
    // The two undated runs between 20 and 23 December split the three days evenly, giving the 21st
    // and the 22nd. The ones at the ends have a single dated neighbour and are placed a day before
    // it and a day after it. The moments therefore rise in the order of the runs.
    EXPECT_EQ(runMoments(runs),
        QList<qint64>(
            { first - day, first, first + day, first + 2 * day, first + 3 * day, first + 4 * day }));
}

TEST(TrendSeries, AGapBreaksTheLineAndEveryEngineHasOne)
{
    const TrendChartData data = trendChartData(readHistoryRuns(kFixture), TrendView::Links);
    ASSERT_EQ(data.lines.size(), kEngineCount);
    EXPECT_EQ(data.lines[0].name, "百度");
    // The back-links read 56, gap, 0, 60: the gap ends the first segment after one point, and the
    // second holds the last two runs.
    ASSERT_EQ(data.lines[0].segments.size(), 2) << "the empty back-link count of the second run";
    EXPECT_EQ(data.lines[0].segments[0].size(), 1);
    EXPECT_EQ(data.lines[0].segments[1].size(), 2);
    // A point keeps the index of its run in the whole list, not its place in the segment, so it
    // still lines up with dated and timeTexts.
    EXPECT_EQ(data.lines[0].segments[1][0].run, 2);
    EXPECT_EQ(data.lines[0].segments[1][0].value, 0);
    EXPECT_EQ(data.lines[1].segments.size(), 1);
    // The undated run is counted and flagged but still drawn: it is the second point of the
    // segment checked above.
    EXPECT_EQ(data.undatedRuns, 1);
    EXPECT_EQ(data.dated, QList<bool>({ true, true, true, false }));
    EXPECT_EQ(data.timeTexts.last(), "昨天");

    const TrendChartData ranks = trendChartData(readHistoryRuns(kFixture), TrendView::Ranks);
    ASSERT_EQ(ranks.lines.size(), kRankCount);
    EXPECT_EQ(ranks.lines[2].name, "AlexaRank");
    // The ranks are 99, 1000, 0 and a gap. A gap at the end must not open an empty second segment.
    EXPECT_EQ(ranks.lines[2].segments.size(), 1) << "暂无 ends the line at its last run";
    EXPECT_EQ(ranks.lines[2].segments[0].size(), 3);
}

} // namespace
