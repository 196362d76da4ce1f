#include "data/recordline.h"

#include <utility>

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

namespace {
// Where the format's time-zone token ("t" to "tttt") stands outside quoted text.
std::pair<qsizetype, qsizetype> zoneToken(const QString& format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && format[i] == QLatin1Char('t')) {
            qsizetype end = i;
            while (end < format.size() && format[end] == QLatin1Char('t'))
                ++end;
            return { i, end };
        }
    }
    return { -1, -1 };
}

// Qt's long time formats name the time zone; the record line's time does not. The
// token goes with the brackets around it and the separator before or after it, so no
// "()" or trailing comma is left behind.
QString timeFormatWithoutZone(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    const auto [start, end] = zoneToken(format);
    if (start < 0)
        return format;
    QString before = format.left(start);
    QString after = format.mid(end);
    while (before.endsWith(QLatin1Char(' ')))
        before.chop(1);
    while (after.startsWith(QLatin1Char(' ')))
        after.remove(0, 1);
    const bool bracketed = (before.endsWith(QLatin1Char('(')) && after.startsWith(QLatin1Char(')')))
        || (before.endsWith(QLatin1Char('[')) && after.startsWith(QLatin1Char(']')));
    if (bracketed) {
        before.chop(1);
        after.remove(0, 1);
    }
    const auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(','); };
    while (!before.isEmpty() && separator(before.back()))
        before.chop(1);
    while (!after.isEmpty() && separator(after.front()))
        after.remove(0, 1);
    if (before.isEmpty() || after.isEmpty())
        return before + after;
    return before + QLatin1Char(' ') + after;
}
} // namespace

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

} // namespace marovia::data
