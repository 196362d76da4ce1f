#pragma once
// The text of grid cells, laid out and drawn as Qt's item views draw an item's text, with
// each cell's layout kept for as long as its text, font and size stay the same. Laying the
// text out is most of what painting a cell costs, and a query run paints its cells one by
// one as the answers arrive.

#include <QFont>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <unordered_map>

class QPainter;
class QRect;

namespace marovia::forms {

class CellTextLayouts {
public:
    // Draws the text of a cell in textRect (the cell less its side margins); the caller
    // clips to the cell. Lines wider than textRect are elided by the mode; with
    // Qt::ElideNone they stay whole and run over the edges as aligned.
    void draw(QPainter& painter, quint64 cell, const QString& text, const QFont& font, const QRect& textRect,
        Qt::Alignment alignment, Qt::TextElideMode elideMode, Qt::LayoutDirection direction);

    void clear() { layouts_.clear(); }

private:
    struct Layout {
        QString text;
        QFont font;
        QSize size;
        Qt::Alignment alignment;
        Qt::TextElideMode elideMode = Qt::ElideNone;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> layout;
        QPointF offset; // where the layout is drawn, from the top left of textRect
    };

    const Layout& layoutFor(quint64 cell, const QString& text, const QFont& font, QSize size,
        Qt::Alignment alignment, Qt::TextElideMode elideMode, Qt::LayoutDirection direction);

    std::unordered_map<quint64, Layout> layouts_;
};

} // namespace marovia::forms
