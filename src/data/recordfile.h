#pragma once
// Record files: one line per query run of a listed site, oldest first.

#include <QLockFile>
#include <QString>
#include <QStringList>

namespace marovia::data {

inline constexpr int kHistoryLength = 20;

// While it lives, holds the lock file beside a record file ("<file>.lock"), so that the
// window and a command line never write the file at the same time: an append never runs
// into another, and a cut-back never drops a line appended meanwhile. A lock that cannot
// be had (a folder without write access, a holder stuck for many seconds) is done
// without, as the file was written before there was a lock.
class RecordFileLock {
public:
    explicit RecordFileLock(const QString& recordPath);
    RecordFileLock(const RecordFileLock&) = delete;
    RecordFileLock& operator=(const RecordFileLock&) = delete;

private:
    QLockFile lock_;
};

// Appends the line to the record file, creating the file first when it is missing,
// under the record file's lock.
// Raises text::FileError when the file cannot be created or written.
void appendRecordLine(const QString& path, const QString& line);

// The newest lines of a record file, newest first. A file of more lines is cut
// back to its newest ones and saved, its failure notes with it; a shorter file is left untouched. Raises
// text::FileError when the file cannot be read or saved.
QStringList newestRecordLines(const QString& path, int count = kHistoryLength);

} // namespace marovia::data
