#include "updata/updata.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/placement.h"
#include "platform/platform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace marovia::forms {

TfrmUpdate* frmUpdate = nullptr;

TfrmUpdate::TfrmUpdate(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" Marovia"));
    setClientSize(195, 127);

    bsSkinStdLabel1 = ui.bsSkinStdLabel1;
    bsSkinStdLabel2 = ui.bsSkinStdLabel2;
    bsSkinLinkLabel1 = ui.bsSkinLinkLabel1;

    bsSkinLinkLabel1->setText(context_.settings.makerHost);
    growLabelsToText(clientArea());
    growClientToControls(8);

    bsSkinLinkLabel1->installEventFilter(this);
    guarded([this] { FormCreate(); });
}

void TfrmUpdate::FormCreate()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(bottomRightPlacement(
            screen->geometry().size(), frameGeometry().size(), QSize(kRightMargin, kBottomMargin)));
}

void TfrmUpdate::bsSkinLinkLabel1Click()
{
    platform::startBrowser(context_.settings.makerAddress(), winId());
}

bool TfrmUpdate::eventFilter(QObject* watched, QEvent* event)
{
    // A label has no click of its own: a left release over it, after a press on it, is one.
    if (watched == bsSkinLinkLabel1 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton
            && bsSkinLinkLabel1->rect().contains(mouse->position().toPoint()))
            guarded([this] { bsSkinLinkLabel1Click(); });
    }
    // Reached with Tab, the link opens with Enter or Space as a button would.
    if (watched == bsSkinLinkLabel1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            guarded([this] { bsSkinLinkLabel1Click(); });
            return true;
        }
    }
    return SkinWindow::eventFilter(watched, event);
}

} // namespace marovia::forms
