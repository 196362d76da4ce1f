// Record lines and record files.

#include "data/datafolder.h"
#include "data/recordfile.h"
#include "data/recordline.h"
#include "text/textfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::data;

namespace {

// The counts run from 1 to 14, so in a finished line each number shows which slot it came from:
// slots 0 and 1 give "1/2", slots 12 and 13 give "13/14". The Alexa rank carries a thousands
// separator on purpose, because the field separator is a comma too.
RecordValues sampleValues()
{
    RecordValues values;
    for (int i = 0; i < 14; ++i)
        values.counts[std::size_t(i)] = QString::number(i + 1);
    values.pageRank = "6";
    values.sogouRating = 85;
    values.alexaRank = "1,234";
    values.chinaRank = "12345";
    values.queryTime = "2026/12/20 8:05:09";
    return values;
}

// Fourteen counts fold into seven "a/b" fields, and five more values make twelve. The comma inside
// "1,234" is written without quotes or escape, so cutting the line at its commas gives thirteen
// pieces; splitRecordLine has to put the rank together again.
TEST(RecordLine, JoinsTwelveFieldsWithPairsForTheEngines)
{
    EXPECT_EQ(buildRecordLine(sampleValues()),
        "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12345,2026/12/20 8:05:09");
}

TEST(RecordLine, EmptyValuesLeaveTheirPlaceEmpty)
{
    RecordValues values = sampleValues();
    // This is the right half of the first pair. Its slash stays, giving "1/", while the empty
    // Alexa rank leaves two commas in a row, so later fields keep their columns.
    values.counts[1] = "";
    values.alexaRank = "";
    EXPECT_EQ(buildRecordLine(values), "1/,3/4,5/6,7/8,9/10,11/12,13/14,6,85,,12345,2026/12/20 8:05:09");
}

TEST(DateTimeText, MidnightGivesTheDateAlone)
{
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const QDate day(2026, 12, 20);
    const QString date = locale.toString(day, QLocale::ShortFormat);
    // Midnight is judged to the second: 999 milliseconds past it still give the bare date, and
    // 00:00:01 is the first moment that gets a time.
    EXPECT_EQ(dateTimeText(QDateTime(day, QTime(0, 0, 0, 999)), locale), date);
    const QString later = dateTimeText(QDateTime(day, QTime(0, 0, 1)), locale);
    EXPECT_TRUE(later.startsWith(date + ' ')) << later.toStdString();
    EXPECT_TRUE(later.endsWith("00:00:01")) << later.toStdString();
}

TEST(DateTimeText, CarriesNoTimeZone)
{
    const QString text
        = dateTimeText(QDateTime(QDate(2026, 12, 20), QTime(13, 4, 5)), QLocale(QLocale::English));
    EXPECT_EQ(text, "12/20/26 1:04:05 PM");
}

// The time-zone token leaves with its brackets and separators, wherever it stands.
struct ZoneCase {
    const char* locale;
    const char* timeFormat; // the long time format without its time zone
};

class TimeWithoutZone : public ::testing::TestWithParam<ZoneCase> { };

// The date part and the day-period words are taken from the locale itself; only the time layout is
// spelled out in the row. A leftover blank, bracket or separator from the removed token makes the
// two texts differ.
TEST_P(TimeWithoutZone, LeavesNoSeparatorOrBrackets)
{
    const QLocale locale(QString::fromLatin1(GetParam().locale));
    const QDateTime moment(QDate(2026, 12, 20), QTime(15, 6, 7));
    const QString expected = locale.toString(moment.date(), QLocale::ShortFormat) + ' '
        + locale.toString(moment.time(), QString::fromUtf8(GetParam().timeFormat));
    EXPECT_EQ(dateTimeText(moment, locale), expected);
}

// Quoted words such as 'Klock' and 'ч' are literal text of the format and must survive when the
// zone is taken out. The AP rows differ in where the day period stands, before the hour or after
// the seconds.
const ZoneCase kZoneCases[] = {
    { "C", "HH:mm:ss" },
    { "zh_CN", "HH:mm:ss" },
    { "be_BY", "HH:mm:ss" },
    { "sq_AL", "h:mm:ss AP" },
    { "eu_ES", "HH:mm:ss" },
    { "ca_ES", "H:mm:ss" },
    { "zh_TW", "APh:mm:ss" },
    { "my_MM", "HH:mm:ss" },
    { "zh_HK", "APh:mm:ss" },
    { "bg_BG", "H:mm:ss 'ч'." },
    { "nds_DE", "'Klock' H.mm:ss" },
};

INSTANTIATE_TEST_SUITE_P(Locales, TimeWithoutZone, ::testing::ValuesIn(kZoneCases),
    [](const ::testing::TestParamInfo<ZoneCase>& row) { return std::string(row.param.locale); });

// One control character becomes one blank, so the pair CR LF in "1\r\n2" leaves two. Without the
// replacement a value could break its record into several lines of the file.
TEST(RecordLine, ControlCharactersBecomeOneBlankEach)
{
    RecordValues values;
    for (std::size_t i = 0; i < values.counts.size(); ++i)
        values.counts[i] = QString::number(i + 1);
    values.counts[0] = "1\r\n2";
    values.counts[3] = "\t4";
    values.pageRank = "6";
    values.sogouRating = 85;
    // U+0085 lies above the ASCII control range. It is added as a QChar because a lone byte 0x85
    // in a narrow literal is not valid UTF-8.
    values.alexaRank = QString("7") + QChar(0x85) + "7";
    values.chinaRank = "12\n345";
    values.queryTime = "t";
    EXPECT_EQ(buildRecordLine(values), "1  2/2,3/ 4,5/6,7/8,9/10,11/12,13/14,6,85,7 7,12 345,t");
}

struct SplitCase {
    const char* name;
    QString line;
    QStringList fields;
};

// With more than twelve pieces, the surplus belongs to the Alexa rank: nine fields stand before it
// and two after it, so "1,234,567" comes back whole from a line of fourteen pieces. A short line
// is returned as it splits, "a,,b" as three fields, and an empty line gives an empty list, not a
// list with one empty text.
const SplitCase kSplitCases[] = {
    { "Twelve", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,77,12345,t",
        { "1/2", "3/4", "5/6", "7/8", "9/10", "11/12", "13/14", "6", "85", "77", "12345", "t" } },
    { "EmptyAlexaKeepsItsColumn", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,,12345,t",
        { "1/2", "3/4", "5/6", "7/8", "9/10", "11/12", "13/14", "6", "85", "", "12345", "t" } },
    { "AlexaWithSeparators", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,567,12345,t",
        { "1/2", "3/4", "5/6", "7/8", "9/10", "11/12", "13/14", "6", "85", "1,234,567", "12345", "t" } },
    { "QuoteIsPlainText", "1\"/2,3'/4,5/6,7/8,9/10,11/12,13/14,6,85,77,12345,t",
        { "1\"/2", "3'/4", "5/6", "7/8", "9/10", "11/12", "13/14", "6", "85", "77", "12345", "t" } },
    { "EmptyLine", "", {} },
    { "Short", "a,,b", { "a", "", "b" } },
};

class SplitRecordLine : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitRecordLine, KeepsEachFieldInItsColumn)
{
    EXPECT_EQ(splitRecordLine(GetParam().line), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Lines, SplitRecordLine, ::testing::ValuesIn(kSplitCases),
    [](const auto& row) { return std::string(row.param.name); });

// GoogleTest builds a new fixture for each test, so each has its own folder and the same file name
// can be used again without clashes. The folder is removed with the fixture.
class RecordFileTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(name); }
    static QStringList numbered(int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("line %1").arg(i);
        return lines;
    }
    // Read without the Text flag, so line ends and encoding are compared exactly as they are
    // stored.
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(RecordFileTest, AppendCreatesTheFileAndEndsEachLineWithCrLf)
{
    appendRecordLine(path("a.test.txt"), u"甲,1"_qs);
    appendRecordLine(path("a.test.txt"), "2");
    // The Chinese character is stored as the two GBK bytes BC D7; UTF-8 would take three. Both
    // lines being there shows that the second call appends.
    EXPECT_EQ(bytes(path("a.test.txt")), QByteArray("\xBC\xD7,1\r\n2\r\n"));
}

