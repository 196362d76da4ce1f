// One lookup run from its definition against a scripted engine on loopback: what goes out,
// how the answer is read, its verdicts, the engine's suspension, retired lookups, kept answers.

#include "lookups/sources/builtinsources.h"
#include "lookups/sources/lookuprunner.h"
#include "lookups/sources/sourcereader.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::lookups;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// Runs single lookups through runLookup and checks the Outcome: its value, its reason, and whether
// it failed or is retired. Definitions come from the described sources with a piece of JSON laid
// over them. The fixture holds what lasts between two runs of a test, namely the server, the
// settings, the clock, the suspensions and the answer keeper, and run() puts them into a new
// context each time. A test therefore sets those fields and queues its replies before it calls
// run().
const QDateTime kNoon(QDate(2026, 12, 21), QTime(12, 0));

class LookupRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        // Both engines lead to the same server, so its request count covers either of them.
        settings.baiduHost = server.hostPort();
        settings.bingHost = server.hostPort();
    }

    // The described Baidu page count with the file's keys on top.
    SourceDefinition baidu(const char* changes = R"({"format": 1})")
    {
        // A test names only the keys it changes; the default JSON carries just the format number.
        const SourceReading reading = overrideSources(*describedSources(), changes, QStringLiteral("t.json"));
        EXPECT_TRUE(reading.ok()) << reading.errors.join(u'\n').toStdString();
        // Returned by value, because the set it is found in ends with this function.
        return *reading.set.find(QStringLiteral("BaiduSiteCount"));
    }

    // The clock is read through this when the lookup asks for it, so a test moves time by
    // assigning now between two runs.
    Outcome<QString> run(const SourceDefinition& definition)
    {
        LookupContext context { .settings = settings, .processMessages = [] {} };
        context.suspensions = suspensions;
        context.now = [this] { return now; };
        context.keepAnswer = keepAnswer;
        return runLookup(definition, context, QStringLiteral("ab.test"));
    }

    ScriptedServer server;
    Settings settings;
    // Stays null unless a test points it at an object of its own, which must then outlive the runs
    // that use it.
    EngineSuspensions* suspensions = nullptr;
    QDateTime now = kNoon;
    KeepAnswer keepAnswer;
};

TEST_F(LookupRunnerTest, AVerificationRedirectIsBlockedNeverACount)
{
    server.enqueue(Reply::redirect(302, "https://wappass.baidu.com/static/captcha?x=1"));
    const Outcome<QString> outcome = run(baidu());
    // A block and a real zero share the value "0", so the reason is what tells them apart.
    EXPECT_EQ(outcome.value, QStringLiteral("0"));
    EXPECT_EQ(outcome.reason, QStringLiteral("被拦截：搜索引擎要求人机验证"));
}

TEST_F(LookupRunnerTest, ARedirectElsewhereKeepsItsReason)
{
    server.enqueue(Reply::redirect(302, "/elsewhere"));
    const Outcome<QString> outcome = run(baidu());
    EXPECT_EQ(outcome.value, QStringLiteral("0"));
    // The server sent the relative "/elsewhere"; the reason shows it resolved against the host
    // that was asked.
    EXPECT_EQ(outcome.reason, QStringLiteral("重定向到 http://%1/elsewhere，未跟随").arg(server.hostPort()));
}

TEST_F(LookupRunnerTest, ABlockedStatusIsBlocked)
{
    server.enqueue(Reply::status(429, "slow down"));
    // The JSON lists 429 among the blocked statuses. Only the start of the reason is compared,
    // which leaves its further wording open.
    const Outcome<QString> outcome = run(baidu(
        R"({"format": 1, "lookups": {"BaiduSiteCount": {"verdicts": {"blocked": {"statuses": [429]}}}}})"));
    EXPECT_EQ(outcome.value, QStringLiteral("0"));
    EXPECT_TRUE(outcome.reason.startsWith(QStringLiteral("被拦截：HTTP 429")))
        << outcome.reason.toStdString();
}

