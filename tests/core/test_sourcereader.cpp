// Source files: the built-in sets, the messages of broken files, a user's file on top of a set.

#include "lookups/sources/builtinsources.h"
#include "lookups/sources/lookuprunner.h"
#include "lookups/sources/sourcereader.h"
#include "lookups/sourcetable.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::lookups;

namespace {

// A file that won't open gives a recorded failure and empty bytes, not an early exit. ASSERT_TRUE
// can't be used here because it returns without a value. The caller then fails a second time when
// it tries to read the empty text.
QByteArray resourceBytes(const char* path)
{
    QFile file(QString::fromLatin1(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// Turns plain texts into cleaning steps with no replacement, the form in which a step deletes its
// text. The order of the arguments is kept, and it matters because the tests compare whole lists:
// the same texts in another order count as a difference.
QList<CleanStep> removals(std::initializer_list<const char16_t*> texts)
{
    QList<CleanStep> steps;
    for (const char16_t* text : texts)
        steps.append({ QString::fromUtf16(text), std::nullopt });
    return steps;
}

// The lookups as the program asked them before they were data: host setting, target,
// user agent, decoding, read time-out, redirects, messages after, markers, cleaning, number.
struct ExpectedLookup {
    // Used twice: as the key passed to find() and as the suffix of the test name. It must
    // therefore match the set's spelling exactly and be a valid gtest name without spaces or
    // punctuation.
    const char* id;
    // The name of a host setting, such as baiduHost, and not an address.
    // ABuiltInSetNamesOnlyHostSettings below shows that a built-in set with a real address here is
    // refused.
    const char* host;
    // The template as written in the set, with {site} still unfilled. The comparison is made
    // before any request is built, so these rows say nothing about how a site name is encoded.
    const char16_t* target;
    // Empty, written {} in the rows, means the definition sets no user agent of its own.
    // GetPageRank is the one row with a value.
    std::optional<QString> userAgent;
    net::Decoding decoding;
    // Empty means the definition names no time-out. This differs from zero, which would be a
    // value; a user's file accepts 100 to 120000 or null.
    std::optional<int> readTimeoutMs;
    RedirectRule redirects;
    // False for BaiduSiteCount and GetPageRank, true in the other rows. Copying a neighbouring row
    // to make a new one can easily carry the wrong value along.
    bool processMessagesAfter;
    // Opening and closing are literal text and not patterns. The cleaning lists are written for a
    // cut that still holds its markers: on 找到相关网页约1,230篇 the steps take away the opening, 约, 篇 and
    // the comma, which leaves 1230.
    const char16_t* opening;
    const char16_t* closing;
    // The steps in order, since both the texts and their sequence are compared. A step with a
    // second text replaces instead of deleting; GetChinaRank has the one such step in these rows.
    QList<CleanStep> clean;
    NumberReading number;
};

// Shared by the opening marker and the first cleaning step of GetChinaRank. The two must stay
// identical, or the marker would be found on the page and then left standing in front of the rank.
constexpr char16_t kChinaRankOpening[]
    = u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">";

// One row per lookup, 18 in all. Some rows differ in a single place: YahooSiteCount and
// YahooLinkCount share their markers and differ in target and name, while SogouLinkCount and
// GetSogouRank ask the same target and cut different parts of the answer. GetAlexaRank and
// GetChinaRank close on a bare > and so have to clean away the rest of the tag, /> in one and
// </span> in the other. GetChinaRank's list is joined from three pieces so that its replacement
// stands between the tag removals and the comma.
const ExpectedLookup kProgramLookups[] = {
    { "BaiduSiteCount", "baiduHost", u"/s?wd=site:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, false, u"找到相关网页", u"篇", removals({ u"找到相关网页", u"约", u"篇", u"," }),
        NumberReading::Text },
    { "BaiduDomainCount", "baiduHost", u"/s?wd=domain:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"找到相关网页", u"篇", removals({ u"找到相关网页", u"约", u"篇", u"," }),
        NumberReading::Text },
    { "GoogleSiteCount", "googleHost", u"/search?hl=zh-CN&q=site:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"获得约 <b>", u"</b> ", removals({ u"获得约 <b>", u"</b> ", u"," }),
        NumberReading::Text },
    { "GoogleLinkCount", "googleHost", u"/search?hl=zh-CN&q=link:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"有 <b>", u"</b> ", removals({ u"有 <b>", u"</b> ", u"," }),
        NumberReading::Text },
    { "YahooSiteCount", "yahooHost", u"/search?p={site}", {}, net::Decoding::Declared, {}, RedirectRule::None,
        true, u"共 <strong>", u"</strong> 条", removals({ u"共 <strong>", u"</strong> 条", u"," }),
        NumberReading::Text },
    { "YahooLinkCount", "yahooHost", u"/search?p={site}&bwm=i", {}, net::Decoding::Declared, {},
        RedirectRule::None, true, u"共 <strong>", u"</strong> 条",
        removals({ u"共 <strong>", u"</strong> 条", u"," }), NumberReading::Text },
    { "SogouSiteCount", "sogouHost", u"/web?query=site:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"<span>找到 ", u" <!--", removals({ u"<span>找到 ", u" <!--", u"," }),
        NumberReading::Text },
    { "SogouLinkCount", "sogouHost", u"/web?query=link:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"<span>找到 ", u" <!--", removals({ u"<span>找到 ", u" <!--", u"," }),
        NumberReading::Text },
    { "SosoSiteCount", "sosoHost", u"/q?pid=s.idx&w=site:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"搜索到约", u"项结果", removals({ u"搜索到约", u"项结果", u" ", u"," }),
        NumberReading::Text },
    { "SosoLinkCount", "sosoHost", u"/q?pid=s.idx&w=link:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"搜索到约", u"项结果", removals({ u"搜索到约", u"项结果", u" ", u"," }),
        NumberReading::Text },
    { "YoudaoSiteCount", "youdaoHost", u"/search?q=site:{site}", {}, net::Decoding::Declared, {},
        RedirectRule::None, true, u"RESULT_NO=", u" DURATION=",
        removals({ u"RESULT_NO=", u" DURATION=", u"," }), NumberReading::Text },
    { "YoudaoLinkCount", "youdaoHost", u"/search?q=inlink:{site}", {}, net::Decoding::Declared, {},
        RedirectRule::None, true, u"RESULT_NO=", u" DURATION=",
        removals({ u"RESULT_NO=", u" DURATION=", u"," }), NumberReading::Text },
    { "BingSiteCount", "bingHost", u"/search?q=site:{site}", {}, net::Decoding::Declared, {},
        RedirectRule::None, true, u"条结果，共 ", u" 条", removals({ u"条结果，共 ", u" 条", u" ", u"," }),
        NumberReading::Text },
    { "BingLinkCount", "bingHost", u"/search?q=link:{site}", {}, net::Decoding::Declared, {},
        RedirectRule::None, true, u"条结果，共 ", u" 条", removals({ u"条结果，共 ", u" 条", u" ", u"," }),
        NumberReading::Text },
    { "GetPageRank", "makerHost", u"/pr/?domain={site}", QStringLiteral("default"), net::Decoding::Declared,
        1000, RedirectRule::None, false, u"<strong>", u"</strong>", removals({ u"<strong>", u"</strong>" }),
        NumberReading::TrimmedNonNegativeInt32 },
    { "GetSogouRank", "sogouHost", u"/web?query=link:{site}", {}, net::Decoding::CodePage, {},
        RedirectRule::None, true, u"搜狗评级:", u"/100", removals({ u"搜狗评级:", u"/100", u"," }),
        NumberReading::Int32 },
    { "GetAlexaRank", "alexaHost", u"/data/{alexaAccessId}?cli=10&dat=s&ver=7.0&url={site}", {},
        net::Decoding::Declared, 1000, RedirectRule::Follow, true, u"<REACH RANK=", u">",
        removals({ u"<REACH RANK=", u"\"", u"/>" }), NumberReading::Text },
    { "GetChinaRank", "chinaRankHost", u"/overview/Info.do?url={site}", {}, net::Decoding::CodePage, 2000,
        RedirectRule::Follow, true, kChinaRankOpening, u">",
        removals({ kChinaRankOpening, u"</span>" })
            + QList<CleanStep> { { QStringLiteral("子网站不参与综合排名"),
                QStringLiteral("子网站不参与排名") } }
            + removals({ u"," }),
        NumberReading::Text },
};

// Each row becomes a test of its own, so a wrong definition fails under its lookup's name and the
// other rows still run.
class DescribedSetTest : public ::testing::TestWithParam<ExpectedLookup> { };

// Compares field by field with EXPECT, so one run shows every difference in a definition. A new
// field in SourceDefinition is not covered until it gets a line here.
TEST_P(DescribedSetTest, DefinesTheLookupAsTheProgramAskedIt)
{
    const ExpectedLookup& e = GetParam();
    // The returned set is not held in a variable, yet d is used to the end of the test. This
    // relies on the set outliving the call.
    const SourceDefinition* d = describedSources()->find(QString::fromLatin1(e.id));
    // Has to be ASSERT: find() gives null for an id the set lacks, and every line below
    // dereferences d.
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->retired);
    EXPECT_EQ(d->request.host, QLatin1String(e.host));
    // Plain http holds for all 18 rows, which is why the table has no column for the scheme.
    EXPECT_EQ(d->request.scheme, QLatin1String("http"));
    EXPECT_EQ(d->request.target, QString::fromUtf16(e.target));
    EXPECT_EQ(d->request.userAgent, e.userAgent);
    EXPECT_TRUE(d->request.headers.isEmpty());
    EXPECT_EQ(d->request.decoding, e.decoding);
    EXPECT_EQ(d->request.readTimeoutMs, e.readTimeoutMs);
    EXPECT_EQ(d->request.redirects, e.redirects);
    EXPECT_EQ(d->request.processMessagesAfter, e.processMessagesAfter);
    EXPECT_EQ(d->scrape.opening, QString::fromUtf16(e.opening));
    EXPECT_EQ(d->scrape.closing, QString::fromUtf16(e.closing));
    EXPECT_EQ(d->scrape.clean, e.clean);
    EXPECT_EQ(d->scrape.number, e.number);
    EXPECT_TRUE(d->scrape.alternatives.isEmpty());
    // Nothing may turn a page the program read into a zero or a block.
    EXPECT_TRUE(d->verdicts.zeroPhrases.isEmpty());
    // blockedLocations is deliberately absent from these checks, because the Baidu, Google and
    // Sogou definitions do carry one. TellsTheVerificationRedirectsApart checks those.
    EXPECT_TRUE(d->verdicts.blockedPhrases.isEmpty());
    EXPECT_TRUE(d->verdicts.blockedStatuses.isEmpty());
    // An optional length with no value, so no page counts as blocked for being short.
    EXPECT_FALSE(d->verdicts.blockedShorterThan);
}

// The id alone names the test, and gtest demands unique names within a suite. A second row for the
// same lookup would need an index in the name, as the page tests further down have.
INSTANTIATE_TEST_SUITE_P(Lookups, DescribedSetTest, ::testing::ValuesIn(kProgramLookups),
    [](const auto& row) { return row.param.id; });

// Both checks are needed. The size alone would accept a misspelt id in place of a right one, and
// the loop alone would accept an extra lookup that the source table doesn't know.
TEST(DescribedSet, HasEveryLookupOfTheSourceTableAndNoOther)
{
    const SourceSet& set = *describedSources();
    EXPECT_EQ(set.lookups.size(), std::size_t(kLookupCount));
    for (const SourceRow& row : sourceTable())
        EXPECT_NE(set.find(row.id.toString()), nullptr) << row.id.toString().toStdString();
    // The name is compared literally, so renaming the set in its resource file means changing this
    // line too.
    EXPECT_EQ(set.name, QStringLiteral("程序原有数据源"));
    EXPECT_FALSE(set.experimental);
}

// The lists are compared whole, so an added second location fails here as well. The entries are
// fragments of a redirect's target: a host name for Baidu, the start of a path for Sogou and
// Google.
TEST(DescribedSet, TellsTheVerificationRedirectsApart)
{
    const SourceSet& set = *describedSources();
    const QStringList baidu { QStringLiteral("wappass.baidu.com") };
    const QStringList sogou { QStringLiteral("/antispider") };
    const QStringList google { QStringLiteral("/sorry") };
    EXPECT_EQ(set.find(QStringLiteral("BaiduSiteCount"))->verdicts.blockedLocations, baidu);
    EXPECT_EQ(set.find(QStringLiteral("BaiduDomainCount"))->verdicts.blockedLocations, baidu);
    EXPECT_EQ(set.find(QStringLiteral("SogouSiteCount"))->verdicts.blockedLocations, sogou);
    EXPECT_EQ(set.find(QStringLiteral("SogouLinkCount"))->verdicts.blockedLocations, sogou);
    // The rank is asked from the same host as the two Sogou counts, so it meets the same
    // verification page and needs the same entry.
    EXPECT_EQ(set.find(QStringLiteral("GetSogouRank"))->verdicts.blockedLocations, sogou);
    EXPECT_EQ(set.find(QStringLiteral("GoogleSiteCount"))->verdicts.blockedLocations, google);
    EXPECT_EQ(set.find(QStringLiteral("GoogleLinkCount"))->verdicts.blockedLocations, google);
    // A sample of lookups without a verification redirect. An entry copied to one of them by
    // mistake would show up here.
    for (const char* id : { "YahooSiteCount", "BingLinkCount", "GetPageRank", "GetChinaRank" })
        EXPECT_TRUE(set.find(QString::fromLatin1(id))->verdicts.blockedLocations.isEmpty()) << id;
}

// Splits the set in two: eight live lookups and ten retired ones, together the 18 of the source
// table. Moving a lookup from one group to the other means moving its id between the two loops.
TEST(TodaySet, AsksTheLiveEnginesAsABrowserDoesAndRetiresTheGoneServices)
{
    const SourceSet& set = *todaySources();
    EXPECT_TRUE(set.experimental);
    // An exact text comparison, so a new date in the resource file must be repeated here.
    EXPECT_EQ(set.written, QStringLiteral("2026-12-21"));
    // Retired lookups stay in the set as definitions with a flag. Deleting one instead would break
    // this count and leave find() returning null for its id.
    EXPECT_EQ(set.lookups.size(), std::size_t(kLookupCount));
    // A list of pairs and not a map, because headers keep the order in which they were written.
    // The comparison below therefore also fails on an extra header.
    const QList<QPair<QString, QString>> language { { QStringLiteral("Accept-Language"),
        QStringLiteral("zh-CN,zh;q=0.9") } };
    for (const char* id : { "BaiduSiteCount", "BaiduDomainCount", "GoogleSiteCount", "GoogleLinkCount",
             "SogouSiteCount", "SogouLinkCount", "BingSiteCount", "BingLinkCount" }) {
        const SourceDefinition& d = *set.find(QString::fromLatin1(id));
        EXPECT_FALSE(d.retired) << id;
        EXPECT_EQ(d.request.scheme, QStringLiteral("https")) << id;
        // Stops the test before the arrow operator is applied to an empty optional in the next
        // checks.
        ASSERT_TRUE(d.request.userAgent) << id;
        // Only the start and the browser token are fixed, so the version numbers in the resource
        // can move on without a change here.
        EXPECT_TRUE(
            d.request.userAgent->startsWith(QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64)")));
        EXPECT_TRUE(d.request.userAgent->contains(QStringLiteral(" Chrome/")));
        EXPECT_EQ(d.request.headers, language) << id;
        // The described set uses None for these eight lookups. Here a redirect may be followed as
        // long as it stays on the host that was asked.
        EXPECT_EQ(d.request.redirects, RedirectRule::SameHost) << id;
        // Count copes with how the pages write large numbers: 1,234 becomes 1234, and in the query
        // run's tests 1.2万 becomes 12000. With Text, the separators would have to be removed by
        // cleaning steps.
        EXPECT_EQ(d.scrape.number, NumberReading::Count) << id;
        EXPECT_FALSE(d.verdicts.blockedStatuses.isEmpty()) << id;
    }
    // Only the flag is checked for these ten. What else their definitions hold is left open.
    for (const char* id :
        { "YahooSiteCount", "YahooLinkCount", "SosoSiteCount", "SosoLinkCount", "YoudaoSiteCount",
            "YoudaoLinkCount", "GetPageRank", "GetSogouRank", "GetAlexaRank", "GetChinaRank" })
        EXPECT_TRUE(set.find(QString::fromLatin1(id))->retired) << id;
    const SourceDefinition& baidu = *set.find(QStringLiteral("BaiduSiteCount"));
    // contains() instead of equality: further locations and phrases may be added to the set
    // without breaking the test, but these must not disappear.
    EXPECT_TRUE(baidu.verdicts.blockedLocations.contains(QStringLiteral("wappass.baidu.com")));
    EXPECT_TRUE(baidu.verdicts.blockedPhrases.contains(QStringLiteral("百度安全验证")));
    const SourceDefinition& sogou = *set.find(QStringLiteral("SogouSiteCount"));
    EXPECT_TRUE(sogou.verdicts.blockedLocations.contains(QStringLiteral("/antispider")));
    EXPECT_TRUE(sogou.verdicts.blockedPhrases.contains(QStringLiteral("请输入验证码")));
    EXPECT_TRUE(set.find(QStringLiteral("GoogleSiteCount"))
                    ->verdicts.blockedLocations.contains(QStringLiteral("/sorry")));
}

// The markers of today's pages, each on a page of its kind.
struct TodayPage {
    // May repeat, since one definition can have to read several wordings. BaiduSiteCount has two
    // rows.
    const char* id;
    const char16_t* page;
    // The number as scrapePage returns it, still text but without separators. The markup around it
    // is not part of it.
    const char16_t* span;
};

// The two BaiduSiteCount pages word the count differently, and the same definition must read both:
// 共有 1,234 个网页 gives 1234, and 相关结果约5,600个 gives 5600. Some rows have spaces around the digits and
// some don't, so a marker in the set that insists on a space would fail one of them.
const TodayPage kTodayPages[] = {
    { "BaiduSiteCount", u"<b>该网站共有 1,234 个网页被百度收录</b>", u"1234" },
    { "BaiduSiteCount", u"百度为您找到相关结果约5,600个", u"5600" },
    { "BaiduDomainCount", u"百度为您找到相关结果约5,600个", u"5600" },
    { "SogouSiteCount", u"找到约2,000条结果", u"2000" },
    { "SogouLinkCount", u"找到约30条结果", u"30" },
    { "BingSiteCount", u"约 900 个结果", u"900" },
    { "BingLinkCount", u"约 1,200 个结果", u"1200" },
};

class TodayPageTest : public ::testing::TestWithParam<TodayPage> { };

// Calls the scraper directly on decoded text. Fetching, decoding and the verdicts on blocked or
// zero pages play no part, so a failure here points at the markers or the number reading.
TEST_P(TodayPageTest, FindsTheCount)
{
    const SourceDefinition& d = *todaySources()->find(QString::fromLatin1(GetParam().id));
    EXPECT_EQ(scrapePage(d.scrape, QString::fromUtf16(GetParam().page)), QString::fromUtf16(GetParam().span));
}

// The row index is added because BaiduSiteCount occurs twice; the names become BaiduSiteCount_0
// and BaiduSiteCount_1. Without it gtest would reject the duplicate.
INSTANTIATE_TEST_SUITE_P(Pages, TodayPageTest, ::testing::ValuesIn(kTodayPages),
    [](const auto& row) { return std::string(row.param.id) + "_" + std::to_string(row.index); });

// A broken user file: its one message, and the set left as it was.
struct BadFile {
    // Becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // The line breaks inside the text are part of the case: they decide the line number the
    // message must give. Reformatting a text changes the expected result.
    const char* text;
    // The complete message: file name, line, the path to the key, then the problem. Wording,
    // punctuation and quotes are all compared.
    const char16_t* message;
};

const BadFile kBadFiles[] = {
    { "NotJson", "{\"format\": 1,\n \"lookups\": {\n  \"BaiduSiteCount\" {}}}",
        u"sources.json 第 3 行：不是有效的 JSON（键后缺少冒号）" },
    { "NotAnObject", "[1, 2]", u"sources.json 第 1 行：应为对象（{…}）" },
    { "NoFormat", "{\"lookups\": {}}", u"sources.json 第 1 行：format：缺少这个键" },
    { "OtherFormat", "{\n\"format\": 2}", u"sources.json 第 2 行：format：只能是 1" },
    { "UnknownTopKey", "{\"format\": 1,\n\"lookup\": {}}", u"sources.json 第 2 行：lookup：未知的键" },
    { "UnknownLookup", "{\"format\": 1, \"lookups\": {\n\"BaiduCount\": {}}}",
        u"sources.json 第 2 行：lookups.BaiduCount：未知的查询" },
    { "UnknownRequestKey",
        "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\"request\": {\n\"shceme\": \"https\"}}}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount.request.shceme：未知的键" },
    { "LookupNotAnObject", "{\"format\": 1, \"lookups\": {\n\"BaiduSiteCount\": true}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount：应为对象（{…}）" },
    { "RetiredNotABool", "{\"format\": 1, \"lookups\": {\"YahooSiteCount\": {\n\"retired\": \"yes\"}}}",
        u"sources.json 第 2 行：lookups.YahooSiteCount.retired：应为 true 或 false" },
    { "HostNotAText", "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\"request\": {\n\"host\": 8443}}}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount.request.host：应为文本" },
    { "OtherScheme",
        "{\"format\": 1,\n\"lookups\": {\n\"BaiduSiteCount\": {\n\"request\": {\n\"host\": \"baiduHost\",\n\n"
        "\"scheme\": \"ftp\"}}}}",
        u"sources.json 第 7 行：lookups.BaiduSiteCount.request.scheme：只能是 \"http\" 或 \"https\"" },
    { "TargetWithoutSite",
        "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\"request\": {\n\"target\": \"/s?wd=site:\"}}}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount.request.target：必须包含 {site}" },
    { "TargetWithOtherVariable",
        "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\"request\": {\n\"target\": "
        "\"/s?wd={site}&{page}\"}}}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount.request.target：只能用 {site} 和 {alexaAccessId} "
        u"两个变量" },
    { "TimeOutTooShort",
        "{\"format\": 1, \"lookups\": {\"GetPageRank\": {\"request\": {\n\"readTimeoutMs\": 99}}}}",
        u"sources.json 第 2 行：lookups.GetPageRank.request.readTimeoutMs：应在 100 到 120000 毫秒之间，或为 "
        u"null" },
    { "TimeOutTooLong",
        "{\"format\": 1, \"lookups\": {\"GetPageRank\": {\"request\": {\n\"readTimeoutMs\": 120001}}}}",
        u"sources.json 第 2 行：lookups.GetPageRank.request.readTimeoutMs：应在 100 到 120000 毫秒之间，或为 "
        u"null" },
    { "TimeOutNotWhole",
        "{\"format\": 1, \"lookups\": {\"GetPageRank\": {\"request\": {\n\"readTimeoutMs\": 1500.5}}}}",
        u"sources.json 第 2 行：lookups.GetPageRank.request.readTimeoutMs：应为整数" },
    { "UnknownDecoding",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\n\"decoding\": \"gbk\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.request.decoding：只能是 \"codepage\"、\"declared\" 或 "
        u"\"utf-8\"" },
    { "UnknownRedirects",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\n\"redirects\": \"always\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.request.redirects：只能是 \"none\"、\"follow\" 或 "
        u"\"sameHost\"" },
    { "UnknownNumber",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\n\"number\": \"float\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.number：只能是 \"text\"、\"int32\"、"
        u"\"trimmedNonNegativeInt32\" 或 \"count\"" },
    { "EmptyOpening",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\n\"opening\": \"\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.opening：不能为空" },
    { "EmptyClosing",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\n\"closing\": \"\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.closing：不能为空" },
    { "EmptyCleanText",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\"clean\": [\n\"约\",\n\"\"]}}}}",
        u"sources.json 第 3 行：lookups.BingSiteCount.scrape.clean[1]：不能为空" },
    { "EmptyReplacedText",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\"clean\": [\n{\"replace\": \"\", "
        "\"with\": "
        "\"x\"}]}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.clean[0].replace：不能为空" },
    { "ReplaceWithoutWith",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\"clean\": [\n{\"replace\": "
        "\"a\"}]}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.clean[0].with：缺少这个键" },
    { "CleanNotAList",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"scrape\": {\n\"clean\": \",\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.scrape.clean：应为列表（[…]）" },
    { "EmptyZeroPhrase",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"verdicts\": {\"zero\": [\n\"\"]}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.verdicts.zero[0]：不能为空" },
    { "StatusOutOfRange",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"verdicts\": {\"blocked\": {\"statuses\": [403,\n"
        "4290]}}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.verdicts.blocked.statuses[1]：应为 100 到 599 "
        u"的状态码" },
    { "HeaderWithLineBreak",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\"headers\": {\n\"X-A\": "
        "\"1\\r\\nX-B: "
        "2\"}}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.request.headers.X-A：不能含换行" },
    { "HeaderTheFetchSends",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\"headers\": {\n\"host\": "
        "\"a\"}}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.request.headers.host：由程序自己发送，不能在这里设置" },
    { "UserAgentWithLineBreak",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\n\"userAgent\": \"a\\nb\"}}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.request.userAgent：不能含换行" },
    { "DuplicateKey",
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"retired\": true,\n\"retired\": false}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.retired：重复的键" },
    { "EmptyKey", "{\"format\": 1,\n\"\": {}}", u"sources.json 第 2 行：[\"\"]：未知的键" },
    { "DottedKey", "{\"format\": 1, \"lookups\": {\"BaiduSiteCount\": {\n\"request.host\": \"x\"}}}",
        u"sources.json 第 2 行：lookups.BaiduSiteCount[\"request.host\"]：未知的键" },
    { "KeyWithEscapes",
        "{\"format\": 1, \"lookups\": {\"Bing\\u0053iteCount\": {\n\"ret\\u00efred\": true}}}",
        u"sources.json 第 2 行：lookups.BingSiteCount.retïred：未知的键" },
};

class BadFileTest : public ::testing::TestWithParam<BadFile> { };

// The whole error list is compared with a list of one, so a follow-up error caused by the first
// problem also fails. The reader must therefore not go on to complain about what it has already
// refused.
TEST_P(BadFileTest, GivesItsOneMessageAndLeavesTheSetAsItWas)
{
    const SourceSet& base = *describedSources();
    const SourceReading reading = overrideSources(base, GetParam().text, QStringLiteral("sources.json"));
    EXPECT_EQ(reading.errors, QStringList { QString::fromUtf16(GetParam().message) });
    // The request of BaiduSiteCount and the time-out of GetPageRank stand for the whole set, as
    // several rows try to change exactly these. A half-applied file would show up here.
    EXPECT_EQ(reading.set.find(QStringLiteral("BaiduSiteCount"))->request,
        base.find(QStringLiteral("BaiduSiteCount"))->request);
    EXPECT_EQ(reading.set.find(QStringLiteral("GetPageRank"))->request.readTimeoutMs, 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest, ::testing::ValuesIn(kBadFiles), [](const auto& row) { return row.param.name; });

TEST(SourceReader, GivesOneMessagePerProblem)
{
    const SourceReading reading = overrideSources(*describedSources(),
        "{\"format\": 1, \"lookups\": {\"BingSiteCount\": {\"request\": {\n\"scheme\": \"ftp\",\n\"target\": "
        "\"/\"},\n"
        "\"colour\": 1}}}",
        QStringLiteral("my.json"));
    EXPECT_EQ(reading.errors,
        QStringList({ u"my.json 第 4 行：lookups.BingSiteCount.colour：未知的键"_qs,
            u"my.json 第 2 行：lookups.BingSiteCount.request.scheme：只能是 \"http\" 或 \"https\""_qs,
            u"my.json 第 3 行：lookups.BingSiteCount.request.target：必须包含 {site}"_qs }));
}

TEST(SourceReader, ABuiltInSetMustHoldEveryLookupAndKey)
{
    const SourceReading reading = readSourceSet(
        "{\"format\": 1, \"name\": \"x\", \"written\": \"\", \"experimental\": false, \"lookups\": {\n"
        "\"BaiduSiteCount\": {\"retired\": false}}}",
        QStringLiteral("set.json"));
    // contains() because the text lacks 17 of the 18 lookups and so gives many more messages than
    // the two picked out here.
    EXPECT_TRUE(reading.errors.contains(u"set.json 第 2 行：lookups.BaiduSiteCount.request：缺少这个键"_qs));
    EXPECT_TRUE(reading.errors.contains(u"set.json 第 1 行：lookups.GetChinaRank：缺少这个查询"_qs));
}

TEST(SourceReader, ABuiltInSetNamesOnlyHostSettings)
{
    // Starts from the real resource so that the host is the only thing wrong. A short handwritten
    // set would drown the message in errors about missing lookups.
    QByteArray text = resourceBytes(kDescribedSetFile);
    // Depends on the exact spelling in the resource, down to the single space after the colon. If
    // that changes, nothing is replaced and the test fails with no errors found. Both Bing lookups
    // are altered, hence two errors.
    text.replace("\"host\": \"bingHost\"", "\"host\": \"cn.bing.com\"");
    const SourceReading reading = readSourceSet(text, QStringLiteral("described.json"));
    // ASSERT guards front() below, which must not be called on an empty list.
    ASSERT_EQ(reading.errors.size(), 2);
    // Only the end of the message is compared, since the line number depends on the layout of the
    // resource file.
    EXPECT_TRUE(
        reading.errors.front().endsWith(u"lookups.BingSiteCount.request.host：不是主机设置的名称"_qs));
}

// Reads the files afresh and prints the reader's own messages on failure. When many tests of the
// sets fail at once, this one tells where the resource is broken.
TEST(SourceReader, TheBuiltInSetsRead)
{
    for (const char* path : { kDescribedSetFile, kTodaySetFile }) {
        const SourceReading reading = readSourceSet(resourceBytes(path), QString::fromLatin1(path));
        EXPECT_TRUE(reading.ok()) << path << ": " << reading.errors.join(u'\n').toStdString();
    }
}

TEST(SourceOverride, ReplacesOnlyTheKeysTheFileHolds)
{
    // Kept beside the result so that unchanged keys are compared with the set itself and not with
    // values repeated here.
    const SourceSet& base = *describedSources();
    const SourceReading reading = overrideSources(base,
        R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"scheme": "https", "host": "127.0.0.1:8443"},
            "scrape": {"clean": ["约", {"replace": "万", "with": "0000"}]}},
            "YahooSiteCount": {"retired": true}}})",
        QStringLiteral("sources.json"));
    ASSERT_TRUE(reading.ok()) << reading.errors.join(u'\n').toStdString();
    const SourceDefinition& baidu = *reading.set.find(QStringLiteral("BaiduSiteCount"));
    const SourceDefinition& was = *base.find(QStringLiteral("BaiduSiteCount"));
    EXPECT_EQ(baidu.request.scheme, QStringLiteral("https"));
    // An address with a port is allowed in a user's file, whereas a built-in set must name a host
    // setting.
    EXPECT_EQ(baidu.request.host, QStringLiteral("127.0.0.1:8443"));
    // Keys beside the replaced ones in the same request and scrape objects. They show that the
    // merge goes down to single keys and doesn't swap an object as a whole.
    EXPECT_EQ(baidu.request.target, was.request.target);
    EXPECT_EQ(baidu.request.decoding, was.request.decoding);
    EXPECT_EQ(baidu.scrape.opening, was.scrape.opening);
    // A list replaces the set's list as a whole.
    EXPECT_EQ(baidu.scrape.clean,
        (QList<CleanStep> {
            { QStringLiteral("约"), std::nullopt }, { QStringLiteral("万"), QStringLiteral("0000") } }));
    EXPECT_EQ(baidu.verdicts.blockedLocations, was.verdicts.blockedLocations);
    EXPECT_TRUE(reading.set.find(QStringLiteral("YahooSiteCount"))->retired);
    // The sibling lookup on the same host: retiring one Yahoo lookup must not touch the other.
    EXPECT_FALSE(reading.set.find(QStringLiteral("YahooLinkCount"))->retired);
    EXPECT_EQ(reading.set.name, base.name);
}

