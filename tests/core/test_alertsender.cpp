// Sending an alert: a receiver that fails once and then answers, one that keeps
// failing, a service that answers 200 and still refuses, an address refused before
// anything goes out, and a log that never holds the address or the secret.

#include "alerts/alertsender.h"
#include "support/scriptedserver.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace marovia::alerts;
using marovia::testing::Reply;
using marovia::testing::ScriptedServer;

namespace {

// Runs sendAlert against a scripted server on this machine and judges it by the outcome it returns
// and the requests the server recorded. Replies are queued first, then the alert is sent, so a
// script reads in the order the attempts meet it. The fixture's options take the wait out of the
// retry and supply a clock that ticks on each reading. Apart from the sending, a table of service
// answers checks refusalIn by itself, and the last test routes the process-wide Qt log into a
// collector for the length of one block.
class AlertSenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test sends to a server
        // that never opened its port.
        ASSERT_TRUE(server.isListening());
        // Only the wait goes away; the second attempt still happens, as the attempt counts below
        // show.
        options.retryPauseMs = 0;
        // Each reading is one second later than the last: 1700000001000 first, then 1700000002000.
        // With a fixed clock both attempts would carry the same time stamp, and the retry test
        // could not see that the second was signed anew.
        options.nowMs = [this] { return 1700000000000 + 1000 * ++clockTicks; };
    }

    // Takes the port from the running server, so it can be called only once the server listens.
    // The token and the secret are spelled out again in the log test; change them in both places,
    // or that test searches for text that was never used.
    Webhook dingTalk() const
    {
        return { WebhookKind::DingTalk,
            QStringLiteral("http://%1/robot/send?access_token=tok3n0123456789").arg(server.hostPort()),
            QStringLiteral("SECsigning-secret-value") };
    }

    ScriptedServer server;
    SendOptions options;
    // Starts at 0 in every test, because GoogleTest builds a new fixture object for each.
    int clockTicks = 0;
};

const AlertContent kContent { QStringLiteral("ab.test：百度收录 1200 → 800"), {} };
// An errcode of 0 is what makes this answer count as taken; the status 200 alone does not.
const QByteArray kTaken = "{\"errcode\":0,\"errmsg\":\"ok\"}";

TEST_F(AlertSenderTest, AReceiverThatFailsOnceGetsTheMessageOnTheRetry)
{
    server.enqueue(Reply::status(500, "busy"));
    server.enqueue(Reply::ok(kTaken, "application/json"));
    const SendOutcome outcome = sendAlert(dingTalk(), kContent, options);
    EXPECT_TRUE(outcome.sent);
    EXPECT_EQ(outcome.attempts, 2);
    EXPECT_TRUE(outcome.failure.isEmpty());
    ASSERT_EQ(server.requests().size(), 2u);
    // Equal bodies show that the time stamp and signature travel in the request target, not in the
    // message.
    EXPECT_EQ(server.requests()[0].body, server.requests()[1].body);
    // Signed anew: the retry's time stamp is its own.
    EXPECT_NE(server.requests()[0].target, server.requests()[1].target);
}

