/*
 * Converts between a run's values and its comma-joined record line; building goes through
 * RunValues, splitting works on the text alone.
 */
#include "data/recordline.h"

#include "data/recordtime.h"
#include "data/runvalues.h"

namespace marovia::data {

RunValues runValuesOf(const RecordValues& values)
{
    RunValues run;
    run.counts = values.counts;
    run.ranks = { values.pageRank, QString::number(values.sogouRating), values.alexaRank, values.chinaRank };
    run.time = values.queryTime;
    for (std::size_t engine = 0; engine < run.unpaired.size(); ++engine) {
        // Only when both lookups of the engine are retired is its field marked unpaired; with one
        // retired, the counts stay as given here.
        if (values.retired[2 * engine] && values.retired[2 * engine + 1]) {
            run.counts[2 * engine].clear();
            run.unpaired[engine] = true;
        }
    }
    for (std::size_t rank = 0; rank < run.ranks.size(); ++rank) {
        if (values.retired[run.counts.size() + rank])
            run.ranks[rank].clear();
    }
    return run;
}

QString buildRecordLine(const RecordValues& values)
{
    return runValuesOf(values).toLine();
}

QString dateTimeText(const QDateTime& moment, const QLocale& locale)
{
    return recordTimeText(moment, locale);
}

QStringList splitRecordLine(const QString& line)
{
    if (line.isEmpty())
        return {};
    QStringList fields = line.split(QLatin1Char(','));
    if (fields.size() <= kRecordFieldCount)
        return fields;
    constexpr int kAlexaIndex = 9;
    // With 14 fields the surplus is 2, so the three fields from index 9 are joined again, as in
    // "1,234,567", and the last two remain ChinaRank and query time.
    const qsizetype surplus = fields.size() - kRecordFieldCount;
    QStringList alexaParts = fields.mid(kAlexaIndex, surplus + 1);
    QStringList result = fields.mid(0, kAlexaIndex);
    result << alexaParts.join(QLatin1Char(',')) << fields.mid(fields.size() - 2);
    return result;
}

} // namespace marovia::data
