// Shards of the batch's list: every site in exactly one shard, a site's shard fixed by
// its name alone, the same on every machine.

#include "watch/shard.h"

#include <gtest/gtest.h>

#include <map>

using namespace marovia::watch;

namespace {

// The numbers start at first, so numberedSites(0, 100) is exactly the beginning of
// numberedSites(0, 400). The test with added sites relies on that.
QStringList numberedSites(int first, int count)
{
    QStringList sites;
    for (int i = first; i < first + count; ++i)
        sites << QStringLiteral("site%1.test").arg(i);
    return sites;
}

TEST(Shard, FourShardsOfAHundredTakeEverySiteOnce)
{
    const QStringList sites = numberedSites(0, 100);
    std::map<QString, int> taken;
    // Shards are numbered from 1 to the count, as in the text form "1/4".
    for (int k = 1; k <= 4; ++k) {
        const QStringList part = sitesInShard(sites, { k, 4 });
        // A shard far from a quarter means the hash does not spread the names.
        EXPECT_GE(part.size(), 10) << "shard " << k;
        for (const QString& site : part)
            ++taken[site];
    }
    // A hundred keys show that no site was missed; the loop below shows that none was taken twice.
    ASSERT_EQ(taken.size(), 100u);
    for (const auto& [site, times] : taken)
        EXPECT_EQ(times, 1) << site.toStdString();
}

TEST(Shard, ASiteKeepsItsShardWhenOtherSitesAreAdded)
{
    // The count stays at 4 while the list grows from 100 to 400 sites, so each small shard must
    // lie wholly inside the large shard of the same number.
    const QStringList before = numberedSites(0, 100);
    const QStringList after = numberedSites(0, 400);
    for (int k = 1; k <= 4; ++k) {
        const QStringList small = sitesInShard(before, { k, 4 });
        const QStringList large = sitesInShard(after, { k, 4 });
        for (const QString& site : small)
            EXPECT_TRUE(large.contains(site)) << site.toStdString() << " left shard " << k;
    }
}

// If two machines computed different hashes, they would split one list differently, and a site
// could be run twice or not at all. The second name has letters outside ASCII, so a change in how
// the name is turned into bytes shows too.
TEST(Shard, TheHashIsTheSameInEveryProcess)
{
    // Fixed values: a process seed or another machine's byte order would change them.
    EXPECT_EQ(stableSiteHash(QStringLiteral("ab.test")), 1352992013859881645ULL);
    EXPECT_EQ(stableSiteHash(QStringLiteral("例子.中国")), 8145188222172725602ULL);
}

TEST(Shard, CaseAndSurroundingBlanksDoNotMoveASite)
{
    EXPECT_EQ(shardOf(QStringLiteral(" AB.Test "), 7), shardOf(QStringLiteral("ab.test"), 7));
}

TEST(Shard, OneShardTakesEverything)
{
    const QStringList sites = numberedSites(0, 20);
    // List equality also checks that the sites keep their order.
    EXPECT_EQ(sitesInShard(sites, { 1, 1 }), sites);
}

struct ShardText {
    const char* name;
    const char* text;
    std::optional<Shard> expected;
};

class ShardParsing : public ::testing::TestWithParam<ShardText> { };

TEST_P(ShardParsing, ReadsKOfN)
{
    const auto parsed = parseShard(QString::fromUtf8(GetParam().text));
    // Must be an ASSERT: the lines below read the expected shard, which is there only when both
    // sides agree.
    ASSERT_EQ(parsed.has_value(), GetParam().expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->index, GetParam().expected->index);
        EXPECT_EQ(parsed->count, GetParam().expected->count);
    }
}

// A valid text has 1 <= k <= n, with blanks allowed around it. "1/0" fails because no index fits a
// count of zero.
INSTANTIATE_TEST_SUITE_P(Texts, ShardParsing,
    ::testing::Values(ShardText { "first", "1/4", Shard { 1, 4 } },
        ShardText { "last", "4/4", Shard { 4, 4 } }, ShardText { "blanksAround", " 2/3 ", Shard { 2, 3 } },
        ShardText { "zeroIndex", "0/4", std::nullopt }, ShardText { "indexOverCount", "5/4", std::nullopt },
        ShardText { "zeroCount", "1/0", std::nullopt }, ShardText { "negative", "-1/4", std::nullopt },
        ShardText { "noSlash", "14", std::nullopt }, ShardText { "words", "a/b", std::nullopt },
        ShardText { "empty", "", std::nullopt }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