TEST_F(LookupRunnerTest, AZeroPhraseIsARealZero)
{
    // This page has a zero phrase and no count markers. Without the phrase in the JSON it would be
    // a page whose markers are missing, which also reads "0" but counts as failed.
    server.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("抱歉，没有找到与“ab.test”相关的网页"))));
    const Outcome<QString> outcome = run(baidu(
        R"({"format": 1, "lookups": {"BaiduSiteCount": {"verdicts": {"zero": ["抱歉，没有找到与"]}}}})"));
    EXPECT_EQ(outcome.value, QStringLiteral("0"));
    EXPECT_FALSE(outcome.failed());
}

TEST_F(LookupRunnerTest, AfterABlockTheEngineIsLeftAloneWithinTheBatch)
{
    // Shared by all runs of this test, so the block met in the first run is still known to the
    // later ones.
    EngineSuspensions batch;
    suspensions = &batch;
    server.enqueue(Reply::redirect(302, "https://wappass.baidu.com/"));
    run(baidu());
    now = kNoon.addSecs(10 * 60);
    const Outcome<QString> later = run(baidu());
    EXPECT_EQ(later.value, QStringLiteral("0"));
    // Blocked at 12:00 and asked again at 12:10, the engine has 20 minutes left, which fits a
    // pause of 30. The request count below stays at 1 because this run sends nothing.
    EXPECT_EQ(later.reason, EngineSuspensions::suspendedReason(20));
    EXPECT_EQ(server.requests().size(), 1u);
    // Another engine is asked.
    SourceDefinition bing = *describedSources()->find(QStringLiteral("BingSiteCount"));
    // Bing is answered by the same host and port, so the pause must belong to the engine and not
    // to the address.
    server.enqueue(Reply::ok(u"条结果，共 7 条"_qs.toUtf8(), "text/html; charset=utf-8"));
    EXPECT_EQ(run(bing).value, QStringLiteral("7"));
    // And the engine again once the pause is over.
    now = kNoon.addSecs(31 * 60);
    server.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约5篇"))));
    EXPECT_EQ(run(baidu()).value, QStringLiteral("5"));
}

TEST_F(LookupRunnerTest, ARetiredLookupIsNotAsked)
{
    bool pumped = false;
    // Built by hand, since run() passes an empty processMessages and this test has to see whether
    // it is called. The JSON asks for message processing after the request, so a false flag shows
    // that retirement skips that step too.
    LookupContext context { .settings = settings, .processMessages = [&] { pumped = true; } };
    const Outcome<QString> outcome = runLookup(
        baidu(
            R"({"format": 1, "lookups": {"BaiduSiteCount": {"retired": true, "request": {"processMessagesAfter": true}}}})"),
        context, QStringLiteral("ab.test"));
    EXPECT_TRUE(outcome.retired);
    EXPECT_TRUE(outcome.value.isEmpty());
    EXPECT_FALSE(outcome.failed());
    // Counts connections rather than requests, so even one opened and left unused would be
    // noticed.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_FALSE(pumped);
}

TEST_F(LookupRunnerTest, SendsItsUserAgentAndHeadersInOrder)
{
    server.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约5篇"))));
    // The raw string needs its own delimiter: the user agent ends in a bracket followed by a
    // quote, which would close a plain raw string early.
    run(baidu(
        R"json({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"userAgent": "Mozilla/5.0 (Test)",
        "headers": {"Accept-Language": "zh-CN,zh;q=0.9", "DNT": "1"}}}}})json"));
    ASSERT_EQ(server.requests().size(), 1u);
    const QByteArray raw = server.requests().front().raw;
    // Comparing the tail up to the blank line proves both the order and that no other header
    // follows.
    EXPECT_TRUE(
        raw.endsWith("User-Agent: Mozilla/5.0 (Test)\r\nAccept-Language: zh-CN,zh;q=0.9\r\nDNT: 1\r\n\r\n"))
        << raw.toStdString();
}

