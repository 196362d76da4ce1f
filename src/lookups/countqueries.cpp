#include "lookups/countqueries.h"

#include "lookups/fallback.h"
#include "lookups/scrape.h"

namespace marovia::lookups {
namespace {

using net::Decoding;

// Each removed list starts with the two markers; "," is the ASCII comma of
// thousands separators.
const std::array<CountQueryRow, kCountQueryCount> kRows { {
    { "BaiduSiteCount", &Settings::baiduHost, u"/s?wd=site:", u"", Decoding::CodePage, u"找到相关网页", u"篇",
        { u"找到相关网页", u"约", u"篇", u"," }, false },
    { "BaiduDomainCount", &Settings::baiduHost, u"/s?wd=domain:", u"", Decoding::CodePage, u"找到相关网页",
        u"篇", { u"找到相关网页", u"约", u"篇", u"," }, true },
    { "GoogleSiteCount", &Settings::googleHost, u"/search?hl=zh-CN&q=site:", u"", Decoding::CodePage,
        u"获得约 <b>", u"</b> ", { u"获得约 <b>", u"</b> ", u"," }, true },
    { "GoogleLinkCount", &Settings::googleHost, u"/search?hl=zh-CN&q=link:", u"", Decoding::CodePage,
        u"有 <b>", u"</b> ", { u"有 <b>", u"</b> ", u"," }, true },
    { "YahooSiteCount", &Settings::yahooHost, u"/search?p=", u"", Decoding::Declared, u"共 <strong>",
        u"</strong> 条", { u"共 <strong>", u"</strong> 条", u"," }, true },
    { "YahooLinkCount", &Settings::yahooHost, u"/search?p=", u"&bwm=i", Decoding::Declared, u"共 <strong>",
        u"</strong> 条", { u"共 <strong>", u"</strong> 条", u"," }, true },
    { "SogouSiteCount", &Settings::sogouHost, u"/web?query=site:", u"", Decoding::CodePage, u"<span>找到 ",
        u" <!--", { u"<span>找到 ", u" <!--", u"," }, true },
    { "SogouLinkCount", &Settings::sogouHost, u"/web?query=link:", u"", Decoding::CodePage, u"<span>找到 ",
        u" <!--", { u"<span>找到 ", u" <!--", u"," }, true },
    { "SosoSiteCount", &Settings::sosoHost, u"/q?pid=s.idx&w=site:", u"", Decoding::CodePage, u"搜索到约",
        u"项结果", { u"搜索到约", u"项结果", u" ", u"," }, true },
    { "SosoLinkCount", &Settings::sosoHost, u"/q?pid=s.idx&w=link:", u"", Decoding::CodePage, u"搜索到约",
        u"项结果", { u"搜索到约", u"项结果", u" ", u"," }, true },
    { "YoudaoSiteCount", &Settings::youdaoHost, u"/search?q=site:", u"", Decoding::Declared, u"RESULT_NO=",
        u" DURATION=", { u"RESULT_NO=", u" DURATION=", u"," }, true },
    { "YoudaoLinkCount", &Settings::youdaoHost, u"/search?q=inlink:", u"", Decoding::Declared, u"RESULT_NO=",
        u" DURATION=", { u"RESULT_NO=", u" DURATION=", u"," }, true },
    { "BingSiteCount", &Settings::bingHost, u"/search?q=site:", u"", Decoding::Declared, u"条结果，共 ",
        u" 条", { u"条结果，共 ", u" 条", u" ", u"," }, true },
    { "BingLinkCount", &Settings::bingHost, u"/search?q=link:", u"", Decoding::Declared, u"条结果，共 ",
        u" 条", { u"条结果，共 ", u" 条", u" ", u"," }, true },
} };

Outcome<QString> fetchAndClean(const CountQueryRow& row, const Settings& settings, const QString& domain)
{
    const QString target = row.targetPrefix.toString() + domain + row.targetSuffix.toString();
    const net::FetchedPage page = net::fetchDecodedPage(
        settings.*row.host, target, { .sendUserAgent = false, .decoding = row.decoding });
    QString result = removeLiterals(spanBetween(page.text, row.opening, row.closing), row.removed);
    if (result.isEmpty())
        return { QStringLiteral("0"), emptyPageReason(page) };
    return { result, {} };
}

} // namespace

const std::array<CountQueryRow, kCountQueryCount>& countQueryRows()
{
    return kRows;
}

Outcome<QString> countQueryOutcome(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages)
{
    Outcome<QString> outcome;
    try {
        outcome = fetchAndClean(row, settings, domain);
    } catch (...) {
        outcome = { QStringLiteral("0"), currentFailureReason() };
    }
    if (outcome.failed())
        logFallback(row.name, outcome.reason);
    if (row.processMessagesAfter)
        processMessagesOutsideTheRun(processMessages);
    return outcome;
}

QString runCountQuery(const CountQueryRow& row, const Settings& settings, const QString& domain,
    const MessagePump& processMessages)
{
    return countQueryOutcome(row, settings, domain, processMessages).value;
}

#define MAROVIA_COUNT_QUERY(name, index)                                                                     \
    QString name(const Settings& settings, const QString& domain, const MessagePump& processMessages)        \
    {                                                                                                        \
        return runCountQuery(kRows[index], settings, domain, processMessages);                               \
    }

MAROVIA_COUNT_QUERY(BaiduSiteCount, 0)
MAROVIA_COUNT_QUERY(BaiduDomainCount, 1)
MAROVIA_COUNT_QUERY(GoogleSiteCount, 2)
MAROVIA_COUNT_QUERY(GoogleLinkCount, 3)
MAROVIA_COUNT_QUERY(YahooSiteCount, 4)
MAROVIA_COUNT_QUERY(YahooLinkCount, 5)
MAROVIA_COUNT_QUERY(SogouSiteCount, 6)
MAROVIA_COUNT_QUERY(SogouLinkCount, 7)
MAROVIA_COUNT_QUERY(SosoSiteCount, 8)
MAROVIA_COUNT_QUERY(SosoLinkCount, 9)
MAROVIA_COUNT_QUERY(YoudaoSiteCount, 10)
MAROVIA_COUNT_QUERY(YoudaoLinkCount, 11)
MAROVIA_COUNT_QUERY(BingSiteCount, 12)
MAROVIA_COUNT_QUERY(BingLinkCount, 13)

#undef MAROVIA_COUNT_QUERY

} // namespace marovia::lookups
