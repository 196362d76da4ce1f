#pragma once
// Record files: one line per query run of a listed site, oldest first.

#include <QString>
#include <QStringList>

namespace marovia::data {

inline constexpr int kHistoryLength = 20;

// Appends the line to the record file, creating the file first when it is missing.
// Raises text::FileError when the file cannot be created or written.
void appendRecordLine(const QString& path, const QString& line);

// The newest lines of a record file, newest first. A file of more lines is cut
// back to its newest ones and saved, its failure notes with it; a shorter file is left untouched. Raises
// text::FileError when the file cannot be read or saved.
QStringList newestRecordLines(const QString& path, int count = kHistoryLength);

} // namespace marovia::data
