#pragma once
// The eighteen lookups of a query run as one table, in the order the run asks them and
// the record line holds them: the fourteen count queries (page count, then back-links,
// per engine) and the four rank lookups. The record line, the history's columns, the
// export's header, the chart's lines and the move rule take their rows from here.

#include <QStringView>

#include <array>

namespace marovia::lookups {

inline constexpr int kEngineCount = 7;
inline constexpr int kCountQueryCount = 2 * kEngineCount;
inline constexpr int kRankLookupCount = 4;
inline constexpr int kLookupCount = kCountQueryCount + kRankLookupCount;

// Where the main window shows the answer.
enum class Display { GridCell, PageRankPicture, SogouGauge, AlexaLabel, ChinaRankLabel };

// What counts as a move of the value between two runs.
enum class MoveRule {
    Count, // up or down by at least 20 % and at least 10
    Rating, // any change
    Rank, // up or down by at least 20 %
};

struct SourceRow {
    QStringView id; // the lookup's function name
    QStringView line; // the engine or rank it belongs to: the name of its chart line
    QStringView label; // the value's name in exports, failure notes and moves
    Display display;
    int gridColumn; // the result grid's cell, for Display::GridCell
    int gridRow;
    int recordField; // 1 to 11; an engine's field holds "<page count>/<back-links>"
    MoveRule moves;
};

const std::array<SourceRow, kLookupCount>& sourceTable();

} // namespace marovia::lookups
