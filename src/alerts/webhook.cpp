/*
 * Builds the request that carries an alert to a chat service, and judges and masks webhook
 * addresses. buildRequest cuts the text to the kind's limit, wraps it in that kind's JSON and, for
 * DingTalk and Feishu with a secret, adds a time stamp and signature. It does not judge the
 * address: isAcceptableAddress and addressProblem do that for their callers. maskedAddress and
 * withoutSecrets prepare text for display or logs, since the address itself can hold a token.
 */
#include "alerts/webhook.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>

#include <algorithm>

namespace marovia::alerts {
namespace {

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject textObject(const QString& key, const QString& text)
{
    return QJsonObject { { key, text } };
}

bool isPrivateOrLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Host names are not resolved: QHostAddress parses literal addresses, so a name other than
    // localhost comes out null and counts as public, even if it points into the local network.
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    static const QPair<QHostAddress, int> kPrivateRanges[] = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("fc00::/7")),
    };
    return std::any_of(std::begin(kPrivateRanges), std::end(kPrivateRanges),
        [&address](const auto& range) { return address.isInSubnet(range); });
}

QString telegramChat(const QUrl& url)
{
    return QUrlQuery(url).queryItemValue(QStringLiteral("chat_id"), QUrl::FullyDecoded);
}

} // namespace

QString kindLabel(WebhookKind kind)
{
    switch (kind) {
    case WebhookKind::GenericJson:
        return QStringLiteral("通用 JSON");
    case WebhookKind::WeCom:
        return QStringLiteral("企业微信");
    case WebhookKind::DingTalk:
        return QStringLiteral("钉钉");
    case WebhookKind::Feishu:
        return QStringLiteral("飞书");
    case WebhookKind::Telegram:
        return QStringLiteral("Telegram");
    }
    return {};
}

QString kindKey(WebhookKind kind)
{
    switch (kind) {
    case WebhookKind::GenericJson:
        return QStringLiteral("json");
    case WebhookKind::WeCom:
        return QStringLiteral("wecom");
    case WebhookKind::DingTalk:
        return QStringLiteral("dingtalk");
    case WebhookKind::Feishu:
        return QStringLiteral("feishu");
    case WebhookKind::Telegram:
        return QStringLiteral("telegram");
    }
    return {};
}

std::optional<WebhookKind> kindFromKey(const QString& key)
{
    for (const WebhookKind kind : kWebhookKinds) {
        if (kindKey(kind) == key.trimmed().toLower())
            return kind;
    }
    return std::nullopt;
}

bool kindTakesSecret(WebhookKind kind)
{
    return kind == WebhookKind::DingTalk || kind == WebhookKind::Feishu;
}

QByteArray hmacSha256Base64(const QByteArray& key, const QByteArray& message)
{
    // QMessageAuthenticationCode::hash takes the message first and the key second, the reverse of
    // this function's parameters.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256).toBase64();
}

// The limits count bytes, not characters: a common Chinese character takes three bytes in UTF-8,
// so 2048 bytes hold 682 of them.
qsizetype textLimitBytes(WebhookKind kind)
{
    switch (kind) {
    case WebhookKind::WeCom:
        return 2048;
    case WebhookKind::Telegram:
        return 4096;
    case WebhookKind::DingTalk:
    case WebhookKind::Feishu:
        return 18000;
    case WebhookKind::GenericJson:
        break;
    }
    return 60000;
}

QString fitText(const QString& text, qsizetype limitBytes)
{
    if (text.toUtf8().size() <= limitBytes)
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype total = lines.size();
    // Drops one line at a time from the end and measures the text together with its note, whose
    // number grows as lines go. Of 10 lines with 7 kept, the note says 3. The last try keeps the
    // first line and the note; if that is too long as well, the line itself is cut below and the
    // note is left out.
    while (lines.size() > 1) {
        lines.removeLast();
        const QString cut
            = lines.join(QLatin1Char('\n')) + QStringLiteral("\n……另有 %1 行从略").arg(total - lines.size());
        if (cut.toUtf8().size() <= limitBytes)
            return cut;
    }
    // One line alone too long: cut inside it, at a character.
    QString line = lines.value(0);
    while (!line.isEmpty() && (line + QStringLiteral("……")).toUtf8().size() > limitBytes)
        line.chop(1);
    return line + QStringLiteral("……");
}

