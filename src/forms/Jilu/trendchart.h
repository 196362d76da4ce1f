#pragma once
// The trend chart of a site's runs, drawn with Qt Charts: one line per engine for the
// indexed pages ("收录") or the back-links ("反链"), or one per rank ("排名"), over the
// runs' moments. Hovering a point tells its run's time and value, a legend entry switches
// its line on and off, and the value axis can be logarithmic.

#include "Jilu/historychart.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QScatterSeries;

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QLogValueAxis;
class QValueAxis;
class QXYSeries;

namespace marovia::forms {

class TrendChart : public QWidget, public HistoryChart {
    Q_OBJECT
public:
    explicit TrendChart(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void showRuns(const TrendCharts& charts) override;
    QPixmap picture() override;

    QChartView* chartView() const { return view_; }
    void setView(data::TrendView view);
    void setLogarithmic(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Line {
        QScatterSeries* points = nullptr;  // the one in the legend
        QList<QLineSeries*> segments;
        QList<data::TrendPoint> trend;
    };

    const data::TrendChartData& shown() const;
    void rebuild();
    void addLine(const data::TrendLine& trend, const QColor& color);
    void attach(QXYSeries* series);
    void setRanges();
    void takeSkin();
    void toggleLine(int index);
    void pointHovered(int line, const QPointF& point, bool state);

    TrendCharts charts_;
    data::TrendView viewShown_ = data::TrendView::Pages;
    bool logarithmic_ = false;
    QButtonGroup* views_;
    QCheckBox* logScale_;
    QChart* chart_;
    QChartView* view_;
    QDateTimeAxis* timeAxis_;
    QValueAxis* valueAxis_;
    QLogValueAxis* logAxis_;
    QList<Line> lines_;
};

}  // namespace marovia::forms
