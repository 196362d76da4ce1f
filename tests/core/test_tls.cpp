// Fetches over TLS from the scripted server, redirects between the schemes, the
// overall deadline and the start-up bound of the IP service.

#include "lookups/iplookup.h"
#include "net/hoptransfer.h"
#include "net/pagefetch.h"
#include "support/scriptedserver.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::net;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;
using marovia::testing::TlsIdentity;

namespace {

// Gives each test one TLS server and one plain server, both new, so request counts start at zero
// and leftover replies can't reach the next test.
class TlsTest : public ::testing::Test {
protected:
    // Runs once per suite before its first test. The parameterised suites derived from this class
    // inherit it, so it is called more than once in a full run.
    static void SetUpTestSuite() { marovia::testing::trustTestCa(); }
    void SetUp() override
    {
        ASSERT_TRUE(tls.isListening());
        ASSERT_TRUE(plain.isListening());
    }

    // The failure a fetch raises; fails the test when it succeeds.
    static std::optional<FetchError> failureOf(const QString& host, const FetchOptions& options = {})
    {
        try {
            fetchBytes(host, QStringLiteral("/"), options);
            // Records the failure without leaving the function, since ASSERT can't be used where a
            // value is returned. The caller then gets nullopt and must check it before reading the
            // error.
            ADD_FAILURE() << "the fetch succeeded";
        } catch (const FetchError& error) {
            return error;
        }
        return std::nullopt;
    }

    ScriptedServer tls { TlsIdentity { QStringLiteral("server") } };
    ScriptedServer plain;
};

TEST_F(TlsTest, AnHttpsAddressIsFetchedOverTls)
{
    // The reply has to be queued first, because fetchBytes returns only once it has the answer.
    tls.enqueue(Reply::ok("secret page"));
    EXPECT_EQ(fetchBytes(tls.httpsHostPort(), QStringLiteral("/a?b=c"), {}).bytes, "secret page");
    ASSERT_EQ(tls.requests().size(), 1u);
    // The request is compared whole, so a header added, dropped or moved fails here.
    EXPECT_EQ(tls.requests().front().raw,
        "GET /a?b=c HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(tls.port())
            + "\r\nAccept: text/html, */*\r\nAccept-Encoding: identity\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
}

struct BadCertificateRow {
    const char* certificate;
    const char* complaint;
};

class TlsBadCertificate : public TlsTest, public ::testing::WithParamInterface<BadCertificateRow> { };

TEST_P(TlsBadCertificate, FailsWithTheComplaint)
{
    // The fixture's own TLS server has a certificate that is accepted, so each row starts another
    // with the bad one.
    ScriptedServer server { TlsIdentity { QString::fromLatin1(GetParam().certificate) } };
    // With a good reply waiting, a client that ignored the certificate would succeed, and
    // failureOf would report that.
    server.enqueue(Reply::ok("never read"));
    const std::optional<FetchError> error = failureOf(server.httpsHostPort());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::Tls);
    // Only a fragment is compared, in either case, as the rest of the detail isn't fixed by the
    // row.
    EXPECT_TRUE(error->detail().contains(QLatin1String(GetParam().complaint), Qt::CaseInsensitive))
        << error->detail().toStdString();
    EXPECT_TRUE(server.requests().empty()) << "a request went out over an unchecked connection";
}

INSTANTIATE_TEST_SUITE_P(Certificates, TlsBadCertificate,
    ::testing::Values(
        BadCertificateRow { "elsewhere", "host name" }, BadCertificateRow { "expired", "expired" }),
    [](const auto& row) { return std::string(row.param.certificate); });

// OpenSSL refuses these at its default security level, with an error Qt does not
// know; the reason still names the weakness.
struct WeakCertificateRow {
    const char* file;
    const char* reason;
};

class TlsWeakCertificate : public ::testing::TestWithParam<WeakCertificateRow> { };

TEST_P(TlsWeakCertificate, IsNamedInTheReason)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(
        marovia::testing::testCertificatesDir() + QLatin1Char('/') + QLatin1String(GetParam().file));
    // fromPath gives an empty list for a file it can't find or read, which would otherwise look
    // like a missing reason.
    ASSERT_EQ(chain.size(), 1);
    // UnspecifiedError says nothing about the cause, so the reason has to be found in the chain
    // itself: a key of 1024 bits against the 2048 required, or the signature's hash.
    const QString text = detail::tlsComplaintText({ QSslError(QSslError::UnspecifiedError) }, chain);
    EXPECT_EQ(text, QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(Certificates, TlsWeakCertificate,
    ::testing::Values(WeakCertificateRow { "weak-rsa1024.pem",
                          "证书“weak-key.test”的 RSA 密钥只有 1024 位，太弱（至少要 2048 位）" },
        WeakCertificateRow { "weak-sha1.pem", "证书“sha1.test”用 SHA-1 签名，这种签名已不安全" }));

TEST_F(TlsTest, AServerThatDropsTheHandshakeIsNamed)
{
    QTcpServer dropping;
    ASSERT_TRUE(dropping.listen(QHostAddress::LocalHost));
    // This server lives in the test's thread, so its slots run while the fetch processes events as
    // it waits.
    QObject::connect(&dropping, &QTcpServer::newConnection, &dropping, [&dropping] {
        QTcpSocket* socket = dropping.nextPendingConnection();
        // Waiting for the first bytes places the drop inside the handshake: the connection stands
        // and the client has spoken, but gets no answer.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->disconnectFromHost(); });
    });
    const std::optional<FetchError> error
        = failureOf(QStringLiteral("https://127.0.0.1:%1").arg(dropping.serverPort()));
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error), QStringLiteral("安全连接失败（127.0.0.1 在握手中断开了连接）"));
}

