// The query time of a record line: what the writer writes under any locale, the history
// dates to the second, and the forms other programs write are dated in the file's order.

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/recordtime.h"
#include "data/trendseries.h"

#include <gtest/gtest.h>

using namespace marovia::data;

namespace {

TEST(RecordTime, EveryLocaleReadsBackWhatItWrote)
{
    // Afternoon and morning, one- and two-digit days and months, noon, the first second
    // after midnight and midnight itself (the date alone).
    const QList<QDateTime> moments { QDateTime(QDate(2026, 12, 21), QTime(11, 19, 17)),
        QDateTime(QDate(2026, 1, 5), QTime(21, 3, 7)), QDateTime(QDate(2026, 7, 9), QTime(12, 30, 5)),
        QDateTime(QDate(2026, 3, 4), QTime(0, 0, 1)), QDateTime(QDate(2026, 12, 8), QTime(0, 0)) };
    // Three wildcards ask Qt for every locale it knows. The size check below keeps the loop from
    // passing on a nearly empty list.
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 500);
    QStringList misread;
    for (const QLocale& locale : locales) {
        for (const QDateTime& moment : moments) {
            const QString text = recordTimeText(moment, locale);
            const std::optional<QDateTime> read = readRecordTime(text, locale);
            // An empty optional is unequal to any moment, so a text that could not be read counts
            // as misread too. Misreadings are collected, so that one failure names up to ten of
            // them.
            if (read != moment)
                misread << locale.name() + QStringLiteral(": ") + text;
        }
    }
    EXPECT_TRUE(misread.isEmpty()) << misread.size() << " misread, first "
                                   << misread.mid(0, 10).join(QStringLiteral("; ")).toStdString();
}

// The day period stands before the hour on a twelve-hour clock: 23:19:17 is written as 下午 followed
// by 11:19:17.
TEST(RecordTime, TheTaiwaneseDayPeriodIsWrittenAsQtKnowsIt)
{
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    EXPECT_EQ(recordTimeText(QDateTime(QDate(2026, 12, 21), QTime(11, 19, 17)), taiwan),
        u"2026/12/21 上午11:19:17"_qs);
    EXPECT_EQ(recordTimeText(QDateTime(QDate(2026, 12, 21), QTime(23, 19, 17)), taiwan),
        u"2026/12/21 下午11:19:17"_qs);
}

struct FormCase {
    const char* name;
    const char* locale;
    const char16_t* text;
    QDateTime moment; // the first reading; invalid: none
};

class RecordTimeForms : public testing::TestWithParam<FormCase> { };

TEST_P(RecordTimeForms, ReadAsTheirWriterMeantThem)
{
    const std::optional<QDateTime> read = readRecordTime(
        QString::fromUtf16(GetParam().text), QLocale(QString::fromLatin1(GetParam().locale)));
    if (!GetParam().moment.isValid()) {
        // The streamed message is evaluated only when the expectation fails, which is when the
        // optional holds a value, so the dereference has something to read.
        EXPECT_FALSE(read) << read->toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, GetParam().moment);
}

// The year is fixed at 2026 and the time is local. Left-out time arguments mean midnight, which
// matches a record that has a date alone.
QDateTime at(int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
}

// The same text "12/11/2026" is 11 December under en_US and 12 November under en_GB: the locale
// settles the order only where the digits leave it open. Twelve o'clock needs care, since 12:00:01
// AM is 00:00:01 while 12:00:01 PM keeps its hour. 30 February must not roll over into March, and
// "20266" must not be cut to a four-digit year.
INSTANTIATE_TEST_SUITE_P(Written, RecordTimeForms,
    testing::Values(FormCase { "zh_TW_before", "zh_TW", u"2026/12/21 B11:19:17", at(12, 21, 11, 19, 17) },
        FormCase { "zh_HK", "zh_HK", u"21/12/2026 上午11:19:38", at(12, 21, 11, 19, 38) },
        FormCase { "ja_JP", "ja_JP", u"2026/12/21 11時19分55秒", at(12, 21, 11, 19, 55) },
        FormCase { "es_ES", "es_ES", u"21/12/26 11:20:27", at(12, 21, 11, 20, 27) },
        FormCase { "fi_FI", "fi_FI", u"21.12.2026 11.20.43", at(12, 21, 11, 20, 43) },
        FormCase { "ko_KR", "ko_KR", u"26. 12. 21. 오후 11:20:59", at(12, 21, 23, 20, 59) },
        FormCase { "windows_zh_CN_one_digit_hour", "zh_CN", u"2026/12/8 9:03:07", at(12, 8, 9, 3, 7) },
        FormCase { "windows_en_US", "en_US", u"12/9/2026 9:03:07 PM", at(12, 9, 21, 3, 7) },
        FormCase { "windows_en_US_date_alone", "en_US", u"1/5/2026", at(1, 5) },
        FormCase { "windows_zh_CN_characters", "zh_CN", u"2026年12月05日 10:49:30", at(12, 5, 10, 49, 30) },
        FormCase { "month_first_locale", "en_US", u"12/11/2026", at(12, 11) },
        FormCase { "day_first_locale", "en_GB", u"12/11/2026", at(11, 12) },
        FormCase { "iso", "C", u"2026-12-21 05:04:28", at(12, 21, 5, 4, 28) },
        FormCase { "midnight_pm_is_noon", "en_US", u"12/9/2026 12:00:01 PM", at(12, 9, 12, 0, 1) },
        FormCase { "midnight_am", "en_US", u"12/9/2026 12:00:01 AM", at(12, 9, 0, 0, 1) },
        FormCase { "no_such_day", "zh_CN", u"2026/2/30 05:04:28", QDateTime() },
        FormCase { "five_digit_year", "zh_CN", u"20266/2/3", QDateTime() },
        FormCase { "words", "zh_CN", u"昨天", QDateTime() }),
    [](const auto& row) { return std::string(row.param.name); });

