#pragma once
// The program started with arguments: subcommands without a window, without a display and
// without the window's one-copy lock.

#include <QString>
#include <QStringList>

namespace marovia::cli {

// Creates the application object (no QApplication) and runs the subcommand; returns the
// exit status.
int runCommandLine(int argc, char** argv);

// The version as the About window shows it: "Marovia V 1.45".
QString versionText();

} // namespace marovia::cli
