// The fetch's options for source definitions: a user agent of the caller's, extra headers in
// order, redirects kept to the request's host, and the status and Location a caller sees.

#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <gtest/gtest.h>

using namespace marovia;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// Each test queues its replies on a scripted server before the fetch that consumes them, runs the
// fetch against that server's host and port, and then checks the body, the raised error or the
// requests the server recorded. A failed fetch reports through an exception, which errorOf turns
// into a value so that a test can compare its fields one by one.
class FetchOptionsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no fetch is tried against a server
    // that is not listening.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    template <typename Fetch> net::FetchError errorOf(Fetch fetch)
    {
        try {
            fetch();
        } catch (const net::FetchError& error) {
            return error;
        }
        // The failure is not fatal, so the caller goes on to compare fields. Malformed is a kind
        // that no test here expects, so the comparison of kinds fails as well.
        ADD_FAILURE() << "no FetchError";
        return net::FetchError(net::FetchFailure::Malformed, {});
    }

    ScriptedServer server;
};

TEST_F(FetchOptionsTest, SendsTheCallersUserAgentAndHeadersAfterTheUsualOnes)
{
    server.enqueue(Reply::ok("x"));
    const QList<QPair<QByteArray, QByteArray>> headers { { "Accept-Language", "zh-CN,zh;q=0.9" },
        { "DNT", "1" } };
    net::FetchOptions options;
    options.userAgent = "Mozilla/5.0 (Test)";
    options.headers = headers;
    net::fetchBytes(server.hostPort(), QStringLiteral("/a"), options);
    // This has to stop the test when nothing was recorded, because front() on an empty container
    // is undefined.
    ASSERT_EQ(server.requests().size(), 1u);
    // The whole request is compared, not single headers, which pins the order too: the user agent
    // comes after the usual headers, then the caller's headers as listed, then the blank line that
    // ends the head.
    EXPECT_EQ(server.requests().front().raw,
        "GET /a HTTP/1.1\r\nHost: " + server.hostPort().toLatin1()
            + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\nUser-Agent: Mozilla/5.0 (Test)\r\n"
              "Accept-Language: zh-CN,zh;q=0.9\r\nDNT: 1\r\n\r\n");
}

TEST_F(FetchOptionsTest, WithoutAUserAgentNoneIsSentWhateverTheText)
{
    server.enqueue(Reply::ok("x"));
    net::FetchOptions options;
    options.sendUserAgent = false;
    // A text is set on purpose: the switch has to win over it.
    options.userAgent = "Mozilla/5.0 (Test)";
    net::fetchBytes(server.hostPort(), QStringLiteral("/a"), options);
    EXPECT_FALSE(server.requests().front().hasHeader("User-Agent"));
}

TEST_F(FetchOptionsTest, AnErrorStatusIsAField)
{
    server.enqueue(Reply::status(429));
    const net::FetchError error
        = errorOf([&] { net::fetchBytes(server.hostPort(), QStringLiteral("/a"), {}); });
    EXPECT_EQ(error.kind(), net::FetchFailure::Status);
    EXPECT_EQ(error.status(), 429);
}

TEST_F(FetchOptionsTest, ARefusedRedirectCarriesItsStatusAndLocation)
{
    // Default options do not follow redirects, so one reply is enough and the named host is not
    // contacted.
    server.enqueue(Reply::redirect(302, "https://wappass.example/captcha?x=1"));
    const net::FetchError error
        = errorOf([&] { net::fetchBytes(server.hostPort(), QStringLiteral("/a"), {}); });
    EXPECT_EQ(error.kind(), net::FetchFailure::RedirectNotFollowed);
    EXPECT_EQ(error.status(), 302);
    EXPECT_EQ(error.location(), QStringLiteral("https://wappass.example/captcha?x=1"));
}

TEST_F(FetchOptionsTest, WithinTheHostARedirectElsewhereIsRefusedAndOneOnTheHostFollowed)
{
    net::FetchOptions options;
    options.followRedirects = true;
    options.redirectsWithinHost = true;
    // The Location is relative, so it stays on the host: /a answers 301 and the fetch asks for /b,
    // which uses up both replies.
    server.enqueue(Reply::redirect(301, "/b"));
    server.enqueue(Reply::ok("page"));
    const net::FetchedBody body = net::fetchBytes(server.hostPort(), QStringLiteral("/a"), options);
    EXPECT_EQ(body.bytes, "page");
    EXPECT_EQ(body.status, 200);
    // The caller sees the address the page came from, made absolute from the relative /b.
    EXPECT_EQ(body.location, QStringLiteral("http://%1/b").arg(server.hostPort()));

    server.enqueue(Reply::redirect(302, "http://elsewhere.example/b"));
    const net::FetchError error
        = errorOf([&] { net::fetchBytes(server.hostPort(), QStringLiteral("/a"), options); });
    EXPECT_EQ(error.kind(), net::FetchFailure::RedirectNotFollowed);
    EXPECT_EQ(error.location(), QStringLiteral("http://elsewhere.example/b"));
    // Two requests for the followed redirect and one for the refused one. A fourth would mean that
    // the refused target had been asked for at this server.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(FetchOptionsTest, Utf8DecodingIgnoresTheDeclaredCharset)
{
    // The bytes are UTF-8 while the header claims gbk; a decoder that trusted the header would
    // garble the Chinese text.
    server.enqueue(Reply::ok(QStringLiteral("约 12 个结果").toUtf8(), "text/html; charset=gbk"));
    net::FetchOptions options;
    options.decoding = net::Decoding::Utf8;
    EXPECT_EQ(
        net::fetchPage(server.hostPort(), QStringLiteral("/a"), options), QStringLiteral("约 12 个结果"));
}

} // namespace
