/*
 * Stamps a run's values with the time given and appends them to the site's record file, once per
 * matching entry of the sites list.
 */
#include "data/listedsite.h"

#include "data/recordfile.h"

#include <QLocale>

namespace marovia::data {

RunValues recordSite(const DataFolder& folder, const QString& site, RecordValues values,
    const RunFailures& failures, const QDateTime& now)
{
    values.queryTime = dateTimeText(now, QLocale::system());
    const QString path = folder.recordFilePath(site);
    const QString line = buildRecordLine(values);
    // The line goes first: if it cannot be written, the exception leaves no note behind, while a
    // failing note leaves the line in the file.
    appendRecordLine(path, line);
    appendFailureNote(path, values.queryTime, failures);
    // As a reader of the file finds it: blanks for control characters.
    return RunValues::parse(line, failures);
}

std::optional<RunValues> recordListedSite(const DataFolder& folder, const QStringList& listedSites,
    const QString& site, const RecordValues& values, const RunFailures& failures,
    const std::function<QDateTime()>& now)
{
    std::optional<RunValues> recorded;
    for (const QString& entry : listedSites) {
        if (entry == site)
            recorded = recordSite(folder, site, values, failures, now());
    }
    return recorded;
}

} // namespace marovia::data
