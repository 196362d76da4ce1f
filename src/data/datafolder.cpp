/*
 * Builds the paths below one base folder as plain text; nothing here looks at the disk or creates
 * a folder, so callers check existence themselves.
 */
#include "data/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace marovia::data {

DataFolder::DataFolder(QString base)
    : base_(std::move(base))
{
}

QString DataFolder::folderPath() const
{
    return QDir(base_).filePath(QStringLiteral("kavix"));
}

QString DataFolder::recordFolderPath() const
{
    return QDir(folderPath()).filePath(QStringLiteral("data"));
}

QString DataFolder::sitesListPath() const
{
    return QDir(folderPath()).filePath(QStringLiteral("website.txt"));
}

QString DataFolder::recordFilePath(const QString& site) const
{
    // The site goes into the path as it is, so it must have passed isPlainFileName first.
    return recordFolderPath() + QLatin1Char('/') + site + QStringLiteral(".txt");
}

bool DataFolder::isPlainFileName(const QString& entry)
{
    // The dot names are compared whole: ".." is refused while "..a" passes.
    return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\'))
        && entry != QLatin1String(".") && entry != QLatin1String("..")
        && std::none_of(
            entry.cbegin(), entry.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace marovia::data
