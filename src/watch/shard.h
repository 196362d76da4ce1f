#pragma once
// Which of N machines (or N jobs) asks a site: each takes the sites whose stable hash
// falls in its shard, so N of them share one list without talking to each other.

#include <QString>
#include <QStringList>

#include <optional>

namespace marovia::watch {

// Shard K of N, K counted from 1.
struct Shard {
    int index = 1;
    int count = 1;
};

// "K/N" with 1 <= K <= N; nothing for any other text.
std::optional<Shard> parseShard(const QString& text);

// The same for every process and every machine (qHash is seeded per process): FNV-1a
// over the UTF-8 of the site, trimmed and lower-cased, then a finishing mix.
quint64 stableSiteHash(const QString& site);

// The shard of a site, from 1.
int shardOf(const QString& site, int count);
bool inShard(const QString& site, const Shard& shard);

// The sites of the list that fall in the shard, in their order.
QStringList sitesInShard(const QStringList& sites, const Shard& shard);

} // namespace marovia::watch
