#include "common/stringgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

namespace marovia::forms {

StringGrid::StringGrid(QWidget* parent)
    : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (QHeaderView* header : { horizontalHeader(), verticalHeader() }) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTextElideMode(Qt::ElideNone);
    // The grid paints every pixel of its viewport itself, so a repainted cell does not
    // make the window, its panels and the grid's frame paint beneath it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// Paints as the table view's own painting with the styled delegate does, with the fixed
// cells flat in the header colours and no focus frame, but keeps each cell's text layout.
void StringGrid::paintEvent(QPaintEvent* event)
{
    // Painting is clipped to the region, so the whole of its bounding rectangle is painted
    // at once: a run's cleared cells make a region of many small rectangles.
    const QRegion& region = event->region();
    QPainter painter(viewport());
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent))
        painter.fillRect(region.boundingRect(), palette().brush(QPalette::Base));
    // Moved to a screen of another scale, the grid paints once more, with the right frame
    // beneath, at the next pass of the event loop.
    if (keepOpaqueOnWholePixels())
        QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
    if (rowCount() == 0 || columnCount() == 0)
        return;

    const GridLook& look = this->look();
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    QRect area = region.boundingRect();
    area.setRight(std::min(area.right(), columns->length() - columns->offset() - 1));
    area.setBottom(std::min(area.bottom(), rows->length() - rows->offset() - 1));
    const std::optional<CellSpan> cells = area.isValid() ? cellsIn(area) : std::nullopt;
    if (!cells)
        return;
    for (int row = cells->firstRow; row <= cells->lastRow; ++row) {
        for (int col = cells->firstCol; col <= cells->lastCol; ++col) {
            if (region.intersects(cellRect(col, row)))
                paintCell(painter, look, col, row);
        }
    }
    for (QRect part : region) {
        part.setRight(std::min(part.right(), area.right()));
        part.setBottom(std::min(part.bottom(), area.bottom()));
        if (part.isValid())
            paintGridLines(painter, look, part);
    }
    if (firstColumnCovers())
        paintFixedFirstColumn(painter, look, region);
}

// The first column is painted again at the left edge, over the columns scrolled beneath it.
void StringGrid::paintFixedFirstColumn(QPainter& painter, const GridLook& look, const QRegion& region)
{
    const int offset = horizontalOffset();
    const QRect strip(0, 0, columnWidth(0), viewport()->height());
    if (!region.intersects(strip))
        return;
    painter.save();
    painter.setClipRegion(region.intersected(strip));
    painter.fillRect(strip, palette().brush(QPalette::Base));
    painter.translate(offset, 0);
    for (int row = 0; row < rowCount(); ++row)
        paintCell(painter, look, 0, row);
    paintGridLines(painter, look, strip.translated(-offset, 0));
    painter.restore();
}

void StringGrid::setFirstColumnFixed(bool fixed)
{
    firstColumnFixed_ = fixed;
    viewport()->update();
}

void StringGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // Scrolling moves the painted pixels, the fixed column's among them.
    if (dx != 0 && firstColumnFixed_)
        viewport()->update();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    // A click on the fixed column is not one on the cell scrolled beneath it.
    if (firstColumnCovers() && event->position().x() < columnWidth(0)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

// At a fractional scale the grid's frame and the viewport's edge share a row of device
// pixels, in which the frame must show through: there the viewport stays transparent and
// the frame beneath it is painted first, as for any transparent widget.
bool StringGrid::keepOpaqueOnWholePixels()
{
    const qreal ratio = viewport()->devicePixelRatioF();
    const bool wholePixels = ratio == std::floor(ratio);
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent) == wholePixels)
        return false;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, wholePixels);
    return true;
}

void StringGrid::showEvent(QShowEvent* event)
{
    keepOpaqueOnWholePixels();
    QTableWidget::showEvent(event);
}

const StringGrid::GridLook& StringGrid::look()
{
    // The state a style sheet's rules can depend on; taking the whole view option for every
    // repainted cell costs more than painting the cell.
    QStyle::State state = QStyle::State_None;
    if (isEnabled())
        state |= QStyle::State_Enabled;
    if (isActiveWindow())
        state |= QStyle::State_Active;
    if (hasFocus())
        state |= QStyle::State_HasFocus;
    if (underMouse())
        state |= QStyle::State_MouseOver;
    if (lookTaken_ && state == lookState_)
        return look_;
    initViewItemOption(&look_.option);
    look_.gridColor
        = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &look_.option, this)));
    look_.textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    look_.leftTopLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &look_.option, this);
    lookTaken_ = true;
    lookState_ = state;
    return look_;
}

void StringGrid::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LocaleChange:
        lookTaken_ = false;
        break;
    default:
        break;
    }
    QTableWidget::changeEvent(event);
}

std::optional<StringGrid::CellSpan> StringGrid::cellsIn(const QRect& area) const
{
    const int firstRow = rowAt(area.top());
    if (firstRow < 0)
        return std::nullopt;
    const int lastRow = rowAt(area.bottom()) < 0 ? rowCount() - 1 : rowAt(area.bottom());
    const int firstCol = std::max(columnAt(area.left()), 0);
    const int lastCol = columnAt(area.right()) < 0 ? columnCount() - 1 : columnAt(area.right());
    return CellSpan { firstCol, lastCol, firstRow, lastRow };
}

QRect StringGrid::cellRect(int col, int row) const
{
    return { columnViewportPosition(col), rowViewportPosition(row), columnWidth(col) - 1,
        rowHeight(row) - 1 };
}

