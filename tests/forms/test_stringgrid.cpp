// How the string grid paints: every pixel of its viewport, each cell's current text, and
// a repainted cell without the window beneath it; rows that fill its height.

#include "common/skin.h"
#include "common/stringgrid.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia::forms;

namespace {

// A colour none of the grid's own colours has: a pixel the grid leaves unpainted keeps it.
const QColor kUnpainted(255, 0, 255);
const QColor kBase(250, 250, 210);
const QColor kHighlight(40, 90, 160);

// Three columns by three rows of 40 x 20 in a grid much larger than its cells, so the
// viewport has an empty area to the right and below.
std::unique_ptr<StringGrid> makeGrid()
{
    auto grid = std::make_unique<StringGrid>();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Highlight, kHighlight);
    grid->setPalette(palette);
    grid->setGridSize(3, 3);
    grid->setDefaultColWidth(40);
    grid->setDefaultRowHeight(20);
    grid->resize(200, 120);
    return grid;
}

QImage paintedViewport(StringGrid& grid, QWidget::RenderFlags flags = QWidget::RenderFlags())
{
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kUnpainted);
    grid.viewport()->render(&image, QPoint(), QRegion(), flags);
    return image;
}

// A point inside cell (col, row), clear of its text in the middle.
QPoint nearCorner(const StringGrid& grid, int col, int row)
{
    return grid.visualItemRect(grid.item(row, col)).topLeft() + QPoint(1, 1);
}

class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

} // namespace

TEST(StringGridPainting, EveryPixelOfTheViewportIsPainted)
{
    const auto grid = makeGrid();
    grid->setCells(1, 1, QStringLiteral("12"));
    grid->show();
    QApplication::processEvents();

    const QImage image = paintedViewport(*grid);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixelColor(x, y), kUnpainted) << x << "," << y;
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), kBase) << "the empty area";
    EXPECT_EQ(image.pixelColor(nearCorner(*grid, 2, 2)), kBase) << "an empty data cell";
    EXPECT_EQ(image.pixelColor(nearCorner(*grid, 0, 1)), grid->fixedColor()) << "a fixed cell";
}

TEST(StringGridPainting, SelectedCellIsFilledWithTheHighlight)
{
    const auto grid = makeGrid();
    grid->show();
    grid->setCurrentCell(2, 1);
    QApplication::processEvents();
    const QImage image = paintedViewport(*grid);
    // The style may shade the highlight a little.
    const QColor selected = image.pixelColor(nearCorner(*grid, 1, 2));
    EXPECT_NEAR(selected.red(), kHighlight.red(), 8);
    EXPECT_NEAR(selected.green(), kHighlight.green(), 8);
    EXPECT_NEAR(selected.blue(), kHighlight.blue(), 8);
    EXPECT_EQ(image.pixelColor(nearCorner(*grid, 1, 1)), kBase);
}

TEST(StringGridPainting, TextWiderThanItsCellStaysInsideIt)
{
    const auto grid = makeGrid();
    grid->setCells(1, 1, QStringLiteral("1,270,000,000,000,000"));
    grid->show();
    QApplication::processEvents();
    const QImage image = paintedViewport(*grid);
    const QRect neighbour = grid->visualItemRect(grid->item(1, 2));
    for (int x = neighbour.left(); x <= neighbour.right(); ++x)
        for (int y = neighbour.top(); y <= neighbour.bottom(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), kBase) << x << "," << y;
}

// The skin's rules leave the viewport transparent; the grid fills it itself.
TEST(StringGridPainting, RepaintedCellPaintsNeitherTheFrameNorTheWindow)
{
    QWidget window;
    window.setStyleSheet(skinStyleSheet());
    window.resize(240, 160);
    auto* grid = new StringGrid(&window);
    grid->setGridSize(3, 3);
    grid->setDefaultColWidth(40);
    grid->setDefaultRowHeight(20);
    grid->setGeometry(10, 10, 200, 120);
    window.show();
    QApplication::processEvents();

    PaintRecorder onWindow(&window);
    PaintRecorder onFrame(grid);
    PaintRecorder onViewport(grid->viewport());
    grid->setCells(1, 1, QStringLiteral("7"));
    grid->repaintCell(1, 1);
    EXPECT_EQ(onViewport.painted, QRegion(grid->visualItemRect(grid->item(1, 1))));
    EXPECT_TRUE(onFrame.painted.isEmpty());
    EXPECT_TRUE(onWindow.painted.isEmpty());
}

namespace {

// Ten columns of 40 in a grid 200 wide, scrolled to its right end.
std::unique_ptr<StringGrid> scrolledGrid(bool firstColumnFixed)
{
    auto grid = makeGrid();
    grid->setGridSize(10, 3);
    grid->setDefaultColWidth(40);
    grid->setFirstColumnFixed(firstColumnFixed);
    grid->setCells(0, 1, QStringLiteral("1"));
    grid->show();
    QApplication::processEvents();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    return grid;
}

} // namespace

TEST(StringGridFixedColumn, TheRowNumbersStayWhileTheColumnsScroll)
{
    for (const bool fixed : { true, false }) {
        SCOPED_TRACE(fixed ? "fixed" : "scrolling");
        const auto grid = scrolledGrid(fixed);
        ASSERT_GT(grid->horizontalScrollBar()->value(), 40) << "the first column has scrolled away";
        // The fixed column is a view of its own on the viewport.
        const QImage image = paintedViewport(*grid, QWidget::DrawChildren);
        const int y = grid->rowViewportPosition(1) + 2;
        EXPECT_EQ(image.pixelColor(2, y) == grid->fixedColor(), fixed);
        EXPECT_EQ(image.pixelColor(42, y), kBase) << "the columns beside it scroll";
    }
}

TEST(StringGridFixedColumn, AClickOnTheFixedColumnSelectsNothingBeneathIt)
{
    const auto grid = scrolledGrid(true);
    grid->clearSelection();
    const QPoint onRowNumber(5, grid->rowViewportPosition(1) + 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, onRowNumber);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
}

TEST(StringGridRows, FillTheGridsHeightAndEveryPointHitsACell)
{
    QWidget window;
    auto* grid = new StringGrid(&window);
    grid->setGridSize(3, 8);
    grid->setDefaultColWidth(40);
    grid->setDefaultRowHeight(20);
    grid->fillHeightWithRows();
    grid->setGeometry(0, 0, 181, 168);
    window.show();
    QApplication::processEvents();
    const int height = grid->viewport()->height();
    int total = 0;
    for (int row = 0; row < 8; ++row) {
        EXPECT_GE(grid->rowHeight(row), 20) << row;
        EXPECT_LE(grid->rowHeight(row), 21) << row;
        total += grid->rowHeight(row);
    }
    EXPECT_EQ(total, height);
    EXPECT_EQ(grid->rowAt(height - 1), 7);
}
