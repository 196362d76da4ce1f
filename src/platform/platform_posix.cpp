#include "platform/fontpreload.h"
#include "platform/platform.h"

#include <QDesktopServices>
#include <QFile>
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
bool startSystemBrowser(const QString& address, quintptr)
{
    return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

QString perUserFolderName()
{
    return QStringLiteral("marovia");
}

} // namespace marovia::platform::detail
