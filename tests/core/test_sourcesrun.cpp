// The query run on other source sets than the program's own: today's set over TLS with a
// browser's headers, retired lookups never asked and their fields left empty, a user's file
// that moves one lookup elsewhere, engines left alone after a verification page.

#include "data/recordline.h"
#include "lookups/sources/builtinsources.h"
#include "lookups/sources/sourcereader.h"
#include "run/queryrun.h"
#include "support/enginepages.h"
#include "support/scriptedserver.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace marovia;
using marovia::run::QueryRun;
using marovia::run::QueryRunEnd;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// Every run gets this as its clock. The recorded line ends with the time of the run, so a real
// clock would make the exact comparisons impossible.
const QDateTime kNoon(QDate(2026, 12, 21), QTime(12, 0, 0));

// Every answer as "<lookup> <value>", "!" after a failed one, "retired" for a retired one.
class HeardSink : public run::QueryRunSink {
public:
    // Entries stand in the order in which the run reports them, and the tests compare that order
    // too.
    QStringList heard;

    // The index counts the engine lookups in pairs: 0 and 1 are Baidu, 2 and 3 Google, 4 and 5
    // Yahoo, 6 and 7 Sogou, 8 and 9 Soso, 10 and 11 Youdao, 12 and 13 Bing.
    void countAnswered(int index, const lookups::Outcome<QString>& answer) override
    {
        note(QString::number(index), answer.value, answer);
    }
    void pageRankAnswered(const lookups::Outcome<qint32>& answer) override
    {
        note(QStringLiteral("pr"), QString::number(answer.value), answer);
    }
    void sogouRatingAnswered(const lookups::Outcome<qint32>& answer) override
    {
        note(QStringLiteral("sogou"), QString::number(answer.value), answer);
    }
    void alexaRankAnswered(const lookups::Outcome<QString>& answer) override
    {
        note(QStringLiteral("alexa"), answer.value, answer);
    }
    void chinaRankAnswered(const lookups::Outcome<QString>& answer) override
    {
        note(QStringLiteral("china"), answer.value, answer);
    }

private:
    // A template because the outcomes carry either text or a 32-bit number. The value arrives
    // already as text, so only the retired and failed states are read from the outcome.
    template <typename T>
    void note(const QString& what, const QString& value, const lookups::Outcome<T>& answer)
    {
        // Retired is tested first and hides the value, giving "4 retired". Otherwise the value
        // follows, with ! after a failure, so "0 1234" is a success.
        heard << (answer.retired
                ? what + QStringLiteral(" retired")
                : what + QLatin1Char(' ') + value + (answer.failed() ? QStringLiteral("!") : QString()));
    }
};

// Today's engines as their pages are described: each target's page in UTF-8.
Reply todaysPage(const Request& request)
{
    // All engines share one server, so the target alone tells them apart: hl=zh-CN marks Google's
    // searches, and /search?q= Bing's. Any other target gets a 404, which would turn up as a
    // failed answer if a retired lookup were asked after all.
    const QByteArray target = request.target;
    QString page;
    if (target.startsWith("/s?wd=site:"))
        page = QStringLiteral("<div>该网站共有 1,234 个网页被百度收录</div>");
    else if (target.startsWith("/s?wd=domain:"))
        page = QStringLiteral("<span>百度为您找到相关结果约5,600个</span>");
    else if (target.startsWith("/search?hl=zh-CN&q=site:"))
        page = QStringLiteral("找到约 77 条结果");
    else if (target.startsWith("/search?hl=zh-CN&q=link:"))
        page = QStringLiteral("找到约 88 条结果");
    else if (target.startsWith("/web?query=site:"))
        page = QStringLiteral("找到约2,000条结果");
    else if (target.startsWith("/web?query=link:"))
        page = QStringLiteral("找到约30条结果");
    else if (target.startsWith("/search?q=site:"))
        page = QStringLiteral("约 900 个结果");
    else if (target.startsWith("/search?q=link:"))
        page = QStringLiteral("约 1.2万 个结果");
    else
        return Reply::status(404);
    return Reply::ok(page.toUtf8(), "text/html; charset=utf-8");
}

class SourcesRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        // Created before a run so that the records have a folder to go to.
        QDir().mkpath(folder.recordFolderPath());
    }

    // The set with the user's file on top of it.
    static std::shared_ptr<const lookups::SourceSet> withFile(
        const lookups::SourceSet& set, const QByteArray& file)
    {
        // Uses EXPECT because the function returns a value. If the file is broken, the failure is
        // recorded and the test goes on with the set unchanged.
        const lookups::SourceReading reading
            = lookups::overrideSources(set, file, QStringLiteral("sources.json"));
        EXPECT_TRUE(reading.ok()) << reading.errors.join(u'\n').toStdString();
        return std::make_shared<const lookups::SourceSet>(reading.set);
    }

    // Must stay above folder, which is built from its path; members are initialised in the order
    // of declaration.
    QTemporaryDir base;
    Settings settings;
    data::DataFolder folder { base.path() };
    HeardSink sink;
};

