/*
 * Runs the lookups for one site in a fixed order, count queries before ranks, and then hands a
 * finished run over to be recorded. An answer takes the same path in both steps: ask fetches it, a
 * stop is checked, it is stored in answers_, and the sink is told. A lookup's place in the source
 * table is also its place in the stored reasons and retired flags, so the two orders must match.
 */
#include "run/queryrun.h"

#include "data/listedsite.h"
#include "lookups/domaincheck.h"
#include "lookups/sourcetable.h"

#include <algorithm>

namespace marovia::run {
namespace {

// Where the ranks' failures stand among the run's values, after the counts.
constexpr std::size_t kFirstRank = lookups::kCountQueryCount;
// The record line holds the Sogou rating as the gauge shows it.
constexpr int kSogouRatingMin = 0;
constexpr int kSogouRatingMax = 100;

// Over the lookups that were asked: a retired one neither answers nor fails.
bool allFailed(const data::RunFailures& failures, const std::array<bool, lookups::kLookupCount>& retired)
{
    // An empty reason means that the lookup answered. If all lookups are retired, the loop finds
    // no answer and the run counts as failed.
    for (std::size_t lookup = 0; lookup < retired.size(); ++lookup) {
        if (!retired[lookup] && failures.reasons[lookup].isEmpty())
            return false;
    }
    return true;
}

} // namespace

// settings and folder are kept as references, so they must outlive the run.
QueryRun::QueryRun(const Settings& settings, const data::DataFolder& folder, QString site,
    QStringList listedSites, std::function<QDateTime()> now, lookups::MessagePump processMessages)
    : settings_(settings)
    , folder_(folder)
    , site_(std::move(site))
    , listedSites_(std::move(listedSites))
    , now_(std::move(now))
    , processMessages_(std::move(processMessages))
{
}

bool QueryRun::siteIsValid() const
{
    return !site_.isEmpty() && lookups::IsValidDomain(site_);
}

QueryRunEnd QueryRun::run(QueryRunSink& sink)
{
    // A rejected site returns before the sink is told anything: neither runStarted nor runEnded is
    // called.
    if (!siteIsValid())
        return QueryRunEnd::Rejected;
    answers_ = {};
    recorded_.reset();
    // Keeps this value when either step below returns false, which they do only on a stop.
    QueryRunEnd end = QueryRunEnd::Stopped;
    {
        const net::FetchCancelScope scope(cancellation_);
        sink.runStarted(site_);
        if (runCountQueries(sink) && runRankLookups(sink)) {
            // A run in which nothing answered records nothing rather than a line of zeros.
            end = allFailed(answers_.reasons, answers_.values.retired) ? QueryRunEnd::AllFailed
                                                                       : QueryRunEnd::Finished;
        }
    }
    // Called before the record is written, so the sink hears Finished even if the write then
    // throws; recorded_ stays empty in that case.
    sink.runEnded(end);
    if (end == QueryRunEnd::Finished)
        recorded_
            = data::recordListedSite(folder_, listedSites_, site_, answers_.values, answers_.reasons, now_);
    return end;
}

lookups::Outcome<QString> QueryRun::ask(std::size_t lookup)
{
    lookups::LookupContext context { .settings = settings_, .processMessages = processMessages_ };
    context.suspensions = suspensions_;
    context.keepAnswer = keepAnswer_;
    context.now = now_;
    return lookups::runLookup(lookups::sourceTable()[lookup].id.toString(), context, site_);
}

void QueryRun::keep(std::size_t lookup, const lookups::Outcome<QString>& answer)
{
    answers_.reasons.reasons[lookup] = answer.reason;
    answers_.values.retired[lookup] = answer.retired;
}

// False when stopped: the stopped query's answer and the later ones are not handed on.
bool QueryRun::runCountQueries(QueryRunSink& sink)
{
    for (std::size_t index = 0; index < std::size_t(lookups::kCountQueryCount); ++index) {
        const lookups::Outcome<QString> answer = ask(index);
        // Stop can arrive while the lookup is waiting, so it is checked after the answer and
        // before anything is stored.
        if (isStopped())
            return false;
        keep(index, answer);
        answers_.values.counts[index] = answer.value;
        // The answer is stored first, so a sink that looks at answers() finds it there.
        sink.countAnswered(int(index), answer);
    }
    return true;
}

bool QueryRun::runRankLookups(QueryRunSink& sink)
{
    const lookups::Outcome<QString> pageRank = ask(kFirstRank + 0);
    if (isStopped())
        return false;
    keep(kFirstRank + 0, pageRank);
    // A retired lookup leaves the field empty, since a number would look like an answer.
    answers_.values.pageRank
        = pageRank.retired ? QString() : QString::number(lookups::asNumber(pageRank).value);
    sink.pageRankAnswered(lookups::asNumber(pageRank));

    const lookups::Outcome<QString> sogouRating = ask(kFirstRank + 1);
    if (isStopped())
        return false;
    keep(kFirstRank + 1, sogouRating);
    // Only the stored rating is limited: a value of 120 is recorded as 100, while the sink below
    // still gets 120.
    answers_.values.sogouRating
        = std::clamp(lookups::asNumber(sogouRating).value, kSogouRatingMin, kSogouRatingMax);
    sink.sogouRatingAnswered(lookups::asNumber(sogouRating));

    const lookups::Outcome<QString> alexaRank = ask(kFirstRank + 2);
    if (isStopped())
        return false;
    keep(kFirstRank + 2, alexaRank);
    answers_.values.alexaRank = alexaRank.value;
    sink.alexaRankAnswered(alexaRank);

    const lookups::Outcome<QString> chinaRank = ask(kFirstRank + 3);
    if (isStopped())
        return false;
    keep(kFirstRank + 3, chinaRank);
    answers_.values.chinaRank = chinaRank.value;
    sink.chinaRankAnswered(chinaRank);
    return true;
}

} // namespace marovia::run