WebhookRequest buildRequest(const Webhook& webhook, const AlertContent& content, qint64 nowMs)
{
    WebhookRequest request;
    request.url = QUrl(webhook.address.trimmed(), QUrl::StrictMode);
    // The limit is applied to the plain text, before JSON escaping and the wrapping fields add
    // their bytes.
    const QString text = fitText(content.text, textLimitBytes(webhook.kind));
    switch (webhook.kind) {
    case WebhookKind::GenericJson:
        request.body = compactJson(
            QJsonObject { { QStringLiteral("text"), text }, { QStringLiteral("moves"), content.moves } });
        break;
    case WebhookKind::WeCom:
        request.body = compactJson(QJsonObject { { QStringLiteral("msgtype"), QStringLiteral("text") },
            { QStringLiteral("text"), textObject(QStringLiteral("content"), text) } });
        break;
    case WebhookKind::DingTalk: {
        request.body = compactJson(QJsonObject { { QStringLiteral("msgtype"), QStringLiteral("text") },
            { QStringLiteral("text"), textObject(QStringLiteral("content"), text) } });
        if (!webhook.secret.isEmpty()) {
            const QByteArray stamp = QByteArray::number(nowMs);
            const QByteArray secret = webhook.secret.toUtf8();
            // The secret is both the HMAC key and the second line of the message. Base64 can
            // contain +, / and =, which have meanings of their own in a query, so the signature is
            // percent-encoded.
            const QByteArray sign = hmacSha256Base64(secret, stamp + '\n' + secret).toPercentEncoding();
            // The parameters are joined to the encoded bytes, so the signature's escapes stay as
            // made: a bare + could be read as a space. An address that already has a query is
            // continued with "&", another starts one with "?".
            QByteArray encoded = request.url.toEncoded();
            encoded += (request.url.hasQuery() ? "&timestamp=" : "?timestamp=") + stamp + "&sign=" + sign;
            request.url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        }
        break;
    }
    case WebhookKind::Feishu: {
        QJsonObject body { { QStringLiteral("msg_type"), QStringLiteral("text") },
            { QStringLiteral("content"), textObject(QStringLiteral("text"), text) } };
        if (!webhook.secret.isEmpty()) {
            // Whole seconds, rounded down: 1700000000999 ms gives 1700000000. The same stamp must
            // be signed and sent, as the service computes the signature again from it.
            const QByteArray stamp = QByteArray::number(nowMs / 1000);
            // The key is the time and the secret; the message is empty.
            const QByteArray sign = hmacSha256Base64(stamp + '\n' + webhook.secret.toUtf8(), {});
            body.insert(QStringLiteral("timestamp"), QString::fromLatin1(stamp));
            body.insert(QStringLiteral("sign"), QString::fromLatin1(sign));
        }
        request.body = compactJson(body);
        break;
    }
    case WebhookKind::Telegram: {
        // The chat is read before the query is cleared, because it goes into the body instead. A
        // null QString removes the query together with its "?".
        const QString chat = telegramChat(request.url);
        request.url.setQuery(QString());
        request.body = compactJson(
            QJsonObject { { QStringLiteral("chat_id"), chat }, { QStringLiteral("text"), text } });
        break;
    }
    }
    return request;
}

bool isAcceptableAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    // QUrl turns the scheme to lower case, so an address typed with HTTPS matches too.
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isPrivateOrLoopback(url.host());
}

QString addressProblem(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // The tests run from the general to the particular, so the message names the first thing
    // wrong; an empty address would otherwise be called invalid. What reaches the last test is
    // http or https with a host and no user info, so it refuses plain http to a public host.
    if (address.trimmed().isEmpty())
        return QStringLiteral("没有填写提醒地址");
    if (!url.isValid() || url.host().isEmpty()
        || !(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        return QStringLiteral("提醒地址不是有效的网址");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("提醒地址不能带用户名或密码");
    if (!isAcceptableAddress(url))
        return QStringLiteral("提醒地址必须以 https:// 开头（本机和内网地址除外）");
    return {};
}

QString maskedAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("***");
    QString shown = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1)
        shown += QLatin1Char(':') + QString::number(url.port());
    // The query counts as part of the rest, since some services put their token there.
    // "/hook?key=0123456789ab" has 22 characters and shows "89ab"; "/hook/abc" has 9 and shows
    // none.
    QString rest = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        rest += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    if (rest.isEmpty() || rest == QLatin1String("/"))
        return shown + rest;
    // Four characters of a short rest would be much of it.
    return shown + QStringLiteral("/…") + (rest.size() >= 16 ? rest.right(4) : QString());
}

QString withoutSecrets(const QString& text, const Webhook& webhook)
{
    const QString address = webhook.address.trimmed();
    QStringList parts { address, webhook.secret };
    const QUrl url(address, QUrl::StrictMode);
    // An answer may quote the address encoded or decoded ("a%20b" or "a b"), so the parts are
    // collected in both forms.
    for (const QUrl::ComponentFormattingOption form : { QUrl::FullyEncoded, QUrl::FullyDecoded }) {
        // A token in the path is long ("bot123:AAE…", a key); "cgi-bin" and "send" are none.
        for (const QString& segment : url.path(form).split(QLatin1Char('/'))) {
            if (segment.size() >= 16)
                parts << segment;
        }
        for (const auto& [key, value] : QUrlQuery(url).queryItems(form)) {
            // Very short values are left alone: hiding a value of "1" would blank out each 1 in
            // the text.
            if (value.size() >= 4)
                parts << value;
        }
    }
    // Longest first, so that a part of a longer one is not replaced before it.
    std::sort(
        parts.begin(), parts.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString cleaned = text;
    for (const QString& part : parts) {
        // An unsigned webhook has an empty secret, and replacing an empty string would put "***"
        // between all the characters.
        if (!part.isEmpty())
            cleaned.replace(part, QStringLiteral("***"));
    }
    return cleaned;
}

} // namespace marovia::alerts