// Applies two files, the second on top of the first one's result. Z-Last comes before
// Accept-Language in the first, so sorting by name would be noticed.
TEST(SourceOverride, HeadersMergeByNameInTheOrderWritten)
{
    const SourceReading first = overrideSources(*describedSources(),
        R"({"format": 1, "lookups": {"BingSiteCount": {"request": {"headers": {"Z-Last": "1", "Accept-Language": "zh-CN"}}}}})",
        QStringLiteral("a.json"));
    ASSERT_TRUE(first.ok());
    const SourceReading second = overrideSources(first.set,
        R"({"format": 1, "lookups": {"BingSiteCount": {"request": {"headers": {"DNT": "1", "accept-language": "en"}}}}})",
        QStringLiteral("b.json"));
    ASSERT_TRUE(second.ok());
    // accept-language matches the existing Accept-Language without regard to case. It replaces the
    // value with en but keeps the first spelling and position, while the new DNT goes to the end.
    // Adding instead of replacing would leave the header in the list twice.
    const QList<QPair<QString, QString>> expected { { QStringLiteral("Z-Last"), QStringLiteral("1") },
        { QStringLiteral("Accept-Language"), QStringLiteral("en") },
        { QStringLiteral("DNT"), QStringLiteral("1") } };
    EXPECT_EQ(second.set.find(QStringLiteral("BingSiteCount"))->request.headers, expected);
}

