/*
 * Gives tests typed pointers to the side windows' controls, by two routes. Windows that build
 * their controls late go through builtControl, which has them built and then calls
 * testing::control; the schedule and batch summary windows go straight to control. That is why the
 * first kind is taken by non-const reference and the second by const reference. The object names
 * are plain strings, so they have to change together with the forms.
 */
#pragma once
// The side windows' controls, found by the object names their forms give them. They sit
// beside the windows' classes, so a call such as MoWhois(window) finds them by its argument.

#include "IP/IP.h"
#include "Jilu/Jilu.h"
#include "ManiSite/ManiSite.h"
#include "common/stringgrid.h"
#include "sitewatch/batchsummary.h"
#include "sitewatch/schedule.h"
#include "support/controls.h"
#include "whois/whois.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimeEdit>

namespace marovia::forms {

using testing::control;

// The side windows build their controls when first shown or used.
template <typename Control> Control* builtControl(SkinWindow& w, const char* objectName)
{
    // Must come before the lookup: in a window not yet shown or used there would be no control to
    // find.
    w.ensureBuilt();
    return control<Control>(w, objectName);
}

// Overloads the main window's txtUrl, which lives in the same namespace; a test including both
// headers gets the right one by the window it passes.
inline QComboBox* txtUrl(TfrmWhois& w)
{
    return builtControl<QComboBox>(w, "txtUrl");
}
inline QPushButton* btnCX(TfrmWhois& w)
{
    return builtControl<QPushButton>(w, "btnCX");
}
inline QPlainTextEdit* MoWhois(TfrmWhois& w)
{
    return builtControl<QPlainTextEdit>(w, "MoWhois");
}

inline QLineEdit* txtIP(TfrmIP& w)
{
    return builtControl<QLineEdit>(w, "txtIP");
}
// Same object name as in the whois window, but looked up within the window passed, so the two
// buttons don't mix.
inline QPushButton* btnCX(TfrmIP& w)
{
    return builtControl<QPushButton>(w, "btnCX");
}
inline QPlainTextEdit* MoIP(TfrmIP& w)
{
    return builtControl<QPlainTextEdit>(w, "MoIP");
}

inline QListWidget* urlList(TfrmJilu& w)
{
    return builtControl<QListWidget>(w, "urlList");
}
inline StringGrid* sgLishi(TfrmJilu& w)
{
    return builtControl<StringGrid>(w, "sgLishi");
}
inline QScrollBar* Sbar(TfrmJilu& w)
{
    return builtControl<QScrollBar>(w, "Sbar");
}
// This is the bare tab bar, not a QTabWidget, so a test switches by index and can't ask it for
// pages.
inline QTabBar* tabs(TfrmJilu& w)
{
    return builtControl<QTabBar>(w, "tabs");
}
inline QPushButton* btnExportCsv(TfrmJilu& w)
{
    return builtControl<QPushButton>(w, "btnExportCsv");
}
inline QPushButton* btnSaveChart(TfrmJilu& w)
{
    return builtControl<QPushButton>(w, "btnSaveChart");
}

inline QPlainTextEdit* MoUrl(TfrmManiSite& w)
{
    return builtControl<QPlainTextEdit>(w, "MoUrl");
}
// The spelling follows the string used for the lookup; correcting only one of the two places would
// mislead.
inline QPushButton* brnSave(TfrmManiSite& w)
{
    return builtControl<QPushButton>(w, "brnSave");
}
inline QPushButton* brnCanc(TfrmManiSite& w)
{
    return builtControl<QPushButton>(w, "brnCanc");
}
inline QPushButton* btnQueryAll(TfrmManiSite& w)
{
    return builtControl<QPushButton>(w, "btnQueryAll");
}

// No building step from here on: the window is const and its controls must already exist when this
// is called.
inline QRadioButton* rbOff(const TfrmSchedule& w)
{
    return control<QRadioButton>(w, "rbOff");
}
inline QRadioButton* rbDaily(const TfrmSchedule& w)
{
    return control<QRadioButton>(w, "rbDaily");
}
inline QTimeEdit* teAt(const TfrmSchedule& w)
{
    return control<QTimeEdit>(w, "teAt");
}
inline QPushButton* btnOk(const TfrmSchedule& w)
{
    return control<QPushButton>(w, "btnOk");
}

inline QLabel* lblSummary(const TfrmBatchSummary& w)
{
    return control<QLabel>(w, "lblSummary");
}
inline QPushButton* btnHistory(const TfrmBatchSummary& w)
{
    return control<QPushButton>(w, "btnHistory");
}

// The About window's and the update notice's link to the maker's site.
inline QLabel* bsSkinLinkLabel1(SkinWindow& w)
{
    // Takes the base class SkinWindow, so one function serves both windows and this header needs
    // neither one's own class.
    return builtControl<QLabel>(w, "bsSkinLinkLabel1");
}

} // namespace marovia::forms
