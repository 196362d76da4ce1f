/*
 * Gives tests typed pointers to the main window's controls and tray objects. Each function passes
 * the window and an object name to testing::control, with the expected Qt or project class as the
 * template argument, and returns what comes back. No pointer is kept between calls. The compiler
 * can't check the names, so renaming an object in the window means changing its string here too.
 */
#pragma once
// The main window's controls, found by the object names its form and its tray give them.
// They sit beside the window's class, so a call such as btnQure(window) finds them by its
// argument.

#include "common/gauge.h"
#include "common/stringgrid.h"
#include "mainFrm/mainFrm.h"
#include "support/controls.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>

namespace marovia::forms {

using testing::control;

// Inline lets several test sources include this header without duplicate definitions at link time.
// The window is taken as const, yet the pointer returned is not, so a test can still click or
// change the control.
inline QFrame* bsSkinPanel5(const TfrmMain& w)
{
    return control<QFrame>(w, "bsSkinPanel5");
}
inline QToolButton* btnSite(const TfrmMain& w)
{
    return control<QToolButton>(w, "btnSite");
}
inline QToolButton* bsSkinSpeedButton1(const TfrmMain& w)
{
    return control<QToolButton>(w, "bsSkinSpeedButton1");
}
inline QToolButton* bsSkinSpeedButton2(const TfrmMain& w)
{
    return control<QToolButton>(w, "bsSkinSpeedButton2");
}
inline QToolButton* bsSkinSpeedButton3(const TfrmMain& w)
{
    return control<QToolButton>(w, "bsSkinSpeedButton3");
}
inline QToolButton* bsSkinSpeedButton4(const TfrmMain& w)
{
    return control<QToolButton>(w, "bsSkinSpeedButton4");
}
inline QToolButton* bsSkinSpeedButton5(const TfrmMain& w)
{
    return control<QToolButton>(w, "bsSkinSpeedButton5");
}
// The whois window has a txtUrl as well; the two are overloads in one namespace, and the
// argument's type picks between them.
inline QComboBox* txtUrl(const TfrmMain& w)
{
    return control<QComboBox>(w, "txtUrl");
}
inline QPushButton* btnQure(const TfrmMain& w)
{
    return control<QPushButton>(w, "btnQure");
}
// StringGrid is the project's own class, so the caller gets its members without a cast.
inline StringGrid* StringGD(const TfrmMain& w)
{
    return control<StringGrid>(w, "StringGD");
}
inline QFrame* bsSkinPanel1(const TfrmMain& w)
{
    return control<QFrame>(w, "bsSkinPanel1");
}
inline QLabel* bsSkinStdLabel1(const TfrmMain& w)
{
    return control<QLabel>(w, "bsSkinStdLabel1");
}
inline QLabel* ImagePR(const TfrmMain& w)
{
    return control<QLabel>(w, "ImagePR");
}
inline QFrame* bsSkinPanel2(const TfrmMain& w)
{
    return control<QFrame>(w, "bsSkinPanel2");
}
inline QLabel* bsSkinStdLabel2(const TfrmMain& w)
{
    return control<QLabel>(w, "bsSkinStdLabel2");
}
inline Gauge* SouGouRankG(const TfrmMain& w)
{
    return control<Gauge>(w, "SouGouRankG");
}
inline QFrame* bsSkinPanel3(const TfrmMain& w)
{
    return control<QFrame>(w, "bsSkinPanel3");
}
inline QLabel* bsSkinStdLabel3(const TfrmMain& w)
{
    return control<QLabel>(w, "bsSkinStdLabel3");
}
inline QLabel* lblAlexaRank(const TfrmMain& w)
{
    return control<QLabel>(w, "lblAlexaRank");
}
inline QFrame* bsSkinPanel4(const TfrmMain& w)
{
    return control<QFrame>(w, "bsSkinPanel4");
}
inline QLabel* bsSkinStdLabel4(const TfrmMain& w)
{
    return control<QLabel>(w, "bsSkinStdLabel4");
}
inline QLabel* lblChinaRank(const TfrmMain& w)
{
    return control<QLabel>(w, "lblChinaRank");
}
inline QLabel* lblQueryNote(const TfrmMain& w)
{
    return control<QLabel>(w, "lblQueryNote");
}
inline QMenu* bsPmenu(const TfrmMain& w)
{
    return control<QMenu>(w, "bsPmenu");
}
// A tray icon is a QObject but not a QWidget, so the lookup behind control can't be limited to
// widgets.
inline QSystemTrayIcon* bsTrayIcon(const TfrmMain& w)
{
    return control<QSystemTrayIcon>(w, "bsTrayIcon");
}
// A tray menu item by its name, "N6" to "N14".
inline QAction* trayItem(const TfrmMain& w, const char* name)
{
    // The name comes from the caller here, so a misspelt one shows up only when the test runs.
    return control<QAction>(w, name);
}

} // namespace marovia::forms
