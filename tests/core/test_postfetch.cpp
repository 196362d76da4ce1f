// The POST of a small body on the page fetch's transfer: the bytes on the wire, the
// answer, a refused status, a redirect left alone, TLS.

#include "net/postfetch.h"
#include "support/scriptedserver.h"

#include <gtest/gtest.h>

using namespace marovia::net;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

QUrl urlOf(const QString& hostPort, const QString& pathAndQuery)
{
    return QUrl(hostPort + pathAndQuery, QUrl::StrictMode);
}

TEST(PostFetch, SendsTheHeadAndBodyExactly)
{
    ScriptedServer server;
    ASSERT_TRUE(server.isListening());
    server.enqueue(Reply::ok("{\"ok\":true}", "application/json"));
    const QByteArray body = "{\"text\":\"百度\"}";
    const PostedAnswer answer = postBytes(urlOf(QStringLiteral("http://") + server.hostPort(),
                                              QStringLiteral("/hook/a%2Fb?key=k-1&x=%E4%B8%AD")),
        "application/json; charset=utf-8", body);
    EXPECT_EQ(answer.body, "{\"ok\":true}");
    EXPECT_EQ(answer.contentType, "application/json");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].raw,
        "POST /hook/a%2Fb?key=k-1&x=%E4%B8%AD HTTP/1.1\r\nHost: " + server.hostPort().toLatin1()
            + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nAccept-Encoding: identity\r\n\r\n");
    EXPECT_EQ(server.requests()[0].body, body);
}

TEST(PostFetch, AnErrorStatusRaisesIt)
{
    ScriptedServer server;
    server.enqueue(Reply::status(500, "busy"));
    try {
        postBytes(
            urlOf(QStringLiteral("http://") + server.hostPort(), QStringLiteral("/h")), "text/plain", "x");
        FAIL() << "no error raised";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.kind(), FetchFailure::Status);
        EXPECT_EQ(error.detail(), QStringLiteral("500"));
    }
}

TEST(PostFetch, ARedirectIsNeitherFollowedNorNamed)
{
    ScriptedServer server;
    server.enqueue(Reply::redirect(302, "/elsewhere?token=hidden-token"));
    try {
        postBytes(
            urlOf(QStringLiteral("http://") + server.hostPort(), QStringLiteral("/h")), "text/plain", "x");
        FAIL() << "no error raised";
    } catch (const FetchError& error) {
        EXPECT_EQ(error.kind(), FetchFailure::RedirectNotFollowed);
        EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("hidden-token")));
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(PostFetch, GoesOverTls)
{
    marovia::testing::trustTestCa();
    ScriptedServer server(marovia::testing::TlsIdentity { QStringLiteral("server") });
    ASSERT_TRUE(server.isListening());
    server.enqueue(Reply::ok("taken"));
    const PostedAnswer answer
        = postBytes(urlOf(server.httpsHostPort(), QStringLiteral("/h")), "application/json", "{}");
    EXPECT_EQ(answer.body, "taken");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "{}");
}

} // namespace
