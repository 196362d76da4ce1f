/*
 * Builds the canned answers of the benchmarks' local servers, so a query run can be timed without
 * outside sites. queryRunPages makes one site's requests and replies, placing each count marker
 * behind filler that a scraper must pass first; batchPages joins these for many sites. pageHandler
 * serves them by exact request target, and settingsAt points the client at the server. Both sides
 * start from default Settings, which keeps the targets in agreement.
 */
#include "benchpages.h"

#include "lookups/countqueries.h"
#include "text/encoding.h"

namespace marovia::bench {

using testing::Reply;

namespace {

// One search result as engines of the time printed it.
const QString kResultBlock = QStringLiteral(
    "<table cellpadding=\"0\" cellspacing=\"0\" class=\"result\" id=\"%1\"><tr><td class=f>"
    "<h3 class=\"t\"><a href=\"http://www.example.com/news/2010/%1.html\" target=\"_blank\">"
    "网站建设与搜索引擎优化的常见问题解答</a></h3><font size=-1>本文介绍了网站收录、反向链接、"
    "页面排名等方面的基础知识，帮助站长了解搜索引擎如何抓取和索引网页。<br>"
    "<span class=\"g\">www.example.com/news/2010/%1.html 12K 2010-6-1 </span>"
    "<a href=\"http://cache.example.com/c?m=%1\" target=\"_blank\" class=\"m\">百度快照</a>"
    "</font></td></tr></table><br>\r\n");

Reply codePageAnswer(const QString& page)
{
    return Reply::ok(text::encodeCodePage(page), "text/html");
}

Reply declaredAnswer(const QString& page)
{
    return Reply::ok(page.toUtf8(), "text/html; charset=utf-8");
}

QString withFiller(const QString& tail)
{
    return QStringLiteral("<html><head><title>搜索结果</title></head><body>\r\n")
        + resultPageFiller(kResultPageFillerBytes) + tail + QStringLiteral("\r\n</body></html>\r\n");
}

} // namespace

QString resultPageFiller(qsizetype bytes)
{
    QString text;
    qsizetype encoded = 0;
    // Size is counted in code page 936, where a Chinese character takes two bytes; the same text
    // sent as UTF-8 is larger. Whole blocks are added, so the result overshoots by less than one
    // block, and a size of zero or less gives an empty text.
    for (int id = 1000; encoded < bytes; ++id) {
        const QString block = kResultBlock.arg(id);
        text += block;
        encoded += text::encodeCodePage(block).size();
    }
    return text;
}

QueryRunPages queryRunPages(const QString& site)
{
    QueryRunPages pages;
    const Settings names; // only the targets matter; the access identifier is the program's own
    const auto& rows = lookups::countQueryRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const lookups::CountQueryRow& row = rows[i];
        const QByteArray target = (row.targetPrefix.toString() + site + row.targetSuffix.toString()).toUtf8();
        // Each row gets its own number, "1,000" for the first and "2,000" for the second, so a
        // value read from the wrong page shows. RunFolder::runSite checks the first.
        QString tail = row.opening.toString() + QString::number(i + 1) + QStringLiteral(",000")
            + row.closing.toString();
        // Sogou's back-link page is asked twice: for its count and for its rating.
        if (target.startsWith("/web?query=link:"))
            tail += QStringLiteral("<div class=\"rank\">搜狗评级:85/100</div>");
        pages.targets.push_back(target);
        pages.answers.insert(target,
            row.decoding == net::Decoding::Declared ? declaredAnswer(withFiller(tail))
                                                    : codePageAnswer(withFiller(tail)));
    }

    const QByteArray pageRank = "/pr/?domain=" + site.toUtf8();
    pages.targets.push_back(pageRank);
    pages.answers.insert(
        pageRank, declaredAnswer(QStringLiteral("<html><body>PR: <strong>6</strong></body></html>")));

    // No answer is added here: the loop above has stored one for this target, and it serves both
    // requests.
    pages.targets.push_back("/web?query=link:" + site.toUtf8());

    // pageHandler compares the whole target, so the parameters and their order must match the
    // client's request byte for byte.
    const QByteArray alexa
        = "/data/" + names.alexaAccessId.toUtf8() + "?cli=10&dat=s&ver=7.0&url=" + site.toUtf8();
    pages.targets.push_back(alexa);
    pages.answers.insert(alexa,
        Reply::ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ALEXA VER=\"0.9\" URL=\"" + site.toUtf8()
                + "/\" HOME=\"0\" AID=\"=\"><SD><POPULARITY URL=\"" + site.toUtf8()
                + "/\" TEXT=\"1234\"/><REACH RANK=\"1,234\"/></SD></ALEXA>",
            "text/xml"));

    const QByteArray chinaRank = "/overview/Info.do?url=" + site.toUtf8();
    pages.targets.push_back(chinaRank);
    pages.answers.insert(chinaRank,
        codePageAnswer(withFiller(QStringLiteral(
            "<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>"))));

    // This one is answered but not listed in targets, which hold only what a run asks.
    pages.answers.insert("/ip/data/",
        codePageAnswer(QStringLiteral("<html><body><div class=\"ip\">您的IP是：127.0.0.1"
                                      "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;来自：本机\t</div></body></html>")));
    return pages;
}

QStringList batchSites(int count)
{
    QStringList sites;
    // Three digits are a minimum width: 7 gives "s007.test" and 1000 gives "s1000.test".
    for (int i = 0; i < count; ++i)
        sites << QStringLiteral("s%1.test").arg(i, 3, 10, QLatin1Char('0'));
    return sites;
}

QueryRunPages batchPages(const QStringList& sites)
{
    QueryRunPages all;
    for (const QString& site : sites) {
        const QueryRunPages pages = queryRunPages(site);
        all.targets.insert(all.targets.end(), pages.targets.begin(), pages.targets.end());
        // The "/ip/data/" key comes with every site; a later insert replaces it with the same
        // answer.
        all.answers.insert(pages.answers);
    }
    return all;
}

Settings settingsAt(const QString& hostPort)
{
    Settings settings;
    // A host left out of this list would keep its default, and its requests would not go to
    // hostPort.
    for (QString* host : { &settings.baiduHost, &settings.googleHost, &settings.yahooHost,
             &settings.sogouHost, &settings.sosoHost, &settings.youdaoHost, &settings.bingHost,
             &settings.alexaHost, &settings.chinaRankHost, &settings.whoisHost, &settings.makerHost })
        *host = hostPort;
    return settings;
}

std::function<Reply(const testing::Request&)> pageHandler(QueryRunPages pages)
{
    // The handler owns the pages, so it can outlive the caller's copy.
    return [pages = std::move(pages)](const testing::Request& request) {
        const auto found = pages.answers.constFind(request.target);
        return found != pages.answers.cend() ? *found : Reply::status(404);
    };
}

} // namespace marovia::bench
