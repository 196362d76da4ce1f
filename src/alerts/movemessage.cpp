/*
 * Turns a batch's moved sites into the text and JSON of an alert. batchMoves pairs the moved names
 * with their values before and after, movesToSend keeps what the rule lets through, and movesAlert
 * writes the rest twice, as lines to read and as JSON objects. Whether a value is a count or a
 * rank comes from the source table, searched by the value's name, so names in a move have to equal
 * the table's labels.
 */
#include "alerts/movemessage.h"

#include "data/historyrun.h"
#include "data/runvalues.h"
#include "lookups/sourcetable.h"
#include "watch/moves.h"

#include <QJsonObject>

namespace marovia::alerts {
namespace {

// The lookup of the name in the source table; none for a name no lookup has.
std::optional<std::size_t> lookupNamed(const QString& name)
{
    const auto& rows = lookups::sourceTable();
    for (std::size_t lookup = 0; lookup < rows.size(); ++lookup) {
        if (rows[lookup].label == name)
            return lookup;
    }
    return std::nullopt;
}

QString valueNamed(const data::RunValues& run, const QString& name)
{
    const std::optional<std::size_t> lookup = lookupNamed(name);
    // The row in the source table is also the index into the run's values, so both must keep the
    // same order. A name without a row gives an empty string.
    return lookup ? run.value(*lookup) : QString();
}

// lookups::MoveRule tells how a lookup's value behaves (count or rank) and is a different type
// from this namespace's MoveRule, which picks what is sent. A name without a row matches no rule.
bool movesBy(const ValueMove& move, lookups::MoveRule rule)
{
    const std::optional<std::size_t> lookup = lookupNamed(move.name);
    return lookup && lookups::sourceTable()[*lookup].moves == rule;
}

// A rank's number grows as the site falls behind.
bool isRankNumber(const ValueMove& move)
{
    return movesBy(move, lookups::MoveRule::Rank);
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

// These words are stored in the settings file, so changing one makes a file saved earlier fall
// back to the default rule.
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
        // Case and outer spaces are ignored, so " Worse " is read as Worse. A new rule must also
        // be added to kMoveRules, or its key is not found here.
        if (ruleKey(rule) == key.trimmed().toLower())
            return rule;
    }
    return std::nullopt;
}

SiteMove siteMove(
    const QString& site, const QString& previousLine, const QString& newLine, const QStringList& movedNames)
{
    return siteMove(site, data::RunValues::parse(previousLine), data::RunValues::parse(newLine), movedNames);
}

SiteMove siteMove(const QString& site, const data::RunValues& before, const data::RunValues& after,
    const QStringList& movedNames)
{
    SiteMove move { site, {} };
    for (const QString& name : movedNames)
        move.values.append({ name, valueNamed(before, name), valueNamed(after, name) });
    return move;
}

QList<SiteMove> batchMoves(const watch::BatchSummary& summary)
{
    QList<SiteMove> moves;
    for (qsizetype i = 0; i < summary.movedRuns.size(); ++i) {
        const watch::MovedRun& run = summary.movedRuns[i];
        // moved and movedRuns are matched by position. value(i) gives an empty site name where
        // moved is the shorter list, while indexing would be out of range.
        moves.append(siteMove(summary.moved.value(i), run.before, run.after, run.values));
    }
    return moves;
}

bool isCount(const ValueMove& move)
{
    return movesBy(move, lookups::MoveRule::Count);
}

// A rank going from 1200 to 1500 is worse, a count going from 1200 to 1500 is not. Equal values
// are not worse, nor is a move with a side that readValue cannot read. A name without a row in the
// table is judged like a count.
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
    // The number is of sites left after the rule, not of values: two sites with three moved values
    // between them give 2.
    QStringList lines { QStringLiteral("Marovia 批量查询：%1 个站点有变化").arg(sent.size()) };
    for (const SiteMove& move : sent) {
        QStringList values;
        // The three values go in with one arg call, so a "%1" inside a value is not taken for a
        // placeholder.
        for (const ValueMove& value : move.values)
            values << QStringLiteral("%1 %2 → %3").arg(value.name, value.before, value.after);
        lines << move.site + QStringLiteral("：") + values.join(QStringLiteral("，"));
        content.moves.append(movesObject(move));
    }
    // One line per site lets fitText drop whole sites from the end, the heading being the last
    // line to go.
    content.text = lines.join(QLatin1Char('\n'));
    return content;
}

AlertContent testAlert()
{
    return { QStringLiteral("Marovia 提醒测试：收到这条消息，说明提醒地址可用。"), {} };
}

} // namespace marovia::alerts
