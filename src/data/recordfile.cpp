#include "data/recordfile.h"

#include "data/failurenotes.h"
#include "text/textfile.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace marovia::data {

namespace {

// Far longer than any append or cut-back takes; a holder that died is noticed at once.
constexpr int kLockWaitMilliseconds = 10000;
// QLockFile's own wait sleeps 100 ms and more between tries: far longer than the holder
// keeps the lock, so each window's append would wait for nothing.
constexpr unsigned long kLockRetryMilliseconds = 1;

} // namespace

RecordFileLock::RecordFileLock(const QString& recordPath)
    : lock_(recordPath + QStringLiteral(".lock"))
{
    const QDeadlineTimer deadline(kLockWaitMilliseconds);
    while (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return;
        QThread::msleep(kLockRetryMilliseconds);
    }
}

void appendRecordLine(const QString& path, const QString& line)
{
    const RecordFileLock lock(path);
    if (!QFileInfo::exists(path))
        text::createEmptyFile(path);
    text::appendLine(path, line);
}

QStringList newestRecordLines(const QString& path, int count)
{
    const RecordFileLock lock(path);
    QStringList lines = text::readLines(path);
    if (lines.size() > count) {
        lines = lines.mid(lines.size() - count);
        text::saveLines(path, lines);
        keepFailureNotesOf(path, lines);
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

} // namespace marovia::data
