#include "lookups/ranklookups.h"

#include "lookups/scrape.h"
#include "net/pagefetch.h"
#include "platform/platform.h"

#include <array>

namespace marovia::lookups {
namespace {

using net::Decoding;
using net::FetchOptions;

FetchOptions options(bool sendUserAgent, std::optional<int> readTimeoutMs, bool followRedirects,
                     Decoding decoding)
{
    FetchOptions result;
    result.sendUserAgent = sendUserAgent;
    result.readTimeoutMs = readTimeoutMs;
    result.followRedirects = followRedirects;
    result.decoding = decoding;
    return result;
}

QString orZero(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

constexpr QStringView kChinaRankOpening = u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">";

qint32 pageRank(const Settings& settings, const QString& domain)
{
    const QString page = net::fetchPage(settings.makerHost, QStringLiteral("/pr/?domain=") + domain,
                                        options(true, 1000, false, Decoding::Declared));
    const std::array<QStringView, 2> markers { u"<strong>", u"</strong>" };
    const QString text
        = trimControlAndBlank(removeLiterals(spanBetween(page, u"<strong>", u"</strong>"), markers));
    if (text.isEmpty())
        return 0;
    return std::max<qint32>(0, parseInt32(text).value_or(0));
}

qint32 sogouRank(const Settings& settings, const QString& domain)
{
    const QString page = net::fetchPage(settings.sogouHost, QStringLiteral("/web?query=link:") + domain,
                                        options(false, std::nullopt, false, Decoding::CodePage));
    const std::array<QStringView, 3> removed { u"搜狗评级:", u"/100", u"," };
    const QString text = orZero(removeLiterals(spanBetween(page, u"搜狗评级:", u"/100"), removed));
    return parseInt32(text).value_or(0);
}

QString alexaRank(const Settings& settings, const QString& domain)
{
    const QString target = QStringLiteral("/data/") + settings.alexaAccessId
        + QStringLiteral("?cli=10&dat=s&ver=7.0&url=") + domain;
    const QString page
        = net::fetchPage(settings.alexaHost, target, options(false, 1000, true, Decoding::Declared));
    const std::array<QStringView, 3> removed { u"<REACH RANK=", u"\"", u"/>" };
    return orZero(removeLiterals(spanBetween(page, u"<REACH RANK=", u">"), removed));
}

QString chinaRank(const Settings& settings, const QString& domain)
{
    const QString page = net::fetchPage(settings.chinaRankHost, QStringLiteral("/overview/Info.do?url=") + domain,
                                        options(false, 2000, true, Decoding::CodePage));
    const std::array<QStringView, 2> markers { kChinaRankOpening, u"</span>" };
    QString text = removeLiterals(spanBetween(page, kChinaRankOpening, u">"), markers);
    text.replace(QStringLiteral("子网站不参与综合排名"), QStringLiteral("子网站不参与排名"));
    const std::array<QStringView, 1> separators { u"," };
    return orZero(removeLiterals(text, separators));
}

// Runs a lookup, turning any failure into the fallback answer.
template <typename Result, typename Lookup>
Result guarded(Lookup lookup, Result fallback)
{
    try {
        return lookup();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

qint32 GetPageRank(const Settings& settings, const QString& domain)
{
    return guarded<qint32>([&] { return pageRank(settings, domain); }, 0);
}

qint32 GetSogouRank(const Settings& settings, const QString& domain)
{
    const qint32 rank = guarded<qint32>([&] { return sogouRank(settings, domain); }, 0);
    platform::processMessages();
    return rank;
}

QString GetAlexaRank(const Settings& settings, const QString& domain)
{
    QString rank = guarded<QString>([&] { return alexaRank(settings, domain); }, QStringLiteral("0"));
    platform::processMessages();
    return rank;
}

QString GetChinaRank(const Settings& settings, const QString& domain)
{
    QString rank = guarded<QString>([&] { return chinaRank(settings, domain); }, QStringLiteral("0"));
    platform::processMessages();
    return rank;
}

}  // namespace marovia::lookups