TEST_F(SourcesRunTest, TodaysSetAsksOverTlsAsABrowserAndLeavesTheRetiredAlone)
{
    // Needed before the first connection, as the server's certificate comes from the test
    // authority and the run would otherwise refuse it.
    marovia::testing::trustTestCa();
    ScriptedServer tls(marovia::testing::TlsIdentity { QStringLiteral("server") });
    ASSERT_TRUE(tls.isListening());
    tls.setHandler(todaysPage);
    // Without a scheme of their own: the definitions ask for https.
    marovia::testing::sendQueryRunServicesTo(settings, tls.hostPort());
    settings.sources = lookups::todaySources();

    QueryRun run(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);

    // All 18 lookups are reported, including the ten that are never asked. Bing's second page says
    // 1.2万, and 1.2 times 10000 gives 12000.
    EXPECT_EQ(sink.heard,
        QStringList({ "0 1234", "1 5600", "2 77", "3 88", "4 retired", "5 retired", "6 2000", "7 30",
            "8 retired", "9 retired", "10 retired", "11 retired", "12 900", "13 12000", "pr retired",
            "sogou retired", "alexa retired", "china retired" }));
    const std::vector<Request> requests = tls.requests();
    // 18 lookups less ten retired ones. A higher number would mean that a retired lookup reached
    // the network.
    ASSERT_EQ(requests.size(), 8u);
    for (const Request& request : requests) {
        EXPECT_TRUE(request.header("User-Agent").startsWith("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"))
            << request.target.toStdString();
        EXPECT_TRUE(request.header("User-Agent").contains(" Chrome/"));
        EXPECT_EQ(request.header("Accept-Language"), "zh-CN,zh;q=0.9");
    }
    // Seven engine fields come first, then four single values and the time. Yahoo, Soso and Youdao
    // are wholly retired, so their fields are empty without even a slash, as are the four ranks.
    EXPECT_EQ(marovia::testing::recordedLines(folder, QStringLiteral("ab.test")),
        QStringList { QStringLiteral("1234/5600,77/88,,2000/30,,,900/12000,,,,,")
            + data::dateTimeText(kNoon, QLocale::system()) });
}

TEST_F(SourcesRunTest, AUserFileMovesALookupToItsOwnServer)
{
    marovia::testing::trustTestCa();
    ScriptedServer own(marovia::testing::TlsIdentity { QStringLiteral("server") });
    ScriptedServer engines;
    ASSERT_TRUE(own.isListening() && engines.isListening());
    own.enqueue(
        Reply::ok(QStringLiteral("<p>收录：<em>4,321</em></p>").toUtf8(), "text/html; charset=utf-8"));
    // The other lookups find their pages as ever, one place further on.
    engines.setHandler(
        [&](const Request&) { return marovia::testing::queryRunPage(int(engines.requests().size())); });
    marovia::testing::sendQueryRunServicesTo(settings, engines.hostPort());
    // The raw string is closed and reopened around the address, since the port is known only at
    // run time. The quote just before the break opens the JSON text and the one just after it
    // closes it.
    settings.sources = withFile(*lookups::describedSources(),
        R"({"format": 1, "lookups": {"BaiduSiteCount": {
            "request": {"host": ")"
            + own.hostPort().toLatin1() + R"(", "scheme": "https", "decoding": "utf-8"},
            "scrape": {"opening": "<em>", "closing": "</em>", "clean": ["<em>", "</em>"], "number": "count"}}}})");

    QueryRun run(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);
    EXPECT_EQ(sink.heard.first(), QStringLiteral("0 4321"));
    ASSERT_EQ(own.requests().size(), 1u);
    EXPECT_EQ(own.requests().front().target, "/s?wd=site:ab.test");
    // 18 lookups less the one moved away, so the engines' server never sees it.
    EXPECT_EQ(engines.requests().size(), 17u);
    // value(0) gives an empty string when nothing was recorded, so the check fails without an
    // invalid access.
    EXPECT_TRUE(
        marovia::testing::recordedLines(folder, QStringLiteral("ab.test")).value(0).startsWith("4321/2000,"));
}

