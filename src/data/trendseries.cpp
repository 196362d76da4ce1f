/*
 * Turns a site's runs into chart lines in two steps: runMoments() gives each run a point in time,
 * read or estimated, and trendChartData() places the values of the chosen view on those points.
 * The runs must come oldest first, because estimates are worked out from a run's position in the
 * list.
 */
#include "data/trendseries.h"

namespace marovia::data {

namespace {
constexpr qint64 kDay = 24LL * 3600 * 1000;
}

QList<qint64> runMoments(const QList<HistoryRun>& runs)
{
    const qsizetype count = runs.size();
    QList<qint64> msecs(count);
    QList<qsizetype> dated;
    for (qsizetype i = 0; i < count; ++i) {
        if (runs[i].time) {
            msecs[i] = runs[i].time->toMSecsSinceEpoch();
            dated.append(i);
        }
    }
    // With no dated run, the last one stands at today's local midnight and each earlier one a day
    // before its successor. Returning here also keeps first() and last() below from being called
    // on an empty list.
    if (dated.isEmpty()) {
        const qint64 today = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
        for (qsizetype i = 0; i < count; ++i)
            msecs[i] = today - (count - 1 - i) * kDay;
        return msecs;
    }
    for (qsizetype i = 0; i < dated.first(); ++i)
        msecs[i] = msecs[dated.first()] - (dated.first() - i) * kDay;
    for (qsizetype i = dated.last() + 1; i < count; ++i)
        msecs[i] = msecs[dated.last()] + (i - dated.last()) * kDay;
    for (qsizetype k = 0; k + 1 < dated.size(); ++k) {
        const qsizetype from = dated[k], to = dated[k + 1];
        // Runs 1 and 4 dated at 1000 and 4000 put run 2 at 2000 and run 3 at 3000. Multiplying
        // before dividing keeps the integer division from losing the fraction too early.
        for (qsizetype i = from + 1; i < to; ++i)
            msecs[i] = msecs[from] + (msecs[to] - msecs[from]) * (i - from) / (to - from);
    }
    return msecs;
}

namespace {

const Reading& readingOf(const HistoryRun& run, TrendView view, std::size_t line)
{
    switch (view) {
    case TrendView::Pages:
        return run.pages[line];
    case TrendView::Links:
        return run.links[line];
    case TrendView::Ranks:
        break;
    }
    return run.ranks[line];
}

} // namespace

TrendChartData trendChartData(const QList<HistoryRun>& runs, TrendView view)
{
    TrendChartData data;
    data.msecs = runMoments(runs);
    for (const HistoryRun& run : runs) {
        data.timeTexts.append(run.timeText);
        data.dated.append(bool(run.time));
        if (!run.time)
            ++data.undatedRuns;
    }
    const std::size_t lineCount = view == TrendView::Ranks ? kRankCount : kEngineCount;
    for (std::size_t line = 0; line < lineCount; ++line) {
        TrendLine trend { view == TrendView::Ranks ? rankNames()[line] : engineNames()[line], {} };
        // Starting as broken makes the first readable value open a segment, so last() below has
        // one to append to. Values 5, none, 7, 8 give the segments {5} and {7, 8}; a line without
        // readable values is still added, with no segments.
        bool broken = true;
        for (int run = 0; run < runs.size(); ++run) {
            const std::optional<double> value = readingOf(runs[run], view, line).value;
            if (!value) {
                broken = true;
                continue;
            }
            if (broken)
                trend.segments.append(QList<TrendPoint>());
            broken = false;
            trend.segments.last().append({ data.msecs[run], *value, run });
        }
        data.lines.append(trend);
    }
    return data;
}

} // namespace marovia::data