TEST_F(RecordFileTest, AppendIntoAMissingFolderRaises)
{
    EXPECT_THROW(appendRecordLine(dir.filePath("missing/a.test.txt"), "x"), text::FileError);
}

TEST_F(RecordFileTest, LongHistoriesAreCutToTheNewestTwentyInTheirOldOrder)
{
    for (int count : { 25, 45 }) {
        text::saveLines(path("h.txt"), numbered(count));
        const QStringList newest = newestRecordLines(path("h.txt"));
        ASSERT_EQ(newest.size(), 20);
        EXPECT_EQ(newest.first(), QStringLiteral("line %1").arg(count));
        EXPECT_EQ(newest.last(), QStringLiteral("line %1").arg(count - 19));
        EXPECT_EQ(text::readLines(path("h.txt")), numbered(count).mid(count - 20));
    }
}

// Twenty is the limit itself and must not trigger a cut. The file has bare line feeds, unlike the
// CR LF of appended records, so the byte comparison would also show a rewrite that only changed
// the line ends.
TEST_F(RecordFileTest, ShortHistoriesAreLeftUntouched)
{
    for (int count : { 20, 3 }) {
        QFile f(path("h.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray original = (numbered(count).join("\n") + "\n").toLatin1(); // LF only
        f.write(original);
        f.close();
        const QStringList newest = newestRecordLines(path("h.txt"));
        EXPECT_EQ(newest.size(), count);
        EXPECT_EQ(newest.first(), QStringLiteral("line %1").arg(count));
        EXPECT_EQ(bytes(path("h.txt")), original);
    }
}

TEST_F(RecordFileTest, MissingHistoryRaises)
{
    EXPECT_THROW(newestRecordLines(path("none.txt")), text::FileError);
}

TEST(DataFolder, PathsHangOffOneBase)
{
    const DataFolder folder("/base");
    EXPECT_EQ(folder.sitesListPath(), "/base/kavix/website.txt");
    EXPECT_EQ(folder.recordFilePath("ab.test"), "/base/kavix/data/ab.test.txt");
}

TEST(DataFolder, OnlyPlainFileNamesNameRecordFiles)
{
    // Only the exact names "." and ".." are refused; two dots at the start or end of a longer name
    // are fine. The backslash counts as a separator like the slash.
    for (const char* entry : { "ab.test", "a b", "..x", "x.." })
        EXPECT_TRUE(DataFolder::isPlainFileName(entry)) << entry;
    for (const char* entry : { "", ".", "..", "../x", "a/b", "a\\b", "/etc/passwd" })
        EXPECT_FALSE(DataFolder::isPlainFileName(entry)) << entry;
    // A NUL would cut the name short ("notes\0x" opened "notes"); no control character names a file.
    for (const QString& entry : { QString::fromUtf8("notes\0x", 7), QStringLiteral("a\tb"),
             QStringLiteral("a\rb"), QStringLiteral("a\x7f"), u"a\u0085b"_qs, QStringLiteral("\x1b") })
        EXPECT_FALSE(DataFolder::isPlainFileName(entry)) << entry.toStdString();
}

} // namespace
