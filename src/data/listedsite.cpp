#include "data/listedsite.h"

#include "data/recordfile.h"

#include <QLocale>

namespace marovia::data {

void recordSite(const DataFolder& folder, const QString& site, RecordValues values, const QDateTime& now)
{
    values.queryTime = dateTimeText(now, QLocale::system());
    appendRecordLine(folder.recordFilePath(site), buildRecordLine(values));
}

void recordListedSite(const DataFolder& folder, const QStringList& listedSites, const QString& site,
    const RecordValues& values, const std::function<QDateTime()>& now)
{
    for (const QString& entry : listedSites) {
        if (entry == site)
            recordSite(folder, site, values, now());
    }
}

} // namespace marovia::data
