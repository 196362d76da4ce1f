#pragma once
// The lines of a site's trend chart: one per engine (indexed pages or back-links) or per
// rank, over the moments of the runs. A value that cannot be read breaks its line, so a
// line is a list of unbroken segments.

#include "data/historyrun.h"

#include <QList>
#include <QString>

namespace marovia::data {

enum class TrendView { Pages, Links, Ranks };

struct TrendPoint {
    qint64 msecs; // the run's moment, milliseconds since the epoch
    double value;
    int run; // index into the runs, oldest first
};

struct TrendLine {
    QString name;
    QList<QList<TrendPoint>> segments;
};

struct TrendChartData {
    QList<TrendLine> lines;
    // Per run, oldest first: its moment, and the texts the chart shows on hovering it.
    QList<qint64> msecs;
    QStringList timeTexts;
    QList<bool> dated;
    // Runs whose time could not be read: they stand between their dated neighbours.
    int undatedRuns = 0;
};

// The moment of every run. A run that cannot be dated keeps its place: it is put evenly
// between the dated runs around it, or a day beyond the last (or before the first) one.
QList<qint64> runMoments(const QList<HistoryRun>& runs);

TrendChartData trendChartData(const QList<HistoryRun>& runs, TrendView view);

} // namespace marovia::data
