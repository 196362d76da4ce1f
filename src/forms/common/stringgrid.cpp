#include "common/stringgrid.h"

#include "common/failuremark.h"
#include "common/pictures.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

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
    setIconSize(QSize(kFailureMarkSize, kFailureMarkSize));
}

// The skin leaves the viewport transparent, so a repainted cell would make the grid's
// frame and the window beneath paint first. The grid fills its viewport itself instead,
// which keeps a cell's repaint to the cell.
void StringGrid::paintEvent(QPaintEvent* event)
{
    // Moved to a screen of another scale, the grid paints once more, with the right frame
    // beneath, at the next pass of the event loop.
    if (keepOpaqueOnWholePixels())
        QMetaObject::invokeMethod(viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
    if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), viewport()->palette().brush(viewport()->backgroundRole()));
    }
    QTableWidget::paintEvent(event);
    if (firstColumnCovers())
        paintFixedFirstColumn(event->region());
}

// The first column is painted again at the left edge, over the columns scrolled beneath
// it, by the same delegate and with the same grid lines as the table's own cells.
void StringGrid::paintFixedFirstColumn(const QRegion& region)
{
    const QRect strip(0, 0, columnWidth(0), viewport()->height());
    if (!region.intersects(strip))
        return;
    QPainter painter(viewport());
    painter.setClipRegion(region.intersected(strip));
    painter.fillRect(strip, viewport()->palette().brush(viewport()->backgroundRole()));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    painter.setPen(gridColor);
    for (int row = rowAt(0); row >= 0 && row < rowCount(); ++row) {
        const QRect cell(0, rowViewportPosition(row), columnWidth(0) - 1, rowHeight(row) - 1);
        if (cell.top() >= strip.bottom())
            break;
        option.rect = cell;
        const QModelIndex index = model()->index(row, 0);
        if (const QVariant background = index.data(Qt::BackgroundRole); background.canConvert<QBrush>())
            painter.fillRect(cell, background.value<QBrush>());
        itemDelegateForIndex(index)->paint(&painter, option, index);
        painter.drawLine(cell.topRight() + QPoint(1, 0), cell.bottomRight() + QPoint(1, 1));
        painter.drawLine(cell.bottomLeft() + QPoint(0, 1), cell.bottomRight() + QPoint(1, 1));
    }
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
// pixels, in which the frame must show through: there the viewport stays transparent.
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

// Reached by the keyboard, the grid shows where its focus is: on the first data cell
// when no cell is selected yet.
void StringGrid::focusInEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::MouseFocusReason && selectedItems().isEmpty() && rowCount() > 1
        && columnCount() > 1)
        setCurrentCell(1, 1);
    QTableWidget::focusInEvent(event);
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
    dressFixedCells();
}

void StringGrid::dressFixedCells()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col) {
            QTableWidgetItem* cell = cellItem(col, row);
            if (cell && isFixedCell(col, row)) {
                cell->setBackground(fixedColor_);
                cell->setForeground(fixedTextColor_);
            }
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

void StringGrid::setCellFailure(int col, int row, const QString& reason)
{
    QTableWidgetItem* cell = cellItem(col, row);
    // Each change below repaints the cell; most answers change nothing here.
    if (!cell || cell->toolTip() == reason)
        return;
    const bool failed = !reason.isEmpty();
    cell->setToolTip(reason);
    cell->setData(Qt::AccessibleDescriptionRole, failed ? QVariant(reason) : QVariant());
    cell->setForeground(failed ? QBrush(kFailedTextColor) : QBrush());
    cell->setIcon(failed ? warningIcon() : QIcon());
}

QString StringGrid::cellFailure(int col, int row) const
{
    const QTableWidgetItem* cell = cellItem(col, row);
    return cell ? cell->toolTip() : QString();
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

void StringGrid::fillHeightWithRows()
{
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void StringGrid::setFixedColor(const QColor& color)
{
    fixedColor_ = color;
    dressFixedCells();
}

void StringGrid::setFixedTextColor(const QColor& color)
{
    fixedTextColor_ = color;
    dressFixedCells();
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
