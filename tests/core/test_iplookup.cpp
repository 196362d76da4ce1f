// The own-address answer and the IP lookup against a scripted IP service on loopback.

#include "lookups/iplookup.h"
#include "net/pagefetch.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"

#include <QTcpServer>

#include <functional>

#include <gtest/gtest.h>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::Request;
using marovia::testing::ScriptedServer;

namespace {

// Runs OwnAddressAnswer and IpLookup against a scripted server whose address SetUp writes into
// settings.makerHost. A test queues its replies, calls the lookup, then compares the returned text
// and, in some tests, the recorded request. The table rows fix which sentence is cut out of a
// page, which markup is replaced, and that the whole page is cleaned when no sentence is found.
// The two lookups part on failure: the own address becomes an empty text, the IP lookup becomes
// kFailureText.
const QString kFailureText = u"网络超时,请稍后重试..."_qs;
const QString kPrompt = u"请输入IP地址或者域名"_qs;

QByteArray gbk(const QString& text)
{
    return text::encodeCodePage(text);
}

class IpServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no lookup is tried without
        // a server.
        ASSERT_TRUE(server.isListening());
        settings.makerHost = server.hostPort();
    }

    // Checks the count on the way, so a lookup that asks twice fails even if its first request was
    // right.
    const Request& onlyRequest() const
    {
        EXPECT_EQ(server.requests().size(), 1u);
        return server.requests().front();
    }

    // Listening lets the system pick a free port; closing again leaves a number nobody answers on.
    // The port must be read before close(), since serverPort() gives 0 once the server no longer
    // listens.
    void pointAtDeadServer()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        settings.makerHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    }

    ScriptedServer server;
    Settings settings;
};

// ---- The own address at start-up ----

struct PageCase {
    const char* name;
    QString page;
    QString expected;
};

// The sentence opens with the full-width colon and ends at a tab followed by the closing div, both
// of which are dropped. Five &nbsp; in a row become one line break, so ten give two and four stay
// as they are. Without a sentence the same replacements run over the whole page, as the row with
// the ASCII colon shows.
const PageCase kOwnAddressCases[] = {
    { "SentenceWithFieldGaps",
        u"<div class=\"ip\">您的IP是：203.0.113.7&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;来自：某省某市 电信\t</div><div>x</div>"_qs,
        u"您的IP是：203.0.113.7\r\n来自：某省某市 电信"_qs },
    { "DivWithoutTabStays", u"您的IP是：203.0.113.7</div>"_qs, u"您的IP是：203.0.113.7</div>"_qs },
    { "FourSpacesStay", u"您的IP是：a&nbsp;&nbsp;&nbsp;&nbsp;b\t</div>"_qs,
        u"您的IP是：a&nbsp;&nbsp;&nbsp;&nbsp;b"_qs },
    { "TenSpacesTwoBreaks",
        u"您的IP是：a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b\t</div>"_qs,
        u"您的IP是：a\r\n\r\nb"_qs },
    { "SentenceOverLines", u"您的IP是：a\nb\t</div>"_qs, u"您的IP是：a\nb"_qs },
    { "AsciiColonIsNoSentence", u"<p>您的IP是:a\t</div></p>"_qs, u"<p>您的IP是:a</p>"_qs },
    { "NoSentenceWholePage", u"<p>a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b</p>"_qs, u"<p>a\r\nb</p>"_qs },
    { "EmptyPage", QString(), QString() },
};

// WithParamInterface rather than TestWithParam, because IpServiceTest already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class OwnAddressTest : public IpServiceTest, public ::testing::WithParamInterface<PageCase> { };

TEST_P(OwnAddressTest, CutsTheSentence)
{
    server.enqueue(Reply::ok(gbk(GetParam().page)));
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), GetParam().expected);
    const Request& request = onlyRequest();
    EXPECT_EQ(request.target, "/ip/data/");
    EXPECT_EQ(request.header("User-Agent"), net::kDefaultUserAgent);
}

