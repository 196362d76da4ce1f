// The history grid as it shows in its window, at 100 % and, run a second time with
// QT_SCALE_FACTOR=2 on a 1600 x 900 screen (see CMakeLists.txt), at 200 %: the header row
// and the row numbers stay while the cells scroll, the rows fill the grid, the keyboard's
// current cell stays clear of the fixed cells, and a click beside the sites keeps the one shown.

#include "Jilu/Jilu.h"
#include "common/appcontext.h"
#include "common/skin.h"
#include "support/files.h"
#include "support/sidewindowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;

namespace {

// Shows a real history window over a temporary data folder and measures its grid in viewport
// coordinates after scrolling, key presses and clicks. SetUp writes two sites and a single record
// for a.example before it builds the window, then waits until the window is exposed, so that sizes
// are settled before a test reads them. The same tests run at both scales, and scale() picks the
// few checks that hold at 200 % only.
class HistoryGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applySkin(*qApp); }

    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
        ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
        marovia::testing::writeFile(context.dataFolder.sitesListPath(), "a.example\r\nb.example\r\n");
        marovia::testing::writeFile(context.dataFolder.recordFilePath(QStringLiteral("a.example")),
            "1/2,3/4,5/6,7/8,9/10,11/12,13/14,5,60,700,800,2026-12-01 10:00:00\r\n");
        window = std::make_unique<TfrmJilu>(context);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        grid = sgLishi(*window);
    }

    static double scale() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

    // The image is sized in logical pixels and keeps a pixel ratio of 1, so a grid coordinate is
    // also the image's pixel coordinate at either scale.
    QImage shownViewport() const
    {
        QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        grid->viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    void scrollToTheEnd() const
    {
        // The two directions have separate bars, the grid's own and the window's Sbar. Pending
        // events are processed afterwards so that measurements see the scrolled state.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        Sbar(*window)->setValue(Sbar(*window)->maximum());
        QApplication::processEvents();
    }

    QTemporaryDir base;
    // The order matters: context needs base's path, and window is built from context. Destruction
    // runs backwards, so the window goes first and the folder last.
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    std::unique_ptr<TfrmJilu> window;
    StringGrid* grid = nullptr;
};

TEST_F(HistoryGridTest, RunsAtItsScale)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (scale() == 2.0) {
        // Geometry is in logical pixels: 1600 / 2 = 800 and 900 / 2 = 450.
        EXPECT_EQ(screen->availableGeometry(), QRect(0, 0, 800, 450)) << "1600 x 900 at 200 %";
    } else {
        EXPECT_EQ(scale(), 1.0);
    }
}

TEST_F(HistoryGridTest, TheHeaderRowAndTheRowNumbersStayWhileTheCellsScroll)
{
    if (scale() == 2.0) {
        // Without a range to scroll, the fixed cells would stay in place trivially and the checks
        // below would prove nothing.
        ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "the rows do not fit at 200 %";
    }
    scrollToTheEnd();
    const QImage image = shownViewport();
    // Both points lie a few pixels inside a fixed cell, clear of its edges: one just right of
    // column 0 in the top row, the other at the left near the bottom. At the end of the scroll,
    // ordinary cells would lie there if the fixed ones moved along.
    const QPoint header(grid->columnWidth(0) + 3, 3);
    const QPoint rowNumber(3, grid->viewport()->height() - 4);
    EXPECT_EQ(image.pixelColor(header), grid->fixedColor()) << "the header row is painted at the top";
    EXPECT_EQ(image.pixelColor(rowNumber), grid->fixedColor()) << "the row numbers at the left";
    EXPECT_EQ(grid->indexAt(header).row(), 0) << "a point on the header row hits the header";
    EXPECT_EQ(grid->indexAt(rowNumber).column(), 0) << "a point on a row number hits it";
    // The column comes from the fixed strip, but the row must be the scrolled one at that height.
    EXPECT_EQ(grid->indexAt(rowNumber).row(), grid->rowAt(rowNumber.y()));
    EXPECT_EQ(grid->visualRect(grid->model()->index(0, 5)).top(), 0)
        << "the header's place, for screen readers";
}

TEST_F(HistoryGridTest, TheRowsFillTheGrid)
{
    scrollToTheEnd();
    const int last = grid->rowCount() - 1;
    // At the end of the scroll the last row's bottom edge must meet the viewport's exactly; a
    // smaller sum would mean a blank strip.
    EXPECT_EQ(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height())
        << "no blank strip under row 20";
    // Rows may be stretched to fill the grid but not squeezed below 20 pixels.
    for (int row = 0; row <= last; ++row)
        EXPECT_GE(grid->rowHeight(row), 20) << row;
}

TEST_F(HistoryGridTest, TheKeyboardsCurrentCellStaysClearOfTheFixedCells)
{
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    const auto expectClear = [this](const char* keys, int step) {
        // The rectangle is relative to the viewport, so a cell hidden under the row numbers would
        // have a left edge smaller than column 0's width.
        const QRect cell = grid->visualItemRect(grid->currentItem());
        EXPECT_GE(cell.left(), grid->columnWidth(0)) << keys << " " << step;
        EXPECT_GE(cell.top(), grid->rowHeight(0)) << keys << " " << step;
        EXPECT_LE(cell.right(), grid->viewport()->width()) << keys << " " << step;
        EXPECT_LE(cell.bottom(), grid->viewport()->height()) << keys << " " << step;
    };
    // From cell (1, 1), 11 steps right reach column 12 and 10 left return to column 2; 19 down
    // reach row 20 and 18 up return to row 2. The way back matters most, as there the cell moves
    // towards the fixed ones.
    const struct {
        Qt::Key key;
        int times;
        const char* name;
    } moves[] = { { Qt::Key_Right, 11, "Right" }, { Qt::Key_Left, 10, "Left" }, { Qt::Key_Down, 19, "Down" },
        { Qt::Key_Up, 18, "Up" } };
    for (const auto& move : moves) {
        for (int step = 1; step <= move.times; ++step) {
            QTest::keyClick(grid, move.key);
            expectClear(move.name, step);
        }
    }
    // The final cell proves that the keys really moved it; a grid that ignored them would pass
    // every clearance check.
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(grid->currentRow(), 2);
}

TEST_F(HistoryGridTest, AClickBelowTheSitesKeepsTheSiteShown)
{
    QListWidget* list = urlList(*window);
    ASSERT_EQ(list->count(), 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    // 1/2 is the first field of a.example's record, so the click did load that site.
    ASSERT_EQ(grid->Cells(1, 1), QStringLiteral("1/2"));

    const QPoint empty(10, list->viewport()->height() - 5);
    // Makes sure that the point hits no site, or the clicks below would test an ordinary
    // selection.
    ASSERT_FALSE(list->indexAt(empty).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), QStringLiteral("a.example"));
    EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("1/2"));
    EXPECT_EQ(window->shownSite(), QStringLiteral("a.example"));
}

} // namespace
