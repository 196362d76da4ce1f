// The saved pages of today's set (indexed, empty, verification, changed) for each engine's
// lookups, each with what it must give: its value, or its reason.

#include "lookups/sources/verdicts.h"
#include "support/todaypages.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace marovia::lookups;

namespace {

// MAROVIA_TODAY_PAGES must expand to a string literal, since QStringLiteral takes nothing else.
const QString kPagesFolder = QStringLiteral(MAROVIA_TODAY_PAGES);
// Each name is the part of a page's file name before the hyphen. Its beginning also picks the
// engine in engineVerdicts, so a lookup whose name starts differently would get no phrases there.
const QStringList kLookups = { QStringLiteral("BaiduSiteCount"), QStringLiteral("BaiduDomainCount"),
    QStringLiteral("GoogleSiteCount"), QStringLiteral("GoogleLinkCount"), QStringLiteral("SogouSiteCount"),
    QStringLiteral("SogouLinkCount"), QStringLiteral("BingSiteCount"), QStringLiteral("BingLinkCount") };
const QStringList kKinds = { QStringLiteral("indexed"), QStringLiteral("empty"),
    QStringLiteral("verification"), QStringLiteral("changed") };

using marovia::testing::SavedPage;

std::vector<SavedPage> expectedRows()
{
    return marovia::testing::savedPages(kPagesFolder);
}

// A file that can't be opened gives the same empty text as an empty file, so the caller has to
// check for empty text before it classifies.
QString pageText(const std::string& page)
{
    QFile file(kPagesFolder + QLatin1Char('/') + QString::fromStdString(page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Both the expectation rows and the files on disk must equal the full product of lookups and
// kinds, 8 × 4 = 32 names. Neither list is stripped of duplicates, so a row entered twice fails as
// surely as a missing one.
TEST(TodayPages, EveryLookupHasItsFourPagesAndEachPageItsExpectation)
{
    QStringList expected;
    for (const SavedPage& row : expectedRows())
        expected << QString::fromStdString(row.file);
    QStringList wanted;
    for (const QString& lookup : kLookups)
        for (const QString& kind : kKinds)
            wanted << lookup + QLatin1Char('-') + kind + QStringLiteral(".html");
    // The rows may come in any order, so both lists are sorted first. The folder listing below
    // needs no sort because QDir::Name already orders it.
    wanted.sort();
    expected.sort();
    EXPECT_EQ(expected.join(u' ').toStdString(), wanted.join(u' ').toStdString());
    const QStringList pages
        = QDir(kPagesFolder).entryList({ QStringLiteral("*.html") }, QDir::Files, QDir::Name);
    EXPECT_EQ(pages.join(u' ').toStdString(), wanted.join(u' ').toStdString());
}

// Each engine's verdicts in today's set.
Verdicts engineVerdicts(const std::string& page)
{
    Verdicts verdicts;
    // The two statuses hold for all engines. The pages are classified with status 200, so here
    // they merely must not get in the way.
    verdicts.blockedStatuses = { 403, 429 };
    if (page.starts_with("Baidu")) {
        verdicts.zeroPhrases = { QStringLiteral("抱歉，没有找到与"), QStringLiteral("很抱歉，没有找到") };
        verdicts.blockedLocations = { QStringLiteral("wappass.baidu.com") };
        verdicts.blockedPhrases = { QStringLiteral("百度安全验证") };
    } else if (page.starts_with("Sogou")) {
        verdicts.zeroPhrases = { QStringLiteral("抱歉，没有找到与") };
        verdicts.blockedLocations = { QStringLiteral("/antispider") };
        verdicts.blockedPhrases = { QStringLiteral("请输入验证码") };
    } else if (page.starts_with("Bing")) {
        verdicts.zeroPhrases = { QStringLiteral("没有与此相关的结果") };
        verdicts.blockedPhrases = { QStringLiteral("请验证你是真人") };
    } else if (page.starts_with("Google")) {
        verdicts.zeroPhrases = { QStringLiteral("找不到和您查询的") };
        verdicts.blockedLocations = { QStringLiteral("/sorry") };
        verdicts.blockedPhrases = { QStringLiteral("存在异常流量") };
    }
    return verdicts;
}

class TodayPage : public testing::TestWithParam<SavedPage> { };

// A counted page has its markers; the others have none.
TEST_P(TodayPage, ItsVerdictIsTheExpectedOne)
{
    const SavedPage& row = GetParam();
    const QString text = pageText(row.file);
    ASSERT_FALSE(text.isEmpty()) << row.file;
    // Stands in for the scrape's marker search: no reason and the value "1,230" give true, while
    // "0" or a page with a reason gives false.
    const bool counted = row.reason.isEmpty() && row.value != QLatin1String("0");
    // Status 200 and an empty location leave the page text as the sole ground for a Blocked or
    // Zero verdict.
    const Verdict verdict = classify(engineVerdicts(row.file), { 200, QString(), text, counted });
    if (row.reason.startsWith(QStringLiteral("被拦截"))) {
        EXPECT_EQ(verdict.kind, VerdictKind::Blocked);
        EXPECT_EQ(verdict.reason.toStdString(), row.reason.toStdString());
    } else {
        // A changed page has a reason, but not a blocked one, and no marker. It must come out as
        // Count with an empty reason, because classify leaves such a page to the scrape. Zero is
        // expected just for value "0" without a reason.
        EXPECT_EQ(verdict.kind, row.reason.isEmpty() && !counted ? VerdictKind::Zero : VerdictKind::Count);
        EXPECT_TRUE(verdict.reason.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saved, TodayPage, testing::ValuesIn(expectedRows()), [](const testing::TestParamInfo<SavedPage>& row) {
        // gtest allows letters, digits and underscores in a parameter name, so
        // "BaiduSiteCount-indexed.html" becomes "BaiduSiteCount_indexed".
        std::string name = row.param.file.substr(0, row.param.file.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
