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
    text::createEmptyFile(folder.sitesListPath());
    return {};
}

} // namespace marovia::data
