// The count queries and rank lookups against a scripted engine on loopback.

#include "lookups/countqueries.h"
#include "lookups/ranklookups.h"
#include "net/cancellation.h"
#include "platform/platform.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QTcpServer>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// Runs the count queries and rank lookups against one scripted server that takes the place of
// every engine, so a lookup is recognised by the target it sends, not by its host. The tables give
// a page and the answer expected from it, and the fixture's pump counts how often a lookup lets
// pending messages run. Count queries refuse redirects and turn each tested failure into "0"; the
// Alexa and China rank lookups follow redirects. The last test checks that work started from the
// pump does not fall under the cancellation of the surrounding run.
QByteArray gbk(const QString& text)
{
    return text::encodeCodePage(text);
}

// All hosts point at one scripted server; message processing is counted.
class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        const QString host = server.hostPort();
        // The loop writes through pointers to the settings. A host setting missing from this list
        // would keep its own value, and its lookup would not reach the scripted server.
        for (QString* setting : { &settings.baiduHost, &settings.googleHost, &settings.yahooHost,
                 &settings.sogouHost, &settings.sosoHost, &settings.youdaoHost, &settings.bingHost,
                 &settings.alexaHost, &settings.chinaRankHost, &settings.makerHost })
            *setting = host;
    }

    // Also proves that the lookup sent a single request, so it suits tests that make one call.
    const Request& onlyRequest() const
    {
        EXPECT_EQ(server.requests().size(), 1u);
        return server.requests().front();
    }

    ScriptedServer server;
    Settings settings;
    int processed = 0;
    // Handed to the lookups as their message pump; comparing processed afterwards shows whether
    // and how often it was called.
    const lookups::MessagePump pump = [this] { ++processed; };
};

// An unknown name throws, so a misspelt case ends its test instead of checking another engine.
const lookups::CountQueryRow& row(const char* name)
{
    for (const auto& r : lookups::countQueryRows())
        if (qstrcmp(r.name, name) == 0)
            return r;
    throw std::invalid_argument(name);
}

// One case per count query: what goes out for "ab.test", a page in the engine's
// encoding, and the cleaned answer.
struct CountCase {
    const char* name;
    const char* target;
    QString page;
    bool utf8; // sent as UTF-8 with charset=utf-8, otherwise as GBK without charset
    QString expected;
};

// The rows keep the differences between engines: BaiduDomainCount leaves the space in " 45",
// SosoLinkCount closes up "2 3" to 23, and SogouSiteCount drops the comma but keeps 约 before the
// number. The answers are therefore texts and not always plain digits.
const CountCase kCountCases[] = {
    { "BaiduSiteCount", "/s?wd=site:ab.test", u"<p>找到相关网页约1,230篇</p>"_qs, false, "1230" },
    { "BaiduDomainCount", "/s?wd=domain:ab.test", u"找到相关网页约 45篇"_qs, false, " 45" },
    { "GoogleSiteCount", "/search?hl=zh-CN&q=site:ab.test", u"获得约 <b>12,300</b> 条结果"_qs, false,
        "12300" },
    { "GoogleLinkCount", "/search?hl=zh-CN&q=link:ab.test", u"共有 <b>77</b> 项"_qs, false, "77" },
    { "YahooSiteCount", "/search?p=ab.test", u"共 <strong>3,456</strong> 条"_qs, true, "3456" },
    { "YahooLinkCount", "/search?p=ab.test&bwm=i", u"共 <strong>89</strong> 条"_qs, true, "89" },
    { "SogouSiteCount", "/web?query=site:ab.test", u"<span>找到 约1,234 <!-- x -->"_qs, false, u"约1234"_qs },
    { "SogouLinkCount", "/web?query=link:ab.test", u"<span>找到 5 <!--"_qs, false, "5" },
    { "SosoSiteCount", "/q?pid=s.idx&w=site:ab.test", u"搜索到约 1,000 项结果"_qs, false, "1000" },
    { "SosoLinkCount", "/q?pid=s.idx&w=link:ab.test", u"搜索到约2 3项结果"_qs, false, "23" },
    { "YoudaoSiteCount", "/search?q=site:ab.test", "RESULT_NO=42 DURATION=1", false, "42" },
    { "YoudaoLinkCount", "/search?q=inlink:ab.test", "RESULT_NO=4,200 DURATION=", true, "4200" },
    { "BingSiteCount", "/search?q=site:ab.test", u"1-10 条结果，共 5,678 条"_qs, true, "5678" },
    { "BingLinkCount", "/search?q=link:ab.test", u"条结果，共 9 9 条"_qs, true, "99" },
};

