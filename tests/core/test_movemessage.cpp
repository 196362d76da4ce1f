// The alert of a batch's moves: each moved value with its record value before and
// after, the move rule's choice, and the message's text.

#include "alerts/movemessage.h"
#include "data/recordline.h"

#include <gtest/gtest.h>

using namespace marovia::alerts;
using marovia::data::RecordValues;

namespace {

// Only the five arguments can differ between two lines built here, because the other counts, the
// China rank and the query time are fixed. A difference found between two such lines therefore
// comes from what the test passed in.
QString lineWith(const QString& baiduPages, const QString& bingLinks, const QString& pageRank, int sogou,
    const QString& alexa)
{
    RecordValues values;
    // The fill has to come before the two indexed writes, since it would overwrite them. The first
    // test shows which names these indexes belong to: 0 is read back as 百度收录 and 13 as 必应反链.
    values.counts.fill(QStringLiteral("5"));
    values.counts[0] = baiduPages;
    values.counts[13] = bingLinks;
    values.pageRank = pageRank;
    values.sogouRating = sogou;
    values.alexaRank = alexa;
    values.chinaRank = QStringLiteral("300");
    values.queryTime = QStringLiteral("2026/12/21 08:00:00");
    return marovia::data::buildRecordLine(values);
}

TEST(MoveMessage, EachMovedValueCarriesItsRecordValuesBeforeAndAfter)
{
    const QString before = lineWith(
        QStringLiteral("1200"), QStringLiteral("40"), QStringLiteral("3"), 2, QStringLiteral("1,234,567"));
    const QString after = lineWith(
        QStringLiteral("800"), QStringLiteral("90"), QStringLiteral("4"), 2, QStringLiteral("2,000,000"));
    // The result follows the order of the names given here, which the indexes below rely on.
    const SiteMove move = siteMove(QStringLiteral("ab.test"), before, after,
        { QStringLiteral("百度收录"), QStringLiteral("必应反链"), QStringLiteral("PageRank"),
            QStringLiteral("AlexaRank") });
    // A fatal check, because the lambda below indexes the list and must not run on a shorter one.
    ASSERT_EQ(move.values.size(), 4);
    const auto expect = [&move](int i, const char* was, const char* is) {
        EXPECT_EQ(move.values[i].before, QString::fromUtf8(was)) << i;
        EXPECT_EQ(move.values[i].after, QString::fromUtf8(is)) << i;
    };
    expect(0, "1200", "800");
    expect(1, "40", "90");
    expect(2, "3", "4");
    // The Alexa rank keeps its thousands separators inside the line.
    expect(3, "1,234,567", "2,000,000");
}

// The two flags hold the expected choice of the Worse and Counts rules. All needs no column, as it
// keeps the move in each row.
struct RuleCase {
    const char* name;
    const char* value;
    const char* before;
    const char* after;
    bool sentWhenWorse;
    bool sentWhenCounts;
};

class MoveRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(MoveRules, ChooseWhatIsSent)
{
    const RuleCase& c = GetParam();
    // One site with one moved value, so the size of the filtered list is 1 or 0 and reads as sent
    // or not sent.
    const QList<SiteMove> moves { { QStringLiteral("ab.test"),
        { { QString::fromUtf8(c.value), QString::fromUtf8(c.before), QString::fromUtf8(c.after) } } } };
    EXPECT_EQ(movesToSend(moves, MoveRule::All).size(), 1);
    EXPECT_EQ(movesToSend(moves, MoveRule::Worse).size(), c.sentWhenWorse ? 1 : 0);
    EXPECT_EQ(movesToSend(moves, MoveRule::Counts).size(), c.sentWhenCounts ? 1 : 0);
}

// Worse depends on the value: page counts, links and PageRank get worse by falling, AlexaRank by
// rising. The figures must be compared as numbers: as text "1,200" sorts before "800", so
// pagesDown would look like a rise. In linksDown the leading 约 must not hide the 500. Counts lets
// page and link counts through in either direction and leaves the ranks out.
INSTANTIATE_TEST_SUITE_P(Values, MoveRules,
    ::testing::Values(RuleCase { "pagesDown", "百度收录", "1,200", "800", true, true },
        RuleCase { "pagesUp", "百度收录", "800", "1,200", false, true },
        RuleCase { "linksDown", "谷歌反链", "约 500", "100", true, true },
        RuleCase { "pageRankDown", "PageRank", "4", "3", true, false },
        RuleCase { "sogouUp", "SogouRank", "2", "3", false, false },
        RuleCase { "alexaNumberUp", "AlexaRank", "1,000", "5,000", true, false },
        RuleCase { "chinaRankNumberDown", "ChinaRank", "900", "300", false, false }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MoveMessage, TheTextListsEachSiteOnALine)
{
    // Three moved values on two sites: the headline has to say 2, since it counts sites.
    const QList<SiteMove> moves {
        { QStringLiteral("ab.test"),
            { { QStringLiteral("百度收录"), QStringLiteral("1,200"), QStringLiteral("800") },
                { QStringLiteral("AlexaRank"), QStringLiteral("1,000"), QStringLiteral("5,000") } } },
        { QStringLiteral("cd.test"),
            { { QStringLiteral("PageRank"), QStringLiteral("3"), QStringLiteral("4") } } },
    };
    const auto content = movesAlert(moves, MoveRule::All);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->text,
        QStringLiteral("Marovia 批量查询：2 个站点有变化\n"
                       "ab.test：百度收录 1,200 → 800，AlexaRank 1,000 → 5,000\n"
                       "cd.test：PageRank 3 → 4"));
    EXPECT_EQ(content->moves.size(), 2);
}

TEST(MoveMessage, NothingIsSentWhenTheRuleLeavesNoMove)
{
    const QList<SiteMove> moves { { QStringLiteral("cd.test"),
        { { QStringLiteral("PageRank"), QStringLiteral("3"), QStringLiteral("4") } } } };
    // PageRank going from 3 to 4 is an improvement, so Worse filters out the one site. The second
    // check reaches the same empty result from an empty list, even under All.
    EXPECT_FALSE(movesAlert(moves, MoveRule::Worse).has_value());
    EXPECT_FALSE(movesAlert({}, MoveRule::All).has_value());
}

TEST(MoveMessage, RuleKeysReadBack)
{
    for (const MoveRule rule : kMoveRules)
        EXPECT_EQ(ruleFromKey(ruleKey(rule)), rule);
    EXPECT_FALSE(ruleFromKey(QStringLiteral("some")).has_value());
}

} // namespace
