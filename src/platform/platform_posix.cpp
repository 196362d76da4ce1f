#include "platform/platform.h"

#include <QDesktopServices>
#include <QUrl>

namespace marovia::platform::detail {

// Internet Explorer exists only on Windows: the user's default browser opens the address.
void startSystemBrowser(const QString& address, quintptr)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

QString systemAnsiCodePageName()
{
    return QStringLiteral("windows-936");
}

}  // namespace marovia::platform::detail
