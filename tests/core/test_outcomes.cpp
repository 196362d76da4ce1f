// The lookups' outcomes: the plain answer, and when it is the fallback, why.

#include "lookups/countqueries.h"
#include "lookups/ranklookups.h"
#include "net/fetcherror.h"
#include "platform/platform.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QLoggingCategory>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <functional>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

const QString kNoCount = u"页面中没有找到计数（可能为 0，也可能页面已改版）"_qs;

// Gives each test its own server and settings whose hosts lead to it, so a reply is chosen by
// queue order or by request target, not by host.
class OutcomeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running against a port that was never
        // opened.
        ASSERT_TRUE(server.isListening());
        for (QString* setting : { &settings.baiduHost, &settings.sogouHost, &settings.alexaHost,
                 &settings.chinaRankHost, &settings.makerHost })
            *setting = server.hostPort();
    }

    // Listens on a port picked by the system and closes it again, which leaves an address where a
    // connection is refused.
    QString deadHost()
    {
        QTcpServer closed;
        EXPECT_TRUE(closed.listen(QHostAddress::LocalHost));
        const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        return host;
    }

    ScriptedServer server;
    Settings settings;
    // Counts the calls of the pump, so a test can check how often a lookup let messages be
    // processed.
    int processed = 0;
    const lookups::MessagePump pump = [this] { ++processed; };
};

// The tests depend on the table's order: the row at index 1 must be the one logged as
// BaiduDomainCount.
const lookups::CountQueryRow& baiduDomainRow()
{
    return lookups::countQueryRows()[1];
}

// One count query against each way a page can fail to give a count.
struct CountReasonRow {
    // The reply is a function because a test needs two of them, one for each lookup path. A null
    // reason marks an answer that was really read from the page.
    const char* name;
    std::function<Reply()> reply;
    QString reason;
};

// RealZero and NoMarkers both give the value "0", and the reason alone tells a counted zero from a
// page without a count. Pages with Chinese text go out in the code page, as the markers would not
// be found in other bytes.
const CountReasonRow kCountReasons[] = {
    { "RealCount", [] { return Reply::ok(text::encodeCodePage(u"找到相关网页约1,230篇"_qs)); }, QString() },
    { "RealZero", [] { return Reply::ok(text::encodeCodePage(u"找到相关网页0篇"_qs)); }, QString() },
    { "NoMarkers", [] { return Reply::ok("<html>moved on</html>"); }, kNoCount },
    { "NotFound", [] { return Reply::status(404, "none"); }, "HTTP 404" },
    { "Redirect", [] { return Reply::redirect(302, "https://www.baidu.com/s"); },
        u"重定向到 https://www.baidu.com/s，未跟随"_qs },
    { "Garbage", [] { return Reply::raw("SSH-2.0-OpenSSH\r\n\r\n"); },
        u"服务器的应答无法读取（malformed status line）"_qs },
};

class CountQueryReason : public OutcomeTest, public ::testing::WithParamInterface<CountReasonRow> { };

TEST_P(CountQueryReason, SaysWhyTheAnswerIsTheFallback)
{
    // Two replies, because the outcome and the plain query below each fetch the page once.
    server.enqueue(GetParam().reply());
    server.enqueue(GetParam().reply());
    const lookups::Outcome<QString> outcome
        = lookups::countQueryOutcome(baiduDomainRow(), settings, "ab.test", pump);
    EXPECT_EQ(outcome.reason, GetParam().reason);
    EXPECT_EQ(outcome.value, lookups::runCountQuery(baiduDomainRow(), settings, "ab.test", pump));
    // The fallback value is checked for failures only; RealCount has a value of its own.
    if (outcome.failed()) {
        EXPECT_EQ(outcome.value, "0");
    }
    EXPECT_EQ(processed, 2) << "both paths let messages be processed once";
}

