#pragma once
// The history window's trend chart, as the window sees it. The chart is drawn with Qt
// Charts in a module of its own (trendchart), loaded the first time the chart is shown,
// so that the program's start never waits for Qt Charts.

#include "data/trendseries.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

namespace marovia::forms {

struct TrendCharts {
    data::TrendChartData pages;
    data::TrendChartData links;
    data::TrendChartData ranks;
};

class HistoryChart {
public:
    virtual ~HistoryChart() = default;
    // The chart's widget; it owns this object and is owned by its parent.
    virtual QWidget* widget() = 0;
    virtual void showRuns(const TrendCharts& charts) = 0;
    // The chart as it stands on the screen, at the screen's pixel ratio.
    virtual QPixmap picture() = 0;
};

// The module's one entry point.
using CreateHistoryChart = HistoryChart* (*)(QWidget* parent);
inline constexpr char kCreateHistoryChartSymbol[] = "marovia_createHistoryChart";

// Loads the chart module and makes a chart. An installed program takes it from its
// prefix's lib/marovia only, a portable copy only from beside its executable, and neither
// from a folder or file that another user may write. Null, with each place tried and why,
// when it cannot be loaded. A modulePath that is not empty is the one place tried (tests
// and benchmarks run from other folders).
HistoryChart* loadHistoryChart(QWidget* parent, const QString& modulePath, QString* error);

// The places loadHistoryChart tries, for an executable in executableFolder.
QStringList historyChartModuleCandidates(const QString& executableFolder, const QString& modulePath = {});

} // namespace marovia::forms