TEST_F(LookupRunnerTest, TheDefaultUserAgentIsTheFetchsOwn)
{
    server.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约5篇"))));
    // "default" is a keyword here and must not go out as the header's text.
    run(baidu(R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"userAgent": "default"}}}})"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().header("User-Agent"), QByteArray(net::kDefaultUserAgent));
}

TEST_F(LookupRunnerTest, SameHostRedirectsAreFollowedOnlyOnTheHost)
{
    const char* sameHost
        = R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"redirects": "sameHost"}}}})";
    server.enqueue(Reply::redirect(302, "/s?wd=site:ab.test&page=1"));
    server.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约8篇"))));
    EXPECT_EQ(run(baidu(sameHost)).value, QStringLiteral("8"));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests().back().target, "/s?wd=site:ab.test&page=1");

    // This redirect leaves the host, so it is not followed even with sameHost set, and it still
    // gets the verdict for a verification page. The request count rises from 2 to 3 through the
    // first request alone.
    server.enqueue(Reply::redirect(302, "https://wappass.baidu.com/static/captcha"));
    const Outcome<QString> away = run(baidu(sameHost));
    EXPECT_EQ(away.reason, QStringLiteral("被拦截：搜索引擎要求人机验证"));
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(LookupRunnerTest, AHttpsSchemeAsksOverTls)
{
    // The test CA has to be trusted before the lookup connects, or the server's certificate would
    // be refused.
    marovia::testing::trustTestCa();
    ScriptedServer tls(marovia::testing::TlsIdentity { QStringLiteral("server") });
    ASSERT_TRUE(tls.isListening());
    settings.baiduHost = tls.hostPort();
    tls.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约9篇"))));
    // The host setting carries no scheme; TLS is chosen by the definition alone.
    EXPECT_EQ(
        run(baidu(R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"scheme": "https"}}}})")).value,
        QStringLiteral("9"));
    EXPECT_EQ(tls.requests().size(), 1u);
}

// How the cleaned span is read.
struct ReadingCase {
    const char* name;
    const char* scrape;
    const char16_t* page;
    const char16_t* value;
    // Separates a "0" that was read from a "0" that stands for an unreadable answer.
    bool failed;
};

// The count kind drops separators and knows 万 as ten thousand, so 约1.5万个 gives 1.5 x 10000 =
// 15000. The trimmed non-negative kind turns -3 into 0 without calling it a failure, whereas text
// that is no number gives 0 and fails. A clean entry may also replace, as in 12k to 12000, and the
// alternative markers are used when the first pair is not in the page.
const ReadingCase kReadings[] = {
    { "CountWithSeparators",
        R"({"opening": "约", "closing": "个", "clean": ["约", "个"], "number": "count"})",
        u"百度为您找到相关结果约1,230个", u"1230", false },
    { "CountInTenThousands",
        R"({"opening": "约", "closing": "个", "clean": ["约", "个"], "number": "count"})", u"约1.5万个",
        u"15000", false },
    { "CountThatIsNoNumber",
        R"({"opening": "约", "closing": "个", "clean": ["约", "个"], "number": "count"})", u"约很多个", u"0",
        true },
    { "Int32", R"({"opening": "[", "closing": "]", "clean": ["[", "]"], "number": "int32"})", u"[-12]",
        u"-12", false },
    { "TrimmedNonNegative",
        R"({"opening": "[", "closing": "]", "clean": ["[", "]"], "number": "trimmedNonNegativeInt32"})",
        u"[ -3\t]", u"0", false },
    { "Replacement",
        R"({"opening": "[", "closing": "]", "clean": ["[", "]", {"replace": "k", "with": "000"}]})", u"[12k]",
        u"12000", false },
    { "SecondOpening",
        R"({"opening": "找到约", "closing": "条", "clean": ["找到约", "条"], "number": "count",
            "alternatives": [{"opening": "共有 ", "closing": " 个", "clean": ["共有 ", " 个"]}]})",
        u"该网站共有 4,321 个网页", u"4321", false },
    { "NoMarkers", R"({"opening": "[", "closing": "]", "clean": ["[", "]"]})", u"nothing", u"0", true },
};

