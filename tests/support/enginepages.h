#pragma once
// The scripted engines' answers the widget tests share: count query n finds "<n>,000"
// (cleaned "<n>000"), then PageRank 6, Sogou 85, Alexa "1,234" and ChinaRank "12,345".

#include "data/datafolder.h"
#include "lookups/countqueries.h"
#include "settings/settings.h"
#include "support/scriptedserver.h"
#include "text/encoding.h"
#include "text/textfile.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace marovia::testing {

// A page with the markers of the n-th count query around "<n>,000".
inline Reply countPage(int index)
{
    const lookups::CountQueryRow& row = lookups::countQueryRows()[std::size_t(index)];
    const QString page = QStringLiteral("<html>") + row.opening.toString() + QString::number(index + 1)
        + QStringLiteral(",000") + row.closing.toString() + QStringLiteral("</html>");
    if (row.decoding == net::Decoding::Declared)
        return Reply::ok(page.toUtf8(), "text/html; charset=utf-8");
    return Reply::ok(text::encodeCodePage(page));
}

// The four rank answers, in the order the run asks them.
inline Reply rankPage(int step)
{
    switch (step) {
    case 0:
        return Reply::ok("<strong>6</strong>");
    case 1:
        return Reply::ok(text::encodeCodePage(QStringLiteral(u"搜狗评级:85/100")));
    case 2:
        return Reply::ok("<REACH RANK=\"1,234\"/>");
    default:
        return Reply::ok(text::encodeCodePage(QStringLiteral(
            u"<span class=\"bold\">当前排名：</span><span class=\"rank_font_y2\">12,345</span>")));
    }
}

// The n-th answer of one query run: the fourteen count pages, then the four rank pages.
inline Reply queryRunPage(int index)
{
    return index < 14 ? countPage(index) : rankPage(index - 14);
}

// Every service a query run asks, at the scripted server.
inline void sendQueryRunServicesTo(Settings& settings, const QString& hostPort)
{
    for (QString* host : { &settings.baiduHost, &settings.googleHost, &settings.yahooHost,
             &settings.sogouHost, &settings.sosoHost, &settings.youdaoHost, &settings.bingHost,
             &settings.alexaHost, &settings.chinaRankHost, &settings.makerHost })
        *host = hostPort;
}

// The site's record lines; none when it has no record file.
inline QStringList recordedLines(const data::DataFolder& folder, const QString& site)
{
    const QString path = folder.recordFilePath(site);
    return QFile::exists(path) ? text::readLines(path) : QStringList();
}

} // namespace marovia::testing
