#include "data/datafolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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
    return recordFolderPath() + QLatin1Char('/') + site + QStringLiteral(".txt");
}

bool DataFolder::isPlainFileName(const QString& entry)
{
    return !entry.isEmpty() && !entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\'))
        && entry != QLatin1String(".") && entry != QLatin1String("..")
        && std::none_of(
            entry.cbegin(), entry.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

namespace {

void removeOldFiles(const QString& folder, const QRegularExpression& name, const QDateTime& before)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (name.match(file.fileName()).hasMatch() && file.lastModified() < before)
            QFile::remove(file.filePath());
    }
}

} // namespace

void DataFolder::removeSaveLeftovers(const QDateTime& now) const
{
    const QDateTime before = now.addSecs(-60);
    static const QRegularExpression sitesListTemporary(
        QStringLiteral("\\Awebsite\\.txt\\.[A-Za-z0-9]{6}\\z"));
    static const QRegularExpression recordTemporary(QStringLiteral("\\A.+\\.txt\\.[A-Za-z0-9]{6}\\z"));
    removeOldFiles(folderPath(), sitesListTemporary, before);
    removeOldFiles(recordFolderPath(), recordTemporary, before);
}

} // namespace marovia::data
