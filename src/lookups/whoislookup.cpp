#include "lookups/whoislookup.h"

#include "lookups/fallback.h"
#include "lookups/scrape.h"
#include "net/pagefetch.h"

#include <array>

namespace marovia::lookups {
namespace {

constexpr QStringView kStartMarker = u"<!-- start -->";
constexpr QStringView kNoticeMarker = u"友情提示";
constexpr int kReadTimeoutMs = 2000;

QString timeoutText()
{
    return QStringLiteral("\r\n网络超时，请稍后重试...");
}

QString whoisRecord(const Settings& settings, const QString& siteText)
{
    QString domain = siteText;
    domain.remove(QStringLiteral("www."), Qt::CaseSensitive);

    net::FetchOptions options;
    options.sendUserAgent = false;
    options.readTimeoutMs = kReadTimeoutMs;
    options.followRedirects = false;
    options.decoding = net::Decoding::CodePage;
    const QString page = net::fetchPage(settings.whoisHost,
        QStringLiteral("/cgi-bin/whois?domain=") + net::encodeQueryValue(domain), options);

    // A match always holds both markers, so an empty one means there was none.
    QString record = scrapeFirstMatch(page, kStartMarker, kNoticeMarker);
    if (record.isEmpty())
        record = page;
    const std::array<QStringView, 2> markers { kStartMarker, kNoticeMarker };
    record = removeLiterals(record, markers);
    // Line feeds that already follow a CR get one more CR: the memo shows CR CR LF as one break.
    record.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return record.isEmpty() ? timeoutText() : record;
}

} // namespace

QString WhoisLookup(const Settings& settings, const QString& siteText)
{
    try {
        return whoisRecord(settings, siteText);
    } catch (...) {
        logFallback("WhoisLookup", currentFailureReason());
        return timeoutText();
    }
}

} // namespace marovia::lookups
