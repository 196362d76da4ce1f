/*
 * Reads record lines into runs of numbers, failures and moments. RunValues::parse takes a line
 * apart, valuesOf turns its texts into readings, and the moment is added last: readHistoryRun
 * dates a line on its own, readHistoryRuns dates a whole file in order. The same line can
 * therefore get a different moment from the two. Counts and failure reasons share one layout:
 * engine n has its page count at 2n and its back-links at 2n+1, and the reasons of the ranks
 * follow those of the counts.
 */
#include "data/historyrun.h"

#include "data/recordline.h"
#include "data/recordtime.h"
#include "data/runvalues.h"

namespace marovia::data {

const std::array<QString, kEngineCount>& engineNames()
{
    static const std::array<QString, kEngineCount> names = [] {
        std::array<QString, kEngineCount> result;
        // The two lookups of an engine stand next to each other in the source table, so the first
        // of each pair gives the name.
        for (std::size_t engine = 0; engine < result.size(); ++engine)
            result[engine] = lookups::sourceTable()[2 * engine].line.toString();
        return result;
    }();
    return names;
}

const std::array<QString, kRankCount>& rankNames()
{
    static const std::array<QString, kRankCount> names = [] {
        std::array<QString, kRankCount> result;
        for (std::size_t rank = 0; rank < result.size(); ++rank)
            result[rank] = lookups::sourceTable()[lookups::kCountQueryCount + rank].line.toString();
        return result;
    }();
    return names;
}

namespace {
bool isSeparator(QChar c)
{
    return c == u',' || c == u'\uFF0C';
}
bool isPoint(QChar c)
{
    return c == u'.' || c == u'\uFF0E';
}

// The power of ten the Chinese units after a number stand for: 万 and 亿, and 万亿. None (a
// gap) for another unit, which would otherwise give a wrong number.
std::optional<int> unitExponent(QStringView rest)
{
    rest = rest.trimmed();
    // 万亿 is tested before 万, or "2万亿" would be read as 20000 instead of 2e12.
    if (rest.startsWith(u"万亿"))
        return 12;
    if (rest.startsWith(u'万'))
        return 4;
    if (rest.startsWith(u'亿'))
        return 8;
    if (!rest.isEmpty() && QStringView(u"十百千兆").contains(rest.front()))
        return std::nullopt;
    return 0;
}
} // namespace

// The first number in the text, in digits of any width; commas between its digits are
// thousands separators.
std::optional<double> readValue(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && !text[start].isDigit())
        ++start;
    if (start == text.size())
        return std::nullopt;
    QString digits;
    bool point = false;
    qsizetype end = start;
    for (; end < text.size(); ++end) {
        const QChar c = text[end];
        // A comma or point belongs to the number only between digits: "1,234." gives 1234, and
        // "12, 5" gives 12.
        const bool digitFollows = end + 1 < text.size() && text[end + 1].isDigit();
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
        else if (isSeparator(c) && digitFollows && !point)
            continue;
        else if (isPoint(c) && digitFollows && !point) {
            point = true;
            digits += QLatin1Char('.');
        } else
            break;
    }
    const std::optional<int> exponent = unitExponent(QStringView(text).mid(end));
    if (!exponent)
        return std::nullopt;
    // "约1.5万" leaves "1.5" in digits and 4 as the exponent, so "1.5e4" is parsed and gives 15000.
    if (*exponent > 0)
        digits += QStringLiteral("e%1").arg(*exponent);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QDateTime> readQueryTime(const QString& text)
{
    return readRecordTime(text);
}

namespace {
Reading reading(const QString& text, const QString& failure)
{
    // The fallback "0" of a failed lookup is kept as text but gives no number, so it cannot pass
    // for a real zero.
    if (!failure.isEmpty())
        return { text, std::nullopt, failure };
    return { text, readValue(text), {} };
}

// Everything but the moment.
HistoryRun valuesOf(const RunValues& values)
{
    const RunFailures& failures = values.failures;
    HistoryRun run;
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine) {
        run.pages[engine] = reading(values.counts[2 * engine], failures.reasons[2 * engine]);
        run.links[engine] = reading(values.counts[2 * engine + 1], failures.reasons[2 * engine + 1]);
    }
    for (std::size_t rank = 0; rank < run.ranks.size(); ++rank)
        run.ranks[rank] = reading(values.ranks[rank], failures.reasons[values.counts.size() + rank]);
    run.timeText = values.time;
    return run;
}
} // namespace

// The pointers lead into the run passed in, so it must outlive the list and must not be a
// temporary.
std::vector<const Reading*> valueReadings(const HistoryRun& run)
{
    std::vector<const Reading*> readings;
    for (std::size_t engine = 0; engine < run.pages.size(); ++engine) {
        readings.push_back(&run.pages[engine]);
        readings.push_back(&run.links[engine]);
    }
    for (const Reading& rank : run.ranks)
        readings.push_back(&rank);
    return readings;
}

HistoryRun readHistoryRun(const QString& line, const RunFailures& failures)
{
    return readHistoryRun(RunValues::parse(line, failures));
}

HistoryRun readHistoryRun(const RunValues& values)
{
    HistoryRun run = valuesOf(values);
    run.time = readQueryTime(run.timeText);
    return run;
}

QList<HistoryRun> readHistoryRuns(const QStringList& lines, const FailureNotes& notes)
{
    QList<HistoryRun> runs;
    runs.reserve(lines.size());
    QList<QList<QDateTime>> readings;
    readings.reserve(lines.size());
    for (const QString& line : lines) {
        runs.append(valuesOf(RunValues::parse(line, failuresOf(notes, line))));
        readings.append(recordTimeReadings(runs.last().timeText));
    }
    // Needs the readings of the whole file at once, because a line's moment depends on those
    // chosen before it. One entry comes back per line, which lets the index pair moments with
    // runs.
    const QList<std::optional<QDateTime>> moments = datedInFileOrder(readings);
    for (qsizetype i = 0; i < runs.size(); ++i)
        runs[i].time = moments[i];
    return runs;
}

} // namespace marovia::data
