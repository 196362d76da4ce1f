/*
 * Sorts the sites list into names to query and names to skip, and draws the random wait between
 * two queries.
 */
#include "watch/batchplan.h"

#include "lookups/domaincheck.h"

#include <algorithm>

namespace marovia::watch {

BatchPlan planBatch(const QStringList& sitesList)
{
    BatchPlan plan;
    for (const QString& entry : sitesList) {
        if (entry.isEmpty())
            continue;
        QStringList& into = lookups::IsValidDomain(entry) ? plan.sites : plan.skipped;
        if (!into.contains(entry))
            into.append(entry);
    }
    return plan;
}

int politePauseMs(const Settings& settings, QRandomGenerator& random)
{
    const int low = std::max(0, settings.batchPauseMinMs);
    const int high = std::max(low, settings.batchPauseMaxMs);
    // bounded() leaves out its upper end, hence the + 1; reversed settings of 5000 and 2000 always
    // wait 5000.
    return low == high ? low : int(random.bounded(low, high + 1));
}

} // namespace marovia::watch
