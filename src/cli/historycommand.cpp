/*
 * Turns a listed site's record file and its failure notes into bytes for standard output, without
 * running a lookup. The record lines are read once and given to two readers, one producing text
 * rows and the other typed runs, and both lists are cut together because the JSON writer pairs
 * them by index. A bad name, an unlisted site or a text::FileError comes back as a failed outcome
 * with a message.
 */
#include "cli/historycommand.h"

#include "data/historycsv.h"
#include "data/historyrun.h"
#include "data/recordfile.h"
#include "lookups/domaincheck.h"
#include "text/textfile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace marovia::cli {

namespace {

CommandOutcome failure(const QString& message)
{
    return { ExitStatus::Failed, {}, message };
}

// A failed value is null, as a gap; the reasons, when the file notes any, under the
// export's own column.
QByteArray jsonLines(const data::HistoryCsvTable& table, const QList<data::HistoryRun>& runs)
{
    const QStringList& header = table.header;
    const QList<QStringList>& rows = table.rows;
    QByteArray out;
    // Row n and run n must come from the same record line, and a row must reach as far as the
    // header, as both are indexed unchecked.
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const QStringList& row = rows[n];
        const std::vector<const data::Reading*> readings = data::valueReadings(runs[n]);
        QJsonObject object;
        object.insert(header[0], runs[n].time ? QJsonValue(row[0]) : QJsonValue());
        object.insert(header[1], row[1]);
        for (std::size_t k = 0; k < readings.size(); ++k) {
            // Columns 0 and 1 are already written, so reading k goes to column k + 2. With 3
            // readings that is columns 2 to 4, and the loop after this one starts at 5.
            const qsizetype column = qsizetype(k) + 2;
            const data::Reading& reading = *readings[k];
            if (reading.value)
                object.insert(header[column], *reading.value);
            else
                object.insert(
                    header[column], reading.failure.isEmpty() ? QJsonValue(row[column]) : QJsonValue());
        }
        for (qsizetype column = qsizetype(readings.size()) + 2; column < header.size(); ++column)
            object.insert(header[column], row[column]);
        out += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    return out;
}

bool isListed(const data::DataFolder& folder, const QString& site)
{
    if (!QFileInfo::exists(folder.sitesListPath()))
        return false;
    // The match is exact and case-sensitive.
    return text::readLines(folder.sitesListPath()).contains(site);
}

} // namespace

CommandOutcome runHistory(const data::DataFolder& folder, const HistoryRequest& request)
{
    const QString& site = request.site;
    // A plain file name as well: the site names the record file inside the data folder.
    if (!lookups::IsValidDomain(site) || !data::DataFolder::isPlainFileName(site))
        return failure(QStringLiteral("不是有效的域名：%1").arg(site));
    try {
        if (!isListed(folder, site))
            return failure(QStringLiteral("站点不在站点列表中：%1").arg(site));
        const QString path = folder.recordFilePath(site);
        QStringList lines;
        if (QFileInfo::exists(path)) {
            // The lock lives to the end of this block, so it covers the reading of the lines and
            // nothing later.
            const data::RecordFileLock lock(path);
            lines = text::readLines(path);
        }
        // Dated over the whole file, then cut: a run's date may lean on the runs before it.
        const data::FailureNotes notes = data::readFailureNotes(path);
        data::HistoryCsvTable table = data::historyCsvTable(lines, notes);
        QList<data::HistoryRun> runs = data::readHistoryRuns(lines, notes);
        // The newest runs stand last, so the cut is at the front: with 25 rows and a length of 20,
        // mid(5) drops the five oldest.
        if (!request.all && table.rows.size() > data::kHistoryLength) {
            table.rows = table.rows.mid(table.rows.size() - data::kHistoryLength);
            runs = runs.mid(runs.size() - data::kHistoryLength);
        }
        if (request.format == HistoryFormat::Json)
            return { ExitStatus::Answered, jsonLines(table, runs), {} };
        return { ExitStatus::Answered, data::historyCsvFile(table), {} };
    } catch (const text::FileError& error) {
        return failure(error.message());
    }
}

} // namespace marovia::cli
