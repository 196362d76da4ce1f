#include "data/folderpreparation.h"

#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace marovia::data {
namespace {

// A temporary younger than a minute may belong to a save still running.
constexpr int kLeftoverAgeSeconds = 60;

// Only the saves' own temporaries go: "<file>.marovia-tmp-XXXXXX" of a file that lives in
// the folder. Every other name is the user's, whatever it looks like.
void removeSaveLeftovers(const QString& folder, QStringView savedFile, const QDateTime& before)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!text::isSaveTemporaryName(name) || file.lastModified() >= before)
            continue;
        const QStringView saved = QStringView(name).first(name.lastIndexOf(QLatin1Char('.')));
        const bool belongsHere = savedFile.isEmpty() ? saved.endsWith(u".txt") : saved == savedFile;
        if (belongsHere)
            QFile::remove(file.filePath());
    }
}

// Why the folder could not be made, named by the nearest part of its path that exists;
// empty when that part gives no reason (the system's own reason is shown then).
QString whyNoFolder(const QString& path)
{
    QFileInfo part(path);
    while (!part.exists() && !part.isRoot() && part.absolutePath() != part.absoluteFilePath())
        part.setFile(part.absolutePath());
    const QString shown = QDir::toNativeSeparators(part.absoluteFilePath());
    if (!part.exists())
        return {};
    if (!part.isDir())
        return QStringLiteral("“%1”是文件，不是文件夹").arg(shown);
    if (!part.isWritable())
        return QStringLiteral("文件夹“%1”是只读的").arg(shown);
    return {};
}

} // namespace

QStringList prepareDataFolder(const DataFolder& folder, const QDateTime& now)
{
    const QDateTime before = now.addSecs(-kLeftoverAgeSeconds);
    removeSaveLeftovers(folder.folderPath(), QFileInfo(folder.sitesListPath()).fileName(), before);
    removeSaveLeftovers(folder.recordFolderPath(), {}, before);
    if (QFileInfo(folder.folderPath()).isDir() && QFileInfo::exists(folder.sitesListPath()))
        return text::readLines(folder.sitesListPath());
    QDir().mkpath(folder.folderPath());
    QDir().mkpath(folder.recordFolderPath());
    // A data folder that could not be made names its cause, not a missing path.
    if (!QFileInfo(folder.folderPath()).isDir()) {
        if (const QString why = whyNoFolder(folder.folderPath()); !why.isEmpty())
            throw text::FileError(QStringLiteral("无法创建文件“%1”：无法创建文件夹“%2”：%3")
                                      .arg(QDir::toNativeSeparators(folder.sitesListPath()),
                                          QDir::toNativeSeparators(folder.folderPath()), why));
    }
    text::createEmptyFile(folder.sitesListPath());
    return {};
}

} // namespace marovia::data