TEST_F(AlertSenderTest, AReceiverThatDropsTheConnectionOnceGetsItOnTheRetry)
{
    // The connection is reset instead of answered, so there is no status to judge by. The request
    // is still recorded, which is why two are expected below.
    server.enqueue(Reply::steps().reset());
    server.enqueue(Reply::ok(kTaken, "application/json"));
    EXPECT_TRUE(sendAlert(dingTalk(), kContent, options).sent);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(AlertSenderTest, TwoFailuresGiveUpWithTheReason)
{
    // Two replies are enough because sendAlert makes two attempts at most; the request count at
    // the end holds it to that.
    server.enqueue(Reply::status(500));
    server.enqueue(Reply::status(500));
    const SendOutcome outcome = sendAlert(dingTalk(), kContent, options);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.attempts, 2);
    EXPECT_EQ(outcome.failure, QStringLiteral("HTTP 500"));
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(AlertSenderTest, AnErrorCodeIn200IsAFailedSend)
{
    // A handler answers every request alike, so the retry meets the same refusal. The two attempts
    // expected below show that a refusal inside a 200 is retried just as an HTTP 500 is.
    server.setHandler([](const auto&) {
        return Reply::ok("{\"errcode\":310000,\"errmsg\":\"sign not match\"}", "application/json");
    });
    const SendOutcome outcome = sendAlert(dingTalk(), kContent, options);
    EXPECT_FALSE(outcome.sent);
    EXPECT_EQ(outcome.attempts, 2);
    // The reason shown to the user is put together from the answer's errcode and errmsg.
    EXPECT_EQ(outcome.failure, QStringLiteral("对方拒收（310000 sign not match）"));
}

TEST_F(AlertSenderTest, PlainHttpToAPublicAddressSendsNothing)
{
    Webhook webhook = dingTalk();
    webhook.address = QStringLiteral("http://oapi.example.com/robot/send?access_token=abc");
    bool posted = false;
    // Replaces the network call, so the test learns whether a post was tried without any traffic
    // leaving the machine.
    options.post
        = [&posted](const QUrl&, const QByteArray&, const QByteArray&, const marovia::net::FetchOptions&) {
              posted = true;
              return marovia::net::PostedAnswer {};
          };
    const SendOutcome outcome = sendAlert(webhook, kContent, options);
    EXPECT_FALSE(outcome.sent);
    EXPECT_FALSE(posted);
    // Zero attempts sets an alert refused beforehand apart from one that was tried and failed;
    // outcomeLine words the two differently.
    EXPECT_EQ(outcome.attempts, 0);
    EXPECT_TRUE(outcome.failure.contains(QStringLiteral("https://")));
}

TEST_F(AlertSenderTest, TheSummaryLineTellsSentFailedAndRefused)
{
    // No outcome means there was nothing to send, and the summary then gets no line at all.
    EXPECT_TRUE(outcomeLine(std::nullopt).isEmpty());
    EXPECT_EQ(outcomeLine(SendOutcome { true, 1, {} }), QStringLiteral("已发送变化提醒。"));
    // The attempt count picks the wording: 2 attempts give the text that mentions one retry, while
    // 0 attempts, in the next check, give the text saying nothing was sent.
    EXPECT_EQ(outcomeLine(SendOutcome { false, 2, QStringLiteral("HTTP 500") }),
        QStringLiteral("变化提醒发送失败（已重试一次）：HTTP 500"));
    EXPECT_EQ(outcomeLine(SendOutcome { false, 0, QStringLiteral("无法读取系统钥匙环") }),
        QStringLiteral("变化提醒没有发送：无法读取系统钥匙环"));
}

// One service answer and whether it must count as a refusal. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct RefusalCase {
    const char* name;
    WebhookKind kind;
    const char* answer;
    bool refused;
};

class ServiceAnswers : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(ServiceAnswers, TellATakenMessageFromARefusedOne)
{
    // Only whether a reason came back is compared, not its wording: an empty result means the
    // message was taken.
    EXPECT_EQ(refusalIn(GetParam().kind, GetParam().answer).isEmpty(), !GetParam().refused);
}

// Each kind is judged by its own field: errcode for WeCom and DingTalk, code or the older
// StatusCode for Feishu, ok for Telegram. GenericJson has no agreed field, so even an errcode of 5
// passes there, and an answer that is not JSON is no refusal either.
INSTANTIATE_TEST_SUITE_P(Answers, ServiceAnswers,
    ::testing::Values(
        RefusalCase { "weComTaken", WebhookKind::WeCom, "{\"errcode\":0,\"errmsg\":\"ok\"}", false },
        RefusalCase { "weComRefused", WebhookKind::WeCom,
            "{\"errcode\":93000,\"errmsg\":\"invalid webhook url\"}", true },
        RefusalCase {
            "dingTalkRefused", WebhookKind::DingTalk, "{\"errcode\":300001,\"errmsg\":\"token\"}", true },
        RefusalCase { "feishuTaken", WebhookKind::Feishu, "{\"code\":0,\"msg\":\"success\"}", false },
        RefusalCase {
            "feishuRefused", WebhookKind::Feishu, "{\"code\":19021,\"msg\":\"sign match fail\"}", true },
        RefusalCase {
            "feishuOldForm", WebhookKind::Feishu, "{\"StatusCode\":0,\"StatusMessage\":\"success\"}", false },
        RefusalCase { "telegramTaken", WebhookKind::Telegram, "{\"ok\":true,\"result\":{}}", false },
        RefusalCase { "telegramRefused", WebhookKind::Telegram,
            "{\"ok\":false,\"description\":\"chat not found\"}", true },
        RefusalCase { "genericAnything", WebhookKind::GenericJson, "{\"errcode\":5}", false },
        RefusalCase { "notJson", WebhookKind::WeCom, "ok", false }),
    [](const auto& row) { return std::string(row.param.name); });

