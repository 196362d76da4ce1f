#pragma once
// A grid of text cells addressed as (column, row), whose first row and first column
// are fixed header cells. Qt's own headers stay hidden; the fixed cells are ordinary
// cells drawn in the header colours (skin properties fixedColor and fixedTextColor).
// The skin dresses it. A grid that scrolls can keep its fixed cells in place: three
// views over the same model and selection lie on the viewport's top and left edges
// (the first column, the first row, and the corner where they meet).

#include <QColor>
#include <QPointer>
#include <QTableWidget>

class QScrollBar;
class QTableView;

namespace marovia::forms {

class StringGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QColor fixedColor READ fixedColor WRITE setFixedColor)
    Q_PROPERTY(QColor fixedTextColor READ fixedTextColor WRITE setFixedTextColor)
public:
    explicit StringGrid(QWidget* parent = nullptr);

    void setGridSize(int cols, int rows);
    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);
    // Marks the cell's answer as the fallback of a failed lookup (see markFailure); an
    // empty reason takes the mark away.
    void setCellFailure(int col, int row, const QString& reason);
    QString cellFailure(int col, int row) const;
    // Paints the cell now, not at the next pass of the event loop. Only that cell's area
    // is painted: the rest of the grid has not changed.
    void repaintCell(int col, int row);
    void setColWidth(int col, int w);
    // Gives every column the width, as a new default does.
    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);
    // The rows share the grid's whole height, so no blank strip stays under the last one.
    void fillHeightWithRows();
    // The same while the rows fit at their default height; where they do not, they keep
    // it and scroll.
    void fillHeightWithRowsThatFit();

    // Hands sideways scrolling to an outside bar: the grid's own horizontal bar is hidden
    // and the outside bar's range is mapped onto the grid's scroll range, both ways.
    void setHorizontalScroller(QScrollBar* bar);

    // Keeps the first column (the row numbers) and the first row (the headers) in place
    // while the other cells scroll beneath them. The keyboard's current cell is always
    // scrolled clear of them, and a point on them hits the fixed cell, not the one beneath.
    void setFirstColumnFixed(bool fixed);
    bool isFirstColumnFixed() const { return firstColumnFixed_; }

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    static bool isFixedCell(int col, int row) { return col == 0 || row == 0; }

    QColor fixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& color);
    QColor fixedTextColor() const { return fixedTextColor_; }
    void setFixedTextColor(const QColor& color);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableWidgetItem* cellItem(int col, int row) const;
    void dressFixedCells();
    // The fixed strips' widths: nothing scrolls beneath a strip of a grid that keeps
    // its fixed cells in place.
    int frozenWidth() const;
    int frozenHeight() const;
    bool onFrozenCells(const QPoint& point) const;
    void makeFrozenViews();
    void matchFrozenViews();
    void placeFrozenViews();
    void spreadRows();
    bool keepOpaqueOnWholePixels();
    void scrollerMoved(int value);
    void ownScrollMoved(int value);

    QColor fixedColor_ { 0xe4, 0xe9, 0xef };
    QColor fixedTextColor_ { 0x2d, 0x3e, 0x50 };
    QPointer<QScrollBar> scroller_;
    bool syncing_ = false;
    bool firstColumnFixed_ = false;
    bool rowsFillWhenTheyFit_ = false;
    // The first column, the first row and their corner, on top in that order.
    QTableView* frozenColumn_ = nullptr;
    QTableView* frozenRow_ = nullptr;
    QTableView* frozenCorner_ = nullptr;
};

} // namespace marovia::forms