void StringGrid::paintCell(QPainter& painter, const GridLook& look, int col, int row)
{
    const QTableWidgetItem* cell = cellItem(col, row);
    if (!cell || isColumnHidden(col) || isRowHidden(row))
        return;
    const QRect rect = cellRect(col, row);
    const QString text = cell->text();
    if (isFixedCell(col, row)) {
        painter.fillRect(rect, fixedColor_);
        painter.setPen(fixedColor_.lighter(112));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setPen(fixedTextColor_);
        painter.setFont(look.option.font);
        painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, text);
        return;
    }
    const bool enabled = (look.option.state & QStyle::State_Enabled) && (cell->flags() & Qt::ItemIsEnabled);
    const bool active = look.option.state & QStyle::State_Active;
    const bool selected = selectionModel()->isSelected(indexFromItem(cell));
    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled
        : active                                ? QPalette::Active
                                                : QPalette::Inactive;
    if (selected) {
        const QPalette::ColorGroup fillGroup = !isEnabled() ? QPalette::Disabled
            : active                                        ? QPalette::Active
                                                            : QPalette::Inactive;
        painter.fillRect(rect, look.option.palette.brush(fillGroup, QPalette::Highlight));
    }
    if (text.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(look.option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    layouts_.draw(painter, quint64(quint32(row)) << 32 | quint32(col), text, look.option.font,
        rect.adjusted(look.textMargin, 0, -look.textMargin, 0), Qt::Alignment(cell->textAlignment()),
        textElideMode(), look.option.direction);
    painter.restore();
}

void StringGrid::paintGridLines(QPainter& painter, const GridLook& look, const QRect& area)
{
    const std::optional<CellSpan> cells = showGrid() ? cellsIn(area) : std::nullopt;
    if (!cells)
        return;
    const auto [firstCol, lastCol, firstRow, lastRow] = *cells;
    // Only lines that cross the area are drawn: a repainted cell's area stops short of them.
    painter.setPen(QPen(look.gridColor, 1, gridStyle()));
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        if (!isRowHidden(row) && y >= area.top() && y <= area.bottom())
            painter.drawLine(QLineF(area.left(), y, area.right(), y).translated(0.5, 0.5));
    }
    for (int col = firstCol; col <= lastCol; ++col) {
        const int x = columnViewportPosition(col) + columnWidth(col) - 1;
        if (!isColumnHidden(col) && x >= area.left() && x <= area.right())
            painter.drawLine(QLineF(x, area.top(), x, area.bottom()).translated(0.5, 0.5));
    }
    if (!look.leftTopLines)
        return;
    if (rowViewportPosition(firstRow) == area.top())
        painter.drawLine(area.left(), area.top(), area.right(), area.top());
    if (columnViewportPosition(firstCol) == area.left())
        painter.drawLine(area.left(), area.top(), area.left(), area.bottom());
}

void StringGrid::setGridSize(int cols, int rows)
{
    setColumnCount(cols);
    setRowCount(rows);
    // Every cell gets its item up front, so a fixed cell is never selectable, even empty.
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (item(row, col))
                continue;
            auto* cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFlags(
                isFixedCell(col, row) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, col, cell);
        }
    }
}

QTableWidgetItem* StringGrid::cellItem(int col, int row) const
{
    return item(row, col);
}

QString StringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* cell = cellItem(col, row);
    return cell ? cell->text() : QString();
}

void StringGrid::setCells(int col, int row, const QString& text)
{
    if (QTableWidgetItem* cell = cellItem(col, row))
        cell->setText(text);
}

void StringGrid::repaintCell(int col, int row)
{
    if (const QTableWidgetItem* cell = cellItem(col, row))
        viewport()->repaint(visualItemRect(cell));
}

void StringGrid::setColWidth(int col, int w)
{
    setColumnWidth(col, w);
}

void StringGrid::setDefaultColWidth(int w)
{
    horizontalHeader()->setDefaultSectionSize(w);
    for (int col = 0; col < columnCount(); ++col)
        setColumnWidth(col, w);
}

void StringGrid::setDefaultRowHeight(int h)
{
    verticalHeader()->setDefaultSectionSize(h);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, h);
}

void StringGrid::setFixedColor(const QColor& color)
{
    fixedColor_ = color;
    viewport()->update();
}

void StringGrid::setFixedTextColor(const QColor& color)
{
    fixedTextColor_ = color;
    viewport()->update();
}

void StringGrid::setHorizontalScroller(QScrollBar* bar)
{
    if (scroller_)
        disconnect(scroller_, nullptr, this, nullptr);
    scroller_ = bar;
    if (!bar)
        return;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(bar, &QScrollBar::valueChanged, this, &StringGrid::scrollerMoved);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &StringGrid::ownScrollMoved);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
        [this] { scrollerMoved(scroller_ ? scroller_->value() : 0); });
}

namespace {
int mapRange(int value, int fromMin, int fromMax, int toMin, int toMax)
{
    if (fromMax <= fromMin)
        return toMin;
    const double share = double(value - fromMin) / (fromMax - fromMin);
    return toMin + int(std::lround(share * (toMax - toMin)));
}
} // namespace

void StringGrid::scrollerMoved(int value)
{
    if (!scroller_)
        return;
    if (syncing_)
        return;
    syncing_ = true;
    QScrollBar* own = horizontalScrollBar();
    own->setValue(
        mapRange(value, scroller_->minimum(), scroller_->maximum(), own->minimum(), own->maximum()));
    syncing_ = false;
}

void StringGrid::ownScrollMoved(int value)
{
    // Keyboard moves inside the grid scroll it too; the outside bar follows.
    if (!scroller_ || syncing_)
        return;
    syncing_ = true;
    const QScrollBar* own = horizontalScrollBar();
    scroller_->setValue(
        mapRange(value, own->minimum(), own->maximum(), scroller_->minimum(), scroller_->maximum()));
    syncing_ = false;
}

} // namespace marovia::forms
