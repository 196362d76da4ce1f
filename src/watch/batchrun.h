#pragma once
// A batch: the query run for every planned site in turn, a polite pause between two,
// and afterwards which sites moved against their previous record line.

#include "data/datafolder.h"
#include "data/runvalues.h"
#include "lookups/sources/verdicts.h"
#include "settings/settings.h"
#include "watch/batchplan.h"
#include "watch/moves.h"

#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <optional>

namespace marovia::watch {

// How one site's query run ended: stopped runs write nothing.
struct SiteRun {
    bool completed = true;
    std::optional<data::RunValues> recorded; // the run as its record line holds it; none without a line
    bool allFailed = false; // no lookup answered, so nothing was recorded
};

// A site whose answers moved: its newest run before the batch and the batch's run.
struct MovedRun {
    data::RunValues before;
    data::RunValues after;
    QStringList values; // the names of the values that moved, in record-line order
};

struct BatchSummary {
    QStringList ran; // completed, in order
    QStringList moved; // of those, the ones whose answers moved
    QStringList movedValues; // per moved site, the values that moved, joined by "、"
    QList<MovedRun> movedRuns; // per moved site, the runs compared
    QStringList allFailed; // of those, the ones where no lookup answered
    QStringList skipped; // no domain names
    bool stopped = false;
};

// The tray message's text.
QString summaryText(const BatchSummary& summary);

// The newest run in a site's record file, with the failures its note names; none when the
// file has no line or cannot be read.
std::optional<data::RunValues> newestRecordedRun(const data::DataFolder& folder, const QString& site);

class BatchRun {
public:
    using RunSite = std::function<SiteRun(const QString& site)>;
    // Before each site: its place from 1, the number of sites and the site.
    using Progress = std::function<void(int place, int total, const QString& site)>;

    BatchRun(const Settings& settings, const data::DataFolder& folder, RunSite runSite, Progress progress);

    // After each completed site: its run, and how it moved (none when nothing moved).
    using SiteDone = std::function<void(const QString& site, const SiteRun& run, const MovedRun* moved)>;

    // Called as each pause between two sites begins.
    void setPauseStarting(std::function<void()> pauseStarting) { pauseStarting_ = std::move(pauseStarting); }
    void setSiteDone(SiteDone siteDone) { siteDone_ = std::move(siteDone); }

    // Runs the whole plan; returns when it is done or stopped.
    BatchSummary run(const BatchPlan& plan);
    // Ends the batch after the site now running, or at once during a pause.
    void stop();
    bool isRunning() const { return running_; }
    // The engines that sent a verification page during this batch; each site's run is
    // given them, so that such an engine is left alone for a while.
    lookups::EngineSuspensions& suspensions() { return suspensions_; }

private:
    void pause();

    const Settings& settings_;
    const data::DataFolder& folder_;
    RunSite runSite_;
    Progress progress_;
    std::function<void()> pauseStarting_;
    SiteDone siteDone_;
    QRandomGenerator random_ { QRandomGenerator::securelySeeded() };
    QPointer<QEventLoop> pauseLoop_;
    bool running_ = false;
    bool stopRequested_ = false;
    lookups::EngineSuspensions suspensions_;
};

} // namespace marovia::watch
