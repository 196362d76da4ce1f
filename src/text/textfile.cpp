#include "text/textfile.h"

#include "platform/platform.h"
#include "text/encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace marovia::text {
namespace {

const QLatin1String kTemporaryMarker(".marovia-tmp-");
constexpr qsizetype kTemporaryTailLength = 6;
constexpr char kTemporaryTailCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

struct ByteOrderMark {
    QStringConverter::Encoding encoding;
    qsizetype length;
};

std::optional<ByteOrderMark> byteOrderMark(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return ByteOrderMark { QStringConverter::Utf16LE, 2 };
    if (bytes.startsWith("\xFE\xFF"))
        return ByteOrderMark { QStringConverter::Utf16BE, 2 };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return ByteOrderMark { QStringConverter::Utf8, 3 };
    return std::nullopt;
}

// The system's reason in the words a Chinese Windows uses for the same failure.
QString reasonText(int error, const QFileDevice& file)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("系统找不到指定的文件");
    case ENOTDIR:
        return QStringLiteral("系统找不到指定的路径");
    case EACCES:
    case EPERM:
        return QStringLiteral("拒绝访问");
    case EROFS:
        return QStringLiteral("介质受写入保护");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
#endif
    case EFBIG:
        return QStringLiteral("文件大小超出了允许的限制");
    case EISDIR:
        return QStringLiteral("指定的路径是一个文件夹");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件过多");
    case ENAMETOOLONG:
        return QStringLiteral("文件名或扩展名太长");
    case EIO:
        return QStringLiteral("设备发生输入输出错误");
    case 0:
        break;
    default:
        return QStringLiteral("系统错误（代码 %1）").arg(error);
    }
#ifdef Q_OS_WIN
    // Qt's file engine reports the system's own, already localised, message here.
    if (!file.errorString().isEmpty())
        return file.errorString();
#endif
    return QStringLiteral("文件操作失败（代码 %1）").arg(int(file.error()));
}

[[noreturn]] void throwFileError(const char* what, const QString& path, int error, const QFileDevice& file)
{
    // A directory opened for reading fails in Qt after the system call succeeded.
    if (error == 0 && QFileInfo(path).isDir())
        error = EISDIR;
    // Windows tells a missing folder from a missing file; so do we.
    if (error == ENOENT && !QFileInfo(path).dir().exists())
        error = ENOTDIR;
    throw FileError(
        QStringLiteral("无法%1文件“%2”：%3")
            .arg(QString::fromUtf8(what), QDir::toNativeSeparators(path), reasonText(error, file)));
}

// A short write leaves the file at keptSize, when given, so that no partial line
// stays behind.
void writeAll(QFileDevice& file, const QString& path, const QByteArray& bytes,
    std::optional<qint64> keptSize = std::nullopt)
{
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        if (keptSize)
            file.resize(*keptSize);
        throwFileError("写入", path, error, file);
    }
}

// A symbolic link stays: the file it names is replaced.
QString resolvedSavePath(const QString& path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 32; ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// Removes the temporary unless the save got as far as renaming it.
class TemporaryFile {
public:
    // Errors name shownPath, the file as the caller named it.
    TemporaryFile(const QString& target, const QString& shownPath)
    {
        int error = EEXIST;
        // Another save's temporary may hold a name; a few more tries find a free one.
        for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
            file_.setFileName(saveTemporaryPath(target));
            errno = 0;
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
                return;
            error = errno;
        }
        throwFileError("创建", shownPath, error, file_);
    }
    ~TemporaryFile()
    {
        if (!renamed_) {
            file_.close();
            file_.remove();
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    QFile& file() { return file_; }
    void renamed() { renamed_ = true; }

private:
    QFile file_;
    bool renamed_ = false;
};

// Writes the bytes to a temporary beside the file and renames it over the file,
// so that a failure at any point leaves the old file whole.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    const QString target = resolvedSavePath(path);
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable()) {
        QFile file(path);
        throwFileError("创建", path, EACCES, file);
    }
    TemporaryFile temporary(target, path);
    QFile& file = temporary.file();
    // The file keeps its permissions; a new one gets what the system gives new files.
    if (existing.exists())
        file.setPermissions(existing.permissions());
    writeAll(file, path, bytes);
#ifdef Q_OS_UNIX
    // On the disk before the rename, or a crash could leave an empty file in its place.
    errno = 0;
    if (::fsync(file.handle()) != 0)
        throwFileError("写入", path, errno, file);
#endif
    errno = 0;
    file.close();
    if (file.error() != QFileDevice::NoError)
        throwFileError("写入", path, errno, file);
    if (const int error = platform::renameReplacing(file.fileName(), target))
        throwFileError("写入", path, error, file);
    temporary.renamed();
}

} // namespace

