#pragma once
// `marovia query SITE...`: the query run of each site without a window, its values and
// the failure reason of each failed one.

#include "cli/exitstatus.h"
#include "data/datafolder.h"
#include "data/failurenotes.h"
#include "run/queryrun.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace marovia::cli {

enum class QueryFormat { Json, Csv };

struct QueryRequest {
    QStringList sites;
    QueryFormat format = QueryFormat::Json;
    bool record = false; // append the record line of each listed site, as the window does
};

struct QueryOutcome {
    ExitStatus status = ExitStatus::Answered;
    QByteArray output; // for standard output
    QStringList messages; // one line each for standard error: a site's failure
};

// A site's run as `query --json` writes it: {"site", "time", "values", "reasons"} of the
// record line and the reasons of its failed lookups.
QJsonObject runJsonObject(const QString& site, const QString& line, const data::RunFailures& reasons);
// The lookups that failed in a run.
int failedCount(const data::RunFailures& failures);
// The one line of standard error for a run with failed lookups; empty when none failed.
QString failedLookupsMessage(const QString& site, int failed);

// The sites list as the window reads it; empty when there is none. Raises text::FileError.
QStringList listedSites(const data::DataFolder& folder);

// One site's query run for the command line.
struct SiteQuery {
    bool valid = false; // a domain name: asked
    run::QueryRunEnd end = run::QueryRunEnd::Rejected;
    QString line; // the answers as a record line, with the query time of the run's end
    QString queryTime;
    data::RunFailures reasons;
    int failed = 0; // lookups
    bool recordProblem = false; // the record line could not be written
    std::optional<data::RunValues> recorded;
    QStringList messages; // one line each for standard error
};

// The run of a site; listed is the sites list, so a listed site's line is recorded.
// running is told of the run while it runs (to stop it), and of none after.
SiteQuery querySite(const Settings& settings, const data::DataFolder& folder, const QString& site,
    const QStringList& listed, const std::function<QDateTime()>& now,
    const std::function<void(run::QueryRun*)>& running = {});

// JSON: one object per line and site, {"site", "time", "values", "reasons"}, the values and
// reasons keyed by the run's value names; a failed value is null with its reason beside it,
// a value the export writes as a number is one. CSV: the history export's columns, one row
// per site in the order given. An invalid site is asked nothing and has no line. Nothing
// is written to the data folder unless request.record is set.
QueryOutcome runQuery(const Settings& settings, const data::DataFolder& folder, const QueryRequest& request,
    const std::function<QDateTime()>& now);

} // namespace marovia::cli
