#include "platform/fontpreload.h"
#include "platform/platform.h"

#include <QDir>

// windows.h must come first: shellapi.h builds on its definitions.
#include <windows.h>

#include <shellapi.h>

namespace marovia::platform {

QStringDecoder ansiCodePageDecoder(QStringConverter::Flags flags)
{
    return QStringDecoder(QStringConverter::System, flags);
}

QStringEncoder ansiCodePageEncoder(QStringConverter::Flags flags)
{
    return QStringEncoder(QStringConverter::System, flags);
}

// Windows keeps its fonts ready; there is nothing to read ahead.
FontConfigurationPreload::FontConfigurationPreload() = default;
FontConfigurationPreload::~FontConfigurationPreload() = default;
void FontConfigurationPreload::finish() { }

} // namespace marovia::platform

namespace marovia::platform {

QString runtimeFolder()
{
    return QDir::tempPath();
}

} // namespace marovia::platform

namespace marovia::platform::detail {

// The shell's answer is above 32 when the program started.
bool startSystemBrowser(const QString& address, quintptr ownerWindow)
{
    const HINSTANCE started = ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open", L"IEXPLORE.EXE",
        reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(started) > 32;
}

QString perUserFolderName()
{
    return QStringLiteral("Marovia");
}

} // namespace marovia::platform::detail