// Every message of every category, collected while logging is switched on in full.
class LogCollector {
public:
    LogCollector()
    {
        // Set before the handler is installed, so that the first message already finds its
        // collector.
        collector() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\n*.info=true"));
        previous_ = qInstallMessageHandler(&LogCollector::handle);
    }
    // Undone in the opposite order: the handler goes back first, and the pointer is cleared only
    // when new messages no longer come here.
    ~LogCollector()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        collector() = nullptr;
    }
    QString text() const
    {
        // Qt calls a message handler on whichever thread logs, so reading the lines needs the same
        // lock as adding them.
        QMutexLocker lock(&mutex_);
        return lines_.join(QLatin1Char('\n'));
    }

private:
    // Qt takes a plain function as handler, with no room for an object, so the current collector
    // is kept in this static. It holds one pointer, so only one collector may live at a time. The
    // reference lets constructor and destructor assign to it.
    static LogCollector*& collector()
    {
        static LogCollector* current = nullptr;
        return current;
    }
    // Messages are kept here and not passed on to the previous handler. The category goes in front
    // of the text, so both are searched; a missing category name becomes an empty one.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (LogCollector* self = collector()) {
            QMutexLocker lock(&self->mutex_);
            self->lines_ << QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ')
                    + message;
        }
    }

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(AlertSenderTest, TheLogNeverHoldsTheAddressOrTheSecret)
{
    const Webhook webhook = dingTalk();
    // Outlives the block, so the checks run after the collector is gone and the usual log handler
    // is back.
    QString log;
    {
        LogCollector collector;
        // Refused with the token echoed back, dropped, redirected to a token, sent.
        server.enqueue(Reply::ok("{\"errcode\":300001,\"errmsg\":\"token tok3n0123456789 is invalid\"}"));
        server.enqueue(Reply::steps().reset());
        server.enqueue(Reply::redirect(302, "/robot/send?access_token=tok3n0123456789"));
        server.enqueue(Reply::ok(kTaken));
        // The first call uses up two replies, the refusal and the dropped connection, and fails.
        // The second starts at the redirect and ends with kTaken. A changed number of attempts
        // would shift this pairing.
        EXPECT_FALSE(sendAlert(webhook, kContent, options).sent);
        EXPECT_TRUE(sendAlert(webhook, kContent, options).sent);
        // A receiver that is not there at all.
        QTcpServer closed;
        // Listening and closing again yields a port number that was free a moment ago, so
        // connecting to it should be refused.
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        Webhook gone = webhook;
        gone.address
            = QStringLiteral("http://127.0.0.1:%1/robot/send?access_token=tok3n0123456789").arg(port);
        EXPECT_FALSE(sendAlert(gone, kContent, options).sent);
        log = collector.text();
    }
    // An empty log would pass every search for a secret below, so it has to be ruled out first.
    ASSERT_FALSE(log.isEmpty()) << "nothing was logged at all";
    // The masked form must appear: it shows that sending did log its address, only in a form
    // without the token.
    EXPECT_TRUE(log.contains(maskedAddress(webhook.address))) << log.toStdString();
    // Besides the token and the secret themselves, the signature parameter of a signed address
    // must stay out of the log.
    for (const QString& secret : { QStringLiteral("tok3n0123456789"),
             QStringLiteral("SECsigning-secret-value"), QStringLiteral("sign=") }) {
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString() << " in the log:\n" << log.toStdString();
    }
}

} // namespace
