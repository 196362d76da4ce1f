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
    for (std::size_t engine = 0; engine < values.counts.size() / 2; ++engine) {
        const QString pair = fields.value(qsizetype(engine));
        const qsizetype slash = pair.indexOf(QLatin1Char('/'));
        values.counts[2 * engine] = slash < 0 ? pair : pair.left(slash);
        values.counts[2 * engine + 1] = slash < 0 ? QString() : pair.mid(slash + 1);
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
    for (std::size_t engine = 0; engine < counts.size() / 2; ++engine)
        fields << counts[2 * engine] + QLatin1Char('/') + counts[2 * engine + 1];
    for (const QString& rank : ranks)
        fields << rank;
    fields << time;
    for (QString& field : fields)
        field = blankedControls(field);
    return fields.join(QLatin1Char(','));
}

} // namespace marovia::data
