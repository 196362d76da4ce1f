#include "watch/moves.h"

#include "data/recordline.h"

#include <cmath>
#include <optional>

namespace marovia::watch {
namespace {

const char16_t* const kEngines[] = { u"百度", u"谷歌", u"雅虎", u"搜狗", u"搜搜", u"有道", u"必应" };

} // namespace

std::optional<double> numberIn(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    return digits.toDouble();
}

namespace {

struct Values {
    std::array<QString, 14> counts;
    QString pageRank, sogouRating, alexaRank, chinaRank;
};

std::optional<Values> valuesOf(const QString& line)
{
    const QStringList fields = data::splitRecordLine(line);
    if (fields.size() < data::kRecordFieldCount)
        return std::nullopt;
    Values values;
    for (int engine = 0; engine < 7; ++engine) {
        const QString& pair = fields[engine];
        const qsizetype slash = pair.indexOf(QLatin1Char('/'));
        values.counts[std::size_t(2 * engine)] = pair.left(slash);
        values.counts[std::size_t(2 * engine + 1)] = slash < 0 ? QString() : pair.mid(slash + 1);
    }
    values.pageRank = fields[7];
    values.sogouRating = fields[8];
    values.alexaRank = fields[9];
    values.chinaRank = fields[10];
    return values;
}

bool countMoved(const QString& before, const QString& after)
{
    const auto old = numberIn(before);
    const auto now = numberIn(after);
    if (!old || !now)
        return false;
    const double change = std::abs(*now - *old);
    return change >= 10 && change >= 0.2 * *old;
}

bool rankMoved(const QString& before, const QString& after)
{
    const auto old = numberIn(before);
    const auto now = numberIn(after);
    return old && now && *now != *old && std::abs(*now - *old) >= 0.2 * *old;
}

bool ratingChanged(const QString& before, const QString& after)
{
    const auto old = numberIn(before);
    const auto now = numberIn(after);
    return old && now && *old != *now;
}

} // namespace

QStringList movedValues(const QString& previousLine, const QString& newLine, const LookupFailures& failed)
{
    const auto before = valuesOf(previousLine);
    const auto after = valuesOf(newLine);
    if (!before || !after)
        return {};
    QStringList moved;
    for (std::size_t i = 0; i < 14; ++i) {
        if (!failed.counts[i] && countMoved(before->counts[i], after->counts[i]))
            moved << QString::fromUtf16(kEngines[i / 2])
                    + (i % 2 ? QStringLiteral("反链") : QStringLiteral("收录"));
    }
    if (!failed.pageRank && ratingChanged(before->pageRank, after->pageRank))
        moved << QStringLiteral("PageRank");
    if (!failed.sogouRank && ratingChanged(before->sogouRating, after->sogouRating))
        moved << QStringLiteral("SogouRank");
    if (!failed.alexaRank && rankMoved(before->alexaRank, after->alexaRank))
        moved << QStringLiteral("AlexaRank");
    if (!failed.chinaRank && rankMoved(before->chinaRank, after->chinaRank))
        moved << QStringLiteral("ChinaRank");
    return moved;
}

} // namespace marovia::watch
