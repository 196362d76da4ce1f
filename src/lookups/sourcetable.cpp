/*
 * Fills the lookup table at compile time and hands out one shared constant reference to it. Two
 * small builders derive the placement fields, so a row states only its names and its number.
 */
#include "lookups/sourcetable.h"

namespace marovia::lookups {

namespace {

// Two neighbouring indexes share a grid row and a record field: index 4 gives column 1, row 3,
// field 3, and index 5 gives column 2, row 3, field 3.
constexpr SourceRow count(QStringView id, QStringView engine, QStringView label, int index)
{
    return { id, engine, label, Display::GridCell, 1 + index % 2, 1 + index / 2, 1 + index / 2,
        MoveRule::Count };
}

// Grid cell 0, 0 is a filler, since no rank is shown as a GridCell.
constexpr SourceRow rank(QStringView id, QStringView name, Display display, int field, MoveRule moves)
{
    return { id, name, name, display, 0, 0, field, moves };
}

constexpr std::array<SourceRow, kLookupCount> kTable { {
    count(u"BaiduSiteCount", u"百度", u"百度收录", 0),
    count(u"BaiduDomainCount", u"百度", u"百度反链", 1),
    count(u"GoogleSiteCount", u"谷歌", u"谷歌收录", 2),
    count(u"GoogleLinkCount", u"谷歌", u"谷歌反链", 3),
    count(u"YahooSiteCount", u"雅虎", u"雅虎收录", 4),
    count(u"YahooLinkCount", u"雅虎", u"雅虎反链", 5),
    count(u"SogouSiteCount", u"搜狗", u"搜狗收录", 6),
    count(u"SogouLinkCount", u"搜狗", u"搜狗反链", 7),
    count(u"SosoSiteCount", u"搜搜", u"搜搜收录", 8),
    count(u"SosoLinkCount", u"搜搜", u"搜搜反链", 9),
    count(u"YoudaoSiteCount", u"有道", u"有道收录", 10),
    count(u"YoudaoLinkCount", u"有道", u"有道反链", 11),
    count(u"BingSiteCount", u"必应", u"必应收录", 12),
    count(u"BingLinkCount", u"必应", u"必应反链", 13),
    rank(u"GetPageRank", u"PageRank", Display::PageRankPicture, 8, MoveRule::Rating),
    rank(u"GetSogouRank", u"SogouRank", Display::SogouGauge, 9, MoveRule::Rating),
    rank(u"GetAlexaRank", u"AlexaRank", Display::AlexaLabel, 10, MoveRule::Rank),
    rank(u"GetChinaRank", u"ChinaRank", Display::ChinaRankLabel, 11, MoveRule::Rank),
} };

} // namespace

const std::array<SourceRow, kLookupCount>& sourceTable()
{
    return kTable;
}

} // namespace marovia::lookups