INSTANTIATE_TEST_SUITE_P(Answers, CountQueryReason, ::testing::ValuesIn(kCountReasons),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(OutcomeTest, AClosedPortNamesItsHost)
{
    settings.baiduHost = deadHost();
    const auto outcome = lookups::countQueryOutcome(baiduDomainRow(), settings, "ab.test", pump);
    EXPECT_EQ(outcome.value, "0");
    // The reason gives the host without its port.
    EXPECT_EQ(outcome.reason, u"无法连接 127.0.0.1"_qs);
}

TEST_F(OutcomeTest, RankLookupsGiveTheirReasons)
{
    // The body carries a readable rank of 5, so the test fails if a lookup parses the page before
    // it looks at the status.
    server.setHandler([](const Request&) { return Reply::status(500, "<strong>5</strong>"); });
    EXPECT_EQ(lookups::pageRankOutcome(settings, "ab.test").reason, "HTTP 500");
    EXPECT_EQ(lookups::sogouRankOutcome(settings, "ab.test", pump).reason, "HTTP 500");
    EXPECT_EQ(lookups::alexaRankOutcome(settings, "ab.test", pump).reason, "HTTP 500");
    const auto china = lookups::chinaRankOutcome(settings, "ab.test", pump);
    EXPECT_EQ(china.value, "0");
    EXPECT_EQ(china.reason, "HTTP 500");
    // Four lookups ran, but the PageRank one takes no pump, which leaves three calls.
    EXPECT_EQ(processed, 3);
}

TEST_F(OutcomeTest, RankPagesWithoutMarkersOrNumbers)
{
    // One handler plays all rank pages and tells them apart by target; the Alexa and China lookups
    // fall through to the empty page.
    server.setHandler([](const Request& request) {
        if (request.target.startsWith("/pr/"))
            return Reply::ok("<strong>6a</strong>");
        if (request.target.startsWith("/web"))
            return Reply::ok(text::encodeCodePage(u"搜狗评级:85/100"_qs));
        return Reply::ok("<html></html>");
    });
    const auto page = lookups::pageRankOutcome(settings, "ab.test");
    EXPECT_EQ(page.value, 0);
    // "6a" has to be refused as a whole, not read as 6, and the reason quotes it.
    EXPECT_EQ(page.reason, u"页面中的“6a”不是数字"_qs);
    const auto sogou = lookups::sogouRankOutcome(settings, "ab.test", pump);
    // Only the figure before the slash counts: "85/100" gives 85.
    EXPECT_EQ(sogou.value, 85);
    EXPECT_FALSE(sogou.failed());
    EXPECT_EQ(lookups::alexaRankOutcome(settings, "ab.test", pump).reason, kNoCount);
    EXPECT_EQ(lookups::chinaRankOutcome(settings, "ab.test", pump).reason, kNoCount);
}

TEST_F(OutcomeTest, ANegativePageRankIsARealZero)
{
    // A page showing -1 was read correctly, so the value becomes 0 without a reason, unlike the 0
    // of a failed fetch.
    server.enqueue(Reply::ok("<strong>-1</strong>"));
    const auto outcome = lookups::pageRankOutcome(settings, "ab.test");
    EXPECT_EQ(outcome.value, 0);
    EXPECT_FALSE(outcome.failed());
}

TEST_F(OutcomeTest, PageRankTimeOutNamesItsBound)
{
    server.enqueue(Reply::silent());
    const auto outcome = lookups::pageRankOutcome(settings, "ab.test");
    EXPECT_EQ(outcome.value, 0);
    // The bound is the lookup's own, as no setting is passed for it, so this test takes about a
    // second.
    EXPECT_EQ(outcome.reason, u"请求超时（1000 毫秒）"_qs);
}

TEST_F(OutcomeTest, TheRedirectLimitIsAReasonOfItsOwn)
{
    // The target of the redirect is redirected again, so the chain ends only at the limit. The
    // reason shows the relative "/again" resolved to a full address.
    server.setHandler([](const Request&) { return Reply::redirect(302, "/again"); });
    const auto outcome = lookups::alexaRankOutcome(settings, "ab.test", pump);
    EXPECT_EQ(outcome.value, "0");
    EXPECT_EQ(outcome.reason, u"重定向次数过多（最后到 http://%1/again）"_qs.arg(server.hostPort()));
}

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// variables.
QStringList logged;

void recordMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category goes in front so the test can check who logged a message as well as its text.
    logged.append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
}

TEST_F(OutcomeTest, FallbacksAreLoggedOnlyWhenSwitchedOn)
{
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    logged.clear();
    server.setHandler([](const Request&) { return Reply::status(404); });
    lookups::countQueryOutcome(baiduDomainRow(), settings, "ab.test", pump);
    // A copy taken before the second lookup, which appends to the same list.
    const QStringList silent = logged;

    QLoggingCategory::setFilterRules(QStringLiteral("marovia.*.info=true"));
    lookups::countQueryOutcome(baiduDomainRow(), settings, "ab.test", pump);
    // Filter rules and handler apply to the whole process, so both are put back before the checks:
    // the ASSERT below may leave the test early, and later tests would then log into the list.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    EXPECT_TRUE(silent.isEmpty()) << silent.join(QLatin1Char('\n')).toStdString();
    // The fetch logs first with the status, then the lookup with its reason. The size is checked
    // fatally because both entries are indexed next.
    ASSERT_EQ(logged.size(), 2) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged[0].startsWith(QLatin1String("marovia.net ")));
    EXPECT_TRUE(logged[0].contains(QLatin1String("status: 404")));
    EXPECT_EQ(logged[1], u"marovia.lookups BaiduDomainCount gives its fallback: HTTP 404"_qs);
}

} // namespace
