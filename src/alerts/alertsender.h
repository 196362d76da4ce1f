#pragma once
// Sends one alert to a webhook through the program's own fetch: the address checked
// first, a failed send tried once more, and every log line with the address masked
// and no secret in it.

#include "alerts/webhook.h"
#include "net/postfetch.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcAlerts)

namespace marovia::alerts {

struct SendOutcome {
    bool sent = false;
    int attempts = 0; // requests that went out
    QString failure; // in Chinese, without the address or the secret; empty when sent
};

struct SendOptions {
    using Post = std::function<net::PostedAnswer(
        const QUrl& url, const QByteArray& contentType, const QByteArray& body, const net::FetchOptions&)>;

    std::function<qint64()> nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    net::FetchOptions fetch = defaultFetch();
    int retryPauseMs = 2000; // before the one retry
    Post post = net::postBytes;

    static net::FetchOptions defaultFetch();
};

SendOutcome sendAlert(const Webhook& webhook, const AlertContent& content, const SendOptions& options = {});

// The line the tray's batch summary shows of an alert: empty when none was due.
QString outcomeLine(const std::optional<SendOutcome>& outcome);

// Why a service that answered 2xx still refused the message (钉钉, 企业微信 and 飞书
// answer 200 with an error code, Telegram with "ok": false); empty when it took it.
QString refusalIn(WebhookKind kind, const QByteArray& answer);

} // namespace marovia::alerts
