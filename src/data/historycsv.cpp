#include "data/historycsv.h"

#include "data/historyrun.h"

#include <cmath>

namespace marovia::data {

QStringList historyCsvHeader()
{
    QStringList header { QStringLiteral("查询时间"), QStringLiteral("查询时间（原文）") };
    for (const QString& engine : engineNames())
        header << engine + QStringLiteral("收录") << engine + QStringLiteral("反链");
    for (const QString& rank : rankNames())
        header << rank;
    return header;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QString valueText(const Reading& reading)
{
    if (!reading.value)
        return reading.text;
    const double value = *reading.value;
    if (value == std::floor(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QStringList csvRow(const HistoryRun& run)
{
    QStringList row;
    row << (run.time ? run.time->toString(Qt::ISODate) : QString()) << run.timeText;
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine)
        row << valueText(run.pages[engine]) << valueText(run.links[engine]);
    for (const Reading& rank : run.ranks)
        row << valueText(rank);
    return row;
}

void appendRow(QString& out, const QStringList& row)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += csvField(row[i]);
    }
    out += QLatin1String("\r\n");
}

} // namespace

QList<QStringList> historyCsvRows(const QStringList& recordLines)
{
    QList<QStringList> rows;
    for (const HistoryRun& run : readHistoryRuns(recordLines))
        rows << csvRow(run);
    return rows;
}

QByteArray historyCsvFile(const QList<QStringList>& rows)
{
    QString text;
    appendRow(text, historyCsvHeader());
    for (const QStringList& row : rows)
        appendRow(text, row);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray historyCsv(const QStringList& recordLines)
{
    return historyCsvFile(historyCsvRows(recordLines));
}

} // namespace marovia::data
