// RunValues: the one reader and writer of record lines.

#include "data/recordline.h"
#include "data/runvalues.h"

#include <gtest/gtest.h>

using namespace marovia::data;

namespace {

// Each row is one record line, and its name becomes the last part of the test's name, so names
// must be unique and hold only letters, digits and underscores.
struct LineCase {
    const char* name;
    QString line;
};

class RunValuesLine : public ::testing::TestWithParam<LineCase> { };

TEST_P(RunValuesLine, ReadsBackToTheSameBytes)
{
    // parse() and toLine() must undo each other, so rewriting a line that was read never alters
    // it. This check alone would also pass with values in the wrong places; EachValueInItsPlace
    // covers that.
    EXPECT_EQ(RunValues::parse(GetParam().line).toLine(), GetParam().line);
}

// A rank may hold commas of its own. In alexa_with_separators the text splits at commas into 14
// pieces for 12 fields: seven pairs, 6 and 85 in front, 12345 and t at the end, and 1,234,567 left
// between them.
INSTANTIATE_TEST_SUITE_P(Lines, RunValuesLine,
    ::testing::Values(
        LineCase { "plain", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,77,12345,2026/12/20 8:05:09" },
        LineCase { "empty_alexa", "1/,3/4,5/6,7/8,9/10,11/12,13/14,6,85,,12345,2026/12/20 8:05:09" },
        LineCase { "alexa_with_separators", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,567,12345,t" },
        LineCase { "failed_run", "0/0,0/0,0/0,0/0,0/0,0/0,0/0,0,0,0,0,2026/12/22" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RunValues, EachValueInItsPlace)
{
    const RunValues values
        = RunValues::parse("约1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12345,2026/12/20 8:05:09");
    // Counts are kept as text, so the word before the digits survives.
    EXPECT_EQ(values.counts[0], u"约1"_qs);
    // Pair p fills counts[2p] and counts[2p + 1], so the seventh pair, 13/14, ends in counts[13].
    EXPECT_EQ(values.counts[13], "14");
    EXPECT_EQ(values.ranks[0], "6");
    EXPECT_EQ(values.ranks[1], "85");
    EXPECT_EQ(values.ranks[2], "1,234");
    EXPECT_EQ(values.ranks[3], "12345");
    EXPECT_EQ(values.time, "2026/12/20 8:05:09");
}

// The second pair has no slash: its "3" goes to the first half, counts[2], and counts[3] stays
// empty like everything after it.
TEST(RunValues, AShortLineLeavesTheRestEmpty)
{
    const RunValues values = RunValues::parse("1/2,3");
    EXPECT_EQ(values.counts[1], "2");
    EXPECT_EQ(values.counts[2], "3");
    EXPECT_EQ(values.counts[3], "");
    EXPECT_EQ(values.time, "");
}

struct FieldCase {
    const char* name;
    QString line;
    QStringList fields; // the first ones; the rest are empty
};

class RunValuesFields : public ::testing::TestWithParam<FieldCase> { };

// The history shows each field as the line holds it, a short or damaged one included.
TEST_P(RunValuesFields, EachFieldAsTheLineHoldsIt)
{
    const RunValues values = RunValues::parse(GetParam().line);
    // QStringList::value gives an empty string past the end of the list, so a row with two fields
    // also demands that the other fields are empty.
    for (int k = 0; k < kRecordFieldCount; ++k)
        EXPECT_EQ(values.field(k), GetParam().fields.value(k)) << k;
    // One past the last field gives an empty string instead of reading out of range.
    EXPECT_EQ(values.field(kRecordFieldCount), QString());
}

INSTANTIATE_TEST_SUITE_P(Lines, RunValuesFields,
    ::testing::Values(
        FieldCase { "plain", "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12345,t",
            { "1/2", "3/4", "5/6", "7/8", "9/10", "11/12", "13/14", "6", "85", "1,234", "12345", "t" } },
        FieldCase { "short", "1/2,3", { "1/2", "3" } }, FieldCase { "empty", "", {} },
        FieldCase { "pair_without_slash", "12,3//4", { "12", "3//4" } }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RunValues, EachLookupsValueAtItsPlaceInTheTable)
{
    const RunValues values = RunValues::parse("1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12345,t");
    // Lookup indexes run through the counts first, then the ranks: lookup 0 holds "1", and index
    // kCountQueryCount is the page rank. The time is no lookup and has no index here.
    for (std::size_t lookup = 0; lookup < marovia::lookups::kCountQueryCount; ++lookup)
        EXPECT_EQ(values.value(lookup), QString::number(lookup + 1));
    EXPECT_EQ(values.value(marovia::lookups::kCountQueryCount), "6");
    EXPECT_EQ(values.value(marovia::lookups::kLookupCount - 2), "1,234");
    EXPECT_EQ(values.value(marovia::lookups::kLookupCount - 1), "12345");
}

TEST(RunValues, TheWritersLineIsTheRunValuesLine)
{
    RecordValues record;
    for (std::size_t i = 0; i < record.counts.size(); ++i)
        record.counts[i] = QString::number(i + 1);
    record.pageRank = "6";
    record.sogouRating = 85;
    record.alexaRank = "1,234";
    // A line break inside a value would split the record in two, so the writer turns it into a
    // blank.
    record.chinaRank = "12\n345";
    record.queryTime = "t";
    EXPECT_EQ(RunValues::parse(buildRecordLine(record)).toLine(), buildRecordLine(record));
    EXPECT_EQ(buildRecordLine(record), "1/2,3/4,5/6,7/8,9/10,11/12,13/14,6,85,1,234,12 345,t");
}

} // namespace
