#pragma once
// The history window's trend chart, as the window sees it. The chart is drawn with Qt
// Charts in a module of its own (trendchart), loaded the first time the chart is shown,
// so that the program's start never waits for Qt Charts.

#include "data/trendseries.h"

#include <QPixmap>
#include <QString>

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

// Loads the chart module from beside the executable, or from the library folder of an
// installed program, and makes a chart. Null, with the reason, when the module is missing.
HistoryChart* loadHistoryChart(QWidget* parent, QString* error);

// Seam for tests and benchmarks, which run from other folders: where the module lies.
void setHistoryChartModulePath(const QString& path);

} // namespace marovia::forms