// Each inner list holds the possible readings of one line, the preferred one first. The second
// line's 12 November would fall before 10 December, so its other reading, 11 December, is taken. 1
// November has no alternative and becomes undated, as does the line without readings. Equal
// neighbours are in order.
TEST(RecordTime, AReadingOutOfTheFilesOrderIsUndated)
{
    const QList<std::optional<QDateTime>> moments = datedInFileOrder(
        { { at(12, 10) }, { at(11, 12), at(12, 11) }, { at(12, 12) }, { at(11, 1) }, {}, { at(12, 12) } });
    EXPECT_EQ(moments,
        (QList<std::optional<QDateTime>> {
            at(12, 10), at(12, 11), at(12, 12), std::nullopt, std::nullopt, at(12, 12) }));
}

// Lines in the forms Windows and this program's older versions wrote, in the order they
// were appended, read under a month-first and under a day-first locale.
QString lineAt(const char16_t* time)
{
    // The first eleven fields are the same in every line, so only the time can cause a difference.
    return QStringLiteral("1/2,3/4,5/6,7/8,9/10,11/12,13/14,1,50,99,7,") + QString::fromUtf16(time);
}

struct FixtureCase {
    const char* name;
    const char* locale;
    QStringList lines;
    // Runs parallel to lines: the entry at an index is the expected date of the line at that
    // index.
    QList<QDateTime> moments; // invalid: undated
};

// historyCsv and readHistoryRuns are given no locale here, so the row's locale is installed as the
// default. The old default is saved before the change and put back afterwards, or later tests in
// the same process would run under the wrong one.
class HistoryTimeFixture : public testing::TestWithParam<FixtureCase> {
protected:
    void SetUp() override
    {
        previous = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    }
    void TearDown() override { QLocale::setDefault(previous); }
    QLocale previous;
};

TEST_P(HistoryTimeFixture, DatedInTheCsvAndTheChart)
{
    const FixtureCase& c = GetParam();
    QStringList iso;
    QList<bool> dated;
    for (const QDateTime& moment : c.moments) {
        iso << (moment.isValid() ? moment.toString(Qt::ISODate) : QString());
        dated << moment.isValid();
    }

    // The first three bytes are cut off before decoding. The pieces number two more than the
    // lines: the header in front and the empty piece behind the last line break, hence the loop
    // from 1 to the line count.
    const QStringList rows = QString::fromUtf8(historyCsv(c.lines).mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), c.lines.size() + 2);
    QStringList csvIso;
    for (qsizetype i = 1; i <= c.lines.size(); ++i)
        csvIso << rows[i].section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(csvIso, iso);

    const TrendChartData chart = trendChartData(readHistoryRuns(c.lines), TrendView::Pages);
    EXPECT_EQ(chart.dated, dated);
    for (qsizetype i = 0; i < c.moments.size(); ++i) {
        // For an undated run no exact position is demanded. It is only held to the rule checked
        // below, that positions never run backwards.
        if (c.moments[i].isValid()) {
            EXPECT_EQ(chart.msecs[i], c.moments[i].toMSecsSinceEpoch()) << "run " << i;
        }
    }
    for (qsizetype i = 1; i < chart.msecs.size(); ++i)
        EXPECT_GE(chart.msecs[i], chart.msecs[i - 1]) << "the line runs backwards at run " << i;
}

// In the day-first file, "12/11/2026" follows 10 December, so it is read as 11 December against
// the locale's habit. "2026/11/01" has only one order and lies before its predecessor, so it stays
// undated, and 13 December after it is still dated.
INSTANTIATE_TEST_SUITE_P(Files, HistoryTimeFixture,
    testing::Values(
        FixtureCase { "month_first", "en_US",
            { lineAt(u"1/5/2026"), lineAt(u"2026年12月05日 10:49:30"), lineAt(u"2026/12/8 9:03:07"),
                lineAt(u"12/9/2026 9:03:07 PM"), lineAt(u"12/10/2026 8:00:00 AM"), lineAt(u"12/11/2026"),
                lineAt(u"12/12/2026 10:00:00 AM") },
            { at(1, 5), at(12, 5, 10, 49, 30), at(12, 8, 9, 3, 7), at(12, 9, 21, 3, 7), at(12, 10, 8),
                at(12, 11), at(12, 12, 10) } },
        FixtureCase { "day_first", "en_GB",
            { lineAt(u"10/12/2026 08:00:00"), lineAt(u"12/11/2026"), lineAt(u"12/12/2026 10:00:00"),
                lineAt(u"2026/11/01 10:00:00"), lineAt(u"13/12/2026 09:00:00") },
            { at(12, 10, 8), at(12, 11), at(12, 12, 10), QDateTime(), at(12, 13, 9) } }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
