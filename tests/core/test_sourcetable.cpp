// The source table: one row per lookup, in the order of the run and the record line.

#include "data/failurenotes.h"
#include "data/historycsv.h"
#include "data/historyrun.h"
#include "lookups/countqueries.h"
#include "lookups/sourcetable.h"

#include <gtest/gtest.h>

using namespace marovia;
using namespace marovia::lookups;

namespace {

TEST(SourceTable, TheCountRowsAreTheCountQueriesInTheirOrder)
{
    for (std::size_t i = 0; i < countQueryRows().size(); ++i)
        EXPECT_EQ(sourceTable()[i].id, QString::fromLatin1(countQueryRows()[i].name)) << i;
}

TEST(SourceTable, GridCellsGoRowByRowPageCountFirst)
{
    // Two cells stand side by side in each grid row: i = 3 gives column 2 and row 2. Its
    // recordField is 2 as well, so both cells of a row share one field of the record line.
    for (int i = 0; i < kCountQueryCount; ++i) {
        const SourceRow& row = sourceTable()[std::size_t(i)];
        EXPECT_EQ(row.display, Display::GridCell);
        EXPECT_EQ(row.gridColumn, 1 + i % 2);
        EXPECT_EQ(row.gridRow, 1 + i / 2);
        EXPECT_EQ(row.recordField, 1 + i / 2);
    }
    // From here on a row has a field to itself, straight after the engines' fields: i ==
    // kCountQueryCount gives kEngineCount + 1.
    for (int i = kCountQueryCount; i < kLookupCount; ++i) {
        EXPECT_NE(sourceTable()[std::size_t(i)].display, Display::GridCell);
        EXPECT_EQ(sourceTable()[std::size_t(i)].recordField, kEngineCount + 1 + i - kCountQueryCount);
    }
}

TEST(SourceTable, TheExportAndTheChartNameTheRowsAsTheTableDoes)
{
    const QStringList header = data::historyCsvHeader();
    // Two columns come before the lookups, so header[2] belongs to row 0. A short header must stop
    // the test before the loop indexes past its end.
    ASSERT_EQ(header.size(), 2 + kLookupCount);
    for (std::size_t i = 0; i < sourceTable().size(); ++i)
        EXPECT_EQ(header[qsizetype(2 + i)], sourceTable()[i].label.toString());
    EXPECT_EQ(data::engineNames()[6], "必应");
    EXPECT_EQ(data::rankNames()[1], "SogouRank");
}

} // namespace
