#include "platform/fontpreload.h"
#include "platform/platform.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>

namespace marovia::platform {

// Qt reads the same configuration on its first font; fontconfig keeps it for the
// whole process, and reading it from two threads at once is safe.
FontConfigurationPreload::FontConfigurationPreload()
    : reader_([] { FcInit(); })
{
}

FontConfigurationPreload::~FontConfigurationPreload()
{
    finish();
}

void FontConfigurationPreload::finish()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace marovia::platform

namespace marovia::platform {

void attachParentConsole() { }

QString runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

int renameReplacing(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    return errno;
}

QString othersMayWrite(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return QStringLiteral("属于其他用户");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("其他用户可以写入");
    return {};
}

} // namespace marovia::platform

namespace marovia::platform::detail {

// Internet Explorer exists only on Windows: the user's default browser opens the address.
// xdg-open that finds no way to open the address ("no method available") exits with a
// code other than 0 at once; one that is still running after this long has handed the
// address on, or is the browser itself.
constexpr int kOpenerVerdictMs = 2000;

bool startSystemBrowser(const QString& address, quintptr)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !url.isValid())
        return QDesktopServices::openUrl(url);
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({ QString::fromLatin1(url.toEncoded()) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (process->waitForFinished(kOpenerVerdictMs)) {
        const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Deleting it now would end it: it is let run and reaped when it ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

QString perUserFolderName()
{
    return QStringLiteral("marovia");
}

} // namespace marovia::platform::detail
