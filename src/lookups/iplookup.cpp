#include "lookups/iplookup.h"

#include "lookups/fallback.h"
#include "lookups/scrape.h"
#include "net/pagefetch.h"

#include <array>

namespace marovia::lookups {
namespace {

// The service is asked as a client in its default state: the default user agent,
// no time-out of its own, redirects not followed.
net::FetchOptions serviceOptions()
{
    net::FetchOptions options;
    options.sendUserAgent = true;
    options.readTimeoutMs = std::nullopt;
    options.followRedirects = false;
    options.decoding = net::Decoding::CodePage;
    return options;
}

QString sentenceOrPage(const QString& page, QStringView opening, QStringView closing)
{
    // A match always holds the opening literal, so an empty one means there was none.
    const QString sentence = scrapeFirstMatch(page, opening, closing);
    return sentence.isEmpty() ? page : sentence;
}

QString ownAddress(const Settings& settings)
{
    // The program's start waits for this fetch, so it is bounded as a whole.
    net::FetchOptions options = serviceOptions();
    options.totalLimitMs = kOwnAddressLimitMs;
    const QString page = net::fetchPage(settings.makerHost, QStringLiteral("/ip/data/"), options);
    QString text = sentenceOrPage(page, u"您的IP是：", u"</div>");
    text.replace(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"), QStringLiteral("\r\n"));
    text.remove(QStringLiteral("\t</div>"), Qt::CaseSensitive);
    return text;
}

QString located(const Settings& settings, const QString& input)
{
    QString value = input;
    value.remove(QStringLiteral("http://"), Qt::CaseSensitive);
    const QString page = net::fetchPage(
        settings.makerHost, QStringLiteral("/ip/data/?ip=") + net::encodeQueryValue(value), serviceOptions());
    QString text = sentenceOrPage(page, u"您查询的IP:", u"<br/>");
    if (text.contains(QStringLiteral("您输入的好像火星IP")))
        text = QStringLiteral("查询失败 !");
    text.remove(QStringLiteral("&nbsp;"), Qt::CaseSensitive);
    text.replace(QLatin1Char(':'), QChar(0xFF1A));
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
    text.remove(QStringLiteral("<br/>"), Qt::CaseSensitive);
    return text;
}

} // namespace

QString OwnAddressAnswer(const Settings& settings)
{
    try {
        return ownAddress(settings);
    } catch (...) {
        logFallback("OwnAddressAnswer", currentFailureReason());
        return QString();
    }
}

QString IpLookup(const Settings& settings, const QString& text)
{
    try {
        return located(settings, text);
    } catch (...) {
        logFallback("IpLookup", currentFailureReason());
        return QStringLiteral("网络超时,请稍后重试...");
    }
}

} // namespace marovia::lookups