FileError::FileError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start).toString());
    return lines;
}

QString decodeTextFile(QByteArrayView bytes)
{
    if (const auto mark = byteOrderMark(bytes))
        return decode(bytes.sliced(mark->length), mark->encoding);
    return decodeCodePage(bytes);
}

QString readText(const QString& path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throwFileError("打开", path, errno, file);
    errno = 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwFileError("读取", path, errno, file);

    return decodeTextFile(bytes);
}

QStringList readLines(const QString& path)
{
    return splitLines(readText(path));
}

QByteArray encodeForSave(QStringView text, SavedAs* savedAs)
{
    QByteArray bytes = encodeCodePage(text);
    const bool holdsAll = decodeCodePage(bytes) == text;
    if (savedAs)
        *savedAs = holdsAll ? SavedAs::CodePage : SavedAs::Utf8;
    if (holdsAll)
        return bytes;
    return QByteArrayLiteral("\xEF\xBB\xBF") + encode(text, QStringConverter::Utf8);
}

SavedAs saveLines(const QString& path, const QStringList& lines)
{
    QString text;
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size() + 2;
    text.reserve(length);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return saveText(path, text);
}

SavedAs saveText(const QString& path, const QString& text)
{
    SavedAs savedAs = SavedAs::CodePage;
    replaceFile(path, encodeForSave(text, &savedAs));
    return savedAs;
}

void saveBytes(const QString& path, const QByteArray& bytes)
{
    replaceFile(path, bytes);
}

namespace {

// The Unicode form a file's byte-order mark names, if it has one.
std::optional<QStringConverter::Encoding> markedEncoding(const QString& path)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(3) : QByteArray();
    if (const auto mark = byteOrderMark(head))
        return mark->encoding;
    return std::nullopt;
}

} // namespace

void appendLine(const QString& path, const QString& line)
{
    QFile file(path);
    errno = 0;
    // ExistingOnly: appending never creates the file; the record writer creates it itself.
    if (!file.open(QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throwFileError("打开", path, errno, file);
    const QString withBreak = line + QLatin1String("\r\n");
    QByteArray bytes;
    if (const auto encoding = markedEncoding(path)) {
        bytes = encode(withBreak, *encoding);
    } else {
        bytes = encodeCodePage(withBreak);
        if (decodeCodePage(bytes) != withBreak) {
            // The whole file goes over to UTF-8 at once: a file of two encodings reads wrong.
            file.close();
            saveText(path, readText(path) + withBreak);
            return;
        }
    }
    // On a full disk the start of the line may fit; it is taken back, or the next
    // line would run into it.
    writeAll(file, path, bytes, file.size());
    errno = 0;
    file.close();
    if (file.error() != QFileDevice::NoError)
        throwFileError("写入", path, errno, file);
}

void createEmptyFile(const QString& path)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwFileError("创建", path, errno, file);
    file.close();
}

QString saveTemporaryPath(const QString& path)
{
    QString name = path + kTemporaryMarker;
    for (qsizetype i = 0; i < kTemporaryTailLength; ++i)
        name += QLatin1Char(kTemporaryTailCharacters[QRandomGenerator::global()->bounded(
            int(sizeof(kTemporaryTailCharacters) - 1))]);
    return name;
}

bool isSaveTemporaryName(QStringView fileName)
{
    const qsizetype markerAt = fileName.size() - kTemporaryTailLength - kTemporaryMarker.size();
    if (markerAt < 1 || fileName.sliced(markerAt, kTemporaryMarker.size()) != kTemporaryMarker)
        return false;
    const QStringView tail = fileName.right(kTemporaryTailLength);
    return std::all_of(tail.begin(), tail.end(), isAsciiLetterOrDigit);
}

} // namespace marovia::text