INSTANTIATE_TEST_SUITE_P(Pages, OwnAddressTest, ::testing::ValuesIn(kOwnAddressCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(IpServiceTest, OwnAddressFailuresGiveAnEmptyText)
{
    // The page holds a readable sentence, so an empty answer can come only from the status or the
    // redirect.
    const QByteArray page = gbk(u"您的IP是：203.0.113.7\t</div>"_qs);
    server.enqueue(Reply::status(503, page));
    server.enqueue(Reply::redirect(302, "/ip/data/"));
    // Must stay in the queue: a followed redirect would fetch this page, give a non-empty text and
    // raise the request count to 3.
    server.enqueue(Reply::ok(page));
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), QString());
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), QString());
    EXPECT_EQ(server.requests().size(), 2u) << "a redirect must not be followed";

    pointAtDeadServer();
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), QString());
}

TEST_F(IpServiceTest, OwnAddressWaitsForASlowService)
{
    const QByteArray body = gbk(u"您的IP是：203.0.113.7\t</div>"_qs);
    // The service is silent for 2.5 seconds and then sends everything at once, so a shorter wait
    // would give an empty text. Content-Length is taken from the encoded bytes, not from the
    // number of characters.
    server.enqueue(
        Reply::steps()
            .wait(2500)
            .send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
            .close());
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), u"您的IP是：203.0.113.7"_qs);
}

// ---- A lookup ----

struct TargetCase {
    const char* name;
    QString text;
    QByteArray target;
};

const TargetCase kTargetCases[] = {
    { "Address", "203.0.113.7", "/ip/data/?ip=203.0.113.7" },
    { "PromptNeverCleared", kPrompt,
        "/ip/data/?ip=%E8%AF%B7%E8%BE%93%E5%85%A5IP%E5%9C%B0%E5%9D%80%E6%88%96%E8%80%85%E5%9F%9F%E5%90%8D" },
    { "HttpPrefixRemoved", "http://www.ab.test", "/ip/data/?ip=www.ab.test" },
    { "CapitalPrefixStays", "HTTP://www.ab.test", "/ip/data/?ip=HTTP%3A%2F%2Fwww.ab.test" },
    { "EveryHttpRemoved", "a.http://b.http://c", "/ip/data/?ip=a.b.c" },
    { "Empty", "", "/ip/data/?ip=" },
    { "NoTrimming", " 1.2.3.4", "/ip/data/?ip=%201.2.3.4" },
    { "HostileText", "1.2.3.4&ip=5#x", "/ip/data/?ip=1.2.3.4%26ip%3D5%23x" },
};

class IpTargetTest : public IpServiceTest, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(IpTargetTest, SendsTheTextAsTheIpValue)
{
    server.enqueue(Reply::ok(gbk(u"您查询的IP:1.2.3.4<br/>"_qs)));
    lookups::IpLookup(settings, GetParam().text);
    const Request& request = onlyRequest();
    EXPECT_EQ(request.target, GetParam().target);
    EXPECT_EQ(request.header("User-Agent"), net::kDefaultUserAgent);
}

INSTANTIATE_TEST_SUITE_P(Texts, IpTargetTest, ::testing::ValuesIn(kTargetCases),
    [](const auto& row) { return std::string(row.param.name); });

