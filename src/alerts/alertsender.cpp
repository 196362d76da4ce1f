/*
 * Posts one alert and judges the result by the service's reply as well as by the fetch. sendAlert
 * checks the address, then makes up to two rounds through attempt, which builds the request, posts
 * it and hands the reply to refusalIn. Failures travel as display text and an empty string means
 * success, so a new failure path must return some text. outcomeLine later turns the result into
 * the summary line.
 */
#include "alerts/alertsender.h"

#include "net/fetcherror.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

// Silent unless switched on, as the fetch's own log: QT_LOGGING_RULES="marovia.alerts.info=true".
Q_LOGGING_CATEGORY(lcAlerts, "marovia.alerts", QtWarningMsg)

namespace marovia::alerts {
namespace {

// A nested wait like the fetch's: the windows go on working meanwhile.
void pauseFor(int ms)
{
    if (ms <= 0)
        return;
    const QDeadlineTimer until(ms, Qt::PreciseTimer);
    QTimer wake;
    // WaitForMoreEvents can block until an event arrives, so this repeating timer wakes the loop
    // about every 20 ms to look at the deadline again.
    wake.start(std::min(ms, 20));
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One attempt; the failure in Chinese, or empty.
QString attempt(const Webhook& webhook, const AlertContent& content, const SendOptions& options)
{
    // Built anew for each attempt, so a retry carries a fresh time reading.
    const WebhookRequest request = buildRequest(webhook, content, options.nowMs());
    try {
        const net::PostedAnswer answer
            = options.post(request.url, request.contentType, request.body, options.fetch);
        return refusalIn(webhook.kind, answer.body);
    } catch (const net::FetchError& error) {
        return net::userText(error);
    }
}

} // namespace

net::FetchOptions SendOptions::defaultFetch()
{
    net::FetchOptions fetch;
    fetch.readTimeoutMs = 15'000;
    fetch.answerDeadlineMs = 30'000;
    fetch.wholeDeadlineMs = 45'000;
    return fetch;
}

QString refusalIn(WebhookKind kind, const QByteArray& answer)
{
    // A body that is not a JSON object gives an empty object here, which every branch below reads
    // as accepted.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const auto codeRefusal = [&object](const char* codeKey, const char* messageKey) -> QString {
        // A missing code, 0 or a value that is no whole number counts as accepted; {"errcode": 7,
        // "errmsg": "x"} gives 对方拒收（7 x）.
        const QJsonValue code = object.value(QLatin1String(codeKey));
        if (code.isUndefined() || code.toInteger() == 0)
            return {};
        return QStringLiteral("对方拒收（%1 %2）")
            .arg(code.toInteger())
            .arg(object.value(QLatin1String(messageKey)).toString());
    };
    switch (kind) {
    case WebhookKind::WeCom:
    case WebhookKind::DingTalk:
        return codeRefusal("errcode", "errmsg");
    case WebhookKind::Feishu:
        // When "code" is present it decides alone, even at 0; the StatusCode pair is read only
        // without it.
        return object.contains(QLatin1String("code")) ? codeRefusal("code", "msg")
                                                      : codeRefusal("StatusCode", "StatusMessage");
    case WebhookKind::Telegram:
        if (object.value(QLatin1String("ok")).toBool(true))
            return {};
        return QStringLiteral("对方拒收（%1）").arg(object.value(QLatin1String("description")).toString());
    case WebhookKind::GenericJson:
        break;
    }
    return {};
}

QString outcomeLine(const std::optional<SendOutcome>& outcome)
{
    if (!outcome)
        return {};
    if (outcome->sent)
        return QStringLiteral("已发送变化提醒。");
    // Two attempts mean the retry failed too; a rejected address leaves the count at 0 and gets
    // the last wording.
    if (outcome->attempts >= 2)
        return QStringLiteral("变化提醒发送失败（已重试一次）：%1").arg(outcome->failure);
    return QStringLiteral("变化提醒没有发送：%1").arg(outcome->failure);
}

SendOutcome sendAlert(const Webhook& webhook, const AlertContent& content, const SendOptions& options)
{
    SendOutcome outcome;
    const QString shown = maskedAddress(webhook.address);
    if (const QString problem = addressProblem(webhook.address); !problem.isEmpty()) {
        qCWarning(lcAlerts).noquote() << "alert not sent to" << shown << "-" << problem;
        outcome.failure = problem;
        return outcome;
    }
    for (int round = 1; round <= 2; ++round) {
        // Events run during this pause, so the caller's webhook, content and options, held by
        // reference, must outlive it.
        if (round == 2)
            pauseFor(options.retryPauseMs);
        outcome.attempts = round;
        qCInfo(lcAlerts).noquote() << "sending the alert to" << shown << "as" << kindKey(webhook.kind)
                                   << "attempt" << round;
        // Secrets are removed before the text is logged or stored, as it may quote the service's
        // own message.
        const QString failure = withoutSecrets(attempt(webhook, content, options), webhook);
        if (failure.isEmpty()) {
            outcome.sent = true;
            // Drops the first round's failure when the retry succeeds.
            outcome.failure.clear();
            qCInfo(lcAlerts).noquote() << "alert sent to" << shown;
            return outcome;
        }
        outcome.failure = failure;
        qCWarning(lcAlerts).noquote() << "alert to" << shown << "failed:" << failure
                                      << (round == 1 ? "- trying once more" : "- given up");
    }
    return outcome;
}

} // namespace marovia::alerts
