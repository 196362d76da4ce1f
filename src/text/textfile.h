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

// How a save wrote its text: in the ANSI code page without a byte-order mark, or, when the
// code page cannot hold every character of it, as UTF-8 with its byte-order mark (which
// every reading detects), so that no character turns into "?".
enum class SavedAs { CodePage, Utf8 };

// The text's bytes as a save writes them.
QByteArray encodeForSave(QStringView text, SavedAs* savedAs = nullptr);

// Replaces the file atomically with the lines, each followed by CR LF.
SavedAs saveLines(const QString& path, const QStringList& lines);

// Replaces the file atomically with the text as it stands.
SavedAs saveText(const QString& path, const QString& text);

// Replaces the file atomically with the bytes.
void saveBytes(const QString& path, const QByteArray& bytes);

// Appends the line and CR LF to an existing file, in the file's own encoding: the one its
// byte-order mark names, else the ANSI code page. A line the code page cannot hold turns
// such a file into UTF-8 with a byte-order mark, its earlier lines kept.
void appendLine(const QString& path, const QString& line);

// Creates the file with zero bytes (truncating an existing one).
void createEmptyFile(const QString& path);

// A save writes a temporary file beside its file and renames it over the file at the end.
// The temporary's name is the file's name, ".marovia-tmp-" and six letters or digits: a
// name only this program makes, so what a killed save left can be told from a user's file.
QString saveTemporaryPath(const QString& path);
bool isSaveTemporaryName(QStringView fileName);

} // namespace marovia::text
