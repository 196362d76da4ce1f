#pragma once
// The query run of one site outside any window: the domain check, the fourteen count
// queries and the four rank lookups in their fixed order, each answer handed to a sink the
// moment it arrives, Stop, the rule that a run in which nothing answered records nothing,
// and the record line of a listed site. A retired lookup is not asked: its answer is handed
// on as retired and its record field stays empty.

#include "data/datafolder.h"
#include "data/failurenotes.h"
#include "data/recordline.h"
#include "data/runvalues.h"
#include "lookups/outcome.h"
#include "lookups/sources/lookuprunner.h"
#include "lookups/sources/verdicts.h"
#include "net/cancellation.h"
#include "platform/platform.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace marovia::run {

// How a query run ended.
enum class QueryRunEnd {
    Rejected, // empty or malformed site text: nothing was asked
    Stopped, // stopped: the later answers never came, nothing was recorded
    AllFailed, // no lookup answered: nothing was recorded
    Finished,
};

// What the run has answered so far.
struct RunAnswers {
    data::RecordValues values; // the query time is the writer's
    data::RunFailures reasons; // why each failed value is its fallback
};

// Who shows the run: each call as the answer arrives. Nothing by default.
class QueryRunSink {
public:
    virtual ~QueryRunSink() = default;
    // The site passed the domain check; the lookups follow.
    virtual void runStarted(const QString& site) { Q_UNUSED(site) }
    // index: the count query's place in the run, 0 to 13.
    virtual void countAnswered(int index, const lookups::Outcome<QString>& answer)
    {
        Q_UNUSED(index)
        Q_UNUSED(answer)
    }
    virtual void pageRankAnswered(const lookups::Outcome<qint32>& answer) { Q_UNUSED(answer) }
    virtual void sogouRatingAnswered(const lookups::Outcome<qint32>& answer) { Q_UNUSED(answer) }
    virtual void alexaRankAnswered(const lookups::Outcome<QString>& answer) { Q_UNUSED(answer) }
    virtual void chinaRankAnswered(const lookups::Outcome<QString>& answer) { Q_UNUSED(answer) }
    // The lookups are over (stopped, all failed or finished); the record line comes next.
    virtual void runEnded(QueryRunEnd end) { Q_UNUSED(end) }
};

class QueryRun {
public:
    // listedSites: the sites list as it stands when the run starts; processMessages runs
    // after each lookup that lets window messages through.
    QueryRun(const Settings& settings, const data::DataFolder& folder, QString site, QStringList listedSites,
        std::function<QDateTime()> now, lookups::MessagePump processMessages = platform::processMessages);
    QueryRun(const QueryRun&) = delete;
    QueryRun& operator=(const QueryRun&) = delete;

    // Engines left alone after a verification page, shared by the runs of one batch; none
    // by default, so that every engine is asked.
    void setSuspensions(lookups::EngineSuspensions* suspensions) { suspensions_ = suspensions; }
    // Handed every answer's raw page; none by default.
    void setKeepAnswer(lookups::KeepAnswer keepAnswer) { keepAnswer_ = std::move(keepAnswer); }

    bool siteIsValid() const;
    // Runs to its end. Raises text::FileError when the record file cannot be created or
    // written; the answers are in answers() then.
    QueryRunEnd run(QueryRunSink& sink);
    // Abandons the waiting fetch; the run ends without asking further.
    void stop() { cancellation_.cancel(); }
    bool isStopped() const { return cancellation_.isCancelled(); }

    const QString& site() const { return site_; }
    const RunAnswers& answers() const { return answers_; }
    // The run as its record line holds it; none when the run recorded no line.
    const std::optional<data::RunValues>& recorded() const { return recorded_; }

private:
    bool runCountQueries(QueryRunSink& sink);
    bool runRankLookups(QueryRunSink& sink);
    // The lookup at its place in the source table; keep takes its answer into the run's.
    lookups::Outcome<QString> ask(std::size_t lookup);
    void keep(std::size_t lookup, const lookups::Outcome<QString>& answer);

    const Settings& settings_;
    const data::DataFolder& folder_;
    QString site_;
    QStringList listedSites_;
    std::function<QDateTime()> now_;
    lookups::MessagePump processMessages_;
    lookups::EngineSuspensions* suspensions_ = nullptr;
    lookups::KeepAnswer keepAnswer_;
    net::FetchCancellation cancellation_;
    RunAnswers answers_;
    std::optional<data::RunValues> recorded_;
};

} // namespace marovia::run
