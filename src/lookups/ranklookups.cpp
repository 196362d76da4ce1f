#include "lookups/ranklookups.h"

#include "lookups/fallback.h"
#include "lookups/scrape.h"
#include "net/pagefetch.h"

#include <array>

namespace marovia::lookups {
namespace {

using net::Decoding;

template <typename T> Outcome<T> answer(T value)
{
    return { std::move(value), {} };
}

Outcome<QString> orZero(const QString& text, const net::FetchedPage& page)
{
    if (text.isEmpty())
        return { QStringLiteral("0"), emptyPageReason(page) };
    return answer(text);
}

constexpr QStringView kChinaRankOpening
    = u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">";

Outcome<qint32> pageRank(const Settings& settings, const QString& domain)
{
    const net::FetchedPage page = net::fetchDecodedPage(settings.makerHost,
        QStringLiteral("/pr/?domain=") + domain, { .readTimeoutMs = 1000, .decoding = Decoding::Declared });
    const std::array<QStringView, 2> markers { u"<strong>", u"</strong>" };
    const QString text
        = trimControlAndBlank(removeLiterals(spanBetween(page.text, u"<strong>", u"</strong>"), markers));
    if (text.isEmpty())
        return { 0, emptyPageReason(page) };
    const std::optional<qint32> rank = parseInt32(text);
    if (!rank)
        return { 0, notANumberReason(text) };
    return answer(std::max<qint32>(0, *rank));
}

Outcome<qint32> sogouRank(const Settings& settings, const QString& domain)
{
    const net::FetchedPage page = net::fetchDecodedPage(
        settings.sogouHost, QStringLiteral("/web?query=link:") + domain, { .sendUserAgent = false });
    const std::array<QStringView, 3> removed { u"搜狗评级:", u"/100", u"," };
    const QString text = removeLiterals(spanBetween(page.text, u"搜狗评级:", u"/100"), removed);
    if (text.isEmpty())
        return { 0, emptyPageReason(page) };
    const std::optional<qint32> rank = parseInt32(text);
    if (!rank)
        return { 0, notANumberReason(text) };
    return answer(*rank);
}

Outcome<QString> alexaRank(const Settings& settings, const QString& domain)
{
    const QString target = QStringLiteral("/data/") + settings.alexaAccessId
        + QStringLiteral("?cli=10&dat=s&ver=7.0&url=") + domain;
    const net::FetchedPage page = net::fetchDecodedPage(settings.alexaHost, target,
        { .sendUserAgent = false,
            .readTimeoutMs = 1000,
            .followRedirects = true,
            .decoding = Decoding::Declared });
    const std::array<QStringView, 3> removed { u"<REACH RANK=", u"\"", u"/>" };
    return orZero(removeLiterals(spanBetween(page.text, u"<REACH RANK=", u">"), removed), page);
}

Outcome<QString> chinaRank(const Settings& settings, const QString& domain)
{
    const net::FetchedPage page
        = net::fetchDecodedPage(settings.chinaRankHost, QStringLiteral("/overview/Info.do?url=") + domain,
            { .sendUserAgent = false, .readTimeoutMs = 2000, .followRedirects = true });
    const std::array<QStringView, 2> markers { kChinaRankOpening, u"</span>" };
    QString text = removeLiterals(spanBetween(page.text, kChinaRankOpening, u">"), markers);
    text.replace(QStringLiteral("子网站不参与综合排名"), QStringLiteral("子网站不参与排名"));
    const std::array<QStringView, 1> separators { u"," };
    return orZero(removeLiterals(text, separators), page);
}

// Runs a lookup, turning any failure into the fallback answer with its reason.
template <typename Result, typename Lookup>
Outcome<Result> outcomeOrFallback(const char* name, Lookup lookup, Result fallback)
{
    Outcome<Result> outcome;
    try {
        outcome = lookup();
    } catch (...) {
        outcome = { std::move(fallback), currentFailureReason() };
    }
    if (outcome.failed())
        logFallback(name, outcome.reason);
    return outcome;
}

} // namespace

Outcome<qint32> pageRankOutcome(const Settings& settings, const QString& domain)
{
    return outcomeOrFallback<qint32>(
        "GetPageRank", [&] { return pageRank(settings, domain); }, 0);
}

Outcome<qint32> sogouRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    Outcome<qint32> rank = outcomeOrFallback<qint32>(
        "GetSogouRank", [&] { return sogouRank(settings, domain); }, 0);
    processMessagesOutsideTheRun(processMessages);
    return rank;
}

Outcome<QString> alexaRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    Outcome<QString> rank = outcomeOrFallback<QString>(
        "GetAlexaRank", [&] { return alexaRank(settings, domain); }, QStringLiteral("0"));
    processMessagesOutsideTheRun(processMessages);
    return rank;
}

Outcome<QString> chinaRankOutcome(
    const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    Outcome<QString> rank = outcomeOrFallback<QString>(
        "GetChinaRank", [&] { return chinaRank(settings, domain); }, QStringLiteral("0"));
    processMessagesOutsideTheRun(processMessages);
    return rank;
}

qint32 GetPageRank(const Settings& settings, const QString& domain)
{
    return pageRankOutcome(settings, domain).value;
}

qint32 GetSogouRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return sogouRankOutcome(settings, domain, processMessages).value;
}

QString GetAlexaRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return alexaRankOutcome(settings, domain, processMessages).value;
}

QString GetChinaRank(const Settings& settings, const QString& domain, const MessagePump& processMessages)
{
    return chinaRankOutcome(settings, domain, processMessages).value;
}

} // namespace marovia::lookups
