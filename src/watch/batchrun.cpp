/*
 * Queries the planned sites one after another, compares each finished run with the last line its
 * record file held before, and turns the collected outcome into a message. run() blocks its caller
 * until the plan is done or stopped; the event loop inside each pause is what lets stop() arrive
 * meanwhile. Both meet in one stop flag, which is read only between sites.
 */
#include "watch/batchrun.h"

#include "data/failurenotes.h"
#include "text/textfile.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

namespace marovia::watch {

QString summaryText(const BatchSummary& summary)
{
    QStringList parts;
    parts << QStringLiteral("已查询 %1 个站点%2。")
                 .arg(summary.ran.size())
                 .arg(summary.stopped ? QStringLiteral("，查询已停止") : QString());
    if (summary.moved.isEmpty()) {
        parts << QStringLiteral("没有站点的数值有明显变化。");
    } else {
        QStringList named;
        // moved and movedValues share their index; value() gives an empty string should the second
        // list be shorter.
        for (qsizetype i = 0; i < summary.moved.size(); ++i)
            named << QStringLiteral("%1（%2）").arg(summary.moved[i], summary.movedValues.value(i));
        parts << QStringLiteral("有变化：") + named.join(QStringLiteral("，"));
    }
    if (!summary.allFailed.isEmpty())
        parts << QStringLiteral("%1 个站点全部查询失败：").arg(summary.allFailed.size())
                + summary.allFailed.join(QStringLiteral("，"));
    if (!summary.skipped.isEmpty())
        parts << QStringLiteral("不是有效的域名，已跳过：") + summary.skipped.join(QStringLiteral("，"));
    return parts.join(QLatin1Char('\n'));
}

std::optional<data::RunValues> newestRecordedRun(const data::DataFolder& folder, const QString& site)
{
    const QString path = folder.recordFilePath(site);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // A record file that cannot be read gives nothing to compare with; writing to it is
    // the run's to report.
    QString newest;
    try {
        const QStringList lines = text::readLines(path);
        if (!lines.isEmpty())
            newest = lines.last();
    } catch (const text::FileError&) {
    }
    if (newest.isEmpty())
        return std::nullopt;
    return data::RunValues::parse(newest, data::failuresOf(data::readFailureNotes(path), newest));
}

BatchRun::BatchRun(
    const Settings& settings, const data::DataFolder& folder, RunSite runSite, Progress progress)
    : settings_(settings)
    , folder_(folder)
    , runSite_(std::move(runSite))
    , progress_(std::move(progress))
{
}

BatchSummary BatchRun::run(const BatchPlan& plan)
{
    running_ = true;
    stopRequested_ = false;
    suspensions_ = {};
    // Clears the flag on every way out, also when a callback throws.
    const auto notRunning = qScopeGuard([this] { running_ = false; });
    BatchSummary summary;
    summary.skipped = plan.skipped;
    const int total = int(plan.sites.size());
    for (int i = 0; i < total && !stopRequested_; ++i) {
        if (i > 0)
            pause();
        // stop() may have ended the pause just above; without this second look one more site would
        // be queried.
        if (stopRequested_)
            break;
        const QString& site = plan.sites[i];
        progress_(i + 1, total, site);
        // Read before the query: once the run has added its own line, the newest line would be
        // that run, compared with itself.
        const std::optional<data::RunValues> previous = newestRecordedRun(folder_, site);
        const SiteRun outcome = runSite_(site);
        if (!outcome.completed) {
            // An unfinished site ends the whole batch and stays out of ran.
            stopRequested_ = true;
            break;
        }
        summary.ran << site;
        if (outcome.allFailed)
            summary.allFailed << site;
        // A run that recorded no line leaves the newest run as it was: nothing moved.
        const QStringList moved
            = previous && outcome.recorded ? movedValues(*previous, *outcome.recorded) : QStringList();
        if (!moved.isEmpty()) {
            summary.moved << site;
            summary.movedValues << moved.join(QStringLiteral("、"));
            summary.movedRuns.append({ *previous, *outcome.recorded, moved });
        }
        // The pointer leads into summary.movedRuns, where a later append may relocate the entries,
        // so the callback has to copy what it wants to keep.
        if (siteDone_)
            siteDone_(site, outcome, moved.isEmpty() ? nullptr : &summary.movedRuns.last());
    }
    // Also true when the stop came during the last site, although every site has then run.
    summary.stopped = stopRequested_;
    return summary;
}

void BatchRun::stop()
{
    stopRequested_ = true;
    if (pauseLoop_)
        pauseLoop_->quit();
}

// The pause waits as a query's page fetch does: the windows go on working.
void BatchRun::pause()
{
    const int ms = politePauseMs(settings_, random_);
    if (ms <= 0)
        return;
    if (pauseStarting_)
        pauseStarting_();
    QEventLoop loop;
    pauseLoop_ = &loop;
    // With the loop as its context, the timer dies with it when stop() ends the pause early.
    // pauseLoop_ turns null at the same moment, so a stop() between pauses touches no dead loop.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace marovia::watch