TEST_F(TlsTest, ACertificateNamingItsHostInTheCnAloneIsRefused)
{
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Trusting this certificate removes the unknown issuer as a cause, so the missing
    // subjectAltName is what remains to complain about.
    trusting.addCaCertificates(marovia::testing::testCertificatesDir() + QStringLiteral("/cn-only.pem"));
    QSslConfiguration::setDefaultConfiguration(trusting);
    ScriptedServer server { TlsIdentity { QStringLiteral("cn-only") } };
    server.enqueue(Reply::ok("never read"));
    const std::optional<FetchError> error = failureOf(server.httpsHostPort());
    // The default configuration belongs to the whole process. It is put back before the first
    // ASSERT, which could leave the test early and pass the change on to later ones.
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(userText(*error),
        QStringLiteral("安全连接失败（证书“127.0.0.1”只在 CN 中写了主机名，没有列出 subjectAltName）"));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(TlsTest, AnUnknownCaIsRefused)
{
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration bare = saved;
    // With no authority trusted, the certificate that the other tests accept must be refused.
    bare.setCaCertificates({});
    QSslConfiguration::setDefaultConfiguration(bare);
    tls.enqueue(Reply::ok("never read"));
    const std::optional<FetchError> error = failureOf(tls.httpsHostPort());
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::Tls);
}

TEST_F(TlsTest, AFollowedRedirectToHttpsIsFollowed)
{
    // The target is a full address with its own scheme and port, so following it means opening a
    // new connection, this time with TLS.
    plain.enqueue(Reply::redirect(301, (tls.httpsHostPort() + QStringLiteral("/moved")).toLatin1()));
    tls.enqueue(Reply::ok("moved here"));
    EXPECT_EQ(
        fetchBytes(plain.hostPort(), QStringLiteral("/"), { .followRedirects = true }).bytes, "moved here");
    ASSERT_EQ(tls.requests().size(), 1u);
    EXPECT_EQ(tls.requests().front().target, "/moved");
}

TEST_F(TlsTest, ARedirectToHttpsIsNotFollowedWhenTheCallerSaysNo)
{
    const QByteArray location = (tls.httpsHostPort() + QStringLiteral("/moved")).toLatin1();
    plain.enqueue(Reply::redirect(301, location));
    // No options are passed, so this also pins down that redirects are not followed by default.
    const std::optional<FetchError> error = failureOf(plain.hostPort());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::RedirectNotFollowed);
    // The error carries the target along, and the user's message takes it from there.
    EXPECT_EQ(error->detail(), QString::fromLatin1(location));
    EXPECT_EQ(userText(*error), QStringLiteral("重定向到 %1，未跟随").arg(QString::fromLatin1(location)));
    EXPECT_TRUE(tls.requests().empty());
}

