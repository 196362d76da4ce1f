// The history grid of a site whose lines hold retired services: their fields stand empty
// (an engine with one value left shows it with its "/"), with no failure mark.

#include "Jilu/Jilu.h"
#include "common/appcontext.h"
#include "support/files.h"
#include "support/sidewindowcontrols.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace marovia;
using namespace marovia::forms;

namespace {

TEST(RetiredHistory, RetiredFieldsStandEmptyWithoutAFailureMark)
{
    // Declared before the context and the window, the folder is removed only after both are
    // destroyed.
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    AppContext context { Settings {}, data::DataFolder(base.path()) };
    context.services.chartModulePath = QStringLiteral(MAROVIA_TRENDCHART_MODULE);
    ASSERT_TRUE(QDir(base.path()).mkpath(QStringLiteral("kavix/data")));
    marovia::testing::writeFile(context.dataFolder.sitesListPath(), "a.example\r\n");
    // Each line has twelve fields: seven pairs with a "/", four single numbers and the time. The
    // second line keeps the count by leaving its commas in place, so 500/60 still lands in the
    // fourth field.
    marovia::testing::writeFile(context.dataFolder.recordFilePath(QStringLiteral("a.example")),
        "1/2,3/4,5/6,7/8,9/10,11/12,13/14,5,60,700,800,2026-12-20 10:00:00\r\n"
        "123/,,,500/60,,,700/80,,,,,2026-12-21 10:00:00\r\n");
    TfrmJilu window(context);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QListWidget* list = urlList(window);
    ASSERT_EQ(list->count(), 1);
    // Selecting the site is what fills the grid; the count is asserted first because item(0) of an
    // empty list is null.
    list->setCurrentItem(list->item(0));

    StringGrid* grid = sgLishi(window);
    const QStringList shown = { QStringLiteral("123/"), QString(), QString(), QStringLiteral("500/60"),
        QString(), QString(), QStringLiteral("700/80"), QString(), QString(), QString(), QString(),
        QStringLiteral("2026-12-21 10:00:00") };
    // The later line of the file stands in row 1, the earlier one in row 2. Columns count from 1
    // and the list from 0, so column 4 is compared with shown[3], "500/60".
    for (int col = 1; col <= 12; ++col) {
        EXPECT_EQ(grid->Cells(col, 1), shown[col - 1]) << "column " << col;
        EXPECT_TRUE(grid->cellFailure(col, 1).isEmpty()) << "column " << col;
    }
    EXPECT_EQ(grid->Cells(1, 2), "1/2") << "the older line below it";
}

} // namespace
