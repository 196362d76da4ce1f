#include "mainFrm/mainFrm.h"

#include "common/activation.h"
#include "common/errorbox.h"
#include "common/pictures.h"
#include "sitewatch/sitewatch.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace marovia::forms {

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(const AppContext& context, QWidget* parent)
    : SkinWindow(
        CaptionBar::Icon | CaptionBar::MinimizeButton | CaptionBar::RollUpButton | CaptionBar::CloseButton,
        parent)
    , context_(context)
{
    // Shown at once, and its labels grow to the skin's fonts below.
    ensureSkinned();
    ui.setupUi(clientArea());
    setWindowTitle(QStringLiteral("Marovia"));
    setWindowIcon(programIcon());
    setClientSize(193, 349);

    bsSkinPanel5 = ui.bsSkinPanel5;
    btnSite = ui.btnSite;
    bsSkinSpeedButton1 = ui.bsSkinSpeedButton1;
    bsSkinSpeedButton2 = ui.bsSkinSpeedButton2;
    bsSkinSpeedButton3 = ui.bsSkinSpeedButton3;
    bsSkinSpeedButton4 = ui.bsSkinSpeedButton4;
    bsSkinSpeedButton5 = ui.bsSkinSpeedButton5;
    txtUrl = ui.txtUrl;
    btnQure = ui.btnQure;
    StringGD = ui.StringGD;
    bsSkinPanel1 = ui.bsSkinPanel1;
    bsSkinStdLabel1 = ui.bsSkinStdLabel1;
    ImagePR = ui.ImagePR;
    bsSkinPanel2 = ui.bsSkinPanel2;
    bsSkinStdLabel2 = ui.bsSkinStdLabel2;
    SouGouRankG = ui.SouGouRankG;
    bsSkinPanel3 = ui.bsSkinPanel3;
    bsSkinStdLabel3 = ui.bsSkinStdLabel3;
    lblAlexaRank = ui.lblAlexaRank;
    bsSkinPanel4 = ui.bsSkinPanel4;
    bsSkinStdLabel4 = ui.bsSkinStdLabel4;
    lblChinaRank = ui.lblChinaRank;
    lblQueryNote = ui.lblQueryNote;

    QToolButton* const toolbar[] = { btnSite, bsSkinSpeedButton1, bsSkinSpeedButton2, bsSkinSpeedButton3,
        bsSkinSpeedButton4, bsSkinSpeedButton5 };
    // Ctrl+1 to Ctrl+6 in toolbar order, named in the tooltips.
    for (int i = 0; i < 6; ++i) {
        toolbar[i]->setIcon(toolbarIcon(i));
        toolbar[i]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        toolbar[i]->setToolTip(
            QStringLiteral("%1（%2）")
                .arg(toolbar[i]->toolTip(), toolbar[i]->shortcut().toString(QKeySequence::NativeText)));
    }

    txtUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // The box keeps the text as typed: a list entry that differs only in letter case is
    // neither completed nor picked when the box loses the focus.
    txtUrl->completer()->setCaseSensitivity(Qt::CaseSensitive);
    StringGD->setGridSize(3, 8);
    StringGD->setDefaultColWidth(69);
    StringGD->setDefaultRowHeight(20);
    StringGD->fillHeightWithRows();
    ImagePR->setScaledContents(false);
    SouGouRankG->hide();
    lblQueryNote->hide();

    growLabelsToText(clientArea());

    createTray();
    connectHandlers();
    new ActivationWatcher(this, isProgramWindow, [this] { guarded([this] { FormActivate(); }); });
    guarded([this] { FormCreate(); });
}

void TfrmMain::connectHandlers()
{
    connect(btnQure, &QPushButton::clicked, this, handler(this, &TfrmMain::btnQureClick));
    // The query button is the window's default button: Enter presses it.
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, btnQure, [this] {
            if (btnQure->isEnabled() && !running_ && !siteWatch_->isBatchRunning())
                btnQure->click();
        });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::stopQuery);
    connect(btnSite, &QToolButton::clicked, this, handler(this, &TfrmMain::btnSiteClick));
    connect(
        bsSkinSpeedButton1, &QToolButton::clicked, this, handler(this, &TfrmMain::bsSkinSpeedButton1Click));
    connect(
        bsSkinSpeedButton2, &QToolButton::clicked, this, handler(this, &TfrmMain::bsSkinSpeedButton2Click));
    connect(
        bsSkinSpeedButton3, &QToolButton::clicked, this, handler(this, &TfrmMain::bsSkinSpeedButton3Click));
    connect(
        bsSkinSpeedButton4, &QToolButton::clicked, this, handler(this, &TfrmMain::bsSkinSpeedButton4Click));
    connect(
        bsSkinSpeedButton5, &QToolButton::clicked, this, handler(this, &TfrmMain::bsSkinSpeedButton5Click));
    connect(StringGD, &QTableWidget::cellDoubleClicked, this, handler(this, &TfrmMain::StringGDDblClick));
}

void TfrmMain::layoutGrid()
{
    StringGD->setColWidth(0, 40);
    StringGD->setCells(1, 0, QStringLiteral("收录情况"));
    StringGD->setCells(2, 0, QStringLiteral("反向链接"));
    const QString engines[] = { QStringLiteral("百度"), QStringLiteral("谷歌"), QStringLiteral("雅虎"),
        QStringLiteral("搜狗"), QStringLiteral("搜搜"), QStringLiteral("有道"), QStringLiteral("必应") };
    for (int row = 1; row <= 7; ++row)
        StringGD->setCells(0, row, engines[row - 1]);
}

} // namespace marovia::forms
