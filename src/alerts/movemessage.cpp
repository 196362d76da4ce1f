#include "alerts/movemessage.h"

#include "data/historyrun.h"
#include "data/recordline.h"
#include "watch/moves.h"

#include <QJsonObject>

#include <array>

namespace marovia::alerts {
namespace {

constexpr std::array<const char16_t*, 7> kEngines { u"百度", u"谷歌", u"雅虎", u"搜狗", u"搜搜", u"有道",
    u"必应" };

// The record field (and half of it, for a count pair) that holds a value of the name.
struct FieldOf {
    int field = -1;
    int half = -1; // 0: page count, 1: back-links, -1: the whole field
};

FieldOf fieldOf(const QString& name)
{
    static const std::array<const char*, 4> ranks { "PageRank", "SogouRank", "AlexaRank", "ChinaRank" };
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        if (name == QLatin1String(ranks[i]))
            return { int(7 + i), -1 };
    }
    for (std::size_t i = 0; i < kEngines.size(); ++i) {
        const QString engine = QString::fromUtf16(kEngines[i]);
        if (name == engine + QStringLiteral("收录"))
            return { int(i), 0 };
        if (name == engine + QStringLiteral("反链"))
            return { int(i), 1 };
    }
    return {};
}

QString valueIn(const QStringList& fields, const FieldOf& where)
{
    const QString field = fields.value(where.field);
    if (where.half < 0)
        return field;
    const qsizetype slash = field.indexOf(QLatin1Char('/'));
    if (where.half == 0)
        return field.left(slash);
    return slash < 0 ? QString() : field.mid(slash + 1);
}

bool isRankNumber(const ValueMove& move)
{
    return move.name == QLatin1String("AlexaRank") || move.name == QLatin1String("ChinaRank");
}

QJsonObject movesObject(const SiteMove& move)
{
    QJsonArray values;
    for (const ValueMove& value : move.values) {
        values.append(QJsonObject { { QStringLiteral("name"), value.name },
            { QStringLiteral("before"), value.before }, { QStringLiteral("after"), value.after } });
    }
    return QJsonObject { { QStringLiteral("site"), move.site }, { QStringLiteral("values"), values } };
}

} // namespace

QString ruleLabel(MoveRule rule)
{
    switch (rule) {
    case MoveRule::All:
        return QStringLiteral("全部变化");
    case MoveRule::Worse:
        return QStringLiteral("只发变差的（收录、反链或评级下降，排名数字上升）");
    case MoveRule::Counts:
        return QStringLiteral("只发收录和反链的变化");
    }
    return {};
}

QString ruleKey(MoveRule rule)
{
    switch (rule) {
    case MoveRule::All:
        return QStringLiteral("all");
    case MoveRule::Worse:
        return QStringLiteral("worse");
    case MoveRule::Counts:
        return QStringLiteral("counts");
    }
    return {};
}

std::optional<MoveRule> ruleFromKey(const QString& key)
{
    for (const MoveRule rule : kMoveRules) {
        if (ruleKey(rule) == key.trimmed().toLower())
            return rule;
    }
    return std::nullopt;
}

SiteMove siteMove(
    const QString& site, const QString& previousLine, const QString& newLine, const QStringList& movedNames)
{
    const QStringList before = data::splitRecordLine(previousLine);
    const QStringList after = data::splitRecordLine(newLine);
    SiteMove move { site, {} };
    for (const QString& name : movedNames) {
        const FieldOf where = fieldOf(name);
        move.values.append({ name, valueIn(before, where), valueIn(after, where) });
    }
    return move;
}

bool isCount(const ValueMove& move)
{
    return move.name.endsWith(QStringLiteral("收录")) || move.name.endsWith(QStringLiteral("反链"));
}

bool isWorse(const ValueMove& move)
{
    const auto before = data::readValue(move.before);
    const auto after = data::readValue(move.after);
    if (!before || !after)
        return false;
    return isRankNumber(move) ? *after > *before : *after < *before;
}

QList<SiteMove> movesToSend(const QList<SiteMove>& moves, MoveRule rule)
{
    QList<SiteMove> sent;
    for (const SiteMove& move : moves) {
        SiteMove kept { move.site, {} };
        for (const ValueMove& value : move.values) {
            if (rule == MoveRule::All || (rule == MoveRule::Worse && isWorse(value))
                || (rule == MoveRule::Counts && isCount(value)))
                kept.values.append(value);
        }
        if (!kept.values.isEmpty())
            sent.append(kept);
    }
    return sent;
}

std::optional<AlertContent> movesAlert(const QList<SiteMove>& moves, MoveRule rule)
{
    const QList<SiteMove> sent = movesToSend(moves, rule);
    if (sent.isEmpty())
        return std::nullopt;
    AlertContent content;
    QStringList lines { QStringLiteral("Marovia 批量查询：%1 个站点有变化").arg(sent.size()) };
    for (const SiteMove& move : sent) {
        QStringList values;
        for (const ValueMove& value : move.values)
            values << QStringLiteral("%1 %2 → %3").arg(value.name, value.before, value.after);
        lines << move.site + QStringLiteral("：") + values.join(QStringLiteral("，"));
        content.moves.append(movesObject(move));
    }
    content.text = lines.join(QLatin1Char('\n'));
    return content;
}

AlertContent testAlert()
{
    return { QStringLiteral("Marovia 提醒测试：收到这条消息，说明提醒地址可用。"), {} };
}

} // namespace marovia::alerts
