/*
 * Performs complete query runs in a temporary data folder against one server, with no window
 * involved.
 */
#include "benchrun.h"

#include "benchpages.h"

#include "run/queryrun.h"
#include "text/textfile.h"

#include <QDir>

namespace marovia::bench {

// folder_ takes its path from base_, which must therefore stay declared before it.
RunFolder::RunFolder(const QString& hostPort, QStringList listed)
    : settings_(settingsAt(hostPort))
    , folder_(base_.path())
    , listed_(std::move(listed))
{
    settings_.batchPauseMinMs = settings_.batchPauseMaxMs = 0;
    QDir().mkpath(folder_.recordFolderPath());
    text::saveText(folder_.sitesListPath(), listed_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool RunFolder::runSite(const QString& site) const
{
    run::QueryRun queryRun(settings_, folder_, site, listed_, [] { return QDateTime::currentDateTime(); });
    run::QueryRunSink unseen;
    // The first count page says "1,000"; the run must have stored it without the comma.
    return queryRun.run(unseen) == run::QueryRunEnd::Finished && queryRun.recorded()
        && queryRun.answers().values.counts[0] == QLatin1String("1000");
}

} // namespace marovia::bench
