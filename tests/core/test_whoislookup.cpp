// The whois lookup against a scripted whois page on loopback.

#include "lookups/whoislookup.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// The leading line break belongs to the text. The page table below copies this constant while it
// is being initialised, so the constant must stay defined above it.
const QString kTimeoutText = u"\r\n网络超时，请稍后重试..."_qs;

// Scripted pages go out in the code page's bytes, as the lookup reads them; sending the literals
// as UTF-8 would garble the markers and the record.
QByteArray gbk(const QString& text)
{
    return text::encodeCodePage(text);
}

class WhoisLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no lookup starts without a
        // server behind it.
        ASSERT_TRUE(server.isListening());
        settings.whoisHost = server.hostPort();
    }

    // Also reports a lookup that asked more than once.
    const Request& onlyRequest() const
    {
        EXPECT_EQ(server.requests().size(), 1u);
        return server.requests().front();
    }

    ScriptedServer server;
    Settings settings;
};

// What goes out for the text in the site box.
struct TargetCase {
    const char* name;
    QString siteText;
    QByteArray target;
};

const TargetCase kTargetCases[] = {
    { "Plain", "ab.test", "/cgi-bin/whois?domain=ab.test" },
    { "LeadingWww", "www.ab.test", "/cgi-bin/whois?domain=ab.test" },
    { "CapitalWwwStays", "WWW.ab.test", "/cgi-bin/whois?domain=WWW.ab.test" },
    { "MixedCaseWwwStays", "Www.ab.test", "/cgi-bin/whois?domain=Www.ab.test" },
    { "WwwInTheMiddle", "a.www.ab.test", "/cgi-bin/whois?domain=a.ab.test" },
    { "EveryWww", "www.www.ab.test", "/cgi-bin/whois?domain=ab.test" },
    { "WwwWithoutDotStays", "wwwab.test", "/cgi-bin/whois?domain=wwwab.test" },
    { "NoTrimming", " ab.test ", "/cgi-bin/whois?domain=%20ab.test%20" },
    { "Empty", "", "/cgi-bin/whois?domain=" },
    { "HostileText", u"a b&x=1#frag 中文"_qs,
        "/cgi-bin/whois?domain=a%20b%26x%3D1%23frag%20%E4%B8%AD%E6%96%87" },
};

// The plain TEST_F cases share the same fixture, so the parameter comes in through the interface
// class instead of TestWithParam, which would bring in a second Test base.
class WhoisTargetTest : public WhoisLookupTest, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(WhoisTargetTest, SendsTheDomainAsTheOnlyQueryValue)
{
    // The result is not looked at here; the page only lets the lookup finish at once instead of
    // waiting for its time-out.
    server.enqueue(Reply::ok(gbk(u"<!-- start -->记录友情提示"_qs)));
    lookups::WhoisLookup(settings, GetParam().siteText);

    const Request& request = onlyRequest();
    EXPECT_EQ(request.target, GetParam().target);
    EXPECT_EQ(request.target.count('?'), 1);
    EXPECT_FALSE(request.target.contains('&')) << "the text must not add a query key";
    EXPECT_FALSE(request.hasHeader("User-Agent"));
}

INSTANTIATE_TEST_SUITE_P(SiteTexts, WhoisTargetTest, ::testing::ValuesIn(kTargetCases),
    [](const auto& row) { return std::string(row.param.name); });

// A page in the code page and the text the memo gets.
struct PageCase {
    const char* name;
    QString page;
    QString expected;
};