class CountQueryTest : public LookupTest, public ::testing::WithParamInterface<CountCase> { };

TEST_P(CountQueryTest, SendsItsRequestAndCleansTheMatch)
{
    const CountCase& c = GetParam();
    // The charset in the content type goes with the encoding of the body; a GBK page is sent
    // without one.
    server.enqueue(c.utf8 ? Reply::ok(c.page.toUtf8(), "text/html; charset=utf-8") : Reply::ok(gbk(c.page)));

    EXPECT_EQ(lookups::runCountQuery(row(c.name), settings, "ab.test", pump), c.expected);

    const Request& request = onlyRequest();
    EXPECT_EQ(request.target, c.target);
    EXPECT_FALSE(request.hasHeader("User-Agent"));
    EXPECT_EQ(request.header("Accept"), "text/html, */*");
    // BaiduSiteCount is the one row that must not run the pump; the others run it once.
    EXPECT_EQ(processed, qstrcmp(c.name, "BaiduSiteCount") == 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CountQueryTest, ::testing::ValuesIn(kCountCases),
    [](const auto& row) { return std::string(row.param.name); });

// Every way a count query can fail gives "0", for every engine.
enum class Failure { ErrorStatusWithMarkers, Redirect, LocationOnOk, MissingMarker, DeadServer };

// Indexes the array with the enumerator's value, so the names must keep the order of Failure, and
// a new enumerator needs its name at the same place. They become part of test names, which allow
// only letters, digits and underscores.
std::string failureName(Failure failure)
{
    const char* names[] = { "ErrorStatus", "Redirect", "LocationOnOk", "MissingMarker", "DeadServer" };
    return names[int(failure)];
}

class CountQueryFailureTest : public LookupTest,
                              public ::testing::WithParamInterface<std::tuple<CountCase, Failure>> { };

TEST_P(CountQueryFailureTest, GivesZero)
{
    const auto& [c, failure] = GetParam();
    const QByteArray page = c.utf8 ? c.page.toUtf8() : gbk(c.page);
    Settings used = settings;
    switch (failure) {
    case Failure::ErrorStatusWithMarkers:
        // The body still holds a readable count, so "0" can come only from the status.
        server.enqueue(Reply::status(500, page));
        break;
    case Failure::Redirect:
        server.enqueue(Reply::redirect(302, "/elsewhere"));
        // Left for a lookup that wrongly follows the redirect: it would find a count here instead
        // of giving "0".
        server.enqueue(Reply::ok(page));
        break;
    case Failure::LocationOnOk:
        // Status 200 with a good page fails all the same, because of the Location header alone.
        server.enqueue(Reply::status(200, page, { { "Location", "/elsewhere" } }));
        break;
    case Failure::MissingMarker:
        server.enqueue(Reply::ok("<html>nothing here</html>"));
        break;
    case Failure::DeadServer: {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QString deadHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        // The row's host is a pointer to a member of Settings. The call and the member access bind
        // tighter than .*, so the pointer is fetched first and then applied to the copy.
        used.*row(c.name).host = deadHost;
        break;
    }
    }
    EXPECT_EQ(lookups::runCountQuery(row(c.name), used, "ab.test", pump), "0");
    // At most one rather than exactly one, since the dead server case never reaches the scripted
    // server.
    EXPECT_LE(server.requests().size(), 1u) << "a redirect must not be followed";
}

// Combines 14 queries with 5 failures into 70 tests, named like BaiduSiteCount_Redirect.
INSTANTIATE_TEST_SUITE_P(Engines, CountQueryFailureTest,
    ::testing::Combine(::testing::ValuesIn(kCountCases),
        ::testing::Values(Failure::ErrorStatusWithMarkers, Failure::Redirect, Failure::LocationOnOk,
            Failure::MissingMarker, Failure::DeadServer)),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + "_" + failureName(std::get<1>(row.param));
    });

