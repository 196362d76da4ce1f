// Each webhook kind's request, byte for byte, as a scripted receiver on loopback gets
// it: the target with its signature, the head, and the JSON body; which addresses are
// accepted, and how one is shown.

#include "alerts/alertsender.h"
#include "alerts/webhook.h"
#include "support/scriptedserver.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace marovia::alerts;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// One moment serves both signing kinds. DingTalk sends all thirteen digits as its timestamp, while
// Feishu sends 1700000000, the same moment in whole seconds with the 123 ms dropped. The expected
// signatures hold only for this value, so changing it means working them out again.
constexpr qint64 kNowMs = 1700000000123;

// The text holds a real line feed, Chinese characters and an arrow, so each expected body shows
// that the line feed is escaped while the other characters stay plain UTF-8. Only the generic JSON
// body carries the moves; the other kinds send the text alone.
AlertContent sampleContent()
{
    AlertContent content;
    content.text = QStringLiteral("Marovia 批量查询：1 个站点有变化\nab.test：百度收录 1200 → 800");
    // QJsonObject keeps its keys sorted, so the order written here does not matter: name, before,
    // after goes out as after, before, name.
    content.moves.append(QJsonObject { { QStringLiteral("site"), QStringLiteral("ab.test") },
        { QStringLiteral("values"),
            QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("百度收录") },
                { QStringLiteral("before"), QStringLiteral("1200") },
                { QStringLiteral("after"), QStringLiteral("800") } } } } });
    return content;
}

// The text of sampleContent() as it stands inside a JSON string: the doubled backslash puts a
// backslash and an n into the bytes where the sample has a line feed. The two must be changed
// together.
const char kText[] = "Marovia 批量查询：1 个站点有变化\\nab.test：百度收录 1200 → 800";

// The address kept and the target sent are separate fields because they can differ: signed
// DingTalk gains timestamp and sign, and Telegram loses chat_id, which moves into the body. An
// empty secret stands for an unsigned webhook.
struct KindCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    WebhookKind kind;
    const char* pathAndQuery; // of the address kept
    const char* secret;
    const char* target; // the request target that goes out
    // A std::string rather than a pointer, because each body is put together around kText at run
    // time.
    std::string body;
    const char* answer; // the service's answer to a message it took
};

class WebhookRequests : public ::testing::TestWithParam<KindCase> {
protected:
    // GoogleTest builds a new fixture for each row, so the request list starts empty and entry 0
    // belongs to the row under test.
    ScriptedServer server;
};

