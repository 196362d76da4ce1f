#include "data/folderpreparation.h"

#include "text/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace marovia::data {

QStringList prepareDataFolder(const DataFolder& folder, const QDateTime& now)
{
    folder.removeSaveLeftovers(now);
    if (QFileInfo(folder.folderPath()).isDir() && QFileInfo::exists(folder.sitesListPath()))
        return text::readLines(folder.sitesListPath());
    QDir().mkpath(folder.folderPath());
    QDir().mkpath(folder.recordFolderPath());
    text::createEmptyFile(folder.sitesListPath());
    return {};
}

} // namespace marovia::data
