#include "data/recordline.h"

namespace marovia::data {

QString buildRecordLine(const RecordValues& values)
{
    QStringList fields;
    for (std::size_t engine = 0; engine < values.counts.size() / 2; ++engine)
        fields << values.counts[2 * engine] + QLatin1Char('/') + values.counts[2 * engine + 1];
    fields << values.pageRank << QString::number(values.sogouRating) << values.alexaRank << values.chinaRank
           << values.queryTime;
    return fields.join(QLatin1Char(','));
}

namespace {
// Qt's long time formats name the time zone; the record line's time does not.
QString timeFormatWithoutZone(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}
}  // namespace

QString dateTimeText(const QDateTime& moment, const QLocale& locale)
{
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + locale.toString(time, timeFormatWithoutZone(locale));
    return text;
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

}  // namespace marovia::data
