/*
 * Keeps the reasons of failed lookups in a file beside the record file, one line per run that had
 * failures. A note is tied to its record line only by the text of the query time.
 * appendFailureNote adds a line, readFailureNotes turns the file into a map from time to reasons,
 * and keepFailureNotesOf reduces it to the record lines that remain. Missing or unreadable notes
 * read as none, while a failed append raises text::FileError.
 */
#include "data/failurenotes.h"

#include "data/historyrun.h"
#include "data/runvalues.h"
#include "text/textfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace marovia::data {

namespace {

QString noteLine(const QString& queryTime, const RunFailures& failures)
{
    // The time comes first, then a name and a reason for each failed value. The cells go through
    // blankedControls because a tab or line break inside one would shift the pairs or split the
    // line.
    QStringList cells { blankedControls(queryTime) };
    for (std::size_t value = 0; value < failures.reasons.size(); ++value) {
        if (failures.failed(value))
            cells << runValueNames()[value] << blankedControls(failures.reasons[value]);
    }
    return cells.join(QLatin1Char('\t'));
}

QByteArray utf8Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QString queryTimeOf(const QString& recordLine)
{
    return RunValues::parse(recordLine).time;
}

} // namespace

bool RunFailures::any() const
{
    return std::any_of(
        reasons.cbegin(), reasons.cend(), [](const QString& reason) { return !reason.isEmpty(); });
}

const std::array<QString, kRunValueCount>& runValueNames()
{
    // Built once, on the first call. A name's index is also its index in RunFailures::reasons, so
    // the order of sourceTable matters, and the labels are what the notes store as names.
    static const std::array<QString, kRunValueCount> names = [] {
        std::array<QString, kRunValueCount> result;
        for (std::size_t value = 0; value < result.size(); ++value)
            result[value] = lookups::sourceTable()[value].label.toString();
        return result;
    }();
    return names;
}

QString failureNotesPath(const QString& recordFilePath)
{
    QString path = recordFilePath;
    // "data/a.com.txt" becomes "data/a.com.failures"; a path without the ending just gets the new
    // one added.
    if (path.endsWith(QLatin1String(".txt")))
        path.chop(4);
    return path + QStringLiteral(".failures");
}

// The notes are UTF-8 with a byte-order mark, so a reason keeps every character.
void appendFailureNote(const QString& recordFilePath, const QString& queryTime, const RunFailures& failures)
{
    if (!failures.any())
        return;
    QFile file(failureNotesPath(recordFilePath));
    // Checked before opening, since opening for append creates the file. An existing empty file
    // also counts as fresh, so the mark stands at the very start and is not repeated by later
    // notes.
    const bool fresh = !file.exists() || QFileInfo(file).size() == 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw text::FileError(QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
    const QByteArray bytes = (fresh ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray())
        + utf8Lines({ noteLine(queryTime, failures) });
    if (file.write(bytes) != bytes.size())
        throw text::FileError(QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
}

FailureNotes readFailureNotes(const QString& recordFilePath)
{
    FailureNotes notes;
    const QString path = failureNotesPath(recordFilePath);
    if (!QFileInfo(path).isFile())
        return notes;
    QStringList lines;
    try {
        lines = text::readLines(path);
    } catch (const text::FileError&) {
        return notes;
    }
    const auto& names = runValueNames();
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        RunFailures failures;
        // Names sit at odd positions with their reasons after them. A name without a reason at the
        // end is ignored: with 4 cells, i = 1 is read and i = 3 stops the loop. Unknown names are
        // skipped without losing the other pairs.
        for (qsizetype i = 1; i + 1 < cells.size(); i += 2) {
            const auto name = std::find(names.cbegin(), names.cend(), cells[i]);
            if (name != names.cend())
                failures.reasons[std::size_t(name - names.cbegin())] = cells[i + 1];
        }
        // A later note of the same time belongs to the later line.
        notes.insert(cells.first(), failures);
    }
    return notes;
}

RunFailures failuresOf(const FailureNotes& notes, const QString& recordLine)
{
    // A line without a note gets a default RunFailures, in which no value failed.
    return notes.value(queryTimeOf(recordLine));
}

void keepFailureNotesOf(const QString& recordFilePath, const QStringList& recordLines)
{
    const QString path = failureNotesPath(recordFilePath);
    if (!QFileInfo(path).isFile())
        return;
    QStringList kept;
    const FailureNotes notes = readFailureNotes(recordFilePath);
    for (const QString& line : recordLines) {
        const QString time = queryTimeOf(line);
        // Two record lines with the same time lead to the same note, which is kept once. The notes
        // end up in the order of the record lines.
        if (notes.contains(time) && !kept.contains(noteLine(time, notes[time])))
            kept << noteLine(time, notes[time]);
    }
    if (kept.isEmpty())
        QFile::remove(path);
    else
        text::saveBytes(path, QByteArrayLiteral("\xEF\xBB\xBF") + utf8Lines(kept));
}

QString fieldFailure(const RunFailures& failures, int field)
{
    if (field < 0 || field >= kEngineCount + kRankCount)
        return {};
    // Reasons hold a pages and links pair for each engine, then one entry per rank. With 5
    // engines, field 1 reads entries 2 and 3, and field 5, the first rank, reads entry 10.
    if (field >= kEngineCount)
        return failures.reasons[std::size_t(2 * kEngineCount + field - kEngineCount)];
    const QString& pages = failures.reasons[std::size_t(2 * field)];
    const QString& links = failures.reasons[std::size_t(2 * field + 1)];
    // One text is enough when only one of the pair failed or both failed alike; with no failure
    // the result is empty.
    if (pages.isEmpty() || links.isEmpty() || pages == links)
        return pages.isEmpty() ? links : pages;
    return pages + QStringLiteral("；") + links;
}

} // namespace marovia::data
