/*
 * Compares two runs of one site and names the values that moved. Each run is flattened into an
 * array of fixed order, and the position there picks both the rule and the name. A value missing
 * on either side never counts as moved.
 */
#include "watch/moves.h"

#include "data/historyrun.h"

#include <cmath>
#include <optional>

namespace marovia::watch {
namespace {

using Value = std::optional<double>;

bool countMoved(Value old, Value now)
{
    if (!old || !now)
        return false;
    // Both limits must hold: 30 to 39 is 30 % but only 9, and 100 to 115 is 15 but under 20 %, so
    // neither moves. From 0, the 10 alone decides.
    const double change = std::abs(*now - *old);
    return change >= 10 && change >= 0.2 * *old;
}

bool rankMoved(Value old, Value now)
{
    // The inequality matters at 0: an unchanged 0 would otherwise pass, as 0 >= 0.2 * 0.
    return old && now && *now != *old && std::abs(*now - *old) >= 0.2 * *old;
}

bool ratingChanged(Value old, Value now)
{
    return old && now && *old != *now;
}

bool movedBy(lookups::MoveRule rule, Value old, Value now)
{
    switch (rule) {
    case lookups::MoveRule::Count:
        return countMoved(old, now);
    case lookups::MoveRule::Rating:
        return ratingChanged(old, now);
    case lookups::MoveRule::Rank:
        break;
    }
    return rankMoved(old, now);
}

// The run's values in record-line order; a failed lookup's fallback is no value.
std::array<Value, data::kRunValueCount> valuesOf(const data::RunValues& recorded)
{
    const data::HistoryRun run = data::readHistoryRun(recorded);
    std::array<Value, data::kRunValueCount> values;
    std::size_t at = 0;
    // Pages and links alternate per engine, then come the ranks; sourceTable() and runValueNames()
    // are indexed by this same order.
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine) {
        values[at++] = run.pages[engine].value;
        values[at++] = run.links[engine].value;
    }
    for (const data::Reading& rank : run.ranks)
        values[at++] = rank.value;
    return values;
}

} // namespace

QStringList movedValues(const QString& previousLine, const data::RunFailures& previousFailures,
    const QString& newLine, const data::RunFailures& newFailures)
{
    if (previousLine.isEmpty() || newLine.isEmpty())
        return {};
    return movedValues(
        data::RunValues::parse(previousLine, previousFailures), data::RunValues::parse(newLine, newFailures));
}

QStringList movedValues(const data::RunValues& previous, const data::RunValues& now)
{
    const auto before = valuesOf(previous);
    const auto after = valuesOf(now);
    QStringList moved;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (movedBy(lookups::sourceTable()[i].moves, before[i], after[i]))
            moved << data::runValueNames()[i];
    }
    return moved;
}

} // namespace marovia::watch