TEST_F(SourcesRunTest, OneRetiredValueOfAnEngineLeavesItsHalfOfTheFieldEmpty)
{
    ScriptedServer engines;
    ASSERT_TRUE(engines.isListening());
    marovia::testing::sendQueryRunServicesTo(settings, engines.hostPort());
    // The retired back-link query is skipped, so each later page is one place on.
    engines.setHandler([&](const Request&) {
        // The count includes the current request, hence the minus one. Request 0 gets page 0,
        // request 1 gets page 2 and so on; page 1, that of the retired lookup, is never served.
        const int asked = int(engines.requests().size()) - 1;
        return marovia::testing::queryRunPage(asked == 0 ? 0 : asked + 1);
    });
    settings.sources = withFile(
        *lookups::describedSources(), R"({"format": 1, "lookups": {"BaiduDomainCount": {"retired": true}}})");
    QueryRun run(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);
    EXPECT_EQ(engines.requests().size(), 17u);
    // The slash stays when one half is retired: 1000/ still tells which of the two values is
    // present.
    EXPECT_TRUE(marovia::testing::recordedLines(folder, QStringLiteral("ab.test"))
                    .value(0)
                    .startsWith("1000/,3000/4000,"));
}

TEST_F(SourcesRunTest, NothingAnsweredAmongTheAskedRecordsNothing)
{
    ScriptedServer engines;
    ASSERT_TRUE(engines.isListening());
    engines.setHandler([](const Request&) { return Reply::status(404); });
    marovia::testing::sendQueryRunServicesTo(settings, engines.hostPort());
    // Leaves just the two Baidu lookups active and sets them back to http, because this server
    // doesn't speak TLS.
    settings.sources = withFile(*lookups::todaySources(), R"({"format": 1, "lookups": {
        "BaiduSiteCount": {"request": {"scheme": "http"}}, "BaiduDomainCount": {"request": {"scheme": "http"}},
        "GoogleSiteCount": {"retired": true}, "GoogleLinkCount": {"retired": true},
        "SogouSiteCount": {"retired": true}, "SogouLinkCount": {"retired": true},
        "BingSiteCount": {"retired": true}, "BingLinkCount": {"retired": true}}})");
    QueryRun failing(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    // Retired lookups don't count as answers: with both asked lookups failing, the run ends as
    // AllFailed although 16 others never failed.
    EXPECT_EQ(failing.run(sink), QueryRunEnd::AllFailed);
    EXPECT_EQ(engines.requests().size(), 2u);

    engines.setHandler([](const Request& request) {
        return request.target.startsWith("/s?wd=site:")
            ? Reply::ok(QStringLiteral("该网站共有 5 个网页被百度收录").toUtf8(), "text/html; charset=utf-8")
            : Reply::status(404);
    });
    QueryRun answering(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    EXPECT_EQ(answering.run(sink), QueryRunEnd::Finished);
    // A failed half is written as 0, whereas a retired one stays empty. The list holds a single
    // line, which also proves that the failed run before it recorded nothing.
    EXPECT_EQ(marovia::testing::recordedLines(folder, QStringLiteral("ab.test")),
        QStringList { QStringLiteral("5/0,,,,,,,,,,,") + data::dateTimeText(kNoon, QLocale::system()) });
}

TEST_F(SourcesRunTest, AfterAVerificationPageTheEngineIsNotAskedAgainInTheBatch)
{
    ScriptedServer engines;
    ASSERT_TRUE(engines.isListening());
    marovia::testing::sendQueryRunServicesTo(settings, engines.hostPort());
    engines.setHandler([&](const Request& request) {
        if (request.target.startsWith("/s?wd="))
            return Reply::redirect(302, "https://wappass.baidu.com/static/captcha/tuxing.html");
        // The refused Baidu request is counted as the first, so the next one, Google's, gets page
        // 2. The numbering fits again only because the second Baidu lookup is skipped.
        return marovia::testing::queryRunPage(int(engines.requests().size()));
    });
    // Declared before the run, which receives a pointer to it, so that it outlives the run.
    lookups::EngineSuspensions batch;
    QueryRun run(
        settings, folder, QStringLiteral("ab.test"), { QStringLiteral("ab.test") }, [] { return kNoon; });
    run.setSuspensions(&batch);
    int kept = 0;
    run.setKeepAnswer([&](const QString&, const QDateTime&, const QByteArray&) { ++kept; });
    EXPECT_EQ(run.run(sink), QueryRunEnd::Finished);
    EXPECT_EQ(run.answers().reasons.reasons[0], QStringLiteral("被拦截：搜索引擎要求人机验证"));
    // The second lookup's reason says that the engine is suspended, not that it met a verification
    // page, since no request was made for it.
    EXPECT_EQ(run.answers().reasons.reasons[1], lookups::EngineSuspensions::suspendedReason(30));
    EXPECT_EQ(engines.requests().size(), 17u) << "the second Baidu lookup is not asked";
    // Of the 17 requests, the redirect brings no page to keep, which leaves 16.
    EXPECT_EQ(kept, 16) << "every answer with a page is kept";
}

} // namespace