TEST_F(TlsTest, ARedirectFromHttpsDownToHttpIsRefused)
{
    tls.enqueue(Reply::redirect(302, "http://" + plain.hostPort().toLatin1() + "/plain"));
    // Following is switched on, so the step from https down to http is the only ground for
    // refusal.
    const std::optional<FetchError> error = failureOf(tls.httpsHostPort(), { .followRedirects = true });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::RedirectDowngrade);
    EXPECT_TRUE(plain.requests().empty());
}

// ---- Bounds of the whole fetch ----

TEST_F(TlsTest, ATrickleEndsAtTheOverallDeadline)
{
    // One byte every 100 ms would take 10 seconds for the promised 100. Data keeps arriving, so a
    // limit on the silence between reads need not fire; the total of 600 ms has to end it after
    // about five bytes.
    Reply reply = Reply::steps().send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    for (int piece = 0; piece < 100; ++piece)
        reply.wait(100).send("x");
    plain.enqueue(reply.close());
    const FetchOptions options { .answerDeadlineMs = 600 };
    QElapsedTimer clock;
    clock.start();
    const std::optional<FetchError> error = failureOf(plain.hostPort(), options);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::Deadline);
    EXPECT_EQ(userText(*error), QStringLiteral("请求超过总时限（600 毫秒）"));
    // Leaves room for a slow machine, yet stays far below the 10 seconds of the full answer.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(TlsTest, TheDeadlineCoversEveryHopOfTheFetch)
{
    plain.setHandler([](const marovia::testing::Request& request) {
        // The path is the hop counter: "/" has no number and reads as 0, which leads to "/1", then
        // "/2", without end.
        const int hop = request.target.mid(1).toInt();
        return Reply::steps()
            .wait(150)
            .send("HTTP/1.1 302 Found\r\nLocation: /" + QByteArray::number(hop + 1)
                + "\r\nContent-Length: 0\r\n\r\n")
            .close();
    });
    // At 150 ms a hop, three hops take 450 ms and the fourth runs into the 500. A limit restarted
    // at each hop would never be reached.
    const FetchOptions options { .followRedirects = true, .answerDeadlineMs = 500 };
    const std::optional<FetchError> error = failureOf(plain.hostPort(), options);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FetchFailure::Deadline);
    EXPECT_LT(plain.requests().size(), 6u);
}

struct SilentHopRow {
    const char* name;
    FetchOptions options;
    FetchFailure kind;
};

class TlsSilentHop : public TlsTest, public ::testing::WithParamInterface<SilentHopRow> { };

// The redirect leads to a server that accepts the connection and never answers the
// handshake.
TEST_P(TlsSilentHop, EndsWithinTheFetchsOwnLimits)
{
    ScriptedServer silent;
    silent.setHandler([](const marovia::testing::Request&) { return Reply::silent(); });
    plain.enqueue(Reply::redirect(302, "https://127.0.0.1:" + QByteArray::number(silent.port()) + "/"));
    QElapsedTimer clock;
    clock.start();
    const std::optional<FetchError> error = failureOf(plain.hostPort(), GetParam().options);
    // Well above the 400 and 700 ms of the rows, but low enough to show a handshake that waits on
    // some longer limit.
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), GetParam().kind);
    // Shows that the redirect was really followed, and that the fetch didn't try again after the
    // timeout.
    EXPECT_EQ(silent.connectionCount(), 1);
}

// Each row sets one of the two limits and expects that one to fire; the other keeps its default,
// which must be the longer for the row to hold.
INSTANTIATE_TEST_SUITE_P(Bounds, TlsSilentHop,
    ::testing::Values(SilentHopRow { "read_time_out", { .readTimeoutMs = 400, .followRedirects = true },
                          FetchFailure::ReadTimeout },
        SilentHopRow {
            "deadline", { .followRedirects = true, .answerDeadlineMs = 700 }, FetchFailure::Deadline }),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TlsTest, TheOwnAddressStartUpFetchGivesUpAfterFiveSeconds)
{
    plain.enqueue(Reply::silent());
    Settings settings;
    // Points the start-up lookup at the silent local server.
    settings.makerHost = plain.hostPort();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(lookups::OwnAddressAnswer(settings), QString());
    // An immediate failure, such as a refused connection, could give the same empty answer, so the
    // lower bound proves that it waited. It sits at 4900 because a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 4900);
    EXPECT_LT(clock.elapsed(), 6000);
}

} // namespace