class NumberReadingTest : public LookupRunnerTest, public ::testing::WithParamInterface<ReadingCase> { };

TEST_P(NumberReadingTest, ReadsTheCleanedSpan)
{
    const ReadingCase& c = GetParam();
    // The row's scrape object is spliced in as a JSON value; the three braces then close the
    // lookup, the lookups object and the file.
    const QByteArray file
        = QByteArray(
              R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"decoding": "utf-8"}, "scrape": )")
        + c.scrape + "}}}";
    // The header claims gbk while the body is UTF-8, so the markers are found only if the decoding
    // named in the definition wins over the header.
    server.enqueue(Reply::ok(QString::fromUtf16(c.page).toUtf8(), "text/html; charset=gbk"));
    const Outcome<QString> outcome = run(baidu(file.constData()));
    EXPECT_EQ(outcome.value, QString::fromUtf16(c.value));
    EXPECT_EQ(outcome.failed(), c.failed) << outcome.reason.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scrapes, NumberReadingTest, ::testing::ValuesIn(kReadings),
    [](const auto& row) { return row.param.name; });

TEST_F(LookupRunnerTest, EachAnswerIsHandedToTheKeeper)
{
    QString address;
    QDateTime at;
    QByteArray body;
    keepAnswer = [&](const QString& a, const QDateTime& t, const QByteArray& b) {
        address = a;
        at = t;
        body = b;
    };
    const QByteArray page = text::encodeCodePage(QStringLiteral("找到相关网页约5篇"));
    server.enqueue(Reply::ok(page));
    run(baidu());
    EXPECT_EQ(address, QStringLiteral("http://%1/s?wd=site:ab.test").arg(server.hostPort()));
    EXPECT_EQ(at, kNoon);
    // The keeper gets the bytes as they were sent, before any decoding or cleaning.
    EXPECT_EQ(body, page);
}

TEST_F(LookupRunnerTest, AHostThatNamesNoSettingIsTheHostItself)
{
    ScriptedServer other;
    ASSERT_TRUE(other.isListening());
    other.enqueue(Reply::ok(text::encodeCodePage(QStringLiteral("找到相关网页约3篇"))));
    // The address of the second server stands where the name of a host setting could stand. The
    // usual server must see no connection at all.
    const QByteArray file = R"({"format": 1, "lookups": {"BaiduSiteCount": {"request": {"host": ")"
        + other.hostPort().toLatin1() + R"("}}}})";
    EXPECT_EQ(run(baidu(file.constData())).value, QStringLiteral("3"));
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(LookupRunnerTest, TheSettingsSetIsTheOneAskedById)
{
    const SourceReading reading = overrideSources(*describedSources(),
        R"({"format": 1, "lookups": {"BaiduSiteCount": {"scrape": {"opening": "<b>", "closing": "</b>", "clean": ["<b>", "</b>"]}}}})",
        QStringLiteral("t.json"));
    ASSERT_TRUE(reading.ok());
    // The overload used below takes an id and finds its definition in this set. The page holds
    // only the <b> markers of the JSON, so 77 cannot be read with the described ones.
    settings.sources = std::make_shared<const SourceSet>(reading.set);
    server.enqueue(Reply::ok("<b>77</b>"));
    EXPECT_EQ(runLookup(QStringLiteral("BaiduSiteCount"), { .settings = settings, .processMessages = [] {} },
                  QStringLiteral("ab.test"))
                  .value,
        QStringLiteral("77"));
}

} // namespace
