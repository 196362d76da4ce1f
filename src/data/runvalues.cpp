/*
 * Takes a record line apart into single values and puts it together again. parse() splits each
 * engine's field at its slash, and field() rejoins the halves, so both the history grid and
 * toLine() get a column's text from one place. The failures ride along in memory and are not
 * written into the line.
 */
#include "data/runvalues.h"

#include "data/recordline.h"

namespace marovia::data {

QString blankedControls(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

RunValues RunValues::parse(const QString& line, const RunFailures& failures)
{
    const QStringList fields = splitRecordLine(line);
    RunValues values;
    // "120/35" gives counts "120" and "35", while a bare "120" leaves the second count empty and
    // sets unpaired. That flag keeps "120" apart from "120/", which would otherwise be written
    // back alike.
    for (std::size_t engine = 0; engine < values.counts.size() / 2; ++engine) {
        const QString pair = fields.value(qsizetype(engine));
        const qsizetype slash = pair.indexOf(QLatin1Char('/'));
        values.counts[2 * engine] = slash < 0 ? pair : pair.left(slash);
        values.counts[2 * engine + 1] = slash < 0 ? QString() : pair.mid(slash + 1);
        values.unpaired[engine] = slash < 0;
    }
    for (std::size_t rank = 0; rank < values.ranks.size(); ++rank)
        values.ranks[rank] = fields.value(qsizetype(lookups::kEngineCount + rank));
    values.time = fields.value(kRecordFieldCount - 1);
    values.failures = failures;
    return values;
}

QString RunValues::toLine() const
{
    QStringList fields;
    for (int index = 0; index < kRecordFieldCount; ++index)
        fields << blankedControls(field(index));
    return fields.join(QLatin1Char(','));
}

const QString& RunValues::value(std::size_t lookup) const
{
    // Lookups number the counts first, then the ranks: with fourteen counts, 14 is the first rank.
    // The index is not checked, so it must stay below 18.
    return lookup < counts.size() ? counts[lookup] : ranks[lookup - counts.size()];
}

QString RunValues::field(int index) const
{
    if (index < 0 || index >= kRecordFieldCount)
        return {};
    if (index < lookups::kEngineCount) {
        const auto engine = std::size_t(index);
        const QString& pages = counts[2 * engine];
        return unpaired[engine] ? pages : pages + QLatin1Char('/') + counts[2 * engine + 1];
    }
    if (index < lookups::kEngineCount + lookups::kRankLookupCount)
        return ranks[std::size_t(index - lookups::kEngineCount)];
    return time;
}

} // namespace marovia::data
