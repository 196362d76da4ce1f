#include "platform/fontpreload.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// windows.h must come first: shellapi.h builds on its definitions.
#include <windows.h>

#include <shellapi.h>

namespace marovia::platform {

namespace {

// Qt's code page converters hold an unfinished sequence at the end back, waiting for
// more. A NUL byte ends every sequence: the held bytes come out as one replacement
// character, as a flushed converter gives them, and the NUL itself is dropped again.
// A byte-order mark is decoded as the character it is.
QStringDecoder systemDecoder()
{
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    if (!decoder.isValid())
        throw std::runtime_error("cannot open the code page's text converter");
    return decoder;
}

QStringEncoder systemEncoder()
{
    QStringEncoder encoder(QStringConverter::System);
    if (!encoder.isValid())
        throw std::runtime_error("cannot open the code page's text converter");
    return encoder;
}

} // namespace

QString decodeAnsiCodePage(QByteArrayView bytes)
{
    QStringDecoder decoder = systemDecoder();
    QString text = decoder.decode(bytes);
    QString end = decoder.decode(QByteArrayView("", 1));
    if (end.endsWith(QChar(0)))
        end.chop(1);
    return text.append(end);
}

// The same for a high surrogate at the end: with a NUL after it, it becomes a "?".
QByteArray encodeAnsiCodePage(QStringView text)
{
    QStringEncoder encoder = systemEncoder();
    QByteArray bytes = encoder.encode(text);
    QByteArray end = encoder.encode(QStringView(u"", 1));
    if (end.endsWith('\0'))
        end.chop(1);
    return bytes.append(end);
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

int renameReplacing(const QString& from, const QString& to)
{
    const QString nativeFrom = QDir::toNativeSeparators(QFileInfo(from).absoluteFilePath());
    const QString nativeTo = QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath());
    if (MoveFileExW(reinterpret_cast<LPCWSTR>(nativeFrom.utf16()),
            reinterpret_cast<LPCWSTR>(nativeTo.utf16()), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    case ERROR_PATH_NOT_FOUND:
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// The folders of a Windows program are guarded by their access lists, which the installer
// sets; the places tried are the program's own folders only.
QString othersMayWrite(const QString&)
{
    return {};
}

namespace {

UINT consoleCodePageBefore = 0;

void restoreConsoleCodePage()
{
    if (consoleCodePageBefore != 0)
        SetConsoleOutputCP(consoleCodePageBefore);
}

bool isRedirected(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void attachParentConsole()
{
    const bool outRedirected = isRedirected(STD_OUTPUT_HANDLE);
    const bool errorRedirected = isRedirected(STD_ERROR_HANDLE);
    if ((outRedirected && errorRedirected) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    FILE* reopened = nullptr;
    if (!outRedirected)
        freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (!errorRedirected)
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    // The text is written as UTF-8; the console's own code page comes back at the end.
    consoleCodePageBefore = GetConsoleOutputCP();
    if (SetConsoleOutputCP(CP_UTF8))
        std::atexit(restoreConsoleCodePage);
    else
        consoleCodePageBefore = 0;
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
