/*
 * Paints a progress bar whose caption stays readable over both the filled and the empty part. The
 * style draws the bar without text; paintEvent() then draws the caption in white clipped to the
 * filled part and in the palette's text colour clipped to the rest. caption() keeps the laid-out
 * line in caption_ and builds it anew only when the text, font, inner size or layout direction
 * changes.
 */
#include "common/gauge.h"

#include "common/failuremark.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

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
    // The style would otherwise draw the text as well, under the caption painted below.
    option.textVisible = false;
    painter.drawControl(QStyle::CE_ProgressBar, option);
    if (hasFailureMark(this))
        paintFailureMark(painter, rect().adjusted(1, 1, -2, -1));

    // The text changes colour where the bar lies under it, so it reads on green and on white.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    // Integer division rounds down: an inner width of 198 at value 33 of 0 to 100 fills 65 pixels.
    // An empty range fills nothing instead of dividing by zero.
    const int filled = span > 0 ? inner.width() * (value() - minimum()) / span : 0;
    const QRect done(inner.left(), inner.top(), filled, inner.height());
    const Caption& caption = this->caption(inner);
    if (caption.text.isEmpty())
        return;
    const QPointF position = QPointF(inner.topLeft()) + caption.offset;
    // Antialiased glyphs may reach a pixel past the text's box; a colour is drawn only where
    // the caption reaches into its part of the gauge.
    const QRect glyphs = caption.bounds.translated(inner.topLeft()).toAlignedRect().adjusted(-2, -2, 2, 2);
    painter.save();
    // A caption wholly on one side is drawn once. Only one that straddles the bar's end takes both
    // passes, each clipped to its own part.
    if (done.intersects(glyphs)) {
        painter.setClipRect(done);
        painter.setPen(Qt::white);
        caption.layout->lineAt(0).draw(&painter, position);
    }
    if (!done.contains(glyphs)) {
        painter.setClipRegion(QRegion(inner).subtracted(done));
        painter.setPen(palette().color(QPalette::WindowText));
        caption.layout->lineAt(0).draw(&painter, position);
    }
    painter.restore();
}

const Gauge::Caption& Gauge::caption(const QRect& inner)
{
    const QString text = this->text();
    if (caption_.layout && caption_.text == text && caption_.size == inner.size() && caption_.font == font()
        && caption_.direction == layoutDirection())
        return caption_;
    caption_.text = text;
    caption_.font = font();
    caption_.size = inner.size();
    caption_.direction = layoutDirection();
    caption_.layout = std::make_unique<QTextLayout>(text, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    caption_.layout->setTextOption(option);
    // Keeps the shaped glyphs after endLayout(), so that drawing the line again does not shape the
    // text anew.
    caption_.layout->setCacheEnabled(true);
    caption_.layout->beginLayout();
    QTextLine line = caption_.layout->createLine();
    if (!line.isValid()) {
        caption_.layout->endLayout();
        caption_.text.clear();
        return caption_;
    }
    // One line, unwrapped, centred on the rectangle as drawText centres it.
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    caption_.layout->endLayout();
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal top = (inner.height() - height) / 2;
    caption_.offset = QPointF((inner.width() - line.horizontalAdvance()) / 2, top);
    caption_.bounds = QRectF((inner.width() - width) / 2, top, width, height);
    return caption_;
}

} // namespace marovia::forms
