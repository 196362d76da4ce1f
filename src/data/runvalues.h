#pragma once
// One run's values as its record line holds them: the fourteen counts, the four ranks and
// the query time, each the text shown, with the failures of its lookups. The one reader
// and writer of record lines.

#include "data/failurenotes.h"
#include "lookups/sourcetable.h"

#include <QString>

#include <array>

namespace marovia::data {

struct RunValues {
    std::array<QString, lookups::kCountQueryCount> counts; // page count, back-links, per engine
    std::array<QString, lookups::kRankLookupCount> ranks; // PageRank, SogouRank, AlexaRank, ChinaRank
    QString time; // the query time as written
    RunFailures failures;
    // The engine's field held no "/": a short or damaged line's field may hold one text
    // only, which is then the page count, and it is shown and written back as it was.
    std::array<bool, lookups::kEngineCount> unpaired {};

    // The fields of the line in their columns (see splitRecordLine); a field the line
    // lacks is empty. The failures are those of its note.
    static RunValues parse(const QString& line, const RunFailures& failures = {});
    // Twelve fields joined by ","; a control character in a value becomes one blank.
    QString toLine() const;

    // The value of the lookup at its place in the source table.
    const QString& value(std::size_t lookup) const;
    // The text of the record field (0 to 11) as the line holds it; empty past its end.
    QString field(int index) const;
};

// Every control character (a line break, a tab) as one blank: a record line or a note
// stays one line.
QString blankedControls(QString text);

} // namespace marovia::data
