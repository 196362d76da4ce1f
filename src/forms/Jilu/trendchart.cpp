/*
 * Draws one of three sets of trend lines at a time and answers the pointer over them. New data, a
 * change of view and a change of scale all end in rebuild(), which cuts the chosen lines into
 * stretches, sets the axes, and then refills the series on the chart or makes them anew. The
 * resulting lines_ stands in the same order as the chart data's lines, and the legend and hover
 * code work from it. Lines switched off are remembered by name, apart from the series, so they
 * survive a rebuild. The exported function at the end is how the loader gets a chart.
 */
#include "Jilu/trendchart.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>

namespace marovia::forms {

namespace {

// Seven colours that stay apart on the skin's light face, and in print.
const std::array<QColor, 7> kLineColors { QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
    QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
    QColor(0x17, 0xbe, 0xcf) };

QString valueText(double value)
{
    // Whole values go through qint64 because the double overload keeps six significant digits and
    // would print 1234567 in exponent form; 2.5 still takes that overload.
    return value == std::floor(value) ? QLocale().toString(qint64(value)) : QLocale().toString(value);
}

QToolButton* viewButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Members are initialised in the header's order, not this list's: chart_ has to stay declared
// before view_ and the axes, which are built from it.
TrendChart::TrendChart(QWidget* parent)
    : QWidget(parent)
    , views_(new QButtonGroup(this))
    , logScale_(new QCheckBox(QStringLiteral("对数刻度"), this))
    , chart_(new QChart)
    , view_(new QChartView(chart_, this))
    , timeAxis_(new QDateTimeAxis(chart_))
    , valueAxis_(new QValueAxis(chart_))
    , logAxis_(new QLogValueAxis(chart_))
    , nothingToDraw_(new QLabel(QStringLiteral("没有可画的查询记录"), this))
{
    setObjectName(QStringLiteral("trendChart"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    const std::array<std::pair<QString, data::TrendView>, 3> choices { {
        { QStringLiteral("收录"), data::TrendView::Pages },
        { QStringLiteral("反链"), data::TrendView::Links },
        { QStringLiteral("排名"), data::TrendView::Ranks },
    } };
    for (const auto& [text, choice] : choices) {
        QToolButton* button = viewButton(text, this);
        button->setAccessibleName(QStringLiteral("趋势图：") + text);
        // The button's id is the TrendView value itself; idClicked hands it back to setView.
        views_->addButton(button, int(choice));
        bar->addWidget(button);
    }
    views_->button(int(data::TrendView::Pages))->setChecked(true);
    bar->addStretch();
    bar->addWidget(logScale_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(bar);
    column->addWidget(view_);
    nothingToDraw_->setObjectName(QStringLiteral("chartEmpty"));
    nothingToDraw_->setAlignment(Qt::AlignCenter);
    nothingToDraw_->setAutoFillBackground(true);
    nothingToDraw_->setBackgroundRole(QPalette::Base);
    nothingToDraw_->hide();
    column->addWidget(nothingToDraw_);

    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(0);
    chart_->legend()->setAlignment(Qt::AlignBottom);
    timeAxis_->setTickCount(5);
    valueAxis_->setLabelFormat(QStringLiteral("%.0f"));
    logAxis_->setLabelFormat(QStringLiteral("%.0f"));
    logAxis_->setBase(10);
    logAxis_->setMinorTickCount(-1);
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    // Only one value axis is on the chart at a time. The linear one goes first, matching
    // logarithmic_'s initial false; setLogarithmic swaps them.
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setAccessibleName(QStringLiteral("趋势图"));
    // The chart's items report only parts of what a change of lines or axes moves, which
    // left pieces of the previous chart on the screen: the view repaints whole.
    view_->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Without tracking, a widget reports moves only while a mouse button is held. The filter sits
    // on the viewport because that is the widget the mouse events reach.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);

    // idClicked comes from the user's clicks, not from setChecked, so setView can check a button
    // without being called again.
    connect(views_, &QButtonGroup::idClicked, this, [this](int id) { setView(data::TrendView(id)); });
    connect(logScale_, &QCheckBox::toggled, this, &TrendChart::setLogarithmic);
    takeSkin();
}

void TrendChart::showRuns(const TrendCharts& charts)
{
    // All three sets are kept, so a change of view needs nothing more from the window.
    charts_ = charts;
    rebuild();
}

void TrendChart::setView(data::TrendView view)
{
    viewShown_ = view;
    // The button is checked before rebuild(), which takes the value axis's title from the checked
    // button's text.
    if (QAbstractButton* button = views_->button(int(view)))
        button->setChecked(true);
    rebuild();
}

void TrendChart::setLogarithmic(bool on)
{
    if (logarithmic_ == on)
        return;
    logarithmic_ = on;
    // The checkbox has to follow a call made from code; the blocker keeps its toggled signal from
    // calling back in here.
    const QSignalBlocker blocker(logScale_);
    logScale_->setChecked(on);
    QAbstractAxis* from = on ? static_cast<QAbstractAxis*>(valueAxis_) : logAxis_;
    QAbstractAxis* to = on ? static_cast<QAbstractAxis*>(logAxis_) : valueAxis_;
    // The series are made anew, attached to the other axis.
    chart_->removeAllSeries();
    // removeAllSeries deletes the series that lines_ points to, so the two are emptied together.
    // The empty list also makes refill() decline as soon as there is a line to draw, which gets
    // new series attached to the new axis.
    lines_.clear();
    // The axis taken off is not deleted; the member keeps it for the switch back.
    chart_->removeAxis(from);
    chart_->addAxis(to, Qt::AlignLeft);
    rebuild();
}

QPixmap TrendChart::picture()
{
    // isHidden asks whether rebuild() hid the view itself; isVisible would also be false when just
    // the surrounding window is not showing, and the wrong widget would be grabbed.
    return view_->isHidden() ? nothingToDraw_->grab() : view_->grab();
}

const data::TrendChartData& TrendChart::shown() const
{
    switch (viewShown_) {
    case data::TrendView::Pages:
        return charts_.pages;
    case data::TrendView::Links:
        return charts_.links;
    case data::TrendView::Ranks:
        // Ranks leaves the switch for the return below, which also gives the function a result for
        // any other value.
        break;
    }
    return charts_.ranks;
}

namespace {
QList<QPointF> pointsOf(const QList<data::TrendPoint>& stretch)
{
    // The time axis counts in milliseconds since the epoch, so msecs serve as x unchanged; a
    // double holds present-day values of about 1.7e12 exactly.
    QList<QPointF> points;
    points.reserve(stretch.size());
    for (const data::TrendPoint& point : stretch)
        points.append(QPointF(qreal(point.msecs), point.value));
    return points;
}
} // namespace

// The axes take their ranges before the series their points, so that the lines are laid out once.
void TrendChart::rebuild()
{
    // Done first, because the tip's line is remembered as an index into lines_, which may be about
    // to change.
    hideTip();
    const data::TrendChartData& chartData = shown();
    std::vector<Stretches> all;
    // Stretches are gathered in the order of chartData.lines; refill() and the loop below use one
    // index for both.
    for (const data::TrendLine& line : chartData.lines)
        all.push_back(stretchesOf(line));
    setRanges(all);
    // When refill() returns false it has changed nothing, so starting over from an empty chart is
    // sound.
    if (!refill(chartData, all)) {
        chart_->removeAllSeries();
        lines_.clear();
        // Colours go by position and repeat after seven: the eighth line, at i = 7, takes the
        // first colour again.
        for (int i = 0; i < chartData.lines.size(); ++i)
            addLine(chartData.lines[i].name, all[std::size_t(i)],
                kLineColors[std::size_t(i) % kLineColors.size()]);
    }
    QString timeTitle = QStringLiteral("查询时间");
    if (chartData.undatedRuns > 0)
        timeTitle += QStringLiteral("（%1 次查询的时间无法识别，按次序画在前后两次之间）")
                         .arg(chartData.undatedRuns);
    timeAxis_->setTitleText(timeTitle);
    QString valueTitle = views_->checkedButton() ? views_->checkedButton()->text() : QString();
    if (logarithmic_)
        valueTitle += QStringLiteral("（对数刻度，0 不画出）");
    valueAxis_->setTitleText(valueTitle);
    logAxis_->setTitleText(valueTitle);
    // Without a dated run there is no time to draw against, and without a value no line.
    const bool drawable = chartData.dated.contains(true)
        && std::ranges::any_of(all, [](const Stretches& stretches) { return !stretches.isEmpty(); });
    // The chart and the note share one column and exactly one of them is shown; picture() relies
    // on that choice.
    view_->setVisible(drawable);
    nothingToDraw_->setVisible(!drawable);
    view_->viewport()->update();
}

// Zero has no place on a logarithmic axis: there the line breaks.
TrendChart::Stretches TrendChart::stretchesOf(const data::TrendLine& trend) const
{
    if (!logarithmic_)
        return trend.segments;
    Stretches stretches;
    for (const QList<data::TrendPoint>& segment : trend.segments) {
        // Set anew for each segment, so a gap already in the data stays a gap. Values 5, 0, 3, 4
        // in one segment give the stretches [5] and [3, 4]; a segment of zeros gives none.
        bool broken = true;
        for (const data::TrendPoint& point : segment) {
            if (point.value <= 0) {
                broken = true;
                continue;
            }
            if (broken)
                stretches.append(QList<data::TrendPoint>());
            broken = false;
            stretches.last().append(point);
        }
    }
    return stretches;
}

// The same lines broken in the same places as those shown take the new points in their
// series: making series anew costs far more than drawing them.
bool TrendChart::refill(const data::TrendChartData& chartData, const std::vector<Stretches>& all)
{
    if (lines_.size() != chartData.lines.size())
        return false;
    for (int i = 0; i < chartData.lines.size(); ++i) {
        // A line without stretches still owns one empty series for its legend entry, hence at
        // least 1. Only the number of stretches has to match, since replace() takes a list of any
        // length.
        const qsizetype wanted = std::max<qsizetype>(all[std::size_t(i)].size(), 1);
        if (lines_[i].segments.size() != wanted
            || lines_[i].segments.first()->name() != chartData.lines[i].name)
            return false;
    }
    // Every line has passed the checks before the first one is changed. Equal names in equal
    // positions mean that colours, legend entries and switched-off states still hold.
    for (int i = 0; i < chartData.lines.size(); ++i) {
        Line& line = lines_[i];
        line.trend.clear();
        for (qsizetype k = 0; k < all[std::size_t(i)].size(); ++k) {
            line.segments[k]->replace(pointsOf(all[std::size_t(i)][k]));
            line.trend += all[std::size_t(i)][k];
        }
        // The loop above did not run for such a line, so its one series would otherwise keep the
        // old points.
        if (all[std::size_t(i)].isEmpty())
            line.segments.first()->clear();
    }
    return true;
}

void TrendChart::addLine(const QString& name, const Stretches& stretches, const QColor& color)
{
    Line line;
    for (const QList<data::TrendPoint>& stretch : stretches) {
        auto* series = new QLineSeries;
        series->append(pointsOf(stretch));
        line.segments.append(series);
        line.trend += stretch;
    }
    // A line without any value still has its legend entry.
    if (line.segments.isEmpty())
        line.segments.append(new QLineSeries);
    // Read before the append below, so it is the position this line will have. It stays right
    // because lines_ is only ever appended to or cleared together with the series.
    const int index = int(lines_.size());
    for (QLineSeries* segment : line.segments) {
        segment->setName(name);
        segment->setPen(QPen(color, 2));
        segment->setColor(color);
        segment->setPointsVisible(true);
        segment->setMarkerSize(5);
        // Has to come before the legend is asked for markers, which exist only for series on the
        // chart.
        attach(segment);
        // The signal gives the point in axis values, while showTipAt wants chart pixels. Leaving
        // the series does nothing here; the event filter hides the tip.
        connect(segment, &QLineSeries::hovered, this, [this, segment](const QPointF& point, bool state) {
            if (state)
                showTipAt(chart_->mapToPosition(point, segment), QCursor::pos());
        });
    }
    lines_.append(line);
    QLegendMarker* marker = chart_->legend()->markers(line.segments.first()).first();
    connect(marker, &QLegendMarker::clicked, this, [this, index] { toggleLine(index); });
    // A line switched off earlier, in whichever view, comes up hidden with its entry greyed.
    setLineVisible(lines_.last(), !switchedOff_.contains(name));
}

void TrendChart::attach(QXYSeries* series)
{
    // The series must be on the chart before an axis can be attached to it. The chart then owns
    // the series, and removeAllSeries deletes it.
    chart_->addSeries(series);
    series->attachAxis(timeAxis_);
    series->attachAxis(logarithmic_ ? static_cast<QAbstractAxis*>(logAxis_) : valueAxis_);
}

namespace {
// The smallest of 1, 2, 4, 8 and 10 times a power of ten that is at least the value: the
// axis's four intervals then fall on round numbers.
double niceCeiling(double value)
{
    // Zero has no logarithm; 1 keeps the axis from collapsing when all values are zero.
    if (value <= 0)
        return 1;
    // The power of ten at or below the value: 37 gives 10, and the steps 10, 20, 40 stop at 40.
    // The step of 10 covers what is left, as 85 gives 100; the last return is there for rounding
    // in log10.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : { 1.0, 2.0, 4.0, 8.0, 10.0 })
        if (step * power >= value)
            return step * power;
    return 10 * power;
}
} // namespace

// The time range comes from the moments of the shown data, the value range from the stretches to
// be drawn. Lines switched off count too, so switching a line does not move the axes.
void TrendChart::setRanges(const std::vector<Stretches>& all)
{
    const data::TrendChartData& chartData = shown();
    // Without any moment both ends are now, and the margin below makes a two-hour range around it.
    qint64 first = QDateTime::currentMSecsSinceEpoch(), last = first;
    if (!chartData.msecs.isEmpty()) {
        first = *std::min_element(chartData.msecs.begin(), chartData.msecs.end());
        last = *std::max_element(chartData.msecs.begin(), chartData.msecs.end());
    }
    // A twentieth of the span on either side, so 20 days get one day each; the minimum of an hour
    // gives a single run an axis with some width.
    const qint64 margin = std::max<qint64>((last - first) / 20, 3600 * 1000);
    timeAxis_->setRange(
        QDateTime::fromMSecsSinceEpoch(first - margin), QDateTime::fromMSecsSinceEpoch(last + margin));
    constexpr qint64 kTwoDays = 2LL * 24 * 3600 * 1000;
    // Over more than two days the labels show dates alone; up to exactly two days they carry the
    // time as well.
    timeAxis_->setFormat(last - first > kTwoDays ? QStringLiteral("MM-dd") : QStringLiteral("MM-dd HH:mm"));

    // Starting at 0 keeps zero on the linear axis whatever the values are. For lowestPositive, 0
    // means that no positive value has been met yet.
    double lowest = 0, highest = 0, lowestPositive = 0;
    for (const Stretches& stretches : all) {
        for (const data::TrendPoint& point : stretches | std::views::join) {
            highest = std::max(highest, point.value);
            lowest = std::min(lowest, point.value);
            if (point.value > 0 && (lowestPositive == 0 || point.value < lowestPositive))
                lowestPositive = point.value;
        }
    }
    if (logarithmic_) {
        // Both ends are powers of ten: values from 30 to 4500 give 10 to 10000. The one per cent
        // lifts a highest value of exactly 100 off the top edge, to an axis ending at 1000. With
        // no positive value the bottom is 1, the computed top falls to 0, and bottom * 10 makes
        // the range 1 to 10.
        const double bottom = lowestPositive > 0 ? std::pow(10.0, std::floor(std::log10(lowestPositive))) : 1;
        logAxis_->setRange(
            bottom, std::max(bottom * 10, std::pow(10.0, std::ceil(std::log10(highest * 1.01)))));
        return;
    }
    // Two per cent of headroom: 98 gives a top of 100, but 100 gives 200. A lowest value of -3 is
    // rounded outwards to -4.
    valueAxis_->setRange(lowest < 0 ? -niceCeiling(-lowest) : 0, niceCeiling(highest * 1.02));
}

void TrendChart::toggleLine(int index)
{
    // The choice belongs to the engine or rank, not to the series that draw it now.
    Line& line = lines_[index];
    const QString& name = line.segments.first()->name();
    // This is the new state: a name found in the set was off and now comes on.
    const bool visible = switchedOff_.contains(name);
    if (visible)
        switchedOff_.remove(name);
    else
        switchedOff_.insert(name);
    setLineVisible(line, visible);
}

void TrendChart::setLineVisible(Line& line, bool visible)
{
    for (QLineSeries* segment : line.segments)
        segment->setVisible(visible);
    // A series shown again shows its legend entry again: only a line's first stretch keeps
    // one, and a hidden line's entry stays, greyed, to switch it back.
    for (QLineSeries* segment : line.segments)
        for (QLegendMarker* marker : chart_->legend()->markers(segment))
            marker->setVisible(segment == line.segments.first());
    // The entry is styled from the palette and the series' own colour, which keeps full opacity,
    // so repeated switching does not fade it further.
    QLegendMarker* marker = chart_->legend()->markers(line.segments.first()).first();
    QColor text = palette().color(QPalette::WindowText);
    text.setAlphaF(visible ? 1.0f : 0.4f);
    marker->setLabelBrush(text);
    QColor fill = line.segments.first()->color();
    fill.setAlphaF(visible ? 1.0f : 0.25f);
    marker->setBrush(fill);
}

namespace {

// How far from a line the pointer still counts as on it, in pixels.
constexpr qreal kHoverReach = 8;
// The tip stays as long as the pointer rests on its point.
constexpr int kTipShownMsecs = 24 * 3600 * 1000;

qreal distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    // Finds the foot of the perpendicular from p as a fraction t along ab, clamped to the ends.
    // For a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance to b
    // is 5. When a and b coincide, t is 0 and the distance is that to the point.
    const QPointF ab = b - a;
    const qreal squared = QPointF::dotProduct(ab, ab);
    const qreal t = squared > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / squared, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

// The view's own tooltip would hide the tip a moment after the pointer stops, so the chart
// answers the pointer itself: on a line, the tip tells that line's point nearest to it.
bool TrendChart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_->viewport())
        return QWidget::eventFilter(watched, event);
    // Leads from viewport pixels through the scene to the chart's own coordinates, the ones
    // mapToPosition answers in.
    const auto chartPos
        = [this](const QPoint& viewportPos) { return chart_->mapFromScene(view_->mapToScene(viewportPos)); };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The move is still passed on below, so the view and its series go on receiving it.
        if (!showTipAt(chartPos(move->position().toPoint()), move->globalPosition().toPoint()))
            hideTip();
        break;
    }
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Returning true keeps the event from the view, whose own handling would replace this tip.
        if (showTipAt(chartPos(help->pos()), help->globalPos()))
            return true;
        hideTip();
        break;
    }
    case QEvent::Leave:
        hideTip();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Works in two steps: first the visible line nearest to the pointer within reach, then that line's
// point nearest in pixels. Returns false, leaving an existing tip alone, when there is no such
// line; the caller decides whether to hide it.
bool TrendChart::showTipAt(const QPointF& chartPos, const QPoint& globalPos)
{
    const auto distanceTo = [&](const Line& line) {
        qreal nearest = std::numeric_limits<qreal>::infinity();
        for (QLineSeries* segment : line.segments) {
            const QList<QPointF> points = segment->points();
            for (qsizetype k = 0; k < points.size(); ++k) {
                const QPointF from = chart_->mapToPosition(points[k], segment);
                // The last point is paired with itself, so a stretch of a single point can be
                // hovered too.
                const QPointF to
                    = k + 1 < points.size() ? chart_->mapToPosition(points[k + 1], segment) : from;
                nearest = std::min(nearest, distanceToSegment(chartPos, from, to));
            }
        }
        return nearest;
    };
    int under = -1;
    qreal closest = kHoverReach;
    for (int i = 0; i < int(lines_.size()); ++i) {
        // setLineVisible switches all series of a line together, so the first one speaks for the
        // line.
        if (!lines_[i].segments.first()->isVisible())
            continue;
        // Where lines meet, the tip stays with the line it already tells of.
        const qreal distance = distanceTo(lines_[i]) - (i == tipLine_ ? 1.0 : 0.0);
        if (distance < closest) {
            closest = distance;
            under = i;
        }
    }
    if (under < 0)
        return false;
    const Line& line = lines_[under];
    // All series of a line hang on the same axes, so the first can place any of its points.
    QLineSeries* axes = line.segments.first();
    const auto pixelsAway = [&](const data::TrendPoint& point) {
        const QPointF at = chart_->mapToPosition(QPointF(qreal(point.msecs), point.value), axes);
        return std::hypot(at.x() - chartPos.x(), at.y() - chartPos.y());
    };
    // The trend list joins all stretches of the line, and distance counts in both directions, not
    // by time alone.
    const auto nearest = std::min_element(line.trend.begin(), line.trend.end(),
        [&](const data::TrendPoint& a, const data::TrendPoint& b) { return pixelsAway(a) < pixelsAway(b); });
    if (nearest == line.trend.end())
        return false;
    showTip(line, *nearest, globalPos);
    tipLine_ = under;
    return true;
}

void TrendChart::showTip(const Line& line, const data::TrendPoint& point, const QPoint& globalPos)
{
    const data::TrendChartData& chartData = shown();
    // point.run indexes both timeTexts and dated; value() gives an empty text or false for an
    // index out of range instead of failing.
    QString when = chartData.timeTexts.value(point.run);
    if (when.isEmpty())
        when = QStringLiteral("（无查询时间）");
    else if (!chartData.dated.value(point.run))
        when += QStringLiteral("（时间无法识别）");
    QToolTip::showText(globalPos,
        QStringLiteral("%1：%2\n%3").arg(line.segments.first()->name(), valueText(point.value), when),
        view_->viewport(), QRect(), kTipShownMsecs);
    tipShown_ = true;
}

void TrendChart::hideTip()
{
    // Forgotten even when no tip is up, so that the next search favours no line.
    tipLine_ = -1;
    // QToolTip is shared by the whole program: without this check, each move away from the lines
    // would also hide tips of other widgets.
    if (!tipShown_)
        return;
    tipShown_ = false;
    QToolTip::hideText();
}

void TrendChart::changeEvent(QEvent* event)
{
    // The chart's parts hold copies of the colours and fonts, so they are set again when the
    // widget's change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        takeSkin();
    QWidget::changeEvent(event);
}

// The chart paints on the window's face in its text colour and font.
void TrendChart::takeSkin()
{
    const QPalette colors = palette();
    chart_->setBackgroundBrush(colors.brush(QPalette::Base));
    chart_->setBackgroundPen(QPen(colors.color(QPalette::Mid)));
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setTitleBrush(colors.brush(QPalette::WindowText));
    chart_->setTitleFont(font());
    chart_->legend()->setLabelColor(colors.color(QPalette::WindowText));
    chart_->legend()->setFont(font());
    // Both value axes are dressed, though one of them is off the chart, so that a change of scale
    // needs no new skin. The casts give the list a single element type.
    for (QAbstractAxis* axis : { static_cast<QAbstractAxis*>(timeAxis_),
             static_cast<QAbstractAxis*>(valueAxis_), static_cast<QAbstractAxis*>(logAxis_) }) {
        axis->setLabelsBrush(colors.brush(QPalette::WindowText));
        axis->setLabelsFont(font());
        axis->setTitleBrush(colors.brush(QPalette::WindowText));
        axis->setTitleFont(font());
        axis->setGridLineColor(colors.color(QPalette::Midlight));
        axis->setLinePenColor(colors.color(QPalette::Mid));
    }
    view_->setBackgroundBrush(colors.brush(QPalette::Base));
}

} // namespace marovia::forms

// C linkage keeps the name unmangled; it has to match kCreateHistoryChartSymbol, by which the
// loader looks it up. The chart belongs to its Qt parent, so the caller does not delete it.
extern "C" Q_DECL_EXPORT marovia::forms::HistoryChart* marovia_createHistoryChart(QWidget* parent)
{
    return new marovia::forms::TrendChart(parent);
}
