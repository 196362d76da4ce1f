#include "mainFrm/mainFrm.h"

#include "common/accessibility.h"
#include "common/activation.h"
#include "common/dropdown.h"
#include "common/errorbox.h"
#include "common/focusreason.h"
#include "common/pictures.h"
#include "lookups/sourcetable.h"
#include "sitewatch/sitewatch.h"
#include "ui_mainFrm.h"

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
    , ui_(std::make_unique<Ui::TfrmMain>())
{
    ui_->setupUi(clientArea());
    // Shown at once, and its labels grow to the skin's fonts below.
    ensureSkinned();
    setWindowTitle(QStringLiteral("Marovia"));
    setWindowIcon(programIcon());
    setClientSize(193, 349);

    QToolButton* const toolbar[] = { ui_->btnSite, ui_->bsSkinSpeedButton1, ui_->bsSkinSpeedButton2,
        ui_->bsSkinSpeedButton3, ui_->bsSkinSpeedButton4, ui_->bsSkinSpeedButton5 };
    // Ctrl+1 to Ctrl+6 in toolbar order, named in the tooltips.
    for (int i = 0; i < 6; ++i) {
        toolbar[i]->setIcon(toolbarIcon(i));
        toolbar[i]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        toolbar[i]->setToolTip(
            QStringLiteral("%1（%2）")
                .arg(toolbar[i]->toolTip(), toolbar[i]->shortcut().toString(QKeySequence::NativeText)));
    }

    ui_->txtUrl->completer()->setCompletionMode(QCompleter::InlineCompletion);
    // The box keeps the text as typed: a list entry that differs only in letter case is
    // neither completed nor picked when the box loses the focus.
    ui_->txtUrl->completer()->setCaseSensitivity(Qt::CaseSensitive);
    fitDropDownToEntries(ui_->txtUrl);
    ui_->StringGD->setGridSize(3, 8);
    ui_->StringGD->setDefaultColWidth(69);
    ui_->StringGD->setDefaultRowHeight(20);
    ui_->StringGD->fillHeightWithRows();
    ui_->ImagePR->setScaledContents(false);
    ui_->SouGouRankG->hide();
    ui_->lblQueryNote->hide();

    growLabelsToText(clientArea());
    focusReason_ = new FocusReasonLine(
        ui_->lblFocusReason, [this](bool shown) { makeRoomForFocusReason(shown); }, this);
    focusReason_->watchGrid(ui_->StringGD);
    for (QWidget* display : { static_cast<QWidget*>(ui_->ImagePR), static_cast<QWidget*>(ui_->SouGouRankG),
             static_cast<QWidget*>(ui_->lblAlexaRank), static_cast<QWidget*>(ui_->lblChinaRank) })
        focusReason_->watchDisplay(display);

    createTray();
    connectHandlers();
    new ActivationWatcher(
        this, isProgramWindow, [this] { runReportingErrors(context_.services, [this] { FormActivate(); }); });
    runReportingErrors(context_.services, [this] { FormCreate(); });
}

void TfrmMain::connectHandlers()
{
    connect(
        ui_->btnQure, &QPushButton::clicked, this, handler(context_.services, this, &TfrmMain::btnQureClick));
    // The query button is the window's default button: Enter presses it. During a run or a
    // batch it reads "停   止", and a second Enter must not stop what the first one started.
    // Enter in the site box's open list only picks the entry.
    pickOnlyOnEnter(ui_->txtUrl);
    pressOnEnter(this, ui_->btnQure,
        [this] { return !running_ && !siteWatch_->isBatchRunning() && !enterPicksFromList(ui_->txtUrl); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmMain::stopQuery);
    connect(
        ui_->btnSite, &QToolButton::clicked, this, handler(context_.services, this, &TfrmMain::btnSiteClick));
    connect(ui_->bsSkinSpeedButton1, &QToolButton::clicked, this,
        handler(context_.services, this, &TfrmMain::bsSkinSpeedButton1Click));
    connect(ui_->bsSkinSpeedButton2, &QToolButton::clicked, this,
        handler(context_.services, this, &TfrmMain::bsSkinSpeedButton2Click));
    connect(ui_->bsSkinSpeedButton3, &QToolButton::clicked, this,
        handler(context_.services, this, &TfrmMain::bsSkinSpeedButton3Click));
    connect(ui_->bsSkinSpeedButton4, &QToolButton::clicked, this,
        handler(context_.services, this, &TfrmMain::bsSkinSpeedButton4Click));
    connect(ui_->bsSkinSpeedButton5, &QToolButton::clicked, this,
        handler(context_.services, this, &TfrmMain::bsSkinSpeedButton5Click));
    connect(ui_->StringGD, &QTableWidget::cellDoubleClicked, this,
        handler(context_.services, this, &TfrmMain::StringGDDblClick));
}

TfrmMain::~TfrmMain() = default;

QStringList TfrmMain::siteBoxList() const
{
    QStringList sites;
    for (int i = 0; i < ui_->txtUrl->count(); ++i)
        sites << ui_->txtUrl->itemText(i);
    return sites;
}

void TfrmMain::layoutGrid()
{
    ui_->StringGD->setColWidth(0, 40);
    ui_->StringGD->setCells(1, 0, QStringLiteral("收录情况"));
    ui_->StringGD->setCells(2, 0, QStringLiteral("反向链接"));
    // Each engine's row is named after its page count's line.
    for (const lookups::SourceRow& row : lookups::sourceTable()) {
        if (row.display == lookups::Display::GridCell)
            ui_->StringGD->setCells(0, row.gridRow, row.line.toString());
    }
}

} // namespace marovia::forms
