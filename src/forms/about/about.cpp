/*
 * Shows a small window whose link label opens an address from the settings in the browser. The
 * constructor sets up only the window itself; buildForm fills and wires the label later, and
 * skinApplied then fits the sizes to the text.
 */
#include "about/about.h"

#include "common/accessibility.h"
#include "common/browserstart.h"
#include "common/clicks.h"
#include "common/errorbox.h"
#include "common/placement.h"
#include "mainFrm/mainFrm.h"

#include "ui_about.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>

namespace marovia::forms {

TfrmAbout* frmAbout = nullptr;

// Created hidden, the window builds its controls when first shown or used.
TfrmAbout::TfrmAbout(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 关于软件"));
    setClientSize(238, 150);
    // The lambda reads frmMain when it is called, so the main window need not exist yet.
    setPlacement(centredOn([] { return frmMain; }), PlaceWhen::EveryShowing);
}

void TfrmAbout::buildForm()
{
    ui.setUp();
    ui->bsSkinLinkLabel1->setText(context_.settings.makerHost);
    onClick(
        ui->bsSkinLinkLabel1,
        [this] { runReportingErrors(context_.services, [this] { bsSkinLinkLabel1Click(); }); },
        KeyboardActivation::EnterOrSpace);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::skinApplied()
{
    // Labels grow first, because the client area is then sized to the controls they belong to.
    growLabelsToText(clientArea());
    growClientToControls(8);
}

void TfrmAbout::bsSkinLinkLabel1Click()
{
    openInBrowser(context_.services, this, context_.settings.makerAddress());
}

} // namespace marovia::forms
