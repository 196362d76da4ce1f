// How the string grid paints: every pixel of its viewport, each cell's current text, and
// a repainted cell without the window beneath it.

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

QImage paintedViewport(StringGrid& grid)
{
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(kUnpainted);
    grid.viewport()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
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
    ASSERT_TRUE(grid->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));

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
    EXPECT_EQ(image.pixelColor(nearCorner(*grid, 1, 2)), kHighlight);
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

// The grid keeps each cell's text layout between paints; whatever it painted before, it
// paints the same as a grid that never painted anything else.
TEST(StringGridPainting, KeptLayoutsFollowTextAndFont)
{
    QFont larger = QApplication::font();
    larger.setPixelSize(18);
    const struct {
        const char* step;
        const char* text;
        bool largerFont;
    } steps[] = {
        { "first text", "1,000", false },
        { "another text", "23", false },
        { "the first again", "1,000", false },
        { "an empty cell", "", false },
        { "another font", "1,000", true },
        { "the first font again", "1,000", false },
    };
    const auto grid = makeGrid();
    grid->show();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        grid->setFont(step.largerFont ? larger : QApplication::font());
        grid->setCells(1, 1, QString::fromLatin1(step.text));
        grid->repaintCell(1, 1);

        const auto fresh = makeGrid();
        fresh->setFont(step.largerFont ? larger : QApplication::font());
        fresh->setCells(1, 1, QString::fromLatin1(step.text));
        fresh->show();
        EXPECT_EQ(paintedViewport(*grid), paintedViewport(*fresh));
    }
}

TEST(StringGridPainting, RepaintedCellPaintsNeitherTheFrameNorTheWindow)
{
    QWidget window;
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
        const QImage image = paintedViewport(*grid);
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
