/*
 * Turns a site's record lines into CSV bytes in two steps. historyCsvTable reads the lines into
 * runs and lays them out as a header and rows of text, and historyCsvFile quotes and encodes that
 * table, so the table can also be used before it becomes a file. Quoting happens in appendRow, so
 * the cells of the table itself are still raw text.
 */
#include "data/historycsv.h"

#include "data/historyrun.h"

#include <algorithm>
#include <cmath>

namespace marovia::data {

// The columns must stay in the order in which csvRow appends its cells, since only the position
// ties a cell to its heading.
QStringList historyCsvHeader()
{
    QStringList header { QStringLiteral("查询时间"), QStringLiteral("查询时间（原文）") };
    for (const QString& engine : engineNames())
        header << engine + QStringLiteral("收录") << engine + QStringLiteral("反链");
    for (const QString& rank : rankNames())
        header << rank;
    return header;
}

namespace {
bool readAsFormula(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}
} // namespace

QString csvField(const QString& cell)
{
    // The apostrophe goes in before the quoting test, so "=A1,B1" becomes "'=A1,B1" and is then
    // quoted for its comma.
    const QString text = readAsFormula(cell) ? QLatin1Char('\'') + cell : cell;
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

const QString kFailureColumn = QStringLiteral("失败原因");

QString valueText(const Reading& reading)
{
    if (!reading.failure.isEmpty())
        return {};
    if (!reading.value)
        return reading.text;
    const double value = *reading.value;
    // Whole numbers below 9.0e15 are exact in a double (2^53 is about 9.007e15) and fit a qint64,
    // so 1.5万 is written as 15000, without an exponent.
    if (value == std::floor(value) && std::abs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QStringList csvRow(const HistoryRun& run)
{
    QStringList row;
    // A run without a moment gets an empty first cell; its original time text still follows.
    row << (run.time ? run.time->toString(Qt::ISODate) : QString()) << run.timeText;
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine)
        row << valueText(run.pages[engine]) << valueText(run.links[engine]);
    for (const Reading& rank : run.ranks)
        row << valueText(rank);
    return row;
}

QString failureText(const HistoryRun& run)
{
    QStringList failures;
    std::size_t value = 0;
    const auto note = [&](const Reading& reading) {
        if (!reading.failure.isEmpty())
            failures << runValueNames()[value] + QStringLiteral("：") + reading.failure;
        // Counts answers too, so that the index stays on the reading's own name in
        // runValueNames().
        ++value;
    };
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine) {
        note(run.pages[engine]);
        note(run.links[engine]);
    }
    for (const Reading& rank : run.ranks)
        note(rank);
    return failures.join(QStringLiteral("；"));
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

HistoryCsvTable historyCsvTable(const QStringList& recordLines, const FailureNotes& notes)
{
    const QList<HistoryRun> runs = readHistoryRuns(recordLines, notes);
    QStringList failures;
    for (const HistoryRun& run : runs)
        failures << failureText(run);
    const bool anyFailed
        = std::any_of(failures.cbegin(), failures.cend(), [](const QString& f) { return !f.isEmpty(); });
    HistoryCsvTable table;
    // Header and rows take the extra column on the same condition, which keeps them equally wide.
    table.header = historyCsvHeader() + (anyFailed ? QStringList { kFailureColumn } : QStringList());
    for (qsizetype i = 0; i < runs.size(); ++i)
        table.rows << csvRow(runs[i]) + (anyFailed ? QStringList { failures[i] } : QStringList());
    return table;
}

QByteArray historyCsvFile(const HistoryCsvTable& table)
{
    QString text;
    appendRow(text, table.header);
    for (const QStringList& row : table.rows)
        appendRow(text, row);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray historyCsv(const QStringList& recordLines, const FailureNotes& notes)
{
    return historyCsvFile(historyCsvTable(recordLines, notes));
}

} // namespace marovia::data
