/*
 * Runs the batch over the listed sites and hands its lines to the callbacks of BatchOutput as they
 * become known. runBatch reads the list, cuts it to the shard and gives the plan to
 * watch::BatchRun, whose callback queries one site and leaves the result in a local that the JSON
 * writer reads. The same callback adds up answered and failed lookups, which decide the exit
 * status after the alert of the moves.
 */
#include "cli/batchcommand.h"

#include "alerts/movemessage.h"
#include "cli/querycommand.h"
#include "run/queryrun.h"
#include "text/textfile.h"
#include "watch/batchplan.h"
#include "watch/batchrun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace marovia::cli {

namespace {

constexpr int kBarWidth = 20;

QJsonArray movesArray(const QString& site, const watch::MovedRun* moved)
{
    QJsonArray array;
    // A site without moves still gets an array, so each JSON object has the key "moves".
    if (!moved)
        return array;
    for (const alerts::ValueMove& value :
        alerts::siteMove(site, moved->before, moved->after, moved->values).values) {
        array.append(QJsonObject { { QStringLiteral("name"), value.name },
            { QStringLiteral("before"), value.before }, { QStringLiteral("after"), value.after } });
    }
    return array;
}

} // namespace

QString progressText(int place, int total, const QString& site, bool bar)
{
    const QString counted = QStringLiteral("%1/%2 %3").arg(place).arg(total).arg(site);
    if (!bar)
        return counted;
    // The bar shows the sites done before this one.
    const int done = total > 0 ? (place - 1) * kBarWidth / total : 0;
    // Place 3 of 10 gives 2 * 20 / 10 = 4: four '#', sixteen '.', then "3/10" and the site.
    return QStringLiteral("[%1%2] %3")
        .arg(QString(done, QLatin1Char('#')), QString(kBarWidth - done, QLatin1Char('.')), counted);
}

ExitStatus runBatch(const Settings& settings, const data::DataFolder& folder, const BatchRequest& request,
    const std::function<QDateTime()>& now, const BatchOutput& output, const BatchAlerts& alerts)
{
    QStringList listed;
    try {
        listed = listedSites(folder);
    } catch (const text::FileError& error) {
        output.error(QStringLiteral("无法读取站点列表：%1").arg(error.message()));
        return ExitStatus::Failed;
    }
    watch::BatchPlan plan = watch::planBatch(listed);
    if (request.shard) {
        // An entry that is no domain is named by the one shard it falls in.
        plan.sites = watch::sitesInShard(plan.sites, *request.shard);
        plan.skipped = watch::sitesInShard(plan.skipped, *request.shard);
    }
    for (const QString& entry : plan.skipped)
        output.error(QStringLiteral("不是有效的域名，已跳过：%1").arg(entry));

    int answered = 0;
    int failed = 0;
    // Taken after the shard is cut, so a bad entry fails only the shard that names it.
    bool faulty = !plan.skipped.isEmpty();
    // The JSON writer reads this too, so it must still hold the same site's result when that site
    // is done.
    SiteQuery last;
    run::QueryRun* running = nullptr;
    // The callback refers to batch while batch is still being built, so it may run only once run()
    // is called.
    watch::BatchRun batch(
        settings, folder,
        [&](const QString& site) {
            last = querySite(settings, folder, site, listed, now, [&running, &batch](run::QueryRun* run) {
                running = run;
                if (run)
                    run->setSuspensions(&batch.suspensions());
            });
            for (const QString& message : last.messages)
                output.error(message);
            faulty = faulty || last.recordProblem;
            failed += last.failed;
            answered += lookups::kLookupCount - last.failed;
            // A run whose lookups all failed still went to its end; one that was stopped did not.
            const bool completed
                = last.end == run::QueryRunEnd::Finished || last.end == run::QueryRunEnd::AllFailed;
            return watch::SiteRun { completed, last.recorded, last.end == run::QueryRunEnd::AllFailed };
        },
        output.progress);
    if (request.json) {
        batch.setSiteDone([&](const QString& site, const watch::SiteRun&, const watch::MovedRun* moved) {
            QJsonObject object = runJsonObject(site, last.line, last.reasons);
            object.insert(QStringLiteral("moves"), movesArray(site, moved));
            output.out(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        });
    }
    // The first stop keeps further sites from starting, the second ends the one under way; during
    // a pause there is none.
    output.stopWith([&batch, &running] {
        batch.stop();
        if (running)
            running->stop();
    });
    const watch::BatchSummary summary = batch.run(plan);
    // The stop refers to locals of this function and must not outlive them.
    output.stopWith({});

    std::optional<alerts::SendOutcome> sent;
    if (!summary.moved.isEmpty())
        sent = alerts::alertBatchMoves(alerts.target(), alerts::batchMoves(summary), alerts.sending);
    const QString alertLine = alerts::outcomeLine(sent);
    if (!request.json) {
        QString text = watch::summaryText(summary);
        if (!alertLine.isEmpty())
            text += QLatin1Char('\n') + alertLine;
        output.out((text + QLatin1Char('\n')).toUtf8());
    } else if (sent && !sent->sent) {
        // Standard output carries only JSON objects here, so a failed alert is told on standard
        // error.
        output.error(alertLine);
    }
    return faulty ? ExitStatus::Failed : lookupsStatus(answered, failed);
}

} // namespace marovia::cli