TEST(SourceOverride, NullClearsAnOptionalValue)
{
    // GetPageRank goes from default and 1000 to nothing, and BingSiteCount from nothing to values.
    // The 100 is the lowest time-out accepted; NotJson's neighbour TimeOutTooShort shows 99
    // refused.
    const SourceReading reading = overrideSources(*describedSources(),
        R"({"format": 1, "lookups": {"GetPageRank": {"request": {"userAgent": null, "readTimeoutMs": null}},
            "BingSiteCount": {"request": {"userAgent": "Test/1.0", "readTimeoutMs": 100}}}})",
        QStringLiteral("sources.json"));
    ASSERT_TRUE(reading.ok()) << reading.errors.join(u'\n').toStdString();
    // Null and a missing key differ: null empties the value, while leaving the key out keeps the
    // one from the set below.
    EXPECT_FALSE(reading.set.find(QStringLiteral("GetPageRank"))->request.userAgent);
    EXPECT_FALSE(reading.set.find(QStringLiteral("GetPageRank"))->request.readTimeoutMs);
    EXPECT_EQ(
        reading.set.find(QStringLiteral("BingSiteCount"))->request.userAgent, QStringLiteral("Test/1.0"));
    EXPECT_EQ(reading.set.find(QStringLiteral("BingSiteCount"))->request.readTimeoutMs, 100);
}

