#include "common/gauge.h"

#include "common/failuremark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

#include <algorithm>

namespace marovia::forms {

Gauge::Gauge(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setFormat(QStringLiteral("%v%"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void Gauge::setProgress(int value)
{
    setValue(std::clamp(value, minimum(), maximum()));
}

void Gauge::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.textVisible = false;
    painter.drawControl(QStyle::CE_ProgressBar, option);
    if (hasFailureMark(this))
        paintFailureMark(painter, rect().adjusted(1, 1, -2, -1));

    // The text changes colour where the bar lies under it, so it reads on green and on white.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    const int filled = span > 0 ? inner.width() * (value() - minimum()) / span : 0;
    const QRect done(inner.left(), inner.top(), filled, inner.height());
    const QString caption = text();
    painter.setClipRect(done);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, caption);
    painter.setClipRegion(QRegion(inner).subtracted(done));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter, caption);
}

} // namespace marovia::forms
