#pragma once
// The trend chart of a site's runs, drawn with Qt Charts: one line per engine for the
// indexed pages ("收录") or the back-links ("反链"), or one per rank ("排名"), over the
// runs' moments. Hovering a point tells its run's time and value, a legend entry switches
// its line on and off, and the value axis can be logarithmic.

#include "Jilu/historychart.h"

#include <QSet>
#include <QWidget>

#include <array>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each unbroken stretch of a line is a line series of its own; the first one carries the
    // legend entry.
    struct Line {
        QList<QLineSeries*> segments;
        QList<data::TrendPoint> trend;
    };
    using Stretches = QList<QList<data::TrendPoint>>;

    const data::TrendChartData& shown() const;
    void rebuild();
    Stretches stretchesOf(const data::TrendLine& trend) const;
    bool refill(const data::TrendChartData& chartData, const std::vector<Stretches>& all);
    void addLine(const QString& name, const Stretches& stretches, const QColor& color);
    void attach(QXYSeries* series);
    void setRanges(const std::vector<Stretches>& all);
    void takeSkin();
    void toggleLine(int index);
    void setLineVisible(Line& line, bool visible);
    // The tip tells the point nearest to the pointer on the line under it; none away from the lines.
    bool showTipAt(const QPointF& chartPos, const QPoint& globalPos);
    void showTip(const Line& line, const data::TrendPoint& point, const QPoint& globalPos);
    void hideTip();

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
    QLabel* nothingToDraw_;
    QList<Line> lines_;
    // The lines the user switched off, by name: they stay off in every view, for every site
    // and on either scale until switched on.
    QSet<QString> switchedOff_;
    bool tipShown_ = false;
    int tipLine_ = -1; // the line whose point the tip tells of
};

} // namespace marovia::forms
