#pragma once
// Reading and writing the program's text files: the sites list and record files.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace marovia::text {

// A file that cannot be opened, created or written. The message is Chinese and
// names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Splits at CR LF, lone CR and lone LF. A final line break adds no empty entry.
QStringList splitLines(QStringView text);

// The text of a file's bytes: a byte-order mark (FF FE, FE FF, EF BB BF) selects
// UTF-16LE, UTF-16BE or UTF-8 and is skipped; otherwise the ANSI code page.
QString decodeTextFile(QByteArrayView bytes);

// decodeTextFile of the whole file.
QString readText(const QString& path);

// readText, split into lines.
QStringList readLines(const QString& path);

// Replaces the file atomically with the lines, each followed by CR LF, in the
// ANSI code page and without a byte-order mark.
void saveLines(const QString& path, const QStringList& lines);

// Replaces the file atomically with the text as it stands, in the ANSI code page.
void saveText(const QString& path, const QString& text);

// Replaces the file atomically with the bytes.
void saveBytes(const QString& path, const QByteArray& bytes);

// Appends the line and CR LF, in the ANSI code page, to an existing file.
void appendLine(const QString& path, const QString& line);

// Creates the file with zero bytes (truncating an existing one).
void createEmptyFile(const QString& path);

// A save writes a temporary file beside its file and renames it over the file at the end.
// The temporary's name is the file's name, ".marovia-tmp-" and six letters or digits: a
// name only this program makes, so what a killed save left can be told from a user's file.
QString saveTemporaryPath(const QString& path);
bool isSaveTemporaryName(QStringView fileName);

} // namespace marovia::text