TEST_F(LookupTest, OnlyTheFirstMarkerPairCounts)
{
    // Reading from the first opening to the last closing, or taking the last pair, would not give
    // 10.
    server.enqueue(Reply::ok(gbk(u"找到相关网页约10篇 找到相关网页约20篇"_qs)));
    EXPECT_EQ(lookups::BaiduSiteCount(settings, "ab.test", pump), "10");
}

TEST_F(LookupTest, BingWithoutCharsetCannotFindItsMarkers)
{
    // The bytes are UTF-8 but nothing says so, so they are decoded differently and the Chinese
    // markers do not appear. That ends like any page without markers.
    server.enqueue(Reply::ok(u"条结果，共 5,678 条"_qs.toUtf8(), "text/html"));
    EXPECT_EQ(lookups::BingSiteCount(settings, "ab.test", pump), "0");
}

TEST_F(LookupTest, YoudaoMarkersAreFoundUnderEitherDecoding)
{
    // These markers are plain ASCII, whose bytes are the same in UTF-8 and GBK, so the charset
    // does not matter. The first reply also spells its charset without the hyphen.
    server.enqueue(Reply::ok("RESULT_NO=42 DURATION=", "text/html; charset=UTF8"));
    server.enqueue(Reply::ok("RESULT_NO=42 DURATION=", "text/html; charset=gbk"));
    EXPECT_EQ(lookups::YoudaoSiteCount(settings, "ab.test", pump), "42");
    EXPECT_EQ(lookups::YoudaoLinkCount(settings, "ab.test", pump), "42");
}

TEST_F(LookupTest, TheDomainIsInsertedUnchanged)
{
    server.enqueue(Reply::ok(gbk(u"找到相关网页1篇"_qs)));
    lookups::BaiduDomainCount(settings, "AB-cd.Test", pump);
    EXPECT_EQ(onlyRequest().target, "/s?wd=domain:AB-cd.Test");
}

// PageRank: the trimmed number between <strong> tags, never negative.
struct PageRankCase {
    const char* name;
    QByteArray body;
    qint32 expected;
};

// White space around the number is trimmed, and a plus sign is accepted. 2147483647 is the largest
// qint32 and passes, while one more does not fit and gives 0. Negative numbers become 0, but
// nothing caps the value at ten, so 11 stays 11.
const PageRankCase kPageRankCases[] = {
    { "SpacesAround", "<p><strong> 6 </strong></p>", 6 },
    { "TabsAndLineBreaks", "<strong>\t7\r\n</strong>", 7 },
    { "NoStrong", "<p>6</p>", 0 },
    { "Negative", "<strong>-1</strong>", 0 },
    { "AboveTen", "<strong>11</strong>", 11 },
    { "PlusSign", "<strong>+3</strong>", 3 },
    { "Empty", "<strong></strong>", 0 },
    { "NotANumber", "<strong>6a</strong>", 0 },
    { "OutOfRange", "<strong>2147483648</strong>", 0 },
    { "Largest", "<strong>2147483647</strong>", 2147483647 },
};

class PageRankTest : public LookupTest, public ::testing::WithParamInterface<PageRankCase> { };

TEST_P(PageRankTest, ReadsTheNumber)
{
    server.enqueue(Reply::ok(GetParam().body));
    EXPECT_EQ(lookups::GetPageRank(settings, "ab.test"), GetParam().expected);
    const Request& request = onlyRequest();
    EXPECT_EQ(request.target, "/pr/?domain=ab.test");
    EXPECT_EQ(request.header("User-Agent"), net::kDefaultUserAgent);
    EXPECT_EQ(processed, 0);
}

