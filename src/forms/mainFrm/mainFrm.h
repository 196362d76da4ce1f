#pragma once
// The main window: site box, query button, result grid, the four rank displays and the
// toolbar that opens the side windows.

#include "common/appcontext.h"
#include "common/gauge.h"
#include "common/skinwindow.h"
#include "common/stringgrid.h"

#include "ui_mainFrm.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace marovia::forms {

class TfrmMain : public SkinWindow {
    Q_OBJECT
public:
    explicit TfrmMain(const AppContext& context, QWidget* parent = nullptr);

    // The result grid's first column width and its fixed texts.
    void layoutGrid();

    QFrame* bsSkinPanel5;
    QToolButton* btnSite;
    QToolButton* bsSkinSpeedButton1;
    QToolButton* bsSkinSpeedButton2;
    QToolButton* bsSkinSpeedButton3;
    QToolButton* bsSkinSpeedButton4;
    QToolButton* bsSkinSpeedButton5;
    QComboBox* txtUrl;
    QPushButton* btnQure;
    StringGrid* StringGD;
    QFrame* bsSkinPanel1;
    QLabel* bsSkinStdLabel1;
    QLabel* ImagePR;
    QFrame* bsSkinPanel2;
    QLabel* bsSkinStdLabel2;
    Gauge* SouGouRankG;
    QFrame* bsSkinPanel3;
    QLabel* bsSkinStdLabel3;
    QLabel* lblAlexaRank;
    QFrame* bsSkinPanel4;
    QLabel* bsSkinStdLabel4;
    QLabel* lblChinaRank;

private:
    const AppContext& context_;
    Ui::TfrmMain ui;
};

extern TfrmMain* frmMain;

} // namespace marovia::forms
