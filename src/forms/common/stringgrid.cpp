#include "common/stringgrid.h"

#include "common/failuremark.h"
#include "common/pictures.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

namespace marovia::forms {
namespace {

// Cells of fixed sizes, without Qt's headers, scrolled by pixels, never edited.
void setUpPlainCells(QTableView* view, int minimumSection)
{
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    for (QHeaderView* header : { view->horizontalHeader(), view->verticalHeader() }) {
        header->setMinimumSectionSize(minimumSection);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideNone);
}

} // namespace

StringGrid::StringGrid(QWidget* parent)
    : QTableWidget(parent)
{
    setUpPlainCells(this, 1);
    // Tab moves on to the next control; the arrow keys move between cells.
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setCornerButtonEnabled(false);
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
}

namespace {

// A view of some of the grid's fixed cells, laid on the grid's viewport. It takes neither
// the focus nor clicks (the grid keeps both); the wheel scrolls the grid.
class FrozenView : public QTableView {
public:
    explicit FrozenView(QWidget* gridViewport)
        : QTableView(gridViewport)
    {
        setObjectName(QStringLiteral("frozenCells"));
        setFocusPolicy(Qt::NoFocus);
        setUpPlainCells(this, 0);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoScroll(false);
        viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != viewport())
            return QTableView::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        case QEvent::Wheel:
            QCoreApplication::sendEvent(grid()->viewport(), event);
            return true;
        default:
            return QTableView::eventFilter(watched, event);
        }
    }

private:
    QAbstractScrollArea* grid() const
    {
        return static_cast<QAbstractScrollArea*>(parentWidget()->parentWidget());
    }
};

} // namespace

void StringGrid::setFirstColumnFixed(bool fixed)
{
    firstColumnFixed_ = fixed;
    if (fixed && !frozenColumn_)
        makeFrozenViews();
    for (QTableView* view : { frozenColumn_, frozenRow_, frozenCorner_ })
        if (view)
            view->setVisible(fixed);
    matchFrozenViews();
    viewport()->update();
}

void StringGrid::makeFrozenViews()
{
    frozenColumn_ = new FrozenView(viewport());
    frozenRow_ = new FrozenView(viewport());
    frozenCorner_ = new FrozenView(viewport());
    for (QTableView* view : { frozenColumn_, frozenRow_, frozenCorner_ }) {
        view->setModel(model());
        view->setSelectionModel(selectionModel());
        view->setItemDelegate(itemDelegate());
        view->setIconSize(iconSize());
        view->setShowGrid(showGrid());
        view->raise();
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozenColumn_->verticalScrollBar(),
        &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, frozenRow_->horizontalScrollBar(),
        &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        for (QTableView* view : { frozenColumn_, frozenRow_, frozenCorner_ })
            view->setColumnWidth(col, width);
        placeFrozenViews();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        for (QTableView* view : { frozenColumn_, frozenRow_, frozenCorner_ })
            view->setRowHeight(row, height);
        placeFrozenViews();
    });
}

// The frozen views show what the grid shows of its fixed cells, at the grid's sizes.
void StringGrid::matchFrozenViews()
{
    if (!frozenColumn_)
        return;
    for (QTableView* view : { frozenColumn_, frozenRow_, frozenCorner_ }) {
        for (int col = 0; col < columnCount(); ++col) {
            view->setColumnWidth(col, columnWidth(col));
            view->setColumnHidden(col, col > 0 && view != frozenRow_);
        }
        for (int row = 0; row < rowCount(); ++row) {
            view->setRowHeight(row, rowHeight(row));
            view->setRowHidden(row, row > 0 && view != frozenColumn_);
        }
    }
    placeFrozenViews();
}

void StringGrid::placeFrozenViews()
{
    if (!frozenColumn_ || !firstColumnFixed_)
        return;
    const QSize room = viewport()->size();
    frozenColumn_->setGeometry(0, 0, std::min(frozenWidth(), room.width()), room.height());
    frozenRow_->setGeometry(0, 0, room.width(), std::min(frozenHeight(), room.height()));
    frozenCorner_->setGeometry(0, 0, frozenColumn_->width(), frozenRow_->height());
    frozenColumn_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozenRow_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

int StringGrid::frozenWidth() const
{
    return firstColumnFixed_ && columnCount() > 0 ? columnWidth(0) : 0;
}

int StringGrid::frozenHeight() const
{
    return firstColumnFixed_ && rowCount() > 0 ? rowHeight(0) : 0;
}

bool StringGrid::onFrozenCells(const QPoint& point) const
{
    return firstColumnFixed_ && (point.x() < frozenWidth() || point.y() < frozenHeight());
}

QModelIndex StringGrid::indexAt(const QPoint& point) const
{
    if (!onFrozenCells(point))
        return QTableWidget::indexAt(point);
    const int row = point.y() < frozenHeight() ? 0 : rowAt(point.y());
    const int col = point.x() < frozenWidth() ? 0 : columnAt(point.x());
    return row < 0 || col < 0 ? QModelIndex() : model()->index(row, col, rootIndex());
}

// A fixed cell is where its frozen view shows it.
QRect StringGrid::visualRect(const QModelIndex& index) const
{
    QRect rect = QTableWidget::visualRect(index);
    if (!firstColumnFixed_ || !index.isValid())
        return rect;
    if (index.column() == 0)
        rect.moveLeft(0);
    if (index.row() == 0)
        rect.moveTop(0);
    return rect;
}

// The cell is brought into the part of the viewport that the fixed strips leave free.
void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!firstColumnFixed_ || !index.isValid()) {
        QTableWidget::scrollTo(index, hint);
        return;
    }
    const auto bringIn = [](QScrollBar* bar, int start, int length, int freeStart, int freeEnd) {
        if (start < freeStart || length > freeEnd - freeStart)
            bar->setValue(bar->value() + start - freeStart);
        else if (start + length > freeEnd)
            bar->setValue(bar->value() + start + length - freeEnd);
    };
    if (index.column() > 0)
        bringIn(horizontalScrollBar(), columnViewportPosition(index.column()), columnWidth(index.column()),
            frozenWidth(), viewport()->width());
    if (index.row() > 0)
        bringIn(verticalScrollBar(), rowViewportPosition(index.row()), rowHeight(index.row()), frozenHeight(),
            viewport()->height());
}

void StringGrid::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    // The viewport's scroll moves its children, the frozen views among them: they go back.
    placeFrozenViews();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    // A click on a fixed strip is not one on the cell scrolled beneath it.
    if (onFrozenCells(event->position().toPoint()) && (horizontalOffset() > 0 || verticalOffset() > 0)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void StringGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    spreadRows();
    placeFrozenViews();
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
    spreadRows();
    matchFrozenViews();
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
    spreadRows();
}

void StringGrid::fillHeightWithRows()
{
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void StringGrid::fillHeightWithRowsThatFit()
{
    rowsFillWhenTheyFit_ = true;
    spreadRows();
}

// The height left over goes one pixel at a time to the rows from the top.
void StringGrid::spreadRows()
{
    const int rows = rowCount();
    if (!rowsFillWhenTheyFit_ || rows == 0)
        return;
    const int each = verticalHeader()->defaultSectionSize();
    const int room = viewport()->height();
    const int spare = room >= rows * each ? room - rows * each : 0;
    for (int row = 0; row < rows; ++row)
        setRowHeight(row, each + spare / rows + (row < spare % rows ? 1 : 0));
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