// With the start marker followed by the notice word, only what lies between them is shown.
// Otherwise the whole page is shown, but with the markers themselves removed, as in "第二行友情提示",
// which leaves "第二行". Each line feed becomes CR LF without a look at what precedes it, so a CR LF
// turns into CR CR LF. When nothing is left, the timeout text takes its place.
const PageCase kPageCases[] = {
    { "RecordBetweenMarkers",
        u"<html>head\n<!-- start -->\n域名：ab.test\n注册商：某某\n友情提示：尾部\n</html>"_qs,
        u"\r\n域名：ab.test\r\n注册商：某某\r\n"_qs },
    { "FirstRecordOnly", u"<!-- start -->一友情提示<!-- start -->二友情提示"_qs, u"一"_qs },
    { "NoStartMarkerShowsWholePage", u"第一行\n第二行友情提示\n"_qs, u"第一行\r\n第二行\r\n"_qs },
    { "NoNoticeShowsWholePage", u"<p>\n<!-- start -->记录\n</p>"_qs, u"<p>\r\n记录\r\n</p>"_qs },
    { "NoticeBeforeStartShowsWholePage", u"友情提示\n<!-- start -->记录"_qs, u"\r\n记录"_qs },
    { "CrLfGetsASecondCr", u"<!-- start -->a\r\nb\r\n友情提示"_qs, u"a\r\r\nb\r\r\n"_qs },
    { "LoneCrStays", u"<!-- start -->a\rb友情提示"_qs, u"a\rb"_qs },
    { "MarkersOnlyMeanNoRecord", u"<!-- start -->友情提示"_qs, kTimeoutText },
    { "MarkerCaseMatters", u"<!-- START -->记录友情提示"_qs, u"<!-- START -->记录"_qs },
    { "EmptyBody", QString(), kTimeoutText },
};

class WhoisPageTest : public WhoisLookupTest, public ::testing::WithParamInterface<PageCase> { };

TEST_P(WhoisPageTest, CutsAndCleansTheRecord)
{
    server.enqueue(Reply::ok(gbk(GetParam().page)));
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, WhoisPageTest, ::testing::ValuesIn(kPageCases),
    [](const auto& row) { return std::string(row.param.name); });

// Every failure ends in the timeout text, even when the answer holds a record.
struct FailureCase {
    const char* name;
    Reply reply;
};

// Must stay above the table, whose rows copy it during initialisation.
const QByteArray kRecordPage = gbk(u"<!-- start -->记录友情提示"_qs);

// The 404 and 500 answers carry a readable record, so only their status can be what leads to the
// timeout text.
const FailureCase kFailureCases[] = {
    { "NotFound", Reply::status(404, kRecordPage) },
    { "ServerError", Reply::status(500, kRecordPage) },
    { "Redirect", Reply::redirect(302, "/cgi-bin/whois?domain=elsewhere") },
    { "ConnectionReset", Reply::steps().reset() },
};

class WhoisFailureTest : public WhoisLookupTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(WhoisFailureTest, ShowsTheTimeoutText)
{
    server.enqueue(GetParam().reply);
    // Waits for a request that must not come. A followed redirect or a second try would receive
    // this good record, and the result would no longer be the timeout text.
    server.enqueue(Reply::ok(kRecordPage));
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), kTimeoutText);
    EXPECT_EQ(server.requests().size(), 1u) << "a redirect must not be followed";
}

INSTANTIATE_TEST_SUITE_P(Answers, WhoisFailureTest, ::testing::ValuesIn(kFailureCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(WhoisLookupTest, NoServerGivesTheTimeoutText)
{
    QTcpServer closed;
    // Listening without a port lets the system pick a free one. Once the socket is closed, that
    // number is one where nothing should be listening, so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    settings.whoisHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), kTimeoutText);
}

TEST_F(WhoisLookupTest, SilentServerFailsAfterTwoSeconds)
{
    server.enqueue(Reply::silent());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), kTimeoutText);
    // Slightly under two seconds, to allow for timer inaccuracy. The upper bound is wide so that a
    // busy machine does not fail the test.
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 10000) << "the lookup did not use its own read time-out";
}

// The pause of 1500 ms stays under the two-second limit the silent server runs into, so a slow
// answer must still be shown.
TEST_F(WhoisLookupTest, AnswerWithinTheTimeOutArrives)
{
    const QByteArray body = gbk(u"<!-- start -->慢记录友情提示"_qs);
    server.enqueue(
        Reply::steps()
            .wait(1500)
            .send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
            .close());
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), u"慢记录"_qs);
}

// The header claims UTF-8 while the bytes are in the code page. The name comes out right only if
// the declared charset is ignored.
TEST_F(WhoisLookupTest, PageIsReadInTheCodePageWhateverItDeclares)
{
    server.enqueue(Reply::ok(gbk(u"<!-- start -->注册人：张三友情提示"_qs), "text/html; charset=utf-8"));
    EXPECT_EQ(lookups::WhoisLookup(settings, "ab.test"), u"注册人：张三"_qs);
}

} // namespace