// As a Windows editor saves it.
TEST(SourceOverride, AFileStartingWithAByteOrderMarkReads)
{
    const SourceReading reading = overrideSources(*describedSources(),
        "\xEF\xBB\xBF{\"format\": 1, \"lookups\": {\"YahooSiteCount\": {\"retired\": true},\n\"x\": 1}}",
        QStringLiteral("sources.json"));
    EXPECT_EQ(reading.errors, QStringList { u"sources.json 第 2 行：lookups.x：未知的查询"_qs });
    // The same mark on a valid file, to show that the change is really applied and not just read
    // without complaint.
    const SourceReading good = overrideSources(*describedSources(),
        "\xEF\xBB\xBF{\"format\": 1, \"lookups\": {\"YahooSiteCount\": {\"retired\": true}}}",
        QStringLiteral("sources.json"));
    EXPECT_TRUE(good.ok());
    EXPECT_TRUE(good.set.find(QStringLiteral("YahooSiteCount"))->retired);
}

// Empty of changes, not of text: the format key is required, and a file without it is refused, as
// the NoFormat case shows.
TEST(SourceOverride, AnEmptyFileChangesNothing)
{
    const SourceReading reading
        = overrideSources(*describedSources(), R"({"format": 1})", QStringLiteral("sources.json"));
    EXPECT_TRUE(reading.ok());
    EXPECT_EQ(reading.set.lookups.size(), std::size_t(kLookupCount));
}

} // namespace
