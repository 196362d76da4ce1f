#include "data/listedsite.h"

#include "data/recordfile.h"

#include <QLocale>

namespace marovia::data {

void recordSite(const DataFolder& folder, const QString& site, RecordValues values,
    const RunFailures& failures, const QDateTime& now)
{
    values.queryTime = dateTimeText(now, QLocale::system());
    const QString path = folder.recordFilePath(site);
    appendRecordLine(path, buildRecordLine(values));
    appendFailureNote(path, values.queryTime, failures);
}

void recordListedSite(const DataFolder& folder, const QStringList& listedSites, const QString& site,
    const RecordValues& values, const RunFailures& failures, const std::function<QDateTime()>& now)
{
    for (const QString& entry : listedSites) {
        if (entry == site)
            recordSite(folder, site, values, failures, now());
    }
}

} // namespace marovia::data
