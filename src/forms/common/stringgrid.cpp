#include "common/stringgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>

namespace marovia::forms {
namespace {

// Fixed cells are painted flat in the header colours and never show selection or focus.
class FixedCellDelegate : public QStyledItemDelegate {
public:
    explicit FixedCellDelegate(StringGrid* grid)
        : QStyledItemDelegate(grid)
        , grid_(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!StringGrid::isFixedCell(index.column(), index.row())) {
            QStyleOptionViewItem plain = option;
            plain.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, plain, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, grid_->fixedColor());
        painter->setPen(grid_->fixedColor().lighter(112));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->setPen(grid_->fixedTextColor());
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, index.data().toString());
        painter->restore();
    }

private:
    StringGrid* grid_;
};

} // namespace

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
    setItemDelegate(new FixedCellDelegate(this));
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
