#pragma once
// The few services that differ between Windows and the other systems.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace marovia::platform {

// Text in the system's legacy ANSI code page, converted whole: the ANSI code page on
// Windows, code page 936 (GBK as Windows maps it) everywhere else. Decoding never fails:
// a byte that starts no character becomes a replacement character, and an unfinished
// sequence at the end one more. Encoding writes "?" for a character the code page lacks,
// and, outside Windows, nothing for an invisible one (a soft hyphen, a zero-width space,
// a variation selector).
QString decodeAnsiCodePage(QByteArrayView bytes);
QByteArray encodeAnsiCodePage(QStringView text);

// Renames the file `from` to `to`, replacing a file of that name in one step, so that a
// reader sees either the old file or the new one. 0 when done, else the system's reason
// as an errno value.
int renameReplacing(const QString& from, const QString& to);

// Lets the application process pending window messages once.
void processMessages();

// Opens a web address in the browser. ownerWindow is the native handle of the
// window that asks (used as the owner on Windows). False when no browser started.
bool startBrowser(const QString& address, quintptr ownerWindow);

// The folder that holds the data folder. A portable copy keeps its data beside the
// executable; an installed program, and a copy in a folder it cannot write, keep it in
// the per-user data folder, where a data folder found at the former per-user place is
// moved first.
QString dataFolderBase();

// The per-user data folder: ~/.local/share/marovia (under XDG_DATA_HOME when that is
// set), %LOCALAPPDATA%\Marovia on Windows.
QString perUserDataFolder();

// Where earlier versions kept it: <the same data location>/Marovia/Marovia.
QString formerPerUserDataFolder();

// Moves the data folder "kavix", whole, from the former folder into the current one when
// only the former holds one, and removes the former folders it leaves empty. Returns the
// folder that holds the data now: the former one when the move failed.
QString moveFormerDataFolder(const QString& former, const QString& current);

// The window program has no console of its own on Windows: started with arguments from
// a console, it writes standard output and error there (what is redirected to a file or
// pipe stays redirected), in UTF-8 until it ends. Nothing to do elsewhere.
void attachParentConsole();

// The per-user folder for the files of a running program (the one-copy lock and its
// socket): XDG_RUNTIME_DIR on Linux, the user's temporary folder on Windows.
QString runtimeFolder();

// Where the installation marks an installed program, relative to the prefix whose bin
// folder holds the executable.
inline constexpr char kInstalledMarker[] = "share/marovia/installed";

// True when executableFolder is the bin folder of a prefix that holds kInstalledMarker.
// Writability says nothing here: root can write /usr/bin.
bool isInstalledProgram(const QString& executableFolder);

// The rule of dataFolderBase() for an executable in executableFolder.
bool keepsDataBesideExecutable(const QString& executableFolder);

// Why another user (not this one and not the administrator) may write the file or folder,
// as a Chinese phrase ("属于其他用户", "其他用户可以写入"); empty when none may.
QString othersMayWrite(const QString& path);

namespace detail {
bool startSystemBrowser(const QString& address, quintptr ownerWindow);
QString perUserFolderName();
} // namespace detail

} // namespace marovia::platform
