#include "data/recordfile.h"

#include "data/failurenotes.h"
#include "text/textfile.h"

#include <QFileInfo>

#include <algorithm>

namespace marovia::data {

void appendRecordLine(const QString& path, const QString& line)
{
    if (!QFileInfo::exists(path))
        text::createEmptyFile(path);
    text::appendLine(path, line);
}

QStringList newestRecordLines(const QString& path, int count)
{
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
