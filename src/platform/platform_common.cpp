/*
 * Settles where the program's data lives and forwards event processing and browser start to Qt and
 * the system-specific code. dataFolderBase() ties the folder rules together: beside the executable
 * if allowed, otherwise per user, after trying to move data from the former place.
 */
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace marovia::platform {
void processMessages()
{
    QCoreApplication::processEvents();
}

bool startBrowser(const QString& address, quintptr ownerWindow)
{
    return detail::startSystemBrowser(address, ownerWindow);
}

bool isInstalledProgram(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    if (folder.dirName() != QLatin1String("bin"))
        return false;
    // For /usr/bin this looks for /usr/share/marovia/installed; a folder of that name does not
    // count.
    return QFileInfo(folder.filePath(QStringLiteral("../") + QLatin1String(kInstalledMarker))).isFile();
}

bool keepsDataBesideExecutable(const QString& executableFolder)
{
    return !isInstalledProgram(executableFolder) && QFileInfo(executableFolder).isWritable();
}

QString perUserDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(detail::perUserFolderName());
}

QString formerPerUserDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Marovia/Marovia"));
}

QString moveFormerDataFolder(const QString& former, const QString& current)
{
    const QString kavix = QStringLiteral("kavix");
    const QDir formerFolder(former);
    // When both places hold the folder, the current one wins and the former stays untouched.
    if (!formerFolder.exists(kavix) || QDir(current).exists(kavix))
        return current;
    // The rename needs its target's parent to exist.
    QDir().mkpath(current);
    if (!QDir().rename(formerFolder.filePath(kavix), QDir(current).filePath(kavix)))
        return former;
    // On Windows the current folder is the former one's parent: it stays, holding kavix.
    QDir().rmdir(former);
    // rmdir() removes empty folders only, so a parent with other contents stays.
    QDir().rmdir(QFileInfo(former).path());
    return current;
}

QString dataFolderBase()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (keepsDataBesideExecutable(executableFolder))
        return executableFolder;
    // May be the former folder if the move failed, so the data stays reachable.
    const QString perUser = moveFormerDataFolder(formerPerUserDataFolder(), perUserDataFolder());
    QDir().mkpath(perUser);
    return perUser;
}

} // namespace marovia::platform
