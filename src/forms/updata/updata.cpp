/*
 * Shows a small notice near the primary screen's bottom-right corner, with a link that opens the
 * maker's site. The constructor sets only caption, size and placement; buildForm makes the
 * controls later, and skinApplied corrects the position when the skin's fonts enlarge them.
 */
#include "updata/updata.h"

#include "common/accessibility.h"
#include "common/browserstart.h"
#include "common/clicks.h"
#include "common/errorbox.h"
#include "common/placement.h"

#include "ui_updata.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace marovia::forms {

TfrmUpdate* frmUpdate = nullptr;

// Created hidden at the start and placed by its size, the window builds its controls when
// first shown or used.
TfrmUpdate::TfrmUpdate(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" Marovia"));
    setClientSize(195, 127);
    runReportingErrors(context_.services, [this] { FormCreate(); });
}

void TfrmUpdate::buildForm()
{
    // Has to come first: the link label used below belongs to the form made here.
    ui.setUp();
    ui->bsSkinLinkLabel1->setText(context_.settings.makerHost);
    onClick(
        ui->bsSkinLinkLabel1,
        [this] { runReportingErrors(context_.services, [this] { bsSkinLinkLabel1Click(); }); },
        KeyboardActivation::EnterOrSpace);
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::FormCreate()
{
    setPlacement(
        [](QSize frame) {
            // Qt gives null when no screen is connected; the notice then goes to the origin.
            const QScreen* screen = QGuiApplication::primaryScreen();
            return screen
                ? bottomRightPlacement(screen->geometry().size(), frame, QSize(kRightMargin, kBottomMargin))
                : QPoint();
        },
        PlaceWhen::FirstShowing);
    place();
}

void TfrmUpdate::skinApplied()
{
    const QSize before = frameGeometry().size();
    growLabelsToText(clientArea());
    growClientToControls(8);
    const QSize grown = frameGeometry().size() - before;
    // Moving up and left by the growth keeps the right and bottom edges still: a notice at (1000,
    // 800) that grows by 20 x 10 goes to (980, 790).
    move(pos() - QPoint(grown.width(), grown.height()));
}

void TfrmUpdate::bsSkinLinkLabel1Click()
{
    openInBrowser(context_.services, this, context_.settings.makerAddress());
}

} // namespace marovia::forms
