#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace marovia::platform {
namespace {
std::function<void()>& processMessagesHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void(const QString&, quintptr)>& browserStarter()
{
    static std::function<void(const QString&, quintptr)> starter;
    return starter;
}
}  // namespace

void processMessages()
{
    if (processMessagesHook())
        processMessagesHook()();
    else
        QCoreApplication::processEvents();
}

void startBrowser(const QString& address, quintptr ownerWindow)
{
    if (browserStarter())
        browserStarter()(address, ownerWindow);
    else
        detail::startSystemBrowser(address, ownerWindow);
}

bool isInstalledProgram(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    if (folder.dirName() != QLatin1String("bin"))
        return false;
    return QFileInfo(folder.filePath(QStringLiteral("../") + QLatin1String(kInstalledMarker))).isFile();
}

bool keepsDataBesideExecutable(const QString& executableFolder)
{
    return !isInstalledProgram(executableFolder) && QFileInfo(executableFolder).isWritable();
}

QString dataFolderBase()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (keepsDataBesideExecutable(executableFolder))
        return executableFolder;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(perUser);
    return perUser;
}

void setProcessMessagesHook(std::function<void()> hook)
{
    processMessagesHook() = std::move(hook);
}

void setBrowserStarter(std::function<void(const QString&, quintptr)> starter)
{
    browserStarter() = std::move(starter);
}

}  // namespace marovia::platform
