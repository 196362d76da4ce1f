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

inline QComboBox* txtUrl(const TfrmWhois& w)
{
    return control<QComboBox>(w, "txtUrl");
}
inline QPushButton* btnCX(const TfrmWhois& w)
{
    return control<QPushButton>(w, "btnCX");
}
inline QPlainTextEdit* MoWhois(const TfrmWhois& w)
{
    return control<QPlainTextEdit>(w, "MoWhois");
}

inline QLineEdit* txtIP(const TfrmIP& w)
{
    return control<QLineEdit>(w, "txtIP");
}
inline QPushButton* btnCX(const TfrmIP& w)
{
    return control<QPushButton>(w, "btnCX");
}
inline QPlainTextEdit* MoIP(const TfrmIP& w)
{
    return control<QPlainTextEdit>(w, "MoIP");
}

inline QListWidget* urlList(const TfrmJilu& w)
{
    return control<QListWidget>(w, "urlList");
}
inline StringGrid* sgLishi(const TfrmJilu& w)
{
    return control<StringGrid>(w, "sgLishi");
}
inline QScrollBar* Sbar(const TfrmJilu& w)
{
    return control<QScrollBar>(w, "Sbar");
}
inline QTabBar* tabs(const TfrmJilu& w)
{
    return control<QTabBar>(w, "tabs");
}
inline QPushButton* btnExportCsv(const TfrmJilu& w)
{
    return control<QPushButton>(w, "btnExportCsv");
}
inline QPushButton* btnSaveChart(const TfrmJilu& w)
{
    return control<QPushButton>(w, "btnSaveChart");
}

inline QPlainTextEdit* MoUrl(const TfrmManiSite& w)
{
    return control<QPlainTextEdit>(w, "MoUrl");
}
inline QPushButton* brnSave(const TfrmManiSite& w)
{
    return control<QPushButton>(w, "brnSave");
}
inline QPushButton* brnCanc(const TfrmManiSite& w)
{
    return control<QPushButton>(w, "brnCanc");
}
inline QPushButton* btnQueryAll(const TfrmManiSite& w)
{
    return control<QPushButton>(w, "btnQueryAll");
}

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
inline QLabel* bsSkinLinkLabel1(const QWidget& w)
{
    return control<QLabel>(w, "bsSkinLinkLabel1");
}

} // namespace marovia::forms
