#pragma once
// A grid of text cells addressed as (column, row), whose first row and first column
// are fixed header cells. Qt's own headers stay hidden; the fixed cells are ordinary
// cells drawn in the header colours (skin properties fixedColor and fixedTextColor).

#include "common/celltext.h"

#include <QColor>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableWidget>

#include <optional>

class QScrollBar;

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
    // Paints the cell now, not at the next pass of the event loop. Only that cell's area
    // is painted: the rest of the grid has not changed.
    void repaintCell(int col, int row);
    void setColWidth(int col, int w);
    // Gives every column the width, as a new default does.
    void setDefaultColWidth(int w);
    void setDefaultRowHeight(int h);

    // Hands sideways scrolling to an outside bar: the grid's own horizontal bar is hidden
    // and the outside bar's range is mapped onto the grid's scroll range, both ways.
    void setHorizontalScroller(QScrollBar* bar);

    // Keeps the first column (the row numbers) in place while the other columns scroll
    // sideways beneath it.
    void setFirstColumnFixed(bool fixed);
    bool isFirstColumnFixed() const { return firstColumnFixed_; }

    static bool isFixedCell(int col, int row) { return col == 0 || row == 0; }

    QColor fixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& color);
    QColor fixedTextColor() const { return fixedTextColor_; }
    void setFixedTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What painting needs of the style. It is asked again only when the widget's font,
    // palette, style or state has changed since.
    struct GridLook {
        QStyleOptionViewItem option;
        QColor gridColor;
        int textMargin = 0;
        bool leftTopLines = false;
    };

    const GridLook& look();
    bool keepOpaqueOnWholePixels();
    QTableWidgetItem* cellItem(int col, int row) const;
    QRect cellRect(int col, int row) const;
    // The rows and columns that a rectangle of the viewport reaches into.
    struct CellSpan {
        int firstCol, lastCol, firstRow, lastRow;
    };
    std::optional<CellSpan> cellsIn(const QRect& area) const;
    void paintCell(QPainter& painter, const GridLook& look, int col, int row);
    void paintGridLines(QPainter& painter, const GridLook& look, const QRect& area);
    bool firstColumnCovers() const { return firstColumnFixed_ && horizontalOffset() > 0; }
    void paintFixedFirstColumn(QPainter& painter, const GridLook& look, const QRegion& region);
    void scrollerMoved(int value);
    void ownScrollMoved(int value);

    QColor fixedColor_ { 0xe4, 0xe9, 0xef };
    QColor fixedTextColor_ { 0x2d, 0x3e, 0x50 };
    GridLook look_;
    bool lookTaken_ = false;
    QStyle::State lookState_ = QStyle::State_None;
    CellTextLayouts layouts_;
    QPointer<QScrollBar> scroller_;
    bool syncing_ = false;
    bool firstColumnFixed_ = false;
};

} // namespace marovia::forms
