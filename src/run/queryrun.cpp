#include "run/queryrun.h"

#include "data/listedsite.h"
#include "lookups/countqueries.h"
#include "lookups/domaincheck.h"
#include "lookups/ranklookups.h"
#include "lookups/sourcetable.h"

#include <algorithm>

namespace marovia::run {
namespace {

// Where the ranks' failures stand among the run's values, after the counts.
constexpr std::size_t kFirstRank = lookups::kCountQueryCount;
// The record line holds the Sogou rating as the gauge shows it.
constexpr int kSogouRatingMin = 0;
constexpr int kSogouRatingMax = 100;

bool allFailed(const data::RunFailures& failures)
{
    return std::all_of(failures.reasons.cbegin(), failures.reasons.cend(),
        [](const QString& reason) { return !reason.isEmpty(); });
}

} // namespace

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
    if (!siteIsValid())
        return QueryRunEnd::Rejected;
    answers_ = {};
    recorded_.reset();
    QueryRunEnd end = QueryRunEnd::Stopped;
    {
        const net::FetchCancelScope scope(cancellation_);
        sink.runStarted(site_);
        if (runCountQueries(sink) && runRankLookups(sink)) {
            // A run in which nothing answered records nothing rather than a line of zeros.
            end = allFailed(answers_.reasons) ? QueryRunEnd::AllFailed : QueryRunEnd::Finished;
        }
    }
    sink.runEnded(end);
    if (end == QueryRunEnd::Finished)
        recorded_
            = data::recordListedSite(folder_, listedSites_, site_, answers_.values, answers_.reasons, now_);
    return end;
}

// False when stopped: the stopped query's answer and the later ones are not handed on.
bool QueryRun::runCountQueries(QueryRunSink& sink)
{
    const auto& rows = lookups::countQueryRows();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const lookups::Outcome<QString> answer
            = lookups::countQueryOutcome(rows[index], settings_, site_, processMessages_);
        if (isStopped())
            return false;
        answers_.values.counts[index] = answer.value;
        answers_.reasons.reasons[index] = answer.reason;
        sink.countAnswered(int(index), answer);
    }
    return true;
}

bool QueryRun::runRankLookups(QueryRunSink& sink)
{
    const lookups::Outcome<qint32> pageRank = lookups::pageRankOutcome(settings_, site_);
    if (isStopped())
        return false;
    answers_.values.pageRank = QString::number(pageRank.value);
    answers_.reasons.reasons[kFirstRank + 0] = pageRank.reason;
    sink.pageRankAnswered(pageRank);

    const lookups::Outcome<qint32> sogouRating
        = lookups::sogouRankOutcome(settings_, site_, processMessages_);
    if (isStopped())
        return false;
    answers_.values.sogouRating = std::clamp(sogouRating.value, kSogouRatingMin, kSogouRatingMax);
    answers_.reasons.reasons[kFirstRank + 1] = sogouRating.reason;
    sink.sogouRatingAnswered(sogouRating);

    const lookups::Outcome<QString> alexaRank = lookups::alexaRankOutcome(settings_, site_, processMessages_);
    if (isStopped())
        return false;
    answers_.values.alexaRank = alexaRank.value;
    answers_.reasons.reasons[kFirstRank + 2] = alexaRank.reason;
    sink.alexaRankAnswered(alexaRank);

    const lookups::Outcome<QString> chinaRank = lookups::chinaRankOutcome(settings_, site_, processMessages_);
    if (isStopped())
        return false;
    answers_.values.chinaRank = chinaRank.value;
    answers_.reasons.reasons[kFirstRank + 3] = chinaRank.reason;
    sink.chinaRankAnswered(chinaRank);
    return true;
}

} // namespace marovia::run