TEST_P(WebhookRequests, GoOutByteForByte)
{
    const KindCase& c = GetParam();
    ASSERT_TRUE(server.isListening());
    server.enqueue(Reply::ok(c.answer, "application/json"));
    // The host and port are known only once the server listens, so the table keeps just the path
    // and query. Plain http will do here because the server is on loopback.
    const Webhook webhook { c.kind,
        QStringLiteral("http://") + server.hostPort() + QString::fromUtf8(c.pathAndQuery),
        QString::fromUtf8(c.secret) };
    SendOptions options;
    // Replaces the clock, without which the timestamps and signatures would differ on each run.
    options.nowMs = [] { return kNowMs; };
    const SendOutcome outcome = sendAlert(webhook, sampleContent(), options);
    EXPECT_TRUE(outcome.sent) << outcome.failure.toStdString();
    // Together with the request count below, this shows that an answer the service gives for a
    // message it took ends the sending, with no second try.
    EXPECT_EQ(outcome.attempts, 1);
    // An assertion rather than an expectation, since the checks below index the first request.
    ASSERT_EQ(server.requests().size(), 1u);
    // Taken as bytes because Content-Length counts UTF-8 bytes, not characters: each Chinese
    // character in the text adds three.
    const QByteArray body = QByteArray::fromStdString(c.body);
    // The head is compared whole, up to and including the blank line, so an added, missing or
    // reordered header fails the test. The body is checked apart from it.
    EXPECT_EQ(server.requests()[0].raw,
        QByteArray("POST ") + c.target + " HTTP/1.1\r\nHost: " + server.hostPort().toLatin1()
            + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nAccept-Encoding: identity\r\n\r\n");
    EXPECT_EQ(server.requests()[0].body, body);
}

// The signatures below were worked out apart from this code (HMAC-SHA256, Base64):
// 钉钉 keys with the secret over "1700000000123\nSEC0123456789abcdef", 飞书 keys with
// "1700000000\nfeishu-secret-42" over nothing.
INSTANTIATE_TEST_SUITE_P(Kinds, WebhookRequests,
    ::testing::Values(
        KindCase { "genericJson", WebhookKind::GenericJson, "/hook?x=1", "", "/hook?x=1",
            std::string(
                "{\"moves\":[{\"site\":\"ab.test\",\"values\":[{\"after\":\"800\",\"before\":\"1200\","
                "\"name\":\"百度收录\"}]}],\"text\":\"")
                + kText + "\"}",
            "" },
        KindCase { "weCom", WebhookKind::WeCom, "/cgi-bin/webhook/send?key=693a91f6-7xxx-4bc4", "",
            "/cgi-bin/webhook/send?key=693a91f6-7xxx-4bc4",
            std::string("{\"msgtype\":\"text\",\"text\":{\"content\":\"") + kText + "\"}}",
            "{\"errcode\":0,\"errmsg\":\"ok\"}" },
        KindCase { "dingTalkSigned", WebhookKind::DingTalk, "/robot/send?access_token=abc123",
            "SEC0123456789abcdef",
            "/robot/send?access_token=abc123&timestamp=1700000000123"
            "&sign=V9VP5gL2WDsEZvZQHnbd9k4n%2Bp56ibcLMh%2BWKMZRQas%3D",
            std::string("{\"msgtype\":\"text\",\"text\":{\"content\":\"") + kText + "\"}}",
            "{\"errcode\":0,\"errmsg\":\"ok\"}" },
        KindCase { "dingTalkUnsigned", WebhookKind::DingTalk, "/robot/send?access_token=abc123", "",
            "/robot/send?access_token=abc123",
            std::string("{\"msgtype\":\"text\",\"text\":{\"content\":\"") + kText + "\"}}",
            "{\"errcode\":0,\"errmsg\":\"ok\"}" },
        KindCase { "feishuSigned", WebhookKind::Feishu, "/open-apis/bot/v2/hook/0f1e2d3c", "feishu-secret-42",
            "/open-apis/bot/v2/hook/0f1e2d3c",
            std::string("{\"content\":{\"text\":\"") + kText
                + "\"},\"msg_type\":\"text\",\"sign\":\"INMLa6ItJbhwdRZRoTvT3OZMtlY5WjmWq4F2Jscs314=\","
                  "\"timestamp\":\"1700000000\"}",
            "{\"code\":0,\"msg\":\"success\",\"data\":{}}" },
        KindCase { "feishuUnsigned", WebhookKind::Feishu, "/open-apis/bot/v2/hook/0f1e2d3c", "",
            "/open-apis/bot/v2/hook/0f1e2d3c",
            std::string("{\"content\":{\"text\":\"") + kText + "\"},\"msg_type\":\"text\"}",
            "{\"code\":0,\"msg\":\"success\",\"data\":{}}" },
        KindCase { "telegram", WebhookKind::Telegram, "/bot123456:ABC-DEF/sendMessage?chat_id=-1001234", "",
            "/bot123456:ABC-DEF/sendMessage",
            std::string("{\"chat_id\":\"-1001234\",\"text\":\"") + kText + "\"}",
            "{\"ok\":true,\"result\":{}}" }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WebhookSigning, SecretIsIgnoredByKindsThatDoNotSign)
{
    const Webhook signedLess { WebhookKind::WeCom, QStringLiteral("https://h.example/send?key=k"),
        QStringLiteral("stray") };
    // Building the request needs no server: the time is passed in and the finished address can be
    // read from the result.
    const WebhookRequest request = buildRequest(signedLess, { QStringLiteral("t"), {} }, kNowMs);
    EXPECT_EQ(request.url.toEncoded(), "https://h.example/send?key=k");
}

// The table's signed DingTalk row already has a query and gets its parameters after an ampersand;
// here the first one must follow a question mark. The signature equals that row's, since it
// depends on the secret and the time but not on the address.
TEST(WebhookSigning, ADingTalkAddressWithoutQueryGetsOne)
{
    const Webhook webhook { WebhookKind::DingTalk, QStringLiteral("https://h.example/robot"),
        QStringLiteral("SEC0123456789abcdef") };
    const WebhookRequest request = buildRequest(webhook, { QStringLiteral("t"), {} }, kNowMs);
    // The encoded form is compared because the escapes matter: a bare plus sign in a query is
    // commonly read as a space, so the Base64 plus must stay %2B.
    EXPECT_EQ(request.url.toEncoded(),
        "https://h.example/"
        "robot?timestamp=1700000000123&sign=V9VP5gL2WDsEZvZQHnbd9k4n%2Bp56ibcLMh%2BWKMZRQas%3D");
}

struct AddressCase {
    const char* name;
    const char* address;
    bool acceptable;
};

class WebhookAddresses : public ::testing::TestWithParam<AddressCase> { };

TEST_P(WebhookAddresses, NeedHttpsExceptOnLoopbackAndPrivateNetworks)
{
    // An empty problem text means the address is accepted. Only that is compared, so the wording
    // of a refusal can change freely.
    EXPECT_EQ(addressProblem(QString::fromUtf8(GetParam().address)).isEmpty(), GetParam().acceptable);
}

INSTANTIATE_TEST_SUITE_P(Addresses, WebhookAddresses,
    ::testing::Values(AddressCase { "https", "https://oapi.example.com/robot/send?access_token=x", true },
        AddressCase { "plainHttp", "http://oapi.example.com/robot/send", false },
        AddressCase { "loopback", "http://127.0.0.1:8080/hook", true },
        AddressCase { "loopbackRange", "http://127.9.0.1/hook", true },
        AddressCase { "localhost", "http://localhost/hook", true },
        AddressCase { "ipv6Loopback", "http://[::1]:81/hook", true },
        AddressCase { "private10", "http://10.1.2.3/hook", true },
        AddressCase { "private172", "http://172.20.0.5/hook", true },
        AddressCase { "public172", "http://172.32.0.5/hook", false },
        AddressCase { "private192", "http://192.168.1.10/hook", true },
        AddressCase { "uniqueLocal", "http://[fd00::1]/hook", true },
        AddressCase { "publicAddress", "http://8.8.8.8/hook", false },
        AddressCase { "nameLikePrivate", "http://10.example.com/hook", false },
        AddressCase { "otherScheme", "ftp://127.0.0.1/hook", false },
        AddressCase { "userInfo", "https://user:pw@h.example/hook", false },
        AddressCase { "empty", "", false }, AddressCase { "noHost", "https:///hook", false }),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WebhookMasking, ShowsTheHostAndTheLastFourCharacters)
{
    EXPECT_EQ(
        maskedAddress(QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=0123456789abcdef")),
        QStringLiteral("https://oapi.dingtalk.com/…cdef"));
    // The path is only "hook", so showing its last four characters would give it away whole; none
    // are shown. The port stays visible as part of the host.
    EXPECT_EQ(maskedAddress(QStringLiteral("http://127.0.0.1:8080/hook")),
        QStringLiteral("http://127.0.0.1:8080/…"));
    // Text that does not read as an address is hidden entirely, with no part of it repeated.
    EXPECT_EQ(maskedAddress(QStringLiteral("not an address")), QStringLiteral("***"));
}

// Three values are taken out: the path part with the bot token, the chat_id value and the secret.
// Each becomes one "***", while the method name sendMessage, which is also in the address, stays
// readable.
TEST(WebhookMasking, TakesEveryTokenOutOfAText)
{
    const Webhook webhook { WebhookKind::Telegram,
        QStringLiteral("https://api.telegram.org/bot123456:ABC-DEF-GHI/sendMessage?chat_id=-1001234"),
        QStringLiteral("s3cr3t") };
    const QString text = withoutSecrets(
        QStringLiteral("bad bot123456:ABC-DEF-GHI in chat -1001234 with s3cr3t via sendMessage"), webhook);
    EXPECT_EQ(text, QStringLiteral("bad *** in chat *** with *** via sendMessage"));
}

// Each line takes 38 bytes in UTF-8, so the hundred lines with their 99 line feeds make 3899
// bytes, well over the 2048 checked below. The number padded to two digits keeps all lines equally
// long.
TEST(WebhookText, ALongTextIsCutAtALineAndSaysHowManyWereLeftOut)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("site%1.test：百度收录 1000 → 10").arg(i, 2, 10, QLatin1Char('0'));
    const QString cut = fitText(lines.join(QLatin1Char('\n')), textLimitBytes(WebhookKind::WeCom));
    // Measured in UTF-8 bytes with the closing notice included, so the notice must find room
    // within the limit too.
    EXPECT_LE(cut.toUtf8().size(), 2048);
    const QStringList kept = cut.split(QLatin1Char('\n'));
    // At least one whole line and the notice; it also guards the front() and back() calls below.
    ASSERT_GE(kept.size(), 2);
    EXPECT_EQ(kept.front(), lines.front());
    // The notice is itself one of the kept lines, hence the minus one: with 50 lines in the
    // result, 49 are from the text and the notice must say 51.
    EXPECT_EQ(kept.back(), QStringLiteral("……另有 %1 行从略").arg(100 - (kept.size() - 1)));
    // A text within the limit comes back unchanged and without a notice.
    EXPECT_EQ(fitText(QStringLiteral("short"), 2048), QStringLiteral("short"));
}

} // namespace
