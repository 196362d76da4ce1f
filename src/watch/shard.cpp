/*
 * Splits a list of sites into disjoint parts: the text becomes a Shard, and the remainder of a
 * site's hash by the shard's count names the one part that takes it. The parts cover the whole
 * list only when the runs use the same count.
 */
#include "watch/shard.h"

#include <QRegularExpression>

namespace marovia::watch {

std::optional<Shard> parseShard(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,6})/([0-9]{1,6})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const Shard shard { match.captured(1).toInt(), match.captured(2).toInt() };
    // 0/4, 5/4 and 1/0 match the pattern and are refused here.
    if (shard.count < 1 || shard.index < 1 || shard.index > shard.count)
        return std::nullopt;
    return shard;
}

quint64 stableSiteHash(const QString& site)
{
    constexpr quint64 kOffsetBasis = 14695981039346656037ULL;
    constexpr quint64 kPrime = 1099511628211ULL;
    quint64 hash = kOffsetBasis;
    // "AB.test" and "ab.test " are the same site to the list.
    for (const char c : site.trimmed().toLower().toUtf8()) {
        // Without the cast a signed char would sign-extend bytes from 0x80 up and change the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    // FNV's low bits mix poorly, and the shard is taken from them: a finishing mix.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    hash ^= hash >> 33;
    return hash;
}

int shardOf(const QString& site, int count)
{
    if (count <= 1)
        return 1;
    // Unsigned, so never negative: a hash of 10 with count 4 gives 10 % 4 + 1 = 3.
    return int(stableSiteHash(site) % quint64(count)) + 1;
}

bool inShard(const QString& site, const Shard& shard)
{
    return shardOf(site, shard.count) == shard.index;
}

QStringList sitesInShard(const QStringList& sites, const Shard& shard)
{
    QStringList taken;
    for (const QString& site : sites) {
        if (inShard(site, shard))
            taken << site;
    }
    return taken;
}

} // namespace marovia::watch