// Here the sentence opens with the ASCII colon and ends at the first <br/>. Inside it &nbsp;
// vanishes, <br> becomes a line break and each colon turns full-width, so 12:30 reads 12：30. The
// phrase for an unknown address replaces the whole answer, but only when it stands in the text
// that was cut out.
const PageCase kLookupCases[] = {
    { "Replacements",
        u"<html><p>您查询的IP:203.0.113.7&nbsp;<br>来自:某省&nbsp;某市<br>时间:12:30<br/>尾部<br/></p>"_qs,
        u"您查询的IP：203.0.113.7\r\n来自：某省某市\r\n时间：12：30"_qs },
    { "UnknownInsideSentence", u"您查询的IP:999.1.1.1 您输入的好像火星IP吧<br/>"_qs, u"查询失败 !"_qs },
    { "UnknownWithoutSentence", u"<p>您输入的好像火星IP</p>"_qs, u"查询失败 !"_qs },
    { "UnknownOutsideSentenceIgnored", u"您查询的IP:1.2.3.4<br/>您输入的好像火星IP"_qs,
        u"您查询的IP：1.2.3.4"_qs },
    { "PartOfThePhraseIsNoFailure", u"您查询的IP:火星<br/>"_qs, u"您查询的IP：火星"_qs },
    { "NoSentenceWholePage", u"<p>a:b&nbsp;<br>c<br/></p>"_qs, u"<p>a：b\r\nc</p>"_qs },
    { "FullWidthColonIsNoSentence", u"您查询的IP：1.2.3.4<br/>x"_qs, u"您查询的IP：1.2.3.4x"_qs },
    { "EmptyPageStaysEmpty", QString(), QString() },
};

class IpAnswerTest : public IpServiceTest, public ::testing::WithParamInterface<PageCase> { };

TEST_P(IpAnswerTest, CleansTheAnswer)
{
    server.enqueue(Reply::ok(gbk(GetParam().page)));
    EXPECT_EQ(lookups::IpLookup(settings, "1.2.3.4"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Pages, IpAnswerTest, ::testing::ValuesIn(kLookupCases),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(IpServiceTest, LookupFailuresGiveTheTimeoutText)
{
    const QByteArray page = gbk(u"您查询的IP:1.2.3.4<br/>"_qs);
    server.enqueue(Reply::status(404, page));
    server.enqueue(Reply::redirect(301, "/ip/data/?ip=1.2.3.4"));
    server.enqueue(Reply::ok(page));
    EXPECT_EQ(lookups::IpLookup(settings, "1.2.3.4"), kFailureText);
    EXPECT_EQ(lookups::IpLookup(settings, "1.2.3.4"), kFailureText);
    EXPECT_EQ(server.requests().size(), 2u) << "a redirect must not be followed";

    pointAtDeadServer();
    EXPECT_EQ(lookups::IpLookup(settings, "1.2.3.4"), kFailureText);
}

// ---- An answer far longer than the window shows ----

struct LongAnswerRow {
    const char* name;
    // Gives both lookups one signature, though IpLookup also needs a text to look up.
    std::function<QString(const Settings&)> lookup;
};

class IpLongAnswer : public IpServiceTest, public ::testing::WithParamInterface<LongAnswerRow> { };

// Only what the window can show is cleaned: the rest would cost seconds and never appear.
TEST_P(IpLongAnswer, IsCutBeforeItIsCleaned)
{
    // Holds markup that both lookups replace but neither opening sentence, so the whole page
    // counts as the answer.
    const QByteArray line = QByteArray(200, 'x') + "a:b&nbsp;<br>c&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;d\t</div>\n";
    server.enqueue(Reply::ok(line.repeated(6 * 1024 * 1024 / line.size())));
    const QString answer = GetParam().lookup(settings);
    // The x's are 200 of each 253 bytes, about 4.7 Mi characters of the 6 MiB page, so an uncut
    // answer would break this limit however much markup is removed. The lower limit catches a cut
    // that leaves too little.
    EXPECT_LE(answer.size(), qsizetype(4) << 20);
    EXPECT_GE(answer.size(), qsizetype(1) << 20);
}

INSTANTIATE_TEST_SUITE_P(Lookups, IpLongAnswer,
    ::testing::Values(
        LongAnswerRow { "own_address", [](const Settings& s) { return lookups::OwnAddressAnswer(s); } },
        LongAnswerRow { "lookup", [](const Settings& s) { return lookups::IpLookup(s, "1.2.3.4"); } }),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
