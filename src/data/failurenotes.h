#pragma once
// Which values of a run were a failed lookup's fallback rather than an answer. The record
// line keeps its "0" for those; a note beside the record file, keyed by the line's query
// time, says which they were and why. A line without a note holds answers only.

#include "lookups/sourcetable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

namespace marovia::data {

// A run's values in record-line order: page count and back-links per engine, then
// PageRank, SogouRank, AlexaRank and ChinaRank.
inline constexpr int kRunValueCount = lookups::kLookupCount;

struct RunFailures {
    std::array<QString, kRunValueCount> reasons; // empty: an answer
    bool failed(std::size_t value) const { return !reasons[value].isEmpty(); }
    bool any() const;
};

// Per query time, the failures of the run recorded at that time.
using FailureNotes = QHash<QString, RunFailures>;

// The names of the values as notes and exports write them ("百度收录", ..., "ChinaRank").
const std::array<QString, kRunValueCount>& runValueNames();

// "<site>.failures" beside "<site>.txt": no record file's name (those end in ".txt"), and
// no name a save leaves behind.
QString failureNotesPath(const QString& recordFilePath);

// Notes the run recorded at the time; nothing is written when no value failed. Raises
// text::FileError when the note cannot be written.
void appendFailureNote(const QString& recordFilePath, const QString& queryTime, const RunFailures& failures);

// Every note of the record file; none when it has no note file or it cannot be read.
FailureNotes readFailureNotes(const QString& recordFilePath);

// The failures of the record line (by its query time), none when it has no note.
RunFailures failuresOf(const FailureNotes& notes, const QString& recordLine);

// Keeps only the notes of the lines; the note file goes when none is left.
void keepFailureNotesOf(const QString& recordFilePath, const QStringList& recordLines);

// Why a field of the record line (0 to 10) holds a fallback: an engine's pair names the
// failure of either side. Empty when it holds answers.
QString fieldFailure(const RunFailures& failures, int field);

} // namespace marovia::data
