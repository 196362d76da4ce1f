#pragma once
// The chat webhooks an alert goes to, and the exact request each kind wants: its
// address, body and signature.

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace marovia::alerts {

enum class WebhookKind {
    GenericJson, // 通用 JSON: {"moves":[...],"text":...}
    WeCom, // 企业微信 group bot
    DingTalk, // 钉钉 custom robot, signed with its secret when one is given
    Feishu, // 飞书 custom bot, signed with its secret when one is given
    Telegram, // Telegram bot: .../bot<token>/sendMessage?chat_id=<chat>
};

inline constexpr WebhookKind kWebhookKinds[] = { WebhookKind::GenericJson, WebhookKind::WeCom,
    WebhookKind::DingTalk, WebhookKind::Feishu, WebhookKind::Telegram };

// The name a user sees: "通用 JSON", "企业微信", "钉钉", "飞书", "Telegram".
QString kindLabel(WebhookKind kind);
// The name kept in the settings and read from the environment: "json", "wecom",
// "dingtalk", "feishu", "telegram".
QString kindKey(WebhookKind kind);
std::optional<WebhookKind> kindFromKey(const QString& key);
// 钉钉 and 飞书 sign their requests with a secret.
bool kindTakesSecret(WebhookKind kind);

struct Webhook {
    WebhookKind kind = WebhookKind::GenericJson;
    QString address;
    QString secret; // empty: unsigned
};

// What goes out: where to, and the body (UTF-8 JSON).
struct WebhookRequest {
    QUrl url;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
};

// The text of one alert, and for the generic kind the moves it lists.
struct AlertContent {
    QString text;
    QJsonArray moves; // [{"site":...,"values":[{"name":...,"before":...,"after":...}]}]
};

// The request for a webhook. nowMs is the moment of signing in milliseconds since
// the epoch (钉钉 signs milliseconds, 飞书 seconds). The text is cut at a line to fit
// the kind's limit.
WebhookRequest buildRequest(const Webhook& webhook, const AlertContent& content, qint64 nowMs);

// Base64 of HMAC-SHA256 with key over message.
QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& message);

// An address is acceptable when it is https, or http to a loopback or private
// address (a receiver on the same machine or network); nothing else.
bool isAcceptableAddress(const QUrl& url);
// Why an address is refused, in Chinese; empty when it is acceptable.
QString addressProblem(const QString& address);

// The address as it may be shown or logged: the scheme and host, then "…" and the last
// four characters of the rest ("https://oapi.example/…a1b2"); nothing of a short one.
QString maskedAddress(const QString& address);

// The text with every secret part of the webhook (the address, its path segments and
// query values, the secret) replaced by "***": for a service's answer put in a log.
QString withoutSecrets(const QString& text, const Webhook& webhook);

// The longest UTF-8 text of each kind: longer ones are cut at a line.
qsizetype textLimitBytes(WebhookKind kind);
// The text cut at a line so that it and the note of what was left out fit in limit bytes.
QString fitText(const QString& text, qsizetype limitBytes);

} // namespace marovia::alerts
