#pragma once
// One query run of a site's history as numbers and a moment: what the trend chart draws
// and the export writes. Read from a record line without any widget.

#include "data/failurenotes.h"
#include "lookups/sourcetable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace marovia::data {

struct RunValues;

inline constexpr int kEngineCount = lookups::kEngineCount;
inline constexpr int kRankCount = lookups::kRankLookupCount;

// The engines in record-line order, and the four ranks after them.
const std::array<QString, kEngineCount>& engineNames();
const std::array<QString, kRankCount>& rankNames();

// A value as the user means its text: "约1234", "1,234" and "约１２３４" are 1234, "0" is 0,
// "约1.5万" is 15000 and "约1亿" 100000000. A text without a number, or with a unit other
// than 万 and 亿 after it, is no value (a gap), never a zero or a wrong number. The
// history, the chart, the export and the move rule all read values with it.
std::optional<double> readValue(const QString& text);

// The moment of a record line's query time, read as data::readRecordTime reads it. None
// when no form fits.
std::optional<QDateTime> readQueryTime(const QString& text);

struct Reading {
    QString text;
    std::optional<double> value; // none for a failed lookup's fallback
    QString failure; // why the lookup failed; empty for an answer
};

struct HistoryRun {
    std::array<Reading, kEngineCount> pages;
    std::array<Reading, kEngineCount> links;
    std::array<Reading, kRankCount> ranks; // PageRank, SogouRank, AlexaRank, ChinaRank
    QString timeText;
    std::optional<QDateTime> time;
};

// The run's readings in the order of its values (runValueNames()): the export's columns
// after its two time columns.
std::vector<const Reading*> valueReadings(const HistoryRun& run);

HistoryRun readHistoryRun(const QString& line, const RunFailures& failures = {});
HistoryRun readHistoryRun(const RunValues& values);
// The lines of one record file, oldest first: each dated in the file's order, with the
// failures its notes name.
QList<HistoryRun> readHistoryRuns(const QStringList& lines, const FailureNotes& notes = {});

} // namespace marovia::data
