#pragma once
// The main window's controls, found by the object names its form and its tray give them.
// They sit beside the window's class, so a call such as btnQure(window) finds them by its
// argument.

#include "mainFrm/mainFrm.h"
#include "support/controls.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace marovia::forms {

using testing::control;

inline QMenu* bsPmenu(const TfrmMain& w)
{
    return control<QMenu>(w, "bsPmenu");
}
inline QSystemTrayIcon* bsTrayIcon(const TfrmMain& w)
{
    return control<QSystemTrayIcon>(w, "bsTrayIcon");
}
// A tray menu item by its name, "N6" to "N12".
inline QAction* trayItem(const TfrmMain& w, const char* name)
{
    return control<QAction>(w, name);
}

} // namespace marovia::forms