INSTANTIATE_TEST_SUITE_P(Bodies, PageRankTest, ::testing::ValuesIn(kPageRankCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LookupTest, PageRankGivesUpAfterOneSecondOfSilence)
{
    // A valid rank of 5 arrives after 1.3 seconds, so the 0 below shows that the lookup stopped
    // waiting, not that it could not read the page. The three spaces bring the body to the 21
    // bytes announced.
    server.enqueue(Reply::steps()
                       .wait(1300)
                       .send("HTTP/1.1 200 OK\r\nContent-Length: 21\r\n\r\n"
                             "<strong>5</strong>   ")
                       .close());
    EXPECT_EQ(lookups::GetPageRank(settings, "ab.test"), 0);
}

struct SogouCase {
    const char* name;
    QString page;
    qint32 expected;
};

// A space before the number is allowed but one after it makes the reading fail. The separator is
// removed before the conversion, so 1,000 gives 1000, and unlike GetPageRank a negative number is
// kept.
const SogouCase kSogouCases[] = {
    { "Rating", u"搜狗评级:85/100"_qs, 85 },
    { "TrailingSpaceFails", u"搜狗评级:85 /100"_qs, 0 },
    { "LeadingSpaceAllowed", u"搜狗评级: 85/100"_qs, 85 },
    { "SeparatorRemoved", u"搜狗评级:1,000/100"_qs, 1000 },
    { "NotClamped", u"搜狗评级:-5/100"_qs, -5 },
    { "NoRating", u"没有评级"_qs, 0 },
};

class SogouRankTest : public LookupTest, public ::testing::WithParamInterface<SogouCase> { };

TEST_P(SogouRankTest, ReadsTheRating)
{
    server.enqueue(Reply::ok(gbk(GetParam().page)));
    EXPECT_EQ(lookups::GetSogouRank(settings, "ab.test", pump), GetParam().expected);
    // The same target that SogouLinkCount sends: the rating is read from the page of the link
    // query.
    EXPECT_EQ(onlyRequest().target, "/web?query=link:ab.test");
    EXPECT_FALSE(onlyRequest().hasHeader("User-Agent"));
    EXPECT_EQ(processed, 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, SogouRankTest, ::testing::ValuesIn(kSogouCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LookupTest, AlexaKeepsItsThousandsSeparator)
{
    server.enqueue(Reply::ok("<ALEXA><SD><REACH RANK=\"1,234\"/></SD></ALEXA>", "text/xml"));
    // The rank comes back as a text with its comma, whereas GetChinaRank turns 12,345 into 12345.
    EXPECT_EQ(lookups::GetAlexaRank(settings, "ab.test", pump), "1,234");
    EXPECT_EQ(onlyRequest().target, "/data/+pK738xr5291vZ?cli=10&dat=s&ver=7.0&url=ab.test");
    EXPECT_FALSE(onlyRequest().hasHeader("User-Agent"));
    EXPECT_EQ(processed, 1);
}

TEST_F(LookupTest, AlexaWithoutReachElementGivesZero)
{
    server.enqueue(Reply::ok("<ALEXA></ALEXA>"));
    EXPECT_EQ(lookups::GetAlexaRank(settings, "ab.test", pump), "0");
}

TEST_F(LookupTest, AlexaAndChinaRankFollowRedirects)
{
    // Unlike the count queries, these lookups go on to the new location, so each of them uses up
    // two replies.
    server.enqueue(Reply::redirect(301, "/moved"));
    server.enqueue(Reply::ok("<REACH RANK=\"77\"/>"));
    EXPECT_EQ(lookups::GetAlexaRank(settings, "ab.test", pump), "77");

    server.enqueue(Reply::redirect(302, "/moved"));
    server.enqueue(Reply::ok(
        gbk(u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>"_qs)));
    EXPECT_EQ(lookups::GetChinaRank(settings, "ab.test", pump), "12345");
    // Requests 0 and 1 belong to Alexa, 2 and 3 to the China rank. The ASSERT guards the indexing
    // below.
    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[2].target, "/overview/Info.do?url=ab.test");
    EXPECT_EQ(server.requests()[3].target, "/moved");
}

struct ChinaRankCase {
    const char* name;
    QString span;
    QString expected;
};

// A sub-site has a sentence in place of a number, which is shortened by dropping 综合; the short
// form passes unchanged. An empty span gives "0", the same text as a failed lookup.
const ChinaRankCase kChinaRankCases[] = {
    { "Rank", "12,345", "12345" },
    { "SubSite", u"子网站不参与综合排名"_qs, u"子网站不参与排名"_qs },
    { "SubSiteAlreadyShort", u"子网站不参与排名"_qs, u"子网站不参与排名"_qs },
    { "EmptySpan", "", "0" },
};

class ChinaRankTest : public LookupTest, public ::testing::WithParamInterface<ChinaRankCase> { };

TEST_P(ChinaRankTest, ReadsTheRankSpan)
{
    const QString page = u"<div><span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">"_qs
        + GetParam().span + u"</span></div>"_qs;
    server.enqueue(Reply::ok(gbk(page)));
    EXPECT_EQ(lookups::GetChinaRank(settings, "ab.test", pump), GetParam().expected);
    EXPECT_FALSE(onlyRequest().hasHeader("User-Agent"));
    EXPECT_EQ(processed, 1);
}

INSTANTIATE_TEST_SUITE_P(Pages, ChinaRankTest, ::testing::ValuesIn(kChinaRankCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LookupTest, RankLookupsFailQuietly)
{
    // A handler answers every request alike, so the four lookups need no queue. The body would
    // give a PageRank of 5 if the 404 were ignored.
    server.setHandler([](const Request&) { return Reply::status(404, "<strong>5</strong>"); });
    EXPECT_EQ(lookups::GetPageRank(settings, "ab.test"), 0);
    EXPECT_EQ(lookups::GetSogouRank(settings, "ab.test", pump), 0);
    EXPECT_EQ(lookups::GetAlexaRank(settings, "ab.test", pump), "0");
    EXPECT_EQ(lookups::GetChinaRank(settings, "ab.test", pump), "0");
}

// The pending events a lookup lets run after its fetch may start a lookup of another window
// (whois, IP): that one belongs to no run, and the run's Stop leaves it going.
TEST_F(LookupTest, AHandlerRunBetweenLookupsIsNotEndedByTheRunsStop)
{
    server.setHandler([](const Request&) { return Reply::status(404); });
    // Created inside the pump, so it stands for a fetch that another window starts at that very
    // moment.
    std::optional<net::CarriedCancellation> startedMeanwhile;
    const lookups::MessagePump handlerStartsAFetch = [&] { startedMeanwhile.emplace(); };
    // Declared outside the block, so that it outlives the scope that refers to it.
    net::FetchCancellation run;
    {
        const net::FetchCancelScope scope(run);
        for (const auto& lookup : { std::function<void()>([&] {
                                       lookups::sogouRankOutcome(settings, "ab.test", handlerStartsAFetch);
                                   }),
                 std::function<void()>([&] {
                     lookups::countQueryOutcome(
                         lookups::countQueryRows()[1], settings, "ab.test", handlerStartsAFetch);
                 }) }) {
            // Cleared before each lookup, so that an object left by the previous one cannot pass
            // for a new one.
            startedMeanwhile.reset();
            lookup();
            // Proves that the lookup ran the pump, even though its fetch got a 404; otherwise
            // there would be nothing to check.
            ASSERT_TRUE(startedMeanwhile);
            EXPECT_NO_THROW(startedMeanwhile->throwIfCancelled());
        }
        // Cancels while the scope is still open. If the pump had run under this cancellation, the
        // object it created would now throw in the check after the block.
        run.cancel();
    }
    EXPECT_NO_THROW(startedMeanwhile->throwIfCancelled());
}

} // namespace
