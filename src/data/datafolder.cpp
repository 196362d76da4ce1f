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

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A file a save left behind: "<stem>.txt." and the six letters or digits of its
// temporary name; an empty stem stands for any stem of at least one character.
bool isSaveLeftover(const QString& name, QStringView stem)
{
    constexpr qsizetype kTailLength = 6;
    const QStringView view(name);
    const QStringView tail = view.right(kTailLength);
    if (name.size() < kTailLength || !std::all_of(tail.begin(), tail.end(), isAsciiLetterOrDigit))
        return false;
    const QStringView head = view.chopped(kTailLength);
    if (!head.endsWith(u".txt."))
        return false;
    const QStringView leftoverStem = head.chopped(5);
    return stem.isEmpty() ? !leftoverStem.isEmpty() : leftoverStem == stem;
}

void removeOldFiles(const QString& folder, QStringView stem, const QDateTime& before)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        if (isSaveLeftover(file.fileName(), stem) && file.lastModified() < before)
            QFile::remove(file.filePath());
    }
}

} // namespace

void DataFolder::removeSaveLeftovers(const QDateTime& now) const
{
    const QDateTime before = now.addSecs(-60);
    removeOldFiles(folderPath(), u"website", before);
    removeOldFiles(recordFolderPath(), {}, before);
}

} // namespace marovia::data
