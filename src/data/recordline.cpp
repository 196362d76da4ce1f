#include "data/recordline.h"

#include "data/recordtime.h"

namespace marovia::data {

namespace {
// A scraped value may hold line breaks; the record line must stay one line.
QString oneLine(QString text)
{
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}
} // namespace

QString buildRecordLine(const RecordValues& values)
{
    QStringList fields;
    for (std::size_t engine = 0; engine < values.counts.size() / 2; ++engine)
        fields << values.counts[2 * engine] + QLatin1Char('/') + values.counts[2 * engine + 1];
    fields << values.pageRank << QString::number(values.sogouRating) << values.alexaRank << values.chinaRank
           << values.queryTime;
    for (QString& field : fields)
        field = oneLine(field);
    return fields.join(QLatin1Char(','));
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
    const qsizetype surplus = fields.size() - kRecordFieldCount;
    QStringList alexaParts = fields.mid(kAlexaIndex, surplus + 1);
    QStringList result = fields.mid(0, kAlexaIndex);
    result << alexaParts.join(QLatin1Char(',')) << fields.mid(fields.size() - 2);
    return result;
}

} // namespace marovia::data
