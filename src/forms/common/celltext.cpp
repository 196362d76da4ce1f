#include "common/celltext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace marovia::forms {
namespace {

// Lays the lines out one under the other. With maxHeight, stops at the last line that
// fits when more text follows, and returns its number (else -1).
int layOut(QTextLayout& layout, int width, int maxHeight = -1)
{
    int lastVisible = -1;
    qreal height = 0;
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        // The next line is taken to be as high as this one.
        if (maxHeight > 0 && height + line.height() > maxHeight) {
            lastVisible = layout.createLine().isValid() ? i : -1;
            break;
        }
    }
    layout.endLayout();
    return lastVisible;
}

} // namespace

const CellTextLayouts::Layout& CellTextLayouts::layoutFor(quint64 cell, const QString& text,
    const QFont& font, QSize size, Qt::Alignment alignment, Qt::TextElideMode elideMode,
    Qt::LayoutDirection direction)
{
    Layout& kept = layouts_[cell];
    if (kept.layout && kept.text == text && kept.size == size && kept.alignment == alignment
        && kept.elideMode == elideMode && kept.direction == direction && kept.font == font)
        return kept;
    kept.text = text;
    kept.font = font;
    kept.size = size;
    kept.alignment = alignment;
    kept.elideMode = elideMode;
    kept.direction = direction;

    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(direction);
    option.setAlignment(QStyle::visualAlignment(direction, alignment));
    // The views show a line feed as a line break.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);

    // A first layout finds the lines that show and elides those that do not fit; a
    // vertically centred text shows from its start when not all of its lines fit.
    auto measured = std::make_unique<QTextLayout>(shown, font);
    measured->setTextOption(option);
    // Kept, the layout keeps its shaped glyphs too.
    measured->setCacheEnabled(true);
    const int lastVisible
        = layOut(*measured, size.width(), alignment & Qt::AlignVCenter ? size.height() : -1);
    const QRect textRect(QPoint(0, 0), size);
    const QRect placed = QStyle::alignedRect(
        Qt::LayoutDirectionAuto, alignment, measured->boundingRect().size().toSize(), textRect);
    QPointF offset(0, placed.top());
    QString fitted;
    qreal height = 0;
    const int lineCount = measured->lineCount();
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = measured->lineAt(i);
        height += line.height();
        if (height + placed.top() <= textRect.top()) {
            offset.ry() += line.height();
            continue;
        }
        const bool tooWide = line.naturalTextWidth() > textRect.width();
        bool endsText = lastVisible == i;
        if (!tooWide && i + 1 < lineCount) {
            // Less than half of the next line would show.
            const int nextHeight = int(height + measured->lineAt(i + 1).height() / 2);
            endsText = endsText || nextHeight + placed.top() > textRect.height() + textRect.top();
        }
        QString part = shown.mid(line.textStart(), line.textLength());
        if (tooWide || endsText) {
            if (endsText) {
                if (part.endsWith(QChar::LineSeparator))
                    part.chop(1);
                part += QChar(0x2026);
            }
            fitted += QFontMetrics(font).elidedText(part, elideMode, textRect.width());
            if (i < lineCount - 1 && !fitted.endsWith(QChar::LineSeparator))
                fitted += QChar::LineSeparator;
        } else {
            fitted += part;
        }
        if (height + placed.top() >= textRect.bottom() || (lastVisible >= 0 && lastVisible == i))
            break;
    }

    if (fitted == shown && lastVisible < 0) {
        kept.layout = std::move(measured);
    } else {
        kept.layout = std::make_unique<QTextLayout>(fitted, font);
        kept.layout->setTextOption(option);
        kept.layout->setCacheEnabled(true);
        layOut(*kept.layout, size.width());
    }
    kept.offset = offset;
    return kept;
}

void CellTextLayouts::draw(QPainter& painter, quint64 cell, const QString& text, const QFont& font,
    const QRect& textRect, Qt::Alignment alignment, Qt::TextElideMode elideMode,
    Qt::LayoutDirection direction)
{
    const Layout& kept = layoutFor(cell, text, font, textRect.size(), alignment, elideMode, direction);
    kept.layout->draw(&painter, QPointF(textRect.topLeft()) + kept.offset);
}

} // namespace marovia::forms
