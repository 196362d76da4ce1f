#pragma once
// `marovia query SITE...`: the query run of each site without a window, its values and
// the failure reason of each failed one.

#include "cli/exitstatus.h"
#include "data/datafolder.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <functional>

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

// JSON: one object per line and site, {"site", "time", "values", "reasons"}, the values and
// reasons keyed by the run's value names; a failed value is null with its reason beside it,
// a value the export writes as a number is one. CSV: the history export's columns, one row
// per site in the order given. An invalid site is asked nothing and has no line. Nothing
// is written to the data folder unless request.record is set.
QueryOutcome runQuery(const Settings& settings, const data::DataFolder& folder, const QueryRequest& request,
    const std::function<QDateTime()>& now);

} // namespace marovia::cli
