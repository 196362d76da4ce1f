#pragma once
// The record line of a query run, written for the listed site it belongs to.

#include "data/datafolder.h"
#include "data/failurenotes.h"
#include "data/recordline.h"
#include "data/runvalues.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>

namespace marovia::data {

// Appends one record line of the values to the site's record file, timed now, and the
// note of the values that failed beside it; returns the run as the line and note hold it.
// Raises text::FileError when the file cannot be created or written.
RunValues recordSite(const DataFolder& folder, const QString& site, RecordValues values,
    const RunFailures& failures, const QDateTime& now);

// Records the site once for every entry of the sites list equal to it (the same
// characters, letter case counting), each line with the time of its own writing; a site
// that is not listed gets none. The run as the last line holds it, none without a line.
std::optional<RunValues> recordListedSite(const DataFolder& folder, const QStringList& listedSites,
    const QString& site, const RecordValues& values, const RunFailures& failures,
    const std::function<QDateTime()>& now);

} // namespace marovia::data
