#include "about/about.h"

#include "common/accessibility.h"
#include "common/errorbox.h"
#include "common/placement.h"
#include "mainFrm/mainFrm.h"
#include "platform/platform.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>

namespace marovia::forms {

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(const AppContext& context, QWidget* parent)
    : SkinWindow(CaptionBar::CloseButton, parent)
    , context_(context)
{
    ui.setupUi(clientArea());
    closeOnEscape(this);
    setWindowTitle(QStringLiteral(" 关于软件"));
    setClientSize(238, 150);

    bsSkinStdLabel1 = ui.bsSkinStdLabel1;
    bsSkinStdLabel2 = ui.bsSkinStdLabel2;
    bsSkinStdLabel3 = ui.bsSkinStdLabel3;
    bsSkinStdLabel4 = ui.bsSkinStdLabel4;
    bsSkinLinkLabel1 = ui.bsSkinLinkLabel1;

    bsSkinLinkLabel1->setText(context_.settings.makerHost);
    growLabelsToText(clientArea());
    growClientToControls(8);

    bsSkinLinkLabel1->installEventFilter(this);
}

void TfrmAbout::bsSkinLinkLabel1Click()
{
    platform::startBrowser(context_.settings.makerAddress(), winId());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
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

void TfrmAbout::showEvent(QShowEvent* event)
{
    SkinWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // Without a main window the screen stands in for it.
    QRect area;
    if (frmMain)
        area = frmMain->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->geometry();
    if (area.isValid())
        move(centredPlacement(area, frameGeometry().size()));
}

} // namespace marovia::forms
